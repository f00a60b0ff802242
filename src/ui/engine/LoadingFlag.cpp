/*
 * Shows a wait image only after a delay and then turns it. OnEnable sets the due time, and Update
 * waits for it, reveals the image and spins it from the next frame on.
 */
#include "ui/engine/LoadingFlag.h"

#include "platform/engine/Time.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/engine/scene/Field.h"
#include "platform/ui/graphics/Graphic.h"

namespace EngineFramework {

// Each enable hides the image and restarts the delay, so a reused flag waits again.
void LoadingFlag::OnEnable() {
    if (auto* image = GetComponent<Engine::UI::Image>()) image->SetEnabled(false);
    _inLooping = false;
    _realTimeShow = Engine::Time::RealtimeSinceStartup() + DelayShow;
}

void LoadingFlag::Update() {
    if (!_inLooping) {
        if (Engine::Time::RealtimeSinceStartup() < _realTimeShow) return;
        _inLooping = true;
        if (auto* image = GetComponent<Engine::UI::Image>()) image->SetEnabled(true);
        return;
    }
    if (loopDuration <= 0) return;
    Engine::Transform& transform = GetTransform();
    // With loopDuration 3 and a 0.02 second frame this is 0.02 * -120 = -2.4 degrees.
    const float degrees = Engine::Time::DeltaTime() * (-360.0f / loopDuration);
    transform.SetLocalRotation(transform.LocalRotation() * Engine::Quaternion::Euler(0, 0, degrees));
}

void LoadingFlag::Register() {
    Framework::RegisterType<LoadingFlag, Engine::Behaviour>("EngineFramework.LoadingFlag")
        .AddField(Engine::Field<&LoadingFlag::loopDuration>("loopDuration"));
}

}  // namespace EngineFramework
