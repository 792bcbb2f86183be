#pragma once

// Whole-file reads and writes shared by the buffer, sprite, text-file and
// async builtins. Paths go through detail::resolve_path.

#include <cstdint>
#include <string>
#include <vector>

namespace gm::detail {

// Reads at most maxBytes (-1: all) from the start of the file; false when
// it cannot be opened or read, or is no regular file (see regular_file.hpp).
bool read_file(const std::string& path, std::vector<std::uint8_t>& bytes, std::int64_t maxBytes = -1);
// Reads the whole file; false as read_file, and for a file of more than
// maxBytes, which is refused by its size before a byte of it is read.
bool read_file_within(const std::string& path, std::vector<std::uint8_t>& bytes, std::uintmax_t maxBytes);
// As read_file, for a path already resolved to an absolute one; touches no
// engine state, so worker threads may call it.
bool read_resolved_file(const std::string& path, std::vector<std::uint8_t>& bytes, std::int64_t maxBytes = -1);
// Replaces the file whole through a temporary file beside it (see
// replacing_file.hpp): false when it cannot be written whole, and the old
// file, if any, is then as it was.
bool write_resolved_file(const std::string& path, const std::uint8_t* data, std::size_t size);
bool write_file(const std::string& path, const std::uint8_t* data, std::size_t size);

} // namespace gm::detail
