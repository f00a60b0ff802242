#pragma once

#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>

namespace EngineFramework {

// A text written now and then on the main thread and read from any thread.
class SharedText {
public:
    std::string Get() const {
        const std::shared_lock lock(mMutex);
        return mValue;
    }
    void Set(std::string value) {
        const std::unique_lock lock(mMutex);
        mValue = std::move(value);
    }

private:
    mutable std::shared_mutex mMutex;
    std::string mValue;
};

}  // namespace EngineFramework
