// The light classes, the punctual-light list and the published scene state.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "qirno.hpp"
#include "qirno/scene/scene_startup.hpp"

namespace {

// Checks the lights' defaults and shadow-map callbacks, the list of punctual lights and the
// published scene state: ambient, fog, camera, directional and image-based light. The list and the
// published state outlive a single test, so the fixture shuts the scene down on both sides of each
// one. Lights are built from shared objects or plain values, then observed through their
// callbacks, through the numbers packed from the list, or through the published getters. Expected
// matrices come from the same gm builders, so the tests pin the arguments and not the matrix
// arithmetic.
class Scene : public ::testing::Test {
protected:
    // Also run before the test, because some tests read the starting state without setting it
    // first, and state left by code outside this fixture would change what they see.
    void SetUp() override { qirno::detail::scene_shutdown(); }
    void TearDown() override { qirno::detail::scene_shutdown(); }
};

void expect_matrix(const std::vector<double>& got, const std::vector<double>& want) {
    // A failed ASSERT returns from this helper only, so the calling test carries on; it is here to
    // keep the indexing below inside got.
    ASSERT_EQ(got.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << "element " << i;
}

TEST_F(Scene, LightsStartWithTheirDefaults) {
    const QIRNO_PointLight point;
    EXPECT_TRUE(point.Enabled);
    EXPECT_TRUE(point.AffectLightmaps);
    EXPECT_FALSE(point.CastShadows);
    EXPECT_EQ(point.ShadowmapResolution, 512);
    EXPECT_EQ(point.Range, 1);
    EXPECT_EQ(point.Color->Red, 255);
    EXPECT_EQ(point.Color->Alpha, 1);
    // The chain runs from the root class to the light's own class, so a class inserted in between
    // changes this list.
    EXPECT_EQ(point.inheritance(),
              (std::vector<std::string>{"QIRNO_Class", "QIRNO_Light", "QIRNO_PunctualLight", "QIRNO_PointLight"}));
    EXPECT_FALSE(point.is_instance<QIRNO_SpotLight>());
    // The callback getters are called through a non-const reference. The object itself is const,
    // so this reference may only be used to read.
    auto& p = const_cast<QIRNO_PointLight&>(point);
    EXPECT_FALSE(p.get_zfar_callback()) << "a point light never casts";
    EXPECT_FALSE(p.get_shadowmap_matrix_callback());

    QIRNO_SpotLight spot;
    EXPECT_EQ(spot.Direction.X, 1);
    EXPECT_EQ(spot.AngleInner, 10);
    EXPECT_EQ(spot.AngleOuter, 20);
    EXPECT_TRUE(spot.is_instance<QIRNO_PunctualLight>());
    EXPECT_FALSE(spot.is_instance<QIRNO_PointLight>());
    // Tests only that each callback is set; the results are checked in the shadow map tests.
    EXPECT_TRUE(spot.get_zfar_callback() && spot.get_view_matrix_callback() && spot.get_proj_matrix_callback() &&
                spot.get_shadowmap_matrix_callback());

    QIRNO_DirectionalLight sun;
    // The default is the direction (-1, 0, -1) at unit length: 1 / sqrt(2) = 0.70710678.
    EXPECT_NEAR(sun.Direction.X, -0.70710678, 1e-8);
    EXPECT_EQ(sun.Direction.Y, 0);
    EXPECT_NEAR(sun.Direction.Z, -0.70710678, 1e-8);
    EXPECT_EQ(sun.ShadowmapArea, 1024);
    EXPECT_FALSE(sun.CastShadows);

    // This vector has length 5, so a normalising constructor would show as 0.6 and -0.8.
    const QIRNO_DirectionalLight given(QIRNO_Color(1, 2, 3), QIRNO_Vec3(3, 0, -4));
    EXPECT_EQ(given.Direction.X, 3) << "stored as given, not normalised";
    EXPECT_EQ(given.Direction.Z, -4);
}

// A light keeps the colour and position objects it is given as shared
// objects: a game object that hands its own vector over moves the light by
// moving the vector, and one vector may have several holders (an effect's
// emitter and its light). Given as values, they are the light's own.
TEST_F(Scene, ALightFollowsTheObjectsItWasGiven) {
    const auto position = std::make_shared<QIRNO_Vec3>(1, 2, 3);
    const auto colour = std::make_shared<QIRNO_Color>(255, 128, 0, 2);
    const auto point = std::make_shared<QIRNO_PointLight>(colour, position, 10.0);
    const auto spot = std::make_shared<QIRNO_SpotLight>(QIRNO_Color(0, 0, 255), position, 20.0);
    const auto sun = std::make_shared<QIRNO_DirectionalLight>(colour, QIRNO_Vec3(0, 0, -1));
    // These compare pointers, so an equal copy of the vector or colour would fail.
    EXPECT_EQ(point->Position, position);
    EXPECT_EQ(spot->Position, position);
    EXPECT_EQ(point->Color, colour);
    EXPECT_EQ(sun->Color, colour);

    qirno_light_punctual_add(point);
    qirno_light_punctual_add(spot);
    // Packs the current list into fresh vectors on each call, with a filter that accepts every
    // light, so successive calls show changes made to the shared objects in between.
    const auto packed = [] {
        std::vector<double> a, b;
        qirno::detail::qirno_pack_punctual_lights(
            *qirno::detail::qirno_punctual_lights(), 8, [](const QIRNO_PunctualLight&) { return true; }, a, b);
        return a;
    };
    // the holder moves the vector; both lights are where it is now
    position->Set(4, 5, 6);
    colour->Red = 51;
    auto a = packed();
    // The point light comes first: its position, its range 10, then red as a fraction, 51 / 255 =
    // 0.2.
    EXPECT_EQ((std::vector<double>(a.begin(), a.begin() + 5)), (std::vector<double>{4, 5, 6, 10, 0.2}));
    // Each light takes eight numbers in this array, so the spot light, added second, starts at
    // element 8 with the same shared position.
    EXPECT_EQ((std::vector<double>(a.begin() + 8, a.begin() + 11)), (std::vector<double>{4, 5, 6}));
    // The look-at target is position plus direction: (4, 5, 6) plus the default (1, 0, 0) gives
    // (5, 5, 6), with z as up.
    expect_matrix(spot->get_view_matrix_callback()(*spot), gm::matrix_build_lookat(4, 5, 6, 5, 5, 6, 0, 0, 1));
    EXPECT_EQ(sun->color().Red, 51);

    // values are copied: a later change to the caller's value is not seen
    QIRNO_Vec3 value(7, 8, 9);
    QIRNO_PointLight copied(QIRNO_Color(), value);
    value.X = 0;
    EXPECT_EQ(copied.position().X, 7);
    // two lights made without objects hold distinct ones
    QIRNO_PointLight first, second;
    first.Color->Red = 0;
    first.Position->X = 3;
    EXPECT_EQ(second.Color->Red, 255);
    EXPECT_EQ(second.Position->X, 0);

    // a member set to null is refused by name where the shaders read it
    point->Position = nullptr;
    // Assigning null is itself accepted; the exception comes when the list is packed. A try block
    // is used because the message is checked as well as the type.
    try {
        packed();
        ADD_FAILURE() << "a null position packed";
    } catch (const QIRNO_Exception& e) {
        EXPECT_STREQ(e.what(), "QIRNO_PointLight.Position is undefined!");
    }
    qirno_light_punctual_clear();
}

// The published camera position is one vector: one set as a shared_ptr is
// the published position as its holder changes it, until the next set; a
// value (what a camera's apply passes) is a copy of its own.
TEST_F(Scene, ThePublishedCameraPositionFollowsTheVectorItWasSetTo) {
    const auto eye = std::make_shared<QIRNO_Vec3>(1, 2, 3);
    qirno_camera_set_position(eye);
    eye->Z = 30;
    EXPECT_EQ(qirno_camera_get_position().Z, 30);
    EXPECT_EQ(qirno_camera_get_position_shared(), eye);
    QIRNO_DirectionalLight sun(QIRNO_Color(), QIRNO_Vec3(1, 0, -1));
    eye->X = 10;
    // The eye moved after the light was built, so the callback must read the published position
    // when called: (10, 2, 30) plus (1, 0, -1) gives the target (11, 2, 29).
    expect_matrix(sun.get_view_matrix_callback()(sun), gm::matrix_build_lookat(10, 2, 30, 11, 2, 29, 0, 0, 1));

    qirno_camera_set_position(QIRNO_Vec3(5, 5, 5));
    eye->X = 99;
    EXPECT_EQ(qirno_camera_get_position().X, 5) << "the vector set before is no longer published";
    EXPECT_EQ(eye->X, 99) << "and the value set did not write into it";
    EXPECT_THROW(qirno_camera_set_position(std::shared_ptr<QIRNO_Vec3>()), QIRNO_Exception);
    // The refused null leaves the earlier position published.
    EXPECT_EQ(qirno_camera_get_position().X, 5);
}

TEST_F(Scene, SpotShadowMapFollowsTheLightAndItsCallbacks) {
    QIRNO_SpotLight spot(QIRNO_Color(), QIRNO_Vec3(10, 0, 5), 300.0, QIRNO_Vec3(0, 1, 0), 10, 30);
    EXPECT_EQ(spot.get_zfar_callback()(spot), 300);
    expect_matrix(spot.get_view_matrix_callback()(spot), gm::matrix_build_lookat(10, 0, 5, 10, 1, 5, 0, 0, 1));
    // The field of view is twice the outer angle, 2 * 30 = 60 degrees, and the far plane is the
    // light's Range.
    expect_matrix(spot.get_proj_matrix_callback()(spot), gm::matrix_build_projection_perspective_fov(60, 1, 0.01, 300));
    spot.Range = 50;
    EXPECT_EQ(spot.get_zfar_callback()(spot), 50) << "read at the call";
    // The order is view times projection, and the projection already uses the new Range of 50.
    expect_matrix(spot.get_shadowmap_matrix_callback()(spot),
                  gm::matrix_multiply(gm::matrix_build_lookat(10, 0, 5, 10, 1, 5, 0, 0, 1),
                                      gm::matrix_build_projection_perspective_fov(60, 1, 0.01, 50)));

    QIRNO_SpotLight other;
    // The shadow map matrix goes through the light's own view callback: with identity in its
    // place, only the projection is left.
    spot.get_view_matrix_callback() = [](QIRNO_Light&) { return gm::matrix_build_identity(); };
    expect_matrix(spot.get_shadowmap_matrix_callback()(spot),
                  gm::matrix_build_projection_perspective_fov(60, 1, 0.01, 50));
    // Replacing a callback affects that one light; another spot light keeps the default.
    expect_matrix(other.get_view_matrix_callback()(other), gm::matrix_build_lookat(0, 0, 0, 1, 0, 0, 0, 0, 1));
}

TEST_F(Scene, DirectionalShadowMapIsCentredOnThePublishedCamera) {
    QIRNO_DirectionalLight sun(QIRNO_Color(), QIRNO_Vec3(1, 0, -1));
    // The depth range runs half of ShadowmapArea each way, -512 to 512, so casters behind the
    // camera position are covered too; the far distance below is the whole 1024.
    expect_matrix(sun.get_proj_matrix_callback()(sun), gm::matrix_build_projection_ortho(1024, 1024, -512, 512));
    EXPECT_EQ(sun.get_zfar_callback()(sun), 1024);
    qirno_camera_set_position(QIRNO_Vec3(10, 20, 30));
    expect_matrix(sun.get_view_matrix_callback()(sun), gm::matrix_build_lookat(10, 20, 30, 11, 20, 29, 0, 0, 1));
    // The getter returns a reference to the published vector, so writing to it moves the shadow
    // map's view.
    qirno_camera_get_position().X = 0;
    expect_matrix(sun.get_view_matrix_callback()(sun), gm::matrix_build_lookat(0, 20, 30, 1, 20, 29, 0, 0, 1));
}

TEST_F(Scene, PunctualListAddsRemovesAndClears) {
    auto a = std::make_shared<QIRNO_PointLight>();
    auto b = std::make_shared<QIRNO_SpotLight>();
    auto c = std::make_shared<QIRNO_PointLight>();
    EXPECT_EQ(qirno_light_punctual_count(), 0);

    qirno_light_punctual_add(a);
    // Adding does not look for duplicates, and a removal takes out one entry only.
    qirno_light_punctual_add(a);
    EXPECT_EQ(qirno_light_point_count(), 2) << "both names share one list";
    EXPECT_TRUE(qirno_light_point_remove(a));
    EXPECT_EQ(qirno_light_punctual_count(), 1);
    EXPECT_EQ(qirno_light_punctual_get(0), a) << "the second entry of the light stays";
    EXPECT_FALSE(qirno_light_punctual_remove(b));

    qirno_light_punctual_clear();
    qirno_light_punctual_add(a);
    qirno_light_punctual_add(b);
    qirno_light_punctual_add(c);
    // Removing b from the middle moves c down to index 1, so indices held across a removal go
    // stale.
    EXPECT_TRUE(qirno_light_punctual_remove_index(1));
    EXPECT_EQ(qirno_light_punctual_get(0), a);
    EXPECT_EQ(qirno_light_punctual_get(1), c);
    EXPECT_TRUE(qirno_light_punctual_remove(a));
    EXPECT_EQ(qirno_light_punctual_get(0), c);

    // Holding this list across the clear requires the clear to swap in another list; emptying it
    // in place would leave a reader with none of its lights.
    const auto before = qirno::detail::qirno_punctual_lights();
    qirno_light_punctual_clear();
    EXPECT_EQ(qirno_light_punctual_count(), 0);
    EXPECT_EQ(before->size(), 1u) << "a list taken before the clear keeps its lights";
}

TEST_F(Scene, PunctualListIndicesOutsideTheListThrow) {
    qirno_light_punctual_add(std::make_shared<QIRNO_PointLight>());
    // With one light, only index 0 is in range. NaN is included because its comparisons are all
    // false, so a plain test for below zero or past the end would let it through.
    for (double index : {-1.0, 1.0, 0.5, std::nan("")}) {
        SCOPED_TRACE(index);
        if (index != 0.5) {
            EXPECT_THROW(qirno_light_punctual_get(index), QIRNO_OutOfRangeException);
        }
        EXPECT_THROW(qirno_light_punctual_remove_index(index == 0.5 ? 3.0 : index), QIRNO_OutOfRangeException);
    }
    // The refused removals must not have changed the list.
    EXPECT_EQ(qirno_light_punctual_count(), 1);
}

TEST_F(Scene, PublishedStateStartsAsTheGameFindsIt) {
    EXPECT_EQ(qirno_light_ambient_get_up().Red, 255);
    EXPECT_EQ(qirno_light_ambient_get_down().Green, 128);
    EXPECT_EQ(qirno_light_ambient_get_down().Alpha, 1);
    EXPECT_TRUE(qirno_light_ambient_get_affect_lightmaps());
    EXPECT_EQ(qirno_fog_get_color().Blue, 255);
    EXPECT_EQ(qirno_fog_get_intensity(), 0);
    EXPECT_EQ(qirno_fog_get_start(), 0);
    EXPECT_EQ(qirno_fog_get_end(), 1);
    EXPECT_EQ(qirno_camera_get_position().X, 0);
    EXPECT_EQ(qirno_camera_get_zfar(), 1);
    EXPECT_EQ(qirno_camera_get_exposure(), 1);
    EXPECT_EQ(qirno_light_directional_get(), nullptr);
    EXPECT_EQ(qirno_ibl_get(), nullptr);

    // Sets both the up and down colours, while the set_down call after it leaves up at 10.
    qirno_light_ambient_set(QIRNO_Color(10, 20, 30));
    EXPECT_EQ(qirno_light_ambient_get_down().Red, 10);
    qirno_light_ambient_set_down(QIRNO_Color(1, 1, 1));
    EXPECT_EQ(qirno_light_ambient_get_up().Red, 10);
    qirno_fog_set(QIRNO_Color(0, 0, 0), 0.5, 100, 100);
    EXPECT_EQ(qirno_fog_get_end(), 100) << "start equal to end is accepted";

    auto sun = std::make_shared<QIRNO_DirectionalLight>();
    qirno_light_directional_set(sun);
    EXPECT_EQ(qirno_light_directional_get(), sun);
    // Null is a valid value here and means no directional light, unlike the camera position, which
    // refuses it.
    qirno_light_directional_set(nullptr);
    EXPECT_EQ(qirno_light_directional_get(), nullptr);

    auto ibl = std::make_shared<QIRNO_ImageBasedLight>();
    EXPECT_EQ(ibl->Texel, 0) << "no texture, no texel";
    qirno_ibl_set(ibl);
    EXPECT_EQ(qirno_ibl_get(), ibl);
}

} // namespace
