/*
 * Checks where an instance's collision box lies and which instances the place queries find with
 * it, in a running room. The fixture registers the objects, starts a room with one layer and then
 * makes a shared box sprite, so make() can place instances that all have the same mask. probe()
 * runs both queries from inside gm::with, because they need a current instance and throw without
 * one. The box test calls gm::instance_mask_box directly and needs no such scope.
 */
#include "tests/engine/game/game_fixture.hpp"

#include <optional>

#include "engine/core/error.hpp"
#include "engine/game/collision_mask.hpp"
#include "tests/engine/game/mask_sprites.hpp"

namespace {

struct Thing : gm::Object {};
struct Wall : gm::Object {};
// Derives from Wall in C++ as well as in the object_add call below, which names Wall as the
// parent.
struct Brick : Wall {};

class CollisionMaskTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        thing = gm::object_add<Thing>("Thing");
        wall = gm::object_add<Wall>("Wall");
        brick = gm::object_add<Brick, Wall>("Brick");
        // Comes after the objects are registered and before an instance is made: make() puts its
        // instances on this room's "Instances" layer.
        gm::game_start(add_room({{"Instances", 0}}));
        box = static_cast<int>(qirno_test::centred_box(10, 10).id);
    }
    gm::Object& make(gm::ObjectIndex object, double x, double y) {
        gm::Object& inst = *gm::instance_find(gm::instance_create_layer(x, y, "Instances", object));
        // The box is centred, so it reaches 5 pixels to each side: an instance at x 30 covers 25
        // to 35.
        inst.mask_index = box;
        return inst;
    }
    // What place_meeting and instance_place answer for `inst` at (x, y).
    static std::pair<bool, gm::InstanceId> probe(gm::Object& inst, double x, double y, gm::InstanceId what) {
        std::pair<bool, gm::InstanceId> result{false, gm::noone};
        // Makes inst the current instance, whose mask the queries then move to (x, y). The preset
        // {false, noone} is what comes back if the body does not run.
        gm::with(inst.id(), [&](gm::Object&) {
            result = {gm::place_meeting(x, y, what), gm::instance_place(x, y, what)};
        });
        return result;
    }
    gm::ObjectIndex thing = -1, wall = -1, brick = -1;
    int box = -1;
};

TEST_F(CollisionMaskTest, TheBoxFollowsTheSpriteOriginAndScale) {
    // a 16x8 sprite, origin (4, 2), visible only in columns 2..11, rows 1..5
    const int partial = static_cast<int>(qirno_test::mask_sprite(16, 8, 4, 2, 2, 1, 11, 5).id);
    // The right and bottom edges of -1 lie before the left and top edges of 0, which describes an
    // empty visible area.
    const int clear = static_cast<int>(qirno_test::mask_sprite(4, 4, 0, 0, 0, 0, -1, -1).id);
    // Made and then deleted, so the index is one that was in use rather than one that never
    // existed.
    const int gone = static_cast<int>(qirno_test::centred_box(4, 4).id);
    gm::sprite_delete(gm::Sprite(gone));
    struct Case {
        const char* label;
        int sprite_index;
        int mask_index;
        double xscale, yscale;
        std::optional<gm::MaskBox> box; // at (100, 50)
    };
    // Edges are distances from the origin times the scale, with the last visible pixel counted
    // whole. Columns 2 to 11 about origin 4 give 100 + (2 - 4) = 98 and 100 + (12 - 4) = 108. At x
    // scale 2 they become 96 and 116. At -1 they become 102 and 92, and are swapped so that left
    // stays the smaller.
    const Case cases[] = {
        {"the sprite's visible pixels about its origin", partial, -1, 1, 1, gm::MaskBox{98, 49, 108, 54}},
        {"mask_index before sprite_index", -1, partial, 1, 1, gm::MaskBox{98, 49, 108, 54}},
        {"scaled about the origin", partial, -1, 2, 3, gm::MaskBox{96, 47, 116, 62}},
        {"a negative scale mirrors", partial, -1, -1, 1, gm::MaskBox{92, 49, 102, 54}},
        {"mask_index noone removes the mask", partial, static_cast<int>(gm::noone), 1, 1, std::nullopt},
        {"no sprite at all", -1, -1, 1, 1, std::nullopt},
        {"a sprite with no visible pixel", clear, -1, 1, 1, std::nullopt},
        {"a deleted sprite", gone, -1, 1, 1, std::nullopt},
    };
    // Stays at (0, 0) while the box is asked for at (100, 50), so the position passed in counts
    // and not the instance's own. One instance serves all rows because each row sets all four
    // fields.
    gm::Object& inst = make(thing, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        inst.sprite_index = c.sprite_index;
        inst.mask_index = c.mask_index;
        inst.image_xscale = c.xscale;
        inst.image_yscale = c.yscale;
        const std::optional<gm::MaskBox> got = gm::instance_mask_box(inst, 100, 50);
        ASSERT_EQ(got.has_value(), c.box.has_value());
        if (!got)
            continue;
        EXPECT_DOUBLE_EQ(got->left, c.box->left);
        EXPECT_DOUBLE_EQ(got->top, c.box->top);
        EXPECT_DOUBLE_EQ(got->right, c.box->right);
        EXPECT_DOUBLE_EQ(got->bottom, c.box->bottom);
    }
}

