// The generated character and animations: written the same on every run,
// read back through the library's readers with what the game relies on
// (node indices, the "Head" node, material slot 0, names, lengths,
// looping), and posed as the game's animations need (a walk swings the
// legs, the aiming hand holds the gun forwards, a death lies down).
#include "qirno/animation/animation.hpp"
#include "qirno/animation/animation_player.hpp"
#include "qirno/math/dual_quaternion.hpp"
#include "qirno/model/model.hpp"
#include "qirno/model/node.hpp"
#include "tools/demo_assets/sprite_images.hpp"

#include "engine/core/matrix.hpp"
#include "engine/gpu/vertex_buffer.hpp"
#include "engine/gpu/vertex_format.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ClipSpec {
    const char* name;
    bool loops;
    // the least frame count the game's events and timing need
    double minFrames;
};
// The game plays these by name; the ones it loops and the frames its
// events sit at (a footstep half way through a walk, the pick-up at 52, the
// zombie's blow at 50) bound their lengths.
const std::vector<ClipSpec> clip_specs = {
    {"Character_Idle", true, 1},       {"Character_Walk", true, 33},       {"Character_Run", true, 17},
    {"Character_Jump", true, 1},       {"Character_Aim", true, 1},         {"Character_Shoot", false, 1},
    {"Character_PunchLeft", false, 4}, {"Character_PunchRight", false, 4}, {"Character_Interact_ground", false, 53},
    {"Zombie_Idle", true, 1},          {"Zombie_Walk", true, 33},          {"Zombie_Attack", false, 51},
    {"Zombie_Death", false, 1},
};

std::vector<char> file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path run_tool(const std::string& folder) {
    const fs::path root = fs::temp_directory_path() / ("qirno_character_assets_" + std::to_string(::getpid())) / folder;
    fs::remove_all(root);
    fs::create_directories(root);
    const std::string command = std::string("\"") + CHARACTER_ASSETS_TOOL + "\" \"" + root.string() + "\"";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return root / "Assets" / "Character";
}

class CharacterAssets : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        first = run_tool("first");
        second = run_tool("second");
    }
    static void TearDownTestSuite() { fs::remove_all(first.parent_path().parent_path().parent_path()); }

    static std::shared_ptr<QIRNO_Model> model() { return QIRNO_Model::from_path((first / "Character.qirno").string()); }
    static std::shared_ptr<QIRNO_Animation> animation(const std::string& name) {
        auto a = QIRNO_Animation::from_path((first / (name + ".qianim")).string());
        a->TransitionIn = 0;
        return a;
    }

    static fs::path first, second;
};
fs::path CharacterAssets::first, CharacterAssets::second;

TEST_F(CharacterAssets, TwoRunsWriteTheSameFiles) {
    std::vector<std::string> expected{"Character.qirno"};
    for (const ClipSpec& c : clip_specs) expected.push_back(std::string(c.name) + ".qianim");
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(first)) written.push_back(entry.path().filename().string());
    std::sort(expected.begin(), expected.end());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, expected);
    for (const std::string& name : expected) {
        SCOPED_TRACE(name);
        const std::vector<char> a = file_bytes(first / name), b = file_bytes(second / name);
        EXPECT_FALSE(a.empty());
        EXPECT_TRUE(a == b) << "the two runs differ";
    }
}

TEST_F(CharacterAssets, ModelHasTheNodesAndSlotTheGameUses) {
    const auto m = model();
    EXPECT_GE(m->NodeCount, 20);
    EXPECT_EQ(m->BoneCount, m->NodeCount);
    ASSERT_TRUE(m->find_node_id("Head").has_value());
    // the aiming pose bends 2 and 4 and turns 16; the gun hangs on 19
    const std::map<double, std::string> fixed{{2, "Spine"}, {4, "Chest"}, {16, "RightUpperArm"}, {19, "RightHand"}};
    for (const auto& [index, name] : fixed) {
        SCOPED_TRACE(name);
        const auto node = m->find_node(index);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->Name, name);
    }
    // 2 and 4 lie on the way from the root to the head, 16 on the way to 19
    const auto on_path = [&](double ancestor, const std::string& from) {
        for (auto n = m->find_node(from); n; n = n->Parent.lock())
            if (n->Index == ancestor)
                return true;
        return false;
    };
    EXPECT_TRUE(on_path(2, "Head"));
    EXPECT_TRUE(on_path(4, "Head"));
    EXPECT_TRUE(on_path(16, "RightHand"));

    EXPECT_EQ(m->MaterialCount, 1);
    ASSERT_FALSE(m->Meshes.empty());
    for (const auto& mesh : m->Meshes) {
        EXPECT_EQ(mesh->MaterialIndex, 0);
        EXPECT_EQ(mesh->effective_vertex_format()->get_hash(), 103) << "the animated format";
        ASSERT_TRUE(mesh->BboxMin && mesh->BboxMax);
        EXPECT_NEAR(mesh->BboxMin->Z, 0.0, 1e-6) << "the soles on the ground";
        EXPECT_NEAR(mesh->BboxMax->Z, 3.6, 1e-6) << "3.6 tall";
        // the feet reach forwards, so the front (+X) is further out
        EXPECT_GT(mesh->BboxMax->X, -mesh->BboxMin->X + 0.1);
    }
}

