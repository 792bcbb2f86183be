/*
 * Sends state changes to GL only where they differ from what was last sent, so repeated draws cost
 * few driver calls. apply works through a GpuState field by field after one look at its revision,
 * translating the engine's constants with the two helpers at the top. A clear needs other masks
 * than a draw, so it changes them behind the revision's back and resets it to 0. Callers that
 * cache on top of this class watch the generation, which grows at each invalidate.
 */
#include "engine/gpu/backend/gl_cache.hpp"

namespace gm::detail {
namespace {

GLenum blend_factor(int factor) {
    switch (factor) {
    case bm_zero: return GL_ZERO;
    case bm_one: return GL_ONE;
    case bm_src_colour: return GL_SRC_COLOR;
    case bm_inv_src_colour: return GL_ONE_MINUS_SRC_COLOR;
    case bm_src_alpha: return GL_SRC_ALPHA;
    case bm_inv_src_alpha: return GL_ONE_MINUS_SRC_ALPHA;
    case bm_dest_alpha: return GL_DST_ALPHA;
    case bm_inv_dest_alpha: return GL_ONE_MINUS_DST_ALPHA;
    case bm_dest_colour: return GL_DST_COLOR;
    case bm_inv_dest_colour: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_SRC_ALPHA_SATURATE;
    }
}

// A value outside the seven named ones compares as GL_ALWAYS, so an unknown function lets the
// fragment pass.
GLenum depth_func(int cmpfunc) {
    switch (cmpfunc) {
    case cmpfunc_never: return GL_NEVER;
    case cmpfunc_less: return GL_LESS;
    case cmpfunc_equal: return GL_EQUAL;
    case cmpfunc_lessequal: return GL_LEQUAL;
    case cmpfunc_greater: return GL_GREATER;
    case cmpfunc_notequal: return GL_NOTEQUAL;
    case cmpfunc_greaterequal: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

} // namespace

// The unit indexes the array unchecked, so it must lie in 0 to gpu_texture_stages - 1. Entries
// start at ~0u and not 0, so a first bind of texture 0 still reaches GL.
void GlCache::bind_texture(int unit, GLuint texture) {
    auto& bound = textures_[static_cast<std::size_t>(unit)];
    if (bound != texture) {
        glBindTextureUnit(static_cast<GLuint>(unit), texture);
        bound = texture;
    }
}

void GlCache::bind_sampler(int unit, GLuint sampler) {
    auto& bound = samplers_[static_cast<std::size_t>(unit)];
    if (bound != sampler) {
        glBindSampler(static_cast<GLuint>(unit), sampler);
        bound = sampler;
    }
}

// The cached value has three states: -1 for unknown, 0 and 1. Unknown equals neither setting, so
// the first call goes through even when it asks for GL's default.
void GlCache::set_cap(GLenum cap, bool on, int& cached) {
    if (cached != int(on)) {
        on ? glEnable(cap) : glDisable(cap);
        cached = int(on);
    }
}

void GlCache::apply(const GpuState& s, std::uint64_t revision) {
    if (revision == applied_revision_)
        return;
    applied_revision_ = revision;
    set_cap(GL_BLEND, s.blend_enable, blend_);
    // With blending off the factors are neither sent nor recorded; blend_funcs_ keeps what GL
    // really holds, so the comparison is still right when blending comes back on.
    if (s.blend_enable) {
        const std::array<GLenum, 4> funcs{blend_factor(s.blend_src), blend_factor(s.blend_dest),
                                          blend_factor(s.blend_src_alpha), blend_factor(s.blend_dest_alpha)};
        if (funcs != blend_funcs_) {
            glBlendFuncSeparate(funcs[0], funcs[1], funcs[2], funcs[3]);
            blend_funcs_ = funcs;
        }
    }
    const std::array<int, 4> mask{s.colour_write[0], s.colour_write[1], s.colour_write[2], s.colour_write[3]};
    if (mask != colour_mask_) {
        glColorMask(mask[0], mask[1], mask[2], mask[3]);
        colour_mask_ = mask;
    }
    // Row 0 is the top of the picture but GL's window y = 0, so GL sees every
    // triangle mirrored: one clockwise on screen is counter-clockwise to GL,
    // its front face.
    set_cap(GL_CULL_FACE, s.cull_mode != cull_noculling, cull_);
    if (s.cull_mode != cull_noculling) {
        const GLenum face = s.cull_mode == cull_clockwise ? GL_FRONT : GL_BACK;
        if (face != cull_face_) {
            glCullFace(face);
            cull_face_ = face;
        }
    }
    // Direct3D skips the depth write as well when the test is off.
    set_cap(GL_DEPTH_TEST, s.ztest_enable, depth_test_);
    if (s.ztest_enable) {
        const GLenum func = depth_func(s.zfunc);
        if (func != depth_func_) {
            glDepthFunc(func);
            depth_func_ = func;
        }
    }
    if (depth_mask_ != int(s.zwrite_enable)) {
        glDepthMask(s.zwrite_enable);
        depth_mask_ = int(s.zwrite_enable);
    }
}

void GlCache::open_masks_for_clear() {
    const std::array<int, 4> all{1, 1, 1, 1};
    if (colour_mask_ != all) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        colour_mask_ = all;
        // The masks no longer match the applied revision. Without the reset, an apply with that
        // same revision would return early and leave them open for the next draws.
        applied_revision_ = 0;
    }
    if (depth_mask_ != 1) {
        glDepthMask(GL_TRUE);
        depth_mask_ = 1;
        applied_revision_ = 0;
    }
}

void GlCache::invalidate() {
    // The generation must outlive the reset: starting again at 0 could match a number a caller
    // remembered, and it would skip binds that are due.
    const std::uint64_t next = generation_ + 1;
    *this = GlCache{};
    generation_ = next;
}

} // namespace gm::detail
