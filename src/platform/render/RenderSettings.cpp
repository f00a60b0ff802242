#include "platform/render/RenderSettings.h"

namespace Engine::Rendering {
namespace {

struct Settings {
    bool fog = false;
    WeakRef<Light> sun;
    bool invertCulling = false;
};

Settings& State() {
    static Settings settings;
    return settings;
}

}  // namespace

bool RenderSettings::Fog() { return State().fog; }
void RenderSettings::SetFog(bool enabled) { State().fog = enabled; }
Light* RenderSettings::Sun() { return State().sun.Get(); }
void RenderSettings::SetSun(Light* light) { State().sun = light; }
void RenderSettings::Reset() {
    State().fog = false;
    State().sun = nullptr;
}

bool GL::InvertCulling() { return State().invertCulling; }
void GL::SetInvertCulling(bool value) { State().invertCulling = value; }
void GL::Reset() { State().invertCulling = false; }

}  // namespace Engine::Rendering
