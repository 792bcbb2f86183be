#include "demo/demo_fixture.hpp"
#include "demo/effects/particle_emitters.hpp"
#include "qirno.hpp"

#include <vector>

namespace {

bool at(const QIRNO_Vec3& v, double x, double y, double z) { return v.X == x && v.Y == y && v.Z == z; }

// An empty room of its own holds the effects, so the game's rooms stay out.
class Emitters : public DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        gm::RoomDescription room;
        room.name = "rm_effects";
        room.layers = {{"Instances", 0}};
        effects_room = gm::room_add(room);
        other_room = gm::room_add(room);
        gm::game_start(effects_room);
        demo::global().gameSpeed = 1;
    }
    template <class T>
    T& make(double x = 10, double y = 20) {
        const gm::InstanceId id = gm::instance_create_layer(x, y, "Instances", gm::object_index<T>());
        return *gm::instance_find<T>(id);
    }
    static std::vector<std::shared_ptr<QIRNO_PunctualLight>> lights() {
        std::vector<std::shared_ptr<QIRNO_PunctualLight>> out;
        for (double i = 0; i < qirno_light_punctual_count(); ++i) out.push_back(qirno_light_punctual_get(i));
        return out;
    }
    int effects_room = -1;
    int other_room = -1;
};

TEST_F(Emitters, TheBaseObjectHasNoEmitterAndLivesOn) {
    const gm::InstanceId id = make<demo::OParticleEmitter>().id();
    frames(5);
    EXPECT_TRUE(gm::instance_exists(id));
    EXPECT_EQ(gm::instance_find<demo::OParticleEmitter>(id)->emitter, nullptr);
}

// The gunfire light shares the emitter's vector, keeps its strength, and both
// freeze while the game is paused; the effect ends, light and all, once its
// time has passed and its particles died.
TEST_F(Emitters, GunfireLightsFreezesWhilePausedAndTakesItsLightAlong) {
    auto& gunfire = make<demo::OGunfireEmitter>();
    const gm::InstanceId id = gunfire.id();
    const auto light = gunfire.light;
    EXPECT_EQ(lights(), (std::vector<std::shared_ptr<QIRNO_PunctualLight>>{light}));
    EXPECT_EQ(light->Position, gunfire.position);
    EXPECT_EQ(gunfire.emitter->Position, gunfire.position);
    const double alpha = light->Color->Alpha;
    EXPECT_GE(alpha, 2.5);
    EXPECT_LT(alpha, 3);
    EXPECT_GE(light->Range, 70);
    EXPECT_LT(light->Range, 80);
    EXPECT_DOUBLE_EQ(light->Color->Red, 255);
    EXPECT_DOUBLE_EQ(light->Color->Green, 160);
    EXPECT_DOUBLE_EQ(light->Color->Blue, 64);

    gunfire.z = 7;
    demo::global().gameSpeed = 0;
    frames(60);
    ASSERT_TRUE(gm::instance_exists(id));
    EXPECT_EQ(gm::instance_find<demo::OGunfireEmitter>(id)->emitter->ParticlesAlive, 0);
    EXPECT_TRUE(at(light->position(), 10, 20, 7)); // it still follows its instance

    demo::global().gameSpeed = 1;
    EXPECT_TRUE(frames_until([&] { return !gm::instance_exists(id); }, 60));
    EXPECT_DOUBLE_EQ(light->Color->Alpha, alpha);
    EXPECT_TRUE(lights().empty());
}

// The dissolve glow stands 18 above where the emitter stood a step before and
// stays dark until the emitter has particles; a room change in the middle
// of the effect takes its light out and frees its emitter.
TEST_F(Emitters, DissolveGlowFollowsTheParticlesAndARoomChangeClearsIt) {
    auto& dissolve = make<demo::ODissolveEmitter>(100, 50);
    const gm::InstanceId id = dissolve.id();
    const auto light = dissolve.light;
    const auto emitter = dissolve.emitter;
    EXPECT_DOUBLE_EQ(light->Color->Alpha, 0);
    dissolve.z = 4;
    frames(1);
    EXPECT_TRUE(at(light->position(), 100, 50, 18)); // the place read in Create
    EXPECT_DOUBLE_EQ(light->Color->Alpha, 0);        // no particle before the first update
    EXPECT_NE(light->Position, dissolve.position);
    frames(1);
    EXPECT_TRUE(at(light->position(), 100, 50, 22));
    // the first burst comes at 0.05 s; the glow follows one step later
    EXPECT_TRUE(frames_until([&] { return light->Color->Alpha > 0; }, 5));
    EXPECT_LE(light->Color->Alpha, 0.3 * 20 / 100);

    // a second effect: two entries; the room change removes both
    make<demo::ODissolveEmitter>();
    EXPECT_EQ(lights().size(), 2u);
    gm::room_goto(other_room);
    EXPECT_FALSE(gm::instance_exists(id));
    EXPECT_TRUE(lights().empty());
    EXPECT_THROW(emitter->update(16667), QIRNO_Exception); // destroyed
}

// Two shots: two lights; the end of one takes only its own.
TEST_F(Emitters, EachShotsLightIsItsOwnEntry) {
    auto& first = make<demo::OGunfireEmitter>();
    auto& second = make<demo::OGunfireEmitter>();
    const auto keep = second.light;
    gm::instance_destroy(first.id());
    EXPECT_EQ(lights(), (std::vector<std::shared_ptr<QIRNO_PunctualLight>>{keep}));
}

} // namespace
