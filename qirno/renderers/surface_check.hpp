#pragma once

#include "engine/gpu/surface.hpp"

// A live surface of the wanted size, for owners that keep a surface from
// frame to frame: `member = qirno_surface_check(member, width, height)`.
// Each size is rounded half to even and raised to at least 1 (-inf gives 1).
// An existing surface keeps its id (resized in place when its size differs,
// untouched otherwise); a surface that does not exist, or gm::noone, gives a
// new one. It never frees a surface. A size of NaN or +inf is a gm::Error, as
// a size past the device's largest texture is (from the engine), however far
// past it.
gm::Surface qirno_surface_check(gm::Surface surface, double width, double height);
