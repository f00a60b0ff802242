// GPU skinning in the entity world. Evaluation and culling: the systems on
// TBB beside a plain single-thread loop doing the same math, and that loop
// written with Eigen where Eigen is present. Drawing: Process over visible
// entities grouped into 1, 10 and 100 render data values. "allocs" counts
// heap allocations per frame.
// Camera-facing billboards: the transform job (on TBB, waited for) and the
// main-thread form beside a plain main-thread loop over the transforms and
// that loop written with Eigen's vectors and quaternions.

#include "platform/entities/Jobs.h"
#include "platform/entities/World.h"
#include "render/gpuskin/ecs/SkinningAnimationComponents.h"
#include "render/gpuskin/ecs/SkinningAnimationCullingSystem.h"
#include "render/gpuskin/ecs/SkinningAnimationRenderingSystem.h"
#include "render/gpuskin/ecs/SkinningAnimationSystem.h"
#include "platform/render/Graphics.h"
#include "platform/engine/Engine.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/services/Console.h"
#include "render/billboard/FacingCameraJobs.h"
#include "render/billboard/FacingCameraTransformJobHost.h"
#include "framework/base/Dictionary.h"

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

// Times animation, culling, drawing and billboards, with hand-written loops as the yardstick for
// all but drawing. The system benchmarks fill a World, update it before measuring so that
// first-time work is left out, zero this counter and then time further updates. CountedAllocate
// raises the counter, atomically because jobs may allocate on worker threads. Most input comes
// from shared helpers, so a change there reaches both sides; the culling boxes and the Eigen
// billboard input are written out again and must be kept in step.
std::atomic<std::size_t> gAllocations{0};

}  // namespace

// Relaxed order is enough, as only the count matters and no other data is published through it. A
// request for 0 bytes becomes 1, because malloc(0) may return null and would then look like a
// failure.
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

// Two clips of 2 s at 30 FPS need 61 frames, 0 to 60, so that the last one falls on the end. Their
// velocities are equal, so a cross-fade gives the same motion as either clip while still doing the
// full blend.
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

// Spreads the instances over clips and start times, which stay below the clip length of 2. Index
// 63 plays clip 1 from 0.1 s with clip 0 as the last one, and fades, as 63 divides by 3.
SkinningAnimationEvaluator StartEvaluator(std::size_t i) {
    SkinningAnimationEvaluator e;
    e.CurrClipIndex = static_cast<std::int32_t>(i % 2);
    e.LastClipIndex = static_cast<std::int32_t>((i + 1) % 2);
    e.CurrClipTime = static_cast<float>(i % 60) / 30;
    // The progress gains 1/30 per step, so 1000 lasts about 30,000 steps; 0 turns fading off.
    e.CrossFadeDuration = (i % 3 == 0) ? 1000.0f : 0.0f;  // a third keep fading
    e.isPlaying = true;
    return e;
}

// An instance is two entities: one holds the evaluator, the second a renderer that points back at
// the first. Items count instances, not entities, so the rate compares with the plain loops.
void SkinningAnimationSystemRun(benchmark::State& state) {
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
    // Run once before the counter is zeroed, so that allocations of the first update are not
    // averaged in.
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
    // Starts as the identity; a quaternion of four zeros would stay zero through every product.
    float qx = 0, qy = 0, qz = 0, qw = 1;
    SkinningAnimationRenderer renderer;
};

// Finds the two frames around a time and the weight between them. At 30 FPS, 0.55 s is 16.5, which
// gives frames 16 and 17 and weight 0.5; on a whole frame both are equal and the weight is 0. At
// or past the end both are the last frame, with weight 1. Clamping keeps the indices inside
// Frames, which must not be empty.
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

