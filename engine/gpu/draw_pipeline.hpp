#pragma once

// What every draw goes through on its way to the device.

#include <array>
#include <cstdint>
#include <string>

#include "engine/gpu/device.hpp"
#include "engine/gpu/shader.hpp"
#include "engine/gpu/texture.hpp"

namespace gm::detail {

// Where draws go now: a surface's target, or the back buffer (none).
struct RenderTarget {
    GpuTargetId target;
    int width = 0;
    int height = 0;
};
RenderTarget current_render_target();

// The program a draw uses now: the current shader, or the pass-through one
// when none is set. None when the current shader did not build (the draw is
// then skipped, with one message).
GpuProgramId program_for_draw();
// The device program of a shader asset, none when it has none.
GpuProgramId shader_device_program(Shader shader);
// The asset index of the current shader, -1 for none.
std::int64_t current_shader_index();
// The device program of the current shader, none when no shader is set or
// it did not build; a rebuild gives a new id. No look-up, for per-draw use.
GpuProgramId current_shader_program();
// Which program build of the run the current shader's program is, 0 when no
// shader is set or it did not build. Never the same for two builds, even
// across a shutdown and start-up of the graphics layer, whose device ids
// start again.
std::uint64_t current_shader_build();

// The device texture to bind for `texture`, uploading a sprite frame on
// first use; none when the texture is none or gone.
GpuTextureId texture_device_id(Texture texture);
// The device texture of every stage, stage 0 holding `base`. `key` changes
// whenever the list does.
const std::array<GpuTextureId, gpu_texture_stages>& texture_stage_ids(GpuTextureId base, std::uint64_t& key);

// Everything a draw would bind now, with the revisions that tell whether a
// later draw would bind the same.
struct DrawSetup {
    DrawBindings bindings;
    std::uint64_t state_revision = 0;
    std::uint64_t sampler_revision = 0;
    std::uint64_t matrices_version = 0;
};
// The setup of a draw now with `base` on stage 0. False when the draw must
// be skipped.
bool current_draw_setup(GpuTextureId base, DrawSetup& out);
// Whether two setups bind exactly the same.
bool same_draw_setup(const DrawSetup& a, const DrawSetup& b);
// Sends the setup: the GPU state, then the target, the program with the
// current matrices, and every texture stage.
void send_draw_setup(Device& device, const DrawSetup& setup);

// The two above at once. False when the draw must be skipped.
bool prepare_draw(Device& device, GpuTextureId base);

// Reports a message once per distinct text, for draws that are skipped.
void warn_once(const std::string& message);

} // namespace gm::detail
