#pragma once

#include <string_view>

namespace Framework {

// Metadata that a function or a type carries, attached by name at run time
// since C++ has no attributes of its own that code can read.
class Attribute {
public:
    virtual ~Attribute() = default;

    // Full dotted name of the attribute's type ("Framework.Utility.HideInStackTrace").
    virtual std::string_view TypeName() const = 0;

protected:
    Attribute() = default;
    Attribute(const Attribute&) = default;
    Attribute& operator=(const Attribute&) = default;
};

}  // namespace Framework
