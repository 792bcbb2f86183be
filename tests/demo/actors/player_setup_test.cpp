// The player as its Create leaves it: members, flashlight, camera, material
// and machine; and what its Clean Up gives back.
#include "actors_fixture.hpp"

#include "demo/actors/player.hpp"

namespace actors_test {
namespace {

using demo::OPlayer;

// Looks at the player right after it is made, before any animation has loaded, and again after it
// is destroyed. The last test alone loads everything and runs frames, because the gun's matrix and
// the lamp's place depend on the animated pose.
class PlayerSetup : public ActorsTest {};

TEST_F(PlayerSetup, StartsIdleUnarmedWithItsCameraAndLight) {
    OPlayer& p = make<OPlayer>(320, 320);
    EXPECT_DOUBLE_EQ(p.speedRun, 1.75);
    EXPECT_DOUBLE_EQ(p.ammo, 0);
    EXPECT_FALSE(p.aiming);
    EXPECT_TRUE(p.punchRight);
    EXPECT_FALSE(p.chainPunch);
    EXPECT_FALSE(p.pickupTarget);
    EXPECT_EQ(p.matrixGun, gm::matrix_build_identity());
    EXPECT_EQ(state_name(*p.animationStateMachine), "Idle");
    EXPECT_EQ(p.animationStateMachine->states().size(), 9u);

    EXPECT_DOUBLE_EQ(p.camera->Zoom, 50);
    EXPECT_DOUBLE_EQ(p.camera->FollowFactor, 0.25);
    EXPECT_EQ(p.camera->FollowObject, p.id());
    EXPECT_FALSE(p.camera->MouseLook);

    EXPECT_TRUE(p.flashlight->CastShadows);
    EXPECT_DOUBLE_EQ(p.flashlight->Range, 300);
    EXPECT_DOUBLE_EQ(p.flashlight->Color->Alpha, 0.5);
    EXPECT_DOUBLE_EQ(p.flashlight->AngleInner, 15);
    EXPECT_DOUBLE_EQ(p.flashlight->AngleOuter, 30);
    // Making the player also registers its light, and as the newest one it sits at the end of the
    // list.
    EXPECT_EQ(qirno_light_punctual_get(qirno_light_punctual_count() - 1), p.flashlight);
}

TEST_F(PlayerSetup, ItsMaterialKeepsTheDepthPassOfTheDefaultMaterial) {
    // as the start-up object sets the default material before any game
    qirno_builtin_material_default()->set_shader(QIRNO_ERenderPass::DepthOnly, qirno_builtin_shader_depth());
    // The default material must have its depth shader before this line, since the player's
    // material takes its passes over when the player is created.
    OPlayer& p = make<OPlayer>(320, 320);
    EXPECT_TRUE(p.matPlayer->has_shader(QIRNO_ERenderPass::DepthOnly)) << "the player is in the depth picture";
    EXPECT_TRUE(p.matPlayer->has_shader(QIRNO_ERenderPass::Forward));
    EXPECT_EQ(p.matPlayer->get_shader(QIRNO_ERenderPass::Shadows), qirno_builtin_shader_depth());
    EXPECT_EQ(p.matPlayer->get_shader(QIRNO_ERenderPass::Id), qirno_shader_get("QIRNO_SHADER_INSTANCE_ID"));
    EXPECT_FALSE(p.matPlayer->has_shader(QIRNO_ERenderPass::Alpha));
    const gm::Texture skins[] = {gm::sprite_get_texture(gm::sprite_asset(demo::sprite_character), 0),
                                 gm::sprite_get_texture(gm::sprite_asset(demo::sprite_character), 1)};
    // The skin is picked from two frames, so either one is accepted.
    EXPECT_TRUE(p.matPlayer->BaseOpacity == skins[0] || p.matPlayer->BaseOpacity == skins[1]);
}

TEST_F(PlayerSetup, ASecondPlayerSharesTheStoredMaterial) {
    OPlayer& first = make<OPlayer>(320, 320);
    OPlayer& second = make<OPlayer>(100, 100);
    // The first player stores the material by name and the second finds it there. A change to one
    // player's material, such as its skin, therefore shows on both.
    EXPECT_EQ(first.matPlayer, second.matPlayer);
    EXPECT_EQ(manager->peek("matPlayer"), first.matPlayer);
}

TEST_F(PlayerSetup, CleanUpReleasesTheCameraTheLightAndTheCursor) {
    OPlayer& p = make<OPlayer>(320, 320);
    // This copy keeps the light alive past the clean-up, so its pointer can still be compared with
    // the lights that remain registered.
    const std::shared_ptr<QIRNO_SpotLight> light = p.flashlight;
    // The cursor is hidden first, as mouse look does; otherwise the default cursor at the end
    // would prove nothing.
    gm::window_set_cursor(gm::cr_none);
    gm::instance_destroy(p.id());
    EXPECT_EQ(p.camera, nullptr);
    for (double i = 0; i < qirno_light_punctual_count(); ++i) EXPECT_NE(qirno_light_punctual_get(i), light);
    EXPECT_EQ(gm::window_get_cursor(), gm::cr_default);
    EXPECT_EQ(p.animationPlayer, nullptr);
}

TEST_F(PlayerSetup, TheGunHangsInTheHandAndTheLampFollowsTheHeadAtNight) {
    OPlayer& p = make<OPlayer>(320, 320);
    load_everything();
    unpause();
    frames();
    EXPECT_EQ(p.matrixGun, gm::matrix_build_identity()) << "no gun without ammunition";
    p.ammo = 3;
    frames();
    // Read after the frame, so it is the same pose the player used. The product goes from the
    // grip's offset and turn, through the hand, to the body's place in the world; another order
    // would swing the gun around the wrong origin.
    const std::vector<double> hand = p.animationPlayer->get_node_transform(OPlayer::node_gun_hand).ToMatrix();
    EXPECT_EQ(p.matrixGun,
              gm::matrix_multiply(gm::matrix_multiply(gm::matrix_build(0, 0.1, 0.1, -90, 90, 0, 1, 1, 1), hand),
                                  p.matrixBody));

    EXPECT_FALSE(p.flashlight->Enabled) << "off by day";
    demo_night();
    frames();
    EXPECT_TRUE(p.flashlight->Enabled);
    const QIRNO_Vec3& lamp = *p.flashlight->Position;
    EXPECT_NEAR(lamp.X, p.x, 15);
    EXPECT_NEAR(lamp.Y, p.y, 15);
    EXPECT_GT(lamp.Z, p.z + 25) << "at the head";
    // A positive dot product means less than 90 degrees from the body's heading. The sine is
    // negated because heading 90 points toward -Y.
    EXPECT_GT(p.flashlight->Direction.Dot(QIRNO_Vec3(gm::dcos(p.directionBody), -gm::dsin(p.directionBody), 0)), 0)
        << "shining ahead";
}

} // namespace
} // namespace actors_test
