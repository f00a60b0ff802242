/*
 * Reads a terrain's world position from its object's transform.
 */
#include "platform/engine/object/Terrain.h"

#include "platform/engine/object/Transform.h"

namespace Engine {

Vector3 Terrain::GetPosition() const { return GetTransform().Position(); }

}  // namespace Engine
