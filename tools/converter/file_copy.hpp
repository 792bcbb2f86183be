#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Plain file writes for the converter's staged files.

namespace qirno_converter {

// Writes all `size` bytes at `data` to `fd`; false on the first failure.
bool write_all(int fd, const std::uint8_t* data, std::size_t size);

// Copies the file `from` into a new file `to`, with the permissions `mode`,
// flushed to the disk. False, with nothing made at `to`, when `to` is taken,
// its folder takes no new file or the disk takes no more.
bool copy_to_new_file(const std::string& from, const std::string& to, unsigned mode);

} // namespace qirno_converter
