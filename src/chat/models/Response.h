/*
 * Pairs the result head of an answer with its typed data. Callers check IsSuccess before using
 * Data, since Data returns the stored value whatever the outcome.
 */
#pragma once

#include "chat/models/CommonResult.h"

#include <memory>
#include <utility>

namespace Lumenbay::Chat::Models {

template <class T>
class IResponse {
public:
    virtual ~IResponse() = default;
    virtual bool IsSuccess() const = 0;
    virtual std::shared_ptr<CommonResult> Result() const = 0;
    virtual const T& Data() const = 0;
};

template <class T>
class Response final : public IResponse<T> {
public:
    // A null result is accepted and counts as failure, so Result can return null.
    Response(std::shared_ptr<CommonResult> result, T data) : mData(std::move(data)), mResult(std::move(result)) {}
    // Makes a success without a server answer. It is explicit so that a bare T does not silently
    // turn into a successful response.
    explicit Response(T data)
        : mData(std::move(data)),
          mResult(std::make_shared<CommonResult>(true, Protobuf::CommonSuccess, "Default")) {}

    // The code alone decides; the server's success flag is not trusted.
    bool IsSuccess() const override { return mResult && mResult->Code == Protobuf::CommonSuccess; }
    std::shared_ptr<CommonResult> Result() const override { return mResult; }
    // The reference lives only as long as this response.
    const T& Data() const override { return mData; }

private:
    T mData;
    std::shared_ptr<CommonResult> mResult;
};

}  // namespace Lumenbay::Chat::Models
