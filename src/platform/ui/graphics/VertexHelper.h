/*
 * Collects a mesh as one list of vertices and one of indices, three indices to a triangle.
 * Vertices go in first and triangles then refer to them by position. The stream form spells each
 * triangle out in full, so a mesh read as a stream, cleared and added back has the same triangles
 * but shares no vertices.
 */
#pragma once

#include "platform/engine/math/Color.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"

#include <vector>

namespace Engine::UI {

struct UIVertex {
    Vector3 position;
    Engine::Color color{1, 1, 1, 1};
    Vector2 uv0;
};

// The mesh a graphic builds: vertices and triangles, also read and written
// as a stream of triangle vertices (three per triangle).
class VertexHelper {
public:
    void Clear() {
        mVertices.clear();
        mIndices.clear();
    }
    int CurrentVertCount() const noexcept { return static_cast<int>(mVertices.size()); }
    int CurrentIndexCount() const noexcept { return static_cast<int>(mIndices.size()); }
    void AddVert(const UIVertex& vertex) { mVertices.push_back(vertex); }
    void AddVert(const Vector3& position, const Engine::Color& color, const Vector2& uv) {
        mVertices.push_back({position, color, uv});
    }
    void AddTriangle(int a, int b, int c) { mIndices.insert(mIndices.end(), {a, b, c}); }
    const std::vector<UIVertex>& Vertices() const noexcept { return mVertices; }
    const std::vector<int>& Indices() const noexcept { return mIndices; }

    void GetUIVertexStream(std::vector<UIVertex>& stream) const {
        stream.clear();
        stream.reserve(mIndices.size());
        // A shared vertex is copied for each use: a quad of 4 vertices and 6 indices gives 6 here.
        for (int index : mIndices) stream.push_back(mVertices[index]);
    }
    // Each three vertices of the stream make one triangle.
    void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream) {
        // Taken before the insert: with 4 vertices present, a stream of 3 becomes triangle 4, 5,
        // 6.
        const int first = CurrentVertCount();
        mVertices.insert(mVertices.end(), stream.begin(), stream.end());
        for (int i = 0; i + 2 < static_cast<int>(stream.size()); i += 3) AddTriangle(first + i, first + i + 1, first + i + 2);
    }

private:
    std::vector<UIVertex> mVertices;
    std::vector<int> mIndices;
};

}  // namespace Engine::UI
