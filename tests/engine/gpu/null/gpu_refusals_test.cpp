// What the graphics layer refuses rather than letting a draw go wrong later,
// checked on the null device, whose largest texture is
// detail::null_texture_size_max.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/sprite.hpp"
#include "engine/gm.hpp"
#include "engine/gpu/graphics_state.hpp"
#include "engine/gpu/null/null_gpu_fixture.hpp"
#include "engine/gpu/null_device.hpp"
#include "engine/gpu/recording_device.hpp"

namespace gm::test {
namespace {

using detail::DeviceCallKind;

// Read from the system's font folder, so the font test depends on this file being installed.
constexpr const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The limit as digits, searched for in the messages: a refusal has to name the size it measured
// against.
const std::string largest_size = std::to_string(detail::null_texture_size_max);

class GpuRefusals : public NullGpuTest {
protected:
    // Start-up makes programs and a target of its own. Dropping those calls lets each test count
    // from zero.
    void SetUp() override {
        NullGpuTest::SetUp();
        device_->clear_calls();
    }

    // Counts both kinds, so a resize that destroyed the old target before it was refused would be
    // noticed as well as one that made a new target.
    int targets_made_or_freed() const {
        return static_cast<int>(calls_of({DeviceCallKind::CreateTarget, DeviceCallKind::DestroyTarget}).size());
    }