TEST_F(CharacterAssets, AnimationsHaveTheNamesLengthsAndLoopsTheGameNeeds) {
    const auto m = model();
    for (const ClipSpec& spec : clip_specs) {
        SCOPED_TRACE(spec.name);
        const auto a = animation(spec.name);
        EXPECT_GE(a->Duration, spec.minFrames);
        EXPECT_EQ(double(a->frame_count()), a->Duration);
        EXPECT_EQ(a->model_node_count(), double(m->NodeCount));
        EXPECT_TRUE(a->supports_bone_transform()) << "parent frames, for the pose walk and transitions";
        ASSERT_GT(a->TicsPerSecond, 0);
        const auto& frames = *a->frames(QIRNO_FRAMES_PARENT);
        // a loop closes: the step from the last frame back to the first is
        // no bigger than the steps within; a one-shot ends somewhere else
        double step = 0;
        for (std::size_t f = 1; f < frames.size(); ++f)
            for (std::size_t k = 0; k < frames[f]->size(); ++k)
                step = std::max(step, std::fabs((*frames[f])[k] - (*frames[f - 1])[k]));
        double wrap = 0;
        for (std::size_t k = 0; k < frames.front()->size(); ++k)
            wrap = std::max(wrap, std::fabs((*frames.front())[k] - (*frames.back())[k]));
        if (spec.loops) {
            EXPECT_LE(wrap, step * 1.5 + 1e-6);
        } else if (std::string(spec.name) != "Character_Shoot" && std::string(spec.name) != "Zombie_Death") {
            EXPECT_LE(wrap, step * 1.5 + 1e-6) << "punches, pick-up and attack come back to stand";
        }
    }
    // a death long enough that the dissolve ends before it would replay
    const auto death = animation("Zombie_Death");
    EXPECT_GE(death->Duration / death->TicsPerSecond, 1.0);
}

