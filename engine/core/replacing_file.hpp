#pragma once

// Saving without loss: every file the engine writes goes through here. The
// bytes go to a fresh temporary file in the target's folder, which is
// flushed to the disk and renamed over the target only once every write
// succeeded, so a save that fails part way (a full disk, a file-size limit,
// a folder that refuses new files) leaves the old file exactly as it was.
// Touches no engine state: worker threads use it for asynchronous saves.

#include <cstddef>
#include <cstdint>
#include <string>

namespace gm::detail {

class ReplacingFile {
public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    // Removes the temporary file unless commit() renamed it.
    ~ReplacingFile();

    // Creates the temporary file beside `path` (an absolute or working-folder
    // path, not resolved again). With `keepContents` it starts as a copy of
    // the target, for appending. False when the folder takes no new file or
    // the target cannot be read.
    bool open(const std::string& path, bool keepContents = false);
    // Appends the bytes; a failure is kept, and commit() then fails too.
    bool write(const void* data, std::size_t size);
    // Flushes the temporary file to the disk and renames it over the target.
    // False, with the target untouched, after any failure on the way.
    bool commit();

private:
    void discard();

    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    bool failed_ = false;
};

// The file that saving to `path` replaces: `path` itself or, through a link
// (and a link to a link), the file the last link names, made or not, so a
// link stays a link. Empty when the links go round in a loop or cannot be
// read.
std::string replaced_file_path(const std::string& path);

// The whole file in one go: open, write, commit.
bool replace_file(const std::string& path, const std::uint8_t* data, std::size_t size);

// The steps a save is made of, for other writers that stage their files:
// writes all `size` bytes at `data` to `fd`, false (errno set) on the first
// failure; appends the whole file at `path` to `fd`; makes the renames in
// `folder` durable (a folder that cannot be synced loses nothing the rename
// has not already made visible).
bool write_all(int fd, const std::uint8_t* data, std::size_t size);
bool copy_into(int fd, const std::string& path);
void sync_folder(const std::string& folder);

} // namespace gm::detail
