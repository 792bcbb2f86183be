#pragma once

// The method set that QIRNO_Vec2, QIRNO_Vec3 and QIRNO_Vec4 share, written
// once over N components. Each vector class derives from VecOps<Self, N>,
// holds its components as the public members X, Y (, Z (, W)), and has a
// constructor taking all N of them.
//
// A method that takes "another vector" reads only that argument's members
// named as the called vector's components, so any type with them serves: a
// QIRNO_Vec4 passed to QIRNO_Vec3::Add contributes X, Y and Z.

#include "engine/core/buffer_fwd.hpp"
#include "engine/core/math.hpp"
#include "qirno/math/real_array.hpp"

#include <array>
#include <concepts>
#include <cstddef>
#include <utility>
#include <vector>

namespace qirno::detail {

// Throws QIRNO_OutOfRangeException; out of line so that the vector headers
// need not include the exception classes.
[[noreturn]] void vec_index_out_of_range();

// A type with the real members X, Y and, for N of 3 or 4, Z and W.
template <class V, std::size_t N>
concept HasComponents = requires(const V& v) {
    { v.X } -> std::convertible_to<double>;
    { v.Y } -> std::convertible_to<double>;
}
&&(N < 3 ||
   requires(const V& v) {
       { v.Z } -> std::convertible_to<double>;
   }) &&
    (N < 4 || requires(const V& v) {
        { v.W } -> std::convertible_to<double>;
    });

// As HasComponents, with members that can be assigned reals.
template <class V, std::size_t N>
concept HasWritableComponents = HasComponents<V, N> && requires(V& v) {
    v.X = 0.0;
    v.Y = 0.0;
} &&(N < 3 || requires(V & v) { v.Z = 0.0; }) && (N < 4 || requires(V & v) { v.W = 0.0; });

// The member for component K: 0 X, 1 Y, 2 Z, 3 W.
template <std::size_t K, class V>
constexpr decltype(auto) component(V& v) {
    static_assert(K < 4);
    if constexpr (K == 0) {
        return (v.X);
    } else if constexpr (K == 1) {
        return (v.Y);
    } else if constexpr (K == 2) {
        return (v.Z);
    } else {
        return (v.W);
    }
}

// The first N components of v, in index order.
template <std::size_t N, class V>
constexpr std::array<double, N> read_components(const V& v) {
    return [&]<std::size_t... K>(std::index_sequence<K...>) {
        return std::array<double, N>{static_cast<double>(component<K>(v))...};
    }
    (std::make_index_sequence<N>{});
}

template <std::size_t N, class V>
constexpr void write_components(V& v, const std::array<double, N>& values) {
    [&]<std::size_t... K>(std::index_sequence<K...>) { ((component<K>(v) = values[K]), ...); }
    (std::make_index_sequence<N>{});
}

template <class Derived, std::size_t N>
class VecOps {
public:
    // ---- element access, setting, copying, equality

    // A separate vector with the same components.
    Derived Clone() const { return self(); }

    // Writes this vector's components into dest's members of the same names;
    // returns this vector, not dest.
    template <HasWritableComponents<N> V>
    Derived& Copy(V& dest) {
        write_components<N>(dest, values());
        return self();
    }
    template <HasWritableComponents<N> V>
    const Derived& Copy(V& dest) const {
        write_components<N>(dest, values());
        return self();
    }

    // Every component within the engine's epsilon of v's, compared in index
    // order; NaN equals nothing, equal infinities are equal.
    template <HasComponents<N> V>
    bool Equals(const V& v) const {
        const auto a = values();
        const auto b = read_components<N>(v);
        for (std::size_t k = 0; k < N; ++k) {
            if (!gm::real_eq(a[k], b[k])) {
                return false;
            }
        }
        return true;
    }

    // The component whose index (0 X, 1 Y, 2 Z, 3 W) lies within the engine's
    // epsilon of index; any other index throws QIRNO_OutOfRangeException.
    double Get(double index) const { return values()[index_of(index)]; }

    // Assigns value to the component selected as by Get; an index matching no
    // component throws QIRNO_OutOfRangeException and changes nothing.
    Derived& SetIndex(double index, double value) {
        auto a = values();
        a[index_of(index)] = value;
        assign(a);
        return self();
    }

