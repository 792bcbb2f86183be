#pragma once

// The records behind each kind of graphics object, as the graphics state
// holds them. Records keep the device's ids, never GL names. Each record is
// read through its module's functions (texture.cpp for textures, surface.cpp
// for surfaces, ...), not by other modules.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/pool.hpp"
#include "engine/gpu/camera.hpp"
#include "engine/gpu/device.hpp"
#include "engine/gpu/draw_pipeline.hpp"
#include "engine/gpu/vertex_2d.hpp"
#include "engine/gpu/font.hpp"
#include "engine/gpu/gpu_state.hpp"
#include "engine/gpu/recorder.hpp"
#include "engine/gpu/surface.hpp"
#include "engine/gpu/texture.hpp"
#include "engine/gpu/vertex_buffer.hpp"
#include "engine/gpu/vertex_format.hpp"

namespace gm::detail {

struct RecorderLog {
    bool on = false;
    std::vector<GpuCall> calls;
};

struct GpuStateStore {
    GpuState current;
    std::vector<GpuState> stack;
    std::uint64_t sampler_revision = 1;
    std::uint64_t revision = 1;
};

struct VertexFormatRegistry {
    std::optional<VertexFormatLayout> building;
    Pool<std::shared_ptr<const VertexFormatLayout>> formats{"vertex format"};
};

// The device's copy of a vertex buffer, made at its first submit.
struct VertexBufferUpload {
    GpuBufferId buffer;
    std::uint64_t revision = ~0ull;
    std::int64_t format = -1; // the format the device buffer's layout describes
};

struct VertexBufferRecord {
    VertexBytes bytes;
    std::shared_ptr<const VertexFormatLayout> layout;
    VertexFormat format;
    std::size_t next_attribute = 0; // element of the current vertex to write next
    bool writing = false;
    bool frozen = false;
    std::uint64_t revision = 0;
    VertexBufferUpload upload;
    // The whole vertices the bytes held at `counted_revision`.
    std::uint64_t counted_revision = ~0ull;
    std::int64_t counted = 0;
};

struct CameraRecord {
    std::vector<double> view;
    std::vector<double> projection;
    bool has_view = false;
    bool has_projection = false;
    double width = 0.0;
    double height = 0.0;
};

struct CameraRegistry {
    Pool<CameraRecord> cameras{"camera"};
    std::array<Camera, 8> views{};
};

struct TextureRecord {
    GpuTextureId device; // none until a sprite frame is first drawn
    int width = 0;
    int height = 0;
    Sprite sprite; // none for a surface's texture
    int frame = -1;
};

struct TextureRegistry {
    Pool<TextureRecord> records{"texture"};
    std::array<Texture, gpu_texture_stages> stages{};
    // Bumped whenever a stage or any texture's device id changes, so a draw
    // with nothing new rebuilds no stage list.
    std::uint64_t revision = 1;
    // The device ids of the stages as last built, for `built_revision` and
    // stage 0 holding `built_base`; `key` changes at every rebuild.
    std::array<GpuTextureId, gpu_texture_stages> built{};
    std::uint64_t built_revision = 0;
    GpuTextureId built_base;
    std::uint64_t key = 0;
};

struct SurfaceRecord {
    int width = 0;
    int height = 0;
    GpuTargetId target;
    Texture texture;
};

struct TargetEntry {
    Surface surface;
    std::vector<double> view;
    std::vector<double> projection;
    // The surface's target and size, kept up to date while it is on the
    // stack, so that a draw reads them without a look-up; `lost` once the
    // surface is gone (draws then go to the back buffer).
    GpuTargetId target;
    int width = 0;
    int height = 0;
    bool lost = false;
};

struct SurfaceRegistry {
    Pool<SurfaceRecord> surfaces{"surface"};
    std::vector<TargetEntry> stack;
    Surface base;
    Surface application;
    bool application_enabled = true;
    bool application_draw_enabled = true;
};

struct Glyph {
    int x = 0, y = 0, width = 0, height = 0; // in the atlas
    int bearing_x = 0, bearing_y = 0;        // from the pen to the bitmap's top left, y up
    double advance = 0.0;
};

struct FontData {
    std::map<std::uint32_t, Glyph> glyphs;
    int ascender = 0;    // pixels from a line's top to its baseline
    int line_height = 0; // pixels from a line's top to the next line's top
    int atlas_width = 0, atlas_height = 0;
    std::vector<std::uint8_t> atlas; // RGBA, white with the coverage in alpha
    GpuTextureId texture;
};

// Ids below this are asset indices.
inline constexpr std::int64_t first_added_font = 1 << 20;

struct FontRegistry {
    // The default font (-1) and the manifest's fonts, loaded at first use.
    std::map<std::int64_t, FontData> assets;
    Pool<FontData> added{"font", first_added_font};
    Font current;
    int halign = fa_left;
    int valign = fa_top;
};

struct ShaderAsset {
    std::string name;
    GpuProgramId program; // none when it did not build
    // Which build of the run made `program`: device ids start again with
    // every context, so only this tells two programs of one asset apart.
    std::uint64_t build = 0;
};

struct ShaderRegistry {
    std::map<std::int64_t, ShaderAsset> assets; // by asset index
    GpuProgramId passthrough;
    std::int64_t current = -1;
    // The asset of `current`, so that draws and uniform sets need no look-up.
    // Map nodes stay put until the assets are cleared at shut-down.
    ShaderAsset* current_asset = nullptr;
};

// 2D draws that bind the same, waiting to go to the device as one draw.
struct Batch2D {
    bool open = false; // its setup is sent and it takes more vertices
    Primitive primitive = Primitive::Triangles;
    DrawSetup setup;
    std::vector<Vertex2D> vertices;
};

struct DrawState {
    double colour = 0;
    double alpha = 1.0;
    // The ring the 2D vertices stream through, made at the first 2D draw:
    // each batch is written after the last, and the storage is orphaned
    // when the ring is full.
    GpuBufferId stream;
    std::size_t stream_offset = 0;
    std::size_t stream_capacity = 0;
    Batch2D batch;
    MatrixFeed matrices;
    std::set<std::string> warned; // messages of skipped draws said once
};

} // namespace gm::detail
