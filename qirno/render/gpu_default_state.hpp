#pragma once

#include "engine/gpu/gpu_state.hpp"

// The engine's GPU settings as they stood at the library's start-up, texture
// settings of every stage included: a known starting point for code that
// draws into a surface of its own. Captured once by the render folder's
// start-up and never changed afterwards.
const gm::GpuState& qirno_gpu_get_default_state();
