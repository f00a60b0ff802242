/*
 * Builds behaviour tree assets from JSON descriptions with EncodeAsset, parses them with
 * BehaviourTreeConfig and checks the root id, the node table, the child lists and the fields of
 * each configuration class. The fixture registers the types, notes how many node configurations
 * are out of their pools and acquires one configuration; its teardown releases that and expects
 * the old count. A test that takes further configurations or nodes has to give them back itself.
 * Damaged lengths, duplicate ids and truncated bytes go through the same Parse as good input, and
 * must raise without keeping the node being read.
 */
#include "gameplay/behaviour_tree/BehaviourTreeConfig.h"

#include "gameplay/behaviour_tree/AssetEncoder.h"
#include "framework/base/Exceptions.h"
#include "framework/io/EndOfStreamException.h"
#include "framework/reference/ReferencePool.h"
#include "framework/utility/Assembly.h"
#include "gameplay/GameplayTypes.h"
#include "gameplay/behaviour_tree/LogActionConfig.h"
#include "gameplay/behaviour_tree/NodeConfig.h"
#include "gameplay/behaviour_tree/NodePropertyAttribute.h"
#include "gameplay/behaviour_tree/WaitConfig.h"
#include "support/Throws.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ConfigTestGame {

// A configuration class of game code: reads its own fields after the base's.
class PatrolConfig : public Framework::BehaviourTree::NodeConfig {
public:
    // Called after the id, node name and children have been read. The reads must match the encoded
    // fields in order and width (a float, a length-prefixed text, an integer), or the next record
    // would start at the wrong byte.
    bool OnParse(Framework::IO::SpanReader& reader) override {
        speed = reader.ReadSingle();
        route = reader.ReadString();
        laps = reader.ReadInt32();
        return false;  // ignored by the parse
    }
    // The object returns to a pool and is handed out again, so both the base's fields and these
    // must be reset, or a reused object would carry an old route.
    void Clear() override {
        NodeConfig::Clear();
        speed = 0;
        route.clear();
        laps = 0;
    }
    float speed = 0;
    std::string route;
    int laps = 0;
};

// Names of 31 and 32 bytes for the record whose size is worked out by hand.
class ThirtyOneConfig : public Framework::BehaviourTree::NodeConfig {};

}  // namespace ConfigTestGame

namespace Framework::BehaviourTree {
namespace {

using Testing::Bytes;
using Testing::EncodeAsset;
using Testing::UsingCount;
using json = nlohmann::json;

// Records name their class by the string given at registration, not by the C++ name:
// ConfigTestGame::PatrolConfig is found as Game.AI.PatrolConfig.
constexpr const char* kNodeConfig = "Framework.BehaviourTree.NodeConfig";
constexpr const char* kWaitConfig = "Framework.BehaviourTree.WaitConfig";
constexpr const char* kLogConfig = "Framework.BehaviourTree.LogActionConfig";
constexpr const char* kPatrolConfig = "Game.AI.PatrolConfig";
// "Game.Fixtures." is 14 bytes and the rest 17, 31 in all. RecordSizeFollowsTheLayout depends on
// that length, so a new name changes the size it expects.
constexpr const char* kThirtyOne = "Game.Fixtures.ThirtyOneByteConf";

void RegisterTestTypes() {
    // The initialiser of a local static runs once per process, so every SetUp may call this
    // without registering a class twice.
    static const bool done = [] {
        RegisterGameplayTypes();
        auto& game = TypeRegistry::Instance().CreateAssembly("BehaviourTreeConfigIntegration.Game");
        RegisterType<ConfigTestGame::PatrolConfig, NodeConfig>(kPatrolConfig, &game);
        RegisterType<ConfigTestGame::ThirtyOneConfig, NodeConfig>(kThirtyOne, &game);
        Utility::Assembly::RefreshAssemblies();
        return true;
    }();
    (void)done;
}

// Fields after the record's base, in order: {"f", float}, {"s", text},
// {"i", int}, {"L", a bare length}.
json Record(const char* config, int id, const char* node, std::vector<int> childs = {},
            const std::vector<std::pair<std::string, json>>& fields = {}) {
    // An array of pairs and not an object, so that the fields keep their order and one kind may
    // occur twice in a record.
    json list = json::array();
    for (const auto& [kind, value] : fields) list.push_back(json::array({kind, value}));
    return {{"config", config}, {"id", id}, {"node", node}, {"childs", childs}, {"fields", list}};
}

// Node configurations of every class the tests use that are out of the pool.
int NodesInUse() {
    // The pools outlive a single test, so the sum means something only against an earlier reading.
    // The looked-up type is dereferenced, so RegisterTestTypes has to run first.
    int total = 0;
    for (const char* name : {kNodeConfig, kWaitConfig, kLogConfig, kPatrolConfig, kThirtyOne})
        total += UsingCount(*Utility::Assembly::GetType(name));
    return total;
}

class BehaviourTreeConfigIntegration : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestTypes();
        // Taken after registration, which the lookup by name needs, and before the test parses
        // anything.
        mNodesBefore = NodesInUse();
        mConfig = ReferencePool::Acquire<BehaviourTreeConfig>();
    }
    void TearDown() override {
        // The configuration holds its nodes until it is released, so counting before this line
        // would report them as lost.
        ReferencePool::Release(mConfig);
        EXPECT_EQ(NodesInUse(), mNodesBefore) << "a node configuration was not given back";
    }

