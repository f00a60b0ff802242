#pragma once

#include "platform/engine/asset/ComputeShader.h"
#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/RenderTexture.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/services/display/GUI.h"
#include "platform/ui/graphics/Graphic.h"

#include <memory>
#include <string>
#include <vector>

// Draws the frame rate in the top-left corner, refreshed every
// m_UpdateShowDeltaTime seconds.
class ShowFPS : public Engine::Behaviour {
public:
    float m_LastUpdateShowTime = 0;
    float m_UpdateShowDeltaTime = 0.1f;
    int m_FrameUpdate = 0;
    std::string m_FPS;
    Engine::GUIStyle titleStyle;

protected:
    void Start() override;
    void Update() override;
    void OnGUI() override;
};

// Plots a rolling overdraw history and a colour ramp through two compute
// kernels, and shows particle counts as text.
class OverDrawDataDisplay : public Engine::Behaviour {
public:
    static constexpr int kHistory = 256;

    // Drops the oldest entries beyond the last 255, then appends.
    void UpdateODNum(float overDrawNum);
    void UpdateDataInfo(int emitNum, int psNum, float overDrawNum);

    Engine::WeakRef<Engine::UI::RawImage> OverDrawDataImage;
    Engine::WeakRef<Engine::UI::RawImage> DisplayRampImage;
    Engine::WeakRef<Engine::UI::Label> OverDrawDataInfo;
    Engine::WeakRef<Engine::UI::RawImage> OverDrawDebugImage;
    std::vector<Engine::Vector4> OverDrawNum;
    std::shared_ptr<Engine::RenderTexture> DataDisplayTex;
    std::shared_ptr<Engine::RenderTexture> DisplayRampTex;
    std::shared_ptr<Engine::ComputeShader> cps;
    std::string builder;

protected:
    void Start() override;
    void Update() override;
};

// Markers without behaviour.
class CameraProjectViewGizmo : public Engine::Behaviour {};
class FPSComponent : public Engine::Behaviour {};

namespace Corvel::TA {
class OverDrawDebug : public Engine::Behaviour {};
class MainCameraCaptureGizmosHelper : public Engine::Behaviour {};
}  // namespace Corvel::TA
