// Construction, the shared handles, selection, the instance wrappers,
// re-centring, the step on given inputs and drawing, on a fresh library per
// test.
#include "gizmo_store.hpp"

#include "qirno.hpp"
#include "qirno/gizmo/gizmo.hpp"
#include "qirno/materials/base_material.hpp"
#include "qirno/model/model.hpp"

#include "engine/core/matrix.hpp"
#include "engine/game/input.hpp"
#include "engine/platform/cursor.hpp"

#include "support/fresh_library.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace qirno_test {
namespace {

class GizmoTest : public ::testing::Test {
protected:
    void SetUp() override { restart_library(); }
    void TearDown() override { stop_library(); }

    static void expect_vec(const QIRNO_Vec3& v, double x, double y, double z, double tolerance = 1e-9) {
        EXPECT_NEAR(v.X, x, tolerance);
        EXPECT_NEAR(v.Y, y, tolerance);
        EXPECT_NEAR(v.Z, z, tolerance);
    }
};

TEST_F(GizmoTest, ConstructsWithItsDefaultsAndSharesTheHandles) {
    QIRNO_Gizmo first;
    QIRNO_Gizmo second(4.0);
    EXPECT_EQ(first.Size, 10.0);
    EXPECT_EQ(QIRNO_Gizmo(std::nullopt).Size, 10.0);
    EXPECT_EQ(second.Size, 4.0);
    EXPECT_EQ(first.EditType, QIRNO_EEditType::Position);
    EXPECT_EQ(first.EditSpace, QIRNO_EEditSpace::Global);
    EXPECT_EQ(first.EditAxis, QIRNO_EEditAxis::None);
    EXPECT_FALSE(first.IsEditing);
    EXPECT_TRUE(first.Selected.empty());
    EXPECT_TRUE(first.instance_data().empty());
    EXPECT_EQ(first.ButtonDrag, 1);
    EXPECT_EQ(first.KeyNextEditType, 9);
    EXPECT_EQ(first.KeyNextEditSpace, 32);
    EXPECT_EQ(first.KeyCancel, 27);
    expect_vec(first.GridSize, 1, 1, 1);
    EXPECT_EQ(first.AngleSnap, 1.0);
    EXPECT_TRUE(first.is_instance("QIRNO_Class"));
    EXPECT_TRUE(first.is_instance("QIRNO_Gizmo"));

    // one set of models and materials for every gizmo; vectors of their own
    const auto& models = QIRNO_Gizmo::Models();
    ASSERT_NE(models[0], nullptr);
    ASSERT_NE(models[1], nullptr);
    ASSERT_NE(models[2], nullptr);
    EXPECT_NE(models[0], models[1]);
    EXPECT_NE(models[1], models[2]);
    EXPECT_TRUE(models[0]->Frozen);
    EXPECT_EQ(models[0]->Materials[0], models[1]->Materials[0]);
    EXPECT_EQ(models[1]->Materials[0], models[2]->Materials[0]);
    ASSERT_EQ(QIRNO_Gizmo::MaterialsSelect().size(), 1u);
    EXPECT_NE(QIRNO_Gizmo::MaterialsSelect()[0], models[0]->Materials[0]);
    first.Position.X = 5.0;
    EXPECT_EQ(second.Position.X, 0.0);

    // each handle model's file names them apart: the move model's arrows
    // reach 1 along each axis, the rotate model's rings have radius about 1
    EXPECT_GT(gm::vertex_get_number(models[1]->Meshes[0]->VertexBuffer),
              gm::vertex_get_number(models[0]->Meshes[0]->VertexBuffer));
}

TEST_F(GizmoTest, AMissingHandleFileThrowsAndTheNextGizmoTriesAgain) {
    const char* data = std::getenv("QIRNO_DATA_DIR");
    const std::string saved = data != nullptr ? data : "";
    setenv("QIRNO_DATA_DIR", "/nonexistent-gizmo-data", 1);
    try {
        QIRNO_Gizmo gizmo;
        ADD_FAILURE() << "a gizmo without its files was made";
    } catch (const QIRNO_Exception& error) {
        EXPECT_NE(std::string(error.what()).find("does not exist"), std::string::npos) << error.what();
    } catch (const std::exception& error) {
        // the data folder itself is missing: the engine says so
        EXPECT_NE(std::string(error.what()).find("nonexistent-gizmo-data"), std::string::npos) << error.what();
    }
    EXPECT_EQ(QIRNO_Gizmo::Models()[0], nullptr);
    if (data != nullptr)
        setenv("QIRNO_DATA_DIR", saved.c_str(), 1);
    else
        unsetenv("QIRNO_DATA_DIR");
    QIRNO_Gizmo gizmo;
    EXPECT_NE(QIRNO_Gizmo::Models()[0], nullptr);
}

TEST_F(GizmoTest, SelectsUnselectsAndTogglesKeepingEachRecordBesideItsInstance) {
    QIRNO_Gizmo gizmo;
    InstanceStore store;
    store[1].position = QIRNO_Vec3(1, 0, 0);
    store[2].position = QIRNO_Vec3(2, 0, 0);
    store.attach(gizmo);

    gizmo.select(1).select(2).select(1);
    EXPECT_EQ(gizmo.Selected, (std::vector<double>{1, 2}));
    EXPECT_EQ(gizmo.instance_data().size(), 2u);
    EXPECT_TRUE(gizmo.is_selected(2));
    EXPECT_FALSE(gizmo.is_selected(3));
    gizmo.unselect(3);
    EXPECT_EQ(gizmo.Selected.size(), 2u);

    // give each record something to tell it by, then toggle 1 out and back:
    // it becomes the last selected, with a fresh record; 2 keeps its own
    auto camera = std::make_shared<QIRNO_BaseCamera>();
    camera->apply();
    gizmo.update();
    expect_vec(gizmo.instance_data()[1].Offset, 0.5, 0, 0);
    gizmo.toggle_select(1);
    EXPECT_EQ(gizmo.Selected, (std::vector<double>{2}));
    expect_vec(gizmo.instance_data()[0].Offset, 0.5, 0, 0);
    gizmo.toggle_select(1);
    EXPECT_EQ(gizmo.Selected, (std::vector<double>{2, 1}));
    expect_vec(gizmo.instance_data()[0].Offset, 0.5, 0, 0);
    expect_vec(gizmo.instance_data()[1].Offset, 0, 0, 0);

    gizmo.clear_selection().clear_selection();
    EXPECT_TRUE(gizmo.Selected.empty());
    EXPECT_TRUE(gizmo.instance_data().empty());
    camera->destroy();
}

TEST_F(GizmoTest, StandsAtTheMeanOfTheSelectionAndDropsWhatNoLongerExists) {
    QIRNO_Gizmo gizmo;
    InstanceStore store;
    store[1].position = QIRNO_Vec3(0, 0, 0);
    store[2].position = QIRNO_Vec3(2, 0, 0);
    store[3].position = QIRNO_Vec3(4, 6, 0);
    store[3].rotation = QIRNO_Vec3(0, 0, 30);
    store[1].rotation = QIRNO_Vec3(0, 0, 60);
    store.attach(gizmo);
    gizmo.select(1).select(2).select(3);

    gizmo.update_position();
    expect_vec(gizmo.Position, 2, 2, 0);
    expect_vec(gizmo.Rotation, 0, 0, 0);

    // without a camera the frame step does nothing, drag or not
    gizmo.IsEditing = true;
    store[2].exists = false;
    gizmo.update();
    EXPECT_EQ(gizmo.Selected.size(), 3u);
    EXPECT_TRUE(gizmo.IsEditing);
    gizmo.IsEditing = false;

    auto camera = std::make_shared<QIRNO_BaseCamera>();
    camera->apply();
    gizmo.update();
    EXPECT_EQ(gizmo.Selected, (std::vector<double>{1, 3}));
    EXPECT_EQ(gizmo.instance_data().size(), 2u);
    expect_vec(gizmo.Position, 2, 3, 0);
    expect_vec(gizmo.instance_data()[0].Offset, -2, -3, 0);
    expect_vec(gizmo.instance_data()[1].Rotation, 0, 0, 30);

    // Local space takes the instance selected last, not the first
    gizmo.EditSpace = QIRNO_EEditSpace::Local;
    gizmo.update_position();
    expect_vec(gizmo.Rotation, 0, 0, 30);
    gizmo.update();
    expect_vec(gizmo.Rotation, 0, 0, 30, 1e-4);

    // an empty selection leaves the gizmo where it was
    gizmo.clear_selection();
    gizmo.update();
    gizmo.update_position();
    expect_vec(gizmo.Position, 2, 3, 0);
    camera->destroy();
}

TEST_F(GizmoTest, AStepReadsTheFrameInputsItIsGivenAndNothingElse) {
    QIRNO_Gizmo gizmo;
    InstanceStore store;
    store[1].position = QIRNO_Vec3(4, 0, 0);
    store.attach(gizmo);
    gizmo.select(1);
    // a camera that is not current, and no key or button down in the engine
    const auto camera = std::make_shared<QIRNO_BaseCamera>();
    QIRNO_Gizmo::FrameInput input;
    input.Camera = camera;

    // without a camera nothing happens, whatever the inputs say
    QIRNO_Gizmo::FrameInput blind = input;
    blind.Camera = nullptr;
    blind.NextEditTypePressed = true;
    gizmo.step(blind);
    EXPECT_EQ(gizmo.EditType, QIRNO_EEditType::Position);
    expect_vec(gizmo.Position, 0, 0, 0);

    input.NextEditTypePressed = true;
    input.NextEditSpacePressed = true;
    gizmo.step(input);
    EXPECT_EQ(gizmo.EditType, QIRNO_EEditType::Rotation);
    EXPECT_EQ(gizmo.EditSpace, QIRNO_EEditSpace::Local);
    expect_vec(gizmo.Position, 4, 0, 0);

    // a drag held only in the inputs: the first edit step keeps their mouse
    // and cursor, the cancel in them ends it
    input = QIRNO_Gizmo::FrameInput{};
    input.Camera = camera;
    input.DragHeld = true;
    input.Mouse = QIRNO_Vec2(12, 34);
    input.Cursor = gm::cr_arrow;
    gizmo.IsEditing = true;
    gizmo.step(input);
    ASSERT_TRUE(gizmo.mouse_lock_at().has_value());
    EXPECT_EQ(gizmo.mouse_lock_at()->X, 12.0);
    EXPECT_EQ(gizmo.mouse_lock_at()->Y, 34.0);
    EXPECT_EQ(gizmo.cursor_backup(), gm::cr_arrow);
    EXPECT_TRUE(gizmo.IsEditing);
    input.CancelPressed = true;
    gizmo.step(input);
    EXPECT_FALSE(gizmo.IsEditing);

    // the engine's own inputs, read once by update: nothing held, so the
    // idle step puts the cursor back
    gizmo.IsEditing = true;
    camera->apply();
    gizmo.update();
    EXPECT_FALSE(gizmo.IsEditing);
    EXPECT_FALSE(gizmo.cursor_backup().has_value());
    EXPECT_EQ(gm::window_get_cursor(), gm::cr_arrow);
    camera->destroy();
}

TEST_F(GizmoTest, TheVectorWrappersCallTheirCallbacksInOrderAndEachGizmoKeepsItsOwn) {
    QIRNO_Gizmo gizmo;
    QIRNO_Gizmo other;
    InstanceStore store;
    store[7].position = QIRNO_Vec3(1, 2, 3);
    store[7].scale = QIRNO_Vec3(4, 5, 6);
    store.attach(gizmo);
    store.logging = true;
    gizmo.set_instance_rotation_vec3(7, QIRNO_Vec3(10, 20, 30));
    expect_vec(gizmo.get_instance_position_vec3(7), 1, 2, 3);
    expect_vec(gizmo.get_instance_scale_vec3(7), 4, 5, 6);
    EXPECT_EQ(store.calls, (std::vector<std::string>{"set rx 7", "set ry 7", "set rz 7", "px 7", "py 7", "pz 7", "sx 7",
                                                     "sy 7", "sz 7"}));
    // the other gizmo still reads engine instances, of which 7 is none
    EXPECT_THROW(other.get_instance_position_vec3(7), QIRNO_Exception);
    EXPECT_FALSE(other.InstanceExists(7));
    EXPECT_FALSE(other.InstanceExists(std::nan("")));
    // the default global matrix is a new identity every call
    QIRNO_Matrix m = other.GetInstanceGlobalMatrix(7);
    m.Raw[0] = 5.0;
    EXPECT_EQ(other.GetInstanceGlobalMatrix(7).Raw[0], 1.0);
}

TEST_F(GizmoTest, MeetsAPlaneOnEitherSideOfTheRayAndNeverAParallelOne) {
    const QIRNO_Vec3 origin(0, 0, 10), point(0, 0, 0), normal(0, 0, 1);
    const auto ahead = QIRNO_Gizmo::intersect_ray_plane(origin, QIRNO_Vec3(0, 0, -1), point, normal);
    ASSERT_TRUE(ahead.has_value());
    expect_vec(*ahead, 0, 0, 0);
    EXPECT_FALSE(QIRNO_Gizmo::intersect_ray_plane(origin, QIRNO_Vec3(1, 0, 0), point, normal).has_value());
    const auto behind = QIRNO_Gizmo::intersect_ray_plane(origin, QIRNO_Vec3(0, 0, 1), point, normal);
    ASSERT_TRUE(behind.has_value());
    expect_vec(*behind, 0, 0, 0);
    // a slanted ray of any length
    const auto slanted = QIRNO_Gizmo::intersect_ray_plane(origin, QIRNO_Vec3(2, 0, -2), point, normal);
    ASSERT_TRUE(slanted.has_value());
    expect_vec(*slanted, 10, 0, 0);
}

TEST_F(GizmoTest, DrawsTheModelOfItsEditTypeScaledTurnedAndPlaced) {
    QIRNO_Gizmo gizmo;
    gizmo.Position = QIRNO_Vec3(1, 2, 3);
    const auto corner = gm::matrix_transform_vertex(gizmo.world_matrix().Raw, 1, 0, 0);
    EXPECT_NEAR(corner[0], 11, 1e-5);
    EXPECT_NEAR(corner[1], 2, 1e-5);
    EXPECT_NEAR(corner[2], 3, 1e-5);

    // the world matrix is left set, and render records the model once a call
    // with the matrix of that call
    for (std::int64_t type : {QIRNO_EEditType::Position, QIRNO_EEditType::Rotation, QIRNO_EEditType::Scale}) {
        SCOPED_TRACE(type);
        gizmo.EditType = type;
        gizmo.submit(&QIRNO_Gizmo::MaterialsSelect());
        const std::vector<double> world = gm::matrix_get(gm::matrix_world);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(world[i], gizmo.world_matrix().Raw[i], 1e-6);
    }
    gizmo.EditType = 3;
    EXPECT_THROW(gizmo.submit(), QIRNO_OutOfRangeException);
    EXPECT_THROW(gizmo.render(), QIRNO_OutOfRangeException);
    const auto queue = QIRNO_Gizmo::Models()[0]->Materials[0]->RenderQueue;
    ASSERT_NE(queue, nullptr);
    gizmo.EditType = QIRNO_EEditType::Position;
    const std::size_t before = queue->commands().size();
    gizmo.render();
    const std::size_t once = queue->commands().size();
    gizmo.Position.X = 50.0;
    gizmo.render();
    EXPECT_GT(once, before);
    EXPECT_EQ(queue->commands().size() - once, once - before);
    queue->clear();
}

TEST_F(GizmoTest, DestroyTwiceIsHarmlessAndLeavesTheHandlesToOtherGizmos) {
    auto gizmo = std::make_shared<QIRNO_Gizmo>();
    gizmo->select(1);
    gizmo->destroy();
    gizmo->destroy();
    EXPECT_TRUE(gizmo->Selected.empty());
    QIRNO_Gizmo other;
    EXPECT_NE(QIRNO_Gizmo::Models()[0], nullptr);
    EXPECT_NO_THROW(other.submit());
}

} // namespace
} // namespace qirno_test
