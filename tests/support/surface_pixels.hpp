#pragma once

// Reading what a GPU test drew.

#include "engine/gpu/surface.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace qirno_test {

// The surface's RGBA bytes, row 0 on top, width * height * 4 of them.
std::vector<std::uint8_t> surface_bytes(gm::Surface surface);

// With QIRNO_TEST_PICTURES set to a folder, saves the surface there as
// `name`.png, to look at; otherwise does nothing.
void save_test_picture(gm::Surface surface, const std::string& name);

} // namespace qirno_test
