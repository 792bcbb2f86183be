/*
 * Runs the engine's drawing on OpenGL 4.5, mostly through direct state access calls that name the
 * object they change. Pools map the engine's ids to GL objects, and binds go through the cache. A
 * draw takes three steps in order: apply_state sends the fixed-function settings and remembers the
 * rest, bind picks target, program, uniforms, samplers and textures, and draw selects the vertex
 * array and issues the call. Uniforms and samplers wait until bind because they depend on the
 * program. Revisions, keys and remembered ids let a repeated draw skip nearly all of this, so code
 * that deletes an object must also clear what remembers it.
 */
#include "engine/gpu/backend/gl_device.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/core/error.hpp"
#include "engine/gpu/backend/colour_bits.hpp"
#include "engine/gpu/draw_pipeline.hpp"
#include "engine/gpu/graphics_state.hpp"
#include "engine/gpu/recording_device.hpp"

namespace gm::detail {
namespace {

GLenum gl_mode(Primitive primitive) {
    switch (primitive) {
    case Primitive::Points: return GL_POINTS;
    case Primitive::Lines: return GL_LINES;
    case Primitive::LineStrip: return GL_LINE_STRIP;
    case Primitive::Triangles: return GL_TRIANGLES;
    case Primitive::TriangleStrip: return GL_TRIANGLE_STRIP;
    default: return GL_TRIANGLE_FAN;
    }
}

void set_default_vertex_inputs() {
    // Inputs a format does not feed read these constants: colours white,
    // everything else zero with w = 1.
    GLint count = 16;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &count);
    for (GLint i = 0; i < count; ++i) glVertexAttrib4f(static_cast<GLuint>(i), 0.0f, 0.0f, 0.0f, 1.0f);
}

} // namespace

// The version check comes first because the calls below, such as glClipControl and the glCreate
// family, exist only from OpenGL 4.5 on. epoxy reports 4.5 as 45.
GlDevice::GlDevice(int width, int height) {
    if (epoxy_gl_version() < 45)
        throw Error("the driver gives OpenGL " + std::to_string(epoxy_gl_version()));
    // Depth runs 0 to 1 as in Direct3D. Row 0 of every target (the first row
    // in memory, texture v = 0) is the top of the picture, and clip y = -1
    // lands on it: the engine's 2D views and the library's cameras (which
    // negate the vertical scale) rely on that.
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glDisable(GL_DITHER);
    // Colours are written as they are, with no linear to sRGB conversion on the way into a target.
    glDisable(GL_FRAMEBUFFER_SRGB);
    set_default_vertex_inputs();
    // a target is a texture and a renderbuffer: both must take the size
    GLint texture_size = 0, renderbuffer_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture_size);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer_size);
    // With limits of 16384 for textures and 8192 for renderbuffers the result is 8192.
    max_texture_size_ = std::min(texture_size, renderbuffer_size);
    // asked once: each query walks the driver's whole extension list
    anisotropic_filtering_ = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                             epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
    // llvmpipe's anisotropic sampling (seen in Mesa 22.3.6) can spin on one
    // draw for good after minutes of play, so there every sampler keeps the
    // driver's default anisotropy of 1.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer && std::strstr(renderer, "llvmpipe"))
        anisotropic_filtering_ = false;
    back_width_ = width;
    back_height_ = height;
    make_target(width, height, back_);
    const unsigned char white[4] = {255, 255, 255, 255};
    glCreateTextures(GL_TEXTURE_2D, 1, &white_);
    glTextureStorage2D(white_, 1, GL_RGBA8, 1, 1);
    glTextureSubImage2D(white_, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glCreateSamplers(gpu_texture_stages, samplers_.data());
}

