#pragma once

// The engine's built-in global score: 0 when the engine starts, read and
// written by the game as it likes.

namespace gm {

double& score();

} // namespace gm
