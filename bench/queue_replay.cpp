// Replaying a render queue of 10,000 mesh draws, with a material switch every
// 50 draws, against the same GL calls issued directly: per switch the
// program and texture, per draw the world matrices, the instance id, the
// material index and the draw. Prints both and the ratio (goal: at most 1.1x).
//
// Rounds alternate which side goes first and medians count, as in
// bench/gpu_submit.cpp. `bench_queue_replay 1` runs a single round. Last,
// the replay alone on the null device gives the library's and the engine's
// own CPU a draw, with no driver behind it.
#include "qirno.hpp"
#include "qirno/materials/default_material.hpp"
#include "qirno/materials/material.hpp"
#include "qirno/model/vertex_format_record.hpp"

#include "engine/gm.hpp"
#include "engine/gpu/backend/gl_device.hpp"
#include "engine/gpu/graphics_state.hpp"
#include "engine/gpu/recording_device.hpp"

#include "bench/support/headless_gpu.hpp"
#include "bench/support/plain_vertex_array.hpp"
#include "bench/support/side_by_side.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int draws = 10000;
constexpr int draws_per_material = 50;
constexpr int default_rounds = 21;
constexpr int warmup_rounds = 3;

constexpr const char* vertex_source = R"(#version 450 core
in vec3 in_Position;
uniform mat4 gm_Matrices[5];
void main() { gl_Position = gm_Matrices[4] * vec4(in_Position, 1.0); }
)";

constexpr const char* fragment_source = R"(#version 450 core
uniform sampler2D gm_BaseTexture;
uniform vec4 qirno_InstanceID;
uniform float qirno_MaterialIndex;
out vec4 o;
void main() { o = texture(gm_BaseTexture, vec2(0.5)) * 0.5 + qirno_InstanceID + vec4(qirno_MaterialIndex); }
)";

std::vector<double> world_of(int i) {
    return {0.1, 0, 0, 0, 0, 0.1, 0, 0, 0, 0, 1, 0, (i % 100) * 0.02 - 1.0, (i / 100) * 0.02 - 1.0, 0, 1};
}

struct Plain {
    GLuint programs[2] = {0, 0};
    GLint matrices[2] = {-1, -1};
    GLint id[2] = {-1, -1};
    GLint index[2] = {-1, -1};
    GLuint textures[2] = {0, 0};
    GLuint vao = 0;
    std::vector<std::vector<float>> worlds; // five matrices a draw
};

// The queue and what it draws with, on whatever device is started.
struct Replayed {
    gm::Shader programs[2];
    std::shared_ptr<QIRNO_Material> materials[2];
    gm::Surface surface;
    gm::VertexBuffer vb;
    std::shared_ptr<QIRNO_RenderQueue> queue;
    std::vector<std::shared_ptr<std::vector<double>>> worlds;
};

Replayed make_replayed() {
    Replayed r;
    const auto& vf = qirno::detail::qirno_vformat_default();
    r.programs[0] = gm::detail::shader_add_from_source(990, "bench a", vertex_source, fragment_source);
    r.programs[1] = gm::detail::shader_add_from_source(991, "bench b", vertex_source, fragment_source);
    for (int m = 0; m < 2; ++m) {
        auto shader = std::make_shared<QIRNO_BaseShader>(r.programs[m], *vf);
        r.materials[m] = std::make_shared<QIRNO_DefaultMaterial>(shader);
        r.materials[m]->set_shader(QIRNO_ERenderPass::Forward, shader);
        r.materials[m]->set_base_opacity(m ? gm::c_red : gm::c_white, 1.0);
    }
    r.surface = gm::surface_create(64, 64);
    gm::surface_set_target(r.surface);
    gm::draw_clear(gm::c_black);
    gm::detail::reset_current_matrices();

    r.vb = gm::vertex_create_buffer();
    gm::vertex_begin(r.vb, vf->Raw);
    for (const auto& c : {std::array<double, 2>{-0.5, -0.5}, {0.5, -0.5}, {0.0, 0.5}}) {
        gm::vertex_position_3d(r.vb, c[0], c[1], 0.5);
        gm::vertex_normal(r.vb, 0, 0, 1);
        gm::vertex_texcoord(r.vb, 0.5, 0.5);
        gm::vertex_float4(r.vb, 1, 0, 0, 1);
    }
    gm::vertex_end(r.vb);
    gm::vertex_freeze(r.vb);

    r.queue = qirno_render_queue_create("bench");
    for (int i = 0; i < draws; ++i) {
        const int m = (i / draws_per_material) % 2;
        qirno_set_instance_id(i & 255);
        r.worlds.push_back(std::make_shared<std::vector<double>>(world_of(i)));
        r.queue->draw_mesh(r.vb, vf, gm::pr_trianglelist, 0, r.materials[m], r.worlds.back());
    }
    return r;
}

