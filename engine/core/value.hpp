#pragma once

// The engine's dynamic value, for the few places where data really is dynamic
// (variables read by name, async_load maps, listener data, mixed callback
// results), and the engine's array builtins over real and value arrays.

#include "engine/core/error.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace gm {

class Value;

// The value kind "undefined".
struct Undefined {
    friend constexpr bool operator==(Undefined, Undefined) = default;
};
inline constexpr Undefined undefined{};

// An engine pointer value; pointer_null is the null one.
struct Pointer {
    void* address = nullptr;
    friend constexpr bool operator==(Pointer, Pointer) = default;
};
inline constexpr Pointer pointer_null{};

// Engine arrays and structs are shared by reference: a copy of the Value
// names the same array, and a write through one holder shows through all.
using ValueArray = std::vector<Value>;
using ArrayRef = std::shared_ptr<ValueArray>;
using StructMap = std::map<std::string, Value>;
using StructRef = std::shared_ptr<StructMap>;

// A library object held by the engine without knowing its class: the pointer
// and the static type it was stored as. Read it back with Value::object<T>()
// using the same T (a library base class, then dynamic_pointer_cast).
struct ObjectRef {
    std::shared_ptr<void> pointer;
    std::type_index type = typeid(void);
};

// A callable value. Bound methods capture their self.
using FunctionBody = std::function<Value(const std::vector<Value>& args)>;
using FunctionRef = std::shared_ptr<const FunctionBody>;

class Value {
public:
    enum class Kind { Undefined, Real, Int64, Bool, String, Pointer, Array, Struct, Object, Function };

    Value() = default;
    Value(Undefined) {}
    Value(double v) : data_(v) {}
    // Integer literals in game code are reals.
    Value(int v) : data_(static_cast<double>(v)) {}
    Value(std::int64_t v) : data_(v) {}
    // Other arithmetic types (float, unsigned, size_t, ...) are reals.
    template <class T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, int> &&
             !std::is_same_v<T, std::int64_t> && !std::is_same_v<T, double>) Value(T v)
        : data_(static_cast<double>(v)) {}
    Value(bool v) : data_(v) {}
    Value(const char* v) : data_(std::string(v)) {}
    Value(std::string v) : data_(std::move(v)) {}
    Value(std::string_view v) : data_(std::string(v)) {}
    Value(Pointer v) : data_(v) {}
    Value(ArrayRef v) : data_(std::move(v)) {}
    Value(StructRef v) : data_(std::move(v)) {}
    Value(ObjectRef v) : data_(std::move(v)) {}
    Value(FunctionRef v) : data_(std::move(v)) {}

    // A new shared array holding the given elements.
    static Value array(ValueArray elements = {});
    // A new shared, empty struct.
    static Value make_struct();
    template <class T>
    static Value object(std::shared_ptr<T> pointer) {
        return Value(ObjectRef{std::static_pointer_cast<void>(std::move(pointer)), typeid(T)});
    }
    static Value function(FunctionBody body);

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    // The engine's typeof() names: "undefined", "number", "int64", "bool",
    // "string", "ptr", "array", "struct", "object", "method".
    const char* type_name() const;

    bool is_undefined() const { return kind() == Kind::Undefined; }
    bool is_real() const { return kind() == Kind::Real; }
    bool is_int64() const { return kind() == Kind::Int64; }
    bool is_bool() const { return kind() == Kind::Bool; }
    // Real, int64 or bool: the kinds arithmetic accepts.
    bool is_numeric() const { return is_real() || is_int64() || is_bool(); }
    bool is_string() const { return kind() == Kind::String; }
    bool is_ptr() const { return kind() == Kind::Pointer; }
    bool is_array() const { return kind() == Kind::Array; }
    bool is_struct() const { return kind() == Kind::Struct; }
    bool is_object() const { return kind() == Kind::Object; }
    bool is_method() const { return kind() == Kind::Function; }

    // The number of a numeric value (true is 1); any other kind is a gm::Error.
    double as_real() const;
    std::int64_t as_int64() const;
    // The engine's truth: a number above 0.5, or true. Other kinds are a gm::Error.
    bool as_bool() const;
    // The text of a string value; any other kind is a gm::Error (see gm::string
    // for the conversion of any value to text).
    const std::string& as_string() const;
    Pointer as_ptr() const;
    // The shared array or struct itself; a gm::Error for other kinds.
    const ArrayRef& as_array() const;
    const StructRef& as_struct() const;
    const ObjectRef& as_object_ref() const;
    const FunctionRef& as_function() const;

    // The stored object when it was stored as T, else null.
    template <class T>
    std::shared_ptr<T> object() const {
        if (!is_object() || std::get<ObjectRef>(data_).type != typeid(T)) {
            return nullptr;
        }
        return std::static_pointer_cast<T>(std::get<ObjectRef>(data_).pointer);
    }

    // Calls a function value; any other kind is a gm::Error.
    Value call(const std::vector<Value>& args = {}) const;

    // Struct members: a missing member reads as undefined; set adds it.
    Value get(const std::string& name) const;
    void set(const std::string& name, Value value);
    bool has(const std::string& name) const;

    // The engine's ==: numbers (real, int64, bool) compare as reals with the
    // tolerance; strings by text; arrays, structs, objects and functions by
    // identity; undefined equals undefined; different kinds are unequal.
    friend bool operator==(const Value& a, const Value& b);

private:
    std::variant<Undefined, double, std::int64_t, bool, std::string, Pointer, ArrayRef, StructRef, ObjectRef,
                 FunctionRef>
        data_;
};

