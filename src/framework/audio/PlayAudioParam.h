#pragma once

namespace Framework::Audio {

// The parameters of one play call; the UI passes none.
class PlayAudioParam;

}  // namespace Framework::Audio
