#pragma once

namespace gm::detail {

// What mp_potential_settings sets, with the engine's defaults.
struct PotentialSettings {
    double max_rotation = 30.0;  // degrees the heading may turn in one step
    double rotation_step = 10.0; // degrees between the directions tried
    int ahead = 3;               // steps that must be free along a direction
    bool on_spot = true;         // turn without moving when no way is free
};

} // namespace gm::detail
