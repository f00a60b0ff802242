/*
 * Gathers connection results under a mutex and lets a test block until they satisfy a condition.
 * The handler copies each result into the list and wakes the waiters, which test their condition
 * again over the whole list. Packages carried by Message results stay usable until this object is
 * destroyed.
 */
#pragma once

#include "framework/reference/ReferencePool.h"
#include "net/channel/IPackage.h"
#include "net/connection/IConnection.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace Framework::Testing {

// Collects what connections report, from any thread, and releases the
// packages of Message results at the end.
class ConnectionResults {
public:
    // Takes no lock and frees what the handler would still write to, so connections must have
    // stopped reporting by now.
    ~ConnectionResults() {
        for (const auto& r : mResults) {
            if (r.MessageType() != Net::SocketMessageType::Message) continue;
            // The pointer form of any_cast gives null for another type instead of throwing; null
            // packages are skipped too.
            if (const auto* p = std::any_cast<Net::IPackage*>(&r.Result()); p && *p) ReferencePool::Release(*p);
        }
    }

    Net::ConnectionResultHandler Handler() {
        return [this](Net::IConnection&, const Net::AsyncResult& result) {
            std::lock_guard lock(mMutex);
            mResults.push_back(result);
            mChanged.notify_all();
        };
    }

    // Waits up to `timeout` for `done` to hold over the results so far.
    bool WaitFor(const std::function<bool(const std::vector<Net::AsyncResult>&)>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        std::unique_lock lock(mMutex);
        // The condition runs with mMutex held, so it must not call Snapshot or another wait on
        // this object.
        return mChanged.wait_for(lock, timeout, [&] { return done(mResults); });
    }
    bool WaitForCount(Net::SocketMessageType type, std::size_t count,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        return WaitFor([&](const auto& results) { return Of(results, type).size() >= count; }, timeout);
    }

    std::vector<Net::AsyncResult> Snapshot(Net::SocketMessageType type) {
        std::lock_guard lock(mMutex);
        return Of(mResults, type);
    }

    static std::vector<Net::AsyncResult> Of(const std::vector<Net::AsyncResult>& results, Net::SocketMessageType type) {
        std::vector<Net::AsyncResult> of;
        for (const auto& r : results) {
            if (r.MessageType() == type) of.push_back(r);
        }
        return of;
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<Net::AsyncResult> mResults;
};

}  // namespace Framework::Testing
