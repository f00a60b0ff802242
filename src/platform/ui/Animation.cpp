#include "platform/ui/Animation.h"

#include "framework/base/Type.h"

namespace Engine::UI {

void Animation::Register() { Framework::RegisterType<Animation, Behaviour>("Engine.UI.Animation"); }

}  // namespace Engine::UI
