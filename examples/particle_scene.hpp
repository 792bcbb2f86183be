#pragma once

// Three particle effects on a floor, run under a fixed seed and drawn
// through the default renderer: smoke rising on the left with drag and a
// colour that darkens and fades, orange sparks in the middle falling under
// gravity and bouncing on a flat terrain, and a cyan burst on the right
// pulled together by an attractor. Shared by the example program and its
// golden-frame test.

#include "qirno.hpp"
#include "square_model.hpp"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace particle_example {

using P = QIRNO_EParticle;

// The ground the sparks land on: z = 0 over x and y from -6 to 6.
class Floor final : public QIRNO_ParticleTerrain {
public:
    std::optional<double> get_height(double x, double y) const override {
        if (x < -6 || x > 6 || y < -6 || y > 6)
            return std::nullopt;
        return 0.0;
    }
    std::optional<QIRNO_Vec3> get_normal(double x, double y) const override {
        if (!get_height(x, y))
            return std::nullopt;
        return QIRNO_Vec3(0, 0, 1);
    }
};

// A game's own start values: stands the quad upright to face the camera
// (a quarter turn about x), gives the particle a colour and a bounce and,
// with a launch speed, a random direction up and out.
class StartValues final : public QIRNO_ParticleModule {
public:
    StartValues(std::array<double, 4> colour, double scale, double bounce, bool launch)
        : colour_(colour), scale_(scale), bounce_(bounce), launch_(launch) {}

    void on_particle_start(QIRNO_ParticleEmitter& emitter, std::int64_t row) override {
        gm::RealGridView v = gm::ds_grid_real_view(emitter.Particles);
        v.at(P::RotationX, row) = 0.70710678118654752;
        v.at(P::RotationW, row) = 0.70710678118654752;
        for (int k = 0; k < 4; ++k) v.at(P::ColorR + k, row) = colour_[static_cast<std::size_t>(k)];
        for (int k = 0; k < 3; ++k) v.at(P::ScaleX + k, row) = scale_;
        v.at(P::Bounce, row) = bounce_;
        if (launch_) {
            v.at(P::VelocityX, row) = gm::random_range(-1, 1);
            v.at(P::VelocityY, row) = gm::random_range(-0.3, 0.3);
            v.at(P::VelocityZ, row) = gm::random_range(0.8, 1.6);
        }
    }

private:
    std::array<double, 4> colour_;
    double scale_;
    double bounce_;
    bool launch_;
};

struct Scene {
    std::vector<std::shared_ptr<QIRNO_ParticleSystem>> systems;
    std::vector<std::shared_ptr<QIRNO_ParticleEmitter>> emitters;
    std::shared_ptr<QIRNO_Model> floor;
    std::shared_ptr<QIRNO_DefaultMaterial> floorMaterial;
    std::shared_ptr<QIRNO_ParticleMaterial> particleMaterial;

    void destroy() {
        for (auto& e : emitters) e->destroy();
        for (auto& s : systems) s->destroy();
        floor->destroy();
        floorMaterial->destroy();
        particleMaterial->destroy();
    }
};

