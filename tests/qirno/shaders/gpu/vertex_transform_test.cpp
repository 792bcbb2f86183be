// Skinned and batched vertices land where the library's own maths puts them:
// each is drawn by its instance-id program and compared pixel for pixel with
// the same triangles transformed on the CPU and drawn by the static one.
#include "shader_gpu_fixture.hpp"

#include <array>
#include <vector>

#include "qirno/model/vertex_format_record.hpp"

#include "support/surface_pixels.hpp"

namespace qirno_test {
namespace {

// The same six vertices take two routes to the screen: untouched, with a transform uploaded for
// the program to apply, or already moved on the CPU by reference(). Both routes end in draw(),
// which renders into a fresh surface and hands back its bytes, four per pixel. The tests then
// compare the two images by alpha alone, so they judge where the triangles land rather than how
// they are coloured. draw() deletes the vertex buffer it is given, so each buffer serves one draw.
constexpr int size = 48;
// The top byte has to stay FF: it becomes the alpha, and covered() counts only pixels whose alpha
// is 255.
constexpr std::int64_t id = 0xFF4080C0; // bytes C0 80 40 FF: opaque

struct Vertex {
    double x, y, z;
    // Also used as a subscript into the bones and as the number of the batched copy, so it must be
    // 0 or 1.
    int bone;
};

// Two triangles around the middle of clip space, one per bone.
const std::vector<Vertex> triangles = {
    {-0.5, -0.1, 0.5, 0}, {-0.1, -0.1, 0.5, 0}, {-0.3, 0.4, 0.5, 0},
    {0.1, -0.3, 0.5, 1},  {0.5, -0.3, 0.5, 1},  {0.3, 0.2, 0.5, 1},
};

// Writes the attributes that all three formats begin with. Callers append what their format adds
// (bone indices and weights, or a copy number) before starting the next vertex.
void common(gm::VertexBuffer vb, double x, double y, double z) {
    gm::vertex_position_3d(vb, x, y, z);
    gm::vertex_normal(vb, 0, 0, 1);
    gm::vertex_texcoord(vb, 0.5, 0.5);
    gm::vertex_float4(vb, 1, 0, 0, 1);
}

class VertexTransform : public ShaderGpuTest {
protected:
    void SetUp() override {
        ShaderGpuTest::SetUp();
        gm::detail::reset_current_matrices();
        // With culling off, a triangle shows whichever way it winds.
        gm::gpu_set_cullmode(gm::cull_noculling);
    }

    // Draws with the shader's variant for the format; `upload` sends the
    // per-draw data once the program is current.
    std::vector<std::uint8_t> draw(QIRNO_BaseShader& shader, const QIRNO_VertexFormat& format, gm::VertexBuffer vb,
                                   const std::function<void()>& upload) {
        const gm::Surface s = gm::surface_create(size, size);
        gm::surface_set_target(s);
        // Alpha starts at 0 everywhere, so any other alpha afterwards means a triangle was drawn
        // there.
        gm::draw_clear_alpha(gm::c_black, 0.0);
        // Reset once more after the target is bound, so that no matrix current by then moves
        // vertices given in clip space.
        gm::detail::reset_current_matrices();
        shader.set(format);
        shader.set_alpha_test(0.0);
        shader.set_instance_id(double(id));
        upload();
        gm::vertex_submit(vb, gm::pr_trianglelist, gm::Texture());
        shader.reset();
        gm::surface_reset_target();
        std::vector<std::uint8_t> pixels = surface_bytes(s);
        gm::surface_free(s);
        gm::vertex_delete_buffer(vb);
        return pixels;
    }

    // The same triangles with their vertices already moved, drawn statically.
    std::vector<std::uint8_t> reference(const std::function<std::array<double, 3>(const Vertex&)>& move) {
        const auto& format = *qirno::detail::qirno_vformat_default();
        const gm::VertexBuffer vb = gm::vertex_create_buffer();
        gm::vertex_begin(vb, format.Raw);
        for (const Vertex& v : triangles) {
            const auto p = move(v);
            common(vb, p[0], p[1], p[2]);
        }
        gm::vertex_end(vb);
        QIRNO_BaseShader shader(gm::Shader(10), format);
        return draw(shader, format, vb, [] {});
    }

