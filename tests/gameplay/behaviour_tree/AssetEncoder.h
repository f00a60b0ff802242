#pragma once

#include "framework/base/Type.h"
#include "framework/reference/ReferencePool.h"
#include "support/Command.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Framework::BehaviourTree::Testing {

using Bytes = std::vector<std::uint8_t>;

// The asset bt_encode.py writes for `description` (its format is described
// in the script).
inline Bytes EncodeAsset(const nlohmann::json& description) {
    ::Testing::TempFolder folder;
    const auto file = folder.Write("description.json", description.dump());
    const std::string command =
        "/usr/bin/python3 " CORVEL_GAMEPLAY_TEST_DIR "/behaviour_tree/bt_encode.py @" + file.string();
    const auto result = Framework::Testing::RunCommand(command);
    EXPECT_EQ(result.status, 0) << description.dump().substr(0, 300);
    return Bytes(result.output.begin(), result.output.end());
}

// Records of `type` handed out by the pool and not given back.
inline int UsingCount(const Type& type) {
    for (const ReferenceCollection* pool : ReferencePool::Pools())
        if (&pool->ReferenceType() == &type) return pool->UsingReferenceCount();
    return 0;
}

}  // namespace Framework::BehaviourTree::Testing
