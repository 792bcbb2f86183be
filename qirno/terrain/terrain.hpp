#pragma once

#include "qirno/core/class.hpp"
#include "qirno/core/state_generation.hpp"
#include "qirno/math/vec2.hpp"
#include "qirno/math/vec3.hpp"
#include "qirno/model/renderable.hpp"

#include "engine/core/ds.hpp"
#include "engine/core/ds_grid_span.hpp"
#include "engine/core/math.hpp"
#include "engine/core/sprite.hpp"
#include "engine/gpu/texture.hpp"
#include "engine/gpu/vertex_buffer.hpp"

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

class QIRNO_Material;
class QIRNO_RenderQueue;
class QIRNO_VertexFormat;

namespace qirno::detail {
// The refusal of a query whose grid ("height", "layer index") has no cell.
[[noreturn]] void terrain_empty_grid(const char* function, const char* grid, std::int64_t width, std::int64_t height);
} // namespace qirno::detail

// A height field read from a heightmap sprite: one grid entry per pixel, the
// column being grid x and the row grid y (row 0 the image's top row), heights
// in raw units 0 to 255. Position and Scale place the grid in the world only
// when the terrain is queried or drawn; the grids and the mesh stay in grid
// units, so moving or scaling a terrain needs no rebuild.
//
// Drawn as one static mesh with up to five material layers: Layer[0] is the
// base, Layers 1 to 4 are blended over it by the splatmap's channels 0 to 3.
class QIRNO_Terrain : public QIRNO_Class, public QIRNO_IRenderable {
public:
    static constexpr const char* ClassName_ = "QIRNO_Terrain";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};
    // The one queue all terrains record into: right after the sky's
    // (-4294967295), before the default queue (0).
    static constexpr std::int64_t render_queue_priority = -4294967294LL;
    static constexpr const char* render_queue_name = "Terrain";

    // What the builders take on, each checked before anything is allocated
    // or changed and refused past it with a QIRNO_Exception naming the size.
    //
    // The height field that from_heightmap reads and smooth_height smooths,
    // and that build_mesh meshes: 4096 x 4096 cells, or as many in any
    // shape. from_heightmap holds 64 bytes a cell (seven grids of reals and
    // the pixels read back), 1 GiB at the bound; the mesh takes 288 bytes a
    // quad (six vertices of 48 bytes), 1.2 GB for 2048 x 2048 and 4.8 GB at
    // the bound.
    static constexpr std::int64_t height_field_cells_max = std::int64_t{1} << 24;
    // The splatmap that build_layer_index bakes: 4096 x 4096 texels, 28
    // bytes a texel (four read-backs and the grid), 448 MiB at the bound.
    static constexpr std::int64_t layer_index_texels_max = std::int64_t{1} << 24;

    // Without a heightmap the terrain keeps 1 x 1 grids, a Size of (0, 0)
    // and no mesh. With one it runs build(heightmap, subimage); a builder
    // that throws leaves no grid or buffer behind.
    //
    // C++ runs this class's builders inside its constructor, whatever a
    // subclass overrides: a subclass whose builders must reach the build is
    // made by qirno_terrain_create<Subclass>(heightmap, subimage, ...) below,
    // or passes no heightmap up and calls build() itself once constructed.
    explicit QIRNO_Terrain(std::optional<gm::Sprite> heightmap = std::nullopt, double subimage = 0);
    QIRNO_Terrain(gm::Sprite heightmap, double subimage = 0) : QIRNO_Terrain(std::optional(heightmap), subimage) {}

    std::array<std::shared_ptr<QIRNO_Material>, 5> Layer{};
    gm::Texture Splatmap;
    QIRNO_Vec2 TextureRepeat{1.0, 1.0};
    // World position of grid point (0, 0) at height 0.
    QIRNO_Vec3 Position{0.0, 0.0, 0.0};
    // Grid cells: the heightmap's width and height in pixels.
    QIRNO_Vec2 Size{0.0, 0.0};
    // World units per grid unit along X and Y, per height unit along Z.
    QIRNO_Vec3 Scale{1.0, 1.0, 1.0};
    std::shared_ptr<QIRNO_VertexFormat> VertexFormat;
    // None until build_mesh.
    gm::VertexBuffer VertexBuffer;

    // The class's queue, made by the first terrain.
    static std::shared_ptr<QIRNO_RenderQueue> RenderQueue();

    // True inside Position .. Position + Size * Scale (inclusive, within the
    // engine's epsilon). The queries below read a grid that the caller may
    // have emptied through its handle (ds_grid_resize to 0 x 0): a query
    // that would read it is refused with a QIRNO_Exception naming the grid.
    bool in_bounds(double x, double y) const;
    // A point drawn uniformly over the area, its Z on the surface. Draws
    // exactly two values of the engine's random generator, x first.
    QIRNO_Vec3 get_random_position() const;
    // The raw height at grid point (i, j), both clamped into the grid.
    double get_height_index(double i, double j) const;
    // The world height and the world unit normal of the triangle under the
    // point; each cell is split along its diagonal from (i, j) to
    // (i + 1, j + 1), as the mesh is. Nothing outside the query area
    // (Size cells, one wider than the mesh, within the engine's epsilon).
    std::optional<double> get_height(double x, double y) const;
    std::optional<QIRNO_Vec3> get_normal(double x, double y) const;
    // The highest defined overlay (4 down to 1) whose splat weight at the
    // point reaches the threshold, else 0 when the base layer is defined.
    std::optional<int> get_layer(double x, double y, double threshold = 0.5) const;

    // The builders, each called through the instance so that a subclass's
    // override is the one that runs.
    virtual QIRNO_Terrain& from_heightmap(gm::Sprite sprite, double subimage = 0);
    virtual QIRNO_Terrain& smooth_height();
    virtual QIRNO_Terrain& build_normals();
    virtual QIRNO_Terrain& build_smooth_normals();
    virtual QIRNO_Terrain& build_layer_index();
    virtual QIRNO_Terrain& build_mesh();
    // from_heightmap(heightmap, subimage), smooth_height(), build_normals(),
    // build_smooth_normals() and build_mesh(), in this order: what the
    // constructor runs, and what a caller runs to rebuild from a heightmap.
    QIRNO_Terrain& build(gm::Sprite heightmap, double subimage = 0);

    // Draws every defined layer at once in the current pass and state.
    QIRNO_Terrain& submit();
    // Records every defined layer into RenderQueue().
    void render() override;
    // Frees the grids and the mesh.
    void destroy() override;

    // The grids, for tests and tools that read them.
    gm::DsGrid height_grid() const { return height_; }
    gm::DsGrid normal_grid(int axis) const { return normal_[axis]; }
    gm::DsGrid normal_smooth_grid(int axis) const { return normalSmooth_[axis]; }
    gm::DsGrid splatmap_grid() const { return splatmapGrid_; }

