/*
 * Implements the dynamic value: checked access to what the variant holds, equality between kinds,
 * and conversion to text. The accessors test the kind first and throw through wrong_kind, and the
 * struct and call helpers rely on them for that check. Text conversion recurses through arrays and
 * structs and hands numbers to the string overloads, so nested and plain numbers print alike.
 */
#include "engine/core/value.hpp"

#include "engine/core/math.hpp"

#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace gm {

namespace {

// Being noreturn lets as_real end its switch here without returning a number.
[[noreturn]] void wrong_kind(const char* wanted, const Value& v) {
    throw Error(std::string("value is ") + v.type_name() + ", not " + wanted);
}

} // namespace

// The elements move into a new shared vector; copies of the resulting Value all refer to that one
// vector.
Value Value::array(ValueArray elements) { return Value(std::make_shared<ValueArray>(std::move(elements))); }
Value Value::make_struct() { return Value(std::make_shared<StructMap>()); }
Value Value::function(FunctionBody body) { return Value(std::make_shared<const FunctionBody>(std::move(body))); }

// kind() is the variant's index cast to Kind, so the enum and the variant's alternatives must keep
// the same order. A new kind needs its name here as well.
const char* Value::type_name() const {
    switch (kind()) {
    case Kind::Undefined: return "undefined";
    case Kind::Real: return "number";
    case Kind::Int64: return "int64";
    case Kind::Bool: return "bool";
    case Kind::String: return "string";
    case Kind::Pointer: return "ptr";
    case Kind::Array: return "array";
    case Kind::Struct: return "struct";
    case Kind::Object: return "object";
    case Kind::Function: return "method";
    }
    return "unknown";
}

// Large int64 values lose precision, since a double holds whole numbers exactly only up to 2 to
// the power 53.
double Value::as_real() const {
    switch (kind()) {
    case Kind::Real: return std::get<double>(data_);
    case Kind::Int64: return static_cast<double>(std::get<std::int64_t>(data_));
    case Kind::Bool: return std::get<bool>(data_) ? 1.0 : 0.0;
    default: wrong_kind("a number", *this);
    }
}

std::int64_t Value::as_int64() const {
    // Returned directly because a trip through double could change it: 9007199254740993 would come
    // back as 9007199254740992.
    if (is_int64()) {
        return std::get<std::int64_t>(data_);
    }
    double r = as_real();
    // out-of-range conversions are undefined in C++; the engine gives 0
    if (!std::isfinite(r) || std::fabs(r) >= 9223372036854775808.0) {
        return 0;
    }
    // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<std::int64_t>(r);
}

// Exactly 0.5 and all negative numbers are false; strings and other non-numeric kinds throw in
// as_real.
bool Value::as_bool() const { return is_bool() ? std::get<bool>(data_) : as_real() > 0.5; }

// The reference points into this Value, so it must not be used after the Value is reassigned or
// destroyed.
const std::string& Value::as_string() const {
    if (!is_string()) {
        wrong_kind("a string", *this);
    }
    return std::get<std::string>(data_);
}

Pointer Value::as_ptr() const {
    if (!is_ptr()) {
        wrong_kind("a pointer", *this);
    }
    return std::get<Pointer>(data_);
}

const ArrayRef& Value::as_array() const {
    if (!is_array()) {
        wrong_kind("an array", *this);
    }
    return std::get<ArrayRef>(data_);
}

const StructRef& Value::as_struct() const {
    if (!is_struct()) {
        wrong_kind("a struct", *this);
    }
    return std::get<StructRef>(data_);
}

const ObjectRef& Value::as_object_ref() const {
    if (!is_object()) {
        wrong_kind("an object", *this);
    }
    return std::get<ObjectRef>(data_);
}

const FunctionRef& Value::as_function() const {
    if (!is_method()) {
        wrong_kind("a method", *this);
    }
    return std::get<FunctionRef>(data_);
}

Value Value::call(const std::vector<Value>& args) const { return (*as_function())(args); }

// Uses find rather than the map's [] so that reading a missing name does not add it. The result is
// a copy, but an array or struct member still shares its contents.
Value Value::get(const std::string& name) const {
    const StructMap& members = *as_struct();
    auto it = members.find(name);
    return it == members.end() ? Value() : it->second;
}

// Writes into the shared map, replacing a member of that name if there is one.
void Value::set(const std::string& name, Value value) { (*as_struct())[name] = std::move(value); }

bool Value::has(const std::string& name) const { return as_struct()->count(name) > 0; }

