/*
 * Stands between asset names and the disk: a name is judged as text before it is joined to a
 * folder, and a file is judged by its type and size before its bytes are taken. asset_file_check
 * looks at the path only, so its answer holds for that moment. asset_file_read does not lean on
 * it, but tests the file it has opened and then the bytes it got. A name's fault is returned as
 * text for the caller's message, while file faults are thrown.
 */
#include "engine/core/asset_files.hpp"

#include <cstdint>
#include <filesystem>

#include "engine/core/error.hpp"
#include "engine/core/regular_file.hpp"

namespace gm::detail {

std::string asset_file_name_fault(const std::string& name) {
    if (name.empty())
        return "an empty file name";
    const std::filesystem::path path(name);
    // On Windows "C:x" has a root name and "\x" a root directory without either being absolute,
    // hence the two further tests.
    if (path.is_absolute() || path.has_root_name() || path.has_root_directory())
        return "the absolute file name \"" + name + "\" (files lie in the data folder)";
    // Whole parts are compared, so "a..b/c" passes, while "a/../b" is refused although it would
    // end up inside.
    for (const auto& part : path)
        if (part == ".." || part == ".")
            return "the file name \"" + name + "\", which leaves the data folder";
    return {};
}

std::uintmax_t asset_file_check(const std::string& what, const std::string& path, std::uintmax_t max_bytes) {
    std::error_code error;
    // This follows symbolic links, so a link to a regular file passes.
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status))
        throw Error(what + " " + path + " cannot be opened: it does not exist");
    if (!std::filesystem::is_regular_file(status))
        throw Error(what + " " + path + " cannot be opened: it is not a regular file");
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        throw Error(what + " " + path + " cannot be read: " + error.message());
    if (size > max_bytes)
        throw Error(what + " " + path + " holds " + std::to_string(size) + " bytes, more than the " +
                    std::to_string(max_bytes) + " a read takes");
    return size;
}

std::vector<std::uint8_t> asset_file_read(const std::string& what, const std::string& path, std::uintmax_t max_bytes) {
    RegularFile file(path);
    if (file.fault() == ReadFault::missing || file.fault() == ReadFault::not_regular)
        throw Error(what + " " + path + " cannot be opened: it " + read_fault_text(file.fault()));
    if (!file.is_open())
        throw Error(what + " " + path + " cannot be opened");
    if (file.size() > max_bytes)
        throw Error(what + " " + path + " holds " + std::to_string(file.size()) + " bytes, more than the " +
                    std::to_string(max_bytes) + " a read takes");
    // read at most one byte past the cap, so a file that grows after the
    // check is still refused rather than read without end
    std::vector<std::uint8_t> bytes;
    // With a cap of 100, up to 101 bytes are asked for, and the 101st trips the size test below.
    // At UINTMAX_MAX the extra one would wrap to 0, and no size can exceed that cap anyway.
    const ReadFault fault = read_open_regular_file(file, bytes, max_bytes == UINTMAX_MAX ? max_bytes : max_bytes + 1);
    if (fault == ReadFault::too_large)
        throw Error(what + " " + path + " cannot be read: its bytes do not fit in memory");
    if (fault != ReadFault::none)
        throw Error(what + " " + path + " cannot be read");
    if (bytes.size() > max_bytes)
        throw Error(what + " " + path + " holds more than the " + std::to_string(max_bytes) + " bytes a read takes");
    return bytes;
}

std::string asset_file_read_text(const std::string& what, const std::string& path, std::uintmax_t max_bytes) {
    const std::vector<std::uint8_t> bytes = asset_file_read(what, path, max_bytes);
    // The bytes are taken over unchanged, zero bytes included; no encoding is checked.
    return std::string(bytes.begin(), bytes.end());
}

} // namespace gm::detail
