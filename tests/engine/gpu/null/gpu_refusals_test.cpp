// What the graphics layer refuses rather than letting a draw go wrong later,
// checked on the null device, whose largest texture is
// detail::null_max_texture_size.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/gm.hpp"
#include "engine/gpu/graphics_state.hpp"
#include "engine/gpu/recording_device.hpp"

namespace gm::test {
namespace {

using detail::DeviceCallKind;

constexpr const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kLargest = std::to_string(detail::null_max_texture_size);

class GpuRefusals : public ::testing::Test {
protected:
    void SetUp() override {
        engine_shutdown();
        start();
    }
    void TearDown() override { engine_shutdown(); }

    void start() {
        GpuConfig config;
        config.width = 32;
        config.height = 16;
        config.device = GpuDeviceKind::null;
        gpu_startup(config);
        device_ = dynamic_cast<detail::RecordingDevice*>(detail::gpu_device_if_started());
        ASSERT_NE(device_, nullptr);
        device_->clear_calls();
    }

    int targets_made_or_freed() const {
        int n = 0;
        for (const auto& call : device_->calls())
            n += call.kind == DeviceCallKind::CreateTarget || call.kind == DeviceCallKind::DestroyTarget;
        return n;
    }

    static std::string error_of(const std::function<void()>& f) {
        try {
            f();
        } catch (const Error& e) {
            return e.what();
        }
        return "";
    }

    detail::RecordingDevice* device_ = nullptr;
};

TEST_F(GpuRefusals, TheApplicationSurfaceCannotBeFreed) {
    const Surface app = application_surface();
    ASSERT_TRUE(surface_exists(app));
    const std::string message = error_of([&] { surface_free(app); });
    EXPECT_NE(message.find("application surface"), std::string::npos) << message;
    EXPECT_TRUE(surface_exists(app));
    EXPECT_EQ(targets_made_or_freed(), 0);
}

TEST_F(GpuRefusals, SurfacesPastTheLargestTextureAreRefusedAndChangeNothing) {
    const int past = detail::null_max_texture_size + 1;
    const Surface kept = surface_create(8, 4);
    device_->clear_calls();
    struct Case {
        const char* label;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"create, too wide", [&] { surface_create(past, 4); }},
        {"create, too high", [&] { surface_create(4, past); }},
        {"resize", [&] { surface_resize(kept, past, 4); }},
        {"resize to a huge real", [&] { surface_resize(kept, 8, 1e12); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string message = error_of(c.call);
        EXPECT_NE(message.find("largest texture size of " + kLargest), std::string::npos) << message;
        EXPECT_EQ(targets_made_or_freed(), 0);
        EXPECT_EQ(surface_get_width(kept), 8);
        EXPECT_EQ(surface_get_height(kept), 4);
    }
    // the largest size itself is made
    surface_resize(kept, detail::null_max_texture_size, 4);
    EXPECT_EQ(surface_get_width(kept), detail::null_max_texture_size);
    surface_free(kept);
}

// At 512 pixels the glyphs of Latin-1 stack far higher than any texture.
TEST_F(GpuRefusals, AFontWhoseAtlasPassesTheLargestTextureIsRefused) {
    const std::string message = error_of([] { font_add(font, 512, false, false, 32, 255); });
    EXPECT_NE(message.find("largest texture size of " + kLargest), std::string::npos) << message;
    const Font fits = font_add(font, 30, false, false, 32, 127);
    EXPECT_TRUE(font_exists(fits));
    font_delete(fits);

    // added before there is a device, it is refused at its first draw
    engine_shutdown();
    const Font early = font_add(font, 512, false, false, 32, 255);
    ASSERT_TRUE(font_exists(early));
    start();
    if (!font_exists(early))
        GTEST_SKIP() << "fonts do not outlive a restart of the graphics layer";
    draw_set_font(early);
    const std::string late = error_of([] { draw_text(0, 0, "A"); });
    EXPECT_NE(late.find("largest texture size of " + kLargest), std::string::npos) << late;
    for (const auto& call : device_->calls()) EXPECT_NE(call.kind, DeviceCallKind::CreateTexture);
}

} // namespace
} // namespace gm::test
