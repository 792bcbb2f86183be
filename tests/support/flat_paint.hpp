#pragma once

// The pieces the GPU fixtures build their one-colour materials from, so that
// pixels tell the materials apart.

#include "support/clip_vertex.hpp"

class QIRNO_DefaultMaterial;

namespace qirno_test {

// A fragment program that paints the centre of the base texture: a
// material's colour when its base texture is of one colour.
extern const char* const paint_fragment_source;

// Gives `material` one colour (0xBBGGRR), drawn as it comes: no alpha test,
// blending, culling, depth test or depth writes.
void set_flat_colour(QIRNO_DefaultMaterial& material, double colour);

} // namespace qirno_test