GlDevice::~GlDevice() {
    // Targets go before textures: destroy_target also takes the target's colour texture out of
    // textures_, so the next loop does not delete the same GL name a second time. The back buffer
    // is in no pool and is deleted by itself at the end.
    for (const std::int64_t id : targets_.ids()) destroy_target(GpuTargetId(id));
    textures_.for_each([](std::int64_t, Texture& t) { glDeleteTextures(1, &t.gl); });
    buffers_.for_each([](std::int64_t, Buffer& b) {
        glDeleteVertexArrays(1, &b.vao);
        glDeleteBuffers(1, &b.vbo);
    });
    programs_.for_each([](std::int64_t, GlProgram& p) { delete_program(p); });
    glDeleteSamplers(gpu_texture_stages, samplers_.data());
    glDeleteTextures(1, &white_);
    delete_target(back_);
}

// Builds the vertex buffer together with a vertex array that describes its layout. The array
// refers to the buffer by name, so update_buffer can give the buffer new storage later without
// touching the array.
GpuBufferId GlDevice::create_buffer(const VertexLayoutDesc& layout, std::size_t capacity) {
    Buffer b;
    glCreateBuffers(1, &b.vbo);
    // A capacity of 0 leaves the buffer without storage until the first update_buffer.
    if (capacity > 0) {
        glNamedBufferData(b.vbo, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
        b.capacity = capacity;
    }
    glCreateVertexArrays(1, &b.vao);
    for (const VertexInput& in : layout.inputs) {
        const auto location = static_cast<GLuint>(in.location);
        glVertexArrayAttribFormat(b.vao, location, in.components, in.is_byte ? GL_UNSIGNED_BYTE : GL_FLOAT,
                                  in.normalized ? GL_TRUE : GL_FALSE, static_cast<GLuint>(in.offset));
        // The inputs are interleaved in one buffer, so they share binding 0 and differ only in
        // their offset; the stride is set once for the binding.
        glVertexArrayAttribBinding(b.vao, location, 0);
        glEnableVertexArrayAttrib(b.vao, location);
    }
    glVertexArrayVertexBuffer(b.vao, 0, b.vbo, 0, static_cast<GLsizei>(layout.stride));
    return GpuBufferId(buffers_.add(b));
}

// Writes vertex bytes in one of three ways. Static replaces the whole storage with exactly these
// bytes, and the offset plays no part. Orphan takes fresh storage and then writes at the offset.
// Otherwise the bytes go into the existing storage, which is replaced by a larger one when they do
// not fit.
void GlDevice::update_buffer(GpuBufferId buffer, std::size_t offset, std::span<const std::uint8_t> bytes,
                             BufferWrite how) {
    Buffer& b = buffers_.get(buffer.id, "update_buffer");
    const auto size = static_cast<GLsizeiptr>(bytes.size());
    if (how == BufferWrite::Static) {
        glNamedBufferData(b.vbo, size, bytes.data(), GL_STATIC_DRAW);
        b.capacity = bytes.size();
        return;
    }
    const std::size_t end = offset + bytes.size();
    if (how == BufferWrite::Orphan) {
        // Asking for storage again, even at the same size, lets the driver hand out new memory
        // while earlier draws still read the old, so the write need not wait for them.
        b.capacity = std::max(end, b.capacity);
        glNamedBufferData(b.vbo, static_cast<GLsizeiptr>(b.capacity), nullptr, GL_STREAM_DRAW);
    } else if (end > b.capacity) {
        // new storage: what was written before the offset is not kept
        b.capacity = std::max(end, b.capacity * 2);
        glNamedBufferData(b.vbo, static_cast<GLsizeiptr>(b.capacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glNamedBufferSubData(b.vbo, static_cast<GLintptr>(offset), size, bytes.data());
}

void GlDevice::destroy_buffer(GpuBufferId buffer) {
    if (Buffer* b = buffers_.find(buffer.id)) {
        if (drawn_buffer_ == buffer)
            drawn_vao_ = ~0u;
        cache_.forget_vertex_array(b->vao);
        glDeleteVertexArrays(1, &b->vao);
        glDeleteBuffers(1, &b->vbo);
        buffers_.erase(buffer.id);
    }
}

// The storage is immutable: size and level count are fixed here, and the pixels are undefined
// until upload_texture fills them.
GpuTextureId GlDevice::create_texture(int width, int height, int levels) {
    GLuint gl = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &gl);
    glTextureStorage2D(gl, levels, GL_RGBA8, width, height);
    return GpuTextureId(textures_.add(Texture{gl, width, height, levels}));
}

// Takes tightly packed RGBA rows for the whole of level 0, width * height * 4 bytes. The smaller
// levels are derived from it on the GPU, so a new upload renews them too.
void GlDevice::upload_texture(GpuTextureId texture, const std::uint8_t* rgba) {
    const Texture& t = textures_.get(texture.id, "upload_texture");
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // row 0 of the image is the top, which is where v = 0 samples
    glTextureSubImage2D(t.gl, 0, 0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    if (t.levels > 1)
        glGenerateTextureMipmap(t.gl);
}

void GlDevice::destroy_texture(GpuTextureId texture) {
    if (Texture* t = textures_.find(texture.id)) {
        cache_.forget_texture(t->gl);
        glDeleteTextures(1, &t->gl);
        textures_.erase(texture.id);
    }
}

// Makes the colour texture, the depth and stencil renderbuffer and the framebuffer that joins
// them. On failure it throws with the target emptied.
void GlDevice::make_target(int width, int height, Target& t) {
    glCreateTextures(GL_TEXTURE_2D, 1, &t.colour);
    glTextureStorage2D(t.colour, 1, GL_RGBA8, width, height);
    glTextureParameteri(t.colour, GL_TEXTURE_MAX_LEVEL, 0);
    glCreateRenderbuffers(1, &t.depth);
    glNamedRenderbufferStorage(t.depth, GL_DEPTH24_STENCIL8, width, height);
    if (!t.framebuffer)
        glCreateFramebuffers(1, &t.framebuffer);
    glNamedFramebufferTexture(t.framebuffer, GL_COLOR_ATTACHMENT0, t.colour, 0);
    glNamedFramebufferRenderbuffer(t.framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    const GLenum status = glCheckNamedFramebufferStatus(t.framebuffer, GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // The pieces made so far are freed before the throw, as the caller has not stored the
        // target in a pool yet.
        delete_target(t);
        throw Error("render target " + std::to_string(width) + "x" + std::to_string(height) +
                    " is incomplete (status " + std::to_string(status) + ")");
    }
}

// Frees what the target holds and resets it to empty. Names that are 0 are skipped, so a second
// call on the same target does nothing.
void GlDevice::delete_target(Target& t) {
    // GL falls back to framebuffer 0 when the bound one is deleted. Binding 0 through the cache
    // first keeps its record true, even if a later framebuffer gets the same name.
    if (cache_.framebuffer() == t.framebuffer)
        cache_.bind_framebuffer(0);
    if (t.framebuffer)
        glDeleteFramebuffers(1, &t.framebuffer);
    if (t.colour) {
        cache_.forget_texture(t.colour);
        glDeleteTextures(1, &t.colour);
    }
    if (t.depth)
        glDeleteRenderbuffers(1, &t.depth);
    t = Target{};
}

// The colour texture also enters textures_, so a draw can sample a target like any other texture.
// Both entries hold the same GL name, and the target is the one that frees it in destroy_target.
GpuTargetId GlDevice::create_target(int width, int height, GpuTextureId& colour) {
    Target t;
    make_target(width, height, t);
    t.colour_id = GpuTextureId(textures_.add(Texture{t.colour, width, height, 1}));
    colour = t.colour_id;
    return GpuTargetId(targets_.add(t));
}

void GlDevice::destroy_target(GpuTargetId target) {
    Target* t = targets_.find(target.id);
    if (!t)
        return;
    if (bound_target_ == target)
        bound_framebuffer_ = ~0u;
    // This removes only the pool's entry; delete_target then deletes the GL texture itself. After
    // it, a draw that still names the colour id finds nothing and gets white.
    textures_.erase(t->colour_id.id);
    delete_target(*t);
    targets_.erase(target.id);
}

// The old picture is lost: the back buffer is rebuilt from nothing, and its contents are undefined
// until the next clear or draw.
void GlDevice::resize_back_buffer(int width, int height) {
    bound_framebuffer_ = ~0u;
    delete_target(back_);
    make_target(width, height, back_);
    back_width_ = width;
    back_height_ = height;
}

// A build failure is no exception here: the caller gets an empty id and the reason in the log. On
// success the log is cleared, so text from an earlier attempt does not linger.
GpuProgramId GlDevice::create_program(const std::string& vertex_source, const std::string& fragment_source,
                                      std::string& log) {
    GlProgram p = build_program(vertex_source, fragment_source);
    if (!p.compiled) {
        log = p.log;
        return GpuProgramId{};
    }
    log.clear();
    return GpuProgramId(programs_.add(std::move(p)));
}

void GlDevice::destroy_program(GpuProgramId program) {
    if (GlProgram* p = programs_.find(program.id)) {
        // GL puts off deleting a program that is in use, so it is released first; the cache then
        // no longer holds a name that GL may give out again.
        if (cache_.program() == p->id)
            cache_.use_program(0);
        // bound_program_ points into the pool, so it must be dropped before erase ends the item's
        // life.
        if (bound_program_ == p) {
            bound_program_id_ = GpuProgramId{};
            bound_program_ = nullptr;
        }
        delete_program(*p);
        programs_.erase(program.id);
    }
}

int GlDevice::find_uniform(GpuProgramId program, const std::string& name) {
    GlProgram* p = programs_.find(program.id);
    // The qualifier is needed: inside the class, the plain name would find this member and not the
    // free function.
    return p ? detail::find_uniform(*p, name) : -1;
}

int GlDevice::sampler_stage(GpuProgramId program, const std::string& name) {
    const GlProgram* p = programs_.find(program.id);
    if (!p)
        return -1;
    const auto it = p->sampler_units.find(name);
    return it == p->sampler_units.end() ? -1 : it->second;
}

// Uploads to the program whether or not it is the current one, and tells upload_uniform which case
// holds. An unknown program is ignored. The name is filled in only when the caller asked for it
// and the list of sent values is not empty after the upload.
void GlDevice::set_uniform(GpuProgramId program, int location, std::span<const double> values, bool as_array,
                           std::vector<double>* sent, std::string* name) {
    GlProgram* p = program_of(program);
    if (!p)
        return;
    upload_uniform(*p, location, values.data(), values.size(), as_array, sent, cache_.program() == p->id);
    if (name && sent && !sent->empty())
        *name = p->uniforms.at(location).name;
}

void GlDevice::set_uniform_element(GpuProgramId program, int location, const double* values, std::size_t count) {
    if (GlProgram* p = program_of(program))
        upload_uniform_element(*p, location, values, count, cache_.program() == p->id);
}

// Keeps a pointer to the state, not a copy, so the object must stay alive while draws follow.
// Alpha test, fog and samplers are read from it later, in bind, once the program is known.
void GlDevice::apply_state(const GpuState& state, std::uint64_t revision, std::uint64_t sampler_revision) {
    cache_.apply(state, revision);
    state_ = &state;
    state_revision_ = revision;
    sampler_revision_ = sampler_revision;
}

namespace {

// A stage's sampler as the GL parameters that carry it.
struct SamplerParameters {
    GLint min_filter, mag_filter, wrap;
    float lod_bias, min_lod, max_lod, anisotropy;
};

// GL folds the texture filter and the mipmap filter into one minifying mode. With filter on, mips
// on, tf_anisotropic and max_aniso 16 the result is GL_LINEAR_MIPMAP_LINEAR with anisotropy 16;
// with mips off it is GL_LINEAR and 1, whatever the mipmap filter says.
SamplerParameters sampler_parameters(const GpuSamplerState& s) {
    const bool mips = s.mip_enable == mip_on;
    const bool linear_mips = s.mip_filter != tf_point;
    GLenum min = s.filter ? GL_LINEAR : GL_NEAREST;
    if (mips)
        min = s.filter ? (linear_mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                       : (linear_mips ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
    return {static_cast<GLint>(min),
            s.filter ? GL_LINEAR : GL_NEAREST,
            s.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE,
            static_cast<float>(s.mip_bias),
            static_cast<float>(s.min_mip),
            static_cast<float>(s.max_mip),
            (mips && s.mip_filter == tf_anisotropic) ? static_cast<float>(s.max_aniso) : 1.0f};
}

} // namespace

// Brings the sampler objects of the given stages up to the current state; bit k stands for stage
// k. Does nothing before the first apply_state.
void GlDevice::flush_samplers(std::uint32_t stages) {
    if (!state_)
        return;
    // A new revision makes the stages due again, though the comparison below may still find that
    // one of them needs no call.
    if (samplers_revision_ != sampler_revision_) {
        samplers_revision_ = sampler_revision_;
        samplers_current_ = 0;
    }
    // Only the stages the program samples: a parameter sent to a sampler
    // that no draw reads still costs the driver the call and its checks,
    // and a material sets all the stages at once.
    constexpr std::uint32_t all = (std::uint32_t{1} << gpu_texture_stages) - 1;
    // With stages 0b101 and stage 0 already current, 0b100 is left: countr_zero gives stage 2, and
    // clearing the lowest set bit ends the loop.
    std::uint32_t due = stages & all & ~samplers_current_;
    if (due == 0)
        return;
    samplers_current_ |= due;
    const auto& wanted = state_->samplers;
    for (; due != 0; due &= due - 1) {
        const auto i = static_cast<std::size_t>(std::countr_zero(due));
        // A stage that was never sent holds GL's own defaults, not those of samplers_sent_, so its
        // parameters go out without comparison.
        const bool known = samplers_valid_[i];
        if (known && samplers_sent_[i] == wanted[i])
            continue;
        // Only the parameters that differ from the ones the sampler holds
        // go to the driver: each one sent is a state change it validates.
        const SamplerParameters to = sampler_parameters(wanted[i]);
        const SamplerParameters from = sampler_parameters(samplers_sent_[i]);
        const GLuint sampler = samplers_[i];
        if (!known || to.min_filter != from.min_filter)
            glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, to.min_filter);
        if (!known || to.mag_filter != from.mag_filter)
            glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, to.mag_filter);
        if (!known || to.wrap != from.wrap) {
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, to.wrap);
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, to.wrap);
        }
        if (!known || to.lod_bias != from.lod_bias)
            glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, to.lod_bias);
        if (!known || to.min_lod != from.min_lod)
            glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, to.min_lod);
        if (!known || to.max_lod != from.max_lod)
            glSamplerParameterf(sampler, GL_TEXTURE_MAX_LOD, to.max_lod);
        // The parameter exists only with one of the anisotropy extensions; sending it without them
        // would raise a GL error.
        if (anisotropic_filtering_ && (!known || to.anisotropy != from.anisotropy))
            glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, to.anisotropy);
        samplers_sent_[i] = wanted[i];
        samplers_valid_[i] = true;
    }
}

