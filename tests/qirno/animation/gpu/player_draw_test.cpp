// Drawing through the animation player: what submit and render hand the
// graphics layer and the queues, and the skinned arm's pixels against the
// same mesh skinned on the CPU and drawn without bones.
#include "qirno.hpp"

#include "qirno/animation/animation_fixtures.hpp"
#include "support/flat_paint.hpp"
#include "support/fresh_library.hpp"
#include "support/surface_pixels.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace qirno_test {
namespace {

using C = QIRNO_ERenderCommand;

constexpr int size = 96;
constexpr double colour = 0x30C060; // 0xBBGGRR
constexpr double tps = 30;

// One skinned vertex: a rest position and up to two bones with weights.
struct SkinVertex {
    std::array<double, 3> position;
    std::array<int, 2> bones;
    std::array<double, 2> weights;
};

// The arm's skin, widened so that it covers pixels, as a triangle list: each
// vertex wholly on its own bone except those on a joint, shared half and half
// by the two bones that meet there.
std::vector<SkinVertex> arm_triangles() {
    std::vector<SkinVertex> strip;
    for (const SkinnedVertex& v : arm_skin()) {
        const int bone = static_cast<int>(v.Bone);
        const bool joint = bone > 0 && v.Position.X == double(bone);
        strip.push_back({{v.Position.X, v.Position.Y * 4.0, v.Position.Z},
                         {joint ? bone - 1 : bone, bone},
                         {joint ? 0.5 : 1.0, joint ? 0.5 : 0.0}});
    }
    std::vector<SkinVertex> triangles;
    for (std::size_t k = 0; k + 2 < strip.size(); ++k)
        for (std::size_t corner = 0; corner < 3; ++corner) triangles.push_back(strip[k + corner]);
    return triangles;
}

// ---- the CPU reference: plain dual quaternions, Hamilton products written out
struct Quat {
    double x, y, z, w;
};
Quat mul(const Quat& a, const Quat& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
Quat conjugate(const Quat& q) { return {-q.x, -q.y, -q.z, q.w}; }

// Linear blend of the bones' dual quaternions (each flipped to the first
// one's hemisphere), normalised, applied to the rest position.
std::array<double, 3> skin(const SkinVertex& v, const std::vector<double>& bones) {
    Quat real{0, 0, 0, 0}, dual{0, 0, 0, 0};
    const double* first = &bones[v.bones[0] * 8];
    for (int i = 0; i < 2; ++i) {
        const double* b = &bones[v.bones[i] * 8];
        const double hemisphere = b[0] * first[0] + b[1] * first[1] + b[2] * first[2] + b[3] * first[3];
        const double w = v.weights[i] * (hemisphere < 0 ? -1.0 : 1.0);
        real = {real.x + w * b[0], real.y + w * b[1], real.z + w * b[2], real.w + w * b[3]};
        dual = {dual.x + w * b[4], dual.y + w * b[5], dual.z + w * b[6], dual.w + w * b[7]};
    }
    const double length = std::sqrt(real.x * real.x + real.y * real.y + real.z * real.z + real.w * real.w);
    real = {real.x / length, real.y / length, real.z / length, real.w / length};
    dual = {dual.x / length, dual.y / length, dual.z / length, dual.w / length};
    const Quat p{v.position[0], v.position[1], v.position[2], 0};
    const Quat turned = mul(mul(real, p), conjugate(real));
    const Quat moved = mul(dual, conjugate(real));
    return {turned.x + 2 * moved.x, turned.y + 2 * moved.y, turned.z + 2 * moved.z};
}

// The skinning records of the arm at a frame of the bending animation,
// walked by the fixtures from the frame as stored (single precision).
std::vector<double> reference_bones(const QIRNO_Model& arm, std::size_t frame) {
    auto parent = parent_frame(arm, bend_key, frame);
    for (double& x : parent) x = static_cast<float>(x);
    return bone_frame(arm, world_frame(arm, parent));
}

void write_common(gm::VertexBuffer vb, const std::array<double, 3>& p) {
    gm::vertex_position_3d(vb, p[0], p[1], p[2]);
    gm::vertex_normal(vb, 0, 0, 1);
    gm::vertex_texcoord(vb, 0.5, 0.5);
    gm::vertex_float4(vb, 1, 0, 0, 1);
}

class PlayerDraw : public ::testing::Test {
protected:
    void SetUp() override {
        qirno_test::restart_library();
        gm::detail::reset_current_matrices();

        // the unlit default shader: its skinned variant for the arm, its
        // static one for the reference
        material = std::make_shared<QIRNO_DefaultMaterial>(qirno::detail::qirno_shader_default_unlit());
        material->set_shader(QIRNO_ERenderPass::Forward, qirno::detail::qirno_shader_default_unlit());
        qirno_test::set_flat_colour(*material, colour);

        arm = arm_model();
        const auto& format = qirno::detail::qirno_vformat_default_animated();
        auto mesh = std::make_shared<QIRNO_Mesh>(format, arm);
        mesh->VertexBuffer = gm::vertex_create_buffer();
        gm::vertex_begin(mesh->VertexBuffer, format->Raw);
        for (const SkinVertex& v : arm_triangles()) {
            write_common(mesh->VertexBuffer, v.position);
            gm::vertex_float4(mesh->VertexBuffer, v.bones[0], v.bones[1], 0, 0);
            gm::vertex_float4(mesh->VertexBuffer, v.weights[0], v.weights[1], 0, 0);
        }
        gm::vertex_end(mesh->VertexBuffer);
        arm->Meshes.push_back(mesh);
        arm->Materials = {material};
        arm->MaterialCount = 1;
        arm->RootNode->Meshes = {0};
        arm->RootNode->set_renderable();

        animation = make_animation(*arm, QIRNO_FRAMES_PARENT, 5, tps);
        animation->TransitionIn = 0;
        player = std::make_shared<QIRNO_AnimationPlayer>(arm);
    }
    void TearDown() override {
        gm::gpu_recorder_stop();
        for (const auto& queue : qirno_render_queues_get()) queue->clear();
        player->destroy();
        arm->Meshes[0]->destroy();
        qirno_test::stop_library();
    }

    // Plays the bend from its start and poses `frame`.
    void pose(std::size_t frame) {
        player->play(animation);
        player->update((double(frame) + 0.1) / tps * 1e6);
    }

    // The arm scaled into clip space, its shoulder left of the middle.
    static std::vector<double> world() { return gm::matrix_build(-0.7, -0.5, 0, 0, 0, 0, 0.3, 0.3, 0.3); }

    // Clears a surface, sets the world matrix, runs `draw` and returns the
    // RGBA bytes; with QIRNO_TEST_PICTURES set to a folder the surface is
    // saved there as `picture`.png too.
    template <class Draw>
    static std::vector<std::uint8_t> pixels(const char* picture, Draw&& draw) {
        const gm::Surface surface = gm::surface_create(size, size);
        gm::surface_set_target(surface);
        gm::draw_clear_alpha(gm::c_black, 0.0);
        gm::detail::reset_current_matrices();
        gm::matrix_set(gm::matrix_world, world());
        draw();
        qirno_material_reset();
        gm::surface_reset_target();
        qirno_test::save_test_picture(surface, picture);
        std::vector<std::uint8_t> out = qirno_test::surface_bytes(surface);
        gm::surface_free(surface);
        return out;
    }

    // The same triangles moved by the CPU skin at `bones` and drawn through
    // a model of one node without bones, with the same material.
    std::vector<std::uint8_t> reference_pixels(const std::vector<double>& bones, const char* picture) {
        const auto& format = qirno::detail::qirno_vformat_default();
        auto model = std::make_shared<QIRNO_Model>();
        auto mesh = std::make_shared<QIRNO_Mesh>(format, model);
        mesh->VertexBuffer = gm::vertex_create_buffer();
        gm::vertex_begin(mesh->VertexBuffer, format->Raw);
        for (const SkinVertex& v : arm_triangles()) write_common(mesh->VertexBuffer, skin(v, bones));
        gm::vertex_end(mesh->VertexBuffer);
        model->Meshes.push_back(mesh);
        model->Materials = {material};
        model->RootNode = std::make_shared<QIRNO_Node>(model);
        model->RootNode->Meshes = {0};
        model->RootNode->set_renderable();
        auto out = pixels(picture, [&] { model->submit(); });
        mesh->destroy();
        return out;
    }

    static bool covered(const std::vector<std::uint8_t>& p, int x, int y) {
        return x >= 0 && y >= 0 && x < size && y < size && p[(std::size_t(y) * size + x) * 4 + 3] != 0;
    }
    static int coverage(const std::vector<std::uint8_t>& p) {
        int n = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) n += covered(p, x, y);
        return n;
    }
    // Covered pixels of `a` with no covered pixel of `b` within one pixel.
    static int strays(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        int n = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                if (!covered(a, x, y))
                    continue;
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx) near = covered(b, x + dx, y + dy);
                n += !near;
            }
        return n;
    }
    static void expect_same_arm(const std::vector<std::uint8_t>& drawn, const std::vector<std::uint8_t>& reference) {
        EXPECT_GT(coverage(reference), 150) << "the reference arm covers the picture";
        EXPECT_EQ(strays(drawn, reference), 0) << "drawn pixels the reference has not within one pixel";
        EXPECT_EQ(strays(reference, drawn), 0) << "reference pixels the drawn arm has not within one pixel";
        for (std::size_t i = 0; i < drawn.size(); i += 4)
            if (drawn[i + 3] != 0) {
                EXPECT_EQ((std::array<int, 4>{drawn[i], drawn[i + 1], drawn[i + 2], drawn[i + 3]}),
                          (std::array<int, 4>{0x60, 0xC0, 0x30, 0xFF}))
                    << "the material's colour, unlit";
                break;
            }
    }

    std::shared_ptr<QIRNO_DefaultMaterial> material;
    std::shared_ptr<QIRNO_Model> arm;
    std::shared_ptr<QIRNO_Animation> animation;
    std::shared_ptr<QIRNO_AnimationPlayer> player;
};

