// 10,000 immediate draws alternating between two materials, each draw an
// apply then a vertex_submit, against plain OpenGL making the same program,
// state, texture and uniform changes on the same context, program and target.
// The two materials share a shader and differ in blending, culling, depth,
// filtering, repetition, colour, texture transform and base texture, so every
// apply switches the material (pop, push, the 14 state setters, the material
// uniforms and the four texture bindings) but not the program. Prints both
// and the ratio (goal: at most 1.3x).
//
// Rounds alternate which side goes first and medians count, as in
// bench_gpu_submit. `bench_material_switch 1` runs a single round;
// `bench_material_switch trace` prints the GL calls of four draws of each
// side instead of timing them.
#include "qirno.hpp"
#include "qirno/materials/default_material.hpp"
#include "qirno/shaders/default_shader.hpp"

#include "engine/gpu/backend/gl_device.hpp"

#include "bench/support/gl_call_log.hpp"
#include "bench/support/headless_gpu.hpp"
#include "bench/support/plain_vertex_array.hpp"
#include "bench/support/side_by_side.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// An even count gives each material 5,000 draws, and a run ends on the second one, so the first
// draw of the next run differs from the last draw before it.
constexpr int draws = 10000;
constexpr int default_rounds = 31;
constexpr int warmup_rounds = 3;
constexpr int program_index = 991;

// run_plain never sets gm_Matrices, so the plain side draws with the matrices that the engine's
// earlier runs left in place.
constexpr const char* vertex_source = R"(#version 450 core
in vec3 in_Position;
in vec2 in_TextureCoord;
uniform mat4 gm_Matrices[5];
uniform vec2 qirno_TextureOffset;
uniform vec2 qirno_TextureScale;
out vec2 v_Uv;
void main() {
    gl_Position = gm_Matrices[4] * vec4(in_Position, 1.0);
    v_Uv = in_TextureCoord * qirno_TextureScale + qirno_TextureOffset;
}
)";

// The terms multiplied by 0.0 name their uniforms without changing the picture: with
// qirno_AlphaTest at 1 the test is base.a < 0, which discards nothing here. The four extra
// textures do count, each adding a thousandth of its sample.
constexpr const char* fragment_source = R"(#version 450 core
in vec2 v_Uv;
uniform sampler2D gm_BaseTexture;
uniform sampler2D qirno_NormalW;
uniform sampler2D qirno_Material;
uniform sampler2D qirno_Subsurface;
uniform sampler2D qirno_Emissive;
uniform vec4 qirno_BaseOpacityMultiplier;
uniform float qirno_AlphaTest;
uniform float qirno_ShadowmapBias;
uniform float qirno_IsRoughness;
uniform float qirno_IsMetallic;
out vec4 o;
void main() {
    vec4 base = texture(gm_BaseTexture, v_Uv) * qirno_BaseOpacityMultiplier;
    if (base.a < qirno_AlphaTest * 0.0) discard;
    o = base + 0.001 * (texture(qirno_NormalW, v_Uv) + texture(qirno_Material, v_Uv)
        + texture(qirno_Subsurface, v_Uv) + texture(qirno_Emissive, v_Uv))
        + vec4(qirno_ShadowmapBias + qirno_IsRoughness + qirno_IsMetallic) * 0.0;
}
)";

// What plain GL sends for one material: the same values the material holds.
struct PlainMaterial {
    // The fields are filled by position in main, so a change of their order must be made in both
    // initialisers there as well.
    bool blend;
    GLenum cullFace; // 0: no culling
    bool depthTest;
    bool depthWrite;
    GLint minFilter, magFilter, wrap;
    std::array<float, 4> colour;
    std::array<float, 2> offset, scale;
    GLuint base;
};

// Owned by main, which deletes the samplers and textures by hand; the program belongs to the
// engine and is only borrowed. A location left at -1 is harmless, since glUniform calls ignore it.
struct Plain {
    GLuint program = 0;
    GLuint vao = 0;
    GLint colour = -1, alphaTest = -1, offset = -1, scale = -1, bias = -1, isRoughness = -1, isMetallic = -1;
    // One sampler object for each texture unit 0 to 4. run_plain changes their parameters but does
    // not bind them; its caller must do that first.
    std::array<GLuint, 5> samplers{};
    std::array<GLuint, 4> pbr{}; // the four textures both materials bind
    std::array<PlainMaterial, 2> materials{};
};

