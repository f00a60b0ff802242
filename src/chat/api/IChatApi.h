#pragma once

namespace Lumenbay::Chat::Api {

// What the game drives the chat client through.
class IChatApi {
public:
    virtual ~IChatApi() = default;
    virtual void Init() = 0;
    virtual void Exit() = 0;
    // Once per frame: delivers what the socket received.
    virtual void Update() = 0;
};

}  // namespace Lumenbay::Chat::Api
