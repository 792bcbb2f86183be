#pragma once

// The game's rooms by index, as its data adds them.

#include <array>

namespace demo {

inline constexpr int room_start = 0;     // holds OInit
inline constexpr int room_demo = 1;      // RmDemo: the game
inline constexpr int room_game_over = 2; // holds OGameOver

// Every room, by index, named as the data names it.
inline constexpr std::array<const char*, 3> room_names = {"RmStart", "RmDemo", "RmGameOver"};

} // namespace demo
