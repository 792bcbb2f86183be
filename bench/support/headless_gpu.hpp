#pragma once

#include "engine/gm.hpp"

namespace bench {

// The context a GL benchmark draws on: headless, width x height, on the
// device asked for (the null device times the library without the driver).
inline void start_headless_gpu(int width, int height, gm::GpuDeviceKind device = gm::GpuDeviceKind::gl) {
    gm::GpuConfig config;
    config.width = width;
    config.height = height;
    config.headless = true;
    config.device = device;
    gm::gpu_startup(config);
}

// The same, square: size x size.
inline void start_headless_gpu(int size = 64) { start_headless_gpu(size, size); }

} // namespace bench
