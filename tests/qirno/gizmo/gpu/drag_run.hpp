#pragma once

// A room of engine instances edited with the gizmo, run in the
// deterministic mode with scripted keyboard and mouse input, as a person
// would drag. The camera hangs 50 units above the origin looking straight
// down with +Y up the screen and a 90 degree field of view over a 200 x 200
// window, so a window pixel is half a world unit on the ground plane z = 0.
// The library's views are left-handed, so seen so +X points left: pixel
// (100 - 2x, 100 - 2y) lies over (x, y, 0).
//
// Each frame's End Step applies the camera and runs the renderer's update,
// which runs the gizmo's; then, on a press of the drag button, it grabs the
// handle the run names, as the renderer's drawing does over a handle.

#include "qirno.hpp"
#include "qirno/gizmo/gizmo.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qirno_test {

struct PlacedThing {
    double x = 0.0, y = 0.0, z = 0.0;
    double angle = 0.0;
    double xscale = 1.0, yscale = 1.0;
};

// What a frame left behind, at the end of its End Step.
struct DragFrame {
    QIRNO_Vec3 position;
    QIRNO_Vec3 rotateBy;
    QIRNO_Vec3 scaleBy;
    std::int64_t editType = 0;
    std::int64_t editSpace = 0;
    bool editing = false;
    bool mouseLocked = false;
    bool cursorSaved = false;
    std::vector<PlacedThing> things; // in placing order; destroyed ones stay as they were last
    std::size_t selected = 0;
};

struct DragRun {
    std::vector<PlacedThing> things;
    // the handle a press grabs
    std::int64_t grabAxis = QIRNO_EEditAxis::X;
    std::int64_t grabType = QIRNO_EEditType::Position;
    // changes the gizmo before the first frame (the things are selected)
    std::function<void(QIRNO_Gizmo&)> setup;
    // runs at the start of each End Step, before the gizmo's update
    std::function<void(QIRNO_Gizmo&, std::int64_t frame)> beforeUpdate;
    std::string script;
    std::int64_t frames = 10;

    // Runs the room; one DragFrame per frame.
    std::vector<DragFrame> run();
};

// The window pixel over the ground point (x, y, 0), as "px,py" for a script.
std::string pixel_over(double x, double y);

} // namespace qirno_test
