// The renderer's edit mode with the gizmo over the fixture scene: a press
// over each handle of each model grabs that handle's axis and edit type, a
// click on an object selects it (Shift adds and removes), and the frame with
// a selection shows the highlight around it and the gizmo over it; a gizmo
// or instance-id draw that throws leaves the frame state as the pass found
// it.
#include "frame_fixture.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/gizmo/gizmo.hpp"

#include "engine/core/matrix.hpp"
#include "engine/gpu/surface.hpp"
#include "engine/platform/events.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/keys.hpp"

#include <limits>
#include <vector>

namespace qirno_test {
namespace {

class EditMode : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        gizmo = std::make_shared<QIRNO_Gizmo>();
        // the scene's objects are not engine instances: the gizmo reads them
        // by their ids
        gizmo->InstanceExists = [this](double id) { return find(id) != nullptr; };
        gizmo->GetInstancePositionX = [this](double id) { return find(id)->position.X; };
        gizmo->GetInstancePositionY = [this](double id) { return find(id)->position.Y; };
        gizmo->GetInstancePositionZ = [this](double id) { return find(id)->position.Z; };
        gizmo->GetInstanceRotationZ = [](double) { return 0.0; };
        gizmo->GetInstanceScaleX = [](double) { return 1.0; };
        gizmo->GetInstanceScaleY = [](double) { return 1.0; };
        renderer->Gizmo = gizmo;
        renderer->EditMode = true;
    }
    void TearDown() override {
        release();
        gizmo->destroy();
        FrameTest::TearDown();
    }

    const FixtureObject* find(double id) const {
        for (const FixtureObject& object : scene->objects)
            if (object.id == id)
                return &object;
        return nullptr;
    }

    // Where a world point shows on the frame, in pixels.
    QIRNO_Vec2 pixel_of(const QIRNO_Vec3& world) const {
        const auto screen = camera->world_to_screen(world, size, size);
        EXPECT_TRUE(screen.has_value());
        return screen ? QIRNO_Vec2(screen->X, screen->Y) : QIRNO_Vec2(0.0, 0.0);
    }

    // The button (and Shift, when asked) goes down over the pixel for the
    // next frame.
    void press(const QIRNO_Vec2& at, bool shift = false) {
        gm::platform_inject_mouse_move(at.X, at.Y);
        if (shift)
            gm::platform_inject_key(gm::vk_shift, true);
        gm::platform_inject_mouse_button(gm::mb_left, true);
        gm::platform_pump_events();
        held = true;
        shiftHeld = shift;
    }
    void release() {
        if (shiftHeld)
            gm::platform_inject_key(gm::vk_shift, false);
        if (held)
            gm::platform_inject_mouse_button(gm::mb_left, false);
        gm::platform_pump_events();
        held = shiftHeld = false;
    }

    // One frame as a game runs it, with the overlay: update, render, and
    // present into the same picture in its own 2D view.
    Picture edit_frame() {
        const gm::Surface target = gm::surface_create(size, size);
        gm::surface_set_target(target);
        gm::draw_clear(gm::make_colour_rgb(sky_red, sky_green, sky_blue));
        camera->apply();
        renderer->update();
        scene->record();
        renderer->render();
        gm::surface_reset_target();
        gm::surface_set_target(target);
        gm::matrix_set(gm::matrix_world, gm::matrix_build_identity());
        renderer->present();
        gm::surface_reset_target();
        Picture picture = read_picture(target);
        gm::surface_free(target);
        return picture;
    }

    std::shared_ptr<QIRNO_Gizmo> gizmo;
    bool held = false;
    bool shiftHeld = false;
};

