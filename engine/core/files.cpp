/*
 * Resolves paths against the working directory, asks the filesystem about files and folders, and
 * takes file names apart as plain text. The filesystem calls use the std::error_code overloads, so
 * a missing or locked path comes back as false instead of an exception. The name functions never
 * touch the disk and rest on two helpers that find where the name and its extension start.
 */
#include "engine/core/files.hpp"

#include "engine/core/file_io.hpp"
#include "engine/core/regular_file.hpp"
#include "engine/core/replacing_file.hpp"
#include "engine/core/strings.hpp"

#include <filesystem>

namespace fs = std::filesystem;

namespace gm {

namespace detail {

std::string resolve_path(const std::string& path) {
    // An empty path stays empty; joined, it would name the working directory itself. The join adds
    // no separator, so working_directory() has to end with one.
    if (path.empty() || fs::path(path).is_absolute()) {
        return path;
    }
    return working_directory() + path;
}

bool read_file(const std::string& path, std::vector<std::uint8_t>& bytes, std::int64_t maxBytes) {
    return read_resolved_file(resolve_path(path), bytes, maxBytes);
}

bool read_file_within(const std::string& path, std::vector<std::uint8_t>& bytes, std::uintmax_t maxBytes) {
    // The reason for a refusal is dropped here; callers only learn that the read failed.
    return read_regular_file_within(resolve_path(path), bytes, maxBytes) == ReadFault::none;
}

bool write_file(const std::string& path, const std::uint8_t* data, std::size_t size) {
    return write_resolved_file(resolve_path(path), data, size);
}

bool read_resolved_file(const std::string& full, std::vector<std::uint8_t>& bytes, std::int64_t maxBytes) {
    return read_regular_file(full, bytes, maxBytes) == ReadFault::none;
}

bool write_resolved_file(const std::string& full, const std::uint8_t* data, std::size_t size) {
    return replace_file(full, data, size);
}

} // namespace detail

bool file_exists(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::is_regular_file(detail::resolve_path(path), error);
}

bool file_delete(const std::string& path) {
    // fs::remove also deletes an empty folder, so anything but a regular file is turned away
    // first.
    if (!file_exists(path)) {
        return false;
    }
    std::error_code error;
    return fs::remove(detail::resolve_path(path), error);
}

bool file_copy(const std::string& src, const std::string& dest) {
    if (!file_exists(src)) {
        return false;
    }
    std::error_code error;
    // Without overwrite_existing, a dest that is already there would be an error.
    fs::copy_file(detail::resolve_path(src), detail::resolve_path(dest), fs::copy_options::overwrite_existing, error);
    return !error;
}

bool file_rename(const std::string& from, const std::string& to) {
    // fs::rename would move a folder as well; this keeps the call to regular files.
    if (!file_exists(from)) {
        return false;
    }
    std::error_code error;
    fs::rename(detail::resolve_path(from), detail::resolve_path(to), error);
    return !error;
}

bool directory_exists(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::is_directory(detail::resolve_path(path), error);
}

bool directory_create(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    std::error_code error;
    fs::create_directories(detail::resolve_path(path), error);
    // create_directories returns false when the folder was already there, so the answer comes from
    // looking again.
    return directory_exists(path);
}

bool directory_destroy(const std::string& path) {
    // remove_all counts a missing path as success and would delete a plain file, so both are
    // refused here. When it fails midway, part of the contents may already be gone.
    if (!directory_exists(path)) {
        return false;
    }
    std::error_code error;
    fs::remove_all(detail::resolve_path(path), error);
    return !error;
}

// ---- file names ---------------------------------------------------------

namespace {

// The index just past the last separator (0 when there is none).
std::size_t name_start(const std::string& path) {
    std::size_t last = path.find_last_of("/\\");
    return last == std::string::npos ? 0 : last + 1;
}

// The index of the extension's dot within path, or npos.
std::size_t ext_start(const std::string& path) {
    std::size_t dot = path.find_last_of('.');
    // A dot before the name belongs to a folder: in "a.b/c" the dot is at 1 and the name starts at
    // 4, so there is no extension. In ".cfg" the whole name is the extension.
    return dot == std::string::npos || dot < name_start(path) ? std::string::npos : dot;
}

} // namespace

std::string filename_path(const std::string& path) { return path.substr(0, name_start(path)); }

std::string filename_dir(const std::string& path) {
    std::size_t start = name_start(path);
    // The test for 0 keeps start - 1 from wrapping round. "/c.png" has start 1 and gives an empty
    // folder.
    return start == 0 ? std::string() : path.substr(0, start - 1);
}

std::string filename_name(const std::string& path) { return path.substr(name_start(path)); }

std::string filename_ext(const std::string& path) {
    std::size_t dot = ext_start(path);
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

std::string filename_change_ext(const std::string& path, const std::string& ext) {
    std::size_t dot = ext_start(path);
    // "a/b.png" with ".gif" gives "a/b.gif"; a name without an extension gets ext appended.
    return (dot == std::string::npos ? path : path.substr(0, dot)) + ext;
}

} // namespace gm
