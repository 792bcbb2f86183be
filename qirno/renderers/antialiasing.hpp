#pragma once

// How the post-processor smooths edges; stored as integers.
enum class QIRNO_EAntialiasing : int {
    None = 0,
    FXAA = 1,
};
