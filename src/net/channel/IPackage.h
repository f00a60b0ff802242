#pragma once

#include "framework/base/Reference.h"

#include <any>
#include <cstdint>

namespace Framework::Net {

// One encoded or decoded message, implemented by the script modules and
// pooled in the reference pool. Answers are matched to requests by
// CSerialId; the core never reads SSerialId.
class IPackage : public IReference {
public:
    virtual std::uint32_t CSerialId() const = 0;
    virtual void SetCSerialId(std::uint32_t value) = 0;
    virtual std::uint32_t SSerialId() const = 0;
    virtual void SetSSerialId(std::uint32_t value) = 0;
    // The decoded message object: a request handle's response.
    virtual const std::any& Body() const = 0;
    virtual void SetBody(std::any value) = 0;
};

}  // namespace Framework::Net
