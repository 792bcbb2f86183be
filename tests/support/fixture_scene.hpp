#pragma once

// A small outdoor scene built in code for the renderer tests and the frame
// benchmark: a ground plane, boxes standing on it, a sphere, one directional
// and one spot light, each object a model of its own with its own material
// and instance id. Z is up; the ground is the plane z = 0.
//
// Each object also keeps its shape as plain geometry (a box or a sphere), so
// that a test can say from the geometry alone whether a ground point sees a
// light, and check the picture against that.

#include "qirno.hpp"
#include "qirno/scene/camera.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QIRNO_DefaultMaterial;

namespace qirno_test {

struct FixtureObject {
    std::string name;
    std::shared_ptr<QIRNO_Model> model;
    std::shared_ptr<QIRNO_DefaultMaterial> material;
    // The id the object's draws record; what the Id pass writes for it.
    std::uint32_t id = 0;
    // Where it stands: the world matrix is this translation (the vertices
    // hold the size).
    QIRNO_Vec3 position;
    // Its shape in world space: a box when `radius` is empty, else a sphere
    // around `position`; the ground is a flat box.
    QIRNO_Vec3 boxMin, boxMax;
    std::optional<double> radius;
};

struct FixtureOptions {
    // Boxes added in a grid away from the main objects (the benchmark's
    // load); each a model with one mesh and a material of its own.
    int extra_boxes = 0;
    // Spot lights added after the fixture's own one, none casting.
    int extra_spot_lights = 0;
};

// Needs a GPU context and the library started; destroy() (or the destructor)
// frees the vertex buffers before the library shuts down.
class FixtureScene {
public:
    explicit FixtureScene(const FixtureOptions& options = {});
    ~FixtureScene();
    FixtureScene(const FixtureScene&) = delete;
    FixtureScene& operator=(const FixtureScene&) = delete;

    // The objects: "ground", "box", "crate", "sphere", then the extra boxes.
    std::vector<FixtureObject> objects;
    const FixtureObject& object(const std::string& name) const;

    // The sun travels along (0.3, -0.9, -1): the box's shadow falls towards
    // -Y, beside it. It casts; the spot light does not until a test says so.
    std::shared_ptr<QIRNO_DirectionalLight> sun;
    // Above the scene at (0, 6, 6), pointing down at the box.
    std::shared_ptr<QIRNO_SpotLight> spot;

    // Publishes the lights (the sun, the punctual lights, a dim ambient),
    // replacing whatever was published.
    void publish_lights() const;
    // Records every object into its material's queue with its id and world
    // matrix, as game objects do in their Draw events; the current instance
    // id is 0 afterwards.
    void record() const;
    // Whether the segment from `point` towards `towardsLight` (not
    // normalised), up to `distance`, passes through an object other than
    // the ground: the geometry's own answer to "is this point in shadow".
    bool blocked(const QIRNO_Vec3& point, const QIRNO_Vec3& towardsLight, double distance = 1e9) const;

    // The camera the frames look through: from the -Y side, above, onto the
    // box; a vertical field of view of 50 degrees, square picture.
    static QIRNO_Vec3 eye() { return QIRNO_Vec3(-7.0, -16.0, 11.0); }
    static QIRNO_Vec3 target() { return QIRNO_Vec3(0.0, -1.5, 0.5); }
    static constexpr double fov = 50.0;
    static constexpr double znear = 0.5;
    static constexpr double zfar = 100.0;

    void destroy();

private:
    FixtureObject& add(const std::string& name, std::uint32_t id, const QIRNO_Vec3& half, gm::VertexBuffer geometry,
                       double colour, const QIRNO_Vec3& position);
    std::vector<std::shared_ptr<QIRNO_SpotLight>> extraLights_;
    bool destroyed_ = false;
};

// The fixture's camera as a game makes it: a QIRNO_Camera orbiting
// target() at the distance and angles that put its eye at eye(), updated
// once, not yet applied.
std::shared_ptr<QIRNO_Camera> fixture_camera(double aspect = 1.0);

// The engine's view and projection of the fixture's camera (left-handed
// look-at with Z up, the library's flipped perspective), for frames drawn
// with a plain engine camera.
std::vector<double> fixture_view_matrix();
std::vector<double> fixture_projection_matrix(double aspect = 1.0);
// Where a world point lands on a width x height picture drawn with those two
// matrices: pixel column and row, row 0 on top.
QIRNO_Vec2 fixture_project(const QIRNO_Vec3& world, int width, int height);

} // namespace qirno_test
