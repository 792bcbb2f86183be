#pragma once

#include <cstddef>
#include <vector>

#include "engine/audio/audio_state.hpp"

namespace gm::detail {

// Where a new voice of `priority` goes in `voices` (in the order they
// started) with `channel_num` voices in all: voices.size() while one is
// free; else the index of the voice it takes over, the oldest of the lowest
// priority, when that priority is not above the new one; else -1 (refused).
std::ptrdiff_t voice_pool_choose(const std::vector<Voice>& voices, int channel_num, double priority);

} // namespace gm::detail
