#pragma once

// The terrain's refusals of sizes, each a QIRNO_Exception that names the
// method, the size and the bound, made before anything is allocated or
// changed.

#include "engine/core/ds_grid_span.hpp"

#include <array>
#include <cstdint>

namespace qirno::detail {

// Refuses `width` x `height` of `unit`s ("pixels", "texels", "cells") past
// `max`; `kept` says what stays as it was.
void terrain_require_at_most(const char* function, const char* subject, std::int64_t width, std::int64_t height,
                             const char* unit, std::int64_t max, const char* kept);

// Refuses a set of three grids ("normal", "smoothed normal") of which one
// is smaller than the width x height height grid; they may be larger.
void terrain_require_cover(const char* function, const char* set, const std::array<gm::DsGrid, 3>& grids,
                           std::int64_t width, std::int64_t height, const char* kept);

} // namespace qirno::detail