// What the player sees of the skins on each part: the colour under the
// middle of every triangle of the model, in both looks of the player's skin
// (sprite 13), is the colour the skin painted for that part.
TEST_F(CharacterAssets, EveryPartWearsItsColourOfThePlayersSkin) {
    const auto m = model();
    ASSERT_EQ(m->Meshes.size(), 1u);
    const gm::VertexBuffer vb = m->Meshes[0]->VertexBuffer;
    const auto layout = gm::detail::vertex_buffer_layout(vb);
    ASSERT_NE(layout, nullptr);
    // the animated format: position, normal, uv, then tangent, bones and
    // weights as three four-float texture coordinates
    std::size_t uvAt = 0, normalAt = 0;
    std::vector<std::size_t> fours;
    for (const gm::VertexAttribute& a : layout->attributes) {
        if (a.usage == gm::vertex_usage_texcoord && a.components == 2)
            uvAt = a.offset;
        if (a.usage == gm::vertex_usage_texcoord && a.components == 4)
            fours.push_back(a.offset);
        if (a.usage == gm::vertex_usage_normal)
            normalAt = a.offset;
    }
    ASSERT_EQ(fours.size(), 3u);
    const std::size_t boneAt = fours[1];
    const auto bytes = gm::detail::vertex_buffer_bytes(vb);
    const auto value = [&](std::size_t vertex, std::size_t at, int k) {
        float f;
        std::memcpy(&f, bytes.data() + vertex * layout->stride + at + 4 * k, 4);
        return double(f);
    };

    demo_assets::SpriteStrip skin;
    for (auto& strip : demo_assets::sprite_strips())
        if (strip.index == 13)
            skin = strip;
    ASSERT_EQ(skin.frames, 2);
    const auto colour = [&](int frame, double u, double v) {
        const int x = frame * skin.frameWidth + std::min(int(u * skin.frameWidth), skin.frameWidth - 1);
        const int y = std::min(int(v * skin.height), skin.height - 1);
        const std::size_t at = (std::size_t(y) * skin.frameWidth * skin.frames + x) * 4;
        return std::array<int, 3>{skin.rgba[at], skin.rgba[at + 1], skin.rgba[at + 2]};
    };
    // where each look lies in the picture, and the parts that wear it
    struct Look {
        const char* what;
        double u, v;
        std::set<int> bones;
    };
    const Look looks[] = {
        {"hair on the head, but for its face", 0.25, 0.125, {6}},
        {"bare skin on the neck, forearms and hands", 0.5, 0.375, {5, 9, 10, 17, 18, 19}},
        {"the shirt on the trunk and upper arms", 0.5, 0.625, {2, 3, 4, 8, 16}},
        {"the trousers on the hips and legs", 0.5, 0.85, {1, 12, 13, 21, 22}},
        {"shoes on the feet", 0.5, 0.99, {14, 23}},
    };
    const std::size_t count = bytes.size() / layout->stride;
    std::set<int> seen;
    for (const Look& look : looks) {
        SCOPED_TRACE(look.what);
        for (int frame = 0; frame < 2; ++frame) {
            const auto want = colour(frame, look.u, look.v);
            int worst = 0;
            for (std::size_t t = 0; t + 2 < count; t += 3) {
                const int bone = int(value(t, boneAt, 0));
                // the head's front shows the face
                if (!look.bones.count(bone) || (bone == 6 && value(t, normalAt, 0) > 0.5))
                    continue;
                seen.insert(bone);
                const double u = (value(t, uvAt, 0) + value(t + 1, uvAt, 0) + value(t + 2, uvAt, 0)) / 3;
                const double v = (value(t, uvAt, 1) + value(t + 1, uvAt, 1) + value(t + 2, uvAt, 1)) / 3;
                const auto got = colour(frame, u, v);
                worst = std::max(worst,
                                 std::abs(got[0] - want[0]) + std::abs(got[1] - want[1]) + std::abs(got[2] - want[2]));
            }
            EXPECT_LT(worst, 60) << "frame " << frame;
        }
    }
    std::set<int> all;
    for (const Look& look : looks) all.insert(look.bones.begin(), look.bones.end());
    EXPECT_EQ(seen, all) << "a part with no triangles";
}

// ---- poses, through the library's player

struct Posed {
    std::shared_ptr<QIRNO_Model> model;
    std::shared_ptr<QIRNO_AnimationPlayer> player;
    std::array<double, 3> at(const std::string& node) const {
        const auto t = player->get_node_transform(*model->find_node_id(node)).GetTranslation();
        return {t.X, t.Y, t.Z};
    }
    // a direction in the node's frame carried by `offset` (a matrix_build
    // applied first) and the node into model space
    std::array<double, 3> direction(double node, const std::vector<double>& offset, double x, double y,
                                    double z) const {
        const auto m = gm::matrix_multiply(offset, player->get_node_transform(node).ToMatrix());
        const auto a = gm::matrix_transform_vertex(m, x, y, z), o = gm::matrix_transform_vertex(m, 0, 0, 0);
        const double l = std::hypot(a[0] - o[0], a[1] - o[1], a[2] - o[2]);
        return {(a[0] - o[0]) / l, (a[1] - o[1]) / l, (a[2] - o[2]) / l};
    }
};

Posed pose(const std::shared_ptr<QIRNO_Model>& m, const std::shared_ptr<QIRNO_Animation>& a, double frame) {
    Posed p{m, std::make_shared<QIRNO_AnimationPlayer>(m)};
    p.player->play(a, false);
    p.player->update((frame + 0.25) / a->TicsPerSecond * 1e6);
    return p;
}