    // As the constructor: a missing x is 0, every later missing component is x.
    Derived& Set(double x = 0.0) { return assign_args(x, x, x, x); }
    Derived& Set(double x, double y) { return assign_args(x, y, x, x); }
    Derived& Set(double x, double y, double z) requires(N >= 3) { return assign_args(x, y, z, x); }
    Derived& Set(double x, double y, double z, double w) requires(N >= 4) { return assign_args(x, y, z, w); }

    // ---- arrays

    // Components from array[index], array[index + 1], ... An index that is
    // negative or NaN, or an array too short, throws QIRNO_OutOfRangeException.
    Derived& FromArray(const std::vector<double>& array, double index = 0.0) {
        std::array<double, N> a;
        array_read(array, index, a, "FromArray");
        assign(a);
        return self();
    }

    // Writes the components into array from index on, growing the caller's
    // array with zeros where needed; returns that same array.
    std::vector<double>& ToArray(std::vector<double>& array, double index = 0.0) const {
        return array_write(array, index, values(), "ToArray");
    }
    // Without an array: a new array of N zeros, then written from index on.
    std::vector<double> ToArray(double index = 0.0) const {
        std::vector<double> array(N, 0.0);
        array_write(array, index, values(), "ToArray");
        return array;
    }

    // ---- buffers

    // N values of the engine data type read from the buffer's position on.
    // The vector changes only once all N have been read: a buffer that ends
    // early is the engine's error (gm::Error) and leaves the vector as it was.
    // The buffer methods are defined, out of line, in vec_buffer.cpp.
    Derived& FromBuffer(gm::Buffer buffer, int type);

    // Writes the components as N values of the type at the buffer's
    // position; returns this vector, not the buffer.
    const Derived& ToBuffer(gm::Buffer buffer, int type) const;
    Derived& ToBuffer(gm::Buffer buffer, int type);

    // ---- component-wise arithmetic and rounding

    template <HasComponents<N> V>
    Derived Add(const V& v) const {
        return combine(v, [](double a, double b) { return a + b; });
    }
    template <HasComponents<N> V>
    Derived Sub(const V& v) const {
        return combine(v, [](double a, double b) { return a - b; });
    }
    template <HasComponents<N> V>
    Derived Mul(const V& v) const {
        return combine(v, [](double a, double b) { return a * b; });
    }
    Derived Scale(double s) const {
        return map([s](double c) { return c * s; });
    }
    Derived Abs() const { return map(gm::abs); }
    Derived Ceil() const { return map(gm::ceil); }
    Derived Floor() const { return map(gm::floor); }
    // Keeps the sign: -1.25 gives -0.25.
    Derived Frac() const { return map(gm::frac); }
    // Halves to even; NaN, infinities and magnitudes above 2^63 give 0.
    Derived Round() const { return map(gm::round); }

    // The first component that no later one strictly exceeds (undercuts): a
    // NaN never replaces the running result, and a NaN in X is the result.
    double MaxComponent() const {
        const auto a = values();
        double m = a[0];
        for (std::size_t k = 1; k < N; ++k) {
            m = gm::max(m, a[k]);
        }
        return m;
    }
    double MinComponent() const {
        const auto a = values();
        double m = a[0];
        for (std::size_t k = 1; k < N; ++k) {
            m = gm::min(m, a[k]);
        }
        return m;
    }

    // ---- bounds and interpolation

    // The engine's clamp per component: where the bounds cross, the upper
    // bound wins; a NaN bound is ignored.
    template <HasComponents<N> Lo, HasComponents<N> Hi>
    Derived Clamp(const Lo& lower, const Hi& upper) const {
        auto a = values();
        const auto lo = read_components<N>(lower);
        const auto hi = read_components<N>(upper);
        for (std::size_t k = 0; k < N; ++k) {
            a[k] = gm::clamp(a[k], lo[k], hi[k]);
        }
        return make(a);
    }
    // Per component, v's value where it is strictly greater (smaller); of
    // equal values, and against a NaN in v, this vector's value stays.
    template <HasComponents<N> V>
    Derived Maximize(const V& v) const {
        return combine(v, [](double a, double b) { return gm::max(a, b); });
    }
    template <HasComponents<N> V>
    Derived Minimize(const V& v) const {
        return combine(v, [](double a, double b) { return gm::min(a, b); });
    }
    // C + (target's C - C) * factor; the factor is not clamped.
    template <HasComponents<N> V>
    Derived Lerp(const V& target, double factor) const {
        return combine(target, [factor](double a, double b) { return gm::lerp(a, b, factor); });
    }