TEST_F(EditMode, APressOverEachHandleGrabsItsAxisAndEditType) {
    // nothing selected: the gizmo stays where it is put, large enough that
    // every handle covers a few pixels
    gizmo->Position = FixtureScene::target();
    gizmo->Size = 25.0;
    const double scale = 25.0 * gizmo->Position.Sub(FixtureScene::eye()).Length() / 100.0;
    struct Handle {
        std::int64_t type;
        const char* label;
        QIRNO_Vec3 at; // on the unit model
        std::int64_t axis;
    } handles[] = {
        {QIRNO_EEditType::Position, "move X", {0.84, 0, 0}, QIRNO_EEditAxis::X},
        {QIRNO_EEditType::Position, "move Y", {0, 0.84, 0}, QIRNO_EEditAxis::Y},
        {QIRNO_EEditType::Position, "move Z", {0, 0, 0.84}, QIRNO_EEditAxis::Z},
        {QIRNO_EEditType::Position, "move centre", {0, 0, 0}, QIRNO_EEditAxis::All},
        {QIRNO_EEditType::Rotation, "rotate X", {0, 0.7071, 0.7071}, QIRNO_EEditAxis::X},
        {QIRNO_EEditType::Rotation, "rotate Y", {0.7071, 0, 0.7071}, QIRNO_EEditAxis::Y},
        {QIRNO_EEditType::Rotation, "rotate Z", {0.7071, 0.7071, 0}, QIRNO_EEditAxis::Z},
        {QIRNO_EEditType::Scale, "scale X", {0.9, 0, 0}, QIRNO_EEditAxis::X},
        {QIRNO_EEditType::Scale, "scale Y", {0, 0.9, 0}, QIRNO_EEditAxis::Y},
        {QIRNO_EEditType::Scale, "scale Z", {0, 0, 0.9}, QIRNO_EEditAxis::Z},
        {QIRNO_EEditType::Scale, "scale centre", {0, 0, 0}, QIRNO_EEditAxis::All},
    };
    for (const Handle& handle : handles) {
        SCOPED_TRACE(handle.label);
        gizmo->EditType = handle.type;
        gizmo->EditAxis = QIRNO_EEditAxis::None;
        gizmo->IsEditing = false;
        press(pixel_of(gizmo->Position.Add(handle.at.Scale(scale))));
        edit_frame();
        save_picture(read_picture(renderer->select_surface()), std::string("edit_mode_select_") + handle.label);
        EXPECT_TRUE(gizmo->IsEditing);
        EXPECT_EQ(gizmo->EditAxis, handle.axis);
        EXPECT_EQ(gizmo->EditType, handle.type);
        // the grab picked nothing, and the size is back
        EXPECT_TRUE(gizmo->Selected.empty());
        EXPECT_EQ(gizmo->Size, 25.0);
        release();
        gizmo->IsEditing = false;
    }

    // beside the handles a press grabs nothing
    press(QIRNO_Vec2(2, 2));
    edit_frame();
    EXPECT_FALSE(gizmo->IsEditing);
    EXPECT_EQ(gizmo->EditAxis, QIRNO_EEditAxis::None);
}

// A renderer whose select surface a test paints in one colour.
class PaintedSelect : public QIRNO_DefaultRenderer {
public:
    void paint(int red, int green, int blue, double alpha) {
        if (!gm::surface_exists(surSelect_))
            surSelect_ = gm::surface_create(8, 8);
        gm::surface_set_target(surSelect_);
        gm::draw_clear_alpha(gm::make_colour_rgb(red, green, blue), alpha);
        gm::surface_reset_target();
    }
};

TEST_F(EditMode, TheHandleColourUnderThePointGivesTheAxesAndTheEditType) {
    PaintedSelect painted;
    painted.set_size(8.0, 8.0);
    EXPECT_FALSE(painted.select_gizmo(2, 2)); // no gizmo
    painted.Gizmo = gizmo;
    EXPECT_FALSE(painted.select_gizmo(2, 2)); // nothing drawn yet
    struct Case {
        int red, green, blue;
        double alpha;
        bool handle;
        std::int64_t axis, type;
    } cases[] = {
        {255, 0, 0, 1, true, QIRNO_EEditAxis::X, QIRNO_EEditType::Position},
        {0, 128, 128, 1, true, QIRNO_EEditAxis::Y | QIRNO_EEditAxis::Z, QIRNO_EEditType::Rotation},
        {64, 0, 0, 1, true, QIRNO_EEditAxis::X, QIRNO_EEditType::Scale},
        {255, 255, 255, 1, true, QIRNO_EEditAxis::All, QIRNO_EEditType::Position},
        {255, 0, 0, 0, false, QIRNO_EEditAxis::None, QIRNO_EEditType::Scale},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.red << "," << c.green << "," << c.blue << "," << c.alpha);
        gizmo->EditType = QIRNO_EEditType::Scale;
        painted.paint(c.red, c.green, c.blue, c.alpha);
        EXPECT_EQ(painted.select_gizmo(3, 3), c.handle);
        EXPECT_EQ(gizmo->EditAxis, c.axis);
        EXPECT_EQ(gizmo->EditType, c.type);
    }
    painted.destroy();
}

