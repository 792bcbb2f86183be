#pragma once

// Drawing into a packed depth picture the way the shadow and depth passes do,
// for the tests that read such pictures back.

#include "qirno.hpp"

#include <vector>

class QIRNO_DefaultMaterial;

namespace qirno_test {

// Draws `vb` with `material` in `pass` (Shadows or DepthOnly) into `target`,
// first cleared to `clear`, through `view` and `projection` with an identity
// world and "qirno_ZFar" set to `far`. The pass is Forward again and the
// target reset afterwards. False, having drawn nothing, when the material
// does not apply.
bool draw_depth(gm::Surface target, double clear, int pass, const std::vector<double>& view,
                const std::vector<double>& projection, double far, QIRNO_DefaultMaterial& material,
                gm::VertexBuffer vb);

} // namespace qirno_test
