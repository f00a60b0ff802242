#pragma once

namespace Corvel::TA {

// The camera modifiers, tilt-shift, tech-art, statistics and debug types.
void RegisterTechArtTypes();

}  // namespace Corvel::TA
