/*
 * Defines particle modules that add a fixed amount to one or more neighbouring grid columns,
 * either spread over time or once per update for collided particles. Two templates hold the
 * settings and the update, and a traits type hides whether the amount is a number or a shared
 * vector by giving both as a four-slot array with a count. The concrete classes only choose the
 * value type, fill in a missing amount and register their class record. Settings are read again on
 * each update, so they can be changed while the emitter runs.
 */
#pragma once

#include "qirno/math/vec2.hpp"
#include "qirno/math/vec3.hpp"
#include "qirno/math/vec4.hpp"
#include "qirno/particles/particle_module.hpp"

#include <array>
#include <memory>
#include <optional>
#include <type_traits>

namespace qirno::detail {

// How an add module holds its Change and reads its components: a real by
// value, a vector as the caller's own object, so a later change shows.
template <class V>
struct ParticleAmount {
    using Held = std::shared_ptr<V>;
    // Whatever is neither of the first two vector types counts as 4, so a vector type of another
    // size needs its own case here.
    static constexpr int count = std::is_same_v<V, QIRNO_Vec2> ? 2 : std::is_same_v<V, QIRNO_Vec3> ? 3 : 4;
    static Held make_default() { return std::make_shared<V>(1.0); }
    // A given pointer is kept as it is, so several modules can share one vector and an edit to it
    // reaches all of them.
    static Held or_default(Held held) { return held != nullptr ? std::move(held) : make_default(); }
    // Dereferences without a test: code that assigns Change after construction must keep it
    // non-null. Unused slots stay 0, and the updates stop at count before reaching them.
    static std::array<double, 4> components(const Held& held) {
        const V v = *held;
        std::array<double, 4> c{};
        c[0] = v.X;
        c[1] = v.Y;
        // Must be decided at compile time, since a two-component vector has no Z to name.
        if constexpr (count > 2)
            c[2] = v.Z;
        if constexpr (count > 3)
            c[3] = v.W;
        return c;
    }
};

// A real has no null state, so absence arrives as an empty optional and the default is filled in
// directly.
template <>
struct ParticleAmount<double> {
    using Held = double;
    static constexpr int count = 1;
    // Only an empty optional becomes 1; an explicit 0 is kept and makes the module add nothing.
    static Held or_default(std::optional<double> held) { return held.value_or(1.0); }
    static std::array<double, 4> components(double held) { return {held, 0.0, 0.0, 0.0}; }
};

// Adds Change x (delta seconds / Period) to the `count` columns from
// Property of every live particle, one whole-region operation per column.
// Columns past the last are clipped away; nothing while Property is empty.
// Period is not checked: 0 adds non-finite amounts.
template <class V>
class AddOverTime : public QIRNO_ParticleModule {
public:
    using Amount = ParticleAmount<V>;

    // The first column to change; vector components follow in consecutive columns. Property 5 with
    // three components covers columns 5, 6 and 7.
    std::optional<int> Property;
    typename Amount::Held Change;
    // Seconds in which one full Change is added. With Change 6 and Period 3, an update of 0.5 s
    // adds 1, so six such updates add 6. The adding does not stop after one Period.
    double Period = 1;

    void on_update(QIRNO_ParticleEmitter& emitter, double deltaTime) override;

protected:
    // Expects Change with its default already applied, which the derived constructors do through
    // or_default(). They also register the class record, as nothing here does.
    AddOverTime(std::optional<int> property, typename Amount::Held change, double period)
        : Property(property), Change(std::move(change)), Period(period) {}
};

// Adds Change once per update to the `count` columns from Property of every
// live particle marked HasCollided, through the emitter's scratch grid.
template <class V>
class AddOnCollision : public QIRNO_ParticleModule {
public:
    using Amount = ParticleAmount<V>;

    // Follows the same column rule as in AddOverTime; empty switches the module off.
    std::optional<int> Property;
    // Not scaled by time: a particle whose mark stays set over three updates receives it three
    // times, however long those updates are.
    typename Amount::Held Change;

    // Overwrites scratch columns 0 to count - 1 in the live rows, so no other code may expect
    // values there to survive this call.
    void on_update(QIRNO_ParticleEmitter& emitter, double deltaTime) override;

protected:
    // As in AddOverTime, the derived class supplies the default and registers itself.
    AddOnCollision(std::optional<int> property, typename Amount::Held change)
        : Property(property), Change(std::move(change)) {}
};

// Stops other sources from instantiating these types themselves. A new value type needs a line
// here and a matching definition beside the member bodies.
extern template class AddOverTime<double>;
extern template class AddOverTime<QIRNO_Vec2>;
extern template class AddOverTime<QIRNO_Vec3>;
extern template class AddOverTime<QIRNO_Vec4>;
extern template class AddOnCollision<double>;
extern template class AddOnCollision<QIRNO_Vec2>;
extern template class AddOnCollision<QIRNO_Vec3>;
extern template class AddOnCollision<QIRNO_Vec4>;

} // namespace qirno::detail

// The eight classes, each one of the two shapes above over its value kind.
// A Change left out is 1, or a new vector of ones for each module; Period
// defaults to 1.

