#pragma once

// Per-update modules that make a property follow the health a particle has
// left.

#include "engine/core/math.hpp"
#include "qirno/particles/particle_module.hpp"
#include "qirno/particles/particle_property.hpp"
#include "qirno/particles/property_rows.hpp"

#include <optional>

namespace qirno::detail {

// At every update writes lerp(To, From, f) into the value columns of every
// live particle, f = clamp(HealthLeft / Health, 0, 1): From at full health
// (or more), To once none is left, whatever the kind (a quaternion:
// To.Slerp(From, f)). A Health of 0 with no health left gives 0 / 0, which
// counts as 0: To. The delta time plays no part.
template <class T, const char* Name>
class MixFromHealthPropertyModule : public QIRNO_ParticleModule {
public:
    static constexpr const char* ClassName_ = Name;
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_ParticleModule::ClassRecord_};

    // From not given is a new default; To not given a separate copy of that
    // From as it is now.
    explicit MixFromHealthPropertyModule(std::optional<double> property = std::nullopt, PropertyArg<T> from = {},
                                         PropertyArg<T> to = {})
        : Property(property), From(property_or_default<T>(std::move(from))),
          To(property_or_clone<T>(std::move(to), From)) {
        inherit_(ClassRecord_);
    }

    // The first column written; unset leaves the module inert.
    std::optional<double> Property;
    // The value at full health; held, read afresh at every update.
    PropertyHeld<T> From;
    // The value with no health left.
    PropertyHeld<T> To;

    void on_update(QIRNO_ParticleEmitter& emitter, double deltaTime) override {
        (void)deltaTime;
        if (!Property)
            return;
        property_check(*Property, Name);
        const T to = property_value<T>(To, Name, "To");
        const T from = property_value<T>(From, Name, "From");
        gm::RealGridView view = gm::ds_grid_real_view(emitter.Particles);
        const double* health = view.column(QIRNO_EParticle::Health).data();
        const double* healthLeft = view.column(QIRNO_EParticle::HealthLeft).data();
        blend_live_rows(emitter, *Property, to, from, [&](std::int64_t row) { return healthLeft[row] / health[row]; });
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
