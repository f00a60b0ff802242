#pragma once

namespace Framework::Net {

// AtLeast: a receive ends once at least the wanted bytes arrived and takes
// as many as fit. Exactly: it ends after exactly the wanted bytes.
enum class ReadMode : int { AtLeast = 0, Exactly = 1 };

}  // namespace Framework::Net
