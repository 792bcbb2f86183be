// Writes the demo character and its animations through the library's
// writers:
//   character_assets <Data folder>
// makes <Data folder>/Assets/Character/Character.qirno and one .qianim per
// animation beside it. The output depends on nothing but this program, so
// two runs write the same bytes.
#include "tools/demo_assets/animation_clips.hpp"
#include "tools/demo_assets/character_model.hpp"
#include "tools/demo_assets/character_rig.hpp"

#include "qirno/animation/animation.hpp"
#include "qirno/core/exception.hpp"

#include "engine/core/program_main.hpp"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

namespace {

std::shared_ptr<QIRNO_Animation> make_animation(const character::Clip& clip) {
    auto animation = std::make_shared<QIRNO_Animation>();
    animation->set_spaces(QIRNO_FRAMES_PARENT);
    animation->Duration = double(clip.frames);
    animation->TicsPerSecond = clip.tps;
    animation->set_model_counts(double(character::NodeCount), double(character::NodeCount));
    auto& frames = *animation->frames(QIRNO_FRAMES_PARENT);
    for (std::size_t f = 0; f < clip.frames; ++f) {
        auto records = std::make_shared<QIRNO_AnimationFrame>();
        character::append_parent_records(clip.pose(double(f) / double(clip.frames)), *records);
        frames.push_back(std::move(records));
    }
    animation->IsLoaded = true;
    return animation;
}

int run(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: character_assets <Data folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/Assets/Character/";
    try {
        auto model = character::make_character_model();
        model->to_file(folder + "Character.qirno");
        model->destroy();
        for (const character::Clip& clip : character::clips())
            make_animation(clip)->to_file(folder + clip.name + ".qianim");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "character_assets: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return gm::program_main("character_assets", [&] { return run(argc, argv); });
}