    static int covered(const std::vector<std::uint8_t>& pixels) {
        int n = 0;
        for (std::size_t i = 3; i < pixels.size(); i += 4) n += pixels[i] == 0xFF;
        return n;
    }
    static int differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        int n = 0;
        // Only alpha is compared. Both images come from draw() and have the same size, which makes
        // indexing b by a's length valid.
        for (std::size_t i = 0; i < a.size(); i += 4) n += a[i + 3] != b[i + 3];
        return n;
    }
};

TEST_F(VertexTransform, SkinnedVerticesFollowTheirBonesDualQuaternions) {
    QIRNO_Quaternion turn;
    turn.FromAxisAngle(QIRNO_Vec3(0, 0, 1), 30);
    // Bone 0 only moves, taking (-0.5, -0.1) to (-0.3, 0.2), while bone 1 also turns, so swapped
    // bones or a lost rotation would show.
    const std::array<QIRNO_DualQuaternion, 2> bones = {
        QIRNO_DualQuaternion().FromTranslationRotation(QIRNO_Vec3(0.2, 0.3, 0), QIRNO_Quaternion()),
        QIRNO_DualQuaternion().FromTranslationRotation(QIRNO_Vec3(-0.1, 0.1, 0.1), turn),
    };
    std::vector<double> boneArray;
    for (const auto& b : bones) {
        const auto a = b.ToArray();
        boneArray.insert(boneArray.end(), a.begin(), a.end());
    }

    const auto& format = *qirno::detail::qirno_vformat_default_animated();
    const gm::VertexBuffer vb = gm::vertex_create_buffer();
    gm::vertex_begin(vb, format.Raw);
    for (const Vertex& v : triangles) {
        common(vb, v.x, v.y, v.z);
        gm::vertex_float4(vb, v.bone, 0, 0, 0);
        // The whole weight is on the first bone, so nothing is blended and one matrix per vertex
        // is an exact reference.
        gm::vertex_float4(vb, 1, 0, 0, 0);
    }
    gm::vertex_end(vb);
    QIRNO_BaseShader shader(gm::Shader(7), format);
    const auto skinned = draw(shader, format, vb, [&] { shader.set_bones(boneArray); });

    const auto cpu = reference(
        [&](const Vertex& v) { return gm::matrix_transform_vertex(bones[v.bone].ToMatrix(), v.x, v.y, v.z); });
    // Guards against two empty images agreeing. Each triangle covers about 0.1 of clip space, or
    // 0.1 * 24 * 24 = 57.6 pixels, so about 115 are expected.
    EXPECT_GT(covered(cpu), 100);
    EXPECT_LE(differing(skinned, cpu), 8) << "at most a few pixels along the edges";
    // Checks the colour of the first drawn pixel only. The two expectations above already fail if
    // nothing was drawn.
    for (std::size_t i = 0; i < skinned.size(); i += 4)
        if (skinned[i + 3] != 0) {
            EXPECT_EQ((std::array<int, 4>{skinned[i], skinned[i + 1], skinned[i + 2], skinned[i + 3]}),
                      (std::array<int, 4>{0xC0, 0x80, 0x40, 0xFF}))
                << "the id's bytes, lowest in red";
            break;
        }
}

TEST_F(VertexTransform, BatchedCopiesArePlacedScaledAndTurnedByTheirData) {
    QIRNO_Quaternion turn;
    turn.FromAxisAngle(QIRNO_Vec3(0, 0, 1), 90);
    // copy 0: moved and halved; copy 1: turned; both with the id in their data
    const double b0 = 0xC0 / 255.0, b1 = 0x80 / 255.0, b2 = 0x40 / 255.0, b3 = 1.0;
    // Twelve numbers per copy: offset and scale, then the rotation quaternion, then the id's four
    // bytes as fractions.
    std::vector<double> data = {0.2, 0.1, 0, 0.5, 0,      0,      0,      1,      b0, b1, b2, b3,
                                0,   0,   0, 1,   turn.X, turn.Y, turn.Z, turn.W, b0, b1, b2, b3};
    // Pads the array to 96 groups of four; the two copies fill the first six.
    data.resize(96 * 4, 0.0);

    const auto& format = *qirno::detail::qirno_vformat_default_batched();
    const gm::VertexBuffer vb = gm::vertex_create_buffer();
    gm::vertex_begin(vb, format.Raw);
    for (const Vertex& v : triangles) {
        common(vb, v.x, v.y, v.z);
        gm::vertex_float1(vb, v.bone);
    }
    gm::vertex_end(vb);
    QIRNO_BaseShader shader(gm::Shader(30), format);
    const auto batched = draw(shader, format, vb, [&] { shader.set_batch_data(data); });

    const auto rotation = turn.ToMatrix();
    const auto cpu = reference([&](const Vertex& v) -> std::array<double, 3> {
        // Scale comes before offset: (-0.5, -0.1) becomes (-0.05, 0.05).
        if (v.bone == 0)
            return {v.x * 0.5 + 0.2, v.y * 0.5 + 0.1, v.z * 0.5};
        return gm::matrix_transform_vertex(rotation, v.x, v.y, v.z);
    });
    // The halved triangle keeps a quarter of its area, so about 14 + 58 = 72 pixels are expected.
    EXPECT_GT(covered(cpu), 50);
    EXPECT_LE(differing(batched, cpu), 8);
}

} // namespace
} // namespace qirno_test
