#pragma once

// What one open text file holds: the store behind a gm::TextFile handle.

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>

namespace gm::detail {

// A file open for reading is held whole in memory; one open for writing
// keeps its stream, which is flushed and closed when the data goes.
struct TextFileData {
    bool reading = true;
    std::string text;
    std::size_t position = 0; // into text
    std::unique_ptr<std::ofstream> out;

    // out of line, so that only text_file.cpp needs the whole of <fstream>
    TextFileData();
    TextFileData(TextFileData&&) noexcept;
    TextFileData& operator=(TextFileData&&) noexcept;
    ~TextFileData();
};

} // namespace gm::detail
