/*
 * Finds out by a one-pixel draw whether a vertex program can read a texture, and keeps the answer
 * in the shared shaders state. The shaders folder's sprites must be registered first, because the
 * probe fetches its white one by index.
 */
#include "qirno/shaders/vtf_probe.hpp"

#include "qirno/core/logging.hpp"
#include "qirno/shaders/shaders_assets.hpp"
#include "qirno/shaders/shaders_state.hpp"
#include "qirno/shaders/sprite_assets.hpp"
#include "qirno/shaders/vertex_texture.hpp"

#include "engine/gpu/draw.hpp"
#include "engine/gpu/gpu_scopes.hpp"
#include "engine/gpu/shader.hpp"
#include "engine/gpu/surface.hpp"

namespace {

bool probe() {
    if (!gm::shader_is_compiled(qirno::detail::program_vtf_test))
        return false;
    const gm::Sprite white = qirno::detail::qirno_sprite_asset(qirno::detail::sprite_white);
    const gm::UniqueSurface surface(gm::surface_create(1, 1));
    {
        const gm::SurfaceTargetScope target(surface.get());
        // Starting from zero means a draw that leaves the pixel untouched reads back as
        // unsupported.
        gm::draw_clear(0);
        const gm::ShaderScope program(qirno::detail::program_vtf_test);
        qirno_texture_set_stage_vs(gm::shader_get_sampler_index(qirno::detail::program_vtf_test, "u_texTest"),
                                   gm::sprite_get_texture(white, 0));
        gm::draw_sprite(white, 0, 0, 0);
    }
    // Read after the block so that the program and the target are released first; only 255 in all
    // four channels counts.
    return gm::surface_getpixel_ext(surface.get(), 0, 0) == 0xFFFFFFFFll;
}

} // namespace

bool qirno_vtf_is_supported() {
    auto& result = qirno::detail::shaders_state().qirnoVtfSupported;
    // Tests whether an answer exists, not what it is, so a false result is kept as well.
    if (!result)
        result = probe();
    return *result;
}

namespace qirno::detail {

void qirno_vtf_report() {
    qirno_info(std::string("Vertex texture fetching ") + (qirno_vtf_is_supported() ? "IS" : "NOT") + " supported!");
}

} // namespace qirno::detail