// Samples first and advances after: frames and fade factor belong to the time on entry, and the
// clip times and fade progress then move on by dt. move is the root's shift for this step in the
// instance's own axes, which the caller still has to rotate.
void Evaluate(SkinningAnimationEvaluator& e, const std::vector<SkinningAnimationClipBlob>& clips, float dt,
              float (&move)[3], float (&turn)[3]) {
    const auto& cc = clips[static_cast<std::size_t>(e.CurrClipIndex)];
    const auto& lc = clips[static_cast<std::size_t>(e.LastClipIndex)];
    Frames(cc, e.CurrClipTime, e.CurrClipLastFrameIndex, e.CurrClipCurrFrameIndex, e.CurrClipFactor);
    Frames(lc, e.LastClipTime, e.LastClipLastFrameIndex, e.LastClipCurrFrameIndex, e.LastClipFactor);
    e.LastClipPixelSegmentation = lc.PixelSegmentation;
    e.CurrClipPixelSegmentation = cc.PixelSegmentation;
    // A duration of 0 means no fade, and testing it first also guards the division below. With
    // duration 1000 and progress 250 the factor is 0.25; when progress equals the duration the
    // fade still counts, at 1.
    e.useCrossFade = e.CrossFadeDuration > 0 && e.CrossFadeDuration >= e.CrossFadeProgress;
    e.CrossFadeFactor = e.useCrossFade ? std::fmin(std::fmax(e.CrossFadeProgress / e.CrossFadeDuration, 0.0f), 1.0f) : 1;
    // Wraps the time into the clip: 1.99 + 1/30 becomes about 0.023. The length must not be 0, for
    // which fmod gives NaN.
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
        // Blends from the last clip's shift to the current one's. With velocities 1 and 3, f 0.25
        // and dt 1/30, the shift is 1.5/30 = 0.05.
        move[k] = fv[k] * dt + (tv[k] * dt - fv[k] * dt) * f;
        turn[k] = fr[k] * dt + (tr[k] * dt - fr[k] * dt) * f;
    }
}

// Hands the results of Evaluate to the drawing side, so it must follow Evaluate in the same step.
// DissolveFactor takes DissolveParam, which Evaluate leaves alone.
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
            // Rotates v by the unit quaternion without a matrix: t is twice the cross product of u
            // and v, and the result is v + w t plus the cross product of u and t. The position
            // moves before the turn, so it uses the rotation from the start of the step.
            const float tx = 2 * (uy * v[2] - uz * v[1]), ty = 2 * (uz * v[0] - ux * v[2]), tz = 2 * (ux * v[1] - uy * v[0]);
            p.px += v[0] + w * tx + (uy * tz - uz * ty);
            p.py += v[1] + w * ty + (uz * tx - ux * tz);
            p.pz += v[2] + w * tz + (ux * ty - uy * tx);
            const float sx = std::sin(a[0] * 0.5f), cx = std::cos(a[0] * 0.5f);
            const float sy = std::sin(a[1] * 0.5f), cy = std::cos(a[1] * 0.5f);
            const float sz = std::sin(a[2] * 0.5f), cz = std::cos(a[2] * 0.5f);
            // The product of the y, x and z turns written out, so the z turn acts first on a
            // vector, then x, then y. The Eigen loop must multiply in this same order to reach the
            // same pose.
            const float dx = sx * cy * cz + sy * sz * cx, dy = sy * cx * cz - sx * sz * cy;
            const float dz = sz * cx * cy - sx * sy * cz, dw = cx * cy * cz + sx * sy * sz;
            // The step's rotation stands on the left of the old one, so it turns about the outer
            // axes and not the instance's own.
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
// The starting values are needed, as Eigen's default constructors leave vectors and quaternions
// uninitialised.
struct EigenInstance {
    SkinningAnimationEvaluator evaluator;
    Eigen::Vector3f position = Eigen::Vector3f::Zero();
    Eigen::Quaternionf rotation = Eigen::Quaternionf::Identity();
    SkinningAnimationRenderer renderer;
};

// Shares Evaluate and CopyToRenderer with the plain loop, so the two differ only in how the pose
// is worked out.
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

// Culling: world boxes, then the six planes.
constexpr float kPlanes[6][4] = {{1, 0, 0, 50}, {-1, 0, 0, 50}, {0, 1, 0, 50},
                                 {0, -1, 0, 50}, {0, 0, 1, 50}, {0, 0, -1, 50}};

// Spreads x and z between -70 and 70 while the planes stand at 50 on either side, so some boxes
// are culled and others kept. Index 200 gives x = 74 - 70 = 4 and z = 22 - 70 = -48, inside; index
// 0 sits at -70, -70, outside.
Engine::Matrix4x4 BenchMatrix(std::size_t i) {
    const float f = static_cast<float>(i);
    return Engine::Matrix4x4::TRS({std::fmod(f * 0.37f, 140.0f) - 70, 0, std::fmod(f * 0.11f, 140.0f) - 70},
                                  Engine::Quaternion::Euler(0, f, 0), {1, 1.5f, 1});
}

