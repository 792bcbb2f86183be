#pragma once

// Comparing a picture a test drew with the golden frame stored beside the
// test's sources: a pixel may differ by `channelTolerance` in a channel
// (driver rounding) and `offShare` of the pixels by more. With
// QIRNO_UPDATE_GOLDENS=1 the picture is written as the new golden instead.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qirno_test {

// <tests source folder>/<relative>: where a golden frame is kept.
std::filesystem::path golden_file(const std::string& relative);

::testing::AssertionResult matches_golden_file(const std::filesystem::path& path, int width, int height,
                                               const std::vector<std::uint8_t>& rgba, int channelTolerance = 8,
                                               double offShare = 0.01);

} // namespace qirno_test
