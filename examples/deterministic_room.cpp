// A small room run in the deterministic mode: a player walked by scripted
// keys and a crowd that steers round each other to follow it.
//
//   example_deterministic_room [out.png]    runs 120 frames of its own script
//                                           under seed 5 and writes the last
//                                           frame there
//   example_deterministic_room --deterministic --frames=300 --capture=299
//       --input=walk.txt --seed=7 --out=shots
//                                           runs as the options say, the
//                                           same run where they say nothing
#include "engine/gm.hpp"
#include "examples/example_command_line.hpp"
#include "examples/scratch_folder.hpp"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

int actor_mask = -1;

void fill_box(double x, double y, double colour) {
    gm::draw_rectangle_colour(x - 6, y - 6, x + 6, y + 6, colour, colour, colour, gm::c_white, false);
}

// W A S D walk it at 90 pixels a second.
struct Player : gm::Object {
    void on_create() override { mask_index = actor_mask; }
    void on_step() override {
        const double distance = 90.0 * gm::delta_time() / 1e6;
        x += distance * ((gm::keyboard_check('D') ? 1 : 0) - (gm::keyboard_check('A') ? 1 : 0));
        y += distance * ((gm::keyboard_check('S') ? 1 : 0) - (gm::keyboard_check('W') ? 1 : 0));
    }
    void on_draw() override { fill_box(x, y, gm::c_lime); }
};

// Follows the player round the others, in a colour of its own.
struct Follower : gm::Object {
    double colour = 0.0;
    double speed = 0.0;
    void on_create() override {
        mask_index = actor_mask;
        colour = gm::make_colour_hsv(gm::irandom(255), 180, 255);
        speed = gm::random_range(0.6, 1.2);
    }
    void on_step() override {
        if (const Player* player = gm::first<Player>())
            gm::mp_potential_step_object(player->x, player->y, speed, gm::all);
    }
    void on_draw() override { fill_box(x, y, colour); }
};

int add_room() {
    actor_mask = static_cast<int>(gm::detail::sprite_create([] {
                                      gm::detail::SpriteImage image;
                                      image.width = image.height = 12;
                                      image.xoffset = image.yoffset = 6;
                                      image.frames.emplace_back(12 * 12 * 4, std::uint8_t{255});
                                      return image;
                                  }())
                                      .id);
    const gm::ObjectIndex player = gm::object_add<Player>("Player");
    const gm::ObjectIndex follower = gm::object_add<Follower>("Follower");
    gm::RoomDescription room;
    room.name = "rm_crowd";
    room.layers = {{"Instances", 0}};
    room.instances = {{"Instances", player, 40, 120, nullptr}};
    room.creation_code = [follower] {
        for (int i = 0; i < 10; ++i)
            gm::instance_create_layer(gm::random_range(200, 300), gm::random_range(20, 220), "Instances", follower);
    };
    return gm::room_add(std::move(room));
}

constexpr const char* program_name = "example_deterministic_room";

// Its own script: right, down, then left.
const char* const own_script = "0  D  - -\n"
                               "40 S  - -\n"
                               "70 A  - -\n"
                               "100 - - -\n";

// The run as --help shows it: what a run without options plays, and what
// --deterministic alone plays too. Its one room leaves no room to choose.
gm::DeterministicProgram own_run() {
    gm::DeterministicProgram run;
    run.defaults.frames = 120;
    run.defaults.seed = 5;
    run.capture_default = "the last";
    run.input_default = "its own script";
    run.room_choice = false;
    return run;
}

// The last frame and the example's own script, where no option says
// otherwise; the script goes into the scratch folder.
void own_capture_and_input(gm::DeterministicConfig& config, const gm::CommandLineValues& values,
                           const ScratchFolder& scratch) {
    if (!values.has("capture"))
        config.capture = {config.frames - 1};
    if (!values.has("input")) {
        config.input_script = (scratch.path() / "input.txt").string();
        if (!(std::ofstream(config.input_script) << own_script))
            throw std::runtime_error("the input script cannot be written to " + config.input_script);
    }
}

int run(int argc, char** argv) {
    const gm::DeterministicProgram program = own_run();
    std::optional<gm::DeterministicConfig> config;
    int exit_code = 0;
    const std::optional<ExampleArguments> arguments = example_arguments(
        argc, argv, program_name,
        "A small crowd room run on the deterministic mode; its last frame goes to OUT.png,\n"
        "or, with --deterministic, the frames the options ask for go to --out.",
        "deterministic_room.png", exit_code,
        [&](gm::CommandLine& line) { gm::deterministic_options_for(line, program); },
        [&](const gm::CommandLineValues& values) {
            config = gm::deterministic_config_from(values, program);
            if (config && !values.operands().empty())
                throw gm::CommandLineError("OUT.png is not taken with --deterministic, whose frames go to --out");
        });
    if (!arguments)
        return exit_code;
    // the script (and, without --deterministic, the frame) live in a folder
    // of the run's own, so that nothing but what the run writes is touched
    const ScratchFolder scratch("example_deterministic_room-");
    if (config) {
        own_capture_and_input(*config, arguments->values, scratch);
        config->room = add_room();
        const gm::DeterministicResult result = gm::deterministic_run(*config);
        for (const std::string& path : result.frames) std::printf("wrote %s\n", path.c_str());
        gm::engine_shutdown();
        return 0;
    }

    const std::string& png = arguments->png;
    config = program.defaults;
    config->output_dir = scratch.path().string();
    own_capture_and_input(*config, arguments->values, scratch);
    config->room = add_room();
    const gm::DeterministicResult result = gm::deterministic_run(*config);
    // copied rather than renamed, since the scratch folder may lie on another
    // file system; a failed copy leaves the old picture as it was
    bool saved = false;
    {
        const gm::UniqueBuffer picture(gm::buffer_load(result.frames.back()));
        saved = !picture.is_none() && gm::buffer_save(picture.get(), png);
    }
    if (!saved) {
        std::fprintf(stderr, "%s: the picture cannot be written to %s\n", program_name, png.c_str());
        return 1;
    }
    std::printf("wrote %s\n", png.c_str());
    gm::engine_shutdown();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return gm::program_main(program_name, [&] { return run(argc, argv); });
}
