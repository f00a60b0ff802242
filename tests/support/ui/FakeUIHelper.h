#pragma once

#include "framework/asset/IAssetManager.h"
#include "support/ui/FakeUIWindow.h"
#include "ui/IUIGroupHelper.h"
#include "ui/IUIHelper.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Framework::Testing {

// What the fake asset helper serves as a window template.
class FakeWindowTemplate : public Object {
public:
    WindowFlags flags;
    // CreateUIWindow makes nothing of it.
    bool makesNoWindow = false;
};

// How the data step of a window that loads data ends.
enum class DataOutcome { Success, Failure, Later };

// A UI helper whose template loads go through the real asset manager (so
// they complete as the fake asset helper is told: at once, later or with an
// error) and that counts what reaches the engine side.
class FakeUIHelper : public UI::IUIHelper {
public:
    FakeUIHelper(Asset::IAssetManager* assets, std::vector<std::string>* trace) : mAssets(assets), mTrace(trace) {}

    DataOutcome dataOutcome = DataOutcome::Success;
    int lockUI = 0;
    int unlockUI = 0;
    int pushNoScene = 0;
    int popNoScene = 0;
    int destroyed = 0;
    int loads = 0;
    std::vector<std::unique_ptr<FakeUIWindow>> windows;
    // Runs at the start of every data step.
    std::function<void()> onLoadData;

    // Ends the data steps waiting in Later mode, oldest first.
    void FinishData(bool success);
    int PendingData() const { return static_cast<int>(mPending.size()); }
    FakeUIWindow* Window(int index) const { return windows.at(static_cast<std::size_t>(index)).get(); }

    Asset::AssetHandle* LoadUIAsset(std::string_view packageName, std::string_view assetName,
                                    SharedObject userData) override;
    UI::IUIWindow* CreateUIWindow(const Type* type, Asset::AssetHandle* handle) override;
    void SetGroup(UI::IUIWindow* window, UI::IUIGroup* group) override;
    void LoadData(UI::IUIWindow* window, LoadDataCallback callback, std::any openInfo, std::any userData) override;
    void LockUI() override {
        ++lockUI;
        Record("lockUI");
    }
    void UnLockUI() override {
        ++unlockUI;
        Record("unlockUI");
    }
    float GetSafeAreaPercent(UI::BorderType borderType) override { return static_cast<float>(borderType) / 10.0f; }
    void SetSafeAreaAdapter(UI::BorderType) override {}
    void SetBorder(UI::BorderType, float) override {}
    int GetCanvasWidth() override { return 720; }
    int GetCanvasHeight() override { return 1280; }
    void Destroy() override { ++destroyed; }
    void PushNoNeedSceneRendering() override {
        ++pushNoScene;
        Record("push no-scene");
    }
    void PopPushNoNeedSceneRendering() override {
        ++popNoScene;
        Record("pop no-scene");
    }
    std::shared_ptr<UI::IUINodeBase> GetUIRoot(const Type&) override { return nullptr; }
    std::pair<float, float> GetScalerBaseSize() override { return {720.0f, 1280.0f}; }

private:
    struct Pending {
        UI::IUIWindow* window;
        LoadDataCallback callback;
        std::any openInfo;
    };

    void Record(const std::string& what) {
        if (mTrace != nullptr) mTrace->push_back(what);
    }

    Asset::IAssetManager* mAssets;
    std::vector<std::string>* mTrace;
    std::vector<Pending> mPending;
};

// Counts what a group tells its engine side.
class CountingGroupHelper : public UI::IUIGroupHelper {
public:
    std::vector<int> depths;
    int destroyed = 0;
    float alpha = 1.0f;

    void SetDepth(int depth) override { depths.push_back(depth); }
    void Destroy() override { ++destroyed; }
    float GroupAlpha() const override { return alpha; }
    void SetGroupAlpha(float value) override { alpha = value; }
    bool GetRoot(const Type&, Object*& root) override {
        root = nullptr;
        return false;
    }
};

}  // namespace Framework::Testing
