#pragma once

// What the particle property modules share: how each kind of value they
// write is held and taken apart into grid columns, how two values blend, and
// the writer that puts component k into column Property + k of a row.

#include "engine/core/ds_grid_view.hpp"
#include "qirno/math/color.hpp"
#include "qirno/math/quaternion.hpp"
#include "qirno/math/vec2.hpp"
#include "qirno/math/vec3.hpp"
#include "qirno/math/vec4.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>

namespace qirno::detail {

// The components of a value in column order, unused ones 0.
using PropertyComponents = std::array<double, 4>;

// A value kind of the property modules. `count` is the number of columns it
// takes; `separable` kinds may mix each component with a factor of its own;
// `spherical` kinds blend with Slerp instead of component by component.
// Vectors, colours and quaternions are held as shared objects (the module
// keeps the very object it is given, so a change to its components shows at
// the next hook call); a real is held as a number.
template <class T>
struct PropertyKind;

template <>
struct PropertyKind<double> {
    static constexpr int count = 1;
    static constexpr bool separable = false;
    static constexpr bool spherical = false;
    static double make_default() { return 0.0; }
    static PropertyComponents components(double v) { return {v, 0.0, 0.0, 0.0}; }
};

template <>
struct PropertyKind<QIRNO_Vec2> {
    static constexpr int count = 2;
    static constexpr bool separable = true;
    static constexpr bool spherical = false;
    static QIRNO_Vec2 make_default() { return QIRNO_Vec2(); }
    static PropertyComponents components(const QIRNO_Vec2& v) { return {v.X, v.Y, 0.0, 0.0}; }
};

template <>
struct PropertyKind<QIRNO_Vec3> {
    static constexpr int count = 3;
    static constexpr bool separable = true;
    static constexpr bool spherical = false;
    static QIRNO_Vec3 make_default() { return QIRNO_Vec3(); }
    static PropertyComponents components(const QIRNO_Vec3& v) { return {v.X, v.Y, v.Z, 0.0}; }
};

template <>
struct PropertyKind<QIRNO_Vec4> {
    static constexpr int count = 4;
    static constexpr bool separable = true;
    static constexpr bool spherical = false;
    static QIRNO_Vec4 make_default() { return QIRNO_Vec4(); }
    static PropertyComponents components(const QIRNO_Vec4& v) { return {v.X, v.Y, v.Z, v.W}; }
};

// Channels unscaled: red, green and blue 0 to 255, alpha 0 to 1, the ranges
// of the colour columns.
template <>
struct PropertyKind<QIRNO_Color> {
    static constexpr int count = 4;
    static constexpr bool separable = false;
    static constexpr bool spherical = false;
    // opaque white, taken from the engine's white constant
    static QIRNO_Color make_default() {
        QIRNO_Color white;
        white.FromConstant(16777215);
        return white;
    }
    static PropertyComponents components(const QIRNO_Color& c) { return {c.Red, c.Green, c.Blue, c.Alpha}; }
};

template <>
struct PropertyKind<QIRNO_Quaternion> {
    static constexpr int count = 4;
    static constexpr bool separable = false;
    static constexpr bool spherical = true;
    static QIRNO_Quaternion make_default() { return QIRNO_Quaternion(); }
    static PropertyComponents components(const QIRNO_Quaternion& q) { return {q.X, q.Y, q.Z, q.W}; }
};

template <class T>
inline constexpr bool property_is_real = std::is_same_v<T, double>;

// How a module holds a value of kind T.
template <class T>
using PropertyHeld = std::conditional_t<property_is_real<T>, double, std::shared_ptr<T>>;
// What a constructor takes for it: nullopt or null means "not given".
template <class T>
using PropertyArg = std::conditional_t<property_is_real<T>, std::optional<double>, std::shared_ptr<T>>;

// The given value, or a new default one.
template <class T>
PropertyHeld<T> property_or_default(PropertyArg<T> arg) {
    if constexpr (property_is_real<T>) {
        return arg.value_or(PropertyKind<T>::make_default());
    } else {
        return arg != nullptr ? std::move(arg) : std::make_shared<T>(PropertyKind<T>::make_default());
    }
}

// The given value, or else a separate copy of `from` as it is now (for a
// real, the number itself).
template <class T>
PropertyHeld<T> property_or_clone(PropertyArg<T> arg, const PropertyHeld<T>& from) {
    if constexpr (property_is_real<T>) {
        return arg.value_or(from);
    } else {
        return arg != nullptr ? std::move(arg) : std::make_shared<T>(from->Clone());
    }
}

// The value a member holds now, copied. A null object (set so by the game
// after construction) is a QIRNO_Exception naming the class and the member.
[[noreturn]] void property_missing(const char* className, const char* member);

template <class T>
T property_value(const PropertyHeld<T>& held, const char* className, const char* member) {
    if constexpr (property_is_real<T>) {
        (void)className;
        (void)member;
        return held;
    } else {
        if (held == nullptr)
            property_missing(className, member);
        return *held;
    }
}

// A NaN Property would name no column: a QIRNO_Exception naming the class.
// Any other value is taken as it is; its columns are checked cell by cell.
void property_check(double property, const char* className);

// The blend between two ends of a mix: lerp(a_k, b_k, f) per component, or
// a.Slerp(b, f) for a spherical kind. The ends are read once and kept, so a
// loop over rows blends between the same values.
template <class T>
class PropertyBlend {
public:
    PropertyBlend(const T& a, const T& b)
        : a_(a), b_(b), ac_(PropertyKind<T>::components(a)), bc_(PropertyKind<T>::components(b)) {}

    PropertyComponents at(double f) const {
        if constexpr (PropertyKind<T>::spherical) {
            return PropertyKind<T>::components(a_.Slerp(b_, f));
        } else {
            PropertyComponents out{};
            for (int k = 0; k < PropertyKind<T>::count; ++k) out[k] = ac_[k] + (bc_[k] - ac_[k]) * f;
            return out;
        }
    }
    // Component k with its own factor; linear kinds only.
    double component(int k, double f) const { return ac_[k] + (bc_[k] - ac_[k]) * f; }

private:
    T a_, b_;
    PropertyComponents ac_, bc_;
};

// The value columns of one module over an emitter's property grid:
// component k goes to column trunc(property + k). A cell inside the grid is
// written directly; one outside it goes through the engine's ds_grid_set,
// which skips it and reports it on the debug output, while the other
// components are still written. Borrows the grid; take one per hook call.
class PropertyColumns {
public:
    PropertyColumns(gm::DsGrid grid, double property, int count);

    void write(int k, std::int64_t row, double value) {
        if (row >= 0 && row < height_ && cells_[k] != nullptr)
            cells_[k][row] = value;
        else
            write_outside_(k, row, value);
    }
    void write_all(std::int64_t row, const PropertyComponents& values) {
        for (int k = 0; k < count_; ++k) write(k, row, values[k]);
    }

private:
    void write_outside_(int k, std::int64_t row, double value);

    gm::DsGrid grid_;
    int count_;
    std::int64_t height_;
    double columns_[4];
    // the column's cells, or null for a column outside the grid
    double* cells_[4];
};

} // namespace qirno::detail