void CullingSystemRun(benchmark::State& state) {
    World world;
    world.AddSystem<SkinningAnimationCullingSystem>();
    SkinningAnimationCullingMainCamera camera;
    for (int p = 0; p < 6; ++p) camera[p] = {kPlanes[p][0], kPlanes[p][1], kPlanes[p][2], kPlanes[p][3]};
    world.CreateSingleton("camera", camera);
    for (std::size_t i = 0; i < static_cast<std::size_t>(state.range(0)); ++i) {
        const Entity e = world.CreateEntity();
        world.AddComponent(e, Engine::Entities::LocalToWorld{BenchMatrix(i)});
        // Centre and half extents: the box runs from 0 to 2 in y and 0.5 to either side in x and
        // z. The two loops below write out the same box.
        world.AddComponent(e, SkinningAnimationRenderBounds{{{0, 1, 0}, {0.5f, 1, 0.5f}}});
        world.AddComponent<SkinningAnimationWorldBounds>(e);
        world.AddComponent<SkinningAnimationCullingVisible>(e);
        world.AddComponent<SkinningAnimationActive>(e);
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

void BM_CullingPlainArrays(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    std::vector<float> matrices(n * 16), local(n * 6), world(n * 6);
    // Bytes and not bool: a vector of bool packs its flags and has no data() to hand to
    // DoNotOptimize.
    std::vector<unsigned char> visible(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto m = BenchMatrix(i);
        std::copy(m.m.begin(), m.m.end(), matrices.begin() + static_cast<std::ptrdiff_t>(i * 16));
        const float box[6] = {0, 1, 0, 0.5f, 1, 0.5f};
        std::copy(box, box + 6, local.begin() + static_cast<std::ptrdiff_t>(i * 6));
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i) {
            const float* m = &matrices[i * 16];  // column-major
            const float* b = &local[i * 6];
            float* w = &world[i * 6];
            for (int r = 0; r < 3; ++r) {
                w[r] = m[r] * b[0] + m[4 + r] * b[1] + m[8 + r] * b[2] + m[12 + r];
                // Absolute values give the smallest axis-aligned box around the turned one: at 45
                // degrees about y, half extents of 0.5 in x and z become about 0.71.
                w[3 + r] = std::abs(m[r]) * b[3] + std::abs(m[4 + r]) * b[4] + std::abs(m[8 + r]) * b[5];
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            const float* w = &world[i * 6];
            bool in = true;
            for (int p = 0; p < 6 && in; ++p) {
                const float* q = kPlanes[p];
                // The reach of the box towards the plane. For the plane x + 50, a box at x = -50.3
                // with reach 0.5 passes, since -0.3 is not below -0.5; at -51 it fails. The first
                // plane that rejects ends the loop.
                const float radius = std::abs(q[0]) * w[3] + std::abs(q[1]) * w[4] + std::abs(q[2]) * w[5];
                in = q[0] * w[0] + q[1] * w[1] + q[2] * w[2] + q[3] >= -radius;
            }
            visible[i] = in;
        }
        benchmark::DoNotOptimize(visible.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

#if CORVEL_HAS_EIGEN
void BM_CullingEigen(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    std::vector<Eigen::Affine3f> matrices(n);
    std::vector<Eigen::AlignedBox3f> local(n), world(n);
    std::vector<unsigned char> visible(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto m = BenchMatrix(i);
        // Both sides store matrices by column, so the 16 floats are taken over as they are.
        matrices[i].matrix() = Eigen::Map<const Eigen::Matrix4f>(m.m.data());
        local[i] = Eigen::AlignedBox3f(Eigen::Vector3f(-0.5f, 0, -0.5f), Eigen::Vector3f(0.5f, 2, 0.5f));
    }
    for (auto _ : state) {
        // transformed returns the axis-aligned box around the moved one, which the plain loop gets
        // from its absolute values.
        for (std::size_t i = 0; i < n; ++i) world[i] = local[i].transformed(matrices[i]);
        for (std::size_t i = 0; i < n; ++i) {
            const Eigen::Vector3f c = world[i].center(), e = world[i].sizes() * 0.5f;
            bool in = true;
            for (int p = 0; p < 6 && in; ++p) {
                const Eigen::Vector3f normal(kPlanes[p][0], kPlanes[p][1], kPlanes[p][2]);
                in = normal.dot(c) + kPlanes[p][3] >= -normal.cwiseAbs().dot(e);
            }
            visible[i] = in;
        }
        benchmark::DoNotOptimize(visible.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CullingEigen)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_SkinningAnimationSystem(benchmark::State& state) { SkinningAnimationSystemRun(state); }
void BM_CullingSystem(benchmark::State& state) { CullingSystemRun(state); }

// The systems with their jobs on the calling thread alone: the one-thread
// cost beside the plain loops, with no worker competing for the core.
void BM_SkinningAnimationSystemSerial(benchmark::State& state) {
    // A named local, so it holds through the warm-up and the timed loop until the function
    // returns; an unnamed one would end with this statement.
    const Engine::Entities::Jobs::SerialScope serial;
    SkinningAnimationSystemRun(state);
}
void BM_CullingSystemSerial(benchmark::State& state) {
    const Engine::Entities::Jobs::SerialScope serial;
    CullingSystemRun(state);
}
#endif

// Drawing 10,000 visible entities spread over `values` render data values.
void BM_RenderingProcess(benchmark::State& state) {
    World world;
    world.AddSystem<SkinningAnimationRenderingSystem>();
    const std::size_t values = static_cast<std::size_t>(state.range(0));
    std::vector<SkinningAnimationRenderData> data(values);
    for (auto& d : data) {
        auto mesh = std::make_shared<Engine::Mesh>();
        mesh->SetSubMeshCount(2);
        auto material = std::make_shared<Engine::Material>("crowd", "GPUSkinning");
        material->SetEnableInstancing(true);
        d.Mesh = mesh;
        d._materials = std::make_shared<const MaterialList>(MaterialList{material, material});
        d._materialBaseColors = std::make_shared<const ColorList>(2, Engine::Color32{200, 100, 50, 255});
    }
    for (std::size_t i = 0; i < 10000; ++i) {
        const Entity e = world.CreateEntity();
        world.AddComponent(e, SkinningAnimationRenderer{});
        world.AddComponent(e, Engine::Entities::LocalToWorld{BenchMatrix(i)});
        // Deals the entities out in turn: 100 values get 100 entities each, 10 get 1,000. The
        // total stays at 10,000, so only the grouping changes.
        world.SetSharedComponent(e, data[i % values]);
    }
    // The log is emptied before each update, here and in the timed loop, so that draws do not pile
    // up over the passes.
    Engine::Rendering::Graphics::ClearDrawLog();
    world.Update();
    Engine::Rendering::Graphics::ClearDrawLog();
    world.Update();
    gAllocations = 0;
    for (auto _ : state) {
        Engine::Rendering::Graphics::ClearDrawLog();
        world.Update();
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(gAllocations.load()),
                                                  benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * 10000);
    Engine::Rendering::Graphics::ClearDrawLog();
}

// Wall time where jobs may run on other threads, since this thread's CPU time would miss them; the
// serial and plain forms of animation and culling stay on one thread and use CPU time.
BENCHMARK(BM_CullingSystem)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CullingSystemSerial)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CullingPlainArrays)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderingProcess)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SkinningAnimationSystem)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SkinningAnimationSystemSerial)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoop)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// ---- camera-facing billboards ---------------------------------------------

using EngineFramework::FacingCameraData;
using BillboardHost = EngineFramework::FacingCameraTransformJobHost;

const Engine::Quaternion kBillboardCamera = Engine::Quaternion::Euler(30, 45, 0);

// Scene and tracking data for one run. The transforms are plain pointers that this struct does not
// free, and tracked finds the data by instance id. The engine is reset at both ends, so only one
// Billboards should exist at a time.
struct Billboards {
    std::vector<Engine::Transform*> transforms;
    Framework::Dictionary<std::int32_t, FacingCameraData> tracked;

    explicit Billboards(std::size_t count) {
        Engine::Console::SetEcho(false);
        Engine::Reset();
        for (std::size_t i = 0; i < count; ++i) {
            Engine::Transform& t = Engine::SceneObject::Create("billboard").GetTransform();
            transforms.push_back(&t);
            const auto f = static_cast<float>(i % 17);
            // Index 20 gets scales from (4, 4) to (5, 6) for camera sizes 2 to 20, and stays shown
            // below 2 because 20 is even.
            tracked.Add(t.InstanceId(), FacingCameraData({1 + f, 1 + f, 2 + f, 3 + f}, 2, 20 + static_cast<int>(i % 5),
                                                         i % 2 == 0));
        }
    }
    ~Billboards() {
        // The host is stopped before the reset, so that it no longer works on transforms the reset
        // takes away.
        BillboardHost::StopAndClear();
        Engine::Reset();
    }
};

// Sizes 0 to 23 repeat. The bands start at 2 and end between 20 and 24, so the sizes fall below
// and inside them and, for the lower ends, above.
float BillboardSize(std::int64_t iteration) { return static_cast<float>(iteration % 24); }

void BM_BillboardTransformJob(benchmark::State& state) {
    Billboards scene(static_cast<std::size_t>(state.range(0)));
    const BillboardHost::TrackingMap view(scene.tracked);
    std::int64_t n = 0;
    for (auto _ : state) BillboardHost::BuildAndRun(kBillboardCamera, view, BillboardSize(n++), true, true);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BillboardMainThreadForm(benchmark::State& state) {
    Billboards scene(static_cast<std::size_t>(state.range(0)));
    const BillboardHost::TrackingMap view(scene.tracked);
    std::int64_t n = 0;
    for (auto _ : state) BillboardHost::BuildAndRunSetInMainThread(kBillboardCamera, view, BillboardSize(n++));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same poses straight from the main thread, no job and no lookups.
void BM_BillboardPlainLoop(benchmark::State& state) {
    Billboards scene(static_cast<std::size_t>(state.range(0)));
    std::vector<FacingCameraData> data;
    // Fetched once, in the order of transforms, so that index i pairs a transform with its data
    // and no lookup is timed.
    for (const Engine::Transform* t : scene.transforms) data.push_back(scene.tracked.At(t->InstanceId()));
    std::int64_t n = 0;
    for (auto _ : state) {
        const float size = BillboardSize(n++);
        for (std::size_t i = 0; i < data.size(); ++i) {
            Engine::Transform& t = *scene.transforms[i];
            const FacingCameraData& d = data[i];
            t.SetRotation(kBillboardCamera);
            t.SetLocalScale(EngineFramework::FacingCameraScale(
                d.ScaleRange(), {static_cast<float>(d.MinCameraSize()), static_cast<float>(d.MaxCameraSize())},
                d.KeepShow(), size, t.LocalScale()));
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

#if CORVEL_HAS_EIGEN
// Works on bare arrays with no engine objects, so the cost of writing to transforms is left out.
// The input formulas repeat those in Billboards and must change with them.
void BM_BillboardEigenLoop(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<Eigen::Quaternionf> rotations(count, Eigen::Quaternionf::Identity());
    std::vector<Eigen::Vector3f> scales(count, Eigen::Vector3f::Ones());
    std::vector<Eigen::Vector4f> ranges(count);
    std::vector<Eigen::Vector2f> bands(count);
    std::vector<bool> keep(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto f = static_cast<float>(i % 17);
        ranges[i] = {1 + f, 1 + f, 2 + f, 3 + f};
        bands[i] = {2, static_cast<float>(20 + i % 5)};
        keep[i] = i % 2 == 0;
    }
    // Eigen's constructor takes w first, although it stores x, y, z, w.
    const Eigen::Quaternionf camera(kBillboardCamera.w, kBillboardCamera.x, kBillboardCamera.y, kBillboardCamera.z);
    std::int64_t n = 0;
    for (auto _ : state) {
        const float size = BillboardSize(n++);
        for (std::size_t i = 0; i < count; ++i) {
            rotations[i] = camera.normalized();
            // Place of the size in its band: for 2 to 20, size 11 gives 0.5, 0 gives about -0.11
            // and 23 about 1.17. A band of no width gives 0 instead of dividing by zero.
            const float t = std::fabs(bands[i].x() - bands[i].y()) > 1.1920929e-7f
                                ? (size - bands[i].x()) / (bands[i].y() - bands[i].x())
                                : 0.0f;
            // Above the band the billboard is hidden whatever keep says; below it, only when keep
            // is false.
            if (t > 1 || (t < 0 && !keep[i])) {
                scales[i].head<2>().setZero();
            } else {
                // Index 0 has scales from (1, 1) to (2, 3), so t = 0.5 gives (1.5, 2). A kept
                // billboard below the band has a negative t and goes on shrinking past the lower
                // scale, as t is not clamped. z is not written.
                scales[i].head<2>() = ranges[i].head<2>() + (ranges[i].tail<2>() - ranges[i].head<2>()) * t;
            }
        }
        benchmark::DoNotOptimize(scales.data());
        benchmark::DoNotOptimize(rotations.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BillboardEigenLoop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
#endif

// The job is measured in wall time because it uses worker threads, and the main-thread form is
// read on the same clock.
BENCHMARK(BM_BillboardTransformJob)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BillboardMainThreadForm)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BillboardPlainLoop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
