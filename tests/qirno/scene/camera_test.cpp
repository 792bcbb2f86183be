// The base camera and the orbit and first-person camera: matrices from the
// members, the conversions between world and screen, following and the
// published state. A null graphics device gives them a 1280 x 720 window.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "qirno.hpp"
#include "qirno/scene/scene_startup.hpp"
#include "qirno/scene/scene_state.hpp"

#include "engine/audio/audio.hpp"
#include "engine/engine_shutdown.hpp"
#include "engine/game/frame.hpp"
#include "engine/game/instance.hpp"
#include "engine/game/object_registry.hpp"
#include "engine/game/room.hpp"
#include "engine/gpu/context.hpp"

namespace {

// The window size given to the null device. The pixel values written out in the tests, such as the
// centre at 640, 360, depend on it.
constexpr double screen_width = 1280.0;
constexpr double screen_height = 720.0;
constexpr double tolerance = 1e-5;

// Needs no behaviour, as the cameras just read its position: x and y are built in, z is an
// instance variable set by name.
struct Followed : gm::Object {};

// Starts each test with a fresh engine and an empty scene, since the current camera and the
// published camera values live outside the camera objects. The GPU must be started before a camera
// is made, because the default aspect ratio comes from the window.
class Camera : public ::testing::Test {
protected:
    void SetUp() override {
        // Shuts down here as well as in TearDown, so state left by another suite cannot leak in.
        // The scene goes before the engine because it can still hold the current camera, which
        // owns an engine camera.
        qirno::detail::scene_shutdown();
        gm::engine_shutdown();
        gm::GpuConfig config;
        config.device = gm::GpuDeviceKind::null;
        config.width = static_cast<int>(screen_width);
        config.height = static_cast<int>(screen_height);
        gm::gpu_startup(config);
        object_ = -1;
    }
    void TearDown() override {
        qirno::detail::scene_shutdown();
        gm::engine_shutdown();
    }

