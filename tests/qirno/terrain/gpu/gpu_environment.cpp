/*
 * Registers a headless GPU environment with GoogleTest during static initialisation.
 */
#include "support/headless_gpu.hpp"

namespace {

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new qirno_test::HeadlessGpuEnvironment(128, "terrain tests"));

} // namespace