TEST_F(EditMode, AClickSelectsTheObjectUnderItAndShiftAddsAndRemoves) {
    gizmo->Size = 2.0; // small, so that it never covers the next click
    const double box = scene->object("box").id;
    const double sphere = scene->object("sphere").id;
    const QIRNO_Vec2 onBox = pixel_of(scene->object("box").position.Add(QIRNO_Vec3(0, 0, 0.5)));
    const QIRNO_Vec2 onSphere = pixel_of(scene->object("sphere").position);
    struct Click {
        const char* label;
        QIRNO_Vec2 at;
        bool shift;
        std::vector<double> selected;
    } clicks[] = {
        {"the box", onBox, false, {box}},
        {"the sphere instead", onSphere, false, {sphere}},
        {"Shift adds the box", onBox, true, {sphere, box}},
        {"Shift removes the sphere", onSphere, true, {box}},
        {"Shift on the sky keeps the selection", QIRNO_Vec2(2, 2), true, {box}},
        {"the selected box alone again", onBox, false, {box}},
        {"the sky clears it", QIRNO_Vec2(2, 2), false, {}},
    };
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.label);
        press(click.at, click.shift);
        edit_frame();
        EXPECT_EQ(gizmo->Selected, click.selected);
        release();
    }
    // the gizmo stands on what was picked
    press(onBox);
    edit_frame();
    release();
    EXPECT_NEAR(gizmo->Position.X, scene->object("box").position.X, 1e-9);
    EXPECT_NEAR(gizmo->Position.Y, scene->object("box").position.Y, 1e-9);
}

// The select button and the multi-select key are public reals: one that
// names no button or key is never down, neither a crash nor another key.
TEST_F(EditMode, ASelectButtonOrMultiSelectKeyThatNamesNoneIsNeverDown) {
    gizmo->Size = 2.0;
    const double box = scene->object("box").id;
    const double sphere = scene->object("sphere").id;
    const QIRNO_Vec2 onBox = pixel_of(scene->object("box").position.Add(QIRNO_Vec3(0, 0, 0.5)));
    const QIRNO_Vec2 onSphere = pixel_of(scene->object("sphere").position);
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* label;
        double code;
    } codes[] = {{"NaN", std::numeric_limits<double>::quiet_NaN()},
                 {"inf", inf},
                 {"-inf", -inf},
                 {"past the int range", 4294967297.0},
                 {"far below it", -1e300}};
    for (const auto& c : codes) {
        SCOPED_TRACE(c.label);
        press(onBox);
        edit_frame();
        release();
        ASSERT_EQ(gizmo->Selected, std::vector<double>{box});

        renderer->ButtonSelect = c.code;
        press(onSphere);
        edit_frame();
        release();
        EXPECT_EQ(gizmo->Selected, std::vector<double>{box}) << "no button was pressed";
        renderer->ButtonSelect = gm::mb_left;

        renderer->KeyMultiSelect = c.code;
        press(onSphere, true);
        edit_frame();
        release();
        EXPECT_EQ(gizmo->Selected, std::vector<double>{sphere}) << "Shift is no longer the key that adds";
        renderer->KeyMultiSelect = gm::vk_shift;
    }
}

