// Baked transitions: when one exists, its length, its frames, and the blend.

#include "animation_fixtures.hpp"

#include "qirno/math/dual_quaternion.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace qirno_test;

namespace {

// An animation of one node whose only frame holds `record`.
std::shared_ptr<QIRNO_Animation> one_node(int spaces, const std::vector<double>& record, double tps = 30) {
    // Only the parent and world lists can receive a frame. A bone bit in spaces is recorded by
    // set_spaces, but no bone frame is stored.
    auto animation = std::make_shared<QIRNO_Animation>();
    animation->set_spaces(spaces);
    animation->Duration = 1;
    animation->TicsPerSecond = tps;
    animation->set_model_counts(1, 0);
    for (int space : {QIRNO_FRAMES_PARENT, QIRNO_FRAMES_WORLD}) {
        if (spaces & space)
            animation->frames(space)->push_back(std::make_shared<const QIRNO_AnimationFrame>(record));
    }
    // Set by hand, since the animation is built in memory and no loader runs.
    animation->IsLoaded = true;
    return animation;
}

std::vector<double> pose(double tx, double ty, double tz, const QIRNO_Quaternion& rotation) {
    QIRNO_DualQuaternion dq;
    dq.FromTranslationRotation(QIRNO_Vec3(tx, ty, tz), rotation);
    return dq.ToArray();
}

// A quaternion holds the sine and cosine of half the angle, hence 360 and not 180 in the divisor.
// For 90 degrees, half is 45 degrees and both Z and W are about 0.7071.
QIRNO_Quaternion about_z(double degrees) {
    const double half = degrees * M_PI / 360.0;
    return QIRNO_Quaternion(0.0, 0.0, std::sin(half), std::cos(half));
}

} // namespace

// The numbers are bit sets: 1 is parent, 2 is world and 4 is bone. Sets 5 and 1 share the parent
// bit and still give no transition, bone alone gives none, and where parent and world are both
// present parent wins.
TEST(AnimationTransition, OnlyMatchingNodeSpacesBlend) {
    struct Case {
        const char* label;
        int from;
        int to;
        int result; // 0: none
    };
    const std::vector<Case> cases = {
        {"parent and bone into parent", 5, 1, 0}, {"parent and world", 3, 3, QIRNO_FRAMES_PARENT},
        {"world", 2, 2, QIRNO_FRAMES_WORLD},      {"bone only", 4, 4, 0},
        {"target not loaded", 1, 0, 0},           {"all three", 7, 7, QIRNO_FRAMES_PARENT},
    };
    const auto identity = pose(0, 0, 0, QIRNO_Quaternion());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto from = one_node(c.from, identity);
        auto to = one_node(c.to, identity);
        auto transition = from->create_transition(0, *to, 0);
        if (c.result == 0) {
            EXPECT_EQ(transition, nullptr);
            continue;
        }
        ASSERT_NE(transition, nullptr);
        EXPECT_EQ(transition->spaces(), c.result);
        EXPECT_TRUE(transition->is_transition());
        EXPECT_TRUE(transition->IsLoaded);
        EXPECT_TRUE(transition->events().empty());
        // The transition is baked in one space only, so the other node list must stay empty even
        // when both sources had frames there.
        const int other = c.result == QIRNO_FRAMES_PARENT ? QIRNO_FRAMES_WORLD : QIRNO_FRAMES_PARENT;
        EXPECT_TRUE(transition->frames(other)->empty());
    }
}

// The length is (out + in) times the source's rate, with ties going to the even number: 0.15 * 30
// = 4.5 gives 4, while 0.25 * 30 = 7.5 gives 8.
TEST(AnimationTransition, LengthIsRoundedHalfToEven) {
    struct Case {
        const char* label;
        double in;
        double out;
        double tps;
        double frames;
    };
    const std::vector<Case> cases = {
        {"default", 0.1, 0, 30, 3},      {"4.5 frames", 0.15, 0, 30, 4}, {"7.5 frames", 0.25, 0, 30, 8},
        {"both sides", 0.1, 0.1, 30, 6}, {"source rate", 0.1, 0, 60, 6}, {"nothing", 0.01, 0, 30, 0},
    };
    const auto identity = pose(0, 0, 0, QIRNO_Quaternion());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto from = one_node(QIRNO_FRAMES_PARENT, identity, c.tps);
        // The target runs at a different rate so that using the wrong one shows: 0.1 * 24 = 2.4
        // would round to 2 frames, not 3.
        auto to = one_node(QIRNO_FRAMES_PARENT, identity, 24);
        from->TransitionOut = c.out;
        to->TransitionIn = c.in;
        auto transition = from->create_transition(0, *to, 0);
        // A length that rounds to zero, as 0.01 * 30 = 0.3 does, still gives a transition, one
        // with an empty frame list. Callers can't take a non-null result to mean that there are
        // frames.
        ASSERT_NE(transition, nullptr);
        EXPECT_EQ(transition->Duration, c.frames);
        EXPECT_EQ(transition->TicsPerSecond, c.tps);
        EXPECT_EQ(transition->frames(QIRNO_FRAMES_PARENT)->size(), static_cast<std::size_t>(c.frames));
    }
}

