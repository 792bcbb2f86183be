/*
 * Checks the paths a conversion is to write and returns the reason for the first that cannot be
 * written, or that is the source file, a file the source names or an earlier target. Each path
 * becomes a key of device and inode, so that different spellings or hard links of one file compare
 * equal.
 */
#include "tools/converter/conversion_targets.hpp"

#include "engine/core/replacing_file.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace qirno_converter {

namespace {

// A file that is there by its device and inode (and no name); one not made
// yet by its folder's and its own name.
struct FileKey {
    dev_t device = 0;
    ino_t inode = 0;
    // Empty for an existing file, so that its hard links match whatever they are called; set for a
    // new one, since all new files of a folder share that folder's device and inode.
    std::string name;

    bool operator==(const FileKey&) const = default;
};

std::string cannot_write(const std::string& target, const std::string& why) {
    return "cannot write " + target + ": " + why;
}

// The file writing `target` replaces or makes; nothing, with `refusal`
// saying why, when it can be neither.
std::optional<FileKey> key_of(const std::string& target, std::string& refusal) {
    const std::string replaced = gm::detail::replaced_file_path(target);
    if (replaced.empty()) {
        refusal = cannot_write(target, std::strerror(errno));
        return std::nullopt;
    }
    struct stat info {};
    if (::stat(replaced.c_str(), &info) == 0) {
        // a device, a FIFO or a folder is never replaced by a file
        if (!S_ISREG(info.st_mode)) {
            // stat succeeded and left no errno to report, so the reason is picked here.
            refusal = cannot_write(target, std::strerror(S_ISDIR(info.st_mode) ? EISDIR : EEXIST));
            return std::nullopt;
        }
        if (::access(replaced.c_str(), W_OK) != 0) {
            refusal = cannot_write(target, std::strerror(errno));
            return std::nullopt;
        }
        return FileKey{info.st_dev, info.st_ino, {}};
    }
    // Only ENOENT lets the target pass as a file still to be made; after another error nothing is
    // known about what is there.
    if (errno != ENOENT) {
        refusal = cannot_write(target, std::strerror(errno));
        return std::nullopt;
    }
    const std::filesystem::path path(replaced);
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : std::string(".");
    struct stat in {};
    // Making a file takes both write and search permission on its folder. Whichever call fails
    // first leaves its reason in errno, as the second is then skipped.
    if (::stat(folder.c_str(), &in) != 0 || ::access(folder.c_str(), W_OK | X_OK) != 0) {
        refusal = cannot_write(target, std::strerror(errno));
        return std::nullopt;
    }
    return FileKey{in.st_dev, in.st_ino, path.filename().string()};
}

} // namespace

std::optional<std::string> refused_target(const std::string& input, const struct stat* source,
                                          const std::vector<SourceFile>& named,
                                          const std::vector<std::string>& targets) {
    std::vector<FileKey> keys;
    for (std::size_t k = 0; k < targets.size(); ++k) {
        std::string refusal;
        const std::optional<FileKey> key = key_of(targets[k], refusal);
        if (!key)
            return refusal;
        // The empty name means that only a target that already exists can match the source.
        if (source != nullptr && *key == FileKey{source->st_dev, source->st_ino, {}})
            return cannot_write(targets[k], "it is the source file " + input);
        for (const SourceFile& file : named) {
            if (*key == FileKey{file.info.st_dev, file.info.st_ino, {}})
                return cannot_write(targets[k], "it is " + file.path + ", which the source file " + input + " names");
        }
        // keys[j] belongs to targets[j], since a key is added only after its target passed every
        // check.
        for (std::size_t j = 0; j < k; ++j) {
            if (keys[j] == *key)
                return cannot_write(targets[k], "it is the same file as " + targets[j]);
        }
        keys.push_back(*key);
    }
    return std::nullopt;
}

} // namespace qirno_converter
