// GPU skinning evaluation: the entity systems on TBB beside a plain
// single-thread loop over an array of structs doing the same math, and that
// loop written with Eigen's vectors and quaternions where Eigen is present.
// "allocs" counts heap allocations per frame.

#include "platform/entities/World.h"
#include "render/gpuskin/ecs/SkinningAnimationComponents.h"
#include "render/gpuskin/ecs/SkinningAnimationSystem.h"

#include "support/CountingAllocator.h"

#include <benchmark/benchmark.h>

#if CORVEL_HAS_EIGEN
#include <Eigen/Geometry>
#endif

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

std::atomic<std::size_t> gAllocations{0};

}  // namespace

void* CountedAllocate(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

namespace {

using namespace Framework::GPUSkinning::ECS;
using Engine::Entities::Entity;
using Engine::Entities::LocalTransform;
using Engine::Entities::World;

constexpr float kDelta = 1.0f / 30;

std::shared_ptr<const SkinningAnimationBlob> BenchBlob() {
    auto blob = std::make_shared<SkinningAnimationBlob>();
    for (int c = 0; c < 2; ++c) {
        SkinningAnimationClipBlob clip;
        clip.FPS = 30;
        clip.Length = 2;
        clip.WrapMode = 1;
        clip.ApplyRootMotion = true;
        clip.PixelSegmentation = c * 100;
        clip.Frames.assign(61, {{0, 0, 1.5f}, {0, 0.4f, 0}});
        blob->Clips.push_back(std::move(clip));
    }
    return blob;
}

SkinningAnimationEvaluator StartEvaluator(std::size_t i) {
    SkinningAnimationEvaluator e;
    e.CurrClipIndex = static_cast<std::int32_t>(i % 2);
    e.LastClipIndex = static_cast<std::int32_t>((i + 1) % 2);
    e.CurrClipTime = static_cast<float>(i % 60) / 30;
    e.CrossFadeDuration = (i % 3 == 0) ? 1000.0f : 0.0f;  // a third keep fading
    e.isPlaying = true;
    return e;
}

void BM_SkinningAnimationSystem(benchmark::State& state) {
    const auto blob = BenchBlob();
    World world;
    world.SetDeltaTime(kDelta);
    world.AddSystem<SkinningAnimationSystem>();
    for (std::size_t i = 0; i < static_cast<std::size_t>(state.range(0)); ++i) {
        const Entity e = world.CreateEntity();
        world.AddComponent(e, StartEvaluator(i));
        world.AddComponent(e, SkinningAnimationReference{0, blob});
        world.AddComponent<LocalTransform>(e);
        const Entity r = world.CreateEntity();
        world.AddComponent(r, SkinningAnimationRenderer{e});
    }
    world.Update();
    gAllocations = 0;
    for (auto _ : state) world.Update();
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(gAllocations.load()),
                                                  benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same steps as the systems, on one thread over plain structs.
struct PlainInstance {
    SkinningAnimationEvaluator evaluator;
    float px = 0, py = 0, pz = 0;
    float qx = 0, qy = 0, qz = 0, qw = 1;
    SkinningAnimationRenderer renderer;
};

void Frames(const SkinningAnimationClipBlob& clip, float time, std::int32_t& last, std::int32_t& curr, float& f) {
    const float top = static_cast<float>(clip.Frames.size() - 1);
    if (time >= clip.Length) {
        last = curr = static_cast<std::int32_t>(top);
        f = 1;
        return;
    }
    const float t = clip.FPS * time;
    const float l = std::fmax(0.0f, std::fmin(std::floor(t), top));
    last = static_cast<std::int32_t>(l);
    curr = static_cast<std::int32_t>(std::fmax(0.0f, std::fmin(std::ceil(t), top)));
    f = t - l;
}

void Evaluate(SkinningAnimationEvaluator& e, const std::vector<SkinningAnimationClipBlob>& clips, float dt,
              float (&move)[3], float (&turn)[3]) {
    const auto& cc = clips[static_cast<std::size_t>(e.CurrClipIndex)];
    const auto& lc = clips[static_cast<std::size_t>(e.LastClipIndex)];
    Frames(cc, e.CurrClipTime, e.CurrClipLastFrameIndex, e.CurrClipCurrFrameIndex, e.CurrClipFactor);
    Frames(lc, e.LastClipTime, e.LastClipLastFrameIndex, e.LastClipCurrFrameIndex, e.LastClipFactor);
    e.LastClipPixelSegmentation = lc.PixelSegmentation;
    e.CurrClipPixelSegmentation = cc.PixelSegmentation;
    e.useCrossFade = e.CrossFadeDuration > 0 && e.CrossFadeDuration >= e.CrossFadeProgress;
    e.CrossFadeFactor = e.useCrossFade ? std::fmin(std::fmax(e.CrossFadeProgress / e.CrossFadeDuration, 0.0f), 1.0f) : 1;
    e.CurrClipTime = std::fmod(e.CurrClipTime + dt, cc.Length);
    e.LastClipTime = std::fmod(e.LastClipTime + dt, lc.Length);
    if (e.useCrossFade) e.CrossFadeProgress += dt;
    const auto& to = cc.Frames[static_cast<std::size_t>(e.CurrClipCurrFrameIndex)];
    const auto& from = lc.Frames[static_cast<std::size_t>(e.LastClipCurrFrameIndex)];
    const float f = e.useCrossFade ? e.CrossFadeFactor : 1;
    const float tv[3] = {to.RootPositionVelocity.x, to.RootPositionVelocity.y, to.RootPositionVelocity.z};
    const float fv[3] = {from.RootPositionVelocity.x, from.RootPositionVelocity.y, from.RootPositionVelocity.z};
    const float tr[3] = {to.RootRotationVelocity.x, to.RootRotationVelocity.y, to.RootRotationVelocity.z};
    const float fr[3] = {from.RootRotationVelocity.x, from.RootRotationVelocity.y, from.RootRotationVelocity.z};
    for (int k = 0; k < 3; ++k) {
        move[k] = fv[k] * dt + (tv[k] * dt - fv[k] * dt) * f;
        turn[k] = fr[k] * dt + (tr[k] * dt - fr[k] * dt) * f;
    }
}

void CopyToRenderer(const SkinningAnimationEvaluator& e, SkinningAnimationRenderer& r) {
    r.LastClipLastFrameIndex = e.LastClipLastFrameIndex;
    r.LastClipCurrFrameIndex = e.LastClipCurrFrameIndex;
    r.LastClipPixelSegmentation = e.LastClipPixelSegmentation;
    r.CurrClipLastFrameIndex = e.CurrClipLastFrameIndex;
    r.CurrClipCurrFrameIndex = e.CurrClipCurrFrameIndex;
    r.CurrClipPixelSegmentation = e.CurrClipPixelSegmentation;
    r.LastClipFactor = e.LastClipFactor;
    r.CurrClipFactor = e.CurrClipFactor;
    r.CrossFadeFactor = e.CrossFadeFactor;
    r.DissolveFactor = e.DissolveParam;
    r.useCrossFade = e.useCrossFade;
}

void BM_PlainLoop(benchmark::State& state) {
    const auto blob = BenchBlob();
    std::vector<PlainInstance> instances(static_cast<std::size_t>(state.range(0)));
    for (std::size_t i = 0; i < instances.size(); ++i) instances[i].evaluator = StartEvaluator(i);
    for (auto _ : state) {
        for (PlainInstance& p : instances) {
            float v[3], a[3];
            Evaluate(p.evaluator, blob->Clips, kDelta, v, a);
            // p += q v
            const float ux = p.qx, uy = p.qy, uz = p.qz, w = p.qw;
            const float tx = 2 * (uy * v[2] - uz * v[1]), ty = 2 * (uz * v[0] - ux * v[2]), tz = 2 * (ux * v[1] - uy * v[0]);
            p.px += v[0] + w * tx + (uy * tz - uz * ty);
            p.py += v[1] + w * ty + (uz * tx - ux * tz);
            p.pz += v[2] + w * tz + (ux * ty - uy * tx);
            const float sx = std::sin(a[0] * 0.5f), cx = std::cos(a[0] * 0.5f);
            const float sy = std::sin(a[1] * 0.5f), cy = std::cos(a[1] * 0.5f);
            const float sz = std::sin(a[2] * 0.5f), cz = std::cos(a[2] * 0.5f);
            const float dx = sx * cy * cz + sy * sz * cx, dy = sy * cx * cz - sx * sz * cy;
            const float dz = sz * cx * cy - sx * sy * cz, dw = cx * cy * cz + sx * sy * sz;
            const float nx = dw * ux + dx * w + dy * uz - dz * uy;
            const float ny = dw * uy + dy * w + dz * ux - dx * uz;
            const float nz = dw * uz + dz * w + dx * uy - dy * ux;
            const float nw = dw * w - dx * ux - dy * uy - dz * uz;
            p.qx = nx, p.qy = ny, p.qz = nz, p.qw = nw;
            CopyToRenderer(p.evaluator, p.renderer);
        }
        benchmark::DoNotOptimize(instances.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

#if CORVEL_HAS_EIGEN
struct EigenInstance {
    SkinningAnimationEvaluator evaluator;
    Eigen::Vector3f position = Eigen::Vector3f::Zero();
    Eigen::Quaternionf rotation = Eigen::Quaternionf::Identity();
    SkinningAnimationRenderer renderer;
};

void BM_EigenLoop(benchmark::State& state) {
    const auto blob = BenchBlob();
    std::vector<EigenInstance> instances(static_cast<std::size_t>(state.range(0)));
    for (std::size_t i = 0; i < instances.size(); ++i) instances[i].evaluator = StartEvaluator(i);
    for (auto _ : state) {
        for (EigenInstance& p : instances) {
            float v[3], a[3];
            Evaluate(p.evaluator, blob->Clips, kDelta, v, a);
            p.position += p.rotation * Eigen::Vector3f(v[0], v[1], v[2]);
            const Eigen::Quaternionf delta = Eigen::AngleAxisf(a[1], Eigen::Vector3f::UnitY()) *
                                             Eigen::AngleAxisf(a[0], Eigen::Vector3f::UnitX()) *
                                             Eigen::AngleAxisf(a[2], Eigen::Vector3f::UnitZ());
            p.rotation = delta * p.rotation;
            CopyToRenderer(p.evaluator, p.renderer);
        }
        benchmark::DoNotOptimize(instances.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EigenLoop)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
#endif

BENCHMARK(BM_SkinningAnimationSystem)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PlainLoop)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
