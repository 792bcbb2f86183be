#include "tools/converter/staged_output.hpp"

#include "tools/converter/staged_file_names.hpp"

#include "engine/core/replacing_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

namespace qirno_converter {

namespace fs = std::filesystem;

namespace {

bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// The file a target names: a link stays a link, the file it names is replaced.
std::string replaced_path(const std::string& target) {
    std::error_code error;
    if (!fs::is_symlink(target, error))
        return target;
    const fs::path resolved = fs::weakly_canonical(target, error);
    if (error) {
        errno = error.value();
        return {};
    }
    return resolved.string();
}

// True when `path` is missing or a file that may be written over.
bool replaceable(const std::string& path) {
    struct stat old {};
    if (::stat(path.c_str(), &old) != 0)
        return errno == ENOENT;
    if (!S_ISREG(old.st_mode)) {
        // no call failed, so errno says what stands in the way
        errno = S_ISDIR(old.st_mode) ? EISDIR : EEXIST;
        return false;
    }
    return ::access(path.c_str(), W_OK) == 0;
}

// A file the rename cannot reach (a link into another file system) is
// copied over instead, still without loss.
bool put_in_place(const std::string& staged, const std::string& path) {
    if (::rename(staged.c_str(), path.c_str()) == 0)
        return true;
    if (errno != EXDEV)
        return false;
    gm::detail::ReplacingFile file;
    if (!file.open(path))
        return false;
    const int in = ::open(staged.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    std::uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!file.write(chunk, std::size_t(n))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    return ok && file.commit() && ::unlink(staged.c_str()) == 0;
}

} // namespace

StagedOutput::StagedOutput(std::string output) : output_(std::move(output)) {}

StagedOutput::~StagedOutput() {
    for (const Staged& file : staged_) ::unlink(file.path.c_str());
}

bool StagedOutput::write(const std::string& target, const std::uint8_t* data, std::size_t size) {
    const std::string path = staged_file_name(output_, long(::getpid()), staged_.size());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    staged_.push_back({path, target});
    // the replacement keeps the old file's permissions
    struct stat old {};
    const std::string replaced = replaced_path(target);
    if (!replaced.empty() && ::stat(replaced.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);
    bool ok = write_all(fd, data, size) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    return ok;
}

bool StagedOutput::commit(std::string& refused) {
    std::vector<std::string> paths;
    for (const Staged& file : staged_) {
        const std::string path = replaced_path(file.target);
        if (path.empty() || !replaceable(path)) {
            refused = file.target;
            return false;
        }
        paths.push_back(path);
    }
    for (std::size_t k = 0; k < staged_.size(); ++k) {
        if (!put_in_place(staged_[k].path, paths[k])) {
            refused = staged_[k].target;
            // what is in place stays; what is not is removed with the rest
            staged_.erase(staged_.begin(), staged_.begin() + long(k));
            return false;
        }
    }
    staged_.clear();
    // the renames themselves made durable
    const fs::path parent = fs::path(output_).parent_path();
    const int folder = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

} // namespace qirno_converter