// gm_Matrices, uploaded only when they changed since this program's last upload.
void GlDevice::feed_matrices(GlProgram& p, const MatrixFeed& feed) {
    // A negative location means the program has no use for the matrices.
    if (p.engine.matrices < 0 || p.sent.matrices_version == feed.version)
        return;
    // bind has just made the program current: the plain call skips the
    // driver's look-up of the program by name
    if (cache_.program() == p.id)
        glUniformMatrix4fv(p.engine.matrices, 5, GL_FALSE, feed.matrices.data());
    else
        glProgramUniformMatrix4fv(p.id, p.engine.matrices, 5, GL_FALSE, feed.matrices.data());
    p.sent.matrices_version = feed.version;
}

// Alpha test and fog, looked at again only when the GPU state changed since
// this program's last draw.
void GlDevice::feed_state_uniforms(GlProgram& p) {
    if (p.sent.state_revision == state_revision_ || !state_)
        return;
    // Revision 0 marks a program that was never fed. Its remembered values are then no record of
    // what GL holds, so the comparison below must not skip the upload.
    const bool first = p.sent.state_revision == 0;
    p.sent.state_revision = state_revision_;
    const EngineUniforms& u = p.engine;
    const GpuState& s = *state_;
    const double range = s.fog_end - s.fog_start;
    // The values as the shader takes them. An alphatest_ref of 128 becomes about 0.502, and fog
    // from 100 to 300 gives a reciprocal range of 0.005. Equal start and end give infinity in
    // place of a division by zero. The fog colour has red in its lowest byte: bits 0x0080FF give
    // 1.0, 0.502 and 0.0.
    const std::array<float, 8> fixed{
        float(s.alphatest_enable),
        float(s.alphatest_ref / 255.0),
        float(s.fog_enable),
        float(s.fog_start),
        range == 0.0 ? INFINITY : float(1.0 / range),
        float(colour_bits(s.fog_colour) & 0xFF) / 255.0f,
        float((colour_bits(s.fog_colour) >> 8) & 0xFF) / 255.0f,
        float((colour_bits(s.fog_colour) >> 16) & 0xFF) / 255.0f,
    };
    // A new revision often comes from a setting that is not among these, such as blending; then
    // nothing needs to be sent.
    if (!first && fixed == p.sent.fixed)
        return;
    if (u.alpha_test_enabled >= 0)
        glProgramUniform1i(p.id, u.alpha_test_enabled, int(fixed[0]));
    if (u.alpha_ref >= 0)
        glProgramUniform1f(p.id, u.alpha_ref, fixed[1]);
    if (u.fog_vs_enabled >= 0)
        glProgramUniform1i(p.id, u.fog_vs_enabled, int(fixed[2]));
    if (u.fog_ps_enabled >= 0)
        glProgramUniform1i(p.id, u.fog_ps_enabled, int(fixed[2]));
    if (u.fog_start >= 0)
        glProgramUniform1f(p.id, u.fog_start, fixed[3]);
    if (u.fog_rcp_range >= 0)
        glProgramUniform1f(p.id, u.fog_rcp_range, fixed[4]);
    if (u.fog_colour >= 0)
        glProgramUniform4f(p.id, u.fog_colour, fixed[5], fixed[6], fixed[7], 1.0f);
    p.sent.fixed = fixed;
}

