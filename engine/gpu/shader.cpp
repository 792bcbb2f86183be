/*
 * Builds shader programs, tracks which one is current and sends uniforms to it. Shaders come from
 * the asset manifest, at start-up or on first use through find, or from source text; both routes
 * end in build, which gives a successful program a fresh build number. shader_set stores the index
 * and the asset pointer together, and uniforms and draws read them from there. A shader that fails
 * to build stays registered without a program, so it can be set, but its uniforms are dropped and
 * its draws skipped.
 */
#include "engine/gpu/shader.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/debug.hpp"
#include "engine/core/error.hpp"
#include "engine/core/matrix.hpp"
#include "engine/core/asset_files.hpp"
#include "engine/core/asset_manifest.hpp"
#include "engine/gpu/default_program.hpp"
#include "engine/gpu/draw_pipeline.hpp"
#include "engine/gpu/graphics_startup.hpp"
#include "engine/gpu/graphics_state.hpp"
#include "engine/gpu/recorder.hpp"

namespace gm {
namespace {

using detail::ShaderAsset;

detail::ShaderRegistry& registry() { return detail::graphics_state().shaders; }

// Counts on across graphics shutdowns, so that no two builds share a number.
std::uint64_t last_build = 0;

void build_from_manifest(detail::Device& device, const AssetEntry& entry);

// A shader the manifest gained after the graphics layer started (a library
// folder's, named in its start-up) is built on first use.
ShaderAsset* find(Shader shader) {
    auto& assets = registry().assets;
    // A shader whose build failed is found here too, so it isn't built or reported again on later
    // lookups.
    if (const auto it = assets.find(shader.id); it != assets.end())
        return &it->second;
    detail::Device* device = detail::gpu_device_if_started();
    if (!device || shader.id < 0 || shader.id > asset_index_max)
        return nullptr;
    const AssetEntry* entry = detail::asset_find("shader", shader.id);
    if (!entry)
        return nullptr;
    detail::flush_2d();
    build_from_manifest(*device, *entry);
    const auto it = assets.find(shader.id);
    return it == assets.end() ? nullptr : &it->second;
}

detail::GpuProgramId current_program() {
    const ShaderAsset* asset = registry().current_asset;
    return asset ? asset->program : detail::GpuProgramId{};
}

// A program that did not build is an error on the debug output, every time
// it fails; the game goes on and draws with it are skipped (see shader_set).
void report_failure(const std::string& name, const std::string& why) {
    show_debug_message("error: shader \"" + name + "\" failed to build: " + why);
}

void build(detail::Device& device, ShaderAsset& asset, const std::string& vs, const std::string& fs) {
    // The old program goes first, so a failed rebuild leaves the asset with none rather than with
    // the earlier one.
    if (!asset.program.is_none())
        device.destroy_program(asset.program);
    std::string log;
    asset.program = device.create_program(vs, fs, log);
    // A failed build gets 0 and uses up no number: success, failure, success gives 1, 0, 2.
    asset.build = asset.program.is_none() ? 0 : ++last_build;
    if (asset.program.is_none())
        report_failure(asset.name, log);
}

// Where the #version directive's line ends (past its '\n') and that line's
// number, when the source has one: only blank space and comments may come
// before it, so the scan stops at the first token of anything else.
struct VersionLine {
    // Zero in both fields means no directive; lines count from 1, so number can serve as the test.
    std::size_t end = 0;
    int number = 0;
};
// Walks the text while counting lines. For a four-character comment line followed by "#version
// 330" and a line break, it returns end 18 and number 2: five characters for the first line,
// thirteen for the second.
VersionLine version_line(const std::string& source) {
    int line = 1;
    std::size_t i = 0;
    while (i < source.size()) {
        const char c = source[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
        } else if (source.compare(i, 2, "//") == 0) {
            // i stops on the line break itself, so the first branch counts the line.
            i = source.find('\n', i);
            if (i == std::string::npos)
                return {};
        } else if (source.compare(i, 2, "/*") == 0) {
            // The search starts past both opening characters, so their star can't also serve as
            // the closing one.
            const std::size_t close = source.find("*/", i + 2);
            if (close == std::string::npos)
                return {};
            // Line breaks inside the comment are counted, or the #line number made from this would
            // come out too low.
            line += static_cast<int>(std::count(source.begin() + static_cast<std::ptrdiff_t>(i),
                                                source.begin() + static_cast<std::ptrdiff_t>(close), '\n'));
            i = close + 2;
        } else if (c == '#') {
            // Blanks between '#' and the word are allowed; another directive here means there is
            // no version line to insert after.
            const std::size_t word = source.find_first_not_of(" \t", i + 1);
            if (word == std::string::npos || source.compare(word, 7, "version") != 0)
                return {};
            const std::size_t end = source.find('\n', word);
            return {end == std::string::npos ? source.size() : end + 1, line};
        } else {
            return {};
        }
    }
    return {};
}

// The source with a #define line per name after its #version line (which
// must come before anything but comments), and the line count set back so
// that the compiler's messages name the file's own lines.
std::string with_defines(const std::string& source, const std::vector<std::string>& defines) {
    if (defines.empty())
        return source;
    const VersionLine version = version_line(source);
    const std::size_t at = version.number ? version.end : 0;
    // A version line that ends the text without a line break needs one first, or the #define would
    // join it.
    std::string lines = at == source.size() && at > 0 && source.back() != '\n' ? "\n" : "";
    for (const std::string& name : defines) lines += "#define " + name + "\n";
    lines += "#line " + std::to_string(version.number + 1) + "\n";
    std::string out = source;
    out.insert(at, lines);
    return out;
}

void build_from_manifest(detail::Device& device, const AssetEntry& entry) {
    // Registered before the checks, so that a shader that fails them has a name and is not looked
    // for in the manifest again.
    ShaderAsset& asset = registry().assets[entry.index];
    asset.name = entry.name;
    if (entry.files.size() != 2) {
        report_failure(entry.name, "the manifest lists " + std::to_string(entry.files.size()) +
                                       " files, not a vertex and a fragment file");
        return;
    }
    const std::string root = data_directory() + "/";
    // Order matters: the first file is the vertex source, the second the fragment source.
    std::string sources[2];
    for (int i = 0; i < 2; ++i) {
        // A file that can't be read is reported and the error goes no further, so the other
        // shaders still get built.
        try {
            sources[i] =
                detail::asset_file_read_text("shader source", root + entry.files[i], detail::asset_text_bytes_max);
        } catch (const Error& e) {
            report_failure(entry.name, e.what());
            return;
        }
        // the compiler is handed the text as far as its first NUL byte only
        if (const std::size_t nul = sources[i].find('\0'); nul != std::string::npos) {
            report_failure(entry.name, "shader source " + root + entry.files[i] + " holds a NUL byte at byte " +
                                           std::to_string(nul));
            return;
        }
    }
    for (std::string& source : sources) source = with_defines(source, entry.defines);
    build(device, asset, sources[0], sources[1]);
}

// Out of line: the record's locals would otherwise cost every uniform set
// their room on the stack.
[[gnu::noinline]] void set_uniform_recorded(detail::Device& device, detail::GpuProgramId program, int handle,
                                            std::span<const double> values, bool as_array) {
    GpuCall call;
    // The device fills in the values as sent and the uniform's name; when it sent none, nothing is
    // recorded.
    device.set_uniform(program, handle, values, as_array, &call.values, &call.name);
    if (call.values.empty())
        return;
    call.kind = GpuCallKind::Uniform;
    call.shader = registry().current;
    detail::gpu_record(std::move(call));
}

void set_uniform(int handle, const double* values, std::size_t count, bool as_array) {
    // shader_get_uniform gives -1 where it has no shader or device to ask, and such a handle is
    // ignored here.
    if (handle < 0)
        return;
    // the state looked up once: this runs per uniform set
    detail::GraphicsState& state = detail::graphics_state();
    const ShaderAsset* asset = state.shaders.current_asset;
    if (!asset || asset->program.is_none())
        return;
    const detail::GpuProgramId program = asset->program;
    detail::Device* device = state.device.get();
    if (!device)
        return;
    // uniforms are part of what the batched 2D draws use
    if (state.draw.batch.open)
        detail::flush_2d_batch();
    const std::span<const double> span(values, count);
    if (!state.recorder.on) {
        if (as_array)
            device->set_uniform(program, handle, span, true, nullptr, nullptr);
        else
            device->set_uniform_element(program, handle, values, count);
        return;
    }
    set_uniform_recorded(*device, program, handle, span, as_array);
}

} // namespace

// Takes a shader that exists but did not build; program_for_draw then skips its draws. An unknown
// one throws before the registry's current shader is touched, so that stays as it was.
void shader_set(Shader shader) {
    ShaderAsset* asset = find(shader);
    if (!asset)
        throw Error("shader_set: no shader asset " + std::to_string(shader.id));
    if (gpu_recorder_is_on()) {
        GpuCall call;
        call.kind = GpuCallKind::ShaderSet;
        call.shader = shader.id;
        detail::gpu_record(std::move(call));
    }
    // Both fields change together: program_for_draw tests the index first, set_uniform the
    // pointer.
    registry().current = shader.id;
    registry().current_asset = asset;
}

void shader_reset() {
    if (gpu_recorder_is_on()) {
        GpuCall call;
        call.kind = GpuCallKind::ShaderSet;
        detail::gpu_record(std::move(call));
    }
    registry().current = -1;
    registry().current_asset = nullptr;
}

Shader shader_current() { return Shader(registry().current); }

bool shader_is_compiled(Shader shader) {
    const ShaderAsset* asset = find(shader);
    return asset && !asset->program.is_none();
}

std::string shader_get_name(Shader shader) {
    const ShaderAsset* asset = find(shader);
    return asset ? asset->name : std::string();
}

// Uniform calls go to the current shader, so a handle is to be used while the shader it came from
// is set.
int shader_get_uniform(Shader shader, const std::string& name) {
    const ShaderAsset* asset = find(shader);
    detail::Device* device = detail::gpu_device_if_started();
    return asset && device ? device->find_uniform(asset->program, name) : -1;
}

int shader_get_sampler_index(Shader shader, const std::string& name) {
    const ShaderAsset* asset = find(shader);
    detail::Device* device = detail::gpu_device_if_started();
    return asset && device ? device->sampler_stage(asset->program, name) : -1;
}

void shader_set_uniform_f(int h, double x) {
    const double v[] = {x};
    set_uniform(h, v, 1, false);
}
void shader_set_uniform_f(int h, double x, double y) {
    const double v[] = {x, y};
    set_uniform(h, v, 2, false);
}
void shader_set_uniform_f(int h, double x, double y, double z) {
    const double v[] = {x, y, z};
    set_uniform(h, v, 3, false);
}
void shader_set_uniform_f(int h, double x, double y, double z, double w) {
    const double v[] = {x, y, z, w};
    set_uniform(h, v, 4, false);
}
// Integers travel as doubles, which hold them exactly up to 2^53 in size.
void shader_set_uniform_i(int h, std::int64_t x) {
    const double v[] = {double(x)};
    set_uniform(h, v, 1, false);
}
void shader_set_uniform_i(int h, std::int64_t x, std::int64_t y) {
    const double v[] = {double(x), double(y)};
    set_uniform(h, v, 2, false);
}
void shader_set_uniform_i(int h, std::int64_t x, std::int64_t y, std::int64_t z) {
    const double v[] = {double(x), double(y), double(z)};
    set_uniform(h, v, 3, false);
}
void shader_set_uniform_i(int h, std::int64_t x, std::int64_t y, std::int64_t z, std::int64_t w) {
    const double v[] = {double(x), double(y), double(z), double(w)};
    set_uniform(h, v, 4, false);
}
void shader_set_uniform_f_array(int h, std::span<const double> values) {
    set_uniform(h, values.data(), values.size(), true);
}
void shader_set_uniform_i_array(int h, std::span<const double> values) {
    set_uniform(h, values.data(), values.size(), true);
}
// Sends the world matrix as it is at this moment; a later change to it needs another call.
void shader_set_uniform_matrix(int h) {
    const auto& world = detail::current_matrix(matrix_world);
    const std::vector<double> values(world.begin(), world.end());
    set_uniform(h, values.data(), values.size(), true);
}
void shader_set_uniform_matrix_array(int h, std::span<const double> values) {
    set_uniform(h, values.data(), values.size(), true);
}

namespace detail {

Shader shader_add_from_source(int index, const std::string& name, const std::string& vs, const std::string& fs) {
    Device& device = gpu_device("shader_add_from_source");
    if (index < 0)
        throw Error("shader_add_from_source: negative shader index " + std::to_string(index));
    // The index may already have a program that waiting 2D draws use, and build destroys it.
    flush_2d();
    // An index already in use keeps its entry, so if that shader is current, the next draw picks
    // up the new program.
    ShaderAsset& asset = registry().assets[index];
    asset.name = name;
    build(device, asset, vs, fs);
    return Shader(index);
}

GpuProgramId shader_device_program(Shader shader) {
    const ShaderAsset* asset = find(shader);
    return asset ? asset->program : GpuProgramId{};
}

// Gives the pass-through program when no shader is set, the shader's own when it built, and none
// when it did not, which marks the draw as one to skip.
GpuProgramId program_for_draw() {
    auto& reg = registry();
    if (reg.current < 0)
        return reg.passthrough;
    const ShaderAsset* asset = reg.current_asset;
    if (asset && !asset->program.is_none())
        return asset->program;
    warn_once("draws with shader " + (asset ? asset->name : std::to_string(reg.current)) +
              " are skipped: it did not build");
    return GpuProgramId{};
}

std::int64_t current_shader_index() { return registry().current; }

GpuProgramId current_shader_program() { return current_program(); }

// 0 covers both no shader and one that did not build; other values tell a rebuilt program from its
// predecessor.
std::uint64_t current_shader_build() {
    const ShaderAsset* asset = registry().current_asset;
    return asset ? asset->build : 0;
}

void shaders_startup() {
    auto& reg = registry();
    Device& device = gpu_device("shaders_startup");
    std::string log;
    reg.passthrough = device.create_program(default_vertex_source, default_fragment_source, log);
    // Draws without a shader depend on this program, so its failure throws, while a manifest
    // shader's is reported and start-up goes on.
    if (reg.passthrough.is_none())
        throw Error("the engine's pass-through program failed to build: " + log);
    for (const AssetEntry& entry : asset_manifest_of_kind("shader")) build_from_manifest(device, entry);
}

void shaders_shutdown() {
    // the device frees the programs
    auto& reg = registry();
    // current_asset points into this map, so it has to be reset along with it.
    reg.assets.clear();
    reg.passthrough = GpuProgramId{};
    reg.current = -1;
    reg.current_asset = nullptr;
}

} // namespace detail

} // namespace gm
