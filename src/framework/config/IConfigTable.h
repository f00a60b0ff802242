#pragma once

namespace Framework::Config {

// A configuration table that refers to rows of other tables: the references
// are resolved once, right after the table is loaded.
class IConfigTable {
public:
    virtual ~IConfigTable() = default;
    virtual void ResolveRef() = 0;
};

}  // namespace Framework::Config
