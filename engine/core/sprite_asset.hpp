#pragma once

// Sprites by the game data's asset index: a game refers to its images by the
// index its manifest gives them (engine/core/asset_manifest.hpp).

#include <cstdint>

#include "engine/core/sprite.hpp"

namespace gm {

// The sprite of sprite asset `index`. Made on first use, from the image a
// folder registered in code or else from the entry's first file in the data
// folder, cut into the entry's frames with its origin, and the same sprite on
// every later call until engine_shutdown. An index with no sprite entry, or
// a file that is missing or cannot be decoded, is a gm::Error naming the
// index and the path; nothing is kept then, so a later call tries again.
Sprite sprite_asset(std::int64_t index);

} // namespace gm