// The engine's string() of any value. Integral reals print with no decimals
// ("1", "-3"); other reals with two decimals, as the engine does ("0.50");
// infinities and NaN as "inf", "-inf" and "NaN". Arrays print as
// "[ a,b ]" and structs as "{ name : value, ... }".
std::string string(const Value& value);
std::string string(double value);
std::string string(int value);
std::string string(std::int64_t value);
std::string string(bool value);
std::string string(const char* value);
std::string string(const std::string& value);

// ---- arrays -------------------------------------------------------------
//
// Real arrays are std::vector<double>, value arrays std::vector<Value>. The
// helpers take the array by reference and write into it. Indices are whole
// numbers; a negative index, or a read past the end, is a gm::Error naming
// the index and the length. A write past the end grows the array, filling
// the gap with real 0.

namespace detail {
template <class T>
T array_zero() {
    return T(0);
}
template <>
inline Value array_zero<Value>() {
    return Value(0.0);
}
[[noreturn]] void array_index_error(const char* function, std::int64_t index, std::size_t length);
} // namespace detail

// A new array of n copies of value.
template <class T = double>
std::vector<T> array_create(std::int64_t n, T value = detail::array_zero<T>()) {
    if (n < 0) {
        detail::array_index_error("array_create", n, 0);
    }
    return std::vector<T>(static_cast<std::size_t>(n), value);
}
// A new shared value array (the form a Value holds).
ArrayRef array_create_ref(std::int64_t n, const Value& value = Value(0.0));

template <class T>
std::int64_t array_length(const std::vector<T>& a) {
    return static_cast<std::int64_t>(a.size());
}

template <class T>
const T& array_get(const std::vector<T>& a, std::int64_t index) {
    if (index < 0 || index >= array_length(a)) {
        detail::array_index_error("array_get", index, a.size());
    }
    return a[static_cast<std::size_t>(index)];
}

// a[index] = value, growing a with zeros when index lies past its end.
template <class T, class V>
void array_set(std::vector<T>& a, std::int64_t index, V&& value) {
    if (index < 0) {
        detail::array_index_error("array_set", index, a.size());
    }
    auto i = static_cast<std::size_t>(index);
    if (i >= a.size()) {
        a.resize(i + 1, detail::array_zero<T>());
    }
    a[i] = std::forward<V>(value);
}

template <class T, class V>
void array_push(std::vector<T>& a, V&& value) {
    a.push_back(std::forward<V>(value));
}

// Removes and returns the last element; an empty array is a gm::Error.
template <class T>
T array_pop(std::vector<T>& a) {
    if (a.empty()) {
        detail::array_index_error("array_pop", -1, 0);
    }
    T last = std::move(a.back());
    a.pop_back();
    return last;
}

// New elements are real 0; shrinking drops the tail.
template <class T>
void array_resize(std::vector<T>& a, std::int64_t size) {
    if (size < 0) {
        detail::array_index_error("array_resize", size, a.size());
    }
    a.resize(static_cast<std::size_t>(size), detail::array_zero<T>());
}

// Removes count elements from index on (fewer where the array ends first);
// every later element moves up.
template <class T>
void array_delete(std::vector<T>& a, std::int64_t index, std::int64_t count) {
    if (index < 0 || index >= array_length(a) || count < 0) {
        detail::array_index_error("array_delete", index, a.size());
    }
    auto first = a.begin() + index;
    auto n = std::min<std::int64_t>(count, array_length(a) - index);
    a.erase(first, first + n);
}

// Inserts value before index; index == length appends, a larger one grows
// the array with zeros first.
template <class T, class V>
void array_insert(std::vector<T>& a, std::int64_t index, V&& value) {
    if (index < 0) {
        detail::array_index_error("array_insert", index, a.size());
    }
    if (index > array_length(a)) {
        a.resize(static_cast<std::size_t>(index), detail::array_zero<T>());
    }
    a.insert(a.begin() + index, std::forward<V>(value));
}

// Copies count elements of src from srcIndex into dest from destIndex, in
// place. dest grows where the run passes its end; source positions past the
// end of src are skipped, so those dest elements keep what they held. src and
// dest may be the same array, with overlapping runs.
template <class T>
void array_copy(std::vector<T>& dest, std::int64_t destIndex, const std::vector<T>& src, std::int64_t srcIndex,
                std::int64_t count) {
    if (destIndex < 0) {
        detail::array_index_error("array_copy", destIndex, dest.size());
    }
    if (srcIndex < 0) {
        detail::array_index_error("array_copy", srcIndex, src.size());
    }
    std::int64_t n = std::min<std::int64_t>(count, array_length(src) - srcIndex);
    if (n <= 0) {
        return;
    }
    std::vector<T> run(src.begin() + srcIndex, src.begin() + srcIndex + n);
    auto end = static_cast<std::size_t>(destIndex + n);
    if (end > dest.size()) {
        dest.resize(end, detail::array_zero<T>());
    }
    std::move(run.begin(), run.end(), dest.begin() + destIndex);
}

// Sorts in place with a comparator returning a real: negative puts a first,
// positive puts b first. Callers may not rely on the order of elements that
// compare equal. A merge sort, so an inconsistent comparator gives some order
// rather than reading outside the array.
template <class T, class Compare>
void array_sort(std::vector<T>& a, Compare compare) {
    std::stable_sort(a.begin(), a.end(), [&](const T& x, const T& y) { return compare(x, y) < 0; });
}

} // namespace gm
