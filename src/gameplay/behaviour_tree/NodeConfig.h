#pragma once

#include "framework/base/Reference.h"
#include "gameplay/behaviour_tree/INodeConfig.h"

namespace Framework::BehaviourTree {

// The base of node configurations; game code derives from it and reads its
// own fields in OnParse, after the fields read here.
class NodeConfig : public IReference, public INodeConfig {
public:
    std::int32_t Id() const override { return mId; }
    void SetId(std::int32_t value) override { mId = value; }
    const std::string& TypeName() const override { return mTypeName; }
    void SetTypeName(std::string value) override { mTypeName = std::move(value); }
    const std::optional<std::vector<std::int32_t>>& Childs() const override { return mChilds; }
    void SetChilds(std::optional<std::vector<std::int32_t>> value) override { mChilds = std::move(value); }
    bool Parse(IO::SpanReader& reader) override;
    virtual bool OnParse(IO::SpanReader& reader);
    // Keeps an emptied child list, so a record read later reuses it.
    void Clear() override;

protected:
    std::int32_t mId = -1;
    std::string mTypeName;
    std::optional<std::vector<std::int32_t>> mChilds;
};

}  // namespace Framework::BehaviourTree
