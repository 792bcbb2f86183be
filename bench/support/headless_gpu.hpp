#pragma once

#include "engine/gm.hpp"

namespace bench {

// The context every GL benchmark draws on: headless, size x size.
inline void start_headless_gpu(int size = 64) {
    gm::GpuConfig config;
    config.width = size;
    config.height = size;
    config.headless = true;
    gm::gpu_startup(config);
}

} // namespace bench