TEST_F(PlayerDraw, SubmitUploadsTheTransformArrayAsBonesAndDrawsTheSkinnedVariant) {
    pose(2);
    gm::matrix_set(gm::matrix_world, world());
    gm::gpu_recorder_start();
    EXPECT_EQ(&player->submit(), player.get());
    gm::gpu_recorder_stop();

    const auto& transform = *player->get_transform();
    const gm::GpuCall* bones = nullptr;
    const gm::GpuCall* submit = nullptr;
    std::int64_t program = -1;
    for (const auto& call : gm::gpu_recorder_calls()) {
        if (call.kind == gm::GpuCallKind::ShaderSet)
            program = call.shader;
        if (call.kind == gm::GpuCallKind::Uniform && call.name == "qirno_Bones")
            bones = &call;
        if (call.kind == gm::GpuCallKind::Submit)
            submit = &call;
    }
    ASSERT_NE(bones, nullptr);
    ASSERT_NE(submit, nullptr);
    EXPECT_EQ(program, 22) << "the skinned variant of the unlit default shader";
    EXPECT_EQ(submit->shader, 22);
    EXPECT_EQ(submit->vertex_count, static_cast<std::int64_t>(arm_triangles().size()));
    ASSERT_EQ(bones->values.size(), transform.size());
    for (std::size_t i = 0; i < transform.size(); ++i)
        ASSERT_FLOAT_EQ(bones->values[i], static_cast<float>(transform[i])) << i;
    const auto current = gm::matrix_get(gm::matrix_world);
    const auto expected = world();
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(current[k], expected[k], 1e-6) << "the world matrix is put back";
}

