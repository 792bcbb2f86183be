// A dynamic batch of 1,000 and of 10,000 instances against GL hardware
// instancing of the same mesh (glDrawArraysInstanced with the per-instance
// data in a vertex buffer), and against one draw per instance through the
// engine. The times are the CPU's: from the first call to the return of the
// last, with the GPU drained (glFinish) before and after, outside the clock.
// Prints the time per instance and the ratios (goal: batch / instancing at
// most 1.0). The ratio of one draw per instance to the batch is shown, not
// aimed at: a group draw serves at most 32 instances, which bounds it, and
// on the null device the device's own call log weighs on the one-by-one
// side.
//
// On llvmpipe the driver does the vertex work on the CPU, so wall time
// mostly shows the driver. A second table replays the batch and one library
// draw per instance on the engine's null device, which does no driver work:
// what is left is the library's and the engine's own CPU per instance.
#include "qirno.hpp"
#include "qirno/materials/default_material.hpp"
#include "qirno/materials/material.hpp"
#include "qirno/model/vertex_format_record.hpp"
#include "qirno/render/dynamic_batch.hpp"

#include "engine/gm.hpp"
#include "engine/gpu/backend/gl_device.hpp"
#include "engine/gpu/graphics_state.hpp"
#include "engine/gpu/recording_device.hpp"

#include "bench/support/headless_gpu.hpp"
#include "bench/support/side_by_side.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int default_rounds = 15;

constexpr const char* batched_vertex = R"(#version 450 core
in vec3 in_Position;
in float in_TextureCoord2;
uniform mat4 gm_Matrices[5];
uniform vec4 qirno_BatchData[96];
vec3 rotate(vec4 q, vec3 v) { return v + 2.0 * cross(q.xyz, cross(q.xyz, v) + q.w * v); }
void main() {
    int copy = int(in_TextureCoord2 + 0.5) * 3;
    vec4 placement = qirno_BatchData[copy];
    vec3 p = rotate(qirno_BatchData[copy + 1], in_Position * placement.w) + placement.xyz;
    gl_Position = gm_Matrices[4] * vec4(p, 1.0);
}
)";

constexpr const char* instanced_vertex = R"(#version 450 core
layout(location = 0) in vec3 in_Position;
layout(location = 5) in vec4 i_Placement;
layout(location = 6) in vec4 i_Rotation;
uniform mat4 gm_Matrices[5];
vec3 rotate(vec4 q, vec3 v) { return v + 2.0 * cross(q.xyz, cross(q.xyz, v) + q.w * v); }
void main() {
    vec3 p = rotate(i_Rotation, in_Position * i_Placement.w) + i_Placement.xyz;
    gl_Position = gm_Matrices[4] * vec4(p, 1.0);
}
)";

constexpr const char* single_vertex = R"(#version 450 core
in vec3 in_Position;
uniform mat4 gm_Matrices[5];
uniform vec4 u_Placement;
void main() { gl_Position = gm_Matrices[4] * vec4(in_Position * u_Placement.w + u_Placement.xyz, 1.0); }
)";

constexpr const char* fragment = R"(#version 450 core
out vec4 o;
void main() { o = vec4(1.0); }
)";

template <class Fn>
double cpu_seconds(Fn&& run) {
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    run();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    glFinish();
    return s;
}