// Samplers and textures are checked apart, since a change of sampler state leaves the bound
// textures valid, and the other way round.
void GlDevice::bind_textures(const DrawBindings& b, std::uint32_t sampled) {
    if (samplers_revision_ != sampler_revision_ || (sampled & ~samplers_current_) != 0)
        flush_samplers(sampled);
    if (textures_key_ == b.textures_key && textures_generation_ == cache_.generation())
        return;
    textures_key_ = b.textures_key;
    textures_generation_ = cache_.generation();
    // Binds every stage and not just the sampled ones: the key stands for the whole list, so a
    // later program that samples other stages under the same key relies on them being in place.
    for (int i = 0; i < gpu_texture_stages; ++i) {
        const Texture* t = b.textures ? textures_.find((*b.textures)[static_cast<std::size_t>(i)].id) : nullptr;
        cache_.bind_texture(i, t ? t->gl : white_);
        cache_.bind_sampler(i, samplers_[static_cast<std::size_t>(i)]);
    }
}

// Answers from the last bind when the id matches and so saves the pool look-up in a loop of draws.
// Returns null for an unknown program.
GlProgram* GlDevice::program_of(GpuProgramId program) {
    if (program == bound_program_id_ && bound_program_)
        return bound_program_;
    return programs_.find(program.id);
}

