#pragma once

// Spawn-time modules that give every new particle one fixed value.

#include "qirno/particles/particle_emitter.hpp"
#include "qirno/particles/particle_module.hpp"
#include "qirno/particles/property_value.hpp"

#include <optional>

namespace qirno::detail {

// Writes Value into the value columns of every new particle, component k
// into column Property + k, unchanged: nothing is clamped, normalised or
// scaled. With Property unset it does nothing. A column outside the grid is
// skipped and reported; the others are still written.
template <class T, const char* Name>
class SetPropertyModule : public QIRNO_ParticleModule {
public:
    static constexpr const char* ClassName_ = Name;
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_ParticleModule::ClassRecord_};

    // A value not given is a new default one for each module (0, the zero
    // vector, opaque white or the identity quaternion).
    explicit SetPropertyModule(std::optional<double> property = std::nullopt, PropertyArg<T> value = {})
        : Property(property), Value(property_or_default<T>(std::move(value))) {
        inherit_(ClassRecord_);
    }

    // The first column written; unset leaves the module inert.
    std::optional<double> Property;
    // Held, not copied: read afresh at every spawn.
    PropertyHeld<T> Value;

    void on_particle_start(QIRNO_ParticleEmitter& emitter, std::int64_t row) override {
        if (!Property)
            return;
        property_check(*Property, Name);
        const T value = property_value<T>(Value, Name, "Value");
        PropertyColumns(emitter.Particles, *Property, PropertyKind<T>::count)
            .write_all(row, PropertyKind<T>::components(value));
    }
};

inline constexpr char set_real_name[] = "QIRNO_SetRealModule";
inline constexpr char set_vec2_name[] = "QIRNO_SetVec2Module";
inline constexpr char set_vec3_name[] = "QIRNO_SetVec3Module";
inline constexpr char set_vec4_name[] = "QIRNO_SetVec4Module";
inline constexpr char set_quaternion_name[] = "QIRNO_SetQuaternionModule";
inline constexpr char set_color_name[] = "QIRNO_SetColorModule";

} // namespace qirno::detail

using QIRNO_SetRealModule = qirno::detail::SetPropertyModule<double, qirno::detail::set_real_name>;
using QIRNO_SetVec2Module = qirno::detail::SetPropertyModule<QIRNO_Vec2, qirno::detail::set_vec2_name>;
using QIRNO_SetVec3Module = qirno::detail::SetPropertyModule<QIRNO_Vec3, qirno::detail::set_vec3_name>;
using QIRNO_SetVec4Module = qirno::detail::SetPropertyModule<QIRNO_Vec4, qirno::detail::set_vec4_name>;
using QIRNO_SetQuaternionModule =
    qirno::detail::SetPropertyModule<QIRNO_Quaternion, qirno::detail::set_quaternion_name>;
using QIRNO_SetColorModule = qirno::detail::SetPropertyModule<QIRNO_Color, qirno::detail::set_color_name>;
