#pragma once

// Per-update modules that make a property follow a particle's age.

#include "engine/core/math.hpp"
#include "qirno/particles/particle_module.hpp"
#include "qirno/particles/particle_property.hpp"
#include "qirno/particles/property_rows.hpp"

#include <optional>

namespace qirno::detail {

// At every update writes the blend of the two ends into the value columns
// of every live particle by f = clamp(TimeAlive / Duration, 0, 1): the start
// end at age 0, the other from age Duration on. The start is To for every
// kind (lerp(To, From, f); a quaternion To.Slerp(From, f)) except the colour,
// which starts at From and reaches To. A negative Duration keeps every row
// at the start; a Duration of 0 gives the end to every row older than 0,
// and a row of age 0 (0 / 0) the start. The delta time plays no part.
template <class T, const char* Name, PropertyStart Start = PropertyStart::To>
class MixOverTimePropertyModule : public QIRNO_ParticleModule {
public:
    static constexpr const char* ClassName_ = Name;
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_ParticleModule::ClassRecord_};

    // From not given is a new default; To not given a separate copy of that
    // From as it is now; Duration 1 second when not given.
    explicit MixOverTimePropertyModule(std::optional<double> property = std::nullopt, PropertyArg<T> from = {},
                                       PropertyArg<T> to = {}, std::optional<double> duration = std::nullopt)
        : Property(property), From(property_or_default<T>(std::move(from))),
          To(property_or_clone<T>(std::move(to), From)), Duration(duration.value_or(1.0)) {
        inherit_(ClassRecord_);
    }

    // The first column written; unset leaves the module inert.
    std::optional<double> Property;
    // Held, read afresh at every update.
    PropertyHeld<T> From;
    PropertyHeld<T> To;
    // Seconds of age at which the blend arrives at its end.
    double Duration = 1.0;

    void on_update(QIRNO_ParticleEmitter& emitter, double deltaTime) override {
        (void)deltaTime;
        if (!Property)
            return;
        property_check(*Property, Name);
        const T to = property_value<T>(To, Name, "To");
        const T from = property_value<T>(From, Name, "From");
        const double duration = Duration;
        gm::RealGridView view = gm::ds_grid_real_view(emitter.Particles);
        const double* age = view.column(QIRNO_EParticle::TimeAlive).data();
        const auto factor = [&](std::int64_t row) { return age[row] / duration; };
        if constexpr (Start == PropertyStart::To)
            blend_live_rows(emitter, *Property, to, from, factor);
        else
            blend_live_rows(emitter, *Property, from, to, factor);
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
