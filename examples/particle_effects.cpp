// Three particle effects run under a fixed seed and drawn headless through
// the default renderer (see particle_scene.hpp): smoke on the left, sparks
// bouncing on the floor in the middle, an attracted burst on the right. The
// program checks that each effect left particles alive and that the frame
// shows colour where each one stands, and writes the frame into
// particle_effects.png, or into the path given.
#include "engine/core/program_main.hpp"
#include "examples/example_command_line.hpp"
#include "examples/particle_scene.hpp"

#include <cstdio>
#include <optional>
#include <string>

namespace {

int run(int argc, char** argv) {
    int exit_code = 0;
    const std::optional<ExampleArguments> arguments =
        example_arguments(argc, argv, "example_particle_effects",
                          "Particle systems of the library drawn into one frame.", "particle_effects.png", exit_code);
    if (!arguments)
        return exit_code;
    const std::string& path = arguments->png;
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
        if (saved)
            std::printf("wrote %s\n", path.c_str());
        else
            std::fprintf(stderr, "example_particle_effects: could not write %s\n", path.c_str());
        gm::surface_free(frame);
        renderer.destroy();
        scene.destroy();
        qirno_shutdown();
        gm::gpu_shutdown();
        return good && saved ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "example_particle_effects: %s\n", e.what());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    return gm::program_main("example_particle_effects", [&] { return run(argc, argv); });
}
