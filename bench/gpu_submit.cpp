// 10,000 draws of a small vertex buffer with one uniform change each, through
// vertex_submit and through the same work in plain OpenGL calls, on the same
// context, program and target. Prints both and the ratio (goal: within 1.25x).
#include "engine/gm.hpp"
#include "engine/gpu/backend/gl_device.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr int draws = 10000;
constexpr int runs = 7;

constexpr const char* vertex_source = R"(#version 450 core
in vec3 in_Position;
in vec4 in_Colour;
uniform mat4 gm_Matrices[5];
uniform vec4 u_Offset;
out vec4 v_Colour;
void main() {
    gl_Position = gm_Matrices[4] * vec4(in_Position + u_Offset.xyz, 1.0);
    v_Colour = in_Colour;
}
)";

constexpr const char* fragment_source = R"(#version 450 core
in vec4 v_Colour;
out vec4 o;
void main() { o = v_Colour; }
)";

template <class Fn>
double seconds(Fn&& run) {
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    run();
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main() {
    gm::GpuConfig config;
    config.width = 64;
    config.height = 64;
    config.headless = true;
    gm::gpu_startup(config);
    const gm::Shader shader = gm::detail::shader_add_from_source(990, "bench", vertex_source, fragment_source);
    const gm::Surface surface = gm::surface_create(64, 64);
    gm::surface_set_target(surface);
    gm::draw_clear(gm::c_black);
    gm::detail::reset_current_matrices();

    gm::vertex_format_begin();
    gm::vertex_format_add_position_3d();
    gm::vertex_format_add_colour();
    const gm::VertexFormat format = gm::vertex_format_end();
    const gm::VertexBuffer vb = gm::vertex_create_buffer();
    gm::vertex_begin(vb, format);
    const double corners[3][2] = {{-0.05, -0.05}, {0.05, -0.05}, {0.0, 0.05}};
    for (const auto& c : corners) {
        gm::vertex_position_3d(vb, c[0], c[1], 0.5);
        gm::vertex_colour(vb, gm::c_white, 1.0);
    }
    gm::vertex_end(vb);
    gm::vertex_freeze(vb);

    gm::shader_set(shader);
    const int handle = gm::shader_get_uniform(shader, "u_Offset");
    gm::vertex_submit(vb, gm::pr_trianglelist, gm::Texture{}); // uploads the buffer
    const auto ours_run = [&] {
        for (int i = 0; i < draws; ++i) {
            gm::shader_set_uniform_f(handle, (i % 100) * 0.01 - 0.5, (i / 100) * 0.01 - 0.5, 0, 0);
            gm::vertex_submit(vb, gm::pr_trianglelist, gm::Texture{});
        }
    };

    // plain GL: the same program, buffer bytes, layout and target
    const GLuint program = gm::detail::shader_gl_program(shader);
    const GLint offset = glGetUniformLocation(program, "u_Offset");
    const auto bytes = gm::detail::vertex_buffer_bytes(vb);
    GLuint vbo = 0, vao = 0;
    glCreateBuffers(1, &vbo);
    glNamedBufferData(vbo, static_cast<GLsizeiptr>(bytes.size()), bytes.data(), GL_STATIC_DRAW);
    glCreateVertexArrays(1, &vao);
    glVertexArrayAttribFormat(vao, 0, 3, GL_FLOAT, GL_FALSE, 0);
    glVertexArrayAttribFormat(vao, 2, 4, GL_UNSIGNED_BYTE, GL_TRUE, 12);
    glVertexArrayAttribBinding(vao, 0, 0);
    glVertexArrayAttribBinding(vao, 2, 0);
    glEnableVertexArrayAttrib(vao, 0);
    glEnableVertexArrayAttrib(vao, 2);
    glVertexArrayVertexBuffer(vao, 0, vbo, 0, 16);
    const auto plain_run = [&] {
        glUseProgram(program);
        glBindVertexArray(vao);
        for (int i = 0; i < draws; ++i) {
            glUniform4f(offset, float((i % 100) * 0.01 - 0.5), float((i / 100) * 0.01 - 0.5), 0.0f, 0.0f);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
    };

    // runs alternate so that both see the same machine; the best of each counts
    double ours = 1e30, plain = 1e30;
    for (int r = 0; r < runs; ++r) {
        ours = std::min(ours, seconds(ours_run));
        // the engine's cache must not trust bindings made behind its back
        plain = std::min(plain, seconds(plain_run));
        gm::detail::gpu_device("bench").cache.invalidate();
    }
    gm::shader_reset();
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);

    std::printf("%d draws, best of %d runs\n", draws, runs);
    std::printf("vertex_submit:  %8.3f ms  (%.3f us a draw)\n", ours * 1e3, ours * 1e6 / draws);
    std::printf("plain OpenGL:   %8.3f ms  (%.3f us a draw)\n", plain * 1e3, plain * 1e6 / draws);
    std::printf("ratio:          %8.3f  (goal: at most 1.25)\n", ours / plain);

    gm::surface_reset_target();
    gm::surface_free(surface);
    gm::vertex_delete_buffer(vb);
    gm::gpu_shutdown();
    return 0;
}
