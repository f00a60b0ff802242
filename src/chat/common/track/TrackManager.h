#pragma once

namespace Lumenbay::Chat::Common::Track {

// A placeholder the game may call; it keeps nothing and does nothing.
class TrackManager {
public:
    void Test() {}
};

}  // namespace Lumenbay::Chat::Common::Track
