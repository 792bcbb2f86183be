#pragma once

#include <string>

// Copies for the converter's staged files, where a rename cannot reach.

namespace qirno_converter {

// Copies the file `from` into a new file `to`, with the permissions `mode`,
// flushed to the disk. False, with nothing made at `to`, when `to` is taken,
// its folder takes no new file or the disk takes no more.
bool copy_to_new_file(const std::string& from, const std::string& to, unsigned mode);

} // namespace qirno_converter
