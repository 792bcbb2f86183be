// Poses: the three spaces against a reference walk, the overrides, the node
// queries, models of more than 128 nodes, and the shared walk stack.

#include "animation_fixtures.hpp"

#include "qirno/animation/animation_player.hpp"
#include "qirno/core/exception.hpp"
#include "qirno/math/dual_quaternion.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace qirno_test;

namespace {

constexpr double tolerance = 1e-6; // frames are stored in single precision

QIRNO_Quaternion about_axis(double x, double y, double z, double degrees) {
    const double half = degrees * M_PI / 360.0;
    const double s = std::sin(half) / std::sqrt(x * x + y * y + z * z);
    return QIRNO_Quaternion(x * s, y * s, z * s, std::cos(half));
}

// Plays frame `frame` of the animation once.
void pose_at(QIRNO_AnimationPlayer& player, const std::shared_ptr<QIRNO_Animation>& animation, std::size_t frame) {
    animation->TransitionIn = 0;
    player.play(animation);
    player.update((double(frame) + 0.1) / animation->TicsPerSecond * 1e6);
}

// The reals narrowed to single precision, as an animation stores them.
std::vector<double> narrowed(std::vector<double> v) {
    for (double& x : v) x = static_cast<float>(x);
    return v;
}

} // namespace

TEST(AnimationPose, EverySpaceGivesTheReferencePose) {
    struct Case {
        const char* label;
        int spaces;
        bool nodeRecords;
    };
    const std::vector<Case> cases = {
        {"parent", QIRNO_FRAMES_PARENT, true},
        {"world", QIRNO_FRAMES_WORLD, true},
        {"bone", QIRNO_FRAMES_BONE, false},
        {"bone and world", QIRNO_FRAMES_BONE | QIRNO_FRAMES_WORLD, true},
        {"all", 7, true},
    };
    auto model = arm_model();
    const auto parent = narrowed(parent_frame(*model, bend_key, 2));
    const auto world = world_frame(*model, parent);
    const auto bones = bone_frame(*model, world);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto player = std::make_shared<QIRNO_AnimationPlayer>(model);
        pose_at(*player, make_animation(*model, c.spaces, 4, 30), 2);
        const auto& transforms = *player->get_transform();
        EXPECT_LT(max_difference(transforms, bones, 24), tolerance) << "skinning records of the three bones";
        if (c.nodeRecords) {
            EXPECT_LT(max_difference(player->node_transform(), world, 32), tolerance);
            std::vector<double> hand(transforms.begin() + 24, transforms.begin() + 32);
            EXPECT_LT(max_difference(hand, std::vector<double>(world.begin() + 24, world.end()), 8), tolerance);
        } else {
            for (int k = 0; k < 32; ++k) EXPECT_EQ(player->node_transform()[k], 0.0) << "bone frames leave nodes";
        }
    }
}

TEST(AnimationPose, OverridesReplaceOrFollowTheAnimatedKey) {
    auto position = std::make_shared<QIRNO_Vec3>(0.5, 2.0, -1.0);
    auto rotation = std::make_shared<QIRNO_Quaternion>(about_axis(1, 0, 0, 40));
    auto post = std::make_shared<QIRNO_Quaternion>(about_axis(0, 1, 0, 25));
    struct Case {
        const char* label;
        std::shared_ptr<QIRNO_Vec3> position;
        std::shared_ptr<QIRNO_Quaternion> rotation;
        std::shared_ptr<QIRNO_Quaternion> post;
    };
    const std::vector<Case> cases = {
        {"position", position, nullptr, nullptr},  {"rotation", nullptr, rotation, nullptr},
        {"post rotation", nullptr, nullptr, post}, {"rotation then post", nullptr, rotation, post},
        {"all three", position, rotation, post},
    };
    auto model = arm_model();
    auto animation = make_animation(*model, QIRNO_FRAMES_PARENT, 4, 30);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // the elbow's key as the override makes it; the stored key otherwise
        const KeyFunction key = [&](std::size_t frame, std::size_t node) {
            NodeKey k = bend_key(frame, node);
            QIRNO_DualQuaternion stored;
            stored.FromTranslationRotation(k.Translation, k.Rotation);
            std::vector<double> flat = narrowed(stored.ToArray());
            stored.FromArray(flat);
            k.Translation = stored.GetTranslation();
            k.Rotation = stored.GetRotation().Normalize();
            if (node == 1) {
                if (c.position)
                    k.Translation = *c.position;
                if (c.rotation)
                    k.Rotation = *c.rotation;
                if (c.post)
                    k.Rotation = c.post->Mul(k.Rotation);
            }
            return k;
        };
        auto parent = narrowed(parent_frame(*model, bend_key, 1));
        const auto expectedParent = parent_frame(*model, key, 1);
        // nodes without an override keep their stored records exactly
        for (int k = 0; k < 8; ++k) parent[8 + k] = expectedParent[8 + k];
        const auto world = world_frame(*model, parent);

        auto player = std::make_shared<QIRNO_AnimationPlayer>(model);
        player->set_node_position(1, c.position).set_node_rotation(1, c.rotation).set_node_rotation_post(1, c.post);
        pose_at(*player, animation, 1);
        EXPECT_LT(max_difference(player->node_transform(), world, 32), tolerance);
        EXPECT_LT(max_difference(*player->get_transform(), bone_frame(*model, world), 24), tolerance);
        // the frame query ignores overrides
        const auto fromFrame = player->get_node_transform_from_frame(1).ToArray();
        const auto stored = std::vector<double>((*animation->frames(QIRNO_FRAMES_PARENT))[1]->begin() + 8,
                                                (*animation->frames(QIRNO_FRAMES_PARENT))[1]->begin() + 16);
        EXPECT_EQ(fromFrame, stored);
    }
}

