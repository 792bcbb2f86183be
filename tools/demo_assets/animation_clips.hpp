#pragma once

// The demo character's animations: a name, a length in frames at a rate,
// and the pose at every frame.

#include "tools/demo_assets/character_rig.hpp"

#include <cstddef>
#include <functional>
#include <vector>

namespace character {

struct Clip {
    // the file is Data/Assets/Character/<name>.qianim
    const char* name;
    std::size_t frames;
    double tps;
    // played looping by the game: the pose after the last frame is the first
    bool loops;
    // the pose at phase t: frame / frames, in [0, 1)
    std::function<Pose(double t)> pose;
};

const std::vector<Clip>& clips();

} // namespace character
