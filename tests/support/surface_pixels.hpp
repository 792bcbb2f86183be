#pragma once

// Reading what a GPU test drew.

#include "engine/gpu/surface.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace qirno_test {

// The surface's RGBA bytes, row 0 on top, width * height * 4 of them.
std::vector<std::uint8_t> surface_bytes(gm::Surface surface);

// A new width x height surface holding exactly `rgba` (row 0 on top), drawn
// in as a sprite with blending off; the caller frees it.
gm::Surface surface_of_bytes(int width, int height, std::vector<std::uint8_t> rgba);

// With QIRNO_TEST_PICTURES set to a folder, saves the surface there as
// `name`.png, to look at; otherwise does nothing.
void save_test_picture(gm::Surface surface, const std::string& name);

} // namespace qirno_test
