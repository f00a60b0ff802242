/*
 * Carries projection settings from a source camera to a destination camera on each Update, writing
 * just the values that differ. It holds both cameras weakly and does nothing while either is
 * missing. Position and rotation are left alone.
 */
#include "engine/scene/SceneCameraSync.h"

#include "platform/engine/math/Plane.h"
#include "platform/engine/scene/Field.h"

namespace EngineFramework {

bool SceneCameraSync::Approximately(float a, float b) { return Engine::Approximately(a, b); }

void SceneCameraSync::Update() {
    if (srcCamera && dstCamera) SyncCamera(false);
}

void SceneCameraSync::SyncCamera(bool force) {
    Engine::Camera* src = srcCamera.Get();
    Engine::Camera* dst = dstCamera.Get();
    if (src == nullptr || dst == nullptr) return;
    if (force || src->Orthographic() != dst->Orthographic()) dst->SetOrthographic(src->Orthographic());
    // Differences within the tolerance stay uncopied, so the destination may be off by a tiny
    // amount unless force is set.
    if (force || !Approximately(src->NearClipPlane(), dst->NearClipPlane())) dst->SetNearClipPlane(src->NearClipPlane());
    if (force || !Approximately(src->FarClipPlane(), dst->FarClipPlane())) dst->SetFarClipPlane(src->FarClipPlane());
    // Only the size used by the source's projection mode is copied. The other keeps its old value
    // in the destination, even with force.
    if (src->Orthographic()) {
        if (force || !Approximately(src->OrthographicSize(), dst->OrthographicSize())) {
            dst->SetOrthographicSize(src->OrthographicSize());
        }
    } else if (force || !Approximately(src->FieldOfView(), dst->FieldOfView())) {
        dst->SetFieldOfView(src->FieldOfView());
    }
}

void SceneCameraSync::Register() {
    Framework::RegisterType<SceneCameraSync, Engine::Behaviour>("EngineFramework.SceneCameraSync")
        .AddField(Engine::Field<&SceneCameraSync::srcCamera>("srcCamera"))
        .AddField(Engine::Field<&SceneCameraSync::dstCamera>("dstCamera"));
}

}  // namespace EngineFramework
