#pragma once

// The engine on the null device, started afresh at 32 x 16 for each test and
// ended after it, with the log of the device calls at hand.

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "engine/gm.hpp"
#include "engine/gpu/graphics_state.hpp"
#include "engine/gpu/recording_device.hpp"

namespace gm::test {

class NullGpuTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_shutdown();
        start();
    }
    void TearDown() override { engine_shutdown(); }

    // Starts the graphics layer on the null device; the log then holds the
    // calls of its start-up.
    void start() {
        GpuConfig config;
        config.width = 32;
        config.height = 16;
        config.device = GpuDeviceKind::null;
        gpu_startup(config);
        device_ = dynamic_cast<detail::RecordingDevice*>(detail::gpu_device_if_started());
        ASSERT_NE(device_, nullptr);
    }

    // The calls since the last clear, of the kinds asked for.
    std::vector<detail::DeviceCall> calls_of(std::initializer_list<detail::DeviceCallKind> kinds) const {
        std::vector<detail::DeviceCall> out;
        for (const detail::DeviceCall& c : device_->calls())
            for (const detail::DeviceCallKind k : kinds)
                if (c.kind == k)
                    out.push_back(c);
        return out;
    }

    detail::RecordingDevice* device_ = nullptr;
};

} // namespace gm::test