TEST_F(CollisionMaskTest, PlaceMeetingAsksTheMasksOfTheTarget) {
    // Neighbours stand 30 apart with boxes 10 wide, so the mover overlaps at most one of them at
    // each x tried.
    gm::Object& mover = make(thing, 0, 0);
    gm::Object& plain_wall = make(wall, 30, 0);
    gm::Object& child_brick = make(brick, 60, 0);
    gm::Object& other_thing = make(thing, 90, 0);
    gm::Object& maskless = make(wall, 120, 0);
    maskless.mask_index = static_cast<int>(gm::noone);
    struct Case {
        const char* label;
        double x;
        gm::InstanceId what;
        gm::InstanceId hit; // noone for none
    };
    // The mover at x 25 covers 20 to 30 and overlaps the wall's 25 to 35; at x 20 it ends at 25,
    // exactly where the wall begins, and that is no hit. The what field takes an object index, an
    // instance id or a keyword such as all.
    const Case cases[] = {
        {"overlapping an instance of the object", 25, wall, plain_wall.id()},
        {"edges that touch do not meet", 20, wall, gm::noone},
        {"a descendant counts as its parent", 55, wall, child_brick.id()},
        {"the descendant's own object", 55, brick, child_brick.id()},
        {"a parent does not count as the child", 25, brick, gm::noone},
        {"another object is not asked", 88, wall, gm::noone},
        {"all asks every instance", 88, gm::all, other_thing.id()},
        {"one instance by id", 88, other_thing.id(), other_thing.id()},
        {"the instance never meets itself", 0, thing, gm::noone},
        {"an instance without a mask is not met", 120, wall, gm::noone},
        {"noone meets nothing", 25, gm::noone, gm::noone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto [meeting, place] = probe(mover, c.x, 0, c.what);
        // The two queries have to agree: place_meeting is true exactly when instance_place names
        // an instance.
        EXPECT_EQ(meeting, c.hit != gm::noone);
        EXPECT_EQ(place, c.hit);
    }
    // a mover without a mask meets nothing, even where a wall stands
    mover.mask_index = static_cast<int>(gm::noone);
    EXPECT_EQ(probe(mover, 30, 0, gm::all), std::make_pair(false, gm::noone));
}

TEST_F(CollisionMaskTest, QueriesRefuseBadTargetsAndCallsOutsideAnEvent) {
    gm::Object& mover = make(thing, 0, 0);
    // The target is valid here; the calls throw because no instance is current. Inside gm::with
    // below it is the target that is refused, rather than answered with false or noone.
    EXPECT_THROW(gm::place_meeting(0, 0, wall), gm::Error);
    EXPECT_THROW(gm::instance_place(0, 0, wall), gm::Error);
    gm::with(mover.id(), [&](gm::Object&) {
        EXPECT_THROW(gm::place_meeting(0, 0, 99), gm::Error);
        EXPECT_THROW(gm::instance_place(0, 0, -7), gm::Error);
    });
}

} // namespace