    // An instance at (x, y) whose variable z is z, in a running room.
    gm::InstanceId spawn(double x, double y, double z) {
        // -1 means that no game runs yet. The first spawn of a test registers the object and
        // starts the room; later ones reuse both.
        if (object_ < 0) {
            object_ = gm::object_add<Followed>("Followed");
            gm::RoomDescription room;
            room.name = "rm";
            room.layers = {{"Instances", 0.0}};
            // The room has to be running before an instance can be put on its "Instances" layer.
            gm::game_start(gm::room_add(std::move(room)));
        }
        const gm::InstanceId id = gm::instance_create_layer(x, y, "Instances", object_);
        gm::variable_instance_set(id, "z", gm::Value(z));
        return id;
    }
    static void move(gm::InstanceId id, double x, double y, double z) {
        gm::instance_find(id)->x = x;
        gm::instance_find(id)->y = y;
        gm::variable_instance_set(id, "z", gm::Value(z));
    }
    // Length of one frame at the game's speed in microseconds, the unit in which update() takes
    // its delta time.
    static double nominal_frame() { return gm::game_get_speed(gm::gamespeed_microseconds); }

private:
    gm::ObjectIndex object_ = -1;
};

void expect_vec(const QIRNO_Vec3& got, const QIRNO_Vec3& want, double tol = tolerance) {
    EXPECT_NEAR(got.X, want.X, tol);
    EXPECT_NEAR(got.Y, want.Y, tol);
    EXPECT_NEAR(got.Z, want.Z, tol);
}

void expect_matrix(const std::vector<double>& got, const std::vector<double>& want) {
    // These stop the helper before the loop could read past the end of a matrix that is too short.
    ASSERT_EQ(got.size(), 16u);
    ASSERT_EQ(want.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "element " << i;
}

// The view-space coordinates of a world point.
QIRNO_Vec3 to_view(const QIRNO_BaseCamera& camera, const QIRNO_Vec3& point) {
    // In the result Z is the distance ahead of the eye, so a target 50 units straight ahead
    // becomes (0, 0, 50).
    return point.Transform(camera.get_view_mat());
}

TEST_F(Camera, StartsWithItsDefaults) {
    const auto base = std::make_shared<QIRNO_BaseCamera>();
    EXPECT_TRUE(gm::camera_exists(base->Raw));
    EXPECT_EQ(base->Exposure, 1);
    expect_vec(base->Position, {0, 0, 0});
    expect_vec(base->Target, {1, 0, 0});
    expect_vec(base->Up, {0, 0, 1});
    EXPECT_EQ(base->Fov, 60);
    EXPECT_DOUBLE_EQ(base->AspectRatio, screen_width / screen_height);
    EXPECT_EQ(base->ZNear, 0.1);
    EXPECT_EQ(base->ZFar, 32768);
    EXPECT_FALSE(base->Orthographic);
    EXPECT_EQ(base->Width, screen_width);
    EXPECT_TRUE(base->AudioListener);
    // The product stays the identity until the first update, which is what the projection of the
    // origin below relies on.
    expect_matrix(base->ViewProjectionMatrix, gm::matrix_build_identity());
    EXPECT_EQ(base->inheritance(), (std::vector<std::string>{"QIRNO_Class", "QIRNO_BaseCamera"}));

    // the identity maps the origin to the window's centre
    const auto centre = base->world_to_screen({0, 0, 0});
    ASSERT_TRUE(centre.has_value());
    EXPECT_EQ(centre->X, 640);
    EXPECT_EQ(centre->Y, 360);
    EXPECT_EQ(centre->Z, 0);
    EXPECT_EQ(centre->W, 1);

    const QIRNO_Camera camera;
    EXPECT_FALSE(camera.MouseLook);
    EXPECT_EQ(camera.MouseSensitivity, 1);
    EXPECT_FALSE(camera.mouse_lock_at().has_value());
    EXPECT_FALSE(camera.FollowObject.has_value());
    EXPECT_FALSE(camera.FollowCurve);
    EXPECT_EQ(camera.FollowFactor, 1);
    expect_vec(camera.Offset, {0, 0, 0});
    EXPECT_EQ(camera.Direction, 0);
    EXPECT_EQ(camera.DirectionUp, 0);
    EXPECT_EQ(camera.DirectionUpMin, -89);
    EXPECT_EQ(camera.DirectionUpMax, 89);
    EXPECT_EQ(camera.Roll, 0);
    EXPECT_EQ(camera.Zoom, 0);
    EXPECT_EQ(camera.inheritance(), (std::vector<std::string>{"QIRNO_Class", "QIRNO_BaseCamera", "QIRNO_Camera"}));
}

TEST_F(Camera, BaseCameraBuildsItsMatricesFromTheMembers) {
    struct Case {
        const char* label;
        QIRNO_Vec3 position, target, up;
        bool orthographic;
    };
    const std::vector<Case> cases = {
        {"default", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, false},
        {"looking down -Y from afar", {3, 40, 2}, {3, -1, 2}, {0, 0, 1}, false},
        {"orthographic, tilted", {0, 0, 10}, {5, 5, 0}, {0, 0, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QIRNO_BaseCamera camera;
        camera.Position = c.position;
        camera.Target = c.target;
        camera.Up = c.up;
        camera.Orthographic = c.orthographic;
        // Matters for the orthographic case alone: the volume is 64 wide and 64 / (16 / 9) = 36
        // high.
        camera.Width = 64;
        // The base camera does not move by itself, so an arbitrary delta time must not show in the
        // matrices.
        camera.update(12345.0);
        const auto view = gm::matrix_build_lookat(c.position.X, c.position.Y, c.position.Z, c.target.X, c.target.Y,
                                                  c.target.Z, c.up.X, c.up.Y, c.up.Z);
        // the vertical scale is negated: width over a negative height, or
        // both perspective arguments negated
        const auto projection = c.orthographic
                                    ? gm::matrix_build_projection_ortho(64, -64 / camera.AspectRatio, 0.1, 32768)
                                    : gm::matrix_build_projection_perspective_fov(-60, -camera.AspectRatio, 0.1, 32768);
        expect_matrix(camera.get_view_mat(), view);
        expect_matrix(camera.get_proj_mat(), projection);
        expect_matrix(camera.ViewProjectionMatrix, gm::matrix_multiply(view, projection));
        // the view's columns are the unit axes
        expect_vec(camera.get_forward(), c.target.Sub(c.position).Normalize());
        // Right is up cross forward: for the default camera (0, 0, 1) x (1, 0, 0) = (0, 1, 0), so
        // +Y lies on the right. Swapping the operands would mirror the picture.
        expect_vec(camera.get_right(), c.up.Cross(c.target.Sub(c.position)).Normalize());
        // Rebuilt from forward and right, so it is perpendicular to both even when the member Up
        // was not, as in the tilted case.
        expect_vec(camera.get_up(), camera.get_forward().Cross(camera.get_right()));
    }
}

TEST_F(Camera, AnglesGiveTheLineOfSight) {
    const double r45 = std::sqrt(0.5);
    struct Case {
        const char* label;
        double direction, directionUp, roll;
        QIRNO_Vec3 forward, up, right;
    };
    // Forward is (cos d cos u, -sin d cos u, sin u) for direction d and pitch u. With d = 90 and u
    // = -30 that gives (0, -0.866, -0.5). Roll turns up and right around this line and leaves it
    // alone.
    const std::vector<Case> cases = {
        {"zero angles", 0, 0, 0, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {"turned 90 looks along -Y", 90, 0, 0, {0, -1, 0}, {0, 0, 1}, {1, 0, 0}},
        {"turned 180", 180, 0, 0, {-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {"pitched up 45", 0, 45, 0, {r45, 0, r45}, {-r45, 0, r45}, {0, 1, 0}},
        {"pitched down 30 at 90", 90, -30, 0, {0, -std::cos(M_PI / 6), -0.5}, {0, -0.5, std::cos(M_PI / 6)}, {1, 0, 0}},
        {"rolled 90 keeps the line of sight", 0, 0, 90, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QIRNO_Camera camera;
        camera.Direction = c.direction;
        camera.DirectionUp = c.directionUp;
        camera.Roll = c.roll;
        camera.Position = {5, 6, 7};
        camera.update_matrices();
        expect_vec(camera.get_forward(), c.forward);
        expect_vec(camera.get_up(), c.up);
        expect_vec(camera.get_right(), c.right);
        // The member Up is written by the update from the three angles, so a value set by the
        // caller does not last on this camera.
        expect_vec(camera.Up, c.up);
        expect_matrix(camera.get_proj_mat(),
                      gm::matrix_build_projection_perspective_fov(-60, -camera.AspectRatio, 0.1, 32768));
        // the eye is the view's origin
        expect_vec(to_view(camera, camera.Position), {0, 0, 0}, 1e-4);
    }
}

TEST_F(Camera, PitchIsKeptWithinItsLimits) {
    struct Case {
        const char* label;
        double directionUp;
        std::optional<double> min, max;
        double want;
    };
    // The lower limit is applied first and the upper one last. With limits 10 and 5 a pitch of 0
    // is raised to 10 and then cut to 5. An empty limit leaves that side open.
    const std::vector<Case> cases = {
        {"above the default limit", 120, -89, 89, 89},
        {"below the default limit", -120, -89, 89, -89},
        {"within", 30, -89, 89, 30},
        {"no upper limit", 120, -89, std::nullopt, 120},
        {"no lower limit", -120, std::nullopt, 89, -120},
        {"crossed limits: the upper wins", 0, 10, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QIRNO_Camera camera;
        camera.DirectionUp = c.directionUp;
        camera.DirectionUpMin = c.min;
        camera.DirectionUpMax = c.max;
        camera.update(0);
        EXPECT_EQ(camera.DirectionUp, c.want);
    }
    // past the vertical the camera looks back over it
    QIRNO_Camera over;
    over.DirectionUp = 120;
    over.DirectionUpMax.reset();
    over.update(0);
    // At a pitch of 120 the forward X is cos 120 = -0.5, so the view has passed over the top.
    EXPECT_LT(over.get_forward().X, 0);
}

TEST_F(Camera, MouseLookTurnsByTheMouseAndPutsItBack) {
    QIRNO_Camera camera;
    gm::window_mouse_set(100, 200);
    // Switching on records the pointer's position as the lock point, from which the movement is
    // measured.
    camera.set_mouselook(true);
    ASSERT_TRUE(camera.mouse_lock_at().has_value());
    EXPECT_EQ(camera.mouse_lock_at()->X, 100);
    EXPECT_EQ(camera.mouse_lock_at()->Y, 200);

    // turning it on again keeps the first lock point
    gm::window_mouse_set(300, 300);
    camera.set_mouselook(true);
    EXPECT_EQ(camera.mouse_lock_at()->X, 100);

    // 10 right and 5 down of the lock point
    gm::window_mouse_set(110, 205);
    camera.update(0);
    // 10 to the right lowers Direction by 10, which turns the view towards +Y, the right-hand
    // side. 5 down lowers the pitch by 5.
    EXPECT_EQ(camera.Direction, -10);
    EXPECT_EQ(camera.DirectionUp, -5);
    // The pointer is put back on the lock point, so the next update measures new movement and does
    // not count the old one again.
    EXPECT_EQ(gm::window_mouse_get_x(), 100);
    EXPECT_EQ(gm::window_mouse_get_y(), 200);

    camera.MouseSensitivity = 0.5;
    gm::window_mouse_set(90, 200);
    camera.update(0);
    // 10 to the left at sensitivity 0.5 adds 5, and -10 + 5 = -5.
    EXPECT_EQ(camera.Direction, -5);

    camera.set_mouselook(false);
    EXPECT_FALSE(camera.MouseLook);
    EXPECT_FALSE(camera.mouse_lock_at().has_value());
    gm::window_mouse_set(0, 0);
    camera.update(0);
    // With mouse look off the pointer may move freely: neither the angle nor a lock point is
    // touched.
    EXPECT_EQ(camera.Direction, -5);

    // switched on by hand, without a lock point, it turns nothing
    camera.MouseLook = true;
    camera.update(0);
    EXPECT_EQ(camera.Direction, -5);
}

// A pointer thrown from one far corner to the other turns the camera by the
// positions the engine holds it to, and its view stays a view.
TEST_F(Camera, MouseLookFromOneFarCornerToTheOtherTurnsAFiniteWay) {
    QIRNO_Camera camera;
    // Far beyond any window. The engine holds the pointer to a limit; taken as given, the distance
    // between the two corners would be 2e308, which overflows a double to infinity.
    gm::window_mouse_set(1e308, 1e308);
    camera.set_mouselook(true);
    gm::window_mouse_set(-1e308, -1e308);
    // Without this the default limit would cut the pitch to 89 and hide how far it turned.
    camera.DirectionUpMin.reset();
    camera.DirectionUpMax.reset();
    ASSERT_NO_THROW(camera.update(0));
    // After the update the pointer is back on the lock point, so this reads the limit M. The
    // pointer went from M to -M, a movement of -2M, which turns the camera by +2M.
    const double turn = 2 * gm::window_mouse_get_x();
    EXPECT_TRUE(std::isfinite(turn));
    EXPECT_EQ(camera.Direction, turn);
    EXPECT_EQ(camera.DirectionUp, turn);
    EXPECT_TRUE(std::isfinite(camera.get_view_mat()[0]));
}

TEST_F(Camera, FirstPersonStandsAtTheFollowedInstancePlusTheTurnedOffset) {
    struct Case {
        const char* label;
        double direction, directionUp;
        QIRNO_Vec3 offset, want;
    };
    // Offset X runs along the side axis, Y along the level line of sight and Z straight up.
    // Direction turns it, pitch does not: at 90 degrees the side axis is +X, so (2, 0, 0) moves
    // the eye from 10 to 12.
    const std::vector<Case> cases = {
        {"offset up", 0, 0, {0, 0, 15}, {10, 20, 20}},
        {"offset along the side axis", 0, 0, {2, 0, 0}, {10, 22, 5}},
        {"offset along the line of sight", 0, 0, {0, 2, 0}, {12, 20, 5}},
        {"side offset turned 90", 90, 0, {2, 0, 0}, {12, 20, 5}},
        {"pitch does not turn the offset", 0, 40, {0, 2, 0}, {12, 20, 5}},
    };
    const gm::InstanceId id = spawn(10, 20, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QIRNO_Camera camera;
        camera.FollowObject = id;
        camera.Offset = c.offset;
        camera.Direction = c.direction;
        camera.DirectionUp = c.directionUp;
        camera.update(0);
        expect_vec(camera.Position, c.want);
        const double d = c.direction * M_PI / 180, u = c.directionUp * M_PI / 180;
        // The target lies one unit ahead on the level and tan(u) higher. It is not at unit
        // distance, but normalised it gives the same line of sight as the next check.
        expect_vec(camera.Target, c.want.Add(QIRNO_Vec3(std::cos(d), -std::sin(d), std::tan(u))));
        expect_vec(camera.get_forward(),
                   QIRNO_Vec3(std::cos(d) * std::cos(u), -std::sin(d) * std::cos(u), std::sin(u)));
    }

    // a followed instance that is gone leaves the eye where it was
    QIRNO_Camera camera;
    camera.FollowObject = id;
    camera.update(0);
    gm::instance_destroy(id);
    camera.Direction = 90;
    camera.update(0);
    // FollowObject still names the destroyed instance. The eye keeps its last place, while the
    // target goes on turning with Direction, to (10, 20 - 1, 5).
    expect_vec(camera.Position, {10, 20, 5});
    expect_vec(camera.Target, {10, 19, 5});
}

TEST_F(Camera, OrbitSitsBehindTheTargetAtTheZoomDistance) {
    QIRNO_Camera camera;
    camera.Zoom = 50;
    camera.Target = {1, 2, 3};
    camera.update(0);
    // A Zoom above 0 makes the camera orbit: the target stays and the eye is placed Zoom units
    // behind it, 1 - 50 = -49 on X.
    expect_vec(camera.Position, {-49, 2, 3});
    expect_vec(camera.get_forward(), {1, 0, 0});

    camera.Direction = 90;
    camera.DirectionUp = 30;
    camera.update(0);
    // Target - Zoom * F, with F the line of sight
    const QIRNO_Vec3 f(0, -std::cos(M_PI / 6), 0.5);
    // In numbers: 50 * cos 30 = 43.3 and 50 * 0.5 = 25, so the eye stands near (1, 45.3, -22),
    // below the target and looking up at it.
    expect_vec(camera.Position, QIRNO_Vec3(1, 2, 3).Sub(f.Scale(50)));
    expect_vec(camera.get_forward(), f);
    // the target lies straight ahead, 50 units away
    expect_vec(to_view(camera, camera.Target), {0, 0, 50}, 1e-3);
}

TEST_F(Camera, OrbitSmoothingFollowsWithinOneFrameLength) {
    const double frame = nominal_frame();
    const auto same = [](double, double, double fraction) { return fraction; };
    // Answering 0 makes the target jump, not stand still, so a curve's answer must not be read as
    // the share of the way to cover.
    const auto jump = [](double, double, double) { return 0.0; };
    struct Case {
        const char* label;
        double factor;
        double deltaTime;
        QIRNO_Camera::Curve curve;
        double covered; // share of the way covered by the second update
    };
    // The share is the factor times the delta time in nominal frames, held to 1. Half a frame
    // gives 0.25 * 0.5 = 0.125; 4.5 frames give 1.125 and ten give 2.5, which both end on the
    // point.
    const std::vector<Case> cases = {
        {"a quarter per nominal frame", 0.25, frame, nullptr, 0.25},
        {"half a frame covers an eighth", 0.25, frame / 2, nullptr, 0.125},
        {"no time, no movement", 0.25, 0, nullptr, 0},
        {"factor 1 jumps", 1, frame, nullptr, 1},
        {"a curve that hands the fraction back", 0.25, frame, same, 0.25},
        {"a curve that answers 0 jumps", 0.25, frame, jump, 1},
        // a hitch of ten frames would have carried it two and a half times
        // the way, past the followed point
        {"a long frame ends on the point, not past it", 0.25, 10 * frame, nullptr, 1},
        {"just over the smoothing's reach", 0.25, 4.5 * frame, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const gm::InstanceId id = spawn(0, 0, 0);
        // A new camera for each case has not followed anything yet, which is what makes its first
        // update jump, even with a delta time of 0.
        QIRNO_Camera camera;
        camera.Zoom = 10;
        camera.FollowObject = id;
        camera.FollowFactor = c.factor;
        camera.FollowCurve = c.curve;
        // the first update jumps to the point
        camera.update(c.deltaTime);
        expect_vec(camera.Target, {0, 0, 0});
        move(id, 100, 40, 8);
        camera.update(c.deltaTime);
        expect_vec(camera.Target, QIRNO_Vec3(100, 40, 8).Scale(c.covered), 1e-6);
        // The eye is not smoothed separately: it stays 10 units behind the target wherever the
        // smoothing has put that.
        expect_vec(camera.Position, camera.Target.Add(QIRNO_Vec3(-10, 0, 0)));
        gm::instance_destroy(id);
    }
}

TEST_F(Camera, AnotherFollowedInstanceMakesTheTargetJump) {
    const gm::InstanceId a = spawn(0, 0, 0);
    const gm::InstanceId b = spawn(50, 0, 0);
    QIRNO_Camera camera;
    camera.Zoom = 5;
    camera.FollowFactor = 0.25;
    camera.FollowObject = a;
    camera.update(nominal_frame());
    camera.FollowObject = b;
    camera.update(nominal_frame());
    // Smoothing across the change would have stopped at 0.25 * 50 = 12.5. A new instance id skips
    // the smoothing for one update.
    expect_vec(camera.Target, {50, 0, 0});

    // from first person into orbit with the same instance, the target
    // glides from the point ahead of the eye
    QIRNO_Camera glide;
    glide.FollowFactor = 0.5;
    glide.FollowObject = a;
    glide.update(nominal_frame());
    // In first person the target is the point one unit ahead of the eye, not the instance itself.
    expect_vec(glide.Target, {1, 0, 0});
    glide.Zoom = 5;
    glide.update(nominal_frame());
    // The instance has not changed, so there is no jump: half of the way from 1 to 0 is 0.5.
    expect_vec(glide.Target, {0.5, 0, 0});
}

TEST_F(Camera, PositionHandlerMovesTheEyeButNotTheAim) {
    QIRNO_Camera camera;
    camera.Direction = 30;
    // The handler receives the computed eye position and its answer replaces it before the
    // matrices are built, as for keeping a camera above the ground.
    camera.update(0, [](const QIRNO_Vec3& p) { return p.Add(QIRNO_Vec3(0, 0, 4)); });
    expect_vec(camera.Position, {0, 0, 4});
    expect_vec(to_view(camera, {0, 0, 4}), {0, 0, 0}, 1e-5);
    // The target has to move along with the eye. If it stayed in place, raising the eye by 4 would
    // tilt the view downwards.
    expect_vec(camera.get_forward(), {std::cos(M_PI / 6), -0.5, 0});
}

TEST_F(Camera, WorldToScreenOfKnownPoints) {
    // a default camera: eye at the origin looking along +X, Z up, +Y on the
    // right; the top edge of the picture is 30 degrees above the line of sight
    QIRNO_BaseCamera camera;
    camera.update_matrices();
    // Half the picture's height at distance 1 for a field of view of 60 degrees; times the aspect
    // ratio it is half the width.
    const double t = std::tan(M_PI / 6);
    const double aspect = screen_width / screen_height;
    struct Case {
        const char* label;
        QIRNO_Vec3 point;
        double x, y;
    };
    // In the last case the distance is 20, so a side step of 10 * t * aspect is half of the half
    // width: 640 + 320 = 960. The same in height gives 360 - 180 = 180.
    const std::vector<Case> cases = {
        {"on the line of sight", {10, 0, 0}, 640, 360},
        {"far along the line of sight", {30000, 0, 0}, 640, 360},
        {"on the top edge", {10, 0, 10 * t}, 640, 0},
        {"on the bottom edge", {10, 0, -10 * t}, 640, 720},
        {"on the right edge", {10, 10 * t * aspect, 0}, 1280, 360},
        {"on the left edge", {10, -10 * t * aspect, 0}, 0, 360},
        {"halfway to the top right corner", {20, 10 * t * aspect, 10 * t}, 960, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto s = camera.world_to_screen(c.point);
        ASSERT_TRUE(s.has_value());
        EXPECT_NEAR(s->X, c.x, 1e-2);
        EXPECT_NEAR(s->Y, c.y, 1e-2);
        EXPECT_EQ(s->W, 1);
        EXPECT_GE(s->Z, 0);
        EXPECT_LE(s->Z, 1);
    }

    EXPECT_FALSE(camera.world_to_screen({-5, 0, 0}).has_value()) << "behind the eye";
    EXPECT_FALSE(camera.world_to_screen({0.05, 0, 0}).has_value()) << "nearer than the near plane";
    EXPECT_TRUE(camera.world_to_screen({0.11, 0, 0}).has_value()) << "just past the near plane";
    // only a negative projected depth is refused: under the identity a
    // depth of exactly 0 is kept
    const QIRNO_BaseCamera identity;
    const auto onPlane = identity.world_to_screen({0.5, -0.5, 0});
    ASSERT_TRUE(onPlane.has_value());
    EXPECT_EQ(onPlane->Z, 0);
    // A projected -1 to 1 is mapped to the window: (0.5 + 1) / 2 * 1280 = 960, and Y by the same
    // rule gives 180. Screen Y is not flipped here, because the projection already negates it.
    EXPECT_EQ(onPlane->X, 960);
    EXPECT_EQ(onPlane->Y, 180);
    EXPECT_FALSE(identity.world_to_screen({0, 0, -1e-9}).has_value());

    // a size of 0 is used as given
    const auto zero = camera.world_to_screen({10, 3, 2}, 0.0, 0.0);
    ASSERT_TRUE(zero.has_value());
    EXPECT_EQ(zero->X, 0);
    EXPECT_EQ(zero->Y, 0);
    // The optional width and height replace the window's size, so the centre moves to 100, 50.
    const auto small = camera.world_to_screen({10, 0, 0}, 200.0, 100.0);
    EXPECT_NEAR(small->X, 100, 1e-6);
    EXPECT_NEAR(small->Y, 50, 1e-6);
}

TEST_F(Camera, ScreenPointToVec3AgreesWithWorldToScreen) {
    // A viewport of 800 x 600 whose corner lies at 100, 50. Its centre is thus 500, 350 and its
    // bottom right corner 900, 650.
    struct Rect : QIRNO_IScreenRect {
        double get_width() const override { return 800; }
        double get_height() const override { return 600; }
        double get_x() const override { return 100; }
        double get_y() const override { return 50; }
    } rect;

    QIRNO_Camera camera;
    camera.Position = {1, 2, 3};
    camera.Direction = 25;
    camera.DirectionUp = -10;
    camera.update_matrices();
    // The expected rays are put together from the camera's own axes, so that they hold for any
    // angles.
    const QIRNO_Vec3 f = camera.get_forward(), u = camera.get_up(), r = camera.get_right();
    const double t = std::tan(M_PI / 6);

    struct Case {
        const char* label;
        QIRNO_Vec2 point;
        const QIRNO_IScreenRect* rect;
        QIRNO_Vec3 want;
    };
    // The corner ray uses the camera's AspectRatio, also for a rectangle of another shape. A
    // caller with such a viewport has to set AspectRatio to match.
    const std::vector<Case> cases = {
        {"window centre", {640, 360}, nullptr, f},
        {"rectangle centre", {500, 350}, &rect, f},
        {"top edge", {640, 0}, nullptr, f.Add(u.Scale(t)).Normalize()},
        {"left edge", {0, 360}, nullptr, f.Sub(r.Scale(t * camera.AspectRatio)).Normalize()},
        {"rectangle's bottom right",
         {900, 650},
         &rect,
         f.Sub(u.Scale(t)).Add(r.Scale(t * camera.AspectRatio)).Normalize()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        expect_vec(camera.screen_point_to_vec3(c.point, c.rect), c.want);
        // With perspective the rays start at the eye, whatever the pixel.
        expect_vec(camera.screen_point_to_origin(c.point, c.rect), camera.Position);
    }

    // the ray through the pixel of a point runs through the point, above
    // the line of sight as much as below it
    for (const QIRNO_Vec3& offset : {QIRNO_Vec3(8, 1, 2), QIRNO_Vec3(5, -2, -1.5), QIRNO_Vec3(20, 3, 6)}) {
        SCOPED_TRACE(offset.Z);
        // The offset is given as forward, right and up, so X has to stay positive for the point to
        // lie ahead of the eye.
        const QIRNO_Vec3 point = camera.Position.Add(f.Scale(offset.X)).Add(r.Scale(offset.Y)).Add(u.Scale(offset.Z));
        const auto s = camera.world_to_screen(point);
        ASSERT_TRUE(s.has_value());
        expect_vec(camera.screen_point_to_vec3({s->X, s->Y}), point.Sub(camera.Position).Normalize(), 1e-4);
    }
}

TEST_F(Camera, OrthographicRaysAreParallelAndStartUnderThePixel) {
    QIRNO_BaseCamera camera;
    camera.Orthographic = true;
    camera.Width = 32;
    camera.AspectRatio = 2;
    camera.Position = {0, 0, 50};
    camera.Target = {0, 0, 0};
    camera.Up = {1, 0, 0};
    camera.update_matrices();
    // looking down -Z with +X up on the picture and +Y on the right; the
    // volume is 32 wide and 16 high
    expect_vec(camera.get_forward(), {0, 0, -1});
    expect_vec(camera.get_up(), {1, 0, 0});
    expect_vec(camera.get_right(), {0, 1, 0});

    struct Case {
        const char* label;
        QIRNO_Vec3 point;
        double x, y;
    };
    // 1280 pixels over 32 units are 40 per unit across, and 720 over 16 are 45 per unit in height.
    // The last point lies 8 to the left and 4 up: 640 - 320 = 320 and 360 - 180 = 180.
    const std::vector<Case> cases = {
        {"centre", {0, 0, 0}, 640, 360},
        {"nearer and farther points share a pixel", {0, 0, 30}, 640, 360},
        {"top edge", {8, 0, 0}, 640, 0},
        {"bottom right corner", {-8, 16, 0}, 1280, 720},
        {"a quarter towards the top left", {4, -8, 10}, 320, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto s = camera.world_to_screen(c.point);
        ASSERT_TRUE(s.has_value());
        EXPECT_NEAR(s->X, c.x, 1e-3);
        EXPECT_NEAR(s->Y, c.y, 1e-3);
        // the ray runs along the line of sight from under the pixel, through
        // the point
        const QIRNO_Vec2 pixel(s->X, s->Y);
        // Parallel rays share one direction, so the pixel shows in the origin, not in the
        // direction as it does with perspective.
        expect_vec(camera.screen_point_to_vec3(pixel), {0, 0, -1});
        const QIRNO_Vec3 origin = camera.screen_point_to_origin(pixel);
        EXPECT_NEAR(origin.Z, 50, 1e-4);
        // From the eye's height of 50 the ray goes down 50 - Z units to meet the point, for
        // example 20 units for a point at Z = 30.
        expect_vec(origin.Add(QIRNO_Vec3(0, 0, -(50 - c.point.Z))), c.point, 1e-3);
    }
    EXPECT_FALSE(camera.world_to_screen({0, 0, 51}).has_value()) << "behind the eye";
}

TEST_F(Camera, ApplyPublishesACopyAndBecomesCurrent) {
    // A reference, so the later checks see what apply() and destroy() put there without fetching
    // it again.
    auto& current = qirno::detail::scene_state().qirnoCameraCurrent;
    EXPECT_EQ(current, nullptr);
    const auto a = std::make_shared<QIRNO_Camera>();
    const auto b = std::make_shared<QIRNO_BaseCamera>();
    a->Position = {1, 2, 3};
    a->ZFar = 500;
    a->Exposure = 2;
    a->update_matrices();
    EXPECT_EQ(&a->apply(), a.get());
    EXPECT_EQ(current, a);
    expect_vec(qirno_camera_get_position(), {1, 2, 3});
    EXPECT_EQ(qirno_camera_get_zfar(), 500);
    EXPECT_EQ(qirno_camera_get_exposure(), 2);
    expect_matrix(gm::matrix_get(gm::matrix_view), a->get_view_mat());
    expect_matrix(gm::matrix_get(gm::matrix_projection), a->get_proj_mat());

    // the published position is a copy, both ways
    a->Position.X = 9;
    EXPECT_EQ(qirno_camera_get_position().X, 1);
    // Changes the returned copy alone, so neither the camera nor the published state follows.
    qirno_camera_get_position().Y = 7;
    EXPECT_EQ(a->Position.Y, 2);

    b->Position = {4, 5, 6};
    b->apply();
    EXPECT_EQ(current, b);
    expect_vec(qirno_camera_get_position(), {4, 5, 6});
    // Applying publishes the whole set: the 500 of the first camera must not remain behind the
    // second one's default.
    EXPECT_EQ(qirno_camera_get_zfar(), 32768);
    EXPECT_EQ(qirno_camera_get_exposure(), 1);

    // destroying another camera leaves the current one; destroying the
    // current one leaves none, and the published state as it was
    const gm::Camera raw = a->Raw;
    // The handle is copied beforehand to ask the engine about it afterwards. Destroying the camera
    // also deletes the engine camera it made.
    a->destroy();
    EXPECT_FALSE(gm::camera_exists(raw));
    EXPECT_EQ(current, b);
    b->destroy();
    EXPECT_EQ(current, nullptr);
    expect_vec(qirno_camera_get_position(), {4, 5, 6});

    QIRNO_Camera unshared;
    // The scene keeps the current camera through a shared pointer, so one on the stack, which no
    // shared pointer owns, cannot become current.
    EXPECT_THROW(unshared.apply(), QIRNO_Exception);
}

TEST_F(Camera, UpdateMovesTheAudioListenerWithTheEye) {
    struct Case {
        const char* label;
        bool audioListener;
        std::string log;
    };
    const std::vector<Case> cases = {
        // facing the member Target, with the rotated up
        {"on", true, "audio_listener_position(100, 0, 0)\naudio_listener_orientation(1, 0, 0, 0, 0, 1)\n"},
        {"off", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QIRNO_Camera camera;
        camera.AudioListener = c.audioListener;
        camera.Position = {100, 0, 0};
        // Cleared and switched on just around the update, so the text compared below holds this
        // call's lines and nothing from earlier cases.
        gm::audio_log_clear();
        gm::audio_log_enable(true);
        camera.update(0);
        gm::audio_log_enable(false);
        EXPECT_EQ(gm::audio_log_text(), c.log);
    }

    // the base camera faces from the eye to its target
    QIRNO_BaseCamera base;
    base.Position = {1, 2, 3};
    base.Target = {1, 5, 3};
    gm::audio_log_clear();
    gm::audio_log_enable(true);
    base.update_matrices();
    gm::audio_log_enable(false);
    // The facing is target minus eye, (1, 5, 3) - (1, 2, 3) = (0, 3, 0), and is passed on without
    // being normalised.
    EXPECT_EQ(gm::audio_log_text(), "audio_listener_position(1, 2, 3)\naudio_listener_orientation(0, 3, 0, 0, 0, 1)\n");
    gm::audio_log_clear();
}

TEST_F(Camera, DestroyRunsTheDestroyActions) {
    QIRNO_Camera camera;
    int runs = 0;
    camera.add_destroy_action([&](QIRNO_Class&) { ++runs; });
    camera.destroy();
    EXPECT_EQ(runs, 1);
    // Raw can still be read after destroy(), but names an engine camera that is gone.
    EXPECT_FALSE(gm::camera_exists(camera.Raw));
}

} // namespace
