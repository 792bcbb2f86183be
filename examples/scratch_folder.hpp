#pragma once

// A folder of the program's own for the files it makes on the way: made
// fresh under the system's temporary folder (TMPDIR, else /tmp) with a name
// no one else holds, so no file of the user's is ever in it, and removed
// with everything in it when the object goes, an exception passing included.

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

class ScratchFolder {
public:
    // `prefix` starts the folder's name, which six random characters end.
    explicit ScratchFolder(const std::string& prefix) {
        const std::filesystem::path parent = std::filesystem::temp_directory_path();
        std::string pattern = (parent / (prefix + "XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            const std::error_code error(errno, std::generic_category());
            throw std::filesystem::filesystem_error("cannot make a scratch folder", parent, error);
        }
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
