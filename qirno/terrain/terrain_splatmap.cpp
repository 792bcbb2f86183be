#include "qirno/terrain/terrain.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/materials/materials_assets.hpp"
#include "qirno/render/gpu_default_state.hpp"
#include "qirno/shaders/sprite_assets.hpp"
#include "qirno/terrain/terrain_checks.hpp"
#include "qirno/terrain/terrain_assets.hpp"

#include "engine/core/buffer.hpp"
#include "engine/gpu/draw.hpp"
#include "engine/gpu/gpu_scopes.hpp"

#include <array>
#include <cmath>
#include <string>

namespace {

std::string texel_fault(const char* axis, double texel, double size) {
    return "QIRNO_Terrain.build_layer_index: the splatmap's " + std::string(axis) + " is not a whole number of at " +
           "least 1 texel (texel size " + std::to_string(texel) + ", size " + std::to_string(size) +
           "); the layer index is left as it was";
}

} // namespace

// Bakes the four overlay weights into one integer per splatmap texel: layer
// k's byte at bits 32 - 8k to 39 - 8k, read back from the green channel of
// the pass that draws the splatmap with qirno_SplatmapIndex k - 1. The size
// comes from the texture's texel size, rounded to whole texels, and is
// checked before anything is made; the grid changes only once all four
// passes are read back.
QIRNO_Terrain& QIRNO_Terrain::build_layer_index() {
    if (Splatmap.is_none() || !gm::texture_exists(Splatmap))
        throw QIRNO_Exception("QIRNO_Terrain.build_layer_index: Splatmap holds no texture (id " +
                              std::to_string(Splatmap.id) + "); the layer index is left as it was");
    const double texelW = gm::texture_get_texel_width(Splatmap);
    const double texelH = gm::texture_get_texel_height(Splatmap);
    const double w = std::round(1.0 / texelW);
    const double h = std::round(1.0 / texelH);
    if (!std::isfinite(w) || w < 1.0)
        throw QIRNO_Exception(texel_fault("width", texelW, 1.0 / texelW));
    if (!std::isfinite(h) || h < 1.0)
        throw QIRNO_Exception(texel_fault("height", texelH, 1.0 / texelH));
    const int wi = static_cast<int>(w);
    const int hi = static_cast<int>(h);
    qirno::detail::terrain_require_at_most("build_layer_index", "a splatmap", wi, hi, "texels", layer_index_texels_max,
                                           "the layer index");

    const gm::Shader shader = qirno::detail::program_splatmap_index;
    // opaque white, stretched over the surface to cover it
    const gm::Sprite cover = qirno::detail::qirno_sprite_asset(qirno::detail::sprite_default_base);
    std::array<gm::UniqueBuffer, 4> buffers;
    {
        gm::UniqueSurface surface(gm::surface_create(wi, hi));
        gm::GpuStateScope state;
        gm::gpu_set_state(qirno_gpu_get_default_state());
        gm::gpu_set_blendenable(false);
        for (int k = 0; k < 4; ++k) {
            {
                gm::ShaderScope bound(shader);
                gm::texture_set_stage(gm::shader_get_sampler_index(shader, "qirno_Splatmap"), Splatmap);
                gm::shader_set_uniform_i(gm::shader_get_uniform(shader, "qirno_SplatmapIndex"), k);
                gm::SurfaceTargetScope target(surface.get());
                gm::draw_clear_alpha(0, 0);
                gm::draw_sprite_stretched(cover, 0, 0, 0, w, h);
            }
            buffers[static_cast<std::size_t>(k)].reset(
                gm::buffer_create(static_cast<std::int64_t>(wi) * hi * 4, gm::buffer_fast, 1));
            gm::buffer_get_surface(buffers[static_cast<std::size_t>(k)].get(), surface.get(), 0);
        }
    }

    std::array<std::span<std::uint8_t>, 4> bytes;
    for (std::size_t k = 0; k < 4; ++k) bytes[k] = gm::buffer_get_bytes(buffers[k].get());
    gm::ds_grid_resize(splatmapGrid_, w, h);
    gm::ds_grid_clear(splatmapGrid_, 0.0);
    const gm::RealGridView cells = gm::ds_grid_real_view(splatmapGrid_);
    for (int y = 0; y < hi; ++y)
        for (int x = 0; x < wi; ++x) {
            // the green byte of pixel (x, y), rows from the top
            const std::size_t at = (static_cast<std::size_t>(y) * wi + x) * 4 + 1;
            const std::uint32_t packed = static_cast<std::uint32_t>(bytes[0][at]) << 24 |
                                         static_cast<std::uint32_t>(bytes[1][at]) << 16 |
                                         static_cast<std::uint32_t>(bytes[2][at]) << 8 | bytes[3][at];
            cells.at(x, y) = static_cast<double>(packed);
        }
    return *this;
}
