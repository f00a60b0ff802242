#pragma once

#include "framework/base/Object.h"
#include "ui/IUIGroup.h"

#include <list>
#include <string>

namespace Framework::UI {

class UIManager;

// One named window layer: its windows front first, their sorting places and
// cover states, and which of them are visible.
class UIGroup : public Object, public IUIGroup {
public:
    UIGroup(std::string name, int depth, IUIGroupHelper* groupHelper, UIManager* uiManager);

    const std::string& Name() const override { return mName; }
    int Depth() const override { return mDepth; }
    void SetDepth(int value) override;
    int WindowCount() const override { return static_cast<int>(mWindows.size()); }
    IUIWindow* CurrentWindow() const override { return mWindows.empty() ? nullptr : mWindows.front(); }
    IUIGroupHelper* Helper() const override { return mHelper; }
    bool HasWindow(const Type& windowType) const override;
    bool HasWindow(int id) const override;
    bool HasWindow(std::string_view packageName, std::string_view assetName) const override;
    IUIWindow* GetWindow(int id) const override;
    IUIWindow* GetWindow(std::string_view packageName, std::string_view assetName) const override;
    std::vector<IUIWindow*> GetWindows(std::string_view packageName, std::string_view assetName) const override;
    void GetWindows(std::vector<IUIWindow*>& list, std::string_view packageName,
                    std::string_view assetName) const override;
    std::vector<IUIWindow*> GetAllWindows() const override;
    void GetAllWindows(std::vector<IUIWindow*>& list) const override;
    void FocusWindow(IUIWindow* window, std::any userData) override;
    void CloseGroup() override { CloseAllWindows(); }
    void CloseAllOtherWindows(IUIWindow* window) override;
    void CloseAllOtherWindows(std::string_view packageName, std::string_view assetName) override;
    bool Back() override;
    void RefreshStatus() override;
    float Alpha() const override;
    void SetAlpha(float value) override;

    using IUIGroup::HasWindow;

    // The manager's side.
    void AddWindow(IUIWindow* window);
    void RemoveWindow(IUIWindow* window);
    void CloseAllWindows();
    void Destroy();
    // Compares addresses only: safe for a window that has already gone.
    bool Contains(const IUIWindow* window) const;

private:
    void Refresh(const std::any& userData);
    // Closes, gives back and removes every window `keep` refuses.
    template <class Keep>
    void CloseOthers(Keep keep);
    void Erase(IUIWindow* window);

    std::string mName;
    int mDepth = 0;
    std::list<IUIWindow*> mWindows;
    // Counts changes of the list, so a walk learns that a hook changed it.
    unsigned mVersion = 0;
    UIManager* mUIManager;
    IUIGroupHelper* mHelper;
};

}  // namespace Framework::UI
