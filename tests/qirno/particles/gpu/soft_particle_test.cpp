// Soft particles by their pixels: one upright particle quad, facing the
// camera, cut by an opaque wall that stands at 45 degrees to it through its
// vertical centre line and covers only its upper half. Right of that line
// the wall lies behind the particle, ever farther; left of it, in front.
// The particle's alpha is read back from three frames: the wall alone (W),
// the particle alone (P, nothing behind it to fade against) and both (B),
// as (B - W) / (P - W) per pixel.
#include "qirno.hpp"

#include "engine/core/image_codec.hpp"
#include "support/surface_pixels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qirno_test {
namespace {

using P = QIRNO_EParticle;

constexpr int size = 128;
constexpr double camera_distance = 10;
// the quad's half width in the world
constexpr double half_width = 3;
// pixels a world unit at the quad's depth, under the 60 degree view; the
// orthographic view is as wide
const double pixels_per_unit = size / (2 * camera_distance * std::tan(30 * M_PI / 180));

// The wall: the plane y = -x, from x = -4 to 4 and z = 0 to 3.
std::shared_ptr<QIRNO_Model> make_wall(const std::shared_ptr<QIRNO_Material>& material) {
    const auto format = qirno::detail::qirno_vformat_default();
    auto mesh = std::make_shared<QIRNO_Mesh>(format);
    mesh->VertexBuffer = gm::vertex_create_buffer();
    gm::vertex_begin(mesh->VertexBuffer, format->Raw);
    for (const auto& c : {std::array<double, 2>{-4, 0}, {4, 0}, {4, 3}, {-4, 0}, {4, 3}, {-4, 3}}) {
        gm::vertex_position_3d(mesh->VertexBuffer, c[0], -c[0], c[1]);
        gm::vertex_normal(mesh->VertexBuffer, M_SQRT1_2, M_SQRT1_2, 0);
        gm::vertex_texcoord(mesh->VertexBuffer, 0.5, 0.5);
        gm::vertex_float4(mesh->VertexBuffer, 1, 1, 1, 1);
    }
    gm::vertex_end(mesh->VertexBuffer);
    auto model = std::make_shared<QIRNO_Model>();
    model->Meshes.push_back(mesh);
    model->RootNode = std::make_shared<QIRNO_Node>(model);
    model->RootNode->Meshes = {0};
    model->RootNode->set_renderable();
    model->Materials = {material};
    return model;
}

struct Scene {
    std::shared_ptr<QIRNO_DefaultMaterial> wallMaterial;
    std::shared_ptr<QIRNO_Model> wall;
    std::shared_ptr<QIRNO_ParticleMaterial> particleMaterial;
    std::shared_ptr<QIRNO_ParticleSystem> system;
    std::shared_ptr<QIRNO_ParticleEmitter> emitter;
    std::shared_ptr<QIRNO_DefaultRenderer> renderer;

    bool orthographic;

    // `particles` is one of the two default particle materials, cloned
    Scene(const QIRNO_ParticleMaterial& particles, double softDistance, bool orthographic)
        : orthographic(orthographic) {
        wallMaterial =
            std::static_pointer_cast<QIRNO_DefaultMaterial>(qirno::detail::qirno_default_material()->clone());
        wallMaterial->set_base_opacity(0x202020, 1.0);
        wallMaterial->Culling = gm::cull_noculling;
        wallMaterial->set_shader(QIRNO_ERenderPass::DepthOnly, qirno::detail::qirno_shader_default_depth());
        wall = make_wall(wallMaterial);

        // flat white, so that only the fade changes the alpha over the quad
        particleMaterial = std::static_pointer_cast<QIRNO_ParticleMaterial>(particles.clone());
        particleMaterial->set_base_opacity(0xFFFFFF, 1.0);
        particleMaterial->Culling = gm::cull_noculling;
        particleMaterial->SoftDistance = softDistance;
        system = std::make_shared<QIRNO_ParticleSystem>(qirno::detail::qirno_model_particle(), particleMaterial, 1);
        emitter = std::make_shared<QIRNO_ParticleEmitter>(std::make_shared<QIRNO_Vec3>(), system);
        emitter->spawn_particle();
        gm::RealGridView v = gm::ds_grid_real_view(emitter->Particles);
        // a quarter turn about x stands the quad upright, facing +y
        v.at(P::RotationX, 0) = M_SQRT1_2;
        v.at(P::RotationW, 0) = M_SQRT1_2;
        for (int k = 0; k < 3; ++k) v.at(P::ScaleX + k, 0) = 2 * half_width;

        renderer = std::make_shared<QIRNO_DefaultRenderer>();
        renderer->EnableGBuffer = true;
        renderer->set_size(size, size);
    }

    ~Scene() {
        renderer->destroy();
        emitter->destroy();
        system->destroy();
        particleMaterial->destroy();
        wall->destroy();
        wallMaterial->destroy();
    }

