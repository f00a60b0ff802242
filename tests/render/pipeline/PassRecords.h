/*
 * Helpers that cut a camera's recorded commands into parts a test can check: one profiling sample,
 * one command type, or the target in use when a sample began. Pointers they return refer to the
 * caller's list or record and are valid only as long as it is.
 */
#pragma once

#include "platform/render/RenderFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace RenderPipelineExtensions::Testing {

using namespace Engine::Rendering;

// The commands of one profiling sample, from its begin to its end.
inline std::vector<Command> Sample(const CameraRecord& record, const std::string& name) {
    // Both end markers are included. A name that never begins gives an empty list.
    std::vector<Command> slice;
    bool inside = false;
    for (const Command& c : record.commands) {
        if (c.type == CommandType::BeginSample && c.name == name) inside = true;
        if (inside) slice.push_back(c);
        if (inside && c.type == CommandType::EndSample && c.name == name) break;
    }
    return slice;
}

// Pointers into `commands`, which must outlive them.
inline std::vector<const Command*> OfType(const std::vector<Command>& commands, CommandType type) {
    std::vector<const Command*> found;
    for (const Command& c : commands) {
        if (c.type == type) found.push_back(&c);
    }
    return found;
}
// Rejects a temporary list at compile time, since the returned pointers would dangle.
std::vector<const Command*> OfType(std::vector<Command>&& commands, CommandType type) = delete;

// The render target set right before the named sample began.
inline const Command* TargetBefore(const CameraRecord& record, const std::string& name) {
    // Remembers the latest target seen; null if none was set or the sample never begins.
    const Command* target = nullptr;
    for (const Command& c : record.commands) {
        if (c.type == CommandType::SetRenderTarget) target = &c;
        if (c.type == CommandType::BeginSample && c.name == name) return target;
    }
    return nullptr;
}

// No division by w.
inline Engine::Vector4 Apply(const Engine::Matrix4x4& m, const Engine::Vector4& p) {
    const float in[] = {p.x, p.y, p.z, p.w};
    float out[4] = {};
    for (int row = 0; row < 4; ++row) {
        for (int c = 0; c < 4; ++c) out[row] += m(row, c) * in[c];
    }
    return {out[0], out[1], out[2], out[3]};
}

}  // namespace RenderPipelineExtensions::Testing
