#pragma once

#include <array>
#include <cstdint>

#include <epoxy/gl.h>

#include "engine/gpu/gpu_state.hpp"

namespace gm::detail {

// The GL bindings and fixed-function settings last sent to the driver. Every
// bind and enable goes through here, so a call that would change nothing is
// never made.
class GlCache {
public:
    GlCache() {
        textures_.fill(~0u);
        samplers_.fill(~0u);
    }

    void use_program(GLuint program) {
        if (program_ != program) {
            glUseProgram(program);
            program_ = program;
        }
    }
    void bind_vertex_array(GLuint vao) {
        if (vao_ != vao) {
            glBindVertexArray(vao);
            vao_ = vao;
        }
    }
    void bind_array_buffer(GLuint buffer) {
        if (array_buffer_ != buffer) {
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            array_buffer_ = buffer;
        }
    }
    void bind_framebuffer(GLuint framebuffer) {
        if (framebuffer_ != framebuffer) {
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            framebuffer_ = framebuffer;
        }
    }
    void bind_texture(int unit, GLuint texture);
    void bind_sampler(int unit, GLuint sampler);
    void viewport(int x, int y, int width, int height) {
        if (viewport_[0] != x || viewport_[1] != y || viewport_[2] != width || viewport_[3] != height) {
            glViewport(x, y, width, height);
            viewport_ = {x, y, width, height};
        }
    }
    // Sends the fixed-function part of `state` (blend, masks, cull, depth).
    // `revision` is gpu_state_revision() for it: the same revision again,
    // with nothing else sent in between, is known to change nothing.
    void apply(const GpuState& state, std::uint64_t revision);
    // Full colour and depth masks, for clears, which ignore the write masks.
    void open_masks_for_clear();

    GLuint program() const { return program_; }
    GLuint vertex_array() const { return vao_; }
    // For objects about to be deleted: GL unbinds them, and a later object
    // may get the same name, so the cache must not think it still bound.
    void forget_texture(GLuint texture) {
        for (GLuint& bound : textures_)
            if (bound == texture)
                bound = ~0u;
    }
    void forget_vertex_array(GLuint vao) {
        if (vao_ == vao)
            vao_ = ~0u;
    }
    GLuint framebuffer() const { return framebuffer_; }
    // Forgets what was sent, after GL was used behind the cache's back.
    void invalidate();
    // Changes at every invalidate, for callers that skip work on what they bound.
    std::uint64_t generation() const { return generation_; }

private:
    void set_cap(GLenum cap, bool on, int& cached);

    GLuint program_ = ~0u;
    GLuint vao_ = ~0u;
    GLuint array_buffer_ = ~0u;
    GLuint framebuffer_ = ~0u;
    std::array<GLuint, gpu_texture_stages> textures_{};
    std::array<GLuint, gpu_texture_stages> samplers_{};
    std::array<int, 4> viewport_{-1, -1, -1, -1};
    int blend_ = -1, cull_ = -1, depth_test_ = -1;
    std::array<GLenum, 4> blend_funcs_{};
    std::array<int, 4> colour_mask_{-1, -1, -1, -1};
    int depth_mask_ = -1;
    GLenum depth_func_ = 0;
    GLenum cull_face_ = 0;
    std::uint64_t applied_revision_ = 0; // 0: the settings sent match no revision
    std::uint64_t generation_ = 0;
};

} // namespace gm::detail
