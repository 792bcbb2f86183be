#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/sprite.hpp"

namespace gm {

// One asset of the game data: its kind ("shader", "sprite", "font", ...),
// its asset index within the kind, its name and its files, relative to the
// data folder.
struct AssetEntry {
    std::string kind;
    int index = -1;
    std::string name;
    std::vector<std::string> files;
    double size = 0.0; // fonts: the size in pixels
    // Shaders: names defined (#define NAME) at the top of both stages, so
    // that programs of one source differ by what they switch on.
    std::vector<std::string> defines;
    // Sprites: the frames side by side in the image, and the origin.
    int frames = 1;
    int xorigin = 0;
    int yorigin = 0;
    // Where the entry came from: a manifest file, or the code that
    // registered it; errors name it.
    std::string source;
    // Built-in images made in code rather than read from a file.
    std::function<detail::SpriteImage()> image;
};

// The data folder: $QIRNO_DATA_DIR when set, else Data/ in the running
// program's own folder (where the build copies data/). A gm::Error naming the
// places looked in when there is none.
std::string data_directory();
// The file a game path "Data/..." names in the data folder, whatever that
// folder is called, as an absolute path; any other path as it is.
std::string data_file(const std::string& path);

// The largest asset index any kind takes: an index is a table slot, so a
// larger one is a typing error, not a real asset.
inline constexpr std::int64_t asset_index_max = 65535;

// Adds a game's own manifest on top of the library's and the data folder's
// assets.json (a path as given, relative to the working folder), until
// engine_shutdown(), which forgets every manifest and registration. Every entry
// is checked as the others are, and an index that another entry already uses
// for its kind is refused naming both: a gm::Error, and nothing is added.
// Adding the same file twice adds it once.
void asset_manifest_add(const std::string& path);

// Adds one asset from code (a folder's built-in images). Registering the same
// kind, index and name again changes nothing, so a restart may repeat it; any
// other entry at a kind and index already in use is a gm::Error naming both.
void asset_register(AssetEntry entry);

namespace detail {

// Every asset: those registered in code, the library's manifests, the data
// folder's assets.json and the manifests added on top, read on first use and
// again after a change. A manifest is {"assets": [{"kind": ..., "index": ...,
// "name": ..., "files": [...], "size": ..., "frames": ..., "xorigin": ...,
// "yorigin": ..., "defines": [...]}, ...]}; a missing, unreadable or
// malformed one, an index out of range, a second entry at a kind and index, a
// define that is not a plain identifier, or a file name that leaves the data
// folder is a gm::Error naming the manifest,
// the entry and the fault.
const std::vector<AssetEntry>& asset_manifest();
// The entries of one kind.
std::vector<AssetEntry> asset_manifest_of_kind(const std::string& kind);
// The entry of a kind at an index, or null.
const AssetEntry* asset_find(const std::string& kind, std::int64_t index);

// The entry registered in code at a kind and index, or null; reads no file,
// so built-in images work without a data folder.
const AssetEntry* asset_registered(const std::string& kind, std::int64_t index);

// Names a library manifest, relative to the data folder, read with the
// others on first use (so a start-up that names one reads no file). Naming
// one twice names it once.
void asset_manifest_add_library(const std::string& relative);

// Reads another manifest in place of every manifest file (tests); the
// assets registered in code stay. A refused one changes nothing.
void asset_manifest_load(const std::string& path);
// Back to the library's manifests and the data folder's assets.json.
void asset_manifest_reset();

} // namespace detail

} // namespace gm
