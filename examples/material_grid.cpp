// The library's physically based default material on a grid of spheres:
// from rough (left) to smooth (right), and from dielectric (top) to metal
// (bottom), under one directional and two point lights, a sky-and-ground
// image-based light and a faint ambient hemisphere. Each sphere is drawn as a
// game draws with a material: apply it, then submit the vertex buffer with
// its base texture. Headless it draws one frame into material_grid.png, or
// into the path given.
#include "engine/core/program_main.hpp"
#include "examples/example_command_line.hpp"
#include "qirno.hpp"
#include "qirno/materials/builtin_materials.hpp"
#include "qirno/materials/default_material.hpp"
#include "qirno/materials/material.hpp"
#include "qirno/model/vertex_format_record.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int width = 800;
constexpr int height = 680;
constexpr int columns = 6; // roughness
constexpr int rows = 4;    // metalness

// A unit sphere in the default static format; the tangent runs east.
gm::VertexBuffer make_sphere(int rings, int segments) {
    const gm::VertexBuffer vb = gm::vertex_create_buffer();
    gm::vertex_begin(vb, qirno::detail::qirno_vformat_default()->Raw);
    const auto vertex = [&](int ring, int segment) {
        const double theta = M_PI * ring / rings, phi = 2.0 * M_PI * segment / segments;
        const double x = std::sin(theta) * std::cos(phi), y = std::sin(theta) * std::sin(phi), z = std::cos(theta);
        gm::vertex_position_3d(vb, x, y, z);
        gm::vertex_normal(vb, x, y, z);
        gm::vertex_texcoord(vb, double(segment) / segments, double(ring) / rings);
        gm::vertex_float4(vb, -std::sin(phi), std::cos(phi), 0.0, 1.0);
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
            for (auto [dr, ds] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}}) vertex(r + dr, s + ds);
    gm::vertex_end(vb);
    gm::vertex_freeze(vb);
    return vb;
}

struct Rgb {
    double r, g, b;
};

// The surroundings seen along a direction, blurred as much as a surface of
// the roughness sees them: a blue sky over a brown ground with a bright sun.
Rgb environment(double x, double y, double z, double roughness, const double* sun) {
    const double up = std::clamp(z, -1.0, 1.0);
    // rough surfaces see the horizon's colours spread over the hemisphere
    const double blend = std::clamp(up / (0.08 + roughness * 1.2) * 0.5 + 0.5, 0.0, 1.0);
    const double sky = std::pow(std::max(up, 0.0), 0.5 + roughness);
    Rgb c{0.55 + (0.12 - 0.55) * sky, 0.58 + (0.25 - 0.58) * sky, 0.65 + (0.6 - 0.65) * sky};
    const Rgb ground{0.12, 0.09, 0.06};
    c = {ground.r + (c.r - ground.r) * blend, ground.g + (c.g - ground.g) * blend, ground.b + (c.b - ground.b) * blend};
    const double exponent = std::max(2.0, 2000.0 * std::pow(1.0 - roughness, 4.0));
    const double lobe = std::pow(std::max(x * sun[0] + y * sun[1] + z * sun[2], 0.0), exponent);
    const double energy = std::min(5.0, (exponent + 2.0) / 400.0);
    return {c.r + lobe * energy * 1.0, c.g + lobe * energy * 0.95, c.b + lobe * energy * 0.85};
}

// The image-based light's texture: 8 bands stacked top to bottom, each an
// equirectangular picture for roughness 0, 1/7, ..., 1, stored as RGBM with
// range 6.
gm::Sprite make_environment(const double* sun) {
    constexpr int w = 128, band = 64, bands = 8;
    gm::detail::SpriteImage image;
    image.width = w;
    image.height = band * bands;
    image.smooth = true;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w * band * bands) * 4);
    for (int k = 0; k < bands; ++k)
        for (int j = 0; j < band; ++j)
            for (int i = 0; i < w; ++i) {
                const double u = (i + 0.5) / w, v = (j + 0.5) / band;
                const double phi = (u - 0.5) * 2.0 * M_PI, theta = v * M_PI;
                const Rgb c = environment(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                                          std::cos(theta), k / double(bands - 1), sun);
                const double m =
                    std::clamp(std::ceil(std::max({c.r, c.g, c.b, 1e-6}) / 6.0 * 255.0) / 255.0, 1 / 255.0, 1.0);
                const auto channel = [&](double x) {
                    return std::uint8_t(std::clamp(x / 6.0 / m, 0.0, 1.0) * 255.0 + 0.5);
                };
                const std::size_t p = (static_cast<std::size_t>(k * band + j) * w + i) * 4;
                px[p] = channel(c.r);
                px[p + 1] = channel(c.g);
                px[p + 2] = channel(c.b);
                px[p + 3] = std::uint8_t(m * 255.0 + 0.5);
            }
    image.frames.push_back(std::move(px));
    return gm::detail::sprite_create(std::move(image));
}