// Even draws take the first material and odd ones the second, so no two neighbouring draws share
// one. A draw is submitted only if its apply returns true. The reset after the loop belongs to the
// run and is timed with it.
[[gnu::noinline]] void run_ours(std::array<QIRNO_DefaultMaterial*, 2> materials, const QIRNO_VertexFormat& format,
                                gm::VertexBuffer vb, int count = draws) {
    for (int i = 0; i < count; ++i) {
        QIRNO_DefaultMaterial& m = *materials[i & 1];
        if (m.apply(format))
            gm::vertex_submit(vb, gm::pr_trianglelist, m.BaseOpacity);
    }
    qirno_material_reset();
}

// Needs the render target set and the samplers bound to units 0 to 4. Nothing is filtered out as
// redundant: a draw costs 40 GL calls with culling and 39 without, 20 of them sampler parameters.
// The state is left changed on return, so the engine's cache has to be invalidated before the
// engine draws again.
[[gnu::noinline]] void run_plain(const Plain& p, int count = draws) {
    glUseProgram(p.program);
    glBindVertexArray(p.vao);
    for (int i = 0; i < count; ++i) {
        const PlainMaterial& m = p.materials[i & 1];
        m.blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        if (m.cullFace != 0) {
            glEnable(GL_CULL_FACE);
            glCullFace(m.cullFace);
        } else {
            glDisable(GL_CULL_FACE);
        }
        m.depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(m.depthWrite);
        // While a sampler object is bound to a unit, its filters and wrapping replace those of the
        // texture there, so all five are rewritten for each material.
        for (GLuint sampler : p.samplers) {
            glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, m.minFilter);
            glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, m.magFilter);
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, m.wrap);
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, m.wrap);
        }
        glUniform4f(p.colour, m.colour[0], m.colour[1], m.colour[2], m.colour[3]);
        glUniform1f(p.alphaTest, 1.0f);
        glUniform2f(p.offset, m.offset[0], m.offset[1]);
        glUniform2f(p.scale, m.scale[0], m.scale[1]);
        glUniform1f(p.bias, 0.0f);
        glUniform1f(p.isRoughness, 0.0f);
        glUniform1f(p.isMetallic, 0.0f);
        glBindTextureUnit(0, m.base);
        // Unit 0 holds the base texture, so texture k goes to unit k + 1.
        for (std::size_t k = 0; k < p.pbr.size(); ++k) glBindTextureUnit(static_cast<GLuint>(k + 1), p.pbr[k]);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
}

// Only the first byte of each four-byte pixel is set; green, blue and alpha stay 255. So 255 gives
// opaque white, and 40 gives (40, 255, 255, 255).
gm::Sprite solid_sprite(std::uint8_t red) {
    gm::detail::SpriteImage image;
    image.width = 4;
    image.height = 4;
    std::vector<std::uint8_t> pixels(4 * 4 * 4, 255);
    for (std::size_t i = 0; i < pixels.size(); i += 4) pixels[i] = red;
    image.frames.push_back(std::move(pixels));
    return gm::detail::sprite_create(std::move(image));
}

// A texture of the plain side: a 4 x 4 image of one colour with its mips,
// made as the engine makes a sprite's (all three levels, the smaller two
// generated), so that both sides sample the same kind of texture.
GLuint plain_texture(std::uint8_t red) {
    std::vector<std::uint8_t> pixels(4 * 4 * 4, 255);
    for (std::size_t i = 0; i < pixels.size(); i += 4) pixels[i] = red;
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 3, GL_RGBA8, 4, 4);
    glTextureSubImage2D(texture, 0, 0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // This has to follow the upload, because the 2 x 2 and 1 x 1 levels are computed from level 0;
    // until then their contents are undefined and the mipmap filters would read them.
    glGenerateTextureMipmap(texture);
    return texture;
}

} // namespace

