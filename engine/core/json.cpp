/*
 * Turns JSON text into documents and Values and back, holding each of these paths to
 * json_depth_max levels of nesting. Text is scanned for its bracket depth before the parser sees
 * it, while documents and Values are measured as they are walked, with the outermost one at depth
 * 0. Parse failures and excessive depth are reported as gm::Error. Conversion to Values does not
 * keep every JSON type apart, so a round trip can change booleans and large integers.
 */
#include "engine/core/json.hpp"

#include "engine/core/error.hpp"
#include "engine/core/value.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <utility>
#include <vector>

namespace gm {

namespace {

// The byte at which the text's brackets first nest past the bound, or npos.
// Brackets inside strings do not count; text that is not JSON may pass here
// and is refused by the parser.
std::size_t too_deep_at(const std::string& text) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets after it still do not count.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > json_depth_max)
                return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A stray closing bracket must not take depth below 0, or later brackets could nest
            // past the bound unnoticed.
            --depth;
        }
    }
    return std::string::npos;
}

} // namespace

nlohmann::json json_parse_text(const std::string& what, const std::string& text) {
    // Scanning first means no document deeper than the bound is built, and the message can name
    // the byte.
    if (const std::size_t at = too_deep_at(text); at != std::string::npos)
        throw Error(what + " nests arrays and objects deeper than " + std::to_string(json_depth_max) + " (at byte " +
                    std::to_string(at) + ")");
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // Library exceptions are rethrown as Error, with what telling the reader which text was at
        // fault.
        throw Error(what + " is not valid JSON: " + e.what());
    }
}

nlohmann::json json_parse(const std::string& text) { return json_parse_text("json_parse: the text", text); }

std::string json_excerpt(const nlohmann::json& value) {
    constexpr std::size_t most = 40;
    // Arrays and objects are described by their size alone, so a large one is never written out
    // just for a message.
    if (value.is_structured()) {
        const bool one = value.size() == 1;
        return value.is_array() ? "an array of " + std::to_string(value.size()) + (one ? " item" : " items")
                                : "an object of " + std::to_string(value.size()) + (one ? " member" : " members");
    }
    // invalid UTF-8 in a string is replaced rather than thrown
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text.size() > most) {
        // cut at a character's start, so that the message stays valid UTF-8
        std::size_t cut = most;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        // The limit counts bytes. If a two-byte character sits at bytes 39 and 40, cut moves back
        // from 40 to 39 and the whole character is dropped.
        text = text.substr(0, cut) + "...";
    }
    return text;
}

namespace {

[[noreturn]] void too_deep(const char* function) {
    throw Error(std::string(function) + ": a document nested deeper than " + std::to_string(json_depth_max));
}

// Walks the document with a stack of its own, so that any depth the parser
// accepts is measured without recursion.
void refuse_deep_documents(const char* function, const nlohmann::json& document) {
    std::vector<std::pair<const nlohmann::json*, int>> pending{{&document, 0}};
    while (!pending.empty()) {
        // Taken as copies, since pop_back destroys the entry and emplace_back may move the stack's
        // storage. The node pointers stay good because the document is not changed during the
        // walk.
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (depth > json_depth_max) {
            too_deep(function);
        }
        if (node->is_structured()) {
            for (const auto& child : *node) {
                pending.emplace_back(&child, depth + 1);
            }
        }
    }
}

// The engine writes reals holding whole numbers without a fraction.
void whole_reals_to_integers(nlohmann::json& node) {
    if (node.is_number_float()) {
        double v = node.get<double>();
        // Below 2^53 in size, a whole double converts to int64 exactly. So 3.0 becomes 3 and -0.0
        // becomes 0, while 2.5, 1e300, infinities and NaN stay reals.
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
    // the copy and the writer below both recurse
    refuse_deep_documents("json_stringify", document);
    // The rewrite works in place, so it is done on a copy and the caller's document keeps its
    // reals.
    nlohmann::json copy = document;
    whole_reals_to_integers(copy);
    // invalid UTF-8 in a string is replaced rather than thrown
    return copy.dump(pretty ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {

Value from_json(const nlohmann::json& document, int depth) {
    using Type = nlohmann::json::value_t;
    // A scalar inside json_depth_max brackets has exactly that depth, so text that passed
    // too_deep_at passes here too. The check matters for documents built in other ways.
    if (depth > json_depth_max) {
        too_deep("json_parse");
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
    // Booleans become the reals 1 and 0, so value_to_json later writes them as numbers, not as
    // true and false.
    case Type::boolean: return Value(document.get<bool>() ? 1.0 : 0.0);
    case Type::number_integer:
    case Type::number_unsigned:
    // Integers become doubles as well, and lose exactness beyond 2^53: 9007199254740993 reads as
    // 9007199254740992.
    case Type::number_float: return Value(document.get<double>());
    default: return Value(pointer_null);
    }
}

nlohmann::json to_json(const Value& value, int depth) {
    // This also ends the recursion, with an Error, for an array or struct that contains itself.
    if (depth > json_depth_max) {
        throw Error("json_stringify: values nested deeper than " + std::to_string(json_depth_max));
    }
    switch (value.kind()) {
    case Value::Kind::Real: return value.as_real();
    // Kept as an integer, so an int64 beyond 2^53 is written with all its digits.
    case Value::Kind::Int64: return value.as_int64();
    case Value::Kind::Bool: return value.as_bool();
    case Value::Kind::String: return value.as_string();
    case Value::Kind::Array: {
        // Made an array explicitly: a default json is null, and an empty array would come out as
        // null instead of [].
        nlohmann::json items = nlohmann::json::array();
        for (const Value& item : *value.as_array()) {
            items.push_back(to_json(item, depth + 1));
        }
        return items;
    }
    case Value::Kind::Struct: {
        nlohmann::json members = nlohmann::json::object();
        for (const auto& [name, member] : *value.as_struct()) {
            // nlohmann's default object sorts its members by name, so the struct's own order is
            // not kept.
            members[name] = to_json(member, depth + 1);
        }
        return members;
    }
    // Undefined and pointer values both become null, which from_json reads back as pointer_null.
    case Value::Kind::Undefined:
    case Value::Kind::Pointer: return nullptr;
    default: throw Error(std::string("json_stringify: a ") + value.type_name() + " has no JSON form");
    }
}

} // namespace

Value json_to_value(const nlohmann::json& document) { return from_json(document, 0); }
nlohmann::json value_to_json(const Value& value) { return to_json(value, 0); }

} // namespace gm
