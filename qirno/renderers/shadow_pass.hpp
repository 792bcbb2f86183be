#pragma once

// Which light casts the renderer's shadow this frame.

#include "qirno/scene/light.hpp"

#include <memory>
#include <vector>

namespace qirno::detail {

struct QIRNO_ShadowCaster {
    // Null when nothing casts.
    std::shared_ptr<QIRNO_Light> Light;
    // -1 for the directional light; for a punctual light its index in the
    // punctual-light list, from which each shader finds the slot of its own
    // packing (qirno_ShadowCasterSlot).
    double Index = -1.0;
    // World to shadow map, and the far distance, each asked once here.
    std::vector<double> Matrix;
    double ZFar = 0.0;
};

// With shadows on: the published directional light when it is enabled and
// casts, else the first enabled punctual light in list order that casts. A
// light casts when CastShadows is true and it has the far-distance and the
// matrix callbacks. With shadows off, or none casting, an empty caster; also
// when the first punctual caster lies past the slots of every program (after
// program_punctual_slots enabled lights, and after as many that affect
// lightmaps or not affecting them itself), as no program could show it.
QIRNO_ShadowCaster qirno_shadow_caster_choose(bool enableShadows);

} // namespace qirno::detail
