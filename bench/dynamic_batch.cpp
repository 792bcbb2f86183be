// A dynamic batch of 1,000 and of 10,000 instances against GL hardware
// instancing of the same mesh (glDrawArraysInstanced with the per-instance
// data in a vertex buffer), and against one draw per instance through the
// engine. The times are the CPU's: from the first call to the return of the
// last, with the GPU drained (glFinish) before and after, outside the clock.
// Prints the time per instance and the ratios (goals: batch / instancing at
// most 1.5; one draw per instance at least 20 times the batch).
#include "qirno.hpp"
#include "qirno/materials/default_material.hpp"
#include "qirno/materials/material.hpp"
#include "qirno/model/vertex_format_record.hpp"
#include "qirno/render/dynamic_batch.hpp"

#include "engine/gm.hpp"
#include "engine/gpu/backend/gl_device.hpp"

#include "bench/support/headless_gpu.hpp"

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

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : default_rounds;
    bench::start_headless_gpu();
    qirno_startup();
    const auto& vf = qirno::detail::qirno_vformat_default();
    const gm::Shader staticProgram = gm::detail::shader_add_from_source(990, "static", single_vertex, fragment);
    const gm::Shader batchedProgram = gm::detail::shader_add_from_source(991, "batched", batched_vertex, fragment);
    const gm::Shader instancedProgram =
        gm::detail::shader_add_from_source(992, "instanced", instanced_vertex, fragment);
    auto shader = std::make_shared<QIRNO_BaseShader>(batchedProgram, *qirno::detail::qirno_vformat_default_batched());
    auto material = std::make_shared<QIRNO_DefaultMaterial>(shader);
    material->set_shader(QIRNO_ERenderPass::Forward, shader);
    const gm::Surface surface = gm::surface_create(64, 64);
    gm::surface_set_target(surface);
    gm::detail::reset_current_matrices();

    auto model = std::make_shared<QIRNO_Model>();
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
    model->Meshes.push_back(mesh);
    model->RootNode = std::make_shared<QIRNO_Node>(model);
    model->RootNode->Meshes = {0};
    model->RootNode->set_renderable();
    model->Materials = {material};

    std::printf("CPU time per instance, medians of %d rounds\n", rounds);
    std::printf("%9s %14s %14s %14s %14s %9s %9s\n", "instances", "batch us", "of it writes", "instancing us",
                "one by one us", "b/inst", "one/b");
    for (const int count : {1000, 10000}) {
        QIRNO_DynamicBatch batch(model);
        batch.freeze();
        std::vector<std::shared_ptr<QIRNO_BatchInstance>> instances;
        std::vector<float> perInstance;
        for (int i = 0; i < count; ++i) {
            auto instance = std::make_shared<QIRNO_BatchInstance>();
            instance->x = (i % 100) * 0.02 - 1.0;
            instance->y = (i / 100 % 100) * 0.02 - 1.0;
            instance->z = 0.0;
            instance->image_angle = i;
            instance->id = i;
            batch.add_instance(instance);
            const auto& data = *(*batch.data())[static_cast<std::size_t>(i) / 32];
            const std::size_t at = (static_cast<std::size_t>(i) % 32) * 12;
            for (int k = 0; k < 8; ++k) perInstance.push_back(static_cast<float>(data[at + k]));
            instances.push_back(instance);
        }
        // plain instancing: one buffer of per-instance placement and rotation
        const auto bytes = gm::detail::vertex_buffer_bytes(mesh->VertexBuffer);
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
        const GLuint instancedGl = gm::detail::shader_gl_program(instancedProgram);
        const GLint matrices = glGetUniformLocation(instancedGl, "gm_Matrices");
        float identity[80] = {};
        for (int m = 0; m < 5; ++m)
            for (int d = 0; d < 4; ++d) identity[m * 16 + d * 5] = 1.0f;

        std::vector<double> ours, writes, peer, single;
        for (int r = 0; r < rounds + 1; ++r) {
            // each side moves every instance once and draws them all
            // the batch's writes and its draws apart, to show where its time goes
            const double w = cpu_seconds([&] {
                for (auto& instance : instances) {
                    instance->x += 1e-6;
                    batch.update_instance(*instance);
                }
            });
            const double b = w + cpu_seconds([&] {
                                 batch.submit(material);
                                 qirno_material_reset();
                             });
            const double p = cpu_seconds([&] {
                for (std::size_t i = 0; i < perInstance.size(); i += 8) perInstance[i] += 1e-6f;
                glNamedBufferSubData(buffers[1], 0, static_cast<GLsizeiptr>(perInstance.size() * 4),
                                     perInstance.data());
                glUseProgram(instancedGl);
                glUniformMatrix4fv(matrices, 5, GL_FALSE, identity);
                glBindVertexArray(vao);
                glDrawArraysInstanced(GL_TRIANGLES, 0, 3, count);
            });
            gm::detail::gl_device_if_started()->cache().invalidate();
            gm::shader_reset();
            const double s = cpu_seconds([&] {
                gm::shader_set(staticProgram);
                const int handle = gm::shader_get_uniform(staticProgram, "u_Placement");
                for (const auto& instance : instances) {
                    gm::shader_set_uniform_f(handle, instance->x, instance->y, instance->z, 1.0);
                    gm::vertex_submit(mesh->VertexBuffer, gm::pr_trianglelist, gm::Texture{});
                }
                gm::shader_reset();
            });
            if (r == 0)
                continue;
            ours.push_back(b / count * 1e6);
            writes.push_back(w / count * 1e6);
            peer.push_back(p / count * 1e6);
            single.push_back(s / count * 1e6);
        }
        std::printf("%9d %14.4f %14.4f %14.4f %14.4f %9.2f %9.1f\n", count, median(ours), median(writes), median(peer),
                    median(single), median(ours) / median(peer), median(single) / median(ours));
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(2, buffers);
        batch.destroy();
    }
    std::printf("goals: b/inst at most 1.5; one/b at least 20\n");
    model->destroy();
    material->destroy();
    qirno_shutdown();
    gm::surface_reset_target();
    gm::surface_free(surface);
    gm::gpu_shutdown();
    return 0;
}
