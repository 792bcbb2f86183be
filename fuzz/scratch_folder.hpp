#pragma once

// A folder of this process's own under the temporary folder, for a target's
// files: named by the prefix of the first call and made then, removed with
// all it holds when the process exits. A folder that cannot be made aborts,
// as a target's fault does.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

inline const std::filesystem::path& fuzz_scratch_folder(const char* prefix) {
    // never destroyed, so that the exit handler can still read it
    static const std::filesystem::path& path = *new std::filesystem::path([prefix] {
        std::error_code error;
        const auto dir = std::filesystem::temp_directory_path(error) /
                         (std::string(prefix) + std::to_string(static_cast<long long>(::getpid())));
        std::filesystem::create_directories(dir, error);
        if (error)
            std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(fuzz_scratch_folder(""), ignored);
        });
        return dir;
    }());
    return path;
}