// A target that no longer exists falls back to the back buffer, just like no target at all.
GLuint GlDevice::framebuffer_of(GpuTargetId target) const {
    if (target.is_none())
        return back_.framebuffer;
    const Target* t = targets_.find(target.id);
    return t ? t->framebuffer : back_.framebuffer;
}

// Sets up what the next draw reads, in an order that matters: the program becomes current before
// the matrices are fed, so they can take the cheaper call. apply_state must come earlier, because
// the uniforms and samplers here are taken from the state it stored.
void GlDevice::bind(const DrawBindings& b) {
    // The same target alone is not enough to skip this: clear, read_pixels and present bind
    // framebuffers of their own through the cache, and the second comparison notices that.
    if (b.target != bound_target_ || cache_.framebuffer() != bound_framebuffer_) {
        bound_framebuffer_ = framebuffer_of(b.target);
        bound_target_ = b.target;
        cache_.bind_framebuffer(bound_framebuffer_);
    }
    cache_.viewport(0, 0, b.width, b.height);
    GlProgram* p = program_of(b.program);
    if (!p)
        return;
    bound_program_id_ = b.program;
    bound_program_ = p;
    cache_.use_program(p->id);
    if (b.matrices)
        feed_matrices(*p, *b.matrices);
    // each checked here first: a draw that changes neither, the usual one,
    // makes no call for them
    if (p->sent.state_revision != state_revision_)
        feed_state_uniforms(*p);
    if (samplers_revision_ != sampler_revision_ || (p->sampler_stages & ~samplers_current_) != 0 ||
        textures_key_ != b.textures_key || textures_generation_ != cache_.generation())
        bind_textures(b, p->sampler_stages);
}