int main(int argc, char** argv) {
    const bool trace = argc > 1 && std::string(argv[1]) == "trace";
    // Text that is not a number reads as 0 and is raised to one round. With trace the value goes
    // unused.
    const int rounds = argc > 1 && !trace ? std::max(1, std::atoi(argv[1])) : default_rounds;
    bench::start_headless_gpu();
    qirno_startup();
    const gm::Shader program =
        gm::detail::shader_add_from_source(program_index, "material switch", vertex_source, fragment_source);
    // Both sides draw into this one surface, which stays the target until the cleanup at the end.
    const gm::Surface surface = gm::surface_create(64, 64);
    gm::surface_set_target(surface);
    gm::draw_clear(gm::c_black);
    gm::detail::reset_current_matrices();

    // The format has to agree with the calls that fill the buffer: each vertex is a position
    // followed by a texture coordinate, with nothing between them.
    const QIRNO_VertexFormat format(true, false, true);
    const gm::VertexBuffer vb = gm::vertex_create_buffer();
    gm::vertex_begin(vb, format.Raw);
    const double corners[3][2] = {{-0.05, -0.05}, {0.0, 0.05}, {0.05, -0.05}};
    for (const auto& c : corners) {
        gm::vertex_position_3d(vb, c[0], c[1], 0.5);
        gm::vertex_texcoord(vb, c[0] + 0.5, c[1] + 0.5);
    }
    gm::vertex_end(vb);
    gm::vertex_freeze(vb);

    // Both materials hold this same shader object, which is why switching between them leaves the
    // program alone.
    const auto shader = std::make_shared<QIRNO_DefaultShader>(program, format);
    const gm::Sprite red = solid_sprite(255), dark = solid_sprite(40);
    QIRNO_DefaultMaterial a(shader), b(shader);
    // Whatever is set on the two materials here must be matched by hand in plain.materials below,
    // or the two sides stop doing equal work.
    a.BaseOpacity = gm::sprite_get_texture(red, 0);
    a.AlphaBlend = false;
    a.Culling = gm::cull_counterclockwise;
    a.Filtering = true;
    a.Repeat = false;
    b.BaseOpacity = gm::sprite_get_texture(dark, 0);
    b.AlphaBlend = true;
    b.Culling = gm::cull_noculling;
    b.ZTest = false;
    b.ZWrite = false;
    b.Filtering = false;
    b.Repeat = true;
    b.BaseOpacityMultiplier = QIRNO_Color(128, 255, 64, 0.5);
    // Coordinates of 0.45 to 0.55 become 1.15 to 1.35 across and 1.4 to 1.6 down, beyond the
    // image's edge, so this material really uses its repetition.
    b.TextureOffset = QIRNO_Vec2(0.25, 0.5);
    b.TextureScale = QIRNO_Vec2(2, 2);
    run_ours({&a, &b}, format, vb); // builds the textures and the buffer

    Plain plain;
    plain.program = gm::detail::shader_gl_program(program);
    const auto loc = [&](const char* name) { return glGetUniformLocation(plain.program, name); };
    plain.colour = loc("qirno_BaseOpacityMultiplier");
    plain.alphaTest = loc("qirno_AlphaTest");
    plain.offset = loc("qirno_TextureOffset");
    plain.scale = loc("qirno_TextureScale");
    plain.bias = loc("qirno_ShadowmapBias");
    plain.isRoughness = loc("qirno_IsRoughness");
    plain.isMetallic = loc("qirno_IsMetallic");
    // The red bytes are 0, 50, 100 and 150, so the four textures differ.
    for (std::size_t k = 0; k < plain.pbr.size(); ++k) plain.pbr[k] = plain_texture(static_cast<std::uint8_t>(k * 50));
    glCreateSamplers(static_cast<GLsizei>(plain.samplers.size()), plain.samplers.data());
    // The counterpart of material a, in field order: blending, culling, depth test and write,
    // filters, wrapping, colour, offset, scale and base texture.
    plain.materials[0] = {false,
                          GL_BACK,
                          true,
                          true,
                          GL_LINEAR_MIPMAP_LINEAR,
                          GL_LINEAR,
                          GL_CLAMP_TO_EDGE,
                          {1, 1, 1, 1},
                          {0, 0},
                          {1, 1},
                          plain_texture(255)};
    // The counterpart of material b. The colour channels are divided by 255, so 128 becomes about
    // 0.502, while the opacity is already a fraction.
    plain.materials[1] = {true,
                          0,
                          false,
                          false,
                          GL_NEAREST_MIPMAP_LINEAR,
                          GL_NEAREST,
                          GL_REPEAT,
                          {128 / 255.0f, 1, 64 / 255.0f, 0.5f},
                          {0.25f, 0.5f},
                          {2, 2},
                          plain_texture(40)};
    // A vertex takes 20 bytes: three floats of position at offset 0, then two floats of texture
    // coordinate at offset 12. They feed attributes 0 and 3.
    bench::PlainVertexArray vertices =
        bench::plain_vertex_array(vb, 20, {{0, 3, GL_FLOAT, GL_FALSE, 0}, {3, 2, GL_FLOAT, GL_FALSE, 12}});
    plain.vao = vertices.vao;
    gm::detail::gl_device_if_started()->cache().invalidate();

    if (trace) {
        // after a run of each side, so that neither shows first-use work
        const auto bind_samplers = [&](bool on) {
            // Binding 0 detaches the sampler object, so the unit no longer uses the plain side's
            // filters and wrapping.
            for (std::size_t k = 0; k < plain.samplers.size(); ++k)
                glBindSampler(static_cast<GLuint>(k), on ? plain.samplers[k] : 0);
        };
        run_ours({&a, &b}, format, vb);
        bind_samplers(true);
        run_plain(plain);
        bind_samplers(false);
        gm::detail::gl_device_if_started()->cache().invalidate();
        // The invalidation just above makes the next run set its state afresh; this unlogged run
        // absorbs that, keeping it out of the four draws logged below.
        run_ours({&a, &b}, format, vb);
        bench::install_gl_call_log();
        bench::GlCallLog& log = bench::gl_call_log();
        log.on = true;
        run_ours({&a, &b}, format, vb, 4);
        // Both sides write to one log, so this index divides it: calls before it are the engine's,
        // and those from it on are the plain side's, starting with its sampler bindings.
        const std::size_t oursEnd = log.calls.size();
        bind_samplers(true);
        run_plain(plain, 4);
        log.on = false;
        bench::print_gl_calls("apply + submit, four draws:", 0, oursEnd);
        bench::print_gl_calls("plain OpenGL, four draws (its samplers bound first):", oursEnd, log.calls.size());
        bind_samplers(false);
    }

    if (!trace) {
        // the process's voluntary context switches inside each side's runs: a
        // draw that makes the driver wait for its rasterizer threads shows here
        long oursWaits = 0, plainWaits = 0;
        const bench::SideBySide result = bench::alternate_rounds(
            warmup_rounds, rounds,
            [&] {
                const long before = bench::voluntary_switches();
                const double seconds = bench::gl_seconds([&] { run_ours({&a, &b}, format, vb); });
                oursWaits += bench::voluntary_switches() - before;
                return seconds;
            },
            [&] {
                // The samplers are bound before the clock starts and unbound after it stops, so
                // the plain side's time covers run_plain alone.
                for (std::size_t k = 0; k < plain.samplers.size(); ++k)
                    glBindSampler(static_cast<GLuint>(k), plain.samplers[k]);
                const long before = bench::voluntary_switches();
                const double seconds = bench::gl_seconds([&] { run_plain(plain); });
                plainWaits += bench::voluntary_switches() - before;
                for (std::size_t k = 0; k < plain.samplers.size(); ++k) glBindSampler(static_cast<GLuint>(k), 0);
                // the engine's cache must not trust bindings made behind its back
                gm::detail::gl_device_if_started()->cache().invalidate();
                return seconds;
            });
        std::printf("%d draws a run alternating two materials, medians of %d rounds (after %d warm-up rounds)\n", draws,
                    rounds, warmup_rounds);
        bench::print_side("apply + submit:", result.ours, draws);
        bench::print_side("plain OpenGL:", result.peer, draws);
        bench::print_ratio(result, 1.3);
        // The wait totals include the warm-up rounds, so the divisor must too: by default 3 + 31 =
        // 34 runs, or 340,000 draws a side.
        const double runs = warmup_rounds + rounds;
        std::printf("voluntary context switches a draw: %.3f ours, %.3f plain\n", oursWaits / runs / draws,
                    plainWaits / runs / draws);
    }
    // The plain side's objects are deleted while the context still exists, before gpu_shutdown.
    glDeleteSamplers(static_cast<GLsizei>(plain.samplers.size()), plain.samplers.data());
    glDeleteTextures(static_cast<GLsizei>(plain.pbr.size()), plain.pbr.data());
    glDeleteTextures(1, &plain.materials[0].base);
    glDeleteTextures(1, &plain.materials[1].base);
    bench::delete_plain_vertex_array(vertices);

    // The surface is released as the target before it is freed.
    gm::surface_reset_target();
    gm::surface_free(surface);
    gm::vertex_delete_buffer(vb);
    qirno_shutdown();
    gm::gpu_shutdown();
    // A missed ratio is only printed; it does not change the exit status.
    return 0;
}