void free_replayed(Replayed& r) {
    r.queue->clear();
    r.queue->destroy();
    for (auto& m : r.materials) m->destroy();
    gm::surface_reset_target();
    gm::surface_free(r.surface);
    gm::vertex_delete_buffer(r.vb);
}

[[gnu::noinline]] void run_ours(QIRNO_RenderQueue& queue) {
    queue.submit();
    qirno_material_reset();
}

[[gnu::noinline]] void run_plain(const Plain& p) {
    glBindVertexArray(p.vao);
    for (int i = 0; i < draws; ++i) {
        const int m = (i / draws_per_material) % 2;
        if (i % draws_per_material == 0) {
            glUseProgram(p.programs[m]);
            glBindTextureUnit(0, p.textures[m]);
        }
        glUniformMatrix4fv(p.matrices[m], 5, GL_FALSE, p.worlds[i].data());
        glUniform4f(p.id[m], float(i & 255) / 255.0f, 0.0f, 0.0f, 0.0f);
        glUniform1f(p.index[m], 0.0f);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
}

// The same replay on the engine's null device, which does no driver work:
// what is left is the library's and the engine's own CPU a draw. The
// device's call log is emptied between runs, outside the clock.
std::vector<double> null_replay_seconds(int rounds) {
    bench::start_headless_gpu(64, 64, gm::GpuDeviceKind::null);
    qirno_startup();
    Replayed r = make_replayed();
    auto* device = dynamic_cast<gm::detail::RecordingDevice*>(gm::detail::gpu_device_if_started());
    std::vector<double> seconds;
    for (int round = 0; round < warmup_rounds + rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        run_ours(*r.queue);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (device)
            device->clear_calls();
        if (round >= warmup_rounds)
            seconds.push_back(s);
    }
    free_replayed(r);
    qirno_shutdown();
    gm::gpu_shutdown();
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : default_rounds;
    bench::start_headless_gpu();
    qirno_startup();
    Replayed r = make_replayed();
    Plain plain;
    for (const auto& world : r.worlds) {
        // view and projection are identities: every matrix of the five is the world
        std::vector<float> five;
        for (int k = 0; k < 5; ++k)
            for (double v : k == 2 || k == 3 || k == 4 ? *world : gm::matrix_get(k)) five.push_back(float(v));
        plain.worlds.push_back(std::move(five));
    }
    run_ours(*r.queue); // uploads the buffer and builds the programs' state

    for (int m = 0; m < 2; ++m) {
        plain.programs[m] = gm::detail::shader_gl_program(r.programs[m]);
        plain.matrices[m] = glGetUniformLocation(plain.programs[m], "gm_Matrices");
        plain.id[m] = glGetUniformLocation(plain.programs[m], "qirno_InstanceID");
        plain.index[m] = glGetUniformLocation(plain.programs[m], "qirno_MaterialIndex");
        const unsigned char texel[4] = {255, static_cast<unsigned char>(m ? 0 : 255),
                                        static_cast<unsigned char>(m ? 0 : 255), 255};
        glCreateTextures(GL_TEXTURE_2D, 1, &plain.textures[m]);
        glTextureStorage2D(plain.textures[m], 1, GL_RGBA8, 1, 1);
        glTextureSubImage2D(plain.textures[m], 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    }
    bench::PlainVertexArray vertices = bench::plain_vertex_array(r.vb, 48, {{0, 3, GL_FLOAT, GL_FALSE, 0}});
    plain.vao = vertices.vao;

    const bench::SideBySide result = bench::alternate_rounds(
        warmup_rounds, rounds, [&] { return bench::gl_seconds([&] { run_ours(*r.queue); }); },
        [&] {
            const double seconds = bench::gl_seconds([&] { run_plain(plain); });
            gm::detail::gl_device_if_started()->cache().invalidate();
            gm::shader_reset();
            return seconds;
        });
    std::printf("%d draws a run, a material switch every %d, medians of %d rounds\n", draws, draws_per_material,
                rounds);
    bench::print_side("queue replay:", result.ours, draws);
    bench::print_side("plain OpenGL:", result.peer, draws);
    bench::print_ratio(result, 1.1);

    bench::delete_plain_vertex_array(vertices);
    glDeleteTextures(2, plain.textures);
    free_replayed(r);
    qirno_shutdown();
    gm::gpu_shutdown();

    bench::print_side("null device:", null_replay_seconds(rounds), draws);
    return 0;
}
