#include "other_file_system_dir.hpp"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace qirno_test {

namespace {

constexpr const char* shared_memory = "/dev/shm";

// Whether the shared-memory folder is one to write in, on another file
// system than the temporary folder's.
bool shared_memory_is_elsewhere() {
    struct stat here {};
    struct stat shared {};
    return ::stat(std::filesystem::temp_directory_path().c_str(), &here) == 0 && ::stat(shared_memory, &shared) == 0 &&
           S_ISDIR(shared.st_mode) && ::access(shared_memory, W_OK | X_OK) == 0 && here.st_dev != shared.st_dev;
}

} // namespace

OtherFileSystemDir::OtherFileSystemDir()
    : other_(shared_memory_is_elsewhere()), dir_(other_ ? TempDir(shared_memory) : TempDir()) {}

} // namespace qirno_test