// Issues the draw with the target, program and textures of the last bind. First and count are in
// vertices and must fit GL's 32-bit integers. A buffer that is not in the pool draws nothing.
void GlDevice::draw(Primitive primitive, GpuBufferId buffer, std::int64_t first, std::int64_t count) {
    if (buffer != drawn_buffer_ || cache_.vertex_array() != drawn_vao_) {
        const Buffer* b = buffers_.find(buffer.id);
        if (!b)
            return;
        cache_.bind_vertex_array(b->vao);
        drawn_buffer_ = buffer;
        drawn_vao_ = b->vao;
    }
    glDrawArrays(gl_mode(primitive), static_cast<GLint>(first), static_cast<GLsizei>(count));
}

void GlDevice::clear(GpuTargetId target, const std::array<float, 4>& rgba, float depth) {
    const GLuint framebuffer = framebuffer_of(target);
    cache_.bind_framebuffer(framebuffer);
    // GL applies the write masks to clears as well, so a draw state with, say, depth writes off
    // would leave the old depth in place. The next apply_state puts the masks back.
    cache_.open_masks_for_clear();
    glClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, rgba.data());
    // Depth and stencil share one renderbuffer and are cleared together, the stencil to 0.
    glClearNamedFramebufferfi(framebuffer, GL_DEPTH_STENCIL, 0, depth, 0);
}

