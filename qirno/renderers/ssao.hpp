#pragma once

#include "engine/core/sprite.hpp"
#include "engine/gpu/surface.hpp"

#include <vector>

// Renders the ambient-occlusion term of a packed depth surface into `ssao`
// (white is unoccluded) and smooths it with a depth-aware blur, horizontal
// into `work`, then vertical back into `ssao`. `work` has the size of
// `ssao`; `depth` may have any size. `radius` is in pixels of `ssao`;
// `projection` (16 reals, row x 4 + column) gives the view's tangents in
// elements 0 and 5; `zfar` is the far distance the depth is divided by.
// The GPU state is as on entry afterwards; the world matrix is identity.
void qirno_ssao_draw(double radius, double power, double angleBias, double depthRange, gm::Surface ssao,
                     gm::Surface work, gm::Surface depth, const std::vector<double>& projection, double zfar);

namespace qirno::detail {

// A size x size sprite of directions over half a turn (cosine in red, sine
// in green, each mapped to 0..255), running down each column first.
gm::Sprite qirno_ssao_make_noise(int size);

// `size` sample offsets in the unit disc as (x, y) pairs: pair i has the
// length (i + 1) / size and is turned a further 360 / size degrees for each
// step down from the longest, which points along angle 0.
std::vector<double> qirno_ssao_create_kernel(int size);

} // namespace qirno::detail
