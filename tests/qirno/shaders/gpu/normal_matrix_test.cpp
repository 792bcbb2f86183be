// A unit sphere drawn with a non-uniform world scale must shade as the
// ellipsoid it becomes: in every mesh program, the picture matches the same
// ellipsoid baked into the vertices (positions scaled, normals those of the
// ellipsoid) and drawn with the identity world matrix.
#include "shader_gpu_fixture.hpp"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "lit_sphere.hpp"
#include "qirno/materials/builtin_materials.hpp"
#include "qirno/materials/default_material.hpp"
#include "qirno/materials/lightmap_material.hpp"
#include "qirno/materials/material.hpp"
#include "qirno/model/vertex_format_record.hpp"

#include "support/surface_pixels.hpp"
#include "support/test_meshes.hpp"

namespace qirno_test {
namespace {

constexpr int size = 64;
constexpr double sx = 0.6, sy = 0.6, sz = 0.35;

// One program's vertex layout: what follows position, normal, uv and the
// tangent (or comes between them, for the lightmap layout).
struct Program {
    const char* label;
    std::function<const std::shared_ptr<QIRNO_VertexFormat>&()> format;
    std::function<std::shared_ptr<QIRNO_Material>()> material;
    // writes one vertex in the format
    std::function<void(gm::VertexBuffer, const std::array<double, 3>& p, const std::array<double, 3>& n,
                       const std::array<double, 2>& uv, const std::array<double, 4>& t)>
        vertex;
    // the per-draw data the program needs once it is current
    std::function<void(QIRNO_BaseShader&)> upload;
};

std::shared_ptr<QIRNO_Material> default_material() { return qirno::detail::qirno_default_material()->clone(); }

void basic(gm::VertexBuffer vb, const std::array<double, 3>& p, const std::array<double, 3>& n,
           const std::array<double, 2>& uv) {
    gm::vertex_position_3d(vb, p[0], p[1], p[2]);
    gm::vertex_normal(vb, n[0], n[1], n[2]);
    gm::vertex_texcoord(vb, uv[0], uv[1]);
}

const std::vector<Program>& programs() {
    static const std::vector<Program> list = {
        {"static", qirno::detail::qirno_vformat_default, default_material,
         [](gm::VertexBuffer vb, auto p, auto n, auto uv, auto t) {
             basic(vb, p, n, uv);
             gm::vertex_float4(vb, t[0], t[1], t[2], t[3]);
         },
         [](QIRNO_BaseShader&) {}},
        {"animated", qirno::detail::qirno_vformat_default_animated, default_material,
         [](gm::VertexBuffer vb, auto p, auto n, auto uv, auto t) {
             basic(vb, p, n, uv);
             gm::vertex_float4(vb, t[0], t[1], t[2], t[3]);
             gm::vertex_float4(vb, 0, 0, 0, 0);
             gm::vertex_float4(vb, 1, 0, 0, 0);
         },
         // one bone that does not move
         [](QIRNO_BaseShader& shader) {
             const std::vector<double> identity = {0, 0, 0, 1, 0, 0, 0, 0};
             shader.set_bones(identity);
         }},
        {"batched", qirno::detail::qirno_vformat_default_batched, default_material,
         [](gm::VertexBuffer vb, auto p, auto n, auto uv, auto t) {
             basic(vb, p, n, uv);
             gm::vertex_float4(vb, t[0], t[1], t[2], t[3]);
             gm::vertex_float1(vb, 0);
         },
         // copy 0 in place, unscaled and unturned
         [](QIRNO_BaseShader& shader) {
             std::vector<double> data = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
             data.resize(96 * 4, 0.0);
             shader.set_batch_data(data);
         }},
        {"lightmap", qirno::detail::qirno_vformat_default_lightmap,
         [] { return qirno::detail::qirno_material_default_lightmap()->clone(); },
         [](gm::VertexBuffer vb, auto p, auto n, auto uv, auto t) {
             basic(vb, p, n, uv);
             gm::vertex_texcoord(vb, uv[0], uv[1]);
             gm::vertex_float4(vb, t[0], t[1], t[2], t[3]);
         },
         [](QIRNO_BaseShader&) {}},
    };
    return list;
}

// A latitude-longitude sphere in the program's format whose vertices `bake`
// moves: (position, normal, tangent) of the unit sphere in, the same out.
using Bake = std::function<void(std::array<double, 3>& p, std::array<double, 3>& n, std::array<double, 4>& t)>;
gm::VertexBuffer sphere(const Program& program, const Bake& bake) {
    return sphere_buffer(program.format()->Raw, 24, 48, [&](gm::VertexBuffer vb, const SphereCorner& corner) {
        std::array<double, 3> p = corner.position;
        std::array<double, 3> n = p;
        std::array<double, 4> t = corner.tangent;
        bake(p, n, t);
        program.vertex(vb, p, n, corner.uv, t);
    });
}

class NormalMatrix : public ShaderGpuTest {
protected:
    void SetUp() override {
        ShaderGpuTest::SetUp();
        qirno_light_ambient_set(QIRNO_Color(0, 0, 0, 0));
        qirno_light_punctual_clear();
        // from above, the camera's side and its right: the flattened top and
        // the sides turn to it by different amounts
        qirno_light_directional_set(std::make_shared<QIRNO_DirectionalLight>(QIRNO_Color(), QIRNO_Vec3(1, -0.6, -1)));
    }
    void TearDown() override {
        qirno_light_directional_set(nullptr);
        ShaderGpuTest::TearDown();
    }

