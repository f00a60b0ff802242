#pragma once

#include "support/Command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace Framework::GPUSkinning::Testing {

// The shared case table of the frame rules (frame_rule_cases.json), each
// case with the "expect" member that the Python reference (frame_rules.py)
// worked out. Both front-ends' tests run over it. Sections: "frames",
// "advance", "crossFade", "keywords", "normalize".
inline const nlohmann::json& FrameRuleCases() {
    static const nlohmann::json table = [] {
        const std::string dir = CORVEL_RENDER_TEST_DIR "/gpuskin/";
        const auto result = Framework::Testing::RunCommand("/usr/bin/python3 '" + dir + "frame_rules.py' '" + dir +
                                                           "frame_rule_cases.json'");
        if (result.status != 0) ADD_FAILURE() << "the frame-rule reference failed";
        return nlohmann::json::parse(result.output, nullptr, false);
    }();
    return table;
}

}  // namespace Framework::GPUSkinning::Testing
