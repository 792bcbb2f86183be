#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <span>
#include <string>

// The document of a JSON text file. The text is read line by line, each line
// followed by "\n" (a CRLF line loses its "\r"), then parsed. A file that
// cannot be opened, or whose text is not valid JSON (an empty file included,
// and text holding a 0 byte anywhere), throws a QIRNO_Exception naming the
// file. Callers that read the document
// include nlohmann's full header; this one keeps to the declarations.
nlohmann::json qirno_json_load(const std::string& file);

namespace qirno::detail {

// The document of a JSON file's bytes, read already by the caller (so that a
// digest checked on them is the digest of what is parsed), with the lines
// and the faults of qirno_json_load; `file` names the file in the faults.
nlohmann::json qirno_json_parse_file_bytes(std::span<const std::uint8_t> bytes, const std::string& file);

} // namespace qirno::detail
