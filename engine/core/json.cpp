#include "engine/core/json.hpp"

#include "engine/core/error.hpp"
#include "engine/core/value.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

namespace gm {

nlohmann::json json_parse(const std::string& text) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw Error(std::string("json_parse: invalid JSON: ") + e.what());
    }
}

namespace {

// The engine writes reals holding whole numbers without a fraction.
void whole_reals_to_integers(nlohmann::json& node) {
    if (node.is_number_float()) {
        double v = node.get<double>();
        if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9007199254740992.0) {
            node = static_cast<std::int64_t>(v);
        }
    } else if (node.is_structured()) {
        for (auto& child : node) {
            whole_reals_to_integers(child);
        }
    }
}

} // namespace

std::string json_stringify(const nlohmann::json& document, bool pretty) {
    nlohmann::json copy = document;
    whole_reals_to_integers(copy);
    // invalid UTF-8 in a string is replaced rather than thrown
    return copy.dump(pretty ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {

// Deeper documents are refused rather than walked by a recursion that could
// run out of stack.
constexpr int kMaxJsonDepth = 512;

Value from_json(const nlohmann::json& document, int depth) {
    using Type = nlohmann::json::value_t;
    if (depth > kMaxJsonDepth) {
        throw Error("json_parse: a document nested deeper than " + std::to_string(kMaxJsonDepth));
    }
    switch (document.type()) {
    case Type::object: {
        Value s = Value::make_struct();
        for (const auto& [name, member] : document.items()) {
            s.set(name, from_json(member, depth + 1));
        }
        return s;
    }
    case Type::array: {
        ValueArray items;
        items.reserve(document.size());
        for (const auto& item : document) {
            items.push_back(from_json(item, depth + 1));
        }
        return Value::array(std::move(items));
    }
    case Type::string: return Value(document.get<std::string>());
    case Type::boolean: return Value(document.get<bool>() ? 1.0 : 0.0);
    case Type::number_integer:
    case Type::number_unsigned:
    case Type::number_float: return Value(document.get<double>());
    default: return Value(pointer_null);
    }
}

nlohmann::json to_json(const Value& value, int depth) {
    if (depth > kMaxJsonDepth) {
        throw Error("json_stringify: values nested deeper than " + std::to_string(kMaxJsonDepth));
    }
    switch (value.kind()) {
    case Value::Kind::Real: return value.as_real();
    case Value::Kind::Int64: return value.as_int64();
    case Value::Kind::Bool: return value.as_bool();
    case Value::Kind::String: return value.as_string();
    case Value::Kind::Array: {
        nlohmann::json items = nlohmann::json::array();
        for (const Value& item : *value.as_array()) {
            items.push_back(to_json(item, depth + 1));
        }
        return items;
    }
    case Value::Kind::Struct: {
        nlohmann::json members = nlohmann::json::object();
        for (const auto& [name, member] : *value.as_struct()) {
            members[name] = to_json(member, depth + 1);
        }
        return members;
    }
    case Value::Kind::Undefined:
    case Value::Kind::Pointer: return nullptr;
    default: throw Error(std::string("json_stringify: a ") + value.type_name() + " has no JSON form");
    }
}

} // namespace

Value json_to_value(const nlohmann::json& document) { return from_json(document, 0); }
nlohmann::json value_to_json(const Value& value) { return to_json(value, 0); }

} // namespace gm