private:
    // The triangle of the cell under grid point (gx, gy): its corner heights
    // and where the point lies in it. Triangle A (corners 1, 2, 3) lies
    // towards +X of the diagonal from (i, j) to (i + 1, j + 1), B (1, 3, 4)
    // towards +Y; the diagonal itself is B's. Empty outside the area, which
    // runs from 0 to Size on each axis with both ends kept within the
    // engine's epsilon: one cell wider than the mesh, whose strip repeats the
    // last column's and row's heights. A coordinate that is not a number (a
    // zero scale at the terrain's own position) is outside.
    struct CellTriangle {
        double h1, h2, h3, h4;
        double fx, fy;
        bool a;
    };
    std::optional<CellTriangle> cell_triangle_(const char* function, double x, double y) const;
    // Frees the grids and the mesh; again, it finds nothing to free.
    void release_();

    gm::DsGrid splatmapGrid_;
    gm::DsGrid height_;
    std::array<gm::DsGrid, 3> normal_{};
    std::array<gm::DsGrid, 3> normalSmooth_{};
    // The heights' cells between queries; a query only reads them, and takes
    // them afresh when the grid may have been resized, copied over, boxed or
    // destroyed through any holder of its handle.
    mutable gm::RealGridCellsCache heightCells_;
    qirno::detail::LibraryStamp stamp_;
};

