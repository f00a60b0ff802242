/*
 * Builds a tree of pooled nodes from a configuration table and runs it through its root. Create
 * acquires the tree and Init builds the nodes depth first through CreateNode; Play then resets and
 * executes the root. The root's result reaches the tree's own status through the completion
 * delegate or through SyncWithRoot. Clear drops the owner and context and destroys the root.
 */
#include "gameplay/behaviour_tree/BehaviourTree.h"

#include "framework/base/Exceptions.h"
#include "framework/base/Type.h"
#include "framework/reference/ReferencePool.h"
#include "framework/utility/Assembly.h"
#include "framework/utility/Text.h"
#include "gameplay/behaviour_tree/Node.h"

#include <algorithm>

namespace Framework::BehaviourTree {

namespace detail {
// Does nothing for a null tree, another IBehaviourTree implementation, or a node that is not the
// tree's root.
void RootResumed(IBehaviourTree* tree, INode* root) {
    auto* owner = dynamic_cast<::Framework::BehaviourTree::BehaviourTree*>(tree);
    if (owner != nullptr && owner->RootNode() == root) owner->SyncWithRoot();
}
}  // namespace detail

BehaviourTree* BehaviourTree::Create(std::int32_t id, std::string_view name, IBehaviourTreeConfig* config,
                                     std::any owner, std::any context) {
    auto* tree = ReferencePool::Acquire<BehaviourTree>();
    try {
        tree->Init(id, name, config, std::move(owner), std::move(context));
    } catch (...) {
        // A failed Init must not leak the record: it goes back to the pool and the caller gets the
        // original exception.
        ReferencePool::Release(tree);
        throw;
    }
    return tree;
}

void BehaviourTree::Init(std::int32_t id, std::string_view name, IBehaviourTreeConfig* config, std::any owner,
                         std::any context) {
    if (config == nullptr) throw ArgumentNullException("config");
    mId = id;
    mOwner = std::move(owner);
    mName.assign(name);
    mContext = std::move(context);
    const auto& nodes = config->Nodes();
    // A configuration without nodes is accepted: the tree stays without a root and Play returns
    // false.
    if (!nodes || nodes->Count() == 0) return;
    INodeConfig* rootConfig = nodes->At(config->RootId());
    // A build that threw leaves its ids on the path, because the pop is skipped, so both are reset
    // before building.
    mBuildPath.clear();
    mBuiltNodes = 0;
    mRootNode = CreateNode(*nodes, *rootConfig);
    mRootNode->AddRunningComplete(MakeDelegate<&BehaviourTree::OnRootComplete>(this));
    mRunningStatus = RunningStatus::Initialization;
}

INode* BehaviourTree::CreateNode(const NodeConfigTable& nodes, INodeConfig& config) {
    // Asset data describes a tree: a loop or a path deeper than the stack
    // should carry is refused before it recurses.
    if (std::find(mBuildPath.begin(), mBuildPath.end(), config.Id()) != mBuildPath.end()) {
        throw FrameworkException(Utility::Text::Format("Behaviour tree node '{0}' is its own ancestor.", config.Id()));
    }
    if (mBuildPath.size() >= kMaxDepth) {
        throw FrameworkException(Utility::Text::Format("Behaviour tree is deeper than {0} nodes.", kMaxDepth));
    }
    // Shared children are built once per parent, so a small table can grow into a huge tree
    // without being deep; this count bounds it.
    if (mBuiltNodes >= kMaxNodes) {
        throw FrameworkException(Utility::Text::Format("Behaviour tree has more than {0} nodes.", kMaxNodes));
    }
    ++mBuiltNodes;
    const Type* type = Utility::Assembly::GetType(config.TypeName());
    // Checked before acquiring, so a wrong type is refused with no record to give back.
    if (type != nullptr && !TypeOf<INode>().IsAssignableFrom(*type)) {
        throw FrameworkException(Utility::Text::Format("Type '{0}' is not a behaviour tree node.", config.TypeName()));
    }
    IReference* record = ReferencePool::Acquire(type);
    auto* node = dynamic_cast<INode*>(record);
    if (node == nullptr) {
        ReferencePool::Release(record);
        throw FrameworkException(Utility::Text::Format("Type '{0}' is not a behaviour tree node.", config.TypeName()));
    }
    try {
        node->Init(this, &config);
        if (const auto& childs = config.Childs()) {
            mBuildPath.push_back(config.Id());
            // A child that fails has cleaned up its own subtree before rethrowing; each ancestor
            // then does the same for its node on the way up.
            for (std::int32_t childId : *childs) node->AddNode(CreateNode(nodes, *nodes.At(childId)));
            mBuildPath.pop_back();
        }
    } catch (...) {
        // Destroy gives back the node and the children it holds; a node whose
        // Init failed early is not referenced yet and goes back as it is.
        if (record->PoolState() == ReferenceState::InUse) {
            node->Destroy();
            if (record->PoolState() == ReferenceState::InUse) ReferencePool::Release(record);
        }
        throw;
    }
    return node;
}

void BehaviourTree::OnRootComplete() { mRunningStatus = mRootNode->RunningStatus(); }

// Copies only a finished status, so a root still running leaves the tree's status alone.
void BehaviourTree::SyncWithRoot() noexcept {
    if (mRootNode != nullptr && IsDone(mRootNode->RunningStatus())) mRunningStatus = mRootNode->RunningStatus();
}

bool BehaviourTree::Play() {
    if (mRootNode == nullptr || mRunningStatus == RunningStatus::Running) return false;
    // Set before Execute, since the root may finish inside it and report through OnRootComplete;
    // setting it afterwards would overwrite that result.
    mRunningStatus = RunningStatus::Running;
    mRootNode->Reset();
    mRootNode->Execute();
    SyncWithRoot();
    // True means the tree was started, not that it succeeded.
    return true;
}

void BehaviourTree::Stop() {
    if (mRootNode == nullptr || mRunningStatus != RunningStatus::Running) return;
    mRootNode->Stop();
    // Set after the root has stopped, so Failure replaces any status reported during the stop.
    mRunningStatus = RunningStatus::Failure;
}

void BehaviourTree::Clear() {
    mId = -1;
    mName.clear();
    mOwner.reset();
    mContext.reset();
    if (mRootNode != nullptr) {
        INode* root = mRootNode;
        // Detached before Destroy, so a SyncWithRoot during teardown finds no root and a second
        // Clear does not destroy it again.
        mRootNode = nullptr;
        root->Destroy();
    }
}

}  // namespace Framework::BehaviourTree
