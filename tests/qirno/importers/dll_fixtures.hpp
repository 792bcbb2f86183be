#pragma once

// Runs a test against a data folder of its own: QIRNO_DATA_DIR points at a
// fresh folder, the converter's definitions and support answer start anew,
// and the operating system is the one given. Everything is put back after.

#include "support/temp_dir.hpp"

#include <optional>
#include <string>

namespace qirno_test {

class DataDirScope {
public:
    // No folder: the build's data folder, with the real converter library.
    explicit DataDirScope(bool ownFolder, std::optional<int> os = std::nullopt);
    ~DataDirScope();
    DataDirScope(const DataDirScope&) = delete;
    DataDirScope& operator=(const DataDirScope&) = delete;

    // Writes a file at `relative` inside the data folder; returns its path.
    std::string put(const std::string& relative, const std::string& contents) const;
    // Copies a file into the data folder.
    void copy(const std::string& from, const std::string& relative) const;

private:
    TempDir dir_;
    std::optional<std::string> oldDataDir_;
    int oldOs_;
};

// Sets every converter option back to its default.
void reset_converter_options();

} // namespace qirno_test
