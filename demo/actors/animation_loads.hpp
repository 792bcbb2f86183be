#pragma once

// Loading the characters' animations through the game's resource manager.

#include <memory>

#include "qirno.hpp"

namespace demo {

// The animation at `path`, loading in the background; `callback` runs once
// the load ends, after a load that failed is said on the log.
std::shared_ptr<QIRNO_Animation> load_animation(const char* path, QIRNO_LoadCallback callback = {});

// The animation a finished load gave, or null when it failed or gave
// something else.
std::shared_ptr<QIRNO_Animation> loaded_animation(const QIRNO_Exception* error, const QIRNO_LoadResult& result);

} // namespace demo
