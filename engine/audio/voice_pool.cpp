#include "engine/audio/voice_pool.hpp"

namespace gm::detail {

std::ptrdiff_t voice_pool_choose(const std::vector<Voice>& voices, int channel_num, double priority) {
    if (voices.size() < static_cast<std::size_t>(channel_num))
        return static_cast<std::ptrdiff_t>(voices.size());
    std::ptrdiff_t lowest = -1;
    // strictly lower only, so that among equals the first (oldest) is kept
    for (std::size_t i = 0; i < voices.size(); ++i)
        if (lowest < 0 || voices[i].priority < voices[static_cast<std::size_t>(lowest)].priority)
            lowest = static_cast<std::ptrdiff_t>(i);
    if (lowest < 0 || voices[static_cast<std::size_t>(lowest)].priority > priority)
        return -1;
    return lowest;
}

} // namespace gm::detail