TEST_F(PlayerDraw, RenderRecordsAnAnimatedDrawHoldingTheArrayItself) {
    pose(1);
    const std::vector<double> matrix = gm::matrix_build(1, 2, 3, 0, 0, 0, 1, 1, 1);
    struct Case {
        const char* label;
        const std::vector<std::shared_ptr<QIRNO_Material>>* materials;
        std::shared_ptr<QIRNO_Material> expected;
    };
    const auto other = std::static_pointer_cast<QIRNO_Material>(material->clone());
    const std::vector<std::shared_ptr<QIRNO_Material>> given = {other};
    const Case cases[] = {
        {"the model's own materials", nullptr, material},
        {"the materials given", &given, other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto queue = qirno_render_queue_get_default();
        queue->clear();
        gm::matrix_set(gm::matrix_world, matrix);
        EXPECT_EQ(&player->render(c.materials), player.get());
        gm::matrix_set(gm::matrix_world, gm::matrix_build_identity());
        const auto& list = queue->commands();
        ASSERT_GE(list.size(), 10u);
        EXPECT_EQ(list[0].as_int64(), C::DrawMeshAnimated);
        EXPECT_EQ(list.size(), 2 + static_cast<std::size_t>(list[1].as_real())) << "one draw";
        EXPECT_EQ(list[4].as_material(), c.expected);
        EXPECT_EQ(list[6].as_array(), player->get_transform()) << "the array itself, not a copy";
        ASSERT_NE(list[5].as_array(), nullptr);
        for (int k = 0; k < 16; ++k) EXPECT_NEAR((*list[5].as_array())[k], matrix[k], 1e-6) << "the matrix at the call";
    }
}

TEST_F(PlayerDraw, TheSkinnedArmMatchesTheCpuSkinnedArmWithinOnePixel) {
    pose(2);
    const auto bones = reference_bones(*arm, 2);
    ASSERT_LE(max_difference(*player->get_transform(), bones, bones.size()), 1e-6) << "the pose the arm is drawn in";
    const auto drawn = pixels("animation_arm_skinned", [&] { player->submit(); });
    const auto reference = reference_pixels(bones, "animation_arm_cpu_reference");
    expect_same_arm(drawn, reference);
}

TEST_F(PlayerDraw, AQueueReplaysThePoseTheArrayHoldsThen) {
    pose(1);
    gm::matrix_set(gm::matrix_world, world()); // taken by the record
    player->render();
    player->update(1.0 / tps * 1e6); // on to frame 2 after the record
    const auto drawn = pixels("animation_arm_replayed", [] { qirno_render_queue_get_default()->submit(); });
    const auto later = reference_pixels(reference_bones(*arm, 2), "animation_arm_replay_reference");
    expect_same_arm(drawn, later);
    EXPECT_GT(strays(drawn, reference_pixels(reference_bones(*arm, 1), "animation_arm_recorded_pose")), 20)
        << "the pose at the record would look different";
}

} // namespace
} // namespace qirno_test
