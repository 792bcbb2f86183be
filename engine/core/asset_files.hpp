#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gm::detail {

// The most bytes one read of an asset file takes, per use: a manifest names
// small text and media files, and a larger one is a wrong name, not an asset.
inline constexpr std::uintmax_t asset_manifest_bytes_max = 4u << 20;
inline constexpr std::uintmax_t asset_text_bytes_max = 4u << 20;    // shader sources, rooms
inline constexpr std::uintmax_t asset_media_bytes_max = 256u << 20; // sounds, fonts, images

// A file name a manifest may hold: relative, without "." or ".." parts and
// not empty, so that it stays inside the data folder. Gives the fault, or an
// empty string when the name is sound.
std::string asset_file_name_fault(const std::string& name);

// Checks that path is a regular file of at most max_bytes (a gm::Error
// naming what, the path and the fault otherwise) and gives its size.
std::uintmax_t asset_file_check(const std::string& what, const std::string& path, std::uintmax_t max_bytes);

// The bytes of a regular file of at most max_bytes; a gm::Error naming what,
// the path and the fault otherwise.
std::vector<std::uint8_t> asset_file_read(const std::string& what, const std::string& path, std::uintmax_t max_bytes);
std::string asset_file_read_text(const std::string& what, const std::string& path, std::uintmax_t max_bytes);

} // namespace gm::detail
