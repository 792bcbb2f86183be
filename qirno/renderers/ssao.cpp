/*
 * Computes ambient occlusion in screen space, and builds the noise sprite and the sample kernel
 * for it. The draw takes both from the renderers' state, so they must be stored there before it is
 * called. Shader handles are fetched into the same state at the first draw and reused afterwards.
 * One draw runs three passes: occlusion from depth, then two blurs in which the result surface and
 * the work surface swap roles. Scope objects give back the shader, the target and the GPU state,
 * also when something throws.
 */
#include "qirno/renderers/ssao.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/render/gpu_default_state.hpp"
#include "qirno/renderers/renderers_state.hpp"

#include "engine/core/math.hpp"
#include "engine/core/matrix.hpp"
#include "engine/game/random.hpp"
#include "engine/gpu/camera.hpp"
#include "engine/gpu/draw.hpp"
#include "engine/gpu/gpu_scopes.hpp"
#include "engine/gpu/gpu_state.hpp"
#include "engine/gpu/shader.hpp"
#include "engine/gpu/texture.hpp"

#include <cstdint>
#include <string>

namespace {

// Shader asset indices of the game data.
const gm::Shader ssao_shader{12};
const gm::Shader blur_shader{0};
// The noise sprite's side, which the noise scale counts tiles of.
constexpr double noise_size = 4;

// The builders draw no random number; they still leave the generator
// seeded exactly as they found it.
class SeedKeeper {
public:
    // The initialiser reads the seed before the body reseeds, so the destructor can put the
    // caller's seed back, also when a builder throws.
    SeedKeeper() : seed_(gm::random_get_seed()) { gm::randomize(); }
    ~SeedKeeper() { gm::random_set_seed(seed_); }
    SeedKeeper(const SeedKeeper&) = delete;
    SeedKeeper& operator=(const SeedKeeper&) = delete;

private:
    std::uint32_t seed_;
};

void look_up(qirno::detail::SsaoHandles& h) {
    h.texNoise = gm::shader_get_sampler_index(ssao_shader, "u_texNoise");
    h.texel = gm::shader_get_uniform(ssao_shader, "u_vTexel");
    h.clipFar = gm::shader_get_uniform(ssao_shader, "u_fClipFar");
    h.tanAspect = gm::shader_get_uniform(ssao_shader, "u_vTanAspect");
    h.sampleKernel = gm::shader_get_uniform(ssao_shader, "u_vSampleKernel");
    h.radius = gm::shader_get_uniform(ssao_shader, "u_fRadius");
    h.power = gm::shader_get_uniform(ssao_shader, "u_fPower");
    h.noiseScale = gm::shader_get_uniform(ssao_shader, "u_vNoiseScale");
    h.angleBias = gm::shader_get_uniform(ssao_shader, "u_fAngleBias");
    h.depthRange = gm::shader_get_uniform(ssao_shader, "u_fDepthRange");
    h.blurTexel = gm::shader_get_uniform(blur_shader, "u_vTexel");
    h.blurTexDepth = gm::shader_get_sampler_index(blur_shader, "u_texDepth");
    h.blurClipFar = gm::shader_get_uniform(blur_shader, "u_fClipFar");
    // Set last, so that a lookup that throws is tried again at the next draw.
    h.lookedUp = true;
}

// The quads draw the same whatever state the caller's last material left:
// no blending, culling or depth test, every channel written.
void set_plain_state() {
    // Replaces the whole state, so it has to come before the single settings below, which would
    // otherwise be lost.
    gm::gpu_set_state(qirno_gpu_get_default_state());
    gm::gpu_set_blendenable(false);
    gm::gpu_set_cullmode(gm::cull_noculling);
    gm::gpu_set_ztestenable(false);
    gm::gpu_set_zwriteenable(false);
    gm::gpu_set_alphatestenable(false);
    gm::gpu_set_colourwriteenable(true, true, true, true);
}

// Blurs along one axis: the caller passes zero for one of texelX and texelY and the size of a
// texel for the other. Target and source must be different surfaces, since the shader reads one
// while it writes the other.
void blur_pass(const qirno::detail::SsaoHandles& h, gm::Surface target, gm::Surface source, gm::Surface depth,
               gm::Camera camera, double texelX, double texelY, double zfar) {
    const gm::SurfaceTargetScope drawTo(target);
    // Applied after the target is set, because setting a target brings its own view and
    // projection.
    gm::camera_apply(camera);
    gm::draw_clear(gm::c_black);
    const gm::ShaderScope program(blur_shader);
    gm::shader_set_uniform_f(h.blurTexel, texelX, texelY);
    gm::shader_set_uniform_f(h.blurClipFar, zfar);
    gm::texture_set_stage(h.blurTexDepth, gm::surface_get_texture(depth));
    // Packed depth has to be read texel by texel: a linear mix of packed channels does not unpack
    // to a depth in between. This overrides, for the depth stage, the linear filter that the draw
    // turns on for the occlusion.
    gm::gpu_set_tex_filter_ext(h.blurTexDepth, false);
    gm::draw_surface(source, 0, 0);
}

// Both builders divide by the size, and a negative one would wrap to a huge unsigned length for
// the kernel.
void check_size(int size, const char* table) {
    if (size < 1)
        throw QIRNO_Exception(std::string("The ambient occlusion's ") + table + " needs a size of at least 1, not " +
                              std::to_string(size) + "!");
}

} // namespace