TEST_F(EditMode, TheFrameShowsTheHighlightAroundTheSelectionAndTheGizmoOverIt) {
    // picked with a small gizmo, which then stands on the box
    gizmo->Size = 2.0;
    press(pixel_of(scene->object("box").position.Add(QIRNO_Vec3(0, 0, 0.5))));
    edit_frame();
    release();
    gizmo->Size = 20.0;
    ASSERT_EQ(gizmo->Selected, std::vector<double>{double(scene->object("box").id)});
    const Picture frame = edit_frame();
    save_picture(frame, "golden_edit_mode");
    EXPECT_TRUE(matches_golden(frame, "edit_mode", GoldenTolerance{8, 0.01}));

    // the highlight's colour shows beside the box, the gizmo's red X arrow
    // along its axis
    const QIRNO_Vec2 arrow = pixel_of(gizmo->Position.Add(
        QIRNO_Vec3(0.84, 0, 0).Scale(20.0 * gizmo->Position.Sub(FixtureScene::eye()).Length() / 100.0)));
    const auto red = frame.at(arrow);
    EXPECT_GT(red[0], 150) << describe(red);
    EXPECT_LT(red[1], 120) << describe(red);

    // without a selection neither is drawn, though the surfaces remain
    gizmo->clear_selection();
    const Picture plain = edit_frame();
    save_picture(plain, "edit_mode_nothing_selected");
    EXPECT_TRUE(gm::surface_exists(renderer->gizmo_surface()));
    // the ground shows there instead
    EXPECT_GT(plain.at(arrow)[1], 150) << describe(plain.at(arrow));
}

TEST_F(EditMode, ADrawThatThrowsLeavesTheSizeTheMatricesTheTargetAndThePassAsTheyWere) {
    // an EditType that names no handle model makes the gizmo's submit throw,
    // at each of the two places the pass draws it; a material that throws
    // in the Id pass makes each of its two replays of the queues throw
    struct Case {
        const char* label;
        bool press;
        bool select;
        bool instanceIds;
        bool idDrawThrows;
    } cases[] = {
        {"grabbing a handle", true, false, false, false},
        {"drawing the selected gizmo", false, true, false, false},
        {"drawing the instance ids", false, false, true, true},
        {"drawing the selection's highlight", false, true, false, true},
    };
    auto& box = *scene->object("box").material;
    const gm::Surface target = gm::surface_create(size, size);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        gizmo->clear_selection();
        if (c.select)
            gizmo->select(scene->object("box").id);
        gizmo->Position = FixtureScene::target();
        gizmo->Size = 7.0;
        gizmo->EditType = c.idDrawThrows ? QIRNO_EEditType::Position : 7;
        renderer->RenderInstanceIDs = c.instanceIds;
        box.OnApply = nullptr;
        if (c.idDrawThrows)
            box.OnApply = [](QIRNO_Material&) {
                if (qirno_render_pass_get() == QIRNO_ERenderPass::Id)
                    throw QIRNO_OutOfRangeException("no id for this draw");
            };
        if (c.press)
            press(QIRNO_Vec2(size / 2, size / 2));
        // one the edit pass never sets itself, so that putting back a fixed
        // pass cannot pass for putting back the one found
        qirno_render_pass_set(QIRNO_ERenderPass::DepthOnly);
        scene->record();

        gm::surface_set_target(target);
        camera->apply();
        gm::matrix_set(gm::matrix_world, gm::matrix_build(1, 2, 3, 0, 0, 30, 1, 1, 1));
        const std::vector<double> world = gm::matrix_get(gm::matrix_world);
        const std::vector<double> view = gm::matrix_get(gm::matrix_view);
        const std::vector<double> projection = gm::matrix_get(gm::matrix_projection);
        EXPECT_THROW(renderer->render(), QIRNO_OutOfRangeException);

        EXPECT_EQ(gizmo->Size, 7.0);
        EXPECT_EQ(gm::matrix_get(gm::matrix_world), world);
        EXPECT_EQ(gm::matrix_get(gm::matrix_view), view);
        EXPECT_EQ(gm::matrix_get(gm::matrix_projection), projection);
        EXPECT_EQ(gm::surface_get_target(), target);
        EXPECT_EQ(qirno_render_pass_get(), QIRNO_ERenderPass::DepthOnly);
        // the throw came before the replay that clears the queues
        for (const auto& queue : qirno_render_queues_get()) queue->clear();
        // the test's own target is the only one left to reset
        EXPECT_TRUE(gm::surface_reset_target());
        EXPECT_EQ(gm::surface_get_target(), gm::Surface());
        release();
    }
    gm::surface_free(target);
    gizmo->EditType = QIRNO_EEditType::Position;
    renderer->RenderInstanceIDs = false;
    box.OnApply = nullptr;
    qirno_render_pass_set(QIRNO_ERenderPass::Forward);
}

} // namespace
} // namespace qirno_test
