/*
 * Supplies what the tree tests share: a builder for encoder records, helpers that print or search
 * a tree, and a fixture that owns the trees and configurations made through it. Records from N go
 * through Config, which encodes and parses them, and on to Tree, which creates the tree; RunTo
 * then steps frames so that timers fire. SetUp must have created the timer module before a tree
 * with a wait is played.
 */
#pragma once

#include "gameplay/behaviour_tree/AssetEncoder.h"
#include "framework/module/FrameworkManager.h"
#include "framework/reference/ReferencePool.h"
#include "framework/timer/ITimerManager.h"
#include "framework/utility/Assembly.h"
#include "gameplay/GameplayTypes.h"
#include "gameplay/behaviour_tree/BehaviourTree.h"
#include "gameplay/behaviour_tree/BehaviourTreeConfig.h"
#include "support/FrameDriver.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace Framework::BehaviourTree::Testing {

// A record for the encoder: the configuration class follows the node class
// (a Wait reads its milliseconds, a LogAction its text).
inline nlohmann::json N(int id, const std::string& node, std::vector<int> childs = {}, double waitMs = 0,
                        const std::string& info = "") {
    // A name without a dot is taken as a framework node, so "Wait" becomes
    // "Framework.BehaviourTree.Wait", while "Game.AI.Probe" is kept as it is.
    const std::string full = node.find('.') == std::string::npos ? "Framework.BehaviourTree." + node : node;
    nlohmann::json record = {{"id", id}, {"node", full}, {"childs", childs}, {"fields", nlohmann::json::array()}};
    if (node == "Wait") {
        record["config"] = "Framework.BehaviourTree.WaitConfig";
        record["fields"].push_back(nlohmann::json::array({"f", waitMs}));
    } else if (node == "LogAction") {
        record["config"] = "Framework.BehaviourTree.LogActionConfig";
        record["fields"].push_back(nlohmann::json::array({"s", info}));
    } else {
        record["config"] = "Framework.BehaviourTree.NodeConfig";
    }
    return record;
}

// "id:Status" of every node, depth first.
inline std::string Statuses(const INode* node) {
    if (node == nullptr) return "";
    std::string out = std::to_string(node->Id()) + ":" + std::string(EnumName(node->RunningStatus()));
    for (const INode* child : node->Childs()) out += " " + Statuses(child);
    return out;
}

inline INode* FindNode(INode* node, int id) {
    // Depth first, so when an id occurs twice the first one in child order is returned; null means
    // it was not found.
    if (node == nullptr || node->Id() == id) return node;
    for (INode* child : node->Childs())
        if (INode* found = FindNode(child, id)) return found;
    return nullptr;
}

// Trees over the real timer module, with 25 ms frames.
class TreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameplayTypes();
        mTimers = FrameworkManager::CreateManager<ITimerManager>();
        ASSERT_NE(mTimers, nullptr);
    }
    void TearDown() override {
        // Trees go before their configurations, and the module shuts down last, so releasing a
        // waiting tree still finds its timer manager.
        for (BehaviourTree* tree : mTrees) ReferencePool::Release(tree);
        for (BehaviourTreeConfig* config : mConfigs) ReferencePool::Release(config);
        FrameworkManager::Shutdown();
    }

    BehaviourTreeConfig* Config(int root, const std::vector<nlohmann::json>& records) {
        auto* config = ReferencePool::Acquire<BehaviourTreeConfig>();
        // Listed before parsing so that TearDown also releases a configuration whose Parse throws.
        mConfigs.push_back(config);
        config->Parse(EncodeAsset({{"root", root}, {"records", records}}));
        return config;
    }
    BehaviourTree* Tree(int root, const std::vector<nlohmann::json>& records) {
        BehaviourTree* tree = BehaviourTree::Create(0, "test", Config(root, records), {}, {});
        // Reached only when Create returns, so a failed build leaves nothing here to release.
        mTrees.push_back(tree);
        return tree;
    }
    // Advances scaled time to `ms` since the driver began.
    void RunTo(int ms) {
        while (mDriver.FrameCount() * 25 < ms) mDriver.Step();
    }

    ITimerManager* mTimers = nullptr;
    // Frames last 0.025 s, so RunTo(75) stops after three; a target between frames rounds up, and
    // one already passed does nothing.
    Framework::Testing::FrameDriver mDriver{0.025f};
    std::vector<BehaviourTree*> mTrees;
    std::vector<BehaviourTreeConfig*> mConfigs;
};

}  // namespace Framework::BehaviourTree::Testing
