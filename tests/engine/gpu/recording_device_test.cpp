// The recording device over the GL one: the same pixels as plain GL, and
// every call on record.
#include "engine/gpu/gpu_fixture.hpp"

#include "engine/gpu/graphics_state.hpp"
#include "engine/gpu/recording_device.hpp"

namespace gm::test {
namespace {

class RecordingOverGl : public GpuTest {
protected:
    static GpuConfig config(GpuDeviceKind device) {
        GpuConfig c;
        c.width = 64;
        c.height = 64;
        c.title = "gpu tests";
        c.headless = true;
        c.device = device;
        return c;
    }
    void SetUp() override {
        gpu_shutdown();
        gpu_startup(config(GpuDeviceKind::recorded_gl));
        GpuTest::SetUp();
    }
    void TearDown() override {
        GpuTest::TearDown();
        gpu_shutdown();
        gpu_startup(config(GpuDeviceKind::gl));
    }
};

TEST_F(RecordingOverGl, DrawsThePixelsAndRecordsTheCalls) {
    auto* device = dynamic_cast<detail::RecordingDevice*>(detail::gpu_device_if_started());
    ASSERT_NE(device, nullptr);
    const Surface s = target(4, 4);
    device->clear_calls();
    draw_set_colour(c_red);
    draw_rectangle(0, 0, 2, 4, false);
    draw_rectangle(2, 0, 4, 4, false);
    EXPECT_EQ(rgba(s, 1, 1), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(rgba(s, 3, 1), (std::vector<int>{255, 0, 0, 255}));
    std::vector<detail::DeviceCallKind> kinds;
    for (const detail::DeviceCall& c : device->calls()) kinds.push_back(c.kind);
    // both rectangles in one draw through the new device's 2D ring, sent
    // before the first read-back
    using K = detail::DeviceCallKind;
    EXPECT_EQ(kinds, (std::vector<K>{K::ApplyState, K::Bind, K::CreateBuffer, K::UpdateBuffer, K::Draw, K::ReadPixels,
                                     K::ReadPixels}));
    EXPECT_EQ(device->calls()[4].values[2], 12);
}

} // namespace
} // namespace gm::test
