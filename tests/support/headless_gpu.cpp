/*
 * Brings up one square headless context before the binary's first test and takes it down after the
 * last, pinning the driver's libraries only once startup has returned.
 */
#include "support/headless_gpu.hpp"

#include "support/driver_pin.hpp"

#include "qirno.hpp"

namespace qirno_test {

void HeadlessGpuEnvironment::SetUp() {
    gm::GpuConfig config;
    config.width = size_;
    config.height = size_;
    config.title = title_;
    config.headless = true;
    gm::gpu_startup(config);
    pin_driver_libraries();
}

void HeadlessGpuEnvironment::TearDown() {
    qirno_shutdown();
    gm::gpu_shutdown();
}

} // namespace qirno_test