TEST_F(CharacterAssets, PosesShowTheirMotion) {
    const auto m = model();
    const auto walk = animation("Character_Walk"), run = animation("Character_Run");
    {
        SCOPED_TRACE("walk: legs and arms swing in opposition, and change over half way");
        const Posed a = pose(m, walk, 0), b = pose(m, walk, 32);
        EXPECT_GT(a.at("LeftFoot")[0] - a.at("RightFoot")[0], 0.3);
        EXPECT_LT(b.at("LeftFoot")[0] - b.at("RightFoot")[0], -0.3);
        EXPECT_LT(a.at("LeftHand")[0] - a.at("RightHand")[0], -0.2);
        const Posed r = pose(m, run, 0);
        EXPECT_GT(r.at("LeftFoot")[0] - r.at("RightFoot")[0], a.at("LeftFoot")[0] - a.at("RightFoot")[0] + 0.2)
            << "a run strides wider";
    }
    {
        SCOPED_TRACE("idle: standing, head up top, the front at +X");
        const Posed p = pose(m, animation("Character_Idle"), 0);
        EXPECT_NEAR(p.at("LeftFoot")[2], 0.16, 0.05);
        EXPECT_GT(p.at("Head")[2], 3.0);
        const auto ahead = p.direction(*m->find_node_id("Head"), gm::matrix_build_identity(), 0, 0, -1);
        EXPECT_GT(ahead[0], 0.95) << "the head's -Z looks forwards";
    }
    {
        SCOPED_TRACE("aim: the gun hand forwards at shoulder height, the gun level and upright");
        const Posed p = pose(m, animation("Character_Aim"), 15);
        EXPECT_GT(p.at("RightHand")[0], 1.0);
        EXPECT_GT(p.at("RightHand")[2], 2.5);
        const auto gun = gm::matrix_build(0, 0.1, 0.1, -90, 90, 0, 1, 1, 1);
        const auto barrel = p.direction(19, gun, -1, 0, 0), top = p.direction(19, gun, 0, 0, 1);
        EXPECT_GT(barrel[0], 0.95) << "the barrel (-X of the gun) points ahead";
        EXPECT_GT(top[2], 0.95) << "the gun's top is up";
        // the grip (the gun's origin) in the palm: on the forearm's line,
        // past the wrist (0.55 from the elbow) and short of the fingertips
        // (0.27 further)
        const auto g =
            gm::matrix_transform_vertex(gm::matrix_multiply(gun, p.player->get_node_transform(19).ToMatrix()), 0, 0, 0);
        const auto elbow = p.at("RightLowerArm"), twist = p.at("RightLowerArmTwist");
        const double ax = twist[0] - elbow[0], ay = twist[1] - elbow[1], az = twist[2] - elbow[2];
        const double norm = std::hypot(ax, ay, az);
        const double gx = g[0] - elbow[0], gy = g[1] - elbow[1], gz = g[2] - elbow[2];
        const double along = (gx * ax + gy * ay + gz * az) / norm;
        const double off = std::hypot(gx - along * ax / norm, gy - along * ay / norm, gz - along * az / norm);
        EXPECT_GT(along, 0.6);
        EXPECT_LT(along, 0.8);
        EXPECT_LT(off, 0.05) << "the grip off the forearm's line";
        const auto light = gm::matrix_build(0, 0.5, -1, 0, -90, 0, 1, 1, 1);
        const auto beam = p.direction(*m->find_node_id("Head"), light, 1, -0.25, 0);
        EXPECT_GT(beam[0], 0.9) << "the flashlight shines ahead";
        EXPECT_LT(beam[2], 0.0) << "a little down";
    }
    {
        SCOPED_TRACE("punches thrust one hand ahead");
        const Posed l = pose(m, animation("Character_PunchLeft"), 14),
                    r = pose(m, animation("Character_PunchRight"), 14);
        EXPECT_GT(l.at("LeftHand")[0], 1.0);
        EXPECT_LT(l.at("RightHand")[0], l.at("LeftHand")[0] - 0.4);
        EXPECT_GT(r.at("RightHand")[0], 1.0);
        EXPECT_LT(r.at("LeftHand")[0], r.at("RightHand")[0] - 0.4);
    }
    {
        SCOPED_TRACE("the pick-up reaches the ground at its event frame");
        const Posed p = pose(m, animation("Character_Interact_ground"), 52);
        EXPECT_LT(p.at("RightHand")[2], 0.6);
    }
    {
        SCOPED_TRACE("zombies: arms forward in the walk, raised over the head before the blow, lying after death");
        const Posed w = pose(m, animation("Zombie_Walk"), 10);
        EXPECT_GT(w.at("LeftHand")[0], 0.6);
        EXPECT_GT(w.at("RightHand")[0], 0.6);
        const auto attack = animation("Zombie_Attack");
        const Posed up = pose(m, attack, 36), blow = pose(m, attack, 50);
        EXPECT_GT(up.at("LeftHand")[2], 3.4);
        EXPECT_LT(blow.at("LeftHand")[2], up.at("LeftHand")[2] - 1.0);
        const auto death = animation("Zombie_Death");
        const Posed dead = pose(m, death, death->Duration - 1);
        EXPECT_LT(dead.at("Head")[2], 0.7);
        EXPECT_LT(dead.at("Head")[0], -2.0) << "fallen backwards";
    }
}

} // namespace
