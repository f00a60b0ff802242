#pragma once

namespace Framework {

class Type;

// Root of every class that the type registry can create by name (managers,
// pooled records, components). Interfaces do not derive from it; an
// instance reaches its interfaces with dynamic_cast.
class Object {
public:
    virtual ~Object() = default;

    // The registered record of this object's dynamic type, or none when that
    // type was never registered.
    const Type* GetType() const;

protected:
    Object() = default;
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;
};

}  // namespace Framework
