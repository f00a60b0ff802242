#pragma once

#include "platform/entities/JobHandle.h"
#include "platform/entities/World.h"

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>

namespace Engine::Entities::Jobs {

namespace Detail {
// True while a SerialScope is alive.
bool SerialOnly() noexcept;
// Runs part(i) for every i in 0..count on the instrumented executor and
// returns when all are done; the first exception of a part is rethrown.
void RunParts(std::size_t count, const std::function<void(std::size_t)>& part);
}  // namespace Detail

// Runs body(chunk) for every chunk of a refreshed query on the worker
// threads and returns when all are done. The world's structure is frozen
// meanwhile.
template <typename Q, typename F>
void ParallelForChunks(World& world, const Q& query, F&& body) {
    World::JobScope scope(world);
    if constexpr (kInstrumentedThreads) {
        Detail::RunParts(query.ChunkCount(), [&](std::size_t c) { body(query.GetChunk(c)); });
        return;
    }
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, query.ChunkCount()),
                      [&](const tbb::blocked_range<std::size_t>& range) {
                          for (std::size_t c = range.begin(); c != range.end(); ++c) body(query.GetChunk(c));
                      });
}

// Runs body(begin, end) over 0..count in batches of at most `batch`.
template <typename F>
void ParallelFor(World& world, std::size_t count, std::size_t batch, F&& body) {
    World::JobScope scope(world);
    if constexpr (kInstrumentedThreads) {
        const std::size_t step = batch == 0 ? 1 : batch;
        Detail::RunParts((count + step - 1) / step,
                         [&](std::size_t part) { body(part * step, std::min(count, (part + 1) * step)); });
        return;
    }
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, batch),
                      [&](const tbb::blocked_range<std::size_t>& range) { body(range.begin(), range.end()); },
                      tbb::simple_partitioner());
}

// Runs two jobs side by side and joins them.
template <typename A, typename B>
void RunBoth(World& world, A&& first, B&& second) {
    World::JobScope scope(world);
    if constexpr (kInstrumentedThreads) {
        Detail::RunParts(2, [&](std::size_t part) { part == 0 ? first() : second(); });
        return;
    }
    tbb::parallel_invoke(std::forward<A>(first), std::forward<B>(second));
}

// While alive, jobs run on the calling thread alone, one chunk after
// another (for tests that compare against the parallel form).
class SerialScope {
public:
    SerialScope();
    ~SerialScope();
    SerialScope(const SerialScope&) = delete;
    SerialScope& operator=(const SerialScope&) = delete;

private:
    tbb::global_control mControl;
};

}  // namespace Engine::Entities::Jobs
