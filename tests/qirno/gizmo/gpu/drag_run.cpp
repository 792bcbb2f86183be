/*
 * Plays a scripted mouse drag of the gizmo in a small room and returns a snapshot for each frame.
 * The run builds a camera, gizmo and renderer, places the things and one editor object, and hands
 * control to the engine's deterministic loop. At each end step the editor updates the renderer,
 * forces the wanted grab when the drag button is pressed, and records the gizmo and the things.
 * Objects made by the engine reach the run through a single global pointer, so only one run can be
 * under way at a time.
 */
#include "drag_run.hpp"

#include "qirno/gizmo/gizmo.hpp"
#include "qirno/renderers/default_renderer.hpp"
#include "qirno/scene/base_camera.hpp"

#include "engine/game/deterministic.hpp"
#include "engine/game/input.hpp"
#include "engine/game/instance.hpp"
#include "engine/game/object.hpp"
#include "engine/game/object_registry.hpp"
#include "engine/game/room.hpp"

#include "support/temp_dir.hpp"

#include <cstdio>

namespace qirno_test {
namespace {

// The run under way; the engine makes the objects, so they find it here.
struct RunState {
    DragRun* run = nullptr;
    std::shared_ptr<QIRNO_Gizmo> gizmo;
    std::shared_ptr<QIRNO_BaseCamera> camera;
    std::shared_ptr<QIRNO_DefaultRenderer> renderer;
    // Position i here has to mean the same thing as position i in the run's list, because the
    // snapshots pair the two by index.
    std::vector<gm::InstanceId> ids;
    std::vector<DragFrame> frames;
    std::int64_t frame = 0;
};
// Set only while a run is in progress, and null otherwise.
RunState* current = nullptr;

struct Thing : gm::Object {};

struct Editor : gm::Object {
    // The order matters: the camera is applied first, the test's hook may then change the gizmo,
    // and the renderer's update comes after both so that it works with those changes.
    void on_end_step() override {
        RunState& state = *current;
        QIRNO_Gizmo& gizmo = *state.gizmo;
        state.camera->apply();
        if (state.run->beforeUpdate)
            state.run->beforeUpdate(gizmo, state.frame);
        state.renderer->update();
        // The grab is set after the update, so it replaces whatever axis the update picked from
        // the mouse. The edit with this axis therefore starts moving things on the next frame's
        // update.
        if (gm::mouse_check_button_pressed(gizmo.ButtonDrag)) {
            gizmo.EditAxis = state.run->grabAxis;
            gizmo.EditType = state.run->grabType;
            gizmo.IsEditing = true;
        }
        DragFrame out;
        out.position = gizmo.Position;
        out.rotateBy = gizmo.rotate_by();
        out.scaleBy = gizmo.scale_by();
        out.editType = gizmo.EditType;
        out.editSpace = gizmo.EditSpace;
        out.editing = gizmo.IsEditing;
        out.mouseLocked = gizmo.mouse_lock_at().has_value();
        out.cursorSaved = gizmo.cursor_backup().has_value();
        out.selected = gizmo.Selected.size();
        for (std::size_t i = 0; i < state.ids.size(); ++i) {
            // Starts from the last known values, so a thing whose instance no longer exists still
            // fills its place in the list. The current frame has not been stored yet, so back() is
            // the previous one, and the first frame falls back to the placed values.
            PlacedThing thing = state.frames.empty() ? state.run->things[i] : state.frames.back().things[i];
            if (gm::Object* object = gm::instance_find(state.ids[i])) {
                thing.x = object->x;
                thing.y = object->y;
                thing.z = gm::variable_instance_get(state.ids[i], "z").as_real();
                thing.angle = object->image_angle;
                thing.xscale = object->image_xscale;
                thing.yscale = object->image_yscale;
            }
            out.things.push_back(thing);
        }
        state.frames.push_back(out);
        // Raised after the snapshot is stored, so the hook sees 0 on the first frame and the
        // number matches the snapshot's index.
        ++state.frame;
    }
};

} // namespace

// Gives the mouse position over a point on the plane z = 0. The camera is 50 above it with a 90
// degree view, so 50 units span the 100 pixels from the centre to an edge, 2 pixels a unit. Both
// axes run against the pixels: the point 10,-5 becomes "80,110".
std::string pixel_over(double x, double y) {
    char text[64];
    std::snprintf(text, sizeof text, "%g,%g", 100.0 - 2.0 * x, 100.0 - 2.0 * y);
    return text;
}

std::vector<DragFrame> DragRun::run() {
    RunState state;
    state.run = this;
    // Points at a local variable, so it must be cleared before this function returns.
    current = &state;

    state.camera = std::make_shared<QIRNO_BaseCamera>();
    state.camera->Position = QIRNO_Vec3(0.0, 0.0, 50.0);
    state.camera->Target = QIRNO_Vec3(0.0, 0.0, 0.0);
    state.camera->Up = QIRNO_Vec3(0.0, 1.0, 0.0);
    state.camera->Fov = 90.0;
    state.camera->AspectRatio = 1.0;
    // Comes after the fields above are set, so that the matrices are built from them.
    state.camera->update_matrices();
    state.gizmo = std::make_shared<QIRNO_Gizmo>();
    state.renderer = std::make_shared<QIRNO_DefaultRenderer>();
    state.renderer->set_rectangle(0.0, 0.0, 200.0, 200.0);
    state.renderer->Gizmo = state.gizmo;
    state.renderer->EditMode = true;

    // Static, so the object types are added once per process and later runs reuse them.
    static const gm::ObjectIndex thing = gm::object_add<Thing>("GizmoThing");
    static const gm::ObjectIndex editor = gm::object_add<Editor>("GizmoEditor");
    gm::RoomDescription room;
    room.name = "rm_gizmo_drag";
    room.layers = {{"Instances", 0}};
    // Each thing's values are copied into its creation function, which therefore does not depend
    // on the loop variable still being there when the engine calls it.
    for (const PlacedThing& placed : things)
        room.instances.push_back({"Instances", thing, placed.x, placed.y, [placed](gm::Object& object) {
                                      gm::variable_instance_set(object.id(), "z", placed.z);
                                      object.image_angle = placed.angle;
                                      object.image_xscale = placed.xscale;
                                      object.image_yscale = placed.yscale;
                                  }});
    room.instances.push_back({"Instances", editor, 0.0, 0.0, nullptr});
    // Selects every thing before the test's setup is called, so setup starts from a full selection
    // and may change it.
    room.creation_code = [&state] {
        gm::with<Thing>([&state](Thing& object) {
            state.ids.push_back(object.id());
            state.gizmo->select(static_cast<double>(object.id()));
        });
        if (state.run->setup)
            state.run->setup(*state.gizmo);
    };

    // Holds the input script, so it has to stay alive until the run has finished.
    TempDir dir;
    gm::DeterministicConfig config;
    config.room = gm::room_add(std::move(room));
    // With 10 frames the line added to the script is for frame 9, the last one, as frames are
    // counted from 0.
    config.frames = frames;
    // every script lets go of everything at its end, so the next run starts
    // with nothing held
    config.input_script = dir.write("input.txt", script + "\n" + std::to_string(frames - 1) + " - - -\n");
    // The window is the same 200 by 200 as the renderer's rectangle, which puts the centre at
    // pixel 100,100 as pixel_over assumes.
    config.width = 200;
    config.height = 200;
    gm::deterministic_run(config);

    // The renderer goes first because it still refers to the gizmo.
    state.renderer->destroy();
    state.camera->destroy();
    state.gizmo->destroy();
    current = nullptr;
    return state.frames;
}

} // namespace qirno_test