// Copies a rectangle as tightly packed RGBA, so `out` must hold width * height * 4 bytes: 16384
// for 64 x 64. y counts from the top of the picture, and no flip is needed because targets store
// the top row first.
void GlDevice::read_pixels(GpuTargetId target, int x, int y, int width, int height, std::uint8_t* out) {
    const GLuint framebuffer = framebuffer_of(target);
    // Row 0 in memory is the top row of the picture.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glNamedFramebufferReadBuffer(framebuffer, GL_COLOR_ATTACHMENT0);
    cache_.bind_framebuffer(framebuffer);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
}

// Copies the back buffer into the window's framebuffer; swapping the window's buffers is not done
// here. The window stays bound afterwards, which makes the next bind select its target again.
void GlDevice::present() {
    cache_.bind_framebuffer(0);
    // row 0 of the back buffer is the top: flip it into GL's bottom-up window
    glBlitNamedFramebuffer(back_.framebuffer, 0, 0, 0, back_width_, back_height_, 0, back_height_, back_width_, 0,
                           GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

GLuint GlDevice::program_name(GpuProgramId program) const {
    const GlProgram* p = programs_.find(program.id);
    return p ? p->id : 0;
}

// Looks through one recording device at most. A null device passes through both casts as null, so
// the result is also null when no device has started.
GlDevice* gl_device_if_started() {
    Device* device = gpu_device_if_started();
    if (auto* recording = dynamic_cast<RecordingDevice*>(device))
        device = recording->inner();
    return dynamic_cast<GlDevice*>(device);
}

// Gives 0, GL's name for no program, when there is no GL device or the shader's program is not in
// its pool.
unsigned shader_gl_program(Shader shader) {
    GlDevice* device = gl_device_if_started();
    return device ? device->program_name(shader_device_program(shader)) : 0;
}

} // namespace gm::detail