// With three frames, frame i is blended at the factor i/3. Frame 0 is the source itself and frame
// 1 is a third of the way, so 90 degrees becomes 30 and (3, -6, 9) becomes (1, -2, 3).
TEST(AnimationTransition, FramesBlendTranslationLinearlyAndRotationAlongTheShorterArc) {
    struct Case {
        const char* label;
        QIRNO_Quaternion target;
        double turned; // degrees about Z at the factor 1/3
    };
    // A quaternion and its negative are the same rotation. Without a sign flip the second case
    // would take the long way round, 270 degrees the other way, and reach -90 instead of 30.
    const std::vector<Case> cases = {
        {"slerp", about_z(90), 30},
        {"opposite hemisphere", about_z(90).Scale(-1), 30},
        {"near: linear", about_z(3), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // the source rotation is stored at twice unit length
        auto sourceRecord = pose(0, 0, 0, QIRNO_Quaternion());
        // All eight numbers are doubled, so the first frame equals the plain identity pose only if
        // the blend normalises its input.
        for (double& v : sourceRecord) v *= 2;
        auto from = one_node(QIRNO_FRAMES_PARENT, sourceRecord);
        auto to = one_node(QIRNO_FRAMES_PARENT, pose(3, -6, 9, c.target));
        auto transition = from->create_transition(0, *to, 0);
        ASSERT_EQ(transition->frames(QIRNO_FRAMES_PARENT)->size(), 3u);

        QIRNO_DualQuaternion first, second;
        first.FromArray(*(*transition->frames(QIRNO_FRAMES_PARENT))[0]);
        EXPECT_EQ(first.ToArray(), pose(0, 0, 0, QIRNO_Quaternion())) << "the source, normalised";
        second.FromArray(*(*transition->frames(QIRNO_FRAMES_PARENT))[1]);
        const QIRNO_Vec3 t = second.GetTranslation();
        EXPECT_NEAR(t.X, 1.0, 1e-3);
        EXPECT_NEAR(t.Y, -2.0, 1e-3);
        EXPECT_NEAR(t.Z, 3.0, 1e-3);
        // For a rotation about Z alone, Z is the sine and W the cosine of half the angle, so
        // doubling the arctangent gives the full turn.
        const double angle = 2.0 * std::atan2(second.Real.Z, second.Real.W) * 180.0 / M_PI;
        EXPECT_NEAR(angle, c.turned, 0.05);
    }
}

// A rotation of length zero cannot be normalised: dividing by its length would spread NaN through
// the frames. It counts as the identity instead, which frame 0 shows exactly.
TEST(AnimationTransition, AZeroRotationBlendsAsTheIdentity) {
    auto from = one_node(QIRNO_FRAMES_PARENT, std::vector<double>(8, 0.0));
    auto to = one_node(QIRNO_FRAMES_PARENT, pose(0, 0, 0, about_z(60)));
    auto transition = from->create_transition(0, *to, 0);
    ASSERT_NE(transition, nullptr);
    for (const auto& frame : *transition->frames(QIRNO_FRAMES_PARENT)) {
        for (double v : *frame) EXPECT_TRUE(std::isfinite(v));
    }
    EXPECT_EQ(*(*transition->frames(QIRNO_FRAMES_PARENT))[0], pose(0, 0, 0, QIRNO_Quaternion()));
}

// Each list holds one frame, so 0 is the only valid index. 1 and -1 give null rather than being
// clamped or wrapped, while 0.9 is cut down to 0.
TEST(AnimationTransition, FramesOutsideTheListsGiveNone) {
    const auto identity = pose(0, 0, 0, QIRNO_Quaternion());
    auto from = one_node(QIRNO_FRAMES_PARENT, identity);
    auto to = one_node(QIRNO_FRAMES_PARENT, identity);
    EXPECT_EQ(from->create_transition(1, *to, 0), nullptr);
    EXPECT_EQ(from->create_transition(0, *to, -1), nullptr);
    EXPECT_NE(from->create_transition(0.9, *to, 0), nullptr) << "a fraction is dropped";
    // Four numbers against the source's eight: records of different lengths cannot be paired, so
    // no transition is made.
    auto shorter = one_node(QIRNO_FRAMES_PARENT, std::vector<double>(identity.begin(), identity.begin() + 4));
    EXPECT_EQ(from->create_transition(0, *shorter, 0), nullptr);
}
