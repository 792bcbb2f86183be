// Writes the demo's props, sky, sprites and sounds into a data folder:
//   demo_props <models|sky|sprites|sounds|all> <data folder>
// The same bytes on every run: every random number comes from a fixed seed
// and nothing records a time.

#include "tools/demo_assets/prop_models.hpp"
#include "tools/demo_assets/sky_images.hpp"
#include "tools/demo_assets/sound_synth.hpp"
#include "tools/demo_assets/sprite_images.hpp"

#include "engine/core/program_main.hpp"

#include <cstdio>
#include <exception>
#include <string>

namespace {

int run(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <models|sky|sprites|sounds|all> <data folder>\n", argv[0]);
        return 2;
    }
    const std::string what = argv[1];
    const std::string dataDir = argv[2];
    try {
        bool known = false;
        if (what == "models" || what == "all") {
            demo_assets::prop_models_write(dataDir);
            known = true;
        }
        if (what == "sky" || what == "all") {
            demo_assets::sky_images_write(dataDir);
            known = true;
        }
        if (what == "sprites" || what == "all") {
            demo_assets::sprite_images_write(dataDir);
            known = true;
        }
        if (what == "sounds" || what == "all") {
            demo_assets::sound_synth_write(dataDir);
            known = true;
        }
        if (!known) {
            std::fprintf(stderr, "%s: no such kind of asset \"%s\"\n", argv[0], what.c_str());
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s %s: %s\n", argv[0], what.c_str(), e.what());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return gm::program_main("demo_props", [&] { return run(argc, argv); });
}