TEST(AnimationPose, OverridesAreKeptByReferenceAndClearedWithNothing) {
    auto model = arm_model();
    auto animation = make_animation(*model, QIRNO_FRAMES_PARENT, 4, 30);
    auto player = std::make_shared<QIRNO_AnimationPlayer>(model);
    auto position = std::make_shared<QIRNO_Vec3>(0.0, 0.0, 0.0);
    player->set_node_position(2, position);
    pose_at(*player, animation, 1);
    const QIRNO_Vec3 before = player->get_node_transform(2).GetTranslation();
    position->Z = 5.0; // moved in place, no setter call
    pose_at(*player, animation, 1);
    EXPECT_NEAR(player->get_node_transform(2).GetTranslation().Z - before.Z, 5.0, tolerance);

    player->set_node_position(2);
    pose_at(*player, animation, 1);
    const auto exact = world_frame(*model, *(*animation->frames(QIRNO_FRAMES_PARENT))[1]);
    EXPECT_LT(max_difference(player->node_transform(), exact, 32), 1e-12);
}

TEST(AnimationPose, NodeQueriesBeforeAndAfterPoses) {
    auto model = arm_model();
    auto player = std::make_shared<QIRNO_AnimationPlayer>(model);
    EXPECT_EQ(player->get_node_transform(3).ToArray(), std::vector<double>(8, 0.0)) << "zeros before any pose";
    EXPECT_EQ(player->get_node_transform_from_frame(3).ToArray(), QIRNO_DualQuaternion().ToArray());

    auto parentSpace = make_animation(*model, QIRNO_FRAMES_PARENT, 4, 30);
    pose_at(*player, parentSpace, 3);
    const auto frame = *(*parentSpace->frames(QIRNO_FRAMES_PARENT))[3];
    EXPECT_EQ(player->get_node_transform_from_frame(3).ToArray(),
              std::vector<double>(frame.begin() + 24, frame.begin() + 32));
    const auto world = world_frame(*model, frame);
    EXPECT_LT(max_difference(player->get_node_transform(3).ToArray(),
                             std::vector<double>(world.begin() + 24, world.end()), 8),
              tolerance);

    // another space keeps the last parent frame for the frame query
    pose_at(*player, make_animation(*model, QIRNO_FRAMES_WORLD, 4, 30), 0);
    EXPECT_EQ(player->get_node_transform_from_frame(3).ToArray(),
              std::vector<double>(frame.begin() + 24, frame.begin() + 32));
    EXPECT_THROW(player->get_node_transform(128), QIRNO_OutOfRangeException);
}

TEST(AnimationPose, ModelsBeyond128NodesPoseAndTakeOverrides) {
    auto model = chain_model(130, 128);
    auto animation = make_animation(*model, QIRNO_FRAMES_PARENT, 2, 30, rest_key);
    auto player = std::make_shared<QIRNO_AnimationPlayer>(model);
    player->set_node_position(129, std::make_shared<QIRNO_Vec3>(0.0, 3.0, 0.0));
    pose_at(*player, animation, 1);
    ASSERT_GE(player->get_transform()->size(), 130u * 8);
    const QIRNO_Vec3 last = player->get_node_transform(129).GetTranslation();
    EXPECT_NEAR(last.X, 128.0, tolerance);
    EXPECT_NEAR(last.Y, 3.0, tolerance);
    const QIRNO_Vec3 inArray = QIRNO_DualQuaternion().FromArray(*player->get_transform(), 129 * 8).GetTranslation();
    EXPECT_NEAR(inArray.Y, 3.0, tolerance) << "a node beyond the bones keeps its world record";

    for (double index : {130.0, -1.0, std::nan("")}) {
        SCOPED_TRACE(index);
        EXPECT_THROW(player->set_node_rotation(index, std::make_shared<QIRNO_Quaternion>()), QIRNO_OutOfRangeException);
    }
    auto small = std::make_shared<QIRNO_AnimationPlayer>(arm_model());
    EXPECT_NO_THROW(small->set_node_rotation_post(127));
    EXPECT_THROW(small->set_node_rotation_post(128), QIRNO_OutOfRangeException);
}

