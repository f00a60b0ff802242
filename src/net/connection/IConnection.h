#pragma once

#include "net/channel/ConnectOptionBase.h"
#include "net/connection/AsyncResult.h"
#include "net/connection/ISerializer.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>

namespace Framework::Net {

class IConnection;

// Where a connection reports every outcome; called from whatever thread the
// transport completes on.
using ConnectionResultHandler = std::function<void(IConnection& connection, const AsyncResult& result)>;

// One transport connection, made for one connect attempt and closed once.
class IConnection {
public:
    virtual ~IConnection() = default;

    // Returns at once; the outcome comes later as a Connect result carrying
    // `session`. Cancelling the source abandons the connect.
    virtual void ConnectAsync(std::shared_ptr<ConnectOptionBase> option, std::int64_t session,
                              std::stop_source cancellationTokenSource) = 0;
    virtual void Send(const std::any& data) = 0;
    virtual bool Connected() const = 0;
    // The transport's end comes later as a Close result.
    virtual void Close() = 0;
    virtual void SetSerializer(std::shared_ptr<ISerializer> serializer) = 0;
    virtual std::shared_ptr<ISerializer> GetSerializer() const = 0;
};

}  // namespace Framework::Net