// Defined here: the particles ask for a height per particle and frame, and
// inline the answer.
inline std::optional<QIRNO_Terrain::CellTriangle> QIRNO_Terrain::cell_triangle_(const char* function, double x,
                                                                                double y) const {
    const double gx = (x - Position.X) / Scale.X;
    const double gy = (y - Position.Y) / Scale.Y;
    if (std::isnan(gx) || std::isnan(gy) || gm::real_lt(gx, 0.0) || gm::real_gt(gx, Size.X) || gm::real_lt(gy, 0.0) ||
        gm::real_gt(gy, Size.Y))
        return std::nullopt;
    const gm::RealGridCells& grid = heightCells_.get(height_);
    if (grid.cells.empty()) [[unlikely]]
        qirno::detail::terrain_empty_grid(function, "height", grid.width, grid.height);
    const std::span<const double> cells = grid.cells;
    const std::int64_t rows = grid.height;
    const double wMax = static_cast<double>(grid.width - 1);
    const double hMax = static_cast<double>(rows - 1);
    const double i = std::floor(gx);
    const double j = std::floor(gy);
    // every index clamped into the grid, the neighbours' included
    const auto col = [&](double c) { return static_cast<std::int64_t>(gm::clamp(c, 0.0, wMax)) * rows; };
    const auto row = [&](double r) { return static_cast<std::int64_t>(gm::clamp(r, 0.0, hMax)); };
    const std::int64_t left = col(i), right = col(i + 1), top = row(j), bottom = row(j + 1);
    CellTriangle t;
    t.h1 = cells[static_cast<std::size_t>(left + top)];
    t.h2 = cells[static_cast<std::size_t>(right + top)];
    t.h3 = cells[static_cast<std::size_t>(right + bottom)];
    t.h4 = cells[static_cast<std::size_t>(left + bottom)];
    t.fx = gm::frac(gx);
    t.fy = gm::frac(gy);
    t.a = gm::real_gt(t.fx, t.fy);
    return t;
}

inline std::optional<double> QIRNO_Terrain::get_height(double x, double y) const {
    const std::optional<CellTriangle> c = cell_triangle_("get_height", x, y);
    if (!c)
        return std::nullopt;
    const CellTriangle& t = *c;
    const double h = t.a ? t.h2 + (t.h1 - t.h2) * (1.0 - t.fx) + (t.h3 - t.h2) * t.fy
                         : t.h4 + (t.h1 - t.h4) * (1.0 - t.fy) + (t.h3 - t.h4) * t.fx;
    return Position.Z + h * Scale.Z;
}

// The flat normal of the triangle in world units, from its edges scaled by
// Scale, so it is true also where the axes scale differently.
inline std::optional<QIRNO_Vec3> QIRNO_Terrain::get_normal(double x, double y) const {
    const std::optional<CellTriangle> c = cell_triangle_("get_normal", x, y);
    if (!c)
        return std::nullopt;
    const CellTriangle& t = *c;
    QIRNO_Vec3 e1, e2;
    if (t.a) {
        e1 = QIRNO_Vec3(0.0, Scale.Y, (t.h3 - t.h2) * Scale.Z);
        e2 = QIRNO_Vec3(-Scale.X, 0.0, (t.h1 - t.h2) * Scale.Z);
    } else {
        e1 = QIRNO_Vec3(0.0, -Scale.Y, (t.h1 - t.h4) * Scale.Z);
        e2 = QIRNO_Vec3(Scale.X, 0.0, (t.h3 - t.h4) * Scale.Z);
    }
    return e1.Cross(e2).Normalize();
}

// A T (this class or a subclass) made from `args`, then built from the
// heightmap once it is whole, so that T's own builders run. T's constructor
// must not build: it passes no heightmap up. A build that throws destroys the
// terrain before the exception goes on.
template <class T = QIRNO_Terrain, class... Args>
std::shared_ptr<T> qirno_terrain_create(std::optional<gm::Sprite> heightmap, double subimage = 0, Args&&... args) {
    static_assert(std::derived_from<T, QIRNO_Terrain>, "qirno_terrain_create makes terrains");
    const std::shared_ptr<T> terrain = std::make_shared<T>(std::forward<Args>(args)...);
    if (heightmap.has_value()) {
        try {
            terrain->build(*heightmap, subimage);
        } catch (...) {
            terrain->destroy();
            throw;
        }
    }
    return terrain;
}
