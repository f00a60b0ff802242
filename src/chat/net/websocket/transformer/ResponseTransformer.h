#pragma once

#include "chat/models/PbExtensions.h"
#include "chat/models/Response.h"
#include "chat/schema/MessageParser.h"
#include "chat/schema/Protobuf.h"

#include <google/protobuf/message.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Lumenbay::Chat::Net::Websocket::Transformer {

using Bytes = std::vector<std::uint8_t>;

template <class TOut, class TIn>
class IConverter {
public:
    virtual ~IConverter() = default;
    virtual TOut Convert(const TIn& input) const = 0;
};

// Bytes of one frame into its envelope; malformed bytes throw
// Framework::FormatException.
class NetMsgConverter final : public IConverter<Protobuf::NetMsg, Bytes> {
public:
    Protobuf::NetMsg Convert(const Bytes& input) const override;
};

}  // namespace Lumenbay::Chat::Net::Websocket::Transformer

namespace Lumenbay::Chat::Net::Websocket::Transformer::Response {

// A decoded payload of any message type.
using Object = std::shared_ptr<const google::protobuf::Message>;

template <class T>
using IResponseConverter = IConverter<std::shared_ptr<Models::IResponse<T>>, Protobuf::NetMsg>;

// Where a converted payload's result comes from.
enum class ResultSource {
    Head,          // the message's own `result`
    Default,       // Response's default: success, 0, "Default"
    FixedSuccess,  // success, 0 and no message
};

// Parses the payload as M; a payload that is not an M throws
// Framework::FormatException.
template <class M, ResultSource Source>
class PayloadConverter final : public IResponseConverter<Object> {
public:
    using Message = M;
    static constexpr ResultSource Result = Source;

    std::shared_ptr<Models::IResponse<Object>> Convert(const Protobuf::NetMsg& input) const override {
        auto message = std::make_shared<M>(Schema::Parse<M>(input.msgdata()));
        if constexpr (Source == ResultSource::Head) {
            auto result = Models::PbExtensions::To(message->result());
            return std::make_shared<Models::Response<Object>>(std::move(result), std::move(message));
        } else if constexpr (Source == ResultSource::FixedSuccess) {
            auto result = std::make_shared<Models::CommonResult>(true, Protobuf::CommonSuccess, std::string());
            return std::make_shared<Models::Response<Object>>(std::move(result), std::move(message));
        } else {
            return std::make_shared<Models::Response<Object>>(Object(std::move(message)));
        }
    }
};

template <class T>
class IResponsePackage {
public:
    virtual ~IResponsePackage() = default;
    virtual std::int32_t RequestId() const = 0;
    virtual std::shared_ptr<Models::IResponse<T>> Data() const = 0;
    virtual Bytes Payload() const = 0;
};

template <class T>
class NetMsgResponseWrapper final : public IResponsePackage<T> {
public:
    NetMsgResponseWrapper(Protobuf::NetMsg netMsg, std::shared_ptr<Models::IResponse<T>> response)
        : mNetMsg(std::move(netMsg)), mResponse(std::move(response)) {}

    std::int32_t RequestId() const override { return mNetMsg.reqid(); }
    std::shared_ptr<Models::IResponse<T>> Data() const override { return mResponse; }
    Bytes Payload() const override {
        Bytes bytes(mNetMsg.ByteSizeLong());
        mNetMsg.SerializeToArray(bytes.data(), static_cast<int>(bytes.size()));
        return bytes;
    }

private:
    Protobuf::NetMsg mNetMsg;
    std::shared_ptr<Models::IResponse<T>> mResponse;
};

}  // namespace Lumenbay::Chat::Net::Websocket::Transformer::Response

namespace Lumenbay::Chat::Net::Websocket::Transformer {

// Converters by message name.
class ResponseTransformer {
public:
    using Converter = std::shared_ptr<const Response::IResponseConverter<Response::Object>>;

    virtual ~ResponseTransformer() = default;

    std::unordered_map<std::string, Converter> Converters;

    // Nothing for a name without an entry. A payload that does not parse
    // as its message logs one error line naming the message and gives
    // nothing.
    std::shared_ptr<Response::IResponsePackage<Response::Object>> Transform(const Protobuf::NetMsg& netMsg) const;

protected:
    template <class C>
    void Register(std::string_view name) {
        Converters.emplace(std::string(name), std::make_shared<const C>());
    }
};

}  // namespace Lumenbay::Chat::Net::Websocket::Transformer
