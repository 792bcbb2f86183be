// The base renderer against the engine's window and application surface:
// the rectangle follows the window, update keeps the application surface at
// the render size, and destroy gives the screen back to the engine.
#include "renderer_test_scene.hpp"

namespace qirno_test {
namespace {

using BaseRendererFrame = RendererGpuTest;

TEST_F(BaseRendererFrame, FollowsTheWindowUntilASizeIsSet) {
    QIRNO_BaseRenderer renderer;
    renderer.RenderScale = 0.5;
    EXPECT_EQ(renderer.get_width(), gm::window_get_width());
    EXPECT_EQ(renderer.get_render_height(), gm::window_get_height() * 0.5);
    renderer.set_size(30.0, std::nullopt);
    EXPECT_EQ(renderer.get_width(), 30.0);
    EXPECT_EQ(renderer.get_height(), gm::window_get_height());
}

TEST_F(BaseRendererFrame, UpdateKeepsTheApplicationSurfaceAtTheRenderSize) {
    const gm::Surface app = gm::application_surface();
    const int width = gm::surface_get_width(app), height = gm::surface_get_height(app);
    const bool enabled = gm::application_surface_is_enabled();
    const bool drawn = gm::application_surface_is_draw_enabled();
    {
        QIRNO_BaseRenderer renderer;
        renderer.set_size(40.0, 30.0);
        renderer.update(0.0); // without the application surface: untouched
        EXPECT_EQ(gm::surface_get_width(app), width);
        EXPECT_EQ(qirno::detail::qirno_renderer_current(), &renderer);

        renderer.UseAppSurface = true;
        renderer.RenderScale = 0.5;
        renderer.update(0.0);
        EXPECT_TRUE(gm::application_surface_is_enabled());
        EXPECT_FALSE(gm::application_surface_is_draw_enabled());
        EXPECT_EQ(gm::surface_get_width(app), 20);
        EXPECT_EQ(gm::surface_get_height(app), 15);

        renderer.destroy();
        EXPECT_FALSE(gm::application_surface_is_enabled());
        EXPECT_TRUE(gm::application_surface_is_draw_enabled());
        EXPECT_EQ(qirno::detail::qirno_renderer_current(), nullptr);
    }
    gm::surface_resize(app, width, height);
    gm::application_surface_enable(enabled);
    gm::application_surface_draw_enable(drawn);
}

} // namespace
} // namespace qirno_test
