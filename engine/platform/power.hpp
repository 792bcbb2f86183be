#pragma once

// Whether the system may blank the screen or let the machine sleep while the
// game runs (the default), or must keep it awake. The setting is kept
// whether or not a window is open; it reaches the display when video runs.
namespace gm {

void os_powersave_enable(bool enable);
bool os_powersave_is_enabled();

} // namespace gm