    // One frame from +y, level with the quad's centre: 60 degrees high, or
    // as wide as that view is at the quad (with a near plane behind the
    // camera, as orthographic views often have).
    std::vector<std::uint8_t> frame(bool withWall, bool withParticle) {
        qirno_light_ambient_set_up(QIRNO_Color(255, 255, 255, 1));
        qirno_light_ambient_set_down(QIRNO_Color(255, 255, 255, 1));
        const gm::Surface target = gm::surface_create(size, size);
        gm::surface_set_target(target);
        gm::draw_clear_alpha(0x000000, 1.0);
        gm::matrix_set(gm::matrix_view, gm::matrix_build_lookat(0, camera_distance, 0, 0, 0, 0, 0, 0, 1));
        const double width = size / pixels_per_unit;
        gm::matrix_set(gm::matrix_projection, orthographic
                                                  ? gm::matrix_build_projection_ortho(width, -width, -20, 100)
                                                  : gm::matrix_build_projection_perspective_fov(-60, -1, 0.1, 100));
        qirno_camera_set_position(QIRNO_Vec3(0, camera_distance, 0));
        qirno_camera_set_zfar(100);
        if (withWall)
            wall->render();
        if (withParticle)
            emitter->render();
        renderer->render();
        gm::surface_reset_target();
        std::vector<std::uint8_t> rgba = surface_bytes(target);
        gm::surface_free(target);
        return rgba;
    }
};

// The particle's alpha across one row of pixels, from the three frames.
struct AlphaRow {
    std::vector<std::uint8_t> wall, particle, both;
    int row;

    int channel(const std::vector<std::uint8_t>& rgba, int x, int c) const {
        return rgba[(static_cast<std::size_t>(row) * size + x) * 4 + c];
    }
    // the channel where the particle stands out most from the wall decides
    double at(int x) const {
        int best = 0;
        for (int c = 1; c < 3; ++c)
            if (std::abs(channel(particle, x, c) - channel(wall, x, c)) >
                std::abs(channel(particle, x, best) - channel(wall, x, best)))
                best = c;
        const double span = channel(particle, x, best) - channel(wall, x, best);
        EXPECT_GT(std::abs(span), 60) << "column " << x << ": the particle hardly differs from the wall";
        return (channel(both, x, best) - channel(wall, x, best)) / span;
    }
};

struct Case {
    const char* label;
    std::function<const std::shared_ptr<QIRNO_ParticleMaterial>&()> material;
    double softDistance;
    bool orthographic;
    const char* picture;
};

TEST(SoftParticles, FadeTowardAnOpaqueSurfaceAndStayFullFarFromIt) {
    const Case cases[] = {
        {"unlit, soft distance 1", qirno::detail::qirno_material_particle_unlit, 1.0, false, "unlit"},
        {"unlit, orthographic, soft distance 1", qirno::detail::qirno_material_particle_unlit, 1.0, true,
         "unlit_orthographic"},
        {"unlit, soft distance 0: no fade", qirno::detail::qirno_material_particle_unlit, 0.0, false, "unlit_hard"},
        {"lit, soft distance 1", qirno::detail::qirno_material_particle_lit, 1.0, false, "lit"},
        {"lit, orthographic, soft distance 1", qirno::detail::qirno_material_particle_lit, 1.0, true,
         "lit_orthographic"},
        {"lit, soft distance 0: no fade", qirno::detail::qirno_material_particle_lit, 0.0, false, "lit_hard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        qirno_shutdown();
        qirno_startup();
        {
            Scene scene(*c.material(), c.softDistance, c.orthographic);
            const std::vector<std::uint8_t> wall = scene.frame(true, false), particle = scene.frame(false, true),
                                            both = scene.frame(true, true);
            if (const char* folder = std::getenv("QIRNO_TEST_PICTURES"))
                gm::detail::image_write_png(std::string(folder) + "/soft_particle_" + c.picture + ".png", size, size,
                                            both.data());
            // row 0 is the top: the upper row crosses the wall, the lower one
            // has nothing behind the particle
            const int centre = size / 2;
            const int edge = centre + static_cast<int>(half_width * pixels_per_unit) - 2;
            const AlphaRow upper{wall, particle, both, size / 2 - static_cast<int>(1.5 * pixels_per_unit)};
            const AlphaRow lower{wall, particle, both, size / 2 + static_cast<int>(1.5 * pixels_per_unit)};

            // how far behind the quad the wall lies along a column's view ray
            auto gap = [&](int x) {
                const double wx = (x + 0.5 - centre) / pixels_per_unit;
                return c.orthographic ? wx : camera_distance * wx / (camera_distance - wx);
            };
            double previous = -1;
            for (int x = centre + 1; x <= edge; ++x) {
                SCOPED_TRACE("column " + std::to_string(x));
                const double a = upper.at(x);
                const double expected = c.softDistance > 0 ? std::clamp(gap(x) / c.softDistance, 0.0, 1.0) : 1.0;
                EXPECT_NEAR(a, expected, 0.08);
                EXPECT_GE(a, previous - 0.02) << "the fade does not grow away from the surface";
                previous = a;
                EXPECT_NEAR(lower.at(x), 1.0, 0.02) << "faded with nothing behind it";
            }
            // in front of the particle the wall hides it
            EXPECT_NEAR(upper.at(centre - 8), 0.0, 0.02);
            if (c.softDistance > 0) {
                EXPECT_LT(upper.at(centre + 1), 0.15);
                EXPECT_GT(upper.at(edge), 0.98);
            }
        }
        qirno_shutdown();
    }
}

} // namespace
} // namespace qirno_test
