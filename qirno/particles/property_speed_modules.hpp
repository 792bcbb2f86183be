#pragma once

// Per-update modules that make a property follow a particle's speed.

#include "engine/core/math.hpp"
#include "qirno/particles/particle_module.hpp"
#include "qirno/particles/particle_property.hpp"
#include "qirno/particles/property_rows.hpp"

#include <cmath>
#include <optional>

namespace qirno::detail {

// At every update writes lerp(To, From, f) into the value columns of every
// live particle, f = clamp((speed - Min) / (Max - Min), 0, 1) with the speed
// the length of the velocity the particle has when the hook runs: To for
// slow particles, From for fast ones (a quaternion: To.Slerp(From, f)).
// Min above Max runs the other way; Min equal to Max is a step at that
// speed, and a particle exactly at it (0 / 0) counts as factor 0: To.
template <class T, const char* Name>
class MixFromSpeedPropertyModule : public QIRNO_ParticleModule {
public:
    static constexpr const char* ClassName_ = Name;
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_ParticleModule::ClassRecord_};

    // From not given is a new default; To not given a separate copy of that
    // From as it is now; Min 0 and Max 1 when not given.
    explicit MixFromSpeedPropertyModule(std::optional<double> property = std::nullopt, PropertyArg<T> from = {},
                                        PropertyArg<T> to = {}, std::optional<double> min = std::nullopt,
                                        std::optional<double> max = std::nullopt)
        : Property(property), From(property_or_default<T>(std::move(from))),
          To(property_or_clone<T>(std::move(to), From)), Min(min.value_or(0.0)), Max(max.value_or(1.0)) {
        inherit_(ClassRecord_);
    }

    // The first column written; unset leaves the module inert.
    std::optional<double> Property;
    // The value at the speed Max; held, read afresh at every update.
    PropertyHeld<T> From;
    // The value at the speed Min.
    PropertyHeld<T> To;
    // Speeds in the velocity columns' units; Min need not lie below Max.
    double Min = 0.0;
    double Max = 1.0;

    void on_update(QIRNO_ParticleEmitter& emitter, double deltaTime) override {
        (void)deltaTime;
        if (!Property)
            return;
        property_check(*Property, Name);
        const T to = property_value<T>(To, Name, "To");
        const T from = property_value<T>(From, Name, "From");
        const double min = Min;
        const double range = Max - Min;
        gm::RealGridView view = gm::ds_grid_real_view(emitter.Particles);
        const double* vx = view.column(QIRNO_EParticle::VelocityX).data();
        const double* vy = view.column(QIRNO_EParticle::VelocityY).data();
        const double* vz = view.column(QIRNO_EParticle::VelocityZ).data();
        blend_live_rows(emitter, *Property, to, from, [&](std::int64_t row) {
            const double speed = std::sqrt(vx[row] * vx[row] + vy[row] * vy[row] + vz[row] * vz[row]);
            return (speed - min) / range;
        });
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
