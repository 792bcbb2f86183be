#pragma once

// A fresh folder on another file system than the temporary folder's (the
// shared-memory one), where a rename from the temporary folder cannot reach;
// where the machine has none, a fresh folder beside the others. Removed with
// everything in it when the object goes.

#include "support/temp_dir.hpp"

#include <string>

namespace qirno_test {

class OtherFileSystemDir {
public:
    OtherFileSystemDir();

    const std::string& path() const { return dir_.path(); }
    std::string file(const std::string& name) const { return dir_.file(name); }
    // Whether the folder is on another file system indeed.
    bool other() const { return other_; }

private:
    bool other_;
    TempDir dir_;
};

} // namespace qirno_test
