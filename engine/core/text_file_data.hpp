#pragma once

// What one open text file holds: the store behind a gm::TextFile handle.

#include <cstddef>
#include <memory>
#include <string>

namespace gm::detail {

class ReplacingFile;

// A file open for reading is held whole in memory. One open for writing
// writes a temporary file that replaces the old one when it is closed, so
// the old file survives a write that fails; text gathers in `text` first and
// goes out in large pieces. A file never closed is replaced when the data
// goes.
struct TextFileData {
    bool reading = true;
    std::string text;
    std::size_t position = 0; // into text
    std::unique_ptr<ReplacingFile> out;

    // out of line, so that only text_file.cpp needs ReplacingFile whole
    TextFileData();
    TextFileData(TextFileData&&) noexcept;
    TextFileData& operator=(TextFileData&&) noexcept;
    ~TextFileData();
};

} // namespace gm::detail
