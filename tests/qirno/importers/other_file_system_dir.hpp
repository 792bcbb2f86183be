#pragma once

// A fresh folder on another file system than the temporary folder's (the
// shared-memory one), where a rename from the temporary folder cannot reach;
// where the machine has none, a fresh folder beside the others. Removed with
// everything in it when the object goes.

#include <string>

namespace qirno_test {

class OtherFileSystemDir {
public:
    OtherFileSystemDir();
    ~OtherFileSystemDir();
    OtherFileSystemDir(const OtherFileSystemDir&) = delete;
    OtherFileSystemDir& operator=(const OtherFileSystemDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Whether the folder is on another file system indeed.
    bool other() const { return other_; }

private:
    std::string path_;
    bool other_ = false;
};

} // namespace qirno_test
