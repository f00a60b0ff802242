/*
 * Stamps the shared cell on destruction so surviving handles read as invalid.
 */
#include "framework/base/Reference.h"

namespace Framework {

IReference::IReference() : mCell(std::make_shared<Cell>()) {}

IReference::~IReference() { mCell->generation.store(kDestroyed, std::memory_order_release); }

}  // namespace Framework
