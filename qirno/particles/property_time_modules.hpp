#pragma once

// Per-update modules that make a property follow a particle's age.

#include "qirno/particles/property_blend_module.hpp"

#include <optional>

namespace qirno::detail {

// Makes a property follow a particle's age: f = clamp(TimeAlive / Duration,
// 0, 1), the start end at age 0, the other from age Duration on. The start
// is To for every kind (lerp(To, From, f); a quaternion To.Slerp(From, f))
// except the colour, which starts at From and reaches To. A negative
// Duration keeps every row at the start; a Duration of 0 gives the end to
// every row older than 0, and a row of age 0 (0 / 0) the start.
template <class T, const char* Name, PropertyStart Start = PropertyStart::To>
class MixOverTimePropertyModule
    : public PropertyBlendModule<MixOverTimePropertyModule<T, Name, Start>, T, Name, Start> {
public:
    // From not given is a new default; To not given a separate copy of that
    // From as it is now; Duration 1 second when not given.
    explicit MixOverTimePropertyModule(std::optional<double> property = std::nullopt, PropertyArg<T> from = {},
                                       PropertyArg<T> to = {}, std::optional<double> duration = std::nullopt)
        : MixOverTimePropertyModule::PropertyBlendModule(property, std::move(from), std::move(to)),
          Duration(duration.value_or(1.0)) {}

    // Seconds of age at which the blend arrives at its end.
    double Duration = 1.0;

    auto row_factor(const gm::RealGridView& view) const {
        const double duration = Duration;
        const double* age = view.column(QIRNO_EParticle::TimeAlive).data();
        return [=](std::int64_t row) { return age[row] / duration; };
    }
};

inline constexpr char mix_real_over_time_name[] = "QIRNO_MixRealOverTimeModule";
inline constexpr char mix_vec2_over_time_name[] = "QIRNO_MixVec2OverTimeModule";
inline constexpr char mix_vec3_over_time_name[] = "QIRNO_MixVec3OverTimeModule";
inline constexpr char mix_vec4_over_time_name[] = "QIRNO_MixVec4OverTimeModule";
inline constexpr char mix_quaternion_over_time_name[] = "QIRNO_MixQuaternionOverTimeModule";
inline constexpr char mix_color_over_time_name[] = "QIRNO_MixColorOverTimeModule";

} // namespace qirno::detail

using QIRNO_MixRealOverTimeModule =
    qirno::detail::MixOverTimePropertyModule<double, qirno::detail::mix_real_over_time_name>;
using QIRNO_MixVec2OverTimeModule =
    qirno::detail::MixOverTimePropertyModule<QIRNO_Vec2, qirno::detail::mix_vec2_over_time_name>;
using QIRNO_MixVec3OverTimeModule =
    qirno::detail::MixOverTimePropertyModule<QIRNO_Vec3, qirno::detail::mix_vec3_over_time_name>;
using QIRNO_MixVec4OverTimeModule =
    qirno::detail::MixOverTimePropertyModule<QIRNO_Vec4, qirno::detail::mix_vec4_over_time_name>;
using QIRNO_MixQuaternionOverTimeModule =
    qirno::detail::MixOverTimePropertyModule<QIRNO_Quaternion, qirno::detail::mix_quaternion_over_time_name>;
// The one member that starts at From.
using QIRNO_MixColorOverTimeModule =
    qirno::detail::MixOverTimePropertyModule<QIRNO_Color, qirno::detail::mix_color_over_time_name,
                                             qirno::detail::PropertyStart::From>;
