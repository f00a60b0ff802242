#pragma once

namespace Corvel::ECS {

// Marks an ordinary component class. Empty: components stay plain data.
struct IComponentBase {};

// Marks a tag component class, whose instances are recycled through a pool.
struct ITagComponentBase {};

}  // namespace Corvel::ECS
