// The game played from start to game over and back, scripted, under a seed,
// on the null device: the course of the game, its sounds, and two runs that
// match byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

#include "playthrough_script.hpp"

namespace playthrough_test {
namespace {

// The sounds played that are not footsteps, by asset, in order.
std::vector<int> sounds_besides_footsteps(const std::string& log) {
    const std::set<int> footsteps{demo::sound_footstep8, demo::sound_footstep6, demo::sound_footstep7,
                                  demo::sound_footstep9, demo::sound_footstep0, demo::sound_footstep5,
                                  demo::sound_footstep2, demo::sound_footstep1, demo::sound_footstep3,
                                  demo::sound_footstep4};
    const std::string call = "audio_play_sound_at(";
    std::vector<int> sounds;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(call, 0) == 0) {
            const int sound = std::stoi(line.substr(call.size()));
            if (footsteps.count(sound) == 0)
                sounds.push_back(sound);
        }
    return sounds;
}

TEST(Playthrough, FromThePauseToGameOverAndBack) {
    const Playthrough result = play(the_run());
    const std::vector<std::string> expected{
        "room 1",
        "score 0.00",
        "bonus 0.00",
        "wave 1.00",
        "player Idle",
        "player-hp 100.00",
        "player-ammo 0.00",
        "zombie0 Deactivated",
        "zombie0-hp 100.00",
        "player Run",
        "zombie0 Idle",
        "zombie0 Walk",
        "zombie0 Idle",
        "player Walk",
        "zombie0 Attack",
        "player PunchRight",
        "zombie0-hp 81.00",
        "player PunchLeft",
        "player PunchRight",
        "zombie0-hp 64.00",
        "player-hp 66.67",
        "player PunchLeft",
        "zombie0-hp 46.00",
        "zombie0 Idle",
        "zombie0 Walk",
        "zombie0 Idle",
        "zombie0 Attack",
        "player PunchRight",
        "zombie0-hp 30.00",
        "player PunchLeft",
        "zombie0-hp 14.00",
        "player PunchRight",
        "zombie0-hp -5.00",
        "player-hp 33.33",
        "player PunchLeft",
        "zombie0-hp -25.00",
        "zombie0 Idle",
        "zombie0 Death",
        "zombie0-hp 0.00",
        "score 1.00",
        "bonus 6.00",
        "wave 2.00",
        "zombie1 Deactivated",
        "zombie1-hp 100.00",
        "zombie2 Deactivated",
        "zombie2-hp 100.00",
        "player Idle",
        "player Run",
        "player Walk",
        "zombie1 Idle",
        "zombie1 Walk",
        "player Idle",
        "zombie2 Idle",
        "zombie2 Walk",
        "player InteractGround",
        "player-ammo 6.00",
        "player Idle",
        "player Aim",
        "player Shoot",
        "player-ammo 5.00",
        "zombie1-hp 49.00",
        "player Aim",
        "zombie2 Idle",
        "zombie2 Attack",
        "player-hp -0.00",
        "room 2",
        "room 1",
        "score 0.00",
        "bonus 0.00",
        "wave 1.00",
        "player Idle",
        "player-hp 100.00",
        "player-ammo 0.00",
        "zombie3 Deactivated",
        "zombie3-hp 100.00",
        "player PunchRight",
        "zombie3 Idle",
        "zombie3 Walk",
    };
    EXPECT_EQ(events(result), expected);
    // game over came at frame 618: the click at 640 was too early, the one at
    // 770 played again
    EXPECT_NE(std::find(result.trace.begin(), result.trace.end(), "771 room 1"), result.trace.end());
}

TEST(Playthrough, Sounds) {
    const Playthrough result = play(the_run());
    // a punch that lands: the zombie's hit sound (0 or 1), then the punch's
    // (22); one that misses: 11; the zombie's strikes: 22 when they hurt,
    // 11 when they miss; the shot: a gunshot (2, 4, 9, 20 or 26), the
    // zombie's hit sound
    // and the bullet's (0 or 1); its shell landing (3, 5, 6, 7, 16, 17, 24
    // or 25)
    EXPECT_EQ(sounds_besides_footsteps(result.soundLog),
              (std::vector<int>{1, 22, 11, 1, 22, 22, 1, 22, 1, 22, 0, 22, 0, 22, 22, 0, 22, 9, 0, 0, 17, 22, 11}));
}

TEST(Playthrough, TwoRunsAreTheSame) {
    PlaythroughRun run = the_run();
    run.capture = {100, 420, 760};
    const Playthrough first = play(run);
    const Playthrough second = play(run);
    EXPECT_EQ(first.trace, second.trace);
    EXPECT_EQ(first.soundLog, second.soundLog);
    ASSERT_EQ(first.frames.size(), 3u);
    EXPECT_EQ(first.frames, second.frames);
}

} // namespace
} // namespace playthrough_test