bool operator==(const Value& a, const Value& b) {
    using Kind = Value::Kind;
    if (a.is_numeric() && b.is_numeric()) {
        // Two int64 values compare exactly. A mixed pair goes through double and the tolerance, so
        // true equals 1.
        if (a.is_int64() && b.is_int64()) {
            return a.as_int64() == b.as_int64();
        }
        return real_eq(a.as_real(), b.as_real());
    }
    // Past this point both sides have one kind, so the accessors below cannot throw.
    if (a.kind() != b.kind()) {
        return false;
    }
    switch (a.kind()) {
    case Kind::Undefined: return true;
    case Kind::String: return a.as_string() == b.as_string();
    case Kind::Pointer: return a.as_ptr() == b.as_ptr();
    case Kind::Array: return a.as_array() == b.as_array();
    case Kind::Struct: return a.as_struct() == b.as_struct();
    // Only the address counts; the type the object was stored as is not compared.
    case Kind::Object: return a.as_object_ref().pointer == b.as_object_ref().pointer;
    case Kind::Function: return a.as_function() == b.as_function();
    default: return false;
    }
}

// ---- string() -----------------------------------------------------------

namespace {

// Nested arrays and structs print to this depth; deeper (or cyclic) ones
// print as "..." rather than recursing without end.
constexpr int print_depth_max = 32;

// depth counts the enclosing arrays and structs. quoteStrings is false only for the outermost
// value, so a string alone prints as a, but inside an array as [ "a" ].
std::string to_text(const Value& v, int depth, bool quoteStrings) {
    using Kind = Value::Kind;
    switch (v.kind()) {
    case Kind::Undefined: return "undefined";
    case Kind::Real: return string(v.as_real());
    case Kind::Int64: return string(v.as_int64());
    case Kind::Bool: return string(v.as_bool());
    case Kind::String: return quoteStrings ? "\"" + v.as_string() + "\"" : v.as_string();
    case Kind::Pointer: {
        void* p = v.as_ptr().address;
        if (p == nullptr) {
            return "null";
        }
        char text[32];
        std::snprintf(text, sizeof text, "0x%" PRIxPTR, reinterpret_cast<std::uintptr_t>(p));
        return text;
    }
    case Kind::Array: {
        // Stops a container that holds itself, directly or through others, from recursing forever.
        if (depth >= print_depth_max) {
            return "[ ... ]";
        }
        std::string out = "[ ";
        const ValueArray& items = *v.as_array();
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0) {
                out += ",";
            }
            out += to_text(items[i], depth + 1, true);
        }
        // An empty array prints as brackets around two spaces, one from each end piece.
        return out + " ]";
    }
    case Kind::Struct: {
        if (depth >= print_depth_max) {
            return "{ ... }";
        }
        std::string out = "{ ";
        bool first = true;
        // StructMap is ordered, so members print sorted by name, not in the order they were set.
        for (const auto& [name, member] : *v.as_struct()) {
            out += (first ? "" : ", ") + name + " : " + to_text(member, depth + 1, true);
            first = false;
        }
        return out + " }";
    }
    case Kind::Object: return "<object>";
    case Kind::Function: return "<method>";
    }
    return "";
}

} // namespace

std::string string(const Value& value) { return to_text(value, 0, false); }

std::string string(double value) {
    // NaN and the infinities are handled first, so the tests below see finite numbers only.
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "inf" : "-inf";
    }
    char text[64];
    // The bound keeps the cast within int64. So 3.0 prints "3", while 1e18 fails the test and
    // prints "1.00e+18".
    if (value == std::trunc(value) && std::fabs(value) < 1e18) {
        std::snprintf(text, sizeof text, "%" PRId64, static_cast<std::int64_t>(value));
    } else if (std::fabs(value) >= 1e15) {
        std::snprintf(text, sizeof text, "%.2e", value);
    } else {
        // Rounds to two decimals: 2.5 prints "2.50" and 0.001 prints "0.00".
        std::snprintf(text, sizeof text, "%.2f", value);
    }
    return text;
}

std::string string(int value) { return std::to_string(value); }
std::string string(std::int64_t value) { return std::to_string(value); }
std::string string(bool value) { return value ? "true" : "false"; }
// The pointer must not be null, since std::string is built from it.
std::string string(const char* value) { return value; }
std::string string(const std::string& value) { return value; }

// The elements are copies of one Value, so if it holds an array or struct, all n elements share
// it. A negative n throws in array_create.
ArrayRef array_create_ref(std::int64_t n, const Value& value) {
    return std::make_shared<ValueArray>(array_create<Value>(n, value));
}

namespace detail {

// The index is signed so that a negative one appears in the message as given; array_pop passes -1
// for an empty array.
void array_index_error(const char* function, std::int64_t index, std::size_t length) {
    throw Error(std::string(function) + ": index " + std::to_string(index) + " out of range for array of length " +
                std::to_string(length));
}

} // namespace detail

} // namespace gm
