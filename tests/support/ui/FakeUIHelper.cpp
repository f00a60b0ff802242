/*
 * Turns templates into fake windows and plays out their data step, noting loads, creations and
 * group changes in the shared trace. A window from CreateUIWindow stays owned by `windows`, so
 * callers get a borrowed pointer. LoadData either answers its callback at once or parks it in
 * mPending until FinishData.
 */
#include "support/ui/FakeUIHelper.h"

namespace Framework::Testing {

Asset::AssetHandle* FakeUIHelper::LoadUIAsset(std::string_view packageName, std::string_view assetName,
                                              SharedObject userData) {
    ++loads;
    Record("load " + std::string(packageName) + "/" + std::string(assetName));
    return mAssets->LoadAssetAsync(TypeOf<FakeWindowTemplate>(), packageName, assetName, std::move(userData));
}

UI::IUIWindow* FakeUIHelper::CreateUIWindow(const Type* type, Asset::AssetHandle* handle) {
    auto templ = handle->GetObject().As<FakeWindowTemplate>();
    // A template of another type also gives no window.
    if (!templ || templ->makesNoWindow) return nullptr;
    Record("create " + handle->AssetName());
    std::unique_ptr<FakeUIWindow> window;
    // Compares the exact type; any other type requested gets the plain FakeUIWindow.
    if (type == &TypeOf<OtherFakeUIWindow>()) {
        window = std::make_unique<OtherFakeUIWindow>(handle->PackageName(), handle->AssetName(), templ->flags, mTrace);
    } else {
        window = std::make_unique<FakeUIWindow>(handle->PackageName(), handle->AssetName(), templ->flags, mTrace);
    }
    windows.push_back(std::move(window));
    return windows.back().get();
}

void FakeUIHelper::SetGroup(UI::IUIWindow* window, UI::IUIGroup* group) {
    if (window == nullptr) return;
    Record("setgroup " + window->AssetName() + " " + (group ? group->Name() : std::string("-")));
}

void FakeUIHelper::LoadData(UI::IUIWindow* window, LoadDataCallback callback, std::any openInfo, std::any) {
    if (onLoadData) onLoadData();
    // A missing window, or one that loads no data, succeeds whatever dataOutcome says. The window
    // is made active before the callback sees it.
    if (window == nullptr || !window->IsLoadDataEnable() || dataOutcome == DataOutcome::Success) {
        if (window != nullptr) window->SetActive(true);
        callback(window, std::move(openInfo), true);
        return;
    }
    if (dataOutcome == DataOutcome::Failure) {
        callback(window, std::move(openInfo), false);
        return;
    }
    mPending.push_back({window, std::move(callback), std::move(openInfo)});
}

void FakeUIHelper::FinishData(bool success) {
    // Taken out first, so a callback that starts another data step adds to a fresh list. With two
    // waiting and one of them restarting in Later mode, both finish and PendingData() is then 1.
    auto pending = std::move(mPending);
    mPending.clear();
    for (Pending& one : pending) {
        if (success) one.window->SetActive(true);
        one.callback(one.window, std::move(one.openInfo), success);
    }
}

}  // namespace Framework::Testing
