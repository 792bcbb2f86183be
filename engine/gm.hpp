#pragma once

// The engine layer: the engine builtins the library and the demo call on.
// Each part adds its headers here.

#include "engine/core/error.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
