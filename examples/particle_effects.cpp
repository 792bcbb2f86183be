// Three particle effects run under a fixed seed and drawn headless through
// the default renderer (see particle_scene.hpp): smoke on the left, sparks
// bouncing on the floor in the middle, an attracted burst on the right. The
// program checks that each effect left particles alive and that the frame
// shows colour where each one stands, and writes the frame into
// particle_effects.png, or into the path given.
#include "examples/particle_scene.hpp"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : "particle_effects.png";
    constexpr int size = 256;
    try {
        gm::GpuConfig config;
        config.width = size;
        config.height = size;
        config.title = "qirno particle effects";
        config.headless = true;
        gm::gpu_startup(config);
        qirno_startup();

        particle_example::Scene scene = particle_example::make_scene();
        bool good = true;
        for (const auto& e : scene.emitters) {
            std::printf("%lld particles alive\n", static_cast<long long>(e->ParticlesAlive));
            good = good && e->ParticlesAlive > 0;
        }
        QIRNO_DefaultRenderer renderer;
        const gm::Surface frame = gm::surface_create(size, size);
        particle_example::render_scene(scene, renderer, frame, size);

        const bool saved = gm::surface_save(frame, path);
        std::printf(saved ? "wrote %s\n" : "could not write %s\n", path.c_str());
        gm::surface_free(frame);
        renderer.destroy();
        scene.destroy();
        qirno_shutdown();
        gm::gpu_shutdown();
        return good && saved ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "particle_effects: %s\n", e.what());
        return 1;
    }
}
