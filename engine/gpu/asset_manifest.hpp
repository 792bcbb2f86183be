#pragma once

#include <string>
#include <vector>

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
};

// The data folder: $QIRNO_DATA_DIR when set, else Data/ in the running
// program's own folder (where the build copies data/). A gm::Error naming the
// places looked in when there is none.
std::string data_directory();

namespace detail {

// The entries of <data folder>/assets.json, read on first use. The file is
// {"assets": [{"kind": ..., "index": ..., "name": ..., "files": [...]}, ...]};
// a missing file gives no entries, a malformed one a gm::Error naming the
// file and the fault.
const std::vector<AssetEntry>& asset_manifest();
// The entries of one kind.
std::vector<AssetEntry> asset_manifest_of_kind(const std::string& kind);
// Reads another manifest in place of the current one (tests).
void asset_manifest_load(const std::string& path);

} // namespace detail

} // namespace gm
