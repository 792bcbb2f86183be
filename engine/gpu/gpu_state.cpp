/*
 * Keeps the current GPU settings, a stack of saved copies, and two revision counters that let
 * later draws tell whether anything changed. A setter typically checks its value, records the
 * call, then writes through state(), which raises the general revision; sampler changes go through
 * on_stage, which raises the sampler revision as well. Replacing the whole state by a set, pop or
 * reset raises both. The counters only go up, so settings put back from the stack count as a
 * change.
 */
#include "engine/gpu/gpu_state.hpp"

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/debug.hpp"
#include "engine/gpu/graphics_state.hpp"
#include "engine/gpu/recorder.hpp"

namespace gm {
namespace {

detail::GpuStateStore& store() { return detail::graphics_state().gpu_state; }

// For changing the settings: every caller may change them, so draws send
// them again.
GpuState& state() {
    // Raised even when the new value equals the old one. Take the reference afresh for each
    // change: a write through one kept across a draw would leave the revision as that draw saw it.
    ++store().revision;
    return store().current;
}
const GpuState& current() { return store().current; }

// The values as a list, made into the call's vector only while the
// recorder is on: a setter runs per material apply.
void record(const char* name, std::initializer_list<double> values) {
    if (!gpu_recorder_is_on())
        return;
    GpuCall call;
    call.kind = GpuCallKind::State;
    call.name = name;
    call.values = values;
    detail::gpu_record(std::move(call));
}

void reject(const char* setter, const std::string& what, double value) {
    show_debug_message(std::string(setter) + ": " + what + " " + std::to_string(value) + " ignored");
}

// Treats the blend factors as one unbroken run of values from bm_zero to bm_src_alpha_sat.
bool valid_factor(int factor) { return factor >= bm_zero && factor <= bm_src_alpha_sat; }

// Runs `apply` on the stage's sampler state, or on every stage for stage -2.
// Stage -1 is the engine's "no stage" and does nothing.
template <class Fn>
void on_stage(const char* setter, int stage, Fn apply) {
    if (stage == -1)
        return;
    // Samplers have their own counter besides the general one, which state() raises below.
    ++store().sampler_revision;
    if (stage == -2) {
        // state() is evaluated once for the loop, so changing all stages raises the general
        // revision by one.
        for (auto& sampler : state().samplers) apply(sampler);
        return;
    }
    if (stage < 0 || stage >= gpu_texture_stages) {
        reject(setter, "texture stage", stage);
        return;
    }
    apply(state().samplers[static_cast<std::size_t>(stage)]);
}

constexpr int all_stages = -2;

// Takes the setter's name so that the one-stage and all-stage forms are recorded and reported
// under their own names.
void set_mip_enable(const char* setter, int stage, int setting) {
    if (setting < mip_off || setting > mip_markedonly)
        return reject(setter, "mip setting", setting);
    record(setter, {double(stage), double(setting)});
    on_stage(setter, stage, [&](GpuSamplerState& s) { s.mip_enable = setting; });
}

void set_mip_filter(const char* setter, int stage, int filter) {
    if (filter < tf_point || filter > tf_anisotropic)
        return reject(setter, "mip filter", filter);
    record(setter, {double(stage), double(filter)});
    on_stage(setter, stage, [&](GpuSamplerState& s) { s.mip_filter = filter; });
}

} // namespace

void gpu_set_blendenable(bool enable) {
    record("gpu_set_blendenable", {double(enable)});
    state().blend_enable = enable;
}

// Turns a mode into a pair of blend factors, used for colour and alpha alike. The starting pair is
// bm_normal's, so bm_add and bm_max change only the destination factor. An unknown mode returns
// before anything is recorded or changed.
void gpu_set_blendmode(int mode) {
    int src = bm_src_alpha, dest = bm_inv_src_alpha;
    switch (mode) {
    case bm_normal: break;
    case bm_add: dest = bm_one; break;
    case bm_max: dest = bm_inv_src_colour; break;
    case bm_subtract:
        // A zero source factor adds nothing of the source; the destination is scaled by one minus
        // the source colour, so a source channel of 0.25 keeps 0.75 of what is there.
        src = bm_zero;
        dest = bm_inv_src_colour;
        break;
    default: return reject("gpu_set_blendmode", "blend mode", mode);
    }
    record("gpu_set_blendmode", {double(mode)});
    auto& s = state();
    s.blend_src = s.blend_src_alpha = src;
    s.blend_dest = s.blend_dest_alpha = dest;
}

void gpu_set_blendmode_ext(int src, int dest) {
    // Names the first bad factor, so when both are bad the message gives `src`.
    if (!valid_factor(src) || !valid_factor(dest))
        return reject("gpu_set_blendmode_ext", "blend factor", valid_factor(src) ? dest : src);
    record("gpu_set_blendmode_ext", {double(src), double(dest)});
    auto& s = state();
    s.blend_src = s.blend_src_alpha = src;
    s.blend_dest = s.blend_dest_alpha = dest;
}

void gpu_set_blendmode_ext_sepalpha(int src, int dest, int src_alpha, int dest_alpha) {
    // All four factors are checked before any is stored, so a bad one leaves the whole blend
    // setting as it was.
    for (int f : {src, dest, src_alpha, dest_alpha})
        if (!valid_factor(f))
            return reject("gpu_set_blendmode_ext_sepalpha", "blend factor", f);
    record("gpu_set_blendmode_ext_sepalpha", {double(src), double(dest), double(src_alpha), double(dest_alpha)});
    auto& s = state();
    s.blend_src = src;
    s.blend_dest = dest;
    s.blend_src_alpha = src_alpha;
    s.blend_dest_alpha = dest_alpha;
}

void gpu_set_colorwriteenable(bool red, bool green, bool blue, bool alpha) {
    record("gpu_set_colorwriteenable", {double(red), double(green), double(blue), double(alpha)});
    state().colour_write = {red, green, blue, alpha};
}
void gpu_set_colourwriteenable(bool red, bool green, bool blue, bool alpha) {
    gpu_set_colorwriteenable(red, green, blue, alpha);
}

void gpu_set_cullmode(int mode) {
    if (mode < cull_noculling || mode > cull_counterclockwise)
        return reject("gpu_set_cullmode", "cull mode", mode);
    record("gpu_set_cullmode", {double(mode)});
    state().cull_mode = mode;
}

void gpu_set_ztestenable(bool enable) {
    record("gpu_set_ztestenable", {double(enable)});
    state().ztest_enable = enable;
}

void gpu_set_zwriteenable(bool enable) {
    record("gpu_set_zwriteenable", {double(enable)});
    state().zwrite_enable = enable;
}

void gpu_set_zfunc(int cmpfunc) {
    if (cmpfunc < cmpfunc_never || cmpfunc > cmpfunc_always)
        return reject("gpu_set_zfunc", "comparison", cmpfunc);
    record("gpu_set_zfunc", {double(cmpfunc)});
    state().zfunc = cmpfunc;
}

void gpu_set_alphatestenable(bool enable) {
    record("gpu_set_alphatestenable", {double(enable)});
    state().alphatest_enable = enable;
}

void gpu_set_alphatestref(double ref) {
    record("gpu_set_alphatestref", {ref});
    // Held to 0 to 255, while the record above keeps the caller's number: 300 is recorded as 300
    // and stored as 255.
    state().alphatest_ref = ref < 0.0 ? 0.0 : (ref > 255.0 ? 255.0 : ref);
}

void gpu_set_fog(bool enable, double colour, double start, double end) {
    record("gpu_set_fog", {double(enable), double(colour), start, end});
    // One reference for the four fields, so the call raises the revision once.
    auto& s = state();
    s.fog_enable = enable;
    s.fog_colour = colour;
    s.fog_start = start;
    s.fog_end = end;
}

bool gpu_get_blendenable() { return current().blend_enable; }
int gpu_get_cullmode() { return current().cull_mode; }
bool gpu_get_ztestenable() { return current().ztest_enable; }
bool gpu_get_zwriteenable() { return current().zwrite_enable; }
int gpu_get_zfunc() { return current().zfunc; }

void gpu_set_tex_filter_ext(int stage, bool linear) {
    record("gpu_set_tex_filter_ext", {double(stage), double(linear)});
    on_stage("gpu_set_tex_filter_ext", stage, [&](GpuSamplerState& s) { s.filter = linear; });
}
void gpu_set_tex_repeat_ext(int stage, bool repeat) {
    record("gpu_set_tex_repeat_ext", {double(stage), double(repeat)});
    on_stage("gpu_set_tex_repeat_ext", stage, [&](GpuSamplerState& s) { s.repeat = repeat; });
}
void gpu_set_texrepeat_ext(int stage, bool repeat) { gpu_set_tex_repeat_ext(stage, repeat); }
void gpu_set_tex_mip_enable_ext(int stage, int setting) {
    set_mip_enable("gpu_set_tex_mip_enable_ext", stage, setting);
}
void gpu_set_tex_mip_filter_ext(int stage, int filter) { set_mip_filter("gpu_set_tex_mip_filter_ext", stage, filter); }
void gpu_set_tex_mip_bias_ext(int stage, double bias) {
    record("gpu_set_tex_mip_bias_ext", {double(stage), bias});
    on_stage("gpu_set_tex_mip_bias_ext", stage, [&](GpuSamplerState& s) { s.mip_bias = bias; });
}
void gpu_set_tex_min_mip_ext(int stage, double level) {
    record("gpu_set_tex_min_mip_ext", {double(stage), level});
    on_stage("gpu_set_tex_min_mip_ext", stage, [&](GpuSamplerState& s) { s.min_mip = level; });
}
void gpu_set_tex_max_mip_ext(int stage, double level) {
    record("gpu_set_tex_max_mip_ext", {double(stage), level});
    on_stage("gpu_set_tex_max_mip_ext", stage, [&](GpuSamplerState& s) { s.max_mip = level; });
}
void gpu_set_tex_max_aniso_ext(int stage, int level) {
    record("gpu_set_tex_max_aniso_ext", {double(stage), double(level)});
    // Levels run from 1 to 16: 0 becomes 1 and 40 becomes 16. The record keeps the level as it was
    // given.
    const int clamped = level < 1 ? 1 : (level > 16 ? 16 : level);
    on_stage("gpu_set_tex_max_aniso_ext", stage, [&](GpuSamplerState& s) { s.max_aniso = clamped; });
}

// Most of these all-stage forms pass stage -2 to the _ext setter, so the recorder shows the _ext
// name with -2 as the stage. The two mip forms that call a helper directly keep their own names.
void gpu_set_tex_filter(bool linear) { gpu_set_tex_filter_ext(all_stages, linear); }
void gpu_set_tex_repeat(bool repeat) { gpu_set_tex_repeat_ext(all_stages, repeat); }
void gpu_set_texrepeat(bool repeat) { gpu_set_tex_repeat_ext(all_stages, repeat); }
void gpu_set_tex_mip_enable(int setting) { set_mip_enable("gpu_set_tex_mip_enable", all_stages, setting); }
void gpu_set_tex_mip_filter(int filter) { set_mip_filter("gpu_set_tex_mip_filter", all_stages, filter); }
void gpu_set_tex_mip_bias(double bias) { gpu_set_tex_mip_bias_ext(all_stages, bias); }
void gpu_set_tex_min_mip(double level) { gpu_set_tex_min_mip_ext(all_stages, level); }
void gpu_set_tex_max_mip(double level) { gpu_set_tex_max_mip_ext(all_stages, level); }
void gpu_set_tex_max_aniso(int level) { gpu_set_tex_max_aniso_ext(all_stages, level); }

// Returns a copy, which later setters do not touch; gpu_current_state gives a reference that
// follows them.
GpuState gpu_get_state() { return current(); }

void gpu_set_state(const GpuState& s) {
    record("gpu_set_state", {});
    state() = s;
    // The samplers are part of the state just replaced, so their revision must rise too, or a
    // later draw could take the old ones as still in force.
    ++store().sampler_revision;
}

// Saves a copy and leaves the settings alone, so neither revision changes.
void gpu_push_state() {
    record("gpu_push_state", {});
    store().stack.push_back(current());
}

void gpu_pop_state() {
    auto& st = store();
    if (st.stack.empty()) {
        show_debug_message("gpu_pop_state: the state stack is empty");
        return;
    }
    record("gpu_pop_state", {});
    // The copy must be taken before pop_back destroys the saved state. An empty stack has already
    // returned above with only a message, leaving the settings unchanged.
    state() = st.stack.back();
    st.stack.pop_back();
    ++st.sampler_revision;
}

namespace detail {

const GpuState& gpu_current_state() { return current(); }

// Puts the defaults back and forgets all saved states. The revisions are raised and not set to 0,
// so that a setup remembered from before the reset does not match one made after it.
void gpu_reset_state() {
    state() = GpuState{};
    store().stack.clear();
    ++store().sampler_revision;
}

std::uint64_t gpu_sampler_revision() { return store().sampler_revision; }
std::uint64_t gpu_state_revision() { return store().revision; }

} // namespace detail

} // namespace gm