// Builds the three effects and runs them for `frames` steps of 1/60 s from
// the seed.
inline Scene make_scene(int frames = 90, std::uint32_t seed = 42) {
    gm::random_set_seed(seed);
    Scene scene;
    scene.floorMaterial =
        std::static_pointer_cast<QIRNO_DefaultMaterial>(qirno::detail::qirno_default_material()->clone());
    scene.floorMaterial->set_base_opacity(0x404040, 1.0);
    scene.floorMaterial->Culling = gm::cull_noculling;
    scene.floor = examples::make_square_model(scene.floorMaterial, 6, {1, 1, 1, 1}); // from -6 to 6
    scene.particleMaterial =
        std::static_pointer_cast<QIRNO_ParticleMaterial>(qirno::detail::qirno_material_particle_unlit()->clone());
    scene.particleMaterial->Culling = gm::cull_noculling;
    const auto quad = qirno::detail::qirno_model_particle();
    auto add = [&](std::shared_ptr<QIRNO_ParticleSystem> system, QIRNO_Vec3 at) {
        scene.systems.push_back(system);
        scene.emitters.push_back(std::make_shared<QIRNO_ParticleEmitter>(std::make_shared<QIRNO_Vec3>(at), system));
    };

    // smoke: rises, slows as its drag grows, grows, darkens and fades
    auto smoke = std::make_shared<QIRNO_ParticleSystem>(quad, scene.particleMaterial, 200);
    smoke->Loop = true;
    smoke->Sort = true;
    smoke->add_modules(
        std::make_shared<QIRNO_EmissionOverTimeModule>(2, 0.05),
        std::make_shared<QIRNO_SphereEmissionModule>(0.4, true),
        std::make_shared<StartValues>(std::array<double, 4>{230, 230, 230, 0.7}, 0.5, 0.0, false),
        std::make_shared<QIRNO_GravityModule>(std::make_shared<QIRNO_Vec3>(0, 0, 3)),
        std::make_shared<QIRNO_AddRealOverTimeModule>(P::Drag, 1.5, 1), std::make_shared<QIRNO_DragModule>(),
        std::make_shared<QIRNO_AddVec3OverTimeModule>(P::ScaleX, std::make_shared<QIRNO_Vec3>(0.8)),
        std::make_shared<QIRNO_AddVec4OverTimeModule>(P::ColorR, std::make_shared<QIRNO_Vec4>(-90, -90, -90, -0.3), 1),
        std::make_shared<QIRNO_AddRealOverTimeModule>(P::HealthLeft, -1, 2.5));
    add(smoke, {-3.5, 0, 0.3});

    // sparks: launched up and out, fall and bounce on the floor
    auto sparks = std::make_shared<QIRNO_ParticleSystem>(quad, scene.particleMaterial, 300);
    sparks->Loop = true;
    sparks->add_modules(std::make_shared<QIRNO_EmissionOverTimeModule>(3, 0.03),
                        std::make_shared<StartValues>(std::array<double, 4>{255, 150, 40, 1}, 0.2, 0.5, true),
                        std::make_shared<QIRNO_MixSpeedModule>(4, 7),
                        std::make_shared<QIRNO_AddVec3OverTimeModule>(P::ScaleX, std::make_shared<QIRNO_Vec3>(-0.08)),
                        std::make_shared<QIRNO_GravityModule>(),
                        std::make_shared<QIRNO_TerrainCollisionModule>(std::make_shared<Floor>()),
                        std::make_shared<QIRNO_AddRealOverTimeModule>(P::HealthLeft, -1, 1.5));
    add(sparks, {0, 0, 0.5});
    // a burst on a sphere, drawn in by an attractor at its centre
    auto burst = std::make_shared<QIRNO_ParticleSystem>(quad, scene.particleMaterial, 80);
    burst->Duration = 10;
    burst->add_modules(std::make_shared<QIRNO_EmissionModule>(60),
                       std::make_shared<QIRNO_SphereEmissionModule>(1.6, false),
                       std::make_shared<StartValues>(std::array<double, 4>{60, 220, 255, 0.9}, 0.35, 0.0, false),
                       std::make_shared<QIRNO_AttractorModule>(nullptr, true, 3, 0.8),
                       std::make_shared<QIRNO_AddVec3OverTimeModule>(P::ScaleX, std::make_shared<QIRNO_Vec3>(-0.1)));
    add(burst, {3.5, 0, 2.2});

    for (int f = 0; f < frames; ++f)
        for (auto& e : scene.emitters) e->update(1e6 / 60.0);
    return scene;
}

// Looks at the effects from the front (+y) and a little above, as a 60 degree
// perspective, and renders one frame into `target` (size x size).
inline void render_scene(Scene& scene, QIRNO_DefaultRenderer& renderer, gm::Surface target, int size) {
    qirno_light_ambient_set_up(QIRNO_Color(255, 255, 255, 1));
    qirno_light_ambient_set_down(QIRNO_Color(255, 255, 255, 1));
    renderer.set_size(size, size);
    gm::surface_set_target(target);
    gm::draw_clear_alpha(0x201008, 1.0); // a dark blue
    gm::matrix_set(gm::matrix_view, gm::matrix_build_lookat(0, 11, 3.5, 0, 0, 1.8, 0, 0, 1));
    gm::matrix_set(gm::matrix_projection, gm::matrix_build_projection_perspective_fov(-60, -1, 0.1, 100));
    qirno_camera_set_position(QIRNO_Vec3(0, 11, 3.5));
    qirno_camera_set_zfar(100);
    scene.floor->render();
    for (auto& e : scene.emitters) e->render();
    renderer.render();
    gm::surface_reset_target();
}

} // namespace particle_example
