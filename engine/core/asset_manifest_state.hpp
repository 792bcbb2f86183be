#pragma once

// What the asset registry keeps between calls. It lives in the core state
// (engine/core/core_state.hpp), so engine_shutdown() forgets every manifest
// a game or a library added and every asset registered in code: the next
// run names its own again.

#include "engine/core/asset_manifest.hpp"

#include <optional>
#include <string>
#include <vector>

namespace gm::detail {

struct ManifestState {
    std::vector<AssetEntry> registered;     // from code, in order
    std::vector<std::string> library;       // relative to the data folder
    std::vector<std::string> added;         // the game's, on top
    std::optional<std::string> replacement; // one file in place of every file (tests)
    bool read = false;
    std::vector<AssetEntry> entries; // all of the above, checked
};

} // namespace gm::detail