// The same without GL, for the null device.
template <class Fn>
double null_seconds(Fn&& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One triangle model, its batched material and a plain material for one
// draw per instance, on whatever device is started.
struct Scene {
    std::shared_ptr<QIRNO_Model> model;
    std::shared_ptr<QIRNO_Material> batched;
    std::vector<std::shared_ptr<QIRNO_Material>> single;
    gm::Shader singleProgram;
    gm::Shader instancedProgram;
    gm::Surface surface;
};

Scene make_scene() {
    Scene scene;
    const auto& vf = qirno::detail::qirno_vformat_default();
    scene.singleProgram = gm::detail::shader_add_from_source(990, "single", single_vertex, fragment);
    const gm::Shader batchedProgram = gm::detail::shader_add_from_source(991, "batched", batched_vertex, fragment);
    scene.instancedProgram = gm::detail::shader_add_from_source(992, "instanced", instanced_vertex, fragment);
    auto shader = std::make_shared<QIRNO_BaseShader>(batchedProgram, *qirno::detail::qirno_vformat_default_batched());
    scene.batched = std::make_shared<QIRNO_DefaultMaterial>(shader);
    scene.batched->set_shader(QIRNO_ERenderPass::Forward, shader);
    auto singleShader = std::make_shared<QIRNO_BaseShader>(scene.singleProgram, *vf);
    scene.single = {std::make_shared<QIRNO_DefaultMaterial>(singleShader)};
    scene.single[0]->set_shader(QIRNO_ERenderPass::Forward, singleShader);
    scene.surface = gm::surface_create(64, 64);
    gm::surface_set_target(scene.surface);
    gm::detail::reset_current_matrices();

    scene.model = std::make_shared<QIRNO_Model>();
    auto mesh = std::make_shared<QIRNO_Mesh>(vf);
    mesh->VertexBuffer = gm::vertex_create_buffer();
    gm::vertex_begin(mesh->VertexBuffer, vf->Raw);
    for (const auto& c : {std::array<double, 2>{-0.01, -0.01}, {0.01, -0.01}, {0.0, 0.01}}) {
        gm::vertex_position_3d(mesh->VertexBuffer, c[0], c[1], 0.5);
        gm::vertex_normal(mesh->VertexBuffer, 0, 0, 1);
        gm::vertex_texcoord(mesh->VertexBuffer, 0.5, 0.5);
        gm::vertex_float4(mesh->VertexBuffer, 1, 0, 0, 1);
    }
    gm::vertex_end(mesh->VertexBuffer);
    scene.model->Meshes.push_back(mesh);
    scene.model->RootNode = std::make_shared<QIRNO_Node>(scene.model);
    scene.model->RootNode->Meshes = {0};
    scene.model->RootNode->set_renderable();
    scene.model->Materials = {scene.batched};
    return scene;
}

void free_scene(Scene& scene) {
    scene.model->destroy();
    scene.batched->destroy();
    scene.single[0]->destroy();
    gm::surface_reset_target();
    gm::surface_free(scene.surface);
}

std::vector<std::shared_ptr<QIRNO_BatchInstance>> add_instances(QIRNO_DynamicBatch& batch, int count) {
    std::vector<std::shared_ptr<QIRNO_BatchInstance>> instances;
    for (int i = 0; i < count; ++i) {
        auto instance = std::make_shared<QIRNO_BatchInstance>();
        instance->x = (i % 100) * 0.02 - 1.0;
        instance->y = (i / 100 % 100) * 0.02 - 1.0;
        instance->z = 0.0;
        instance->image_angle = i;
        instance->id = i;
        batch.add_instance(instance);
        instances.push_back(instance);
    }
    return instances;
}

// Each side moves every instance once and draws them all.
void move_all(QIRNO_DynamicBatch& batch, const std::vector<std::shared_ptr<QIRNO_BatchInstance>>& instances) {
    for (auto& instance : instances) {
        instance->x += 1e-6;
        batch.update_instance(*instance);
    }
}

void draw_batch(QIRNO_DynamicBatch& batch, const Scene& scene) {
    batch.submit(scene.batched);
    qirno_material_reset();
}

// One draw per instance as a library user would make it: the instance's
// world matrix, then the model with a plain material.
void draw_one_by_one(const Scene& scene, const std::vector<std::shared_ptr<QIRNO_BatchInstance>>& instances) {
    for (const auto& instance : instances) {
        instance->x += 1e-6;
        gm::matrix_set(gm::matrix_world,
                       gm::matrix_build(instance->x, instance->y, instance->z, 0, 0, instance->image_angle, 1, 1, 1));
        scene.model->submit(&scene.single);
    }
    qirno_material_reset();
    gm::detail::reset_current_matrices();
}

double per_instance(double seconds, int count) { return seconds / count * 1e6; }

void run_gl(int rounds) {
    Scene scene = make_scene();
    std::printf("On GL: CPU time per instance (us), medians of %d rounds; ratios are medians of the rounds' ratios\n",
                rounds);
    std::printf("%9s %10s %12s %12s %12s %9s %9s\n", "instances", "batch", "of it writes", "instancing", "one by one",
                "b/inst", "one/b");
    for (const int count : {1000, 10000}) {
        QIRNO_DynamicBatch batch(scene.model);
        batch.freeze();
        const auto instances = add_instances(batch, count);
        std::vector<float> perInstance;
        for (int i = 0; i < count; ++i) {
            const auto& data = *(*batch.data())[static_cast<std::size_t>(i) / 32];
            const std::size_t at = (static_cast<std::size_t>(i) % 32) * 12;
            for (int k = 0; k < 8; ++k) perInstance.push_back(static_cast<float>(data[at + k]));
        }
        // plain instancing: one buffer of per-instance placement and rotation
        const gm::VertexBuffer vb = scene.model->Meshes[0]->VertexBuffer;
        const auto bytes = gm::detail::vertex_buffer_bytes(vb);
        GLuint buffers[2] = {0, 0}, vao = 0;
        glCreateBuffers(2, buffers);
        glNamedBufferData(buffers[0], static_cast<GLsizeiptr>(bytes.size()), bytes.data(), GL_STATIC_DRAW);
        glNamedBufferData(buffers[1], static_cast<GLsizeiptr>(perInstance.size() * 4), perInstance.data(),
                          GL_DYNAMIC_DRAW);
        glCreateVertexArrays(1, &vao);
        glVertexArrayAttribFormat(vao, 0, 3, GL_FLOAT, GL_FALSE, 0);
        glVertexArrayAttribBinding(vao, 0, 0);
        glEnableVertexArrayAttrib(vao, 0);
        glVertexArrayVertexBuffer(vao, 0, buffers[0], 0, 48);
        glVertexArrayAttribFormat(vao, 5, 4, GL_FLOAT, GL_FALSE, 0);
        glVertexArrayAttribFormat(vao, 6, 4, GL_FLOAT, GL_FALSE, 16);
        glVertexArrayAttribBinding(vao, 5, 1);
        glVertexArrayAttribBinding(vao, 6, 1);
        glEnableVertexArrayAttrib(vao, 5);
        glEnableVertexArrayAttrib(vao, 6);
        glVertexArrayVertexBuffer(vao, 1, buffers[1], 0, 32);
        glVertexArrayBindingDivisor(vao, 1, 1);
        const GLuint instancedGl = gm::detail::shader_gl_program(scene.instancedProgram);
        const GLint matrices = glGetUniformLocation(instancedGl, "gm_Matrices");
        float identity[80] = {};
        for (int m = 0; m < 5; ++m)
            for (int d = 0; d < 4; ++d) identity[m * 16 + d * 5] = 1.0f;

        std::vector<double> writes;
        // the batch's writes and its draws apart, to show where its time goes
        const auto timeBatch = [&] {
            const double w = cpu_seconds([&] { move_all(batch, instances); });
            writes.push_back(w);
            return w + cpu_seconds([&] { draw_batch(batch, scene); });
        };
        const auto timeInstancing = [&] {
            const double seconds = cpu_seconds([&] {
                for (std::size_t i = 0; i < perInstance.size(); i += 8) perInstance[i] += 1e-6f;
                glNamedBufferSubData(buffers[1], 0, static_cast<GLsizeiptr>(perInstance.size() * 4),
                                     perInstance.data());
                glUseProgram(instancedGl);
                glUniformMatrix4fv(matrices, 5, GL_FALSE, identity);
                glBindVertexArray(vao);
                glDrawArraysInstanced(GL_TRIANGLES, 0, 3, count);
            });
            // the engine's GL cache no longer knows what is bound
            gm::detail::gl_device_if_started()->cache().invalidate();
            gm::shader_reset();
            return seconds;
        };
        const auto timeSingle = [&] { return cpu_seconds([&] { draw_one_by_one(scene, instances); }); };
        const bench::SideBySide vsInstancing = bench::alternate_rounds(1, rounds, timeBatch, timeInstancing);
        writes.erase(writes.begin());
        const bench::SideBySide vsSingle = bench::alternate_rounds(1, rounds, timeSingle, timeBatch);
        std::printf("%9d %10.4f %12.4f %12.4f %12.4f %9.2f %9.1f\n", count,
                    per_instance(bench::median(vsInstancing.ours), count), per_instance(bench::median(writes), count),
                    per_instance(bench::median(vsInstancing.peer), count),
                    per_instance(bench::median(vsSingle.ours), count), bench::median(vsInstancing.ratios),
                    bench::median(vsSingle.ratios));
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(2, buffers);
        batch.destroy();
    }
    free_scene(scene);
}

// The null device logs every call it takes; the log is emptied between
// runs, outside the clock, so that it does not grow without end.
void clear_null_log() {
    if (auto* device = dynamic_cast<gm::detail::RecordingDevice*>(gm::detail::gpu_device_if_started()))
        device->clear_calls();
}

void run_null(int rounds) {
    Scene scene = make_scene();
    std::printf("\nOn the null device: the library's and the engine's CPU per instance (us), outside any driver\n");
    std::printf("%9s %10s %12s %12s %9s\n", "instances", "batch", "of it writes", "one by one", "one/b");
    for (const int count : {1000, 10000}) {
        QIRNO_DynamicBatch batch(scene.model);
        batch.freeze();
        const auto instances = add_instances(batch, count);
        std::vector<double> writes;
        const auto timeBatch = [&] {
            const double w = null_seconds([&] { move_all(batch, instances); });
            writes.push_back(w);
            const double seconds = w + null_seconds([&] { draw_batch(batch, scene); });
            clear_null_log();
            return seconds;
        };
        const auto timeSingle = [&] {
            const double seconds = null_seconds([&] { draw_one_by_one(scene, instances); });
            clear_null_log();
            return seconds;
        };
        const bench::SideBySide result = bench::alternate_rounds(1, rounds, timeSingle, timeBatch);
        writes.erase(writes.begin());
        std::printf("%9d %10.4f %12.4f %12.4f %9.1f\n", count, per_instance(bench::median(result.peer), count),
                    per_instance(bench::median(writes), count), per_instance(bench::median(result.ours), count),
                    bench::median(result.ratios));
        batch.destroy();
    }
    free_scene(scene);
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : default_rounds;
    bench::start_headless_gpu();
    qirno_startup();
    run_gl(rounds);
    qirno_shutdown();
    gm::gpu_shutdown();

    bench::start_headless_gpu(64, 64, gm::GpuDeviceKind::null);
    qirno_startup();
    run_null(rounds);
    std::printf("goal: b/inst at most 1.0 (one/b is shown, not aimed at)\n");
    qirno_shutdown();
    gm::gpu_shutdown();
    return 0;
}
