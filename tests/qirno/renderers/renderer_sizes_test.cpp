// Renderer sizes that make no surface (NaN, +inf, past any int) are refused
// by the surfaces they would size, as a size past the device's largest
// texture is, and negative ones (-inf too) give 1, on the null device.
#include "qirno/renderers/base_renderer.hpp"
#include "qirno/renderers/surface_check.hpp"
#include "qirno/startup.hpp"

#include "engine/core/error.hpp"
#include "engine/core/matrix.hpp"
#include "engine/gm.hpp"
#include "engine/gpu/null_device.hpp"

#include "support/fresh_library.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
// One more than the null device's largest texture size: finite and a whole number, so only the
// device's limit can refuse it.
const double past = gm::detail::null_texture_size_max + 1.0;

class RendererSizes : public ::testing::Test {
protected:
    // The application surface starts at 32 x 16 in every test. The refusal cases below compare
    // against exactly these numbers to show that nothing was resized.
    void SetUp() override {
        gm::GpuConfig config;
        config.width = 32;
        config.height = 16;
        qirno_test::restart_on_null_device(config);
    }
    // The refusals leave update() and render() by an exception, so the current matrices are put
    // back before the next test. The library is shut down before the engine whose resources it
    // uses.
    void TearDown() override {
        gm::detail::reset_current_matrices();
        qirno_shutdown();
        gm::engine_shutdown();
    }

    // Gives the text of the gm::Error that f throws. When f throws nothing the result is "(no
    // error)", which contains none of the expected messages, so a call that wrongly succeeds fails
    // the caller's search. An exception not derived from gm::Error passes through and fails the
    // test by itself.
    static std::string error_of(const std::function<void()>& f) {
        try {
            f();
        } catch (const gm::Error& e) {
            return e.what();
        }
        return "(no error)";
    }
};