    // This vector becomes P1 + f * (P2 - P1) + g * (P3 - P1). The points are
    // read before anything is written, so this vector may be one of them.
    template <HasComponents<N> P1, HasComponents<N> P2, HasComponents<N> P3>
    Derived& FromBarycentric(const P1& p1, const P2& p2, const P3& p3, double f, double g) {
        const auto a = read_components<N>(p1);
        const auto b = read_components<N>(p2);
        const auto c = read_components<N>(p3);
        std::array<double, N> r;
        for (std::size_t k = 0; k < N; ++k) {
            r[k] = (a[k] + f * (b[k] - a[k])) + g * (c[k] - a[k]);
        }
        assign(r);
        return self();
    }

    // ---- lengths, products and directions

    double LengthSqr() const {
        const auto a = values();
        double s = a[0] * a[0];
        for (std::size_t k = 1; k < N; ++k) {
            s = s + a[k] * a[k];
        }
        return s;
    }
    // A NaN component is an engine error (gm::Error) from the square root.
    double Length() const { return gm::sqrt(LengthSqr()); }

    template <HasComponents<N> V>
    double Dot(const V& v) const {
        const auto a = values();
        const auto b = read_components<N>(v);
        double s = a[0] * b[0];
        for (std::size_t k = 1; k < N; ++k) {
            s = s + a[k] * b[k];
        }
        return s;
    }

    // Length 1 in the same direction. Only the exact zero vector has no
    // direction and comes back as zero: a vector however short is scaled up.
    Derived Normalize() const {
        const double s = LengthSqr();
        if (s == 0.0) {
            return self();
        }
        return Scale(1.0 / gm::sqrt(s));
    }

    // The same direction with the length clamped by the engine's clamp (where
    // min exceeds max the length becomes max). The zero vector, which has no
    // direction, comes back as the zero vector.
    Derived ClampLength(double min, double max) const {
        const double len = Length();
        if (len == 0.0) {
            return self();
        }
        const double c = gm::clamp(len, min, max);
        return map([len, c](double x) { return (x / len) * c; });
    }

    // This vector mirrored about the normal n: C - 2 (this . n) n.C. The
    // normal is not normalised, so its length enters twice.
    template <HasComponents<N> V>
    Derived Reflect(const V& n) const {
        const double t = Dot(n) * 2.0;
        return combine(n, [t](double c, double nc) { return c - t * nc; });
    }

protected:
    VecOps() = default;

    std::array<double, N> values() const { return read_components<N>(self()); }
    void assign(const std::array<double, N>& a) { write_components<N>(self(), a); }

    static Derived make(const std::array<double, N>& a) {
        return [&]<std::size_t... K>(std::index_sequence<K...>) { return Derived(a[K]...); }
        (std::make_index_sequence<N>{});
    }

private:
    Derived& self() { return static_cast<Derived&>(*this); }
    const Derived& self() const { return static_cast<const Derived&>(*this); }

    Derived& assign_args(double x, double y, double z, double w) {
        const std::array<double, 4> all{x, y, z, w};
        std::array<double, N> a;
        for (std::size_t k = 0; k < N; ++k) {
            a[k] = all[k];
        }
        assign(a);
        return self();
    }

    // The component index that index selects under the engine's equality.
    static std::size_t index_of(double index) {
        for (std::size_t k = 0; k < N; ++k) {
            if (gm::real_eq(index, static_cast<double>(k))) {
                return k;
            }
        }
        vec_index_out_of_range();
    }

    template <class F>
    Derived map(F f) const {
        auto a = values();
        for (std::size_t k = 0; k < N; ++k) {
            a[k] = f(a[k]);
        }
        return make(a);
    }

    template <class V, class F>
    Derived combine(const V& v, F f) const {
        auto a = values();
        const auto b = read_components<N>(v);
        for (std::size_t k = 0; k < N; ++k) {
            a[k] = f(a[k], b[k]);
        }
        return make(a);
    }
};

} // namespace qirno::detail
