#pragma once

// Vectors of two as [x, y] in scene descriptions: the engine's own form.
#include "platform/engine/scene/Field.h"
