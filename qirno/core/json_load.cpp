#include "qirno/core/json_load.hpp"

#include "qirno/core/exception.hpp"

#include "engine/core/buffer.hpp"
#include "engine/core/error.hpp"
#include "engine/core/json.hpp"

#include <nlohmann/json.hpp>

nlohmann::json qirno_json_load(const std::string& file) {
    gm::UniqueBuffer bytes;
    try {
        bytes.reset(gm::buffer_load(file));
    } catch (const gm::Error& e) {
        // a file past the size a buffer may hold
        throw QIRNO_Exception("Could not read JSON file \"" + file + "\": " + e.what());
    }
    if (bytes.is_none()) {
        throw QIRNO_Exception("Could not open JSON file \"" + file + "\"!");
    }
    return qirno::detail::qirno_json_parse_file_bytes(gm::buffer_get_bytes(bytes.get()), file);
}

namespace qirno::detail {

nlohmann::json qirno_json_parse_file_bytes(std::span<const std::uint8_t> bytes, const std::string& file) {
    // the lines as the engine's text files read them: each up to its "\n",
    // without a "\r" just before it, and given a "\n" of its own
    std::string text;
    text.reserve(bytes.size() + 1);
    std::size_t position = 0;
    while (position < bytes.size()) {
        std::size_t end = position;
        while (end < bytes.size() && bytes[end] != '\n') ++end;
        std::size_t lineEnd = end;
        if (lineEnd > position && bytes[lineEnd - 1] == '\r')
            --lineEnd;
        text.append(reinterpret_cast<const char*>(bytes.data()) + position, lineEnd - position);
        text += '\n';
        position = end < bytes.size() ? end + 1 : end;
    }
    // the parser takes a 0 byte for the end of the text and would drop
    // whatever follows it unread
    if (const std::size_t zero = text.find('\0'); zero != std::string::npos) {
        throw QIRNO_Exception("Invalid JSON in file \"" + file + "\": a 0 byte at offset " + std::to_string(zero) +
                              "!");
    }
    try {
        return gm::json_parse(text);
    } catch (const gm::Error& e) {
        throw QIRNO_Exception("Invalid JSON in file \"" + file + "\": " + e.what());
    }
}

} // namespace qirno::detail
