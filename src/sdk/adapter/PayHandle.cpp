/*
 * Keeps one purchase's outcome and hands it to subscribers. While the handle is pending they wait
 * in mCompleted in order of arrival; Complete stores the outcome, empties the list and calls them.
 * From then on AddCompleted answers straight from the stored values.
 */
#include "sdk/adapter/PayHandle.h"

#include <exception>
#include <utility>

namespace Framework::Extensions {

void SDKAdapter::PayHandle::AddCompleted(CompletedHandler handler) {
    if (!handler) return;
    if (mIsComplete) {
        handler(mCode, mMessage);
        return;
    }
    mCompleted.push_back({handler, nullptr});
}

void SDKAdapter::PayHandle::AddCompleted(PayCallback callback) {
    if (!callback) return;
    if (mIsComplete) {
        callback(mCode, mMessage);
        return;
    }
    mCompleted.push_back({CompletedHandler(), std::move(callback)});
}

void SDKAdapter::PayHandle::RemoveCompleted(CompletedHandler handler) {
    for (auto it = mCompleted.rbegin(); it != mCompleted.rend(); ++it) {
        if (!it->owned && it->handler == handler) {
            // A reverse iterator's base() lies one past its element, so the next iterator's base()
            // is the match itself.
            mCompleted.erase(std::next(it).base());
            return;
        }
    }
}

void SDKAdapter::PayHandle::Complete(std::int32_t code, std::optional<std::string> message) {
    if (mIsComplete) return;
    mCode = code;
    mIsComplete = true;
    mMessage = std::move(message);
    // The outcome is stored and the list emptied before the first call, so a subscriber that adds
    // another gets it called at once, and a nested Complete returns at its first check.
    const std::vector<Subscriber> subscribers = std::exchange(mCompleted, {});
    std::exception_ptr first;
    for (const Subscriber& subscriber : subscribers) {
        try {
            if (subscriber.owned) subscriber.owned(mCode, mMessage);
            else subscriber.handler(mCode, mMessage);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

}  // namespace Framework::Extensions
