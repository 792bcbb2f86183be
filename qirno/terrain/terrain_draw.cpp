#include "qirno/terrain/terrain.hpp"

#include "qirno/materials/material.hpp"
#include "qirno/math/normal_matrix.hpp"
#include "qirno/render/render_queue.hpp"

#include "engine/core/matrix.hpp"
#include "engine/gpu/shader.hpp"
#include "engine/gpu/vertex_submit.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr const char* uniform_splatmap = "qirno_Splatmap";
constexpr const char* uniform_splatmap_index = "qirno_SplatmapIndex";
constexpr const char* uniform_texture_scale = "qirno_TextureScale";
constexpr const char* uniform_normal_matrix = "qirno_NormalMatrix";

// The engine's comparison numbers (Direct3D 11's): equal, less or equal.
constexpr int zfunc_equal = 3;
constexpr int zfunc_less_equal = 4;
// Every pass, and the Forward pass alone.
constexpr double passes_all = -1.0;
constexpr double passes_forward = 8.0;

} // namespace

// Layer 0 writes depth and draws in every pass with blending off; layers 1
// to 4 draw in the Forward pass only, where their depth equals the base's,
// adding their colour through their material's blending without touching
// depth or alpha. A terrain whose mesh was never built records nothing.
void QIRNO_Terrain::render() {
    stamp_.check("QIRNO_Terrain");
    if (VertexBuffer.is_none())
        return;
    const auto world = std::make_shared<std::vector<double>>(
        gm::matrix_build(Position.X, Position.Y, Position.Z, 0, 0, 0, Scale.X, Scale.Y, Scale.Z));
    const auto normal = std::make_shared<std::vector<double>>(qirno_matrix_build_normalmatrix(*world));
    QIRNO_RenderQueue& queue = *RenderQueue();
    for (int i = 0; i < 5; ++i) {
        const std::shared_ptr<QIRNO_Material>& m = Layer[static_cast<std::size_t>(i)];
        if (m == nullptr)
            continue;
        const bool base = i == 0;
        queue.apply_material(m, VertexFormat, base ? passes_all : passes_forward);
        queue.begin_conditional_block();
        if (base)
            queue.set_gpu_blendenable(false);
        else
            queue.set_gpu_colorwriteenable(true, true, true, false);
        queue.set_gpu_zwriteenable(base ? 1.0 : 0.0);
        queue.set_gpu_zfunc(base ? zfunc_less_equal : zfunc_equal);
        queue.set_sampler(uniform_splatmap, Splatmap);
        queue.set_uniform_i(uniform_splatmap_index, i - 1);
        queue.set_uniform_f2(uniform_texture_scale, TextureRepeat.X, TextureRepeat.Y);
        queue.set_uniform_matrix_array(uniform_normal_matrix, normal);
        queue.set_world_matrix(world);
        queue.submit_vertex_buffer(VertexBuffer, gm::pr_trianglelist, m->BaseOpacity);
        queue.reset_material();
        queue.end_conditional_block();
    }
}

// At once, in the current pass and GPU state: every layer whose material
// applies, overlays included, without the depth and colour-write settings of
// render(). The last layer's material stays current.
QIRNO_Terrain& QIRNO_Terrain::submit() {
    stamp_.check("QIRNO_Terrain");
    const std::vector<double> world =
        gm::matrix_build(Position.X, Position.Y, Position.Z, 0, 0, 0, Scale.X, Scale.Y, Scale.Z);
    const std::vector<double> normal = qirno_matrix_build_normalmatrix(world);
    gm::matrix_set(gm::matrix_world, world);
    if (VertexBuffer.is_none())
        return *this;
    for (int i = 0; i < 5; ++i) {
        const std::shared_ptr<QIRNO_Material>& m = Layer[static_cast<std::size_t>(i)];
        if (m == nullptr || !m->apply(*VertexFormat))
            continue;
        const gm::Shader s = gm::shader_current();
        const int sampler = gm::shader_get_sampler_index(s, uniform_splatmap);
        const int index = gm::shader_get_uniform(s, uniform_splatmap_index);
        const int scale = gm::shader_get_uniform(s, uniform_texture_scale);
        const int normalMatrix = gm::shader_get_uniform(s, uniform_normal_matrix);
        gm::texture_set_stage(sampler, Splatmap);
        gm::shader_set_uniform_i(index, i - 1);
        gm::shader_set_uniform_f(scale, TextureRepeat.X, TextureRepeat.Y);
        gm::shader_set_uniform_matrix_array(normalMatrix, normal);
        gm::vertex_submit(VertexBuffer, gm::pr_trianglelist, m->BaseOpacity);
    }
    return *this;
}
