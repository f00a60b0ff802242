/*
 * Turns a binary tree description into pooled node configurations indexed by id, and gives them
 * back to the pool. Parse reads the root id and the count, then passes its reader to ParseNode for
 * each record, so a record must consume exactly its own bytes. The table owns what it holds:
 * Clear, the destructor and a further Parse with a count of zero or more empty it through
 * ReleaseNodes.
 */
#include "gameplay/behaviour_tree/BehaviourTreeConfig.h"

#include "framework/base/Exceptions.h"
#include "framework/base/Type.h"
#include "framework/reference/ReferencePool.h"
#include "framework/utility/Assembly.h"
#include "framework/utility/Text.h"

namespace Framework::BehaviourTree {

namespace {

// Gives a node configuration back unless the caller keeps it.
struct ReleaseOnError {
    IReference* record;
    ~ReleaseOnError() {
        if (record != nullptr) ReferencePool::Release(record);
    }
};

}  // namespace

BehaviourTreeConfig::~BehaviourTreeConfig() {
    // A configuration dropped without a release still gives its nodes back.
    if (mNodes) ReleaseNodes();
}

void BehaviourTreeConfig::ReleaseNodes() {
    // The table stores INodeConfig pointers, so the cast goes across to the IReference base the
    // pool takes.
    for (auto& [id, node] : *mNodes) ReferencePool::Release(dynamic_cast<IReference*>(node));
    mNodes->Clear();
}

void BehaviourTreeConfig::Clear() {
    if (mNodes) ReleaseNodes();
}

bool BehaviourTreeConfig::Parse(std::span<const std::uint8_t> datas) {
    IO::SpanReader reader(datas);
    mRootId = reader.ReadInt32();
    const std::int32_t count = reader.ReadInt32();
    if (count < 0) return true;
    // A second parse empties the table first, so nodes of two descriptions never mix.
    if (mNodes) ReleaseNodes();
    else mNodes.emplace();
    for (std::int32_t i = 0; i < count; ++i) ParseNode(reader);
    return true;
}

void BehaviourTreeConfig::ParseNode(IO::SpanReader& reader) {
    const std::string_view typeName = reader.ReadStringView();
    const Type* type = Utility::Assembly::GetType(typeName);
    // Checked on the record, so a class of the wrong kind is never made.
    if (type != nullptr && !TypeOf<INodeConfig>().IsAssignableFrom(*type)) {
        throw FrameworkException(
            Utility::Text::Format("Type '{0}' is not a behaviour tree node config.", typeName));
    }
    IReference* record = ReferencePool::Acquire(type);
    ReleaseOnError guard{record};
    auto* node = dynamic_cast<INodeConfig*>(record);
    if (node == nullptr) {
        throw FrameworkException(
            Utility::Text::Format("Type '{0}' is not a behaviour tree node config.", typeName));
    }
    node->Parse(reader);
    mNodes->Add(node->Id(), node);
    // Disarmed last: if Parse or Add raises, the guard still returns the record to the pool.
    guard.record = nullptr;
}

}  // namespace Framework::BehaviourTree
