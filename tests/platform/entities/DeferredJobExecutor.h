#pragma once

#include "platform/entities/JobHandle.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

namespace Engine::Entities::Testing {

// Runs nothing until the job is waited for, then every part on the waiting
// thread: a pending job stays pending until something completes it.
class DeferredJobExecutor final : public JobExecutor {
public:
    std::unique_ptr<Running> Start(std::size_t count, std::function<void(std::size_t)> part) override {
        ++started;
        return std::make_unique<Deferred>(count, std::move(part), ran);
    }

    int started = 0;
    int ran = 0;

private:
    struct Deferred final : Running {
        Deferred(std::size_t count, std::function<void(std::size_t)> part, int& ran)
            : count(count), part(std::move(part)), ran(ran) {}
        void Wait() override {
            if (done) return;
            done = true;
            for (std::size_t i = 0; i < count; ++i) part(i);
            ++ran;
        }
        std::size_t count;
        std::function<void(std::size_t)> part;
        int& ran;
        bool done = false;
    };
};

}  // namespace Engine::Entities::Testing
