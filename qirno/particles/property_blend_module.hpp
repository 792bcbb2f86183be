#pragma once

// The shape shared by the per-update modules that blend a property between
// two held values by a factor each row works out from its own cells.

#include "qirno/particles/particle_module.hpp"
#include "qirno/particles/particle_property.hpp"
#include "qirno/particles/property_rows.hpp"

#include <optional>

namespace qirno::detail {

// At every update writes the blend of the two ends into the value columns of
// every live particle by Family::row_factor(view), a function of the row
// index (held to 0 to 1, NaN counting as 0; see blend_live_rows). The start
// end (factor 0) is To, except where Start says From. The delta time plays
// no part. Family derives from this class, adds its own parameters, and
// gives `row_factor(const gm::RealGridView&) const`.
template <class Family, class T, const char* Name, PropertyStart Start>
class PropertyBlendModule : public QIRNO_ParticleModule {
public:
    static constexpr const char* ClassName_ = Name;
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_ParticleModule::ClassRecord_};

    // From not given is a new default; To not given a separate copy of that
    // From as it is now.
    PropertyBlendModule(std::optional<double> property, PropertyArg<T> from, PropertyArg<T> to)
        : Property(property), From(property_or_default<T>(std::move(from))),
          To(property_or_clone<T>(std::move(to), From)) {
        inherit_(ClassRecord_);
    }

    // The first column written; unset leaves the module inert.
    std::optional<double> Property;
    // Held, read afresh at every update.
    PropertyHeld<T> From;
    PropertyHeld<T> To;

    void on_update(QIRNO_ParticleEmitter& emitter, double deltaTime) override {
        (void)deltaTime;
        if (!Property)
            return;
        property_check(*Property, Name);
        const T to = property_value<T>(To, Name, "To");
        const T from = property_value<T>(From, Name, "From");
        const gm::RealGridView view = gm::ds_grid_real_view(emitter.Particles);
        const auto factor = static_cast<const Family&>(*this).row_factor(view);
        if constexpr (Start == PropertyStart::To)
            blend_live_rows(emitter, *Property, to, from, factor);
        else
            blend_live_rows(emitter, *Property, from, to, factor);
    }
};

} // namespace qirno::detail
