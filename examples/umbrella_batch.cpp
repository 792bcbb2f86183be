// A game's view of the library: one include, a model of one square, a dynamic
// batch of three copies of it handed to a renderer as one of its
// renderables, and one frame rendered headless. The copies stand in a row
// across the middle of the picture on a dark background; the program reads
// back the middle of each copy and of the gaps between them and fails unless
// the copies are lit red and the gaps show the background. It writes the
// frame into umbrella_batch.png, or into the path given.
#include "engine/core/program_main.hpp"
#include "examples/example_command_line.hpp"
#include "qirno.hpp"
#include "square_model.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int size = 256;
constexpr double background = 0x302010; // a dark blue, as the engine writes colours

struct Rgb {
    int r, g, b;
};

Rgb pixel_at(gm::Surface surface, int x, int y) {
    const std::int64_t value = gm::surface_getpixel(surface, x, y);
    return {int(value & 255), int((value >> 8) & 255), int((value >> 16) & 255)};
}

int run(int argc, char** argv) {
    int exit_code = 0;
    const std::optional<ExampleArguments> arguments =
        example_arguments(argc, argv, "example_umbrella_batch",
                          "A batch of three copies of a square drawn by a renderer, checked pixel by pixel.",
                          "umbrella_batch.png", exit_code);
    if (!arguments)
        return exit_code;
    const std::string& path = arguments->png;
    try {
        gm::GpuConfig config;
        config.width = size;
        config.height = size;
        config.title = "qirno umbrella batch";
        config.headless = true;
        gm::gpu_startup(config);
        qirno_startup();
        qirno_light_ambient_set_up(QIRNO_Color(255, 255, 255, 1));
        qirno_light_ambient_set_down(QIRNO_Color(255, 255, 255, 1));

        auto material =
            std::static_pointer_cast<QIRNO_DefaultMaterial>(qirno::detail::qirno_default_material()->clone());
        material->set_base_opacity(gm::c_red, 1.0);
        material->Culling = gm::cull_noculling;
        const auto model = examples::make_square_model(material, 0.5, {1, 0, 0, 1});

        // three copies in a row, 2 apart, the middle one turned by 45 degrees
        auto batch = std::make_shared<QIRNO_DynamicBatch>(model, 8);
        std::vector<std::shared_ptr<QIRNO_BatchInstance>> instances;
        for (int i = 0; i < 3; ++i) {
            auto instance = std::make_shared<QIRNO_BatchInstance>();
            instance->x = (i - 1) * 2.0;
            instance->image_angle = i == 1 ? 45.0 : 0.0;
            instance->id = 1 + i;
            batch->add_instance(instance);
            instances.push_back(std::move(instance));
        }

        QIRNO_DefaultRenderer renderer;
        renderer.add(batch);

        const gm::Surface frame = gm::surface_create(size, size);
        gm::surface_set_target(frame);
        gm::draw_clear_alpha(background, 1.0);
        // 10 above the row, looking down; 60 degrees show 5.77 either side
        gm::matrix_set(gm::matrix_view, gm::matrix_build_lookat(0, 0, 10, 0, 0, 0, 0, 1, 0));
        gm::matrix_set(gm::matrix_projection, gm::matrix_build_projection_perspective_fov(-60, -1, 0.1, 100));
        qirno_camera_set_position(QIRNO_Vec3(0, 0, 10));
        renderer.render();
        gm::surface_reset_target();

        // world x 2 lies 2 / 5.77 of the half width from the middle
        const int step = int(128.0 * 2.0 / 5.7735 + 0.5);
        bool good = true;
        for (int k = -2; k <= 2; ++k) {
            const int x = size / 2 + k * step / 2;
            const Rgb c = pixel_at(frame, x, size / 2);
            const bool copy = k % 2 == 0;
            const bool ok = copy ? c.r > 100 && c.g < 60 && c.b < 60 : c.r == 0x10 && c.g == 0x20 && c.b == 0x30;
            std::printf("(%d, %d): %d %d %d, %s %s\n", x, size / 2, c.r, c.g, c.b, copy ? "a copy" : "a gap",
                        ok ? "as expected" : "WRONG");
            good = good && ok;
        }

        const bool saved = gm::surface_save(frame, path);
        if (saved)
            std::printf("wrote %s\n", path.c_str());
        else
            std::fprintf(stderr, "example_umbrella_batch: could not write %s\n", path.c_str());
        gm::surface_free(frame);
        renderer.destroy();
        batch->destroy();
        model->destroy();
        material->destroy();
        qirno_shutdown();
        gm::gpu_shutdown();
        return saved && good ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "example_umbrella_batch: %s\n", e.what());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    return gm::program_main("example_umbrella_batch", [&] { return run(argc, argv); });
}
