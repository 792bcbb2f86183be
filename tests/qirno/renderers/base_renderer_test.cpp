// The renderer's rectangle, its renderable list and the frame's bookkeeping,
// without a GPU: no window (its size reads 0), shadows off, nothing drawn.
#include "qirno/renderers/default_renderer.hpp"

#include "qirno/render/render_queue.hpp"
#include "qirno/render/renderer_current.hpp"
#include "qirno/scene/camera_state.hpp"
#include "qirno/shaders/global_uniforms.hpp"
#include "qirno/startup.hpp"

#include "engine/core/matrix.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace {

class BaseRendererTest : public ::testing::Test {
protected:
    // Shutdown runs before startup, so a test begins from a fresh library state even if something
    // earlier in the same process had already started it.
    void SetUp() override {
        qirno_shutdown();
        qirno_startup();
    }
    void TearDown() override {
        // The frame test below writes its own world, view and projection into the engine's current
        // matrices; without this reset they would carry over into the next test.
        gm::detail::reset_current_matrices();
        qirno_shutdown();
    }
};

// Records one command into its queue per render(), and counts the calls.
class RecordingRenderable : public QIRNO_Class, public QIRNO_IRenderable {
public:
    // Deriving from the C++ interface and registering it with implement() are two separate steps,
    // and this class does both. The queue is shared, so it lives at least as long as the recorder
    // that writes to it.
    explicit RecordingRenderable(std::shared_ptr<QIRNO_RenderQueue> queue) : queue_(std::move(queue)) {
        implement(QIRNO_IRenderable::Interface);
    }
    void render() override {
        ++calls;
        // Which command is recorded does not matter: the tests look only at how many commands the
        // queue holds.
        queue_->set_gpu_blendenable(true);
    }
    int calls = 0;

private:
    std::shared_ptr<QIRNO_RenderQueue> queue_;
};