    BehaviourTreeConfig* mConfig = nullptr;
    int mNodesBefore = 0;
};

struct ExpectedNode {
    int id;
    const char* configClass;
    std::string typeName;
    // None and an empty list count as equal in the comparison;
    // ChildListStaysAbsentUntilARecordHasChildren tells them apart with nodes that never came from
    // a pool.
    std::optional<std::vector<std::int32_t>> childs;
};

// An explicit "count" in the description replaces the number that would follow from the records,
// which is how -1 can be written without any record.
struct ParseCase {
    const char* name;
    json description;
    int rootId;
    std::optional<std::vector<ExpectedNode>> nodes;  // none: the table stays absent
};

TEST_F(BehaviourTreeConfigIntegration, AssetsParseAsTheEncoderMeant) {
    const std::vector<ParseCase> cases = {
        {"count 0 makes an empty table", {{"root", 7}, {"records", json::array()}}, 7, std::vector<ExpectedNode>{}},
        {"count -1 leaves the table absent", {{"root", 9}, {"count", -1}}, 9, std::nullopt},
        {"child count 0 leaves the list absent",
         {{"root", 1}, {"records", {Record(kNodeConfig, 1, "Framework.BehaviourTree.Sequence")}}},
         1,
         std::vector<ExpectedNode>{{1, kNodeConfig, "Framework.BehaviourTree.Sequence", std::nullopt}}},
        {"children in order, trailing fields of both classes, then a record after each",
         {{"root", 1},
          {"records",
           {Record(kNodeConfig, 1, "Framework.BehaviourTree.Sequence", {3, 2, -4}),
            Record(kWaitConfig, 2, "Framework.BehaviourTree.Wait", {}, {{"f", 100.5}}),
            Record(kLogConfig, 3, "Framework.BehaviourTree.LogAction", {}, {{"s", "d\xc3\xa9j\xc3\xa0 vu"}}),
            Record(kNodeConfig, -4, "Framework.BehaviourTree.Break")}}},
         1,
         std::vector<ExpectedNode>{{1, kNodeConfig, "Framework.BehaviourTree.Sequence", std::vector<int>{3, 2, -4}},
                                   {2, kWaitConfig, "Framework.BehaviourTree.Wait", std::nullopt},
                                   {3, kLogConfig, "Framework.BehaviourTree.LogAction", std::nullopt},
                                   {-4, kNodeConfig, "Framework.BehaviourTree.Break", std::nullopt}}},
        {"bytes after the last record are ignored",
         {{"root", 5}, {"records", {Record(kNodeConfig, 5, "X.Y")}}, {"tail", "deadbeef00"}},
         5,
         std::vector<ExpectedNode>{{5, kNodeConfig, "X.Y", std::nullopt}}},
        {"an empty node class name",
         {{"root", 0}, {"records", {Record(kNodeConfig, 0, "")}}},
         0,
         std::vector<ExpectedNode>{{0, kNodeConfig, "", std::nullopt}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new configuration: a pooled one keeps its emptied table.
        auto fresh = std::make_unique<BehaviourTreeConfig>();
        BehaviourTreeConfig* config = fresh.get();
        EXPECT_TRUE(config->Parse(EncodeAsset(c.description)));
        EXPECT_EQ(config->RootId(), c.rootId);
        // An ASSERT, because the block below dereferences the optional and must not run when only
        // one side has a table.
        ASSERT_EQ(config->Nodes().has_value(), c.nodes.has_value());
        if (c.nodes) {
            const NodeConfigTable& table = *config->Nodes();
            ASSERT_EQ(table.Count(), static_cast<int>(c.nodes->size()));
            // Walking both lists together also checks the order: the table yields nodes as their
            // records were read, 1, 2, 3, -4, not in the order 3, 2, -4 of the root's children.
            auto it = table.begin();
            for (const ExpectedNode& expected : *c.nodes) {
                const auto& [id, node] = *it++;
                EXPECT_EQ(id, expected.id);
                EXPECT_EQ(node->Id(), expected.id);
                // The table hands out the node interface, and GetType is reached through Object.
                // Comparing type objects proves that the class named in the record was created,
                // not merely some node configuration.
                EXPECT_EQ(dynamic_cast<Object*>(node)->GetType(), Utility::Assembly::GetType(expected.configClass));
                EXPECT_EQ(node->TypeName(), expected.typeName);
                // Pooled node configurations may come with an emptied list.
                EXPECT_EQ(node->Childs().value_or(std::vector<std::int32_t>{}),
                          expected.childs.value_or(std::vector<std::int32_t>{}));
            }
            // Only the case with four records has a Wait node at id 2 and a LogAction node at id
            // 3. 100.5 is exact in a float, so plain equality is enough.
            if (table.Count() == 4) {
                EXPECT_EQ(dynamic_cast<WaitConfig*>(table.At(2))->WaitTime(), 100.5f);
                EXPECT_EQ(dynamic_cast<LogActionConfig*>(table.At(3))->Info(), "d\xc3\xa9j\xc3\xa0 vu");
            }
        }
        // This configuration was made outside the pool and is not released to it, but its nodes
        // are pooled. Clear gives them back, and TearDown counts them.
        config->Clear();
    }
}

TEST_F(BehaviourTreeConfigIntegration, RecordSizeFollowsTheLayout) {
    const Bytes asset =
        EncodeAsset({{"root", 3}, {"records", {Record(kThirtyOne, 3, "Game.Fixtures.ThirtyTwoByteNodeX")}}});
    // Root id 4, record count 4, class name 4 + 31, node id 4, node name 4 + 32 and child count 4
    // add up to 87. Any padding, terminator or wider length would change the sum.
    ASSERT_EQ(asset.size(), 87u);
    // With a byte more the record still ends where the layout says.
    Bytes longer = asset;
    longer.push_back(0xff);
    // The exact asset shows that the parse needs no byte beyond the record, and the longer one
    // that a spare byte is not drawn into the node name.
    for (const Bytes* bytes : std::vector<const Bytes*>{&asset, &longer}) {
        auto* config = ReferencePool::Acquire<BehaviourTreeConfig>();
        EXPECT_TRUE(config->Parse(*bytes));
        ASSERT_EQ(config->Nodes()->Count(), 1);
        INodeConfig* node = config->Nodes()->At(3);
        EXPECT_EQ(dynamic_cast<Object*>(node)->GetType()->FullName(), kThirtyOne);
        EXPECT_EQ(node->TypeName(), "Game.Fixtures.ThirtyTwoByteNodeX");
        ReferencePool::Release(config);
    }
}

TEST_F(BehaviourTreeConfigIntegration, GameConfigClassReadsItsOwnFields) {
    const Bytes asset = EncodeAsset(
        {{"root", 1},
         {"records",
          {Record(kPatrolConfig, 1, "Game.AI.Patrol", {2}, {{"f", 2.25}, {"s", "north gate"}, {"i", 3}}),
           Record(kNodeConfig, 2, "Framework.BehaviourTree.Break")}}});
    // True although PatrolConfig::OnParse returns false: the hook's result does not decide the
    // outcome.
    EXPECT_TRUE(mConfig->Parse(asset));
    auto* patrol = dynamic_cast<ConfigTestGame::PatrolConfig*>(mConfig->Nodes()->At(1));
    ASSERT_NE(patrol, nullptr);
    EXPECT_EQ(patrol->speed, 2.25f);
    EXPECT_EQ(patrol->route, "north gate");
    EXPECT_EQ(patrol->laps, 3);
    EXPECT_EQ(patrol->Childs(), std::vector<std::int32_t>{2});
    // Node 2 can be read only if the patrol record consumed exactly its own bytes, so this also
    // checks where the game class stopped reading.
    EXPECT_TRUE(mConfig->Nodes()->ContainsKey(2));
}

TEST_F(BehaviourTreeConfigIntegration, ClearAndReparseGiveNodesBack) {
    const Bytes three = EncodeAsset({{"root", 1},
                                     {"records",
                                      {Record(kNodeConfig, 1, "A", {2, 3}), Record(kWaitConfig, 2, "B", {}, {{"f", 1}}),
                                       Record(kLogConfig, 3, "C", {}, {{"s", "x"}})}}});
    EXPECT_TRUE(mConfig->Parse(three));
    // One node for each of the three records, each from the pool of its own class, which is why
    // NodesInUse sums over the classes.
    EXPECT_EQ(NodesInUse(), mNodesBefore + 3);

    // A second parse drops the first table's nodes: they go back to the pool.
    EXPECT_TRUE(mConfig->Parse(EncodeAsset({{"root", 8}, {"records", {Record(kNodeConfig, 8, "D")}}})));
    // Three nodes went back and one came out. Had the first table been dropped without releasing
    // its nodes, the count would be four above the baseline.
    EXPECT_EQ(NodesInUse(), mNodesBefore + 1);
    EXPECT_EQ(mConfig->Nodes()->Count(), 1);

    // A negative count keeps the table and its nodes; the root id is new.
    EXPECT_TRUE(mConfig->Parse(EncodeAsset({{"root", 11}, {"count", -1}})));
    EXPECT_EQ(mConfig->RootId(), 11);
    EXPECT_TRUE(mConfig->Nodes()->ContainsKey(8));

    // Clear empties the table but does not remove it, and it leaves the root id at 11. Code that
    // tests Nodes() for a value therefore can't tell a cleared configuration from one parsed with
    // count 0.
    mConfig->Clear();
    EXPECT_EQ(NodesInUse(), mNodesBefore);
    ASSERT_TRUE(mConfig->Nodes().has_value());
    EXPECT_EQ(mConfig->Nodes()->Count(), 0);
    EXPECT_EQ(mConfig->RootId(), 11);
}

TEST_F(BehaviourTreeConfigIntegration, ChildListStaysAbsentUntilARecordHasChildren) {
    // Records after the root id and count, read one by one.
    const Bytes asset = EncodeAsset({{"records",
                                      {Record(kNodeConfig, 1, "A"), Record(kNodeConfig, 2, "B", {}),
                                       Record(kNodeConfig, 3, "C", {5, 6}), Record(kNodeConfig, 4, "D")}}});
    // A count of -3 must be taken as no children: the list stays absent, and no further bytes are
    // read for it.
    json negative = Record(kNodeConfig, 9, "E");
    negative["childCount"] = -3;
    const Bytes negativeAsset = EncodeAsset({{"records", {negative}}});
    // Skips the root id, the record count and the first record's class name. NodeConfig::Parse
    // starts at the node id, since its caller has already used the class name to pick the class.
    auto skipName = [](IO::SpanReader& reader) {
        reader.ReadInt32();
        reader.ReadInt32();
        reader.ReadString();
    };
    IO::SpanReader reader(asset);
    skipName(reader);
    // Made on the stack, since a node from the pool may come with an emptied list and could not
    // show that the list starts out absent.
    NodeConfig fresh;
    EXPECT_TRUE(fresh.Parse(reader));
    EXPECT_FALSE(fresh.Childs().has_value());
    // Each following record begins with its class name, which has to be consumed before the same
    // node can parse the rest.
    reader.ReadString();
    EXPECT_TRUE(fresh.Parse(reader));
    EXPECT_FALSE(fresh.Childs().has_value());
    reader.ReadString();
    EXPECT_TRUE(fresh.Parse(reader));
    EXPECT_EQ(fresh.Childs(), (std::vector<std::int32_t>{5, 6}));
    // A later record without children leaves the list as it was.
    reader.ReadString();
    EXPECT_TRUE(fresh.Parse(reader));
    EXPECT_EQ(fresh.Id(), 4);
    EXPECT_EQ(fresh.Childs(), (std::vector<std::int32_t>{5, 6}));

    IO::SpanReader negativeReader(negativeAsset);
    skipName(negativeReader);
    NodeConfig other;
    EXPECT_TRUE(other.Parse(negativeReader));
    EXPECT_FALSE(other.Childs().has_value());
    // Nothing is left over, so the negative count was followed by no child ids and the parse
    // stopped right behind it.
    EXPECT_EQ(negativeReader.Remaining(), 0u);
}

TEST_F(BehaviourTreeConfigIntegration, ClearedNodeConfigKeepsAnEmptyChildList) {
    auto* node = ReferencePool::Acquire<NodeConfig>();
    node->SetId(4);
    node->SetTypeName("T");
    node->SetChilds(std::vector<std::int32_t>{1, 2});
    // Clear sets the id to -1, not 0, because 0 is an id that a record may carry. The child list
    // becomes empty but stays present.
    node->Clear();
    EXPECT_EQ(node->Id(), -1);
    EXPECT_EQ(node->TypeName(), "");
    EXPECT_EQ(node->Childs(), std::vector<std::int32_t>{});
    ReferencePool::Release(node);
}

struct FailureCase {
    const char* name;
    json description;
    // Receives the parse as a callable and runs it, so each case picks its exception type and,
    // where it matters, the exact message.
    std::function<void(const std::function<void()>&)> expectError;
    std::vector<int> keptIds;  // records added before the error
};

// Makes the check for one exception type. With an empty message any text passes, as long as
// something was thrown; otherwise the text must match exactly.
template <class E>
std::function<void(const std::function<void()>&)> Raises(std::string message = {}) {
    // The message is captured by value because the returned function outlives this call.
    return [message](const std::function<void()>& call) {
        const std::string what = Framework::Testing::MessageOf<E>(call);
        EXPECT_NE(what, "no exception");
        if (!message.empty()) {
            EXPECT_EQ(what, message);
        }
    };
}

TEST_F(BehaviourTreeConfigIntegration, FailuresRaiseAndGiveTheNodeInHandBack) {
    // The record placed ahead of the bad one in most cases; it has to survive the failure as id 1.
    const json good = Record(kNodeConfig, 1, "A", {2});
    // The extra keys write a length that does not fit the text, leaving the rest of the record as
    // it was.
    json negativeName = Record(kNodeConfig, 2, "B");
    negativeName["configLength"] = -1;
    json negativeNode = Record(kNodeConfig, 2, "B");
    negativeNode["nodeLength"] = -5;
    json longNode = Record(kNodeConfig, 2, "B");
    longNode["nodeLength"] = 1000;
    json manyChildren = Record(kNodeConfig, 2, "B", {1});
    // 2147483647 ids of four bytes would take nearly 8 GiB, so the parse has to run into the end
    // of the data and not fail while reserving room for them.
    manyChildren["childCount"] = 0x7fffffff;

    // keptIds follows from where the reading stops. With count 3 and a single record, id 1 is
    // stored and the second record finds no data. For the cut text, a length of 10 meets only the
    // three tail bytes, so LogAction node 2 is never added.
    const std::vector<FailureCase> cases = {
        {"an unknown class", {{"records", {good, Record("Game.Missing.Config", 2, "B")}}}, Raises<FrameworkException>(),
         {1}},
        {"a class that is not a node configuration",
         {{"records", {good, Record("Framework.TimerInfo", 2, "B")}}},
         Raises<FrameworkException>("Type 'Framework.TimerInfo' is not a behaviour tree node config."),
         {1}},
        {"the configuration interface itself", {{"records", {Record("Framework.BehaviourTree.INodeConfig", 2, "B")}}},
         Raises<FrameworkException>(), {}},
        {"a duplicate id",
         {{"records", {good, Record(kWaitConfig, 1, "B", {}, {{"f", 5}})}}},
         Raises<ArgumentException>("An item with the same key has already been added."),
         {1}},
        {"a negative class name length", {{"records", {good, negativeName}}}, Raises<ArgumentOutOfRangeException>(),
         {1}},
        {"a negative node name length", {{"records", {good, negativeNode}}}, Raises<ArgumentOutOfRangeException>(),
         {1}},
        {"a negative text length",
         {{"records", {good, Record(kLogConfig, 2, "B", {}, {{"L", -2}, {"i", 0}})}}},
         Raises<ArgumentOutOfRangeException>(),
         {1}},
        {"a node name longer than the data", {{"records", {good, longNode}}}, Raises<IO::EndOfStreamException>(), {1}},
        {"a final text cut short",
         {{"records", {good, Record(kLogConfig, 2, "B", {}, {{"L", 10}})}}, {"tail", "616263"}},
         Raises<IO::EndOfStreamException>(),
         {1}},
        {"more children than the data holds", {{"records", {good, manyChildren}}}, Raises<IO::EndOfStreamException>(),
         {1}},
        {"more records than the data holds", {{"count", 3}, {"records", {good}}}, Raises<IO::EndOfStreamException>(),
         {1}},
        {"a game class whose own fields are cut",
         {{"records", {Record(kPatrolConfig, 2, "B", {}, {{"f", 1}})}}},
         Raises<IO::EndOfStreamException>(),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* config = ReferencePool::Acquire<BehaviourTreeConfig>();
        const Bytes asset = EncodeAsset(c.description);
        c.expectError([&] { config->Parse(asset); });
        ASSERT_TRUE(config->Nodes().has_value());
        EXPECT_EQ(config->Nodes()->Count(), static_cast<int>(c.keptIds.size()));
        for (int id : c.keptIds) EXPECT_TRUE(config->Nodes()->ContainsKey(id));
        // The node being read when the error came must be back in its pool already, before the
        // configuration is released. For the duplicate id only node 1 is still out, not the Wait
        // node that was refused.
        EXPECT_EQ(NodesInUse(), mNodesBefore + static_cast<int>(c.keptIds.size()));
        ReferencePool::Release(config);
        EXPECT_EQ(NodesInUse(), mNodesBefore);
    }
}

TEST_F(BehaviourTreeConfigIntegration, EveryProperPrefixRaises) {
    const Bytes asset = EncodeAsset(
        {{"root", 1},
         {"records",
          {Record(kNodeConfig, 1, "Framework.BehaviourTree.Sequence", {2, 3, 4}),
           Record(kWaitConfig, 2, "Framework.BehaviourTree.Wait", {}, {{"f", 250}}),
           Record(kLogConfig, 3, "Framework.BehaviourTree.LogAction", {}, {{"s", "hello"}}),
           Record(kPatrolConfig, 4, "Game.AI.Patrol", {}, {{"f", 1}, {"s", "r"}, {"i", 2}})}}});
    // Starts at 0, the empty asset, and stops one byte short of the whole. A prefix that ends
    // exactly between two records raises too, because the count of 4 still asks for the next one.
    for (std::size_t size = 0; size < asset.size(); ++size) {
        SCOPED_TRACE(size);
        auto* config = ReferencePool::Acquire<BehaviourTreeConfig>();
        EXPECT_THROW(config->Parse(std::span(asset.data(), size)), IO::EndOfStreamException);
        ReferencePool::Release(config);
        // Asserted in every round, so the first size that loses a node ends the test and is named
        // by the trace.
        ASSERT_EQ(NodesInUse(), mNodesBefore);
    }
    // The uncut asset parses, so the errors above come from the missing bytes and not from the
    // description.
    EXPECT_TRUE(mConfig->Parse(asset));
    EXPECT_EQ(mConfig->Nodes()->Count(), 4);
}

TEST(NodePropertyAttributeTest, CarriesItsArguments) {
    const NodePropertyAttribute attribute("Wait time", &TypeOf<WaitConfig>(), true);
    EXPECT_EQ(attribute.Display(), "Wait time");
    // Compared by address: the attribute must hold the type object that TypeOf returns.
    EXPECT_EQ(attribute.Type(), &TypeOf<WaitConfig>());
    EXPECT_TRUE(attribute.IsArray());
    EXPECT_EQ(attribute.TypeName(), "Framework.BehaviourTree.NodePropertyAttribute");
}

}  // namespace
}  // namespace Framework::BehaviourTree
