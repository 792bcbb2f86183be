// The instance-id pass fills the select surface with the ids drawn, and a
// window point reads back the id under it through the renderer's rectangle
// and scale: unsigned, 0 over the background, past the edges and before any
// pass.
#include "renderer_test_scene.hpp"

namespace qirno_test {
namespace {

class Picking : public RendererGpuTest {
protected:
    void SetUp() override {
        RendererGpuTest::SetUp();
        // clip-space quads through identity matrices; clip y -1 is row 0
        quads = {
            make_quad(-1.0, -1.0, 0.5, 0.5, 1.0, make_material(gm::make_colour_rgb(255, 0, 0))),
            make_quad(0.0, 0.0, 0.5, 0.5, 0xABCDEF, make_material(gm::make_colour_rgb(0, 255, 0))),
            make_quad(0.5, -1.0, 0.5, 0.5, 4294967294.0, make_material(gm::make_colour_rgb(0, 0, 255))),
            make_quad(-0.5, 0.5, 0.5, 0.5, 4278190080.0, make_material(gm::make_colour_rgb(255, 255, 0))),
        };
        for (const auto& quad : quads) renderer.add(quad);
        renderer.RenderInstanceIDs = true;
    }

    void render_frame(const char* picture) {
        const gm::Surface target = begin_target(64, 64);
        renderer.render();
        gm::surface_reset_target();
        save_picture(target, picture);
        gm::surface_free(target);
    }

    QIRNO_DefaultRenderer renderer;
};

TEST_F(Picking, ReadsTheIdUnderAWindowPointThroughTheRectangle) {
    EXPECT_EQ(renderer.get_instance_id(8, 8), 0.0); // no pass yet
    struct Case {
        const char* label;
        double x, y, scale, windowX, windowY;
        double expected;
    } cases[] = {
        {"small id", 0, 0, 1, 8, 8, 1.0},
        {"three bytes", 0, 0, 1, 40, 40, 0xABCDEF},
        {"near 2^32", 0, 0, 1, 56, 8, 4294967294.0},
        {"only the alpha byte", 0, 0, 1, 24, 56, 4278190080.0},
        {"background", 0, 0, 1, 24, 24, 0.0},
        {"left of the rectangle clamps to column 0", 0, 0, 1, -20, 8, 1.0},
        {"above the rectangle clamps to row 0", 0, 0, 1, 8, -5, 1.0},
        {"the right edge reads one past the last column", 0, 0, 1, 64, 8, 0.0},
        {"far right", 0, 0, 1, 500, 8, 0.0},
        {"offset and half scale", 100, 50, 0.5, 180, 130, 0xABCDEF},
        {"offset and half scale, near the corner", 100, 50, 0.5, 116, 66, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        renderer.set_rectangle(c.x, c.y, 64.0 / c.scale, 64.0 / c.scale);
        renderer.RenderScale = c.scale;
        render_frame("picking_frame");
        ASSERT_EQ(gm::surface_get_width(renderer.select_surface()), 64);
        EXPECT_EQ(renderer.get_instance_id(c.windowX, c.windowY), c.expected);
    }
}

TEST_F(Picking, DrawsNoIdsUnlessAskedAndForgetsThemWithTheRenderer) {
    renderer.RenderInstanceIDs = false;
    renderer.EditMode = true; // without a gizmo, edit mode draws nothing
    renderer.set_size(64.0, 64.0);
    render_frame("picking_off");
    EXPECT_FALSE(gm::surface_exists(renderer.select_surface()));
    EXPECT_EQ(renderer.get_instance_id(8, 8), 0.0);

    renderer.RenderInstanceIDs = true;
    render_frame("picking_on");
    EXPECT_EQ(renderer.get_instance_id(8, 8), 1.0);
    const gm::Surface select = renderer.select_surface();
    renderer.destroy();
    EXPECT_FALSE(gm::surface_exists(select));
    EXPECT_EQ(renderer.get_instance_id(8, 8), 0.0);
}

} // namespace
} // namespace qirno_test
