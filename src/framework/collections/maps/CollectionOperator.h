#pragma once

namespace Framework::DataStruct {

// The strategy by which a multimap treats one key's value collection `I`.
template <class V, class I>
class CollectionOperator {
public:
    virtual ~CollectionOperator() = default;

    virtual I Create() const = 0;
    // A new collection holding the same values (a list keeps their order).
    virtual I Clone(const I& collection) const = 0;
    // True when the collection changed.
    virtual bool Add(const V& value, I& collection) const = 0;
    virtual int Size(const I& collection) const = 0;
    // Removes one equal value; true when one was removed.
    virtual bool Delete(const V& value, I& collection) const = 0;
    virtual bool Has(const V& value, const I& collection) const = 0;
};

}  // namespace Framework::DataStruct
