/*
 * Starts one headless 96 by 96 GPU session before this executable's tests and ends it after them,
 * shutting qirno down before the GPU; googletest owns and deletes the registered environment.
 */
#include "qirno.hpp"

#include "support/driver_pin.hpp"

#include <gtest/gtest.h>

namespace {

class GpuEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        gm::GpuConfig config;
        config.width = 96;
        config.height = 96;
        config.title = "animation drawing tests";
        config.headless = true;
        gm::gpu_startup(config);
        qirno_test::pin_driver_libraries();
    }
    void TearDown() override {
        qirno_shutdown();
        gm::gpu_shutdown();
    }
};

[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new GpuEnvironment);

} // namespace
