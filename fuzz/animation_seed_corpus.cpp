// Writes the animation records of the tests' fixtures, one per file, into
// the folder given: the animation fuzzer's starting corpus.

#include "qirno/animation/animation_fixtures.hpp"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    auto model = qirno_test::arm_model();
    int written = 0;
    for (int spaces = 0; spaces <= 7; ++spaces) {
        for (std::size_t frames : {0u, 1u, 3u}) {
            auto animation = qirno_test::make_animation(*model, spaces, frames, 30);
            if (spaces % 2 == 1)
                animation->add_event(0, "Footstep").add_event(double(frames), "End");
            const auto bytes = qirno_test::write_animation(*animation);
            std::ofstream out(folder + "/seed" + std::to_string(written++) + ".qianim", std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    }
    return 0;
}
