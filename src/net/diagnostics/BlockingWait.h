#pragma once

#include "framework/base/Completion.h"

#include <chrono>
#include <future>
#include <memory>
#include <optional>

namespace NetworkDiagnostics {

// Blocks a pool thread until `completion` is done, for at most `limit`;
// none when it is not done by then. Rethrows its error.
template <class T>
std::optional<T> BlockingWait(const Framework::Completion<T>& completion, std::chrono::milliseconds limit) {
    auto promise = std::make_shared<std::promise<T>>();
    auto future = promise->get_future();
    completion.OnCompleted([promise](const Framework::Completion<T>& done) {
        try {
            promise->set_value(done.Result());
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    if (future.wait_for(limit) != std::future_status::ready) return std::nullopt;
    return future.get();
}

}  // namespace NetworkDiagnostics
