// The animation resource's defaults, its space queries and its frame clock.

#include "qirno/animation/animation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// A new animation has all three frame lists present but empty. With a rate of 0 any moment maps to
// frame 0, and adding the same event twice keeps both.
TEST(AnimationResource, ANewAnimationIsEmptyAndUnloaded) {
    QIRNO_Animation animation;
    EXPECT_FALSE(animation.IsLoaded);
    EXPECT_EQ(animation.VersionMajor, 3);
    EXPECT_EQ(animation.VersionMinor, 4);
    EXPECT_EQ(animation.Duration, 0);
    EXPECT_EQ(animation.TicsPerSecond, 0);
    EXPECT_EQ(animation.TransitionIn, 0.1);
    EXPECT_EQ(animation.TransitionOut, 0);
    EXPECT_FALSE(animation.is_transition());
    for (int space : {QIRNO_FRAMES_PARENT, QIRNO_FRAMES_WORLD, QIRNO_FRAMES_BONE}) {
        ASSERT_TRUE(animation.frames(space).has_value()) << "empty, not absent";
        EXPECT_TRUE(animation.frames(space)->empty());
    }
    EXPECT_EQ(animation.get_animation_time(12.5), 0);
    animation.add_event(3, "Hit").add_event(3, "Hit");
    EXPECT_EQ(animation.events().size(), 2u) << "duplicates stay";
}

// The table covers all eight flag combinations. Attachments and transitions need flag 1 or 2, bone
// transforms need flag 1, and flag 4 alone allows none of them.
TEST(AnimationResource, SpaceQueriesFollowTheFlags) {
    struct Case {
        int spaces;
        bool attachments; // also transitions
        bool boneTransform;
    };
    const std::vector<Case> cases = {{0, false, false}, {1, true, true}, {2, true, false}, {3, true, true},
                                     {4, false, false}, {5, true, true}, {6, true, false}, {7, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spaces);
        QIRNO_Animation animation;
        animation.set_spaces(c.spaces);
        EXPECT_EQ(animation.supports_attachments(), c.attachments);
        EXPECT_EQ(animation.supports_transitions(), c.attachments);
        EXPECT_EQ(animation.supports_bone_transform(), c.boneTransform);
    }
}

// At 20 tics per second, 0.125 s is 2.5 tics and goes to 2, while 0.375 s is 7.5 and goes to 8.
// These times are exact in binary, so the halves are true ties. Times that are not finite give 0,
// and the duration, still 0 here, does not limit the result.
TEST(AnimationResource, FrameTimesRoundHalfToEven) {
    QIRNO_Animation animation;
    animation.TicsPerSecond = 20;
    struct Case {
        double seconds;
        double frame;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases = {{0.125, 2},   {0.375, 8}, {0.625, 12}, {0.1, 2},
                                     {-0.125, -2}, {inf, 0},   {-inf, 0},   {std::nan(""), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(animation.get_animation_time(c.seconds), c.frame);
    }
}
