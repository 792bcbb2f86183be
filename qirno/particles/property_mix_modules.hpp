#pragma once

// Spawn-time modules that give every new particle a random value between
// two ends.

#include "engine/game/random.hpp"
#include "qirno/particles/particle_emitter.hpp"
#include "qirno/particles/particle_module.hpp"
#include "qirno/particles/property_value.hpp"

#include <optional>

namespace qirno::detail {

// The Separate member of the kinds whose components may each take a factor
// of their own.
struct PropertySeparate {
    // true: a fresh factor for every component after the first; false: one
    // factor for all, so the value lies on the segment From to To.
    bool Separate = true;
};
struct PropertyNotSeparate {};

// Writes lerp(From, To, f) into the value columns of every new particle,
// with f = random(1) from the engine's one generator: From at f = 0, towards
// To. The draws are part of the behaviour, since every later draw of the
// game sees them: one per spawn, or one per component with Separate; none
// while Property is unset. A quaternion blends with From.Slerp(To, f) along
// the shorter arc. Values are written as computed; a column outside the
// grid is skipped and reported, and every draw is still made.
template <class T, const char* Name>
class MixPropertyModule : public QIRNO_ParticleModule,
                          public std::conditional_t<PropertyKind<T>::separable, PropertySeparate, PropertyNotSeparate> {
public:
    static constexpr const char* ClassName_ = Name;
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_ParticleModule::ClassRecord_};

    // From not given is a new default (0, the zero vector, opaque white or
    // the identity); To not given is a separate copy of that From as it is
    // now; Separate not given is true.
    explicit MixPropertyModule(std::optional<double> property = std::nullopt, PropertyArg<T> from = {},
                               PropertyArg<T> to = {},
                               std::optional<bool> separate = std::nullopt) requires(PropertyKind<T>::separable)
        : Property(property), From(property_or_default<T>(std::move(from))),
          To(property_or_clone<T>(std::move(to), From)) {
        this->Separate = separate.value_or(true);
        inherit_(ClassRecord_);
    }
    explicit MixPropertyModule(std::optional<double> property = std::nullopt, PropertyArg<T> from = {},
                               PropertyArg<T> to = {}) requires(!PropertyKind<T>::separable)
        : Property(property), From(property_or_default<T>(std::move(from))),
          To(property_or_clone<T>(std::move(to), From)) {
        inherit_(ClassRecord_);
    }

    // The first column written; unset leaves the module inert.
    std::optional<double> Property;
    // Held, not copied: read afresh at every spawn.
    PropertyHeld<T> From;
    PropertyHeld<T> To;

    void on_particle_start(QIRNO_ParticleEmitter& emitter, std::int64_t row) override {
        if (!Property)
            return;
        property_check(*Property, Name);
        const PropertyBlend<T> blend(property_value<T>(From, Name, "From"), property_value<T>(To, Name, "To"));
        PropertyColumns columns(emitter.Particles, *Property, PropertyKind<T>::count);
        double f = gm::random(1);
        if constexpr (PropertyKind<T>::separable) {
            const bool separate = this->Separate;
            columns.write(0, row, blend.component(0, f));
            for (int k = 1; k < PropertyKind<T>::count; ++k) {
                if (separate)
                    f = gm::random(1);
                columns.write(k, row, blend.component(k, f));
            }
        } else {
            columns.write_all(row, blend.at(f));
        }
    }
};

inline constexpr char mix_real_name[] = "QIRNO_MixRealModule";
inline constexpr char mix_vec2_name[] = "QIRNO_MixVec2Module";
inline constexpr char mix_vec3_name[] = "QIRNO_MixVec3Module";
inline constexpr char mix_vec4_name[] = "QIRNO_MixVec4Module";
inline constexpr char mix_quaternion_name[] = "QIRNO_MixQuaternionModule";
inline constexpr char mix_color_name[] = "QIRNO_MixColorModule";

} // namespace qirno::detail

using QIRNO_MixRealModule = qirno::detail::MixPropertyModule<double, qirno::detail::mix_real_name>;
using QIRNO_MixVec2Module = qirno::detail::MixPropertyModule<QIRNO_Vec2, qirno::detail::mix_vec2_name>;
using QIRNO_MixVec3Module = qirno::detail::MixPropertyModule<QIRNO_Vec3, qirno::detail::mix_vec3_name>;
using QIRNO_MixVec4Module = qirno::detail::MixPropertyModule<QIRNO_Vec4, qirno::detail::mix_vec4_name>;
using QIRNO_MixQuaternionModule =
    qirno::detail::MixPropertyModule<QIRNO_Quaternion, qirno::detail::mix_quaternion_name>;
using QIRNO_MixColorModule = qirno::detail::MixPropertyModule<QIRNO_Color, qirno::detail::mix_color_name>;
