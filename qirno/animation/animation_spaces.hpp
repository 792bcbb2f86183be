#pragma once

// The kinds of frame data an animation may hold, as bits of its space flags.

// Each node's transform relative to its parent node.
inline constexpr int QIRNO_FRAMES_PARENT = 1;
// Each node's transform in the model's own space.
inline constexpr int QIRNO_FRAMES_WORLD = 2;
// Each bone's skinning transform, as the shaders receive it.
inline constexpr int QIRNO_FRAMES_BONE = 4;
