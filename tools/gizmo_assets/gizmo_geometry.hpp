#pragma once

// The gizmo's handles as triangles, about unit size around the origin, each
// vertex with its normal and the uv of its handle's cell in the palette.

#include <array>
#include <cstdint>
#include <vector>

namespace qirno_gizmo_assets {

// One handle's colours: visible, and for selection the exact bytes the
// renderer decodes (non-zero channels the axes, the largest the edit type).
struct HandleColour {
    std::array<std::uint8_t, 4> visible;
    std::array<std::uint8_t, 4> select;
};

// The palette: a grid of palette_cells x palette_cells cells of cell_size
// texels, handle h in cell h (row-major). Two frames side by side.
inline constexpr int palette_cells = 4;
inline constexpr int cell_size = 4;
inline constexpr int palette_size = palette_cells * cell_size;

// Handle indices into the palette: move X, Y, Z, centre; rotate X, Y, Z;
// scale X, Y, Z, centre.
enum Handle : int { MoveX, MoveY, MoveZ, MoveAll, RotateX, RotateY, RotateZ, ScaleX, ScaleY, ScaleZ, ScaleAll, Count };

const HandleColour& handle_colour(int handle);

struct Vertex {
    float position[3];
    float normal[3];
    float uv[2];
};

// The three models' triangles (every three vertices one triangle).
std::vector<Vertex> move_model();
std::vector<Vertex> rotate_model();
std::vector<Vertex> scale_model();

// The palette's two frames side by side, RGBA rows top first,
// (2 * palette_size) x palette_size.
std::vector<std::uint8_t> palette_pixels();

} // namespace qirno_gizmo_assets
