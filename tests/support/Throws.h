#pragma once

#include "framework/base/Exceptions.h"

#include <gtest/gtest.h>

#include <string>

namespace Framework::Testing {

// The message of the E that `call` raises, or "no exception".
template <class E = FrameworkException, class F>
std::string MessageOf(F&& call) {
    try {
        call();
    } catch (const E& e) {
        return e.what();
    }
    return "no exception";
}

template <class F>
void ExpectFrameworkError(F&& call, const std::string& message) {
    EXPECT_EQ(MessageOf(call), message);
}

}  // namespace Framework::Testing
