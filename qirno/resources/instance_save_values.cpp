/*
 * Encodes a property value by its declared type and decodes it again. Asset types go by name; the
 * others are handled by two switches, one for writing and one for reading, that mirror each other.
 * The type itself is not in the bytes, so a change to the layout of one case needs the same change
 * in the other switch, or every later field is read from the wrong place.
 */
#include "qirno/resources/instance_save_values.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/math/color.hpp"
#include "qirno/math/quaternion.hpp"
#include "qirno/math/vec2.hpp"
#include "qirno/math/vec3.hpp"
#include "qirno/math/vec4.hpp"
#include "qirno/resources/instance_save_assets.hpp"

#include <cstdint>
#include <limits>
#include <memory>

namespace qirno::detail {

using Type = QIRNO_EPropertyType;

// Relies on Bool being the lowest enumerator and Vec4 the highest: a type added outside them
// counts as unknown until these bounds move.
bool save_type_is_known(Type type) { return type >= Type::Bool && type <= Type::Vec4; }

void throw_invalid_property_type(Type type) {
    throw QIRNO_Exception("Invalid property type " + gm::string(static_cast<std::int64_t>(type)) + "!");
}

namespace {

[[noreturn]] void wrong_kind(const std::string& name, const gm::Value& value, const char* expected) {
    throw QIRNO_Exception("Property \"" + name + "\" holds " + std::string(value.type_name()) + ", not " + expected +
                          "!");
}

// `expected` only words the message, so each caller can name the kind it wanted while the check
// stays the same.
double number(const std::string& name, const gm::Value& value, const char* expected) {
    if (!value.is_numeric())
        wrong_kind(name, value, expected);
    return value.as_real();
}

// The value's object of class T, as the reader stores it.
template <class T>
const T& object_of(const std::string& name, const gm::Value& value, const char* expected) {
    // Null when the value holds no object of class T. The returned reference is good only while
    // the caller's value keeps its object.
    const std::shared_ptr<T> object = value.object<T>();
    if (!object)
        wrong_kind(name, value, expected);
    return *object;
}

// The value must already be known to be an array. No length is written here: RealArray puts its
// count first, and a matrix has a fixed 16. One element that is not a number makes the whole value
// throw.
void write_reals(SaveWriter& out, const std::string& name, const gm::Value& value, const char* expected) {
    for (const gm::Value& element : *value.as_array()) out.f32(number(name, element, expected));
}

// Allocates all elements before reading the first, so a count taken from the data must be checked
// by the caller.
gm::Value read_reals(SaveReader& in, std::size_t count) {
    gm::ValueArray elements(count, gm::Value(0.0));
    for (gm::Value& element : elements) element = in.f32();
    return gm::Value::array(std::move(elements));
}

} // namespace

void save_write_value(SaveWriter& out, const std::string& name, Type type, const gm::Value& value) {
    // Handled before the switch, which has no cases for asset types and would throw for them. The
    // name is stored instead of the index, so a load gets the index the asset has then.
    if (save_type_is_asset(type)) {
        out.string(save_asset_name(type, number(name, value, "an asset index")));
        return;
    }
    switch (type) {
    case Type::Bool:
        if (!value.is_numeric())
            wrong_kind(name, value, "a truth value");
        out.boolean(value.as_bool());
        return;
    case Type::Color: {
        const auto& c = object_of<QIRNO_Color>(name, value, "a QIRNO_Color");
        for (double channel : {c.Red, c.Green, c.Blue, c.Alpha}) out.f32(channel);
        return;
    }
    case Type::Matrix:
        // No length goes into the save, so an array of another size would shift every field behind
        // it.
        if (!value.is_array() || value.as_array()->size() != 16)
            wrong_kind(name, value, "a matrix of 16 reals");
        write_reals(out, name, value, "a matrix of 16 reals");
        return;
    case Type::Path:
    case Type::String: {
        if (!value.is_string())
            wrong_kind(name, value, "a string");
        const std::string& text = value.as_string();
        // The reader stops at the first zero byte: "ab\0cd" would come back as "ab", and "cd"
        // would be taken for the start of the next field.
        if (text.find('\0') != std::string::npos)
            throw QIRNO_Exception("Property \"" + name + "\" holds text with a zero byte, which a save cannot keep!");
        out.string(text);
        return;
    }
    case Type::Quaternion: {
        const auto& q = object_of<QIRNO_Quaternion>(name, value, "a QIRNO_Quaternion");
        for (double part : {q.X, q.Y, q.Z, q.W}) out.f32(part);
        return;
    }
    case Type::Real: out.f32(number(name, value, "a real")); return;
    case Type::RealArray:
        // The count is stored in 32 bits, so a longer array could not be described.
        if (!value.is_array() || value.as_array()->size() > std::numeric_limits<std::uint32_t>::max())
            wrong_kind(name, value, "an array of reals");
        // Three reals take 4 + 3 * 4 = 16 bytes; an empty array is just the 4 bytes of its count.
        out.u32(value.as_array()->size());
        write_reals(out, name, value, "an array of reals");
        return;
    case Type::Vec2: {
        const auto& v = object_of<QIRNO_Vec2>(name, value, "a QIRNO_Vec2");
        out.f32(v.X);
        out.f32(v.Y);
        return;
    }
    case Type::Vec3: {
        const auto& v = object_of<QIRNO_Vec3>(name, value, "a QIRNO_Vec3");
        for (double part : {v.X, v.Y, v.Z}) out.f32(part);
        return;
    }
    case Type::Vec4: {
        const auto& v = object_of<QIRNO_Vec4>(name, value, "a QIRNO_Vec4");
        for (double part : {v.X, v.Y, v.Z, v.W}) out.f32(part);
        return;
    }
    default: throw_invalid_property_type(type);
    }
}

// Reads exactly the bytes save_write_value wrote for the type, leaving the reader at the next
// field.
gm::Value save_read_value(SaveReader& in, Type type) {
    if (save_type_is_asset(type))
        return save_asset_index(type, in.string());
    switch (type) {
    case Type::Bool: return in.boolean() ? 1.0 : 0.0;
    case Type::Color: {
        // Read into locals first: declarators are evaluated left to right, whereas the order of
        // function arguments is unspecified, so reads placed inside the make_shared call could
        // swap channels. The vector and quaternion cases do the same.
        const double r = in.f32(), g = in.f32(), b = in.f32(), a = in.f32();
        return gm::Value::object(std::make_shared<QIRNO_Color>(r, g, b, a));
    }
    case Type::Matrix: return read_reals(in, 16);
    case Type::Path:
    case Type::String: return in.string();
    case Type::Quaternion: {
        const double x = in.f32(), y = in.f32(), z = in.f32(), w = in.f32();
        return gm::Value::object(std::make_shared<QIRNO_Quaternion>(x, y, z, w));
    }
    case Type::Real: return in.f32();
    case Type::RealArray: {
        const std::uint64_t count = in.u32();
        // Must come before read_reals allocates. A count of 10 with 20 bytes left is refused, as
        // it needs 40.
        in.check_count(count, 4, "Real array length");
        return read_reals(in, static_cast<std::size_t>(count));
    }
    case Type::Vec2: {
        const double x = in.f32(), y = in.f32();
        return gm::Value::object(std::make_shared<QIRNO_Vec2>(x, y));
    }
    case Type::Vec3: {
        const double x = in.f32(), y = in.f32(), z = in.f32();
        return gm::Value::object(std::make_shared<QIRNO_Vec3>(x, y, z));
    }
    case Type::Vec4: {
        const double x = in.f32(), y = in.f32(), z = in.f32(), w = in.f32();
        return gm::Value::object(std::make_shared<QIRNO_Vec4>(x, y, z, w));
    }
    default: throw_invalid_property_type(type);
    }
}

} // namespace qirno::detail
