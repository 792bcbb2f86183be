#pragma once

#include <array>
#include <cstdint>

namespace gm {

// Blend modes for gpu_set_blendmode.
inline constexpr int bm_normal = 0;
inline constexpr int bm_add = 1;
inline constexpr int bm_max = 2;
inline constexpr int bm_subtract = 3;

// Blend factors for gpu_set_blendmode_ext and _sepalpha.
inline constexpr int bm_zero = 1;
inline constexpr int bm_one = 2;
inline constexpr int bm_src_colour = 3;
inline constexpr int bm_inv_src_colour = 4;
inline constexpr int bm_src_alpha = 5;
inline constexpr int bm_inv_src_alpha = 6;
inline constexpr int bm_dest_alpha = 7;
inline constexpr int bm_inv_dest_alpha = 8;
inline constexpr int bm_dest_colour = 9;
inline constexpr int bm_inv_dest_colour = 10;
inline constexpr int bm_src_alpha_sat = 11;
inline constexpr int bm_src_color = bm_src_colour;
inline constexpr int bm_inv_src_color = bm_inv_src_colour;
inline constexpr int bm_dest_color = bm_dest_colour;
inline constexpr int bm_inv_dest_color = bm_inv_dest_colour;

// Cull modes, by the winding seen on screen.
inline constexpr int cull_noculling = 0;
inline constexpr int cull_clockwise = 1;
inline constexpr int cull_counterclockwise = 2;

// Depth comparisons, numbered as Direct3D numbers them.
inline constexpr int cmpfunc_never = 1;
inline constexpr int cmpfunc_less = 2;
inline constexpr int cmpfunc_equal = 3;
inline constexpr int cmpfunc_lessequal = 4;
inline constexpr int cmpfunc_greater = 5;
inline constexpr int cmpfunc_notequal = 6;
inline constexpr int cmpfunc_greaterequal = 7;
inline constexpr int cmpfunc_always = 8;

// Mip and texture filters.
inline constexpr int mip_off = 0;
inline constexpr int mip_on = 1;
inline constexpr int mip_markedonly = 2;
inline constexpr int tf_point = 0;
inline constexpr int tf_linear = 1;
inline constexpr int tf_anisotropic = 2;

// Texture stages, each with its own sampler state. Stage 0 is the base
// texture of every draw.
inline constexpr int gpu_texture_stages = 16;

// The sampler state of one texture stage. It stays with the stage, whatever
// texture or program is bound there later.
struct GpuSamplerState {
    bool filter = false; // linear magnification and minification
    bool repeat = false; // wrap, else clamp to the edge
    int mip_enable = mip_markedonly;
    int mip_filter = tf_point;
    double mip_bias = 0.0;
    double min_mip = 0.0;
    double max_mip = 16.0;
    int max_aniso = 16;
    friend bool operator==(const GpuSamplerState&, const GpuSamplerState&) = default;
};

// Every GPU setting. Start-up state (gpu_get_state before any setter):
// blending on with bm_normal for colour and alpha (source alpha, inverse
// source alpha), all colour channels written, no culling, z test and z write
// off with cmpfunc_lessequal, alpha test off with reference 0, fog off
// (black, 0 to 1), and on every stage: point filtering, clamp, mipmaps for
// marked textures only with point mip filtering, bias 0, mip levels 0 to 16,
// anisotropy 16.
struct GpuState {
    bool blend_enable = true;
    int blend_src = bm_src_alpha;
    int blend_dest = bm_inv_src_alpha;
    int blend_src_alpha = bm_src_alpha;
    int blend_dest_alpha = bm_inv_src_alpha;
    std::array<bool, 4> colour_write{true, true, true, true}; // red, green, blue, alpha
    int cull_mode = cull_noculling;
    bool ztest_enable = false;
    bool zwrite_enable = false;
    int zfunc = cmpfunc_lessequal;
    bool alphatest_enable = false;
    double alphatest_ref = 0.0; // 0..255, a fragment passes when alpha * 255 > ref
    bool fog_enable = false;
    double fog_colour = 0;
    double fog_start = 0.0;
    double fog_end = 1.0;
    std::array<GpuSamplerState, gpu_texture_stages> samplers{};
    friend bool operator==(const GpuState&, const GpuState&) = default;
};

// Setters. Out-of-range values (an unknown mode, a stage past the last) are
// reported on the debug output and ignored; stage -1 is ignored silently.
void gpu_set_blendenable(bool enable);
// bm_normal, bm_add, bm_max or bm_subtract, for colour and alpha alike.
void gpu_set_blendmode(int mode);
void gpu_set_blendmode_ext(int src, int dest);
void gpu_set_blendmode_ext_sepalpha(int src, int dest, int src_alpha, int dest_alpha);
void gpu_set_colorwriteenable(bool red, bool green, bool blue, bool alpha);
void gpu_set_colourwriteenable(bool red, bool green, bool blue, bool alpha);
void gpu_set_cullmode(int mode);
void gpu_set_ztestenable(bool enable);
void gpu_set_zwriteenable(bool enable);
void gpu_set_zfunc(int cmpfunc);
void gpu_set_alphatestenable(bool enable);
void gpu_set_alphatestref(double ref);
void gpu_set_fog(bool enable, double colour, double start, double end);

bool gpu_get_blendenable();
int gpu_get_cullmode();
bool gpu_get_ztestenable();
bool gpu_get_zwriteenable();
int gpu_get_zfunc();

// Per-stage sampler setters.
void gpu_set_tex_filter_ext(int stage, bool linear);
void gpu_set_tex_repeat_ext(int stage, bool repeat);
void gpu_set_texrepeat_ext(int stage, bool repeat);
void gpu_set_tex_mip_enable_ext(int stage, int setting);
void gpu_set_tex_mip_filter_ext(int stage, int filter);
void gpu_set_tex_mip_bias_ext(int stage, double bias);
void gpu_set_tex_min_mip_ext(int stage, double level);
void gpu_set_tex_max_mip_ext(int stage, double level);
void gpu_set_tex_max_aniso_ext(int stage, int level);
// The same on every stage.
void gpu_set_tex_filter(bool linear);
void gpu_set_tex_repeat(bool repeat);
void gpu_set_texrepeat(bool repeat);
void gpu_set_tex_mip_enable(int setting);
void gpu_set_tex_mip_filter(int filter);
void gpu_set_tex_mip_bias(double bias);
void gpu_set_tex_min_mip(double level);
void gpu_set_tex_max_mip(double level);
void gpu_set_tex_max_aniso(int level);

// A copy of every setting, and applying one back.
GpuState gpu_get_state();
void gpu_set_state(const GpuState& state);
// A stack of whole states; popping an empty stack is reported and ignored.
void gpu_push_state();
void gpu_pop_state();

namespace detail {

// The settings draws use now.
const GpuState& gpu_current_state();
// Changes whenever any stage's sampler state may have changed.
std::uint64_t gpu_sampler_revision();
// Changes whenever any setting may have changed; never 0.
std::uint64_t gpu_state_revision();
// Back to the start-up state with an empty stack (a new game, a test).
void gpu_reset_state();

} // namespace detail

} // namespace gm