// The table pins the order of scaling and clamping. The window has size 0, which is first raised
// to 1 and then scaled by 2, giving a render size of 2; clamping only after the scaling would give
// 0 * 2 = 0 and then 1. A scale of 0 shows that the scaled result is clamped as well: 100 * 0
// becomes 1.
TEST_F(BaseRendererTest, SizesFollowTheRectangleAndScaleAndNeverFallBelowOne) {
    struct Case {
        const char* label;
        std::optional<double> width, height;
        double scale;
        double expected[4]; // width, height, render width, render height
    } cases[] = {
        {"fixed size", 100.0, 50.0, 1.0, {100.0, 50.0, 100.0, 50.0}},
        {"half scale keeps the fraction", 101.0, 50.0, 0.5, {101.0, 50.0, 50.5, 25.0}},
        {"zero and negative size", 0.0, -5.0, 1.0, {1.0, 1.0, 1.0, 1.0}},
        {"zero scale", 100.0, 50.0, 0.0, {100.0, 50.0, 1.0, 1.0}},
        {"following a window of no size", std::nullopt, std::nullopt, 2.0, {1.0, 1.0, 2.0, 2.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QIRNO_BaseRenderer renderer;
        renderer.set_size(c.width, c.height);
        // The scale is a plain field assigned after the size, so the render size has to be worked
        // out when the getter is called and not when the size is set.
        renderer.RenderScale = c.scale;
        EXPECT_DOUBLE_EQ(renderer.get_width(), c.expected[0]);
        EXPECT_DOUBLE_EQ(renderer.get_height(), c.expected[1]);
        EXPECT_DOUBLE_EQ(renderer.get_render_width(), c.expected[2]);
        EXPECT_DOUBLE_EQ(renderer.get_render_height(), c.expected[3]);
    }
}

// Overrides of the getters and setters take effect in the methods built on them.
class SquareRenderer : public QIRNO_BaseRenderer {
public:
    double get_width() const override { return 40.0; }
    QIRNO_BaseRenderer& set_position(double x, double y) override {
        ++positions;
        // Doubling the coordinates leaves a trace in X and Y, which shows that the override ran
        // and that its values reached the base class.
        return QIRNO_BaseRenderer::set_position(x * 2.0, y * 2.0);
    }
    QIRNO_BaseRenderer& set_size(std::optional<double> width, std::optional<double> height) override {
        ++sizes;
        return QIRNO_BaseRenderer::set_size(width, height);
    }
    int positions = 0, sizes = 0;
};

TEST_F(BaseRendererTest, RectangleSettersChainAndRunTheOverrides) {
    SquareRenderer renderer;
    renderer.RenderScale = 0.5;
    // 40 * 0.5 = 20: the render width is built on the virtual get_width(), since no Width has been
    // set at this point.
    EXPECT_DOUBLE_EQ(renderer.get_render_width(), 20.0);

    // set_rectangle() passes through both overridden setters once each, so (3, 4) is stored as (6,
    // 8) while the height of 20 arrives unchanged.
    EXPECT_EQ(&renderer.set_rectangle(3.0, 4.0, 30.0, 20.0), &renderer);
    EXPECT_EQ(renderer.positions, 1);
    EXPECT_EQ(renderer.sizes, 1);
    EXPECT_DOUBLE_EQ(renderer.X, 6.0);
    EXPECT_DOUBLE_EQ(renderer.get_y(), 8.0);
    EXPECT_EQ(renderer.Height, 20.0);

    renderer.set_size(std::nullopt, std::nullopt);
    // The field is checked directly because the overridden get_width() answers 40 whatever Width
    // holds.
    EXPECT_FALSE(renderer.Width.has_value());
    EXPECT_DOUBLE_EQ(renderer.get_height(), 1.0); // the window again
}

TEST_F(BaseRendererTest, RemoveTakesEveryEntryOfTheObjectAndOnlyThose) {
    const auto queue = qirno_render_queue_create("r");
    const auto a = std::make_shared<RecordingRenderable>(queue);
    const auto b = std::make_shared<RecordingRenderable>(queue);
    const auto unlisted = std::make_shared<RecordingRenderable>(queue);
    QIRNO_BaseRenderer renderer;
    // The list accepts duplicates and keeps them in order: a, b, a gives three entries.
    EXPECT_EQ(&renderer.add(a).add(b).add(a), &renderer);
    ASSERT_EQ(renderer.Renderables.size(), 3u);

    // Removing an object that was never added leaves the list as it is.
    renderer.remove(unlisted);
    EXPECT_EQ(renderer.Renderables.size(), 3u);
    // One call takes out both entries of a, the first and the last, and b moves to index 0.
    EXPECT_EQ(&renderer.remove(a), &renderer);
    ASSERT_EQ(renderer.Renderables.size(), 1u);
    EXPECT_EQ(renderer.Renderables[0], b);
}

// The argument of render() decides what happens to the queues: false keeps the recorded commands,
// an empty optional falls back to clearing them. Both renderer classes are driven through the base
// pointer and must behave alike.
TEST_F(BaseRendererTest, RenderClearsTheQueuesUnlessToldToKeepThem) {
    for (const bool defaultRenderer : {false, true}) {
        SCOPED_TRACE(defaultRenderer ? "default renderer" : "base renderer");
        const auto queue = qirno_render_queue_create("r");
        const auto recorder = std::make_shared<RecordingRenderable>(queue);
        std::unique_ptr<QIRNO_BaseRenderer> renderer;
        if (defaultRenderer)
            renderer = std::make_unique<QIRNO_DefaultRenderer>();
        else
            renderer = std::make_unique<QIRNO_BaseRenderer>();
        renderer->add(recorder).add(recorder);

        EXPECT_EQ(&renderer->render(false), renderer.get());
        EXPECT_EQ(recorder->calls, 2); // listed twice, records twice
        // The count is measured and not written down, so the test does not depend on how many
        // entries one recorded command takes. It covers both calls of the recorder.
        const std::size_t perFrame = queue->commands().size();
        // With an empty queue the checks below would pass without proving anything, since 2 * 0 is
        // 0.
        ASSERT_GT(perFrame, 0u);
        renderer->render(false);
        EXPECT_EQ(queue->commands().size(), 2 * perFrame); // kept, and recorded anew
        // This third frame records once more before the clearing, so what disappears is the
        // content of three frames and not just the last one.
        renderer->render(std::nullopt);
        EXPECT_TRUE(queue->commands().empty());
        // Both passes of the loop create a queue under the same name, so the first is destroyed
        // before the second is made.
        queue->destroy();
    }
}

TEST_F(BaseRendererTest, FrameLeavesTheCamerasFarPlaneTheCallersMatricesAndNoSamplers) {
    // None of the three matrices is the identity, so a renderer that merely reset them at the end
    // of the frame would be caught.
    const std::vector<double> world = gm::matrix_build(1, 2, 3, 0, 0, 30, 1, 1, 1);
    const std::vector<double> view = gm::matrix_build_lookat(0, -10, 5, 0, 0, 0, 0, 0, 1);
    const std::vector<double> projection = gm::matrix_build_projection_perspective_fov(60, 1, 1, 500);
    for (const bool defaultRenderer : {false, true}) {
        SCOPED_TRACE(defaultRenderer ? "default renderer" : "base renderer");
        // Set again for each renderer, because the comparisons at the end of the loop overwrite
        // the world matrix.
        gm::matrix_set(gm::matrix_world, world);
        gm::matrix_set(gm::matrix_view, view);
        gm::matrix_set(gm::matrix_projection, projection);
        qirno_camera_set_zfar(500.0);
        std::unique_ptr<QIRNO_BaseRenderer> renderer;
        if (defaultRenderer)
            renderer = std::make_unique<QIRNO_Renderer>();
        else
            renderer = std::make_unique<QIRNO_BaseRenderer>();
        renderer->render();

        EXPECT_EQ(qirno::detail::qirno_renderer_current(), renderer.get());
        EXPECT_EQ(std::get<double>(qirno_shader_get_global("qirno_ZFar")), 500.0);
        EXPECT_EQ(std::get<double>(qirno_shader_get_global("qirno_ShadowmapEnablePS")), 0.0);
        for (const char* name : {"qirno_Shadowmap", "qirno_SSAO", "qirno_GBuffer"}) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(std::holds_alternative<std::monostate>(qirno_shader_get_global(name)));
        }
        // All three matrices are read before the first comparison: stored() uses the world slot as
        // scratch space for each of them and would destroy the world matrix under test.
        const std::vector<double> worldAfter = gm::matrix_get(gm::matrix_world);
        const std::vector<double> viewAfter = gm::matrix_get(gm::matrix_view);
        const std::vector<double> projectionAfter = gm::matrix_get(gm::matrix_projection);
        // the engine keeps floats: compare with what it stores
        const auto stored = [](const std::vector<double>& m) {
            gm::matrix_set(gm::matrix_world, m);
            return gm::matrix_get(gm::matrix_world);
        };
        EXPECT_EQ(worldAfter, stored(world));
        EXPECT_EQ(viewAfter, stored(view));
        EXPECT_EQ(projectionAfter, stored(projection));
    }
}

TEST_F(BaseRendererTest, DestroyForgetsTheCurrentRendererOnlyWhenItIsThisOne) {
    QIRNO_DefaultRenderer first;
    QIRNO_Renderer second;
    EXPECT_TRUE(second.is_instance<QIRNO_DefaultRenderer>());
    EXPECT_TRUE(second.is_instance<QIRNO_BaseRenderer>());
    EXPECT_TRUE(second.is_instance<QIRNO_Class>());
    EXPECT_EQ(qirno::detail::qirno_renderer_current(), nullptr); // construction does not make it current

    second.set_rectangle(10.0, 20.0, 300.0, 200.0);
    // An update alone makes the renderer current; no frame has to be rendered.
    second.update(0.0);
    first.destroy(); // never rendered: nothing to free
    EXPECT_EQ(qirno::detail::qirno_renderer_current(), &second);
    // the folders below the renderers see the same renderer as its rectangle
    const QIRNO_IScreenRect* rect = qirno::detail::qirno_renderer_current_rect();
    // The pointer is compared as the interface type, which need not have the same address as the
    // renderer object. The check is fatal because the pointer is dereferenced right after it.
    ASSERT_EQ(rect, static_cast<const QIRNO_IScreenRect*>(&second));
    EXPECT_EQ(rect->get_x(), 10.0);
    EXPECT_EQ(rect->get_y(), 20.0);
    EXPECT_EQ(rect->get_width(), 300.0);
    EXPECT_EQ(rect->get_height(), 200.0);
    second.destroy();
    EXPECT_EQ(qirno::detail::qirno_renderer_current(), nullptr);
    EXPECT_EQ(qirno::detail::qirno_renderer_current_rect(), nullptr);
    EXPECT_FALSE(gm::surface_exists(second.shadowmap_surface()));
}

} // namespace