    // Returns the message of the Error that f throws, or an empty text if it throws nothing; the
    // searches in the tests then find no match and fail. An exception of another type passes
    // through and fails the test by itself.
    static std::string error_of(const std::function<void()>& f) {
        try {
            f();
        } catch (const Error& e) {
            return e.what();
        }
        return "";
    }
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
    const int past = detail::null_texture_size_max + 1;
    // Made before the calls are cleared, so its own target is not counted. It is the surface whose
    // size must survive each refused resize.
    const Surface kept = surface_create(8, 4);
    device_->clear_calls();
    struct Case {
        const char* label;
        std::function<void()> call;
    };
    // The last case does not fit a 32-bit int, so the size has to be checked while it is still a
    // real; converted first, it could turn into something that looks allowed.
    const Case cases[] = {
        {"create, too wide", [&] { surface_create(past, 4); }},
        {"create, too high", [&] { surface_create(4, past); }},
        {"resize", [&] { surface_resize(kept, past, 4); }},
        {"resize to a huge real", [&] { surface_resize(kept, 8, 1e12); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string message = error_of(c.call);
        EXPECT_NE(message.find("largest texture size of " + largest_size), std::string::npos) << message;
        // The calls are not cleared between cases, because the count has to stay at zero over all
        // of them.
        EXPECT_EQ(targets_made_or_freed(), 0);
        EXPECT_EQ(surface_get_width(kept), 8);
        EXPECT_EQ(surface_get_height(kept), 4);
    }
    // the largest size itself is made
    surface_resize(kept, detail::null_texture_size_max, 4);
    EXPECT_EQ(surface_get_width(kept), detail::null_texture_size_max);
    surface_free(kept);
}

TEST_F(GpuRefusals, ResizingToNoSizeIsRefusedAndChangesNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Surface kept = surface_create(8, 4);
    device_->clear_calls();
    struct Case {
        const char* label;
        double width, height;
        // The size as the message writes it: whole numbers without decimals, others with two, so
        // 0.5 appears as 0.50.
        std::string named;
    };
    // NaN compares false with everything, so a check such as width < 1 would let it pass on its
    // own. Half a pixel is above zero but would be cut to 0 as an int, so it is refused as well.
    const Case cases[] = {
        {"NaN width", nan, 4, "NaNx4"},           {"NaN height", 8, nan, "8xNaN"}, {"infinite width", inf, 4, "infx4"},
        {"negative infinity", 8, -inf, "8x-inf"}, {"zero", 0, 4, "0x4"},           {"minus one", 8, -1, "8x-1"},
        {"below one pixel", 0.5, 4, "0.50x4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string message = error_of([&] { surface_resize(kept, c.width, c.height); });
        EXPECT_NE(message.find("surface_resize: " + c.named + " is not a size for surface"), std::string::npos)
            << message;
        EXPECT_EQ(targets_made_or_freed(), 0);
        EXPECT_EQ(surface_get_width(kept), 8);
        EXPECT_EQ(surface_get_height(kept), 4);
    }
    surface_free(kept);
}

TEST_F(GpuRefusals, ACurrentTargetCannotBeFreed) {
    struct Case {
        const char* label;
        // The first makes the surface current in one of two ways and the second takes it back, so
        // that the surface can be freed at the end of the case.
        std::function<void(Surface)> make_current, undo;
    };
    const Case cases[] = {
        {"set as the target", [](Surface s) { surface_set_target(s); }, [](Surface) { surface_reset_target(); }},
        {"the target draws fall back to", [](Surface s) { detail::surface_set_base_target(s); },
         [](Surface) { detail::surface_set_base_target(Surface{}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Surface s = surface_create(4, 4);
        c.make_current(s);
        // Without this the refusal below would prove nothing, as the surface might not be current
        // at all.
        ASSERT_EQ(surface_get_target(), s);
        device_->clear_calls();
        const std::string message = error_of([&] { surface_free(s); });
        EXPECT_NE(message.find("current draw target"), std::string::npos) << message;
        EXPECT_TRUE(surface_exists(s));
        EXPECT_EQ(targets_made_or_freed(), 0);
        c.undo(s);
        // The same surface can be freed once it is no longer current, so the refusal left it
        // whole.
        surface_free(s);
        EXPECT_FALSE(surface_exists(s));
    }
}

// At 512 pixels the glyphs of Latin-1 stack far higher than any texture.
TEST_F(GpuRefusals, AFontWhoseAtlasPassesTheLargestTextureIsRefused) {
    const std::string message = error_of([] { font_add(font, 512, false, false, 32, 255); });
    EXPECT_NE(message.find("largest texture size of " + largest_size), std::string::npos) << message;
    // The same file with a smaller size and fewer characters is accepted, so the refusal above was
    // about the atlas and not about the file.
    const Font fits = font_add(font, 30, false, false, 32, 127);
    EXPECT_TRUE(font_exists(fits));
    font_delete(fits);

    // added before there is a device, it is refused at its first draw
    engine_shutdown();
    // With no device running there is no largest texture to measure against, so the font is
    // accepted and the check falls to its first draw.
    const Font early = font_add(font, 512, false, false, 32, 255);
    ASSERT_TRUE(font_exists(early));
    start();
    device_->clear_calls();
    if (!font_exists(early))
        GTEST_SKIP() << "fonts do not outlive a restart of the graphics layer";
    draw_set_font(early);
    const std::string late = error_of([] { draw_text(0, 0, "A"); });
    EXPECT_NE(late.find("largest texture size of " + largest_size), std::string::npos) << late;
    // The refusal has to come before anything is made on the device, so no texture may have been
    // created on the way.
    for (const auto& call : device_->calls()) EXPECT_NE(call.kind, DeviceCallKind::CreateTexture);
}

TEST_F(GpuRefusals, ASpritePastTheLargestTextureIsRefusedAtItsDraw) {
    const int largest = detail::null_texture_size_max;
    // Makes an opaque white sprite of one frame. One side is always 1 here, so even an image past
    // the limit takes just four bytes for each pixel of its length.
    const auto sprite_of = [](int width, int height) {
        detail::SpriteImage image;
        image.width = width;
        image.height = height;
        image.frames.emplace_back(static_cast<std::size_t>(width) * height * 4, std::uint8_t{255});
        return detail::sprite_create(std::move(image));
    };
    struct Case {
        const char* label;
        int width, height;
    };
    for (const Case& c : {Case{"too wide", largest + 1, 1}, Case{"too high", 1, largest + 1}}) {
        SCOPED_TRACE(c.label);
        // Making the sprite succeeds at this size. Its texture is made on first use, so that is
        // where the limit applies.
        const Sprite sprite = sprite_of(c.width, c.height);
        device_->clear_calls();
        const std::string message = error_of([&] { draw_sprite(sprite, 0, 0, 0); });
        EXPECT_NE(message.find("largest texture size of " + largest_size), std::string::npos) << message;
        for (const auto& call : device_->calls()) EXPECT_NE(call.kind, DeviceCallKind::CreateTexture);
        sprite_delete(sprite);
    }
    // the largest size itself is made
    const Sprite fits = sprite_of(largest, 1);
    device_->clear_calls();
    draw_sprite(fits, 0, 0, 0);
    const auto& calls = device_->calls();
    // The texture is made within the draw call itself, though the draw may still wait in a batch,
    // so no present is needed before looking.
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                            [](const auto& call) { return call.kind == DeviceCallKind::CreateTexture; }));
    sprite_delete(fits);
}

} // namespace
} // namespace gm::test