// update() is what resizes the application surface, to the renderer's size times RenderScale. The
// messages therefore show the scaled size: a NaN scale spoils both sides and reads NaNxNaN, while
// a NaN width alone reads NaNx16.
TEST_F(RendererSizes, TheApplicationSurfaceRefusesASizeItCannotHave) {
    struct Case {
        const char* label;
        double width, height, scale;
        std::string message;
    };
    // Finite sizes must get the device's message however large they are: 32 * 1e300 is still a
    // finite double. 1e19 lies above 2^63, about 9.22e18, where converting to a 64-bit integer is
    // undefined, so the limit has to be applied while the size is still a double.
    const Case cases[] = {
        {"NaN width", nan, 16, 1, "surface_resize: NaNx16 is not a size"},
        {"infinite height", 32, inf, 1, "surface_resize: 32xinf is not a size"},
        {"NaN scale", 32, 16, nan, "surface_resize: NaNxNaN is not a size"},
        {"too large", past, 16, 1, "passes the device's largest texture size"},
        {"inf scale", 32, 16, inf, "surface_resize: infxinf is not a size"},
        {"past 2^63", 1e19, 16, 1, "passes the device's largest texture size"},
        {"huge scale", 32, 16, 1e300, "passes the device's largest texture size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto renderer = std::make_shared<QIRNO_BaseRenderer>();
        renderer->UseAppSurface = true;
        renderer->set_size(c.width, c.height);
        renderer->RenderScale = c.scale;
        const std::string message = error_of([&] { renderer->update(0); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // A refusal must come before the surface is touched, so it still has the size the device
        // started with. This also gives every case the same starting point.
        EXPECT_EQ(gm::surface_get_width(gm::application_surface()), 32);
        EXPECT_EQ(gm::surface_get_height(gm::application_surface()), 16);
        renderer->destroy();
    }
    // a size it can have still resizes it
    auto renderer = std::make_shared<QIRNO_BaseRenderer>();
    renderer->UseAppSurface = true;
    renderer->set_size(20, 10);
    renderer->update(0);
    EXPECT_EQ(gm::surface_get_width(gm::application_surface()), 20);
    renderer->destroy();
}

// The "kept" cases share one surface and the "new" cases start from none. Since no case may resize
// it, its width of 8 is checked after each one and it is freed once, after the loop.
TEST_F(RendererSizes, AKeptSurfaceRefusesASizeItCannotHave) {
    const gm::Surface existing = gm::surface_create(8, 8);
    struct Case {
        const char* label;
        gm::Surface surface;
        double width, height;
        std::string message;
    };
    // 1e12 passes a 32-bit int but fits 64 bits, while 1e19 and 1e300 pass both. All three must
    // end in the same message and not in a wrapped or undefined number.
    const Case cases[] = {
        {"new, NaN", gm::Surface(gm::noone), nan, 8, "qirno_surface_check: NaNx8 is not a surface size"},
        {"new, infinite", gm::Surface(gm::noone), 8, inf, "qirno_surface_check: 8xinf is not a surface size"},
        {"new, past the int range", gm::Surface(gm::noone), 1e12, 8, "passes the device's largest texture size"},
        {"kept, NaN", existing, 8, nan, "qirno_surface_check: 8xNaN is not a surface size"},
        {"kept, too large", existing, past, 8, "passes the device's largest texture size"},
        {"new, past 2^63", gm::Surface(gm::noone), 1e19, 8, "passes the device's largest texture size"},
        {"kept, past 2^63", existing, 8, 1e300, "passes the device's largest texture size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The returned handle can be dropped because every case is expected to throw before a
        // surface is made.
        const std::string message = error_of([&] { qirno_surface_check(c.surface, c.width, c.height); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_EQ(gm::surface_get_width(existing), 8);
    }
    gm::surface_free(existing);
}

// With RenderInstanceIDs set, render() sizes the select surface through qirno_surface_check, which
// is why the messages carry that function's name. update() is not called, so the application
// surface plays no part here.
TEST_F(RendererSizes, TheInstanceIdPassRefusesARendererOfNoSize) {
    struct Case {
        const char* label;
        double width;
        std::string message;
    };
    const Case cases[] = {
        {"NaN", nan, "qirno_surface_check: NaNx10 is not a surface size"},
        {"inf", inf, "qirno_surface_check: infx10 is not a surface size"},
        {"past 2^63", 1e19, "passes the device's largest texture size"},
        {"1e300", 1e300, "passes the device's largest texture size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto renderer = std::make_shared<QIRNO_BaseRenderer>();
        renderer->RenderInstanceIDs = true;
        renderer->set_size(c.width, 10);
        const std::string message = error_of([&] { renderer->render(); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_FALSE(gm::surface_exists(renderer->select_surface())) << "no select surface was made";
        renderer->destroy();
    }
}

// -inf is as negative a size as any: at least 1, as the rectangle, the
// render size and every surface check make a size.
TEST_F(RendererSizes, ANegativeSizeMinusInfinityIncludedGivesOnePixel) {
    struct Case {
        const char* label;
        double width, height, scale;
        double renderWidth, renderHeight;
    };
    // The lower bound applies both before and after scaling. A height of -inf becomes 1 first and
    // is then doubled, giving 64 x 2, while a scale of -inf turns 32 x 16 into -inf on both sides,
    // which the second bound raises to 1 x 1.
    const Case cases[] = {
        {"negative width", -5, 16, 1, 1, 16},
        {"-inf width", -inf, 16, 1, 1, 16},
        {"-inf height, scale 2", 32, -inf, 2, 64, 2},
        {"-inf scale", 32, 16, -inf, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto renderer = std::make_shared<QIRNO_BaseRenderer>();
        renderer->UseAppSurface = true;
        renderer->RenderInstanceIDs = true;
        renderer->set_size(c.width, c.height);
        renderer->RenderScale = c.scale;
        EXPECT_EQ(renderer->get_render_width(), c.renderWidth);
        EXPECT_EQ(renderer->get_render_height(), c.renderHeight);
        // Both calls are needed before the loop below: update() resizes the application surface
        // and render() makes the select surface. The two must agree with the render size computed
        // above.
        renderer->update(0);
        renderer->render();
        for (const gm::Surface surface : {gm::application_surface(), renderer->select_surface()}) {
            EXPECT_EQ(gm::surface_get_width(surface), c.renderWidth);
            EXPECT_EQ(gm::surface_get_height(surface), c.renderHeight);
        }
        renderer->destroy();
    }

    const gm::Surface made = qirno_surface_check(gm::Surface(gm::noone), -inf, 8);
    EXPECT_EQ(gm::surface_get_width(made), 1);
    EXPECT_EQ(gm::surface_get_height(made), 8);
    // The same surface is resized in place from 1 x 8 to 4 x 1, so the bound holds for a kept
    // surface as well as for a new one.
    EXPECT_EQ(qirno_surface_check(made, 4, -inf), made);
    EXPECT_EQ(gm::surface_get_width(made), 4);
    EXPECT_EQ(gm::surface_get_height(made), 1);
    gm::surface_free(made);
}

} // namespace
