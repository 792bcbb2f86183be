/*
 * Gives a terrain its starting grids, vertex format and shared render queue, and frees the grids
 * and mesh again. The constructor begins with 1 x 1 placeholders, so the grid handles exist even
 * without a heightmap, then hands a given heightmap to build(), which runs the builders in a fixed
 * order. A failed build and destroy() both end in release_(), the one place where the handles are
 * freed.
 */
#include "qirno/terrain/terrain.hpp"

#include "qirno/model/vertex_format.hpp"
#include "qirno/model/vertex_format_record.hpp"
#include "qirno/render/render_queue.hpp"
#include "qirno/terrain/terrain_state.hpp"

#include "engine/core/math.hpp"

#include <cmath>

QIRNO_Terrain::QIRNO_Terrain(std::optional<gm::Sprite> heightmap, double subimage) {
    inherit_(ClassRecord_);
    implement(QIRNO_IRenderable::Interface);
    RenderQueue();

    splatmapGrid_ = gm::ds_grid_create(1, 1);
    gm::ds_grid_clear(splatmapGrid_, 0.0);
    // left as created: its one cell holds the engine's initial 0
    height_ = gm::ds_grid_create(1, 1);
    // Axes 0 to 2 are X, Y and Z, so the single cell holds the upward normal (0, 0, 1).
    for (int axis = 0; axis < 3; ++axis) {
        normal_[axis] = gm::ds_grid_create(1, 1);
        gm::ds_grid_clear(normal_[axis], axis == 2 ? 1.0 : 0.0);
    }
    for (int axis = 0; axis < 3; ++axis) {
        normalSmooth_[axis] = gm::ds_grid_create(1, 1);
        gm::ds_grid_clear(normalSmooth_[axis], axis == 2 ? 1.0 : 0.0);
    }
    VertexFormat = qirno::detail::qirno_vformat_default();

    if (heightmap.has_value()) {
        // a throwing constructor runs no destroy(): what it made goes here
        try {
            build(*heightmap, subimage);
        } catch (...) {
            release_();
            throw;
        }
    }
}

QIRNO_Terrain& QIRNO_Terrain::build(gm::Sprite heightmap, double subimage) {
    // Heights are read and smoothed first because the mesh is made from them. The splatmap bake,
    // build_layer_index(), is a separate call.
    from_heightmap(heightmap, subimage);
    smooth_height();
    build_normals();
    build_smooth_normals();
    build_mesh();
    return *this;
}

std::shared_ptr<QIRNO_RenderQueue> QIRNO_Terrain::RenderQueue() {
    auto& queue = qirno::detail::terrain_state().qirnoTerrainRenderQueue;
    if (queue == nullptr)
        queue = qirno_render_queue_create(render_queue_name, static_cast<double>(render_queue_priority));
    return queue;
}

bool QIRNO_Terrain::in_bounds(double x, double y) const {
    return gm::real_ge(x, Position.X) && gm::real_le(x, Position.X + Size.X * Scale.X) && gm::real_ge(y, Position.Y) &&
           gm::real_le(y, Position.Y + Size.Y * Scale.Y);
}

double QIRNO_Terrain::get_height_index(double i, double j) const {
    const std::int64_t width = gm::ds_grid_width(height_);
    const std::int64_t height = gm::ds_grid_height(height_);
    // An empty grid would make the upper clamp bound -1, below the lower bound 0.
    if (width == 0 || height == 0)
        qirno::detail::terrain_empty_grid("get_height_index", "height", width, height);
    const auto w = static_cast<double>(width);
    const auto h = static_cast<double>(height);
    return gm::ds_grid_get(height_, gm::clamp(i, 0.0, w - 1.0), gm::clamp(j, 0.0, h - 1.0)).as_real();
}

void QIRNO_Terrain::destroy() {
    QIRNO_Class::destroy();
    release_();
}

void QIRNO_Terrain::release_() {
    for (gm::DsGrid grid : {splatmapGrid_, height_, normal_[0], normal_[1], normal_[2], normalSmooth_[0],
                            normalSmooth_[1], normalSmooth_[2]})
        if (gm::ds_grid_exists(grid))
            gm::ds_grid_destroy(grid);
    if (!VertexBuffer.is_none()) {
        gm::vertex_delete_buffer(VertexBuffer);
        // Back to none, so a second release skips the delete and render() records nothing.
        VertexBuffer = gm::VertexBuffer();
    }
}
