// 10,000 draws of a small vertex buffer with one uniform change each, through
// vertex_submit and through the same work in plain OpenGL calls, on the same
// context, program and target. Prints both and the ratio (goal: at most 1.1x).
//
// Rounds alternate which side goes first, so that both see the same machine,
// and medians count: on a shared machine the best run of either side is
// mostly luck. Each run ends with glFinish, so the rasterizer's work is in
// both times alike. `bench_gpu_submit 1` runs a single round, for callgrind;
// `bench_gpu_submit trace` prints the GL calls of four draws of each side
// instead of timing them.
#include "engine/gm.hpp"
#include "engine/gpu/backend/gl_device.hpp"

#include "bench/support/gl_call_log.hpp"
#include "bench/support/headless_gpu.hpp"
#include "bench/support/plain_vertex_array.hpp"
#include "bench/support/side_by_side.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int draws = 10000;
constexpr int default_rounds = 51;
constexpr int warmup_rounds = 3;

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

// The offset of draw i: a 100 x 100 grid, so every draw changes the uniform.
double offset_x(int i) { return (i % 100) * 0.01 - 0.5; }
double offset_y(int i) { return (i / 100) * 0.01 - 0.5; }

struct Plain {
    GLuint program = 0;
    GLint offset = -1;
    GLuint vao = 0;
};

// Out of line, so that an instruction profile can tell the two sides apart.
[[gnu::noinline]] void run_ours(int handle, gm::VertexBuffer vb, int count = draws) {
    for (int i = 0; i < count; ++i) {
        gm::shader_set_uniform_f(handle, offset_x(i), offset_y(i), 0, 0);
        gm::vertex_submit(vb, gm::pr_trianglelist, gm::Texture{});
    }
}

[[gnu::noinline]] void run_plain(const Plain& p, int count = draws) {
    glUseProgram(p.program);
    glBindVertexArray(p.vao);
    for (int i = 0; i < count; ++i) {
        glUniform4f(p.offset, float(offset_x(i)), float(offset_y(i)), 0.0f, 0.0f);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
}

} // namespace

// An optional argument sets the number of rounds (1 under callgrind), or
// asks for the trace.
int main(int argc, char** argv) {
    const bool trace = argc > 1 && std::string(argv[1]) == "trace";
    const int rounds = argc > 1 && !trace ? std::max(1, std::atoi(argv[1])) : default_rounds;
    bench::start_headless_gpu();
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

    // plain GL: the same program, buffer bytes, layout and target
    Plain plain;
    plain.program = gm::detail::shader_gl_program(shader);
    plain.offset = glGetUniformLocation(plain.program, "u_Offset");
    bench::PlainVertexArray vertices =
        bench::plain_vertex_array(vb, 16, {{0, 3, GL_FLOAT, GL_FALSE, 0}, {2, 4, GL_UNSIGNED_BYTE, GL_TRUE, 12}});
    plain.vao = vertices.vao;

    if (trace) {
        // after a run of each side, so that neither shows first-use work
        run_ours(handle, vb);
        run_plain(plain);
        gm::detail::gl_device_if_started()->cache().invalidate();
        run_ours(handle, vb);
        bench::install_gl_call_log();
        bench::GlCallLog& log = bench::gl_call_log();
        log.on = true;
        run_ours(handle, vb, 4);
        const std::size_t oursEnd = log.calls.size();
        run_plain(plain, 4);
        log.on = false;
        bench::print_gl_calls("vertex_submit, four draws:", 0, oursEnd);
        bench::print_gl_calls("plain OpenGL, four draws:", oursEnd, log.calls.size());
    } else {
        const bench::SideBySide result = bench::alternate_rounds(
            warmup_rounds, rounds, [&] { return bench::gl_seconds([&] { run_ours(handle, vb); }); },
            [&] {
                const double seconds = bench::gl_seconds([&] { run_plain(plain); });
                // the engine's cache must not trust bindings made behind its back
                gm::detail::gl_device_if_started()->cache().invalidate();
                return seconds;
            });
        std::printf("%d draws a run, medians of %d rounds (after %d warm-up rounds)\n", draws, rounds, warmup_rounds);
        bench::print_side("vertex_submit:", result.ours, draws);
        bench::print_side("plain OpenGL:", result.peer, draws);
        bench::print_ratio(result, 1.1);
    }
    gm::shader_reset();
    bench::delete_plain_vertex_array(vertices);

    gm::surface_reset_target();
    gm::surface_free(surface);
    gm::vertex_delete_buffer(vb);
    gm::gpu_shutdown();
    return 0;
}