    // The buffer drawn through the program with `world`, as a game draws a
    // mesh: apply the material, then submit with its base texture.
    static SphereView draw(const Program& program, gm::VertexBuffer vb, const std::vector<double>& world) {
        SphereView view = begin_sphere_view(size, 3.0);
        const auto material = program.material();
        EXPECT_TRUE(material->apply(*program.format()));
        gm::matrix_set(gm::matrix_world, world);
        if (auto* shader = dynamic_cast<QIRNO_BaseShader*>(qirno::detail::qirno_shader_current()))
            program.upload(*shader);
        gm::vertex_submit(vb, gm::pr_trianglelist, material->BaseOpacity);
        qirno_material_reset();
        gm::matrix_set(gm::matrix_world, gm::matrix_build_identity());
        end_sphere_view(view);
        gm::vertex_delete_buffer(vb);
        return view;
    }
};

TEST_F(NormalMatrix, AScaledSphereShadesAsTheEllipsoidItIsInEveryMeshProgram) {
    const std::vector<double> scale = gm::matrix_build(0, 0, 0, 0, 0, 0, sx, sy, sz);
    for (const Program& program : programs()) {
        SCOPED_TRACE(program.label);
        const SphereView scaled = draw(program, sphere(program, [](auto&, auto&, auto&) {}), scale);
        const SphereView baked = draw(program,
                                      sphere(program,
                                             [](auto& p, auto& n, auto& t) {
                                                 p = {p[0] * sx, p[1] * sy, p[2] * sz};
                                                 // the ellipsoid's normal: the gradient of its equation
                                                 const std::array<double, 3> g = {n[0] / sx, n[1] / sy, n[2] / sz};
                                                 const double l = std::hypot(g[0], g[1], g[2]);
                                                 n = {g[0] / l, g[1] / l, g[2] / l};
                                                 t = {t[0] * sx, t[1] * sy, t[2] * sz, t[3]};
                                             }),
                                      gm::matrix_build_identity());
        save_test_picture(scaled.surface, std::string("normal_matrix_scaled_") + program.label);
        save_test_picture(baked.surface, std::string("normal_matrix_baked_") + program.label);

        int covered = 0, off = 0, worst = 0;
        long lit = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const auto a = pixel(scaled, x, y), b = pixel(baked, x, y);
                if (a[3] == 0 || b[3] == 0)
                    continue;
                ++covered;
                lit += a[0] + a[1] + a[2];
                int d = 0;
                for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(a[k] - b[k]));
                worst = std::max(worst, d);
                off += d > 6;
            }
        SCOPED_TRACE("covered " + std::to_string(covered) + ", differing " + std::to_string(off) + ", worst " +
                     std::to_string(worst));
        EXPECT_GT(covered, 400);
        EXPECT_GT(lit / std::max(covered, 1), 60) << "the light reaches the ellipsoid";
        // interpolating the scaled normals and the baked ones differs a little
        // within each triangle, nowhere by much
        EXPECT_LE(off, covered / 50);
        EXPECT_LE(worst, 20);
        gm::surface_free(scaled.surface);
        gm::surface_free(baked.surface);
    }
}

} // namespace
} // namespace qirno_test
