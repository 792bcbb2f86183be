#include "engine/gpu/shader.hpp"

#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "engine/core/debug.hpp"
#include "engine/core/error.hpp"
#include "engine/core/matrix.hpp"
#include "engine/gpu/asset_manifest.hpp"
#include "engine/gpu/backend/draw_program.hpp"
#include "engine/gpu/backend/gl_device.hpp"
#include "engine/gpu/default_program.hpp"
#include "engine/gpu/recorder.hpp"

namespace gm {
namespace {

struct ShaderAsset {
    std::string name;
    detail::GlProgram program;
};

struct ShaderRegistry {
    std::map<std::int64_t, ShaderAsset> assets;
    detail::GlProgram passthrough;
    std::int64_t current = -1;
    // The asset of `current`, kept so that draws and uniform sets need no
    // look-up. Map nodes stay put until the assets are cleared at shut-down.
    ShaderAsset* current_asset = nullptr;
};

ShaderRegistry& registry() {
    static ShaderRegistry instance;
    return instance;
}

ShaderAsset* find(Shader shader) {
    auto& assets = registry().assets;
    const auto it = assets.find(shader.id);
    return it == assets.end() ? nullptr : &it->second;
}

detail::GlProgram* current_program() {
    ShaderAsset* asset = registry().current_asset;
    return asset && asset->program.compiled ? &asset->program : nullptr;
}

std::string read_text(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void build(ShaderAsset& asset, const std::string& vs, const std::string& fs) {
    detail::delete_program(asset.program);
    asset.program = detail::build_program(vs, fs);
    if (!asset.program.compiled)
        show_debug_message("shader " + asset.name + " failed to build: " + asset.program.log);
}

void record_uniform(const detail::GlProgram& program, int handle, std::vector<double> values) {
    if (values.empty())
        return;
    GpuCall call;
    call.kind = GpuCallKind::Uniform;
    call.shader = registry().current;
    call.name = program.uniforms.at(handle).name;
    call.values = std::move(values);
    detail::gpu_record(std::move(call));
}

void set_uniform(int handle, const double* values, std::size_t count, bool as_array) {
    if (handle < 0)
        return;
    detail::GlProgram* program = current_program();
    if (!program)
        return;
    const detail::GpuDevice* device = detail::gpu_device_if_started();
    const bool bound = device && device->cache.program() == program->id;
    if (!gpu_recorder_is_on()) {
        detail::upload_uniform(*program, handle, values, count, as_array, nullptr, bound);
        return;
    }
    std::vector<double> sent;
    detail::upload_uniform(*program, handle, values, count, as_array, &sent, bound);
    record_uniform(*program, handle, std::move(sent));
}

} // namespace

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
    return asset && asset->program.compiled;
}

std::string shader_get_name(Shader shader) {
    const ShaderAsset* asset = find(shader);
    return asset ? asset->name : std::string();
}

int shader_get_uniform(Shader shader, const std::string& name) {
    ShaderAsset* asset = find(shader);
    return asset ? detail::find_uniform(asset->program, name) : -1;
}

int shader_get_sampler_index(Shader shader, const std::string& name) {
    ShaderAsset* asset = find(shader);
    if (!asset)
        return -1;
    const auto it = asset->program.sampler_units.find(name);
    return it == asset->program.sampler_units.end() ? -1 : it->second;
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
    gpu_device("shader_add_from_source");
    if (index < 0)
        throw Error("shader_add_from_source: negative shader index " + std::to_string(index));
    ShaderAsset& asset = registry().assets[index];
    asset.name = name;
    build(asset, vs, fs);
    return Shader(index);
}

unsigned shader_gl_program(Shader shader) {
    const ShaderAsset* asset = find(shader);
    return asset ? asset->program.id : 0;
}

GlProgram* program_for_draw() {
    auto& reg = registry();
    if (reg.current < 0)
        return &reg.passthrough;
    ShaderAsset* asset = reg.current_asset;
    if (asset && asset->program.compiled)
        return &asset->program;
    warn_once("draws with shader " + (asset ? asset->name : std::to_string(reg.current)) +
              " are skipped: it did not build");
    return nullptr;
}

std::int64_t current_shader_index() { return registry().current; }

void shaders_startup() {
    auto& reg = registry();
    reg.passthrough = build_program(default_vertex_source, default_fragment_source);
    if (!reg.passthrough.compiled)
        throw Error("the engine's pass-through program failed to build: " + reg.passthrough.log);
    const std::string root = data_directory() + "/";
    for (const AssetEntry& entry : asset_manifest_of_kind("shader")) {
        ShaderAsset& asset = reg.assets[entry.index];
        asset.name = entry.name;
        if (entry.files.size() != 2) {
            show_debug_message("shader " + entry.name + " failed to build: the manifest lists " +
                               std::to_string(entry.files.size()) + " files, not a vertex and a fragment file");
            continue;
        }
        bool vs_ok = false, fs_ok = false;
        const std::string vs = read_text(root + entry.files[0], vs_ok);
        const std::string fs = read_text(root + entry.files[1], fs_ok);
        if (!vs_ok || !fs_ok) {
            show_debug_message("shader " + entry.name + " failed to build: cannot read " +
                               (vs_ok ? entry.files[1] : entry.files[0]));
            continue;
        }
        build(asset, vs, fs);
    }
}

void shaders_shutdown() {
    auto& reg = registry();
    for (auto& [index, asset] : reg.assets)
        delete_program(asset.program);
    reg.assets.clear();
    delete_program(reg.passthrough);
    reg.current = -1;
    reg.current_asset = nullptr;
}

} // namespace detail

} // namespace gm
