#pragma once

#include "framework/base/Object.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace Engine {

// Vertices, two UV sets and triangles as indices. Nothing is uploaded.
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
          mSubMeshCount(other.mSubMeshCount) {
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
};

}  // namespace Engine
