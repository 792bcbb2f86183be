#pragma once

// Per-update modules that make a property follow the health a particle has
// left.

#include "qirno/particles/property_blend_module.hpp"

#include <optional>

namespace qirno::detail {

// Makes a property follow the health a particle has left: f = clamp(
// HealthLeft / Health, 0, 1), From at full health (or more), To once none is
// left, whatever the kind (a quaternion: To.Slerp(From, f)). A Health of 0
// with no health left gives 0 / 0, which counts as 0: To.
template <class T, const char* Name>
class MixFromHealthPropertyModule
    : public PropertyBlendModule<MixFromHealthPropertyModule<T, Name>, T, Name, PropertyStart::To> {
public:
    // From (the value at full health) not given is a new default; To (the
    // value with no health left) not given a separate copy of that From as
    // it is now.
    explicit MixFromHealthPropertyModule(std::optional<double> property = std::nullopt, PropertyArg<T> from = {},
                                         PropertyArg<T> to = {})
        : MixFromHealthPropertyModule::PropertyBlendModule(property, std::move(from), std::move(to)) {}

    auto row_factor(const gm::RealGridView& view) const {
        const double* health = view.column(QIRNO_EParticle::Health).data();
        const double* healthLeft = view.column(QIRNO_EParticle::HealthLeft).data();
        return [=](std::int64_t row) { return healthLeft[row] / health[row]; };
    }
};

inline constexpr char mix_real_from_health_name[] = "QIRNO_MixRealFromHealthModule";
inline constexpr char mix_vec2_from_health_name[] = "QIRNO_MixVec2FromHealthModule";
inline constexpr char mix_vec3_from_health_name[] = "QIRNO_MixVec3FromHealthModule";
inline constexpr char mix_vec4_from_health_name[] = "QIRNO_MixVec4FromHealthModule";
inline constexpr char mix_quaternion_from_health_name[] = "QIRNO_MixQuaternionFromHealthModule";
inline constexpr char mix_color_from_health_name[] = "QIRNO_MixColorFromHealthModule";

} // namespace qirno::detail

using QIRNO_MixRealFromHealthModule =
    qirno::detail::MixFromHealthPropertyModule<double, qirno::detail::mix_real_from_health_name>;
using QIRNO_MixVec2FromHealthModule =
    qirno::detail::MixFromHealthPropertyModule<QIRNO_Vec2, qirno::detail::mix_vec2_from_health_name>;
using QIRNO_MixVec3FromHealthModule =
    qirno::detail::MixFromHealthPropertyModule<QIRNO_Vec3, qirno::detail::mix_vec3_from_health_name>;
using QIRNO_MixVec4FromHealthModule =
    qirno::detail::MixFromHealthPropertyModule<QIRNO_Vec4, qirno::detail::mix_vec4_from_health_name>;
using QIRNO_MixQuaternionFromHealthModule =
    qirno::detail::MixFromHealthPropertyModule<QIRNO_Quaternion, qirno::detail::mix_quaternion_from_health_name>;
using QIRNO_MixColorFromHealthModule =
    qirno::detail::MixFromHealthPropertyModule<QIRNO_Color, qirno::detail::mix_color_from_health_name>;
