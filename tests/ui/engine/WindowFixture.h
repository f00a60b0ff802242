#pragma once

#include "framework/module/FrameworkManager.h"
#include "support/ui/TemplateUIHelper.h"
#include "ui/IUIManager.h"
#include "ui/UIManager.h"
#include "ui/engine/UIKernelFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace EngineFramework::Testing {

// Windows and widgets over the kernel's managers and the UI manager with the
// template UI helper. Group "Main" at depth 0.
class WindowFixture : public UIKernelFixture {
protected:
    void SetUp() override {
        UIKernelFixture::SetUp();
        using Framework::FrameworkManager;
        ui = FrameworkManager::CreateManager<Framework::UI::IUIManager>();
        manager = dynamic_cast<Framework::UI::UIManager*>(ui);
        FrameworkManager::InitDone();
        helper = std::make_unique<Framework::Testing::TemplateUIHelper>(assets, &trace);
        ui->SetUIHelper(helper.get());
        ui->AddGroup("Main", 0, &groupHelper);
    }
    void AfterReset() override { helper.reset(); }

    Framework::UI::UIManager* manager = nullptr;
    std::unique_ptr<Framework::Testing::TemplateUIHelper> helper;
    Framework::Testing::CountingGroupHelper groupHelper;
    std::vector<std::string> trace;
};

}  // namespace EngineFramework::Testing
