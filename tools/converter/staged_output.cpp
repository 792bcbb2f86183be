/*
 * Writes each file in full under a staged name, then swaps the whole set into place by renames.
 * Each successful open in write() adds an entry to staged_, and commit() takes the entries through
 * two passes: prepare() on every one, which replaces nothing, then the renames, which undo()
 * reverses if one fails. The entries record which names exist on disk at each moment, and the
 * destructor removes those still listed, so an early return needs no clean-up of its own.
 */
#include "tools/converter/staged_output.hpp"

#include "tools/converter/file_copy.hpp"
#include "tools/converter/program_stops.hpp"
#include "tools/converter/staged_file_names.hpp"

#include "engine/core/replacing_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <utility>

namespace qirno_converter {

namespace fs = std::filesystem;

namespace {

std::string folder_of(const std::string& path) {
    // A bare file name has an empty parent: "a.bin" gives ".", which can be joined to a name and
    // synced like any other folder.
    const fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// True when `path` is missing or a file that may be written over; `exists`
// tells which.
bool replaceable(const std::string& path, bool& exists, struct stat& old) {
    exists = ::stat(path.c_str(), &old) == 0;
    if (!exists)
        return errno == ENOENT;
    if (!S_ISREG(old.st_mode)) {
        // no call failed, so errno says what stands in the way
        errno = S_ISDIR(old.st_mode) ? EISDIR : EEXIST;
        return false;
    }
    // A rename needs write permission on the folder, not on the file it replaces, so without this
    // check a read-only file would be replaced.
    return ::access(path.c_str(), W_OK) == 0;
}

int system_rename(const char* from, const char* to) { return std::rename(from, to); }

} // namespace

StagedOutput::StagedOutput(std::string output, Rename rename, SyncFolder sync)
    : output_(std::move(output)), rename_(rename != nullptr ? rename : system_rename),
      sync_(sync != nullptr ? sync : gm::detail::sync_folder) {}

StagedOutput::~StagedOutput() {
    for (const Staged& file : staged_) {
        ::unlink(file.path.c_str());
        if (!file.kept.empty())
            ::unlink(file.kept.c_str());
    }
}

bool StagedOutput::write(const std::string& target, const std::uint8_t* data, std::size_t size) {
    // The number is the entry's index in staged_, which commit passes to prepare again, so a
    // target in the same folder gets the same staged name there.
    const std::string path = staged_file_name(output_, long(::getpid()), staged_.size());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // Listed before any byte is written, so that a file left half written by a full disk is still
    // removed by the destructor.
    staged_.push_back({path, target, {}, {}});
    // the replacement keeps the old file's permissions
    struct stat old {};
    const std::string replaced = gm::detail::replaced_file_path(target);
    if (!replaced.empty() && ::stat(replaced.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);
    bool ok = gm::detail::write_all(fd, data, size) && ::fsync(fd) == 0;
    // The close comes first in the condition so that the descriptor is released even after a
    // failed write.
    ok = ::close(fd) == 0 && ok;
    return ok;
}

bool StagedOutput::prepare(Staged& file, std::size_t number) {
    file.replaced = gm::detail::replaced_file_path(file.target);
    bool exists = false;
    struct stat old {};
    if (file.replaced.empty() || !replaceable(file.replaced, exists, old))
        return false;
    // named after the model file, so that beside it the library knows the
    // staged ones
    const long pid = long(::getpid());
    const std::string folder = folder_of(file.replaced);
    const std::string named = (fs::path(folder) / fs::path(output_).filename()).string();
    const std::string beside = staged_file_name(named, pid, number);
    // a file already beside its target is renamed onto itself, which changes nothing
    if (rename_(file.path.c_str(), beside.c_str()) != 0) {
        struct stat staged {};
        if (errno != EXDEV || ::stat(file.path.c_str(), &staged) != 0 ||
            !copy_to_new_file(file.path, beside, staged.st_mode))
            return false;
        ::unlink(file.path.c_str());
    }
    // From here the destructor must remove the file under its new name.
    file.path = beside;
    if (!exists)
        return true;
    const std::string kept = kept_file_name(named, pid, number);
    // a file system without hard links keeps a copy
    if (::link(file.replaced.c_str(), kept.c_str()) != 0 && !copy_to_new_file(file.replaced, kept, old.st_mode))
        return false;
    file.kept = kept;
    return true;
}

void StagedOutput::undo(std::size_t count) {
    // Counts down without the unsigned index wrapping: a count of 2 visits 1 then 0, and a count
    // of 0 visits nothing.
    for (std::size_t k = count; k-- > 0;) {
        Staged& file = staged_[k];
        // No kept name means that nothing stood at the target before, so putting it back is
        // removing the new file.
        if (file.kept.empty()) {
            ::unlink(file.replaced.c_str());
        } else if (rename_(file.kept.c_str(), file.replaced.c_str()) != 0) {
            // the old file's only name now: not removed here
            file.kept.clear();
        }
    }
}

bool StagedOutput::commit(std::string& refused) {
    hold_stops();
    for (std::size_t k = 0; k < staged_.size(); ++k) {
        if (!prepare(staged_[k], k)) {
            refused = staged_[k].target;
            return false;
        }
    }
    for (std::size_t k = 0; k < staged_.size(); ++k) {
        if (rename_(staged_[k].path.c_str(), staged_[k].replaced.c_str()) != 0) {
            refused = staged_[k].target;
            // The calls in undo may overwrite errno, which the caller reads for the reason of the
            // refusal.
            const int why = errno;
            // Entry k itself replaced nothing: if the third rename fails, k is 2 and entries 1 and
            // 0 are put back.
            undo(k);
            errno = why;
            return false;
        }
    }
    std::set<std::string> folders;
    for (const Staged& file : staged_) {
        if (!file.kept.empty())
            ::unlink(file.kept.c_str());
        folders.insert(folder_of(file.replaced));
    }
    // Every file is in place, so the destructor is left nothing to remove.
    staged_.clear();
    // the renames themselves made durable
    for (const std::string& folder : folders) sync_(folder);
    return true;
}

} // namespace qirno_converter