namespace qirno::detail {

// The pixels are written straight into the sprite rather than drawn as
// points into a surface: the same bytes, and no GPU context needed at
// start-up.
gm::Sprite qirno_ssao_make_noise(int size) {
    check_size(size, "noise");
    const SeedKeeper seed;
    gm::detail::SpriteImage image;
    image.width = size;
    image.height = size;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4, 0);
    // For size 4 the 16 texels are 11.25 degrees apart, from 0 to 168.75; the end point of 180 is
    // left out.
    const double step = 180.0 / (size * size);
    double angle = 0;
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y) {
            // Rows follow one another in memory while the angle runs down the columns: with size
            // 4, the texel at x = 1, y = 0 gets the fifth angle, 45 degrees, but its bytes start
            // at 4.
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * size + x) * 4];
            // Maps -1..1 to 0..255 and cuts off the fraction, so angle 0 gives red 255 and green
            // 127.
            p[0] = static_cast<std::uint8_t>((gm::dcos(angle) * 0.5 + 0.5) * 255);
            p[1] = static_cast<std::uint8_t>((gm::dsin(angle) * 0.5 + 0.5) * 255);
            p[2] = 0;
            p[3] = 255;
            angle += step;
        }
    image.frames.push_back(std::move(pixels));
    return gm::detail::sprite_create(std::move(image));
}

std::vector<double> qirno_ssao_create_kernel(int size) {
    check_size(size, "kernel");
    const SeedKeeper seed;
    std::vector<double> kernel(static_cast<std::size_t>(size) * 2, 0.0);
    const double step = 360.0 / size;
    double angle = 0;
    // Filled from the last pair to the first: size 4 gives (1, 0), (0, -0.75), (-0.5, 0) and (0,
    // 0.25) in that order, so the shortest offset comes first in memory.
    for (int i = size - 1; i >= 0; --i) {
        const double length = (i + 1.0) / size;
        kernel[2 * i] = length * gm::dcos(angle);
        kernel[2 * i + 1] = -length * gm::dsin(angle);
        angle += step;
    }
    return kernel;
}

} // namespace qirno::detail

void qirno_ssao_draw(double radius, double power, double angleBias, double depthRange, gm::Surface ssao,
                     gm::Surface work, gm::Surface depth, const std::vector<double>& projection, double zfar) {
    qirno::detail::RenderersState& state = qirno::detail::renderers_state();
    qirno::detail::SsaoHandles& h = state.ssaoHandles;
    if (!h.lookedUp)
        look_up(h);
    // Refused before the camera is made or any state is changed.
    if (projection.size() != 16)
        throw QIRNO_Exception("The projection matrix must have 16 elements, not " + std::to_string(projection.size()) +
                              "!");
    // Inverts the projection's two scales: elements of 1 and 2 give 1 and -0.5. Neither may be
    // zero.
    const std::vector<double> tanAspect{1.0 / projection[0], -1.0 / projection[5]};
    const double width = gm::surface_get_width(ssao);
    const double height = gm::surface_get_height(ssao);

    // the state comes back before the camera goes
    const gm::UniqueHandle<gm::Camera, gm::camera_destroy> ownCamera(gm::camera_create());
    const gm::Camera camera = ownCamera.get();
    const gm::GpuStateScope gpuState;
    set_plain_state();
    gm::gpu_set_tex_repeat(false);
    gm::camera_set_view_size(camera, width, height);
    gm::gpu_set_tex_filter(false);

    gm::SurfaceTargetScope drawTo(ssao);
    gm::matrix_set(gm::matrix_world, gm::matrix_build_identity());
    gm::camera_apply(camera);
    gm::draw_clear(gm::c_white);
    gm::ShaderScope program(ssao_shader);
    gm::texture_set_stage(h.texNoise, gm::sprite_get_texture(state.ssaoNoise, 0));
    // The noise coordinates run far past 1, so this stage alone repeats: a surface 1280 wide takes
    // 1280 / 4 = 320 tiles across.
    gm::gpu_set_texrepeat_ext(h.texNoise, true);
    gm::shader_set_uniform_f(h.texel, 1.0 / width, 1.0 / height);
    gm::shader_set_uniform_f(h.clipFar, zfar);
    gm::shader_set_uniform_f_array(h.tanAspect, tanAspect);
    gm::shader_set_uniform_f_array(h.sampleKernel, state.ssaoKernel);
    gm::shader_set_uniform_f(h.radius, radius);
    gm::shader_set_uniform_f(h.power, power);
    gm::shader_set_uniform_f(h.noiseScale, width / noise_size, height / noise_size);
    gm::shader_set_uniform_f(h.angleBias, angleBias);
    gm::shader_set_uniform_f(h.depthRange, depthRange);
    gm::draw_surface_stretched(depth, 0, 0, width, height);
    // Both scopes end here and not at the closing brace, because the next pass reads ssao, which
    // must no longer be the target by then.
    program.end();
    drawTo.end();

    gm::gpu_set_tex_filter(true);
    blur_pass(h, work, ssao, depth, camera, 1.0 / width, 0.0, zfar);
    blur_pass(h, ssao, work, depth, camera, 0.0, 1.0 / height, zfar);
}
