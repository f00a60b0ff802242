#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/RenderTexture.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/routine/Routine.h"
#include "platform/ui/graphics/Graphic.h"

#include <functional>
#include <memory>

namespace EngineFramework {

// A window's backdrop: the screen captured once, at half size, blurred, and
// shown on the texture image beside it.
class UIBlurBlackground final : public Engine::Behaviour {
public:
    // Run once after the capture is shown.
    const std::function<void()>& Callback() const noexcept { return mCallback; }
    void SetCallback(std::function<void()> callback) { mCallback = std::move(callback); }

    bool Captured() const noexcept { return captured; }
    const std::shared_ptr<Engine::RenderTexture>& CapturedTexture() const noexcept { return renderTexture; }

    static void Register();

    // Authored: above 0.9 a quarter-size pass blurs first.
    float blurAmount = 1;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    Engine::Routine Capture();
    void Blur();
    void DirectionalBlur(const std::shared_ptr<Engine::RenderTexture>& target, float amount);
    void Show();

    Engine::WeakRef<Engine::UI::RawImage> image;
    std::shared_ptr<Engine::RenderTexture> renderTexture;
    bool captured = false;
    std::shared_ptr<Engine::Material> blurMat;
    std::function<void()> mCallback;
};

}  // namespace EngineFramework
