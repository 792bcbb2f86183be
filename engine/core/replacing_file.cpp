/*
 * Stages a save in a temporary file beside the target and swaps it in by rename. The calls run
 * open, then write as often as needed, then commit; a failed write is remembered in failed_, so
 * commit refuses. An object that never commits removes its temporary file through discard(), which
 * open, commit and the destructor share. The target is settled once in open, after following
 * links, and both the temporary name and the rename are based on it.
 */
#include "engine/core/replacing_file.hpp"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace gm::detail {

bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false; // EFBIG, ENOSPC, EIO, ...
        }
        // write may take fewer bytes than asked, as when a disk fills up, so the loop goes on from
        // where it stopped.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool copy_into(int fd, const std::string& path) {
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return false;
    }
    std::uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // 0 is the end of the file and a success; a negative count is a read error.
            ok = n == 0;
            break;
        }
        if (!write_all(fd, chunk, static_cast<std::size_t>(n))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    return ok;
}

// A rename changes the folder's entries, not the file, so the folder needs its own fsync to make
// it last through a power cut.
void sync_folder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

ReplacingFile::~ReplacingFile() { discard(); }

bool ReplacingFile::open(const std::string& path, bool keepContents) {
    // Reopening drops whatever an earlier open staged and did not commit.
    discard();
    failed_ = false;
    if (path.empty()) {
        return false;
    }
    // a link stays a link: the file it names is the one replaced
    target_ = replaced_file_path(path);
    if (target_.empty()) {
        return false;
    }
    struct stat old {};
    const bool exists = ::stat(target_.c_str(), &old) == 0;
    // a file that could not be written in place is not replaced either
    if (exists && (!S_ISREG(old.st_mode) || ::access(target_.c_str(), W_OK) != 0)) {
        return false;
    }
    const fs::path target(target_);
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
    // unique per process and thread, and short enough for any file name's
    // folder entry; a stale name left by a crash is skipped
    const std::string stem = folder + "/." + target.filename().string().substr(0, 128) + "." +
                             std::to_string(::getpid()) + "." +
                             std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()) % 1000000007u);
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        const std::string name = stem + "." + std::to_string(attempt) + ".tmp";
        // O_EXCL makes the open fail with EEXIST if the name is taken, so another file is never
        // overwritten; the loop then tries the next number, up to 100 names.
        fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            temporary_ = name;
        } else if (errno != EEXIST) {
            return false;
        }
    }
    if (fd_ < 0) {
        return false;
    }
    // the replacement keeps the old file's permissions
    if (exists) {
        ::fchmod(fd_, old.st_mode & 07777);
    }
    // With no old file there is nothing to copy, and appending starts from an empty file.
    if (keepContents && exists && !copy_into(fd_, target_)) {
        discard();
        return false;
    }
    return true;
}

bool ReplacingFile::write(const void* data, std::size_t size) {
    if (fd_ < 0 || failed_) {
        failed_ = true;
        return false;
    }
    if (!write_all(fd_, static_cast<const std::uint8_t*>(data), size)) {
        failed_ = true;
    }
    return !failed_;
}

bool ReplacingFile::commit() {
    if (fd_ < 0) {
        return false;
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    bool ok = !failed_ && ::fsync(fd_) == 0;
    // close stands first in the condition so that it runs even when the flush failed.
    ok = ::close(fd_) == 0 && ok;
    // Cleared before discard() can run, which would otherwise close the same number twice.
    fd_ = -1;
    if (!ok || ::rename(temporary_.c_str(), target_.c_str()) != 0) {
        discard();
        return false;
    }
    // The temporary name no longer exists; clearing it keeps the destructor from unlinking it.
    temporary_.clear();
    const fs::path target(target_);
    sync_folder(target.has_parent_path() ? target.parent_path().string() : std::string("."));
    return true;
}

void ReplacingFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

std::string replaced_file_path(const std::string& path) {
    fs::path at(path);
    int followed = 0;
    // each link read by hand: resolving the whole path would stop at a link
    // whose file is not made yet and give the link itself
    struct stat info {};
    for (; ::lstat(at.c_str(), &info) == 0 && S_ISLNK(info.st_mode); ++followed) {
        // the kernel's own bound on the links of one lookup
        if (followed == 40) {
            errno = ELOOP;
            return std::string();
        }
        std::error_code error;
        const fs::path named = fs::read_symlink(at, error);
        if (error) {
            errno = error.value();
            return std::string();
        }
        // A relative link counts from the folder that holds it: "/a/link" naming "b/c" leads to
        // "/a/b/c".
        at = named.is_absolute() ? named : at.parent_path() / named;
    }
    // A path that is no link keeps its exact spelling.
    if (followed == 0) {
        return path;
    }
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(at, error);
    if (error) {
        errno = error.value();
        return std::string();
    }
    return resolved.string();
}

bool replace_file(const std::string& path, const std::uint8_t* data, std::size_t size) {
    ReplacingFile file;
    // When a step fails, the later ones are skipped and file's destructor removes the temporary.
    return file.open(path) && file.write(data, size) && file.commit();
}

} // namespace gm::detail
