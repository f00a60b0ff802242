#pragma once

#include "framework/base/Reference.h"
#include "gameplay/behaviour_tree/IBehaviourTree.h"
#include "gameplay/behaviour_tree/IBehaviourTreeConfig.h"
#include "gameplay/behaviour_tree/INode.h"

#include <any>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Framework::BehaviourTree {

// One tree instance, built from a configuration that is needed only while
// it is built (nodes copy what they keep in OnInit). Not
// ticked: Play runs it until every branch is done or suspended, and
// suspended leaves resume their ancestors later. Released to the reference
// pool, which destroys its nodes.
class BehaviourTree : public IReference, public IBehaviourTree {
public:
    // Nodes on one root-to-leaf path, at most.
    static constexpr std::size_t kMaxDepth = 1024;
    // Nodes one Init builds, at most: an id listed twice is built twice, so
    // a few records can ask for a tree of millions.
    static constexpr std::size_t kMaxNodes = 65536;

    // A tree from the pool, built; on an error the tree and every node made
    // so far go back to the pool and the error reaches the caller.
    static BehaviourTree* Create(std::int32_t id, std::string_view name, IBehaviourTreeConfig* config,
                                 std::any owner, std::any context);

    std::int32_t Id() const override { return mId; }
    const std::string& Name() const override { return mName; }
    const std::any& Owner() const override { return mOwner; }
    const std::any& Context() const override { return mContext; }
    bool Play() override;
    void Stop() override;
    void Clear() override;

    void Init(std::int32_t id, std::string_view name, IBehaviourTreeConfig* config, std::any owner,
              std::any context);

    RunningStatus Status() const noexcept { return mRunningStatus; }
    // For inspection; none when the configuration had no nodes.
    INode* RootNode() const noexcept { return mRootNode; }

    // Takes the root's status when the root is done.
    void SyncWithRoot() noexcept;

private:
    INode* CreateNode(const NodeConfigTable& nodes, INodeConfig& config);
    void OnRootComplete();

    std::int32_t mId = -1;
    std::string mName;
    std::any mOwner;
    std::any mContext;
    INode* mRootNode = nullptr;
    RunningStatus mRunningStatus = RunningStatus::Initialization;
    // Ids from the root to the node being built; kept for the next build.
    std::vector<std::int32_t> mBuildPath;
    std::size_t mBuiltNodes = 0;
};

}  // namespace Framework::BehaviourTree
