#pragma once

// Per-update modules that make a property follow a particle's speed.

#include "qirno/particles/property_blend_module.hpp"

#include <cmath>
#include <optional>

namespace qirno::detail {

// Makes a property follow a particle's speed: f = clamp((speed - Min) /
// (Max - Min), 0, 1) with the speed the length of the velocity the particle
// has when the hook runs: To for slow particles, From for fast ones (a
// quaternion: To.Slerp(From, f)). Min above Max runs the other way; Min
// equal to Max is a step at that speed, and a particle exactly at it (0 / 0)
// counts as factor 0: To.
template <class T, const char* Name>
class MixFromSpeedPropertyModule
    : public PropertyBlendModule<MixFromSpeedPropertyModule<T, Name>, T, Name, PropertyStart::To> {
public:
    // From (the value at the speed Max) not given is a new default; To (the
    // value at the speed Min) not given a separate copy of that From as it
    // is now; Min 0 and Max 1 when not given.
    explicit MixFromSpeedPropertyModule(std::optional<double> property = std::nullopt, PropertyArg<T> from = {},
                                        PropertyArg<T> to = {}, std::optional<double> min = std::nullopt,
                                        std::optional<double> max = std::nullopt)
        : MixFromSpeedPropertyModule::PropertyBlendModule(property, std::move(from), std::move(to)),
          Min(min.value_or(0.0)), Max(max.value_or(1.0)) {}

    // Speeds in the velocity columns' units; Min need not lie below Max.
    double Min = 0.0;
    double Max = 1.0;

    auto row_factor(const gm::RealGridView& view) const {
        const double min = Min;
        const double range = Max - Min;
        const double* vx = view.column(QIRNO_EParticle::VelocityX).data();
        const double* vy = view.column(QIRNO_EParticle::VelocityY).data();
        const double* vz = view.column(QIRNO_EParticle::VelocityZ).data();
        return [=](std::int64_t row) {
            const double speed = std::sqrt(vx[row] * vx[row] + vy[row] * vy[row] + vz[row] * vz[row]);
            return (speed - min) / range;
        };
    }
};

inline constexpr char mix_real_from_speed_name[] = "QIRNO_MixRealFromSpeedModule";
inline constexpr char mix_vec2_from_speed_name[] = "QIRNO_MixVec2FromSpeedModule";
inline constexpr char mix_vec3_from_speed_name[] = "QIRNO_MixVec3FromSpeedModule";
inline constexpr char mix_vec4_from_speed_name[] = "QIRNO_MixVec4FromSpeedModule";
inline constexpr char mix_quaternion_from_speed_name[] = "QIRNO_MixQuaternionFromSpeedModule";
inline constexpr char mix_color_from_speed_name[] = "QIRNO_MixColorFromSpeedModule";

} // namespace qirno::detail

using QIRNO_MixRealFromSpeedModule =
    qirno::detail::MixFromSpeedPropertyModule<double, qirno::detail::mix_real_from_speed_name>;
using QIRNO_MixVec2FromSpeedModule =
    qirno::detail::MixFromSpeedPropertyModule<QIRNO_Vec2, qirno::detail::mix_vec2_from_speed_name>;
using QIRNO_MixVec3FromSpeedModule =
    qirno::detail::MixFromSpeedPropertyModule<QIRNO_Vec3, qirno::detail::mix_vec3_from_speed_name>;
using QIRNO_MixVec4FromSpeedModule =
    qirno::detail::MixFromSpeedPropertyModule<QIRNO_Vec4, qirno::detail::mix_vec4_from_speed_name>;
using QIRNO_MixQuaternionFromSpeedModule =
    qirno::detail::MixFromSpeedPropertyModule<QIRNO_Quaternion, qirno::detail::mix_quaternion_from_speed_name>;
using QIRNO_MixColorFromSpeedModule =
    qirno::detail::MixFromSpeedPropertyModule<QIRNO_Color, qirno::detail::mix_color_from_speed_name>;
