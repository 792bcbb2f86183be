#include "other_file_system_dir.hpp"

#include <filesystem>
#include <stdexcept>
#include <stdlib.h>
#include <sys/stat.h>

namespace qirno_test {

namespace fs = std::filesystem;

OtherFileSystemDir::OtherFileSystemDir() {
    const std::string temporary = fs::temp_directory_path().string();
    struct stat here {};
    struct stat shared {};
    other_ = ::stat(temporary.c_str(), &here) == 0 && ::stat("/dev/shm", &shared) == 0 && S_ISDIR(shared.st_mode) &&
             here.st_dev != shared.st_dev;
    std::string pattern = "/dev/shm/qirno-test-XXXXXX";
    if (!other_ || mkdtemp(pattern.data()) == nullptr) {
        other_ = false;
        pattern = temporary + "/qirno-test-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder from " + pattern);
    }
    path_ = pattern;
}

OtherFileSystemDir::~OtherFileSystemDir() {
    std::error_code error;
    fs::remove_all(path_, error);
}

} // namespace qirno_test
