#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gm {

// What the graphics layer received, in order, while the recorder is on, so
// tests can check call order and values without reading pixels.
enum class GpuCallKind {
    ShaderSet,    // shader: the program set, -1 for shader_reset
    Uniform,      // shader, name, values (floats or ints as given, after the type-aware mapping)
    State,        // name: the setter, values: its arguments
    TextureStage, // stage, texture
    Submit,       // shader, format, primitive, vertex_count, texture; a 2D draw's values are its vertices,
                  // six each: x, y, red, green, blue, alpha (0 to 255)
    Clear,        // values: colour, alpha
    TargetSet,    // surface
    TargetReset,  // surface: the target now current, -1 for the back buffer
};

struct GpuCall {
    GpuCallKind kind = GpuCallKind::State;
    std::int64_t shader = -1;
    std::string name;
    std::vector<double> values;
    int stage = -1;
    std::int64_t texture = -1;
    std::int64_t format = -1;
    int primitive = 0;
    std::int64_t vertex_count = 0;
    std::int64_t surface = -1;
    // A draw_text's text and where it was asked for: x, y, halign, valign.
    std::string text;
    std::vector<double> text_at;
};

// Clears the log and starts recording; recording works with or without a context.
void gpu_recorder_start();
void gpu_recorder_stop();
bool gpu_recorder_is_on();
// The calls recorded since the last start.
const std::vector<GpuCall>& gpu_recorder_calls();
void gpu_recorder_clear();

namespace detail {
void gpu_record(GpuCall call);
// Gives the text and its anchor to the draw_text just recorded.
void gpu_record_text(const std::string& text, std::vector<double> at);
} // namespace detail

} // namespace gm