int run(int argc, char** argv) {
    int exit_code = 0;
    const std::optional<ExampleArguments> arguments = example_arguments(
        argc, argv, "example_material_grid", "A grid of spheres through the range of roughness and metalness.",
        "material_grid.png", exit_code);
    if (!arguments)
        return exit_code;
    const std::string& path = arguments->png;
    try {
        gm::GpuConfig config;
        config.width = width;
        config.height = height;
        config.title = "qirno material grid";
        config.headless = true;
        gm::gpu_startup(config);
        qirno_startup();

        // the sun comes from the upper left, in front of the spheres
        const QIRNO_Vec3 sunTravel = QIRNO_Vec3(1.0, 0.7, -0.9).Normalize();
        const double towardsSun[3] = {-sunTravel.X, -sunTravel.Y, -sunTravel.Z};
        const gm::Sprite environmentSprite = make_environment(towardsSun);
        qirno_ibl_set(std::make_shared<QIRNO_ImageBasedLight>(gm::sprite_get_texture(environmentSprite, 0)));
        qirno_light_directional_set(
            std::make_shared<QIRNO_DirectionalLight>(QIRNO_Color(255, 244, 224, 1.4), sunTravel));
        // a warm light on the right and a cool one on the lower left
        qirno_light_punctual_add(
            std::make_shared<QIRNO_PointLight>(QIRNO_Color(255, 170, 110, 1.2), QIRNO_Vec3(-4, 6.5, 1.5), 14.0));
        qirno_light_punctual_add(
            std::make_shared<QIRNO_PointLight>(QIRNO_Color(110, 160, 255, 1.2), QIRNO_Vec3(-4, -6.5, -3.0), 14.0));
        qirno_light_ambient_set_up(QIRNO_Color(30, 34, 42, 1));
        qirno_light_ambient_set_down(QIRNO_Color(20, 16, 12, 1));

        const double distance = 24.0;
        const gm::Surface frame = gm::surface_create(width, height);
        gm::surface_set_target(frame);
        gm::draw_clear_alpha(0x201814, 1.0);
        gm::matrix_set(gm::matrix_view, gm::matrix_build_lookat(-distance, 0, 0, 0, 0, 0, 0, 0, 1));
        gm::matrix_set(gm::matrix_projection,
                       gm::matrix_build_projection_perspective_fov(-27, -double(width) / height, 0.1, 100));
        qirno_camera_set_position(QIRNO_Vec3(-distance, 0, 0));
        gm::gpu_set_ztestenable(true);
        gm::gpu_set_zwriteenable(true);

        const gm::VertexBuffer sphere = make_sphere(48, 96);
        std::vector<std::shared_ptr<QIRNO_DefaultMaterial>> materials;
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < columns; ++col) {
                auto material =
                    std::static_pointer_cast<QIRNO_DefaultMaterial>(qirno::detail::qirno_default_material()->clone());
                material->BaseOpacityMultiplier = QIRNO_Color(210, 120, 60);
                const double smoothness = 0.05 + 0.9 * col / (columns - 1);
                material->set_normal_smoothness(QIRNO_Vec3(0, 0, 1), smoothness)
                    .set_metallic_ao(row / double(rows - 1), 1.0);
                const double y = (col - (columns - 1) / 2.0) * 2.2, z = ((rows - 1) / 2.0 - row) * 2.2;
                gm::matrix_set(gm::matrix_world, gm::matrix_build(0, y, z, 0, 0, 0, 0.9, 0.9, 0.9));
                if (material->apply(*qirno::detail::qirno_vformat_default()))
                    gm::vertex_submit(sphere, gm::pr_trianglelist, material->BaseOpacity);
                materials.push_back(std::move(material));
            }
        qirno_material_reset();
        gm::matrix_set(gm::matrix_world, gm::matrix_build_identity());
        gm::gpu_set_ztestenable(false);
        gm::surface_reset_target();

        // captions in the frame's own 2D view
        gm::surface_set_target(frame);
        gm::draw_set_colour(gm::c_white);
        gm::draw_text(16, 12, "rough  ->  smooth");
        gm::draw_text(16, height - 30, "top: dielectric, bottom: metal");
        gm::surface_reset_target();

        const bool saved = gm::surface_save(frame, path);
        if (saved)
            std::printf("wrote %s\n", path.c_str());
        else
            std::fprintf(stderr, "example_material_grid: could not write %s\n", path.c_str());
        for (auto& m : materials) m->destroy();
        gm::vertex_delete_buffer(sphere);
        gm::surface_free(frame);
        qirno_shutdown();
        gm::sprite_delete(environmentSprite);
        gm::gpu_shutdown();
        return saved ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "example_material_grid: %s\n", e.what());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    return gm::program_main("example_material_grid", [&] { return run(argc, argv); });
}
