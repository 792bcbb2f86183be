#pragma once

// The row loop of the per-update property modules.

#include "qirno/particles/particle_emitter.hpp"
#include "qirno/particles/property_value.hpp"

#include <cmath>
#include <cstdint>

namespace qirno::detail {

// Which end of a per-update mix a particle shows at factor 0.
enum class PropertyStart { To, From };

// Rewrites the value columns from `property` of every live row of the
// emitter with the blend of `start` (factor 0) and `end` (factor 1) by
// factor(row), a function of the row's own cells. The factor is held to 0
// to 1, and a NaN one (0 / 0, or a NaN cell) counts as 0, so such a row
// shows the start value. Only the live rows (live_rows) are touched.
template <class T, class Factor>
void blend_live_rows(QIRNO_ParticleEmitter& emitter, double property, const T& start, const T& end, Factor&& factor) {
    const PropertyBlend<T> blend(start, end);
    PropertyColumns columns(emitter.Particles, property, PropertyKind<T>::count);
    const auto n = static_cast<std::int64_t>(emitter.live_rows());
    for (std::int64_t row = 0; row < n; ++row) {
        double f = gm::clamp(factor(row), 0.0, 1.0);
        if (std::isnan(f))
            f = 0.0;
        columns.write_all(row, blend.at(f));
    }
}

} // namespace qirno::detail