class QIRNO_AddRealOverTimeModule final : public qirno::detail::AddOverTime<double> {
public:
    static constexpr const char* ClassName_ = "QIRNO_AddRealOverTimeModule";
    // The parent named here is the module class, not the template in between, which has no class
    // record of its own.
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_ParticleModule::ClassRecord_};

    explicit QIRNO_AddRealOverTimeModule(std::optional<int> property = std::nullopt,
                                         std::optional<double> change = std::nullopt, double period = 1)
        : AddOverTime(property, Amount::or_default(std::move(change)), period) {
        // Runs in the body, after the base classes are constructed; each class below does the same
        // with its own record.
        inherit_(ClassRecord_);
    }
};

class QIRNO_AddVec2OverTimeModule final : public qirno::detail::AddOverTime<QIRNO_Vec2> {
public:
    static constexpr const char* ClassName_ = "QIRNO_AddVec2OverTimeModule";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_ParticleModule::ClassRecord_};

    // A null change gets its own new vector, so modules built without one do not affect each
    // other.
    explicit QIRNO_AddVec2OverTimeModule(std::optional<int> property = std::nullopt,
                                         std::shared_ptr<QIRNO_Vec2> change = nullptr, double period = 1)
        : AddOverTime(property, Amount::or_default(std::move(change)), period) {
        inherit_(ClassRecord_);
    }
};

class QIRNO_AddVec3OverTimeModule final : public qirno::detail::AddOverTime<QIRNO_Vec3> {
public:
    static constexpr const char* ClassName_ = "QIRNO_AddVec3OverTimeModule";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_ParticleModule::ClassRecord_};

    // With property 2 and change (1, 0, -1), one Period adds 1 to column 2, leaves column 3 alone
    // and takes 1 from column 4.
    explicit QIRNO_AddVec3OverTimeModule(std::optional<int> property = std::nullopt,
                                         std::shared_ptr<QIRNO_Vec3> change = nullptr, double period = 1)
        : AddOverTime(property, Amount::or_default(std::move(change)), period) {
        inherit_(ClassRecord_);
    }
};

class QIRNO_AddVec4OverTimeModule final : public qirno::detail::AddOverTime<QIRNO_Vec4> {
public:
    static constexpr const char* ClassName_ = "QIRNO_AddVec4OverTimeModule";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_ParticleModule::ClassRecord_};

    explicit QIRNO_AddVec4OverTimeModule(std::optional<int> property = std::nullopt,
                                         std::shared_ptr<QIRNO_Vec4> change = nullptr, double period = 1)
        : AddOverTime(property, Amount::or_default(std::move(change)), period) {
        inherit_(ClassRecord_);
    }
};

// With Change -0.25, a marked particle loses 0.25 per update and an unmarked one has 0 added.
class QIRNO_AddRealOnCollisionModule final : public qirno::detail::AddOnCollision<double> {
public:
    static constexpr const char* ClassName_ = "QIRNO_AddRealOnCollisionModule";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_ParticleModule::ClassRecord_};

    // No period parameter, because the amount does not depend on elapsed time.
    explicit QIRNO_AddRealOnCollisionModule(std::optional<int> property = std::nullopt,
                                            std::optional<double> change = std::nullopt)
        : AddOnCollision(property, Amount::or_default(std::move(change))) {
        inherit_(ClassRecord_);
    }
};

class QIRNO_AddVec2OnCollisionModule final : public qirno::detail::AddOnCollision<QIRNO_Vec2> {
public:
    static constexpr const char* ClassName_ = "QIRNO_AddVec2OnCollisionModule";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_ParticleModule::ClassRecord_};

    explicit QIRNO_AddVec2OnCollisionModule(std::optional<int> property = std::nullopt,
                                            std::shared_ptr<QIRNO_Vec2> change = nullptr)
        : AddOnCollision(property, Amount::or_default(std::move(change))) {
        inherit_(ClassRecord_);
    }
};

class QIRNO_AddVec3OnCollisionModule final : public qirno::detail::AddOnCollision<QIRNO_Vec3> {
public:
    static constexpr const char* ClassName_ = "QIRNO_AddVec3OnCollisionModule";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_ParticleModule::ClassRecord_};

    explicit QIRNO_AddVec3OnCollisionModule(std::optional<int> property = std::nullopt,
                                            std::shared_ptr<QIRNO_Vec3> change = nullptr)
        : AddOnCollision(property, Amount::or_default(std::move(change))) {
        inherit_(ClassRecord_);
    }
};

// Uses scratch columns 0 to 3, the widest use among the collision forms.
class QIRNO_AddVec4OnCollisionModule final : public qirno::detail::AddOnCollision<QIRNO_Vec4> {
public:
    static constexpr const char* ClassName_ = "QIRNO_AddVec4OnCollisionModule";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_ParticleModule::ClassRecord_};

    explicit QIRNO_AddVec4OnCollisionModule(std::optional<int> property = std::nullopt,
                                            std::shared_ptr<QIRNO_Vec4> change = nullptr)
        : AddOnCollision(property, Amount::or_default(std::move(change))) {
        inherit_(ClassRecord_);
    }
};