TEST(AnimationPose, AnOverrideTakesRoomUpToItsIndexNotUpToTheNodeCount) {
    // a count far beyond what the tree holds, as a game may set by hand
    auto model = arm_model();
    model->NodeCount = std::int64_t(1) << 40;
    auto player = std::make_shared<QIRNO_AnimationPlayer>(model);
    player->set_node_position(3, std::make_shared<QIRNO_Vec3>(0.0, 3.0, 0.0));
    player->set_node_rotation(500, std::make_shared<QIRNO_Quaternion>());
    EXPECT_THROW(player->set_node_rotation_post(std::ldexp(1.0, 40)), QIRNO_OutOfRangeException);
    model->NodeCount = 4;
    pose_at(*player, make_animation(*model, QIRNO_FRAMES_PARENT, 2, 30, rest_key), 1);
    EXPECT_NEAR(player->get_node_transform(3).GetTranslation().Y, 3.0, tolerance);
}

TEST(AnimationPose, PlayersOfOneModelStayIndependent) {
    auto model = arm_model();
    auto animation = make_animation(*model, QIRNO_FRAMES_PARENT, 4, 30);
    auto first = std::make_shared<QIRNO_AnimationPlayer>(model);
    auto second = std::make_shared<QIRNO_AnimationPlayer>(model);
    second->set_node_rotation(0, std::make_shared<QIRNO_Quaternion>(about_axis(0, 0, 1, 90)));
    pose_at(*first, animation, 1);
    pose_at(*second, animation, 1);
    const auto alone = first->node_transform();
    pose_at(*first, animation, 1);
    EXPECT_EQ(first->node_transform(), alone);
    EXPECT_NE(second->node_transform(), alone);
}

TEST(AnimationPose, BadNodeDataIsSkippedNotReadPast) {
    struct Case {
        const char* label;
        std::function<void(QIRNO_Model&)> spoil;
    };
    const std::vector<Case> cases = {
        {"no nodes", [](QIRNO_Model& m) { m.NodeCount = 0; }},
        {"index beyond the count", [](QIRNO_Model& m) { m.RootNode->Children[0]->Index = 40; }},
        {"more nodes than counted", [](QIRNO_Model& m) { m.NodeCount = 2; }},
        {"offsets missing", [](QIRNO_Model& m) { m.offset_array().resize(8); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto model = arm_model();
        auto animation = make_animation(*model, QIRNO_FRAMES_PARENT, 2, 30);
        c.spoil(*model);
        auto player = std::make_shared<QIRNO_AnimationPlayer>(model);
        pose_at(*player, animation, 1);
        EXPECT_EQ(player->get_node_transform_from_frame(0).ToArray(),
                  std::vector<double>((*animation->frames(QIRNO_FRAMES_PARENT))[1]->begin(),
                                      (*animation->frames(QIRNO_FRAMES_PARENT))[1]->begin() + 8));
    }
}

TEST(AnimationPose, SkinningRecordsCarryTheRestSkinIntoThePose) {
    auto model = arm_model();
    auto player = std::make_shared<QIRNO_AnimationPlayer>(model);
    pose_at(*player, make_animation(*model, QIRNO_FRAMES_PARENT, 4, 30), 3);
    for (const SkinnedVertex& vertex : arm_skin()) {
        SCOPED_TRACE(vertex.Position.X);
        QIRNO_DualQuaternion skin;
        skin.FromArray(*player->get_transform(), double(vertex.Bone * 8));
        const QIRNO_Vec3 posed = skin.Transform(vertex.Position);
        // the bone's rest position is (bone, 0, 0): what the offset undoes
        const QIRNO_Vec3 local = vertex.Position.Sub(QIRNO_Vec3(double(vertex.Bone), 0.0, 0.0));
        const QIRNO_Vec3 expected = player->get_node_transform(double(vertex.Bone)).Transform(local);
        EXPECT_NEAR(posed.X, expected.X, tolerance);
        EXPECT_NEAR(posed.Y, expected.Y, tolerance);
        EXPECT_NEAR(posed.Z, expected.Z, tolerance);
    }
}

TEST(AnimationPose, FramesMadeForASmallerModelCopyOnlyWhatTheyHold) {
    auto model = arm_model();
    auto small = chain_model(1, 0);
    for (int spaces : {QIRNO_FRAMES_BONE | QIRNO_FRAMES_WORLD, QIRNO_FRAMES_WORLD, QIRNO_FRAMES_BONE}) {
        SCOPED_TRACE(spaces);
        auto animation = make_animation(*small, spaces, 2, 30); // no bone records at all
        auto player = std::make_shared<QIRNO_AnimationPlayer>(model);
        pose_at(*player, animation, 1);
        const auto& node = player->node_transform();
        if (spaces & QIRNO_FRAMES_WORLD) {
            const auto& world = *(*animation->frames(QIRNO_FRAMES_WORLD))[1];
            EXPECT_EQ(std::vector<double>(node.begin(), node.begin() + 8), world);
        }
        EXPECT_EQ(std::vector<double>(node.begin() + 8, node.begin() + 32), std::vector<double>(24, 0.0));
        // bones without records in the frame keep what they held
        EXPECT_EQ(std::vector<double>(player->get_transform()->begin() + 8, player->get_transform()->begin() + 24),
                  std::vector<double>(16, 0.0));
    }
}
