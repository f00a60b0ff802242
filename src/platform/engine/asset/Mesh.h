#pragma once

#include "framework/base/Object.h"
#include "platform/engine/math/Bounds.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace Engine {

// Vertices, two UV sets, vertex colours, triangles as 32-bit indices and a
// bounding box. Nothing is uploaded.
class Mesh : public Framework::Object {
public:
    explicit Mesh(std::string name = "Mesh") : mName(std::move(name)) { ++sLive; }
    Mesh(const Mesh& other)
        : Framework::Object(other),
          mName(other.mName),
          mVertices(other.mVertices),
          mUV(other.mUV),
          mUV2(other.mUV2),
          mTriangles(other.mTriangles),
          mSubMeshCount(other.mSubMeshCount),
          mColors(other.mColors),
          mBounds(other.mBounds),
          mDontSave(other.mDontSave) {
        ++sLive;
    }
    Mesh& operator=(const Mesh&) = default;
    ~Mesh() override { --sLive; }

    const std::string& Name() const noexcept { return mName; }
    void SetName(std::string name) { mName = std::move(name); }
    const std::vector<Vector3>& Vertices() const noexcept { return mVertices; }
    void SetVertices(std::vector<Vector3> vertices) { mVertices = std::move(vertices); }
    const std::vector<Vector2>& UV() const noexcept { return mUV; }
    void SetUV(std::vector<Vector2> uv) { mUV = std::move(uv); }
    const std::vector<Vector2>& UV2() const noexcept { return mUV2; }
    void SetUV2(std::vector<Vector2> uv) { mUV2 = std::move(uv); }
    const std::vector<int>& Triangles() const noexcept { return mTriangles; }
    void SetTriangles(std::vector<int> triangles) { mTriangles = std::move(triangles); }
    const std::vector<Color>& Colors() const noexcept { return mColors; }
    void SetColors(std::vector<Color> colors) { mColors = std::move(colors); }
    // Not recomputed when the vertices change; call RecalculateBounds.
    const Engine::Bounds& Bounds() const noexcept { return mBounds; }
    void SetBounds(const Engine::Bounds& bounds) noexcept { mBounds = bounds; }
    // The box around the vertices; zero without vertices.
    void RecalculateBounds() {
        if (mVertices.empty()) {
            mBounds = {};
            return;
        }
        // Min and max first: growing a centre-and-extents box point by point
        // would round at every step.
        Vector3 lo = mVertices.front(), hi = lo;
        for (const Vector3& v : mVertices) {
            lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
        }
        mBounds = Engine::Bounds::FromMinMax(lo, hi);
    }
    // Made at run time and kept out of saved scenes.
    bool DontSave() const noexcept { return mDontSave; }
    void SetDontSave(bool value) noexcept { mDontSave = value; }

    // Index ranges drawn with one material each.
    int SubMeshCount() const noexcept { return mSubMeshCount; }
    void SetSubMeshCount(int count) noexcept { mSubMeshCount = count < 0 ? 0 : count; }

    // Meshes alive in the process.
    static int LiveCount() noexcept { return sLive.load(); }

private:
    static inline std::atomic<int> sLive{0};
    std::string mName;
    std::vector<Vector3> mVertices;
    std::vector<Vector2> mUV;
    std::vector<Vector2> mUV2;
    std::vector<int> mTriangles;
    int mSubMeshCount = 1;
    std::vector<Color> mColors;
    Engine::Bounds mBounds;
    bool mDontSave = false;
};

}  // namespace Engine
