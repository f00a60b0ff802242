#pragma once

#include "framework/base/Delegate.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace Framework {

// The Completed callbacks of a load handle, in the order added. Its own
// list rather than a multicast one: the completion walk checks before each
// callback that the handle was not released meanwhile.
template <class Handle>
class CompletedCallbacks {
public:
    using Handler = Delegate<void(Handle*)>;
    using Token = typename MulticastDelegate<void(Handle*)>::Token;

    void Add(Handler handler) { mList.push_back(Entry{++mLastToken, handler, nullptr}); }
    Token Add(std::function<void(Handle*)> callback) {
        const Token token = ++mLastToken;
        mList.push_back(Entry{token, Handler(), std::make_shared<std::function<void(Handle*)>>(std::move(callback))});
        return token;
    }
    // Removes the last occurrence of the handler.
    void Remove(Handler handler) {
        const auto last = std::find_if(mList.rbegin(), mList.rend(),
                                       [&](const Entry& e) { return !e.owned && e.handler == handler; });
        if (last != mList.rend()) mList.erase(std::next(last).base());
    }
    void Remove(Token token) {
        std::erase_if(mList, [token](const Entry& e) { return e.owned && e.token == token; });
    }
    void Clear() { mList.clear(); }

    // Calls the callbacks with `handle` in order while `alive()` holds,
    // skipping those an earlier one removed. Every one runs even when some
    // throw; the first exception is given back. `alive` is asked before
    // the list is looked at again, since a release clears it.
    template <class Alive>
    std::exception_ptr Run(Handle* handle, Alive&& alive) const {
        std::exception_ptr first;
        const std::vector<Entry> snapshot = mList;
        for (const Entry& entry : snapshot) {
            if (!alive()) break;
            if (std::none_of(mList.begin(), mList.end(), [&](const Entry& e) { return e.token == entry.token; })) {
                continue;
            }
            try {
                if (entry.owned) (*entry.owned)(handle);
                else entry.handler(handle);
            } catch (const std::exception&) {
                if (!first) first = std::current_exception();
            }
        }
        return first;
    }

private:
    struct Entry {
        Token token = 0;
        Handler handler;
        std::shared_ptr<std::function<void(Handle*)>> owned;
    };
    std::vector<Entry> mList;
    Token mLastToken = 0;
};

}  // namespace Framework
