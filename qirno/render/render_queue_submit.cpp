#include "qirno/render/render_queue.hpp"

#include "qirno/materials/material.hpp"
#include "qirno/model/vertex_format.hpp"
#include "qirno/render/render_pass.hpp"
#include "qirno/shaders/base_shader.hpp"

#include "engine/core/matrix.hpp"
#include "engine/gpu/gpu_state.hpp"
#include "engine/gpu/shader.hpp"
#include "engine/gpu/texture.hpp"
#include "engine/gpu/vertex_submit.hpp"

#include <algorithm>
#include <span>
#include <variant>

namespace {

using Value = QIRNO_RenderValue;
using Command = QIRNO_ERenderCommand;

std::span<const double> span_of(const Value& value) {
    const auto& array = value.as_array();
    return array ? std::span<const double>(*array) : std::span<const double>();
}

// The per-draw uploads go to the library shader that apply made current;
// a shader without them (none is current, or a plain QIRNO_Shader) takes none.
QIRNO_BaseShader* current_base_shader() {
    return dynamic_cast<QIRNO_BaseShader*>(qirno::detail::qirno_shader_current());
}

bool filter_holds(const std::vector<double>& filter, double id) {
    return std::find(filter.begin(), filter.end(), id) != filter.end();
}

// A copy of one batch's data in which the reals of every id the filter does
// not hold are 0; null when it holds none of them.
QIRNO_RealArray filter_batch(const std::vector<double>& filter, const std::vector<double>& ids,
                             const std::vector<double>* data) {
    if (ids.empty() || data == nullptr)
        return nullptr;
    auto copy = std::make_shared<std::vector<double>>(*data);
    const std::size_t size = copy->size() / ids.size();
    bool any = false;
    for (std::size_t k = 0; k < ids.size(); ++k) {
        if (filter_holds(filter, ids[k])) {
            any = true;
            continue;
        }
        std::fill_n(copy->begin() + static_cast<std::ptrdiff_t>(k * size), size, 0.0);
    }
    return any ? copy : nullptr;
}

// Filters a batched draw's data by its ids. Undefined when the filter drops
// the whole draw; otherwise the data to draw, in the recorded form.
Value filter_batched_draw(const std::vector<double>& filter, const Value& ids, const Value& data) {
    if (ids.is_number())
        return filter_holds(filter, ids.as_real()) ? data : Value();
    if (const auto& idLists = ids.as_array_list()) {
        const auto& dataLists = data.as_array_list();
        auto kept = std::make_shared<std::vector<QIRNO_RealArray>>();
        for (std::size_t b = 0; b < idLists->size(); ++b) {
            const std::vector<double>* batch = dataLists && b < dataLists->size() ? (*dataLists)[b].get() : nullptr;
            if ((*idLists)[b] == nullptr)
                continue;
            if (auto copy = filter_batch(filter, *(*idLists)[b], batch))
                kept->push_back(std::move(copy));
        }
        return kept->empty() ? Value() : Value(std::move(kept));
    }
    if (const auto& idArray = ids.as_array()) {
        auto copy = filter_batch(filter, *idArray, data.as_array().get());
        return copy ? Value(std::move(copy)) : Value();
    }
    return Value();
}

void submit_batches(const Value& data, gm::VertexBuffer vb, int primitive, gm::Texture texture,
                    QIRNO_BaseShader* shader) {
    if (const auto& batches = data.as_array_list()) {
        for (const auto& batch : *batches) {
            if (shader && batch)
                shader->set_batch_data(*batch);
            gm::vertex_submit(vb, primitive, texture);
        }
        return;
    }
    if (shader)
        shader->set_batch_data(span_of(data));
    gm::vertex_submit(vb, primitive, texture);
}

int sampler_index(const Value& sampler) {
    if (sampler.is_string())
        return gm::shader_get_sampler_index(gm::shader_current(), sampler.as_string());
    return static_cast<int>(sampler.as_int64());
}

int uniform(const Value& name) { return gm::shader_get_uniform(gm::shader_current(), name.as_string()); }

// One call of submit: a read position over the list and the condition flag.
class Replay {
public:
    // `generation` is the queue's count of emptyings, read anew after every
    // callback.
    Replay(const std::vector<Value>& commands, const std::uint64_t& generation, const std::vector<double>* filter)
        : commands_(commands), generation_(generation), startGeneration_(generation), end_(commands.size()),
          filter_(filter) {}

    void run() {
        while (position_ + 2 <= end_) {
            const std::int64_t command = commands_[position_].as_int64();
            const std::size_t next = record_end();
            fetch_ahead(next);
            if (command < 0 || command >= Command::Count) {
                // an unknown command is stepped over whole, so that its
                // arguments are not read as commands
                position_ = next;
                flag_ = true;
                continue;
            }
            flag_ = perform(command);
            // a skipped block has moved past its own record; any other
            // command read exactly its count
            position_ = std::max(position_, next);
        }
    }

private:
    // The value at `index`, undefined at and past the end (a record cut short
    // by the list's end reads undefined for what it lacks).
    const Value& at(std::size_t index) const {
        static const Value undefined;
        return index < end_ ? commands_[index] : undefined;
    }
    const Value& read() {
        const Value& value = at(position_);
        position_ = std::min(end_, position_ + 1);
        return value;
    }
    void skip(std::size_t values) { position_ = std::min(end_, position_ + values); }

    // Steps over the number and count of the record at the read position and
    // gives where the record ends, never past the list's end.
    std::size_t record_end() {
        const std::int64_t count = commands_[position_ + 1].as_int64();
        position_ += 2;
        const std::size_t left = end_ - position_;
        return position_ + (count <= 0 ? 0 : std::min(static_cast<std::size_t>(count), left));
    }

    // The driver's work between two draws pushes the list and the arrays it
    // names out of the cache, so the replay asks for them ahead of use: the
    // list a few records ahead, the next draw's matrix header and the matrix
    // itself a draw ahead of that. Hints only; nothing here changes a result.
    static constexpr std::size_t fetch_distance = 40; // values, about three draws

    static bool is_draw(const Value& command) {
        const auto* number = std::get_if<std::int64_t>(&command.storage());
        return number && (*number == Command::DrawMesh || *number == Command::DrawMeshAnimated ||
                          *number == Command::DrawMeshBatched);
    }
    // The matrix array of the draw starting at `record`, null for another record.
    const std::vector<double>* draw_matrix(std::size_t record) const {
        constexpr std::size_t matrix_at = 2 + 3; // number, count, ids, format, material
        if (record + matrix_at >= end_ || !is_draw(commands_[record]))
            return nullptr;
        const auto* array = std::get_if<QIRNO_RealArray>(&commands_[record + matrix_at].storage());
        return array ? array->get() : nullptr;
    }
    void fetch_ahead(std::size_t next) {
        const std::size_t until = std::min(end_, next + fetch_distance);
        const auto* base = reinterpret_cast<const char*>(commands_.data());
        for (std::size_t byte = std::max(fetched_, next * sizeof(Value)); byte < until * sizeof(Value); byte += 64)
            __builtin_prefetch(base + byte);
        fetched_ = std::max(fetched_, until * sizeof(Value));
        if (const std::vector<double>* matrix = draw_matrix(next))
            for (std::size_t k = 0; k < matrix->size(); k += 8) __builtin_prefetch(matrix->data() + k);
        if (next + 2 > end_)
            return;
        const std::int64_t count = commands_[next + 1].as_int64();
        if (count > 0 && static_cast<std::size_t>(count) < end_ - next - 2)
            if (const std::vector<double>* matrix = draw_matrix(next + 2 + static_cast<std::size_t>(count)))
                __builtin_prefetch(matrix);
    }

    static bool pass_admits(const Value& mask) {
        const int pass = qirno_render_pass_get();
        if (pass < 0 || pass > 63)
            return false;
        return ((static_cast<std::uint64_t>(mask.as_int64()) >> pass) & 1u) != 0;
    }

    // Applies the material of the record being performed. The material's
    // callback is game code and may record into this very queue (moving the
    // list's storage) or empty it, so every value read before this call is
    // dead after it: callers read what they need anew, by index. Records
    // added here lie past the end taken at the start and wait for the next
    // replay. An emptied list ends this replay, whatever was recorded into it
    // since: those records were never this replay's. False, with the read
    // position at the end, when that happened. The objects themselves outlive
    // the call either way: a moved list moves its references, and an emptied
    // one is kept aside until the replay ends (submit).
    bool apply(std::size_t materialAt, std::size_t formatAt) {
        QIRNO_Material* m = at(materialAt).as_material().get();
        const QIRNO_VertexFormat* vf = at(formatAt).as_vertex_format().get();
        // a record without a material or a format draws nothing rather than
        // reaching through a null
        const bool applied = m != nullptr && vf != nullptr && m->apply(*vf);
        if (generation_ != startGeneration_) {
            end_ = 0;
            position_ = 0;
            return false;
        }
        return applied;
    }
    // The material at `materialAt` as it is now, after an apply.
    gm::Texture base_opacity(std::size_t materialAt) const {
        const auto& m = at(materialAt).as_material();
        return m ? m->BaseOpacity : gm::Texture();
    }

    // Steps over records until the End that matches the Begin just read;
    // nested blocks count. Stops at the list's end when there is no End.
    void skip_block() {
        int depth = 1;
        while (position_ + 2 <= end_) {
            const std::int64_t command = commands_[position_].as_int64();
            position_ = record_end();
            if (command == Command::BeginConditionalBlock)
                ++depth;
            else if (command == Command::EndConditionalBlock && --depth == 0)
                return;
        }
        position_ = end_;
    }

    bool perform(std::int64_t command) {
        switch (command) {
        case Command::ApplyMaterial: {
            const std::size_t formatAt = position_;
            skip(2);
            return pass_admits(read()) && apply(formatAt + 1, formatAt);
        }
        case Command::BeginConditionalBlock:
            if (!flag_)
                skip_block();
            return true;
        case Command::CheckRenderPass: return pass_admits(read());
        case Command::DrawMesh:
        case Command::DrawMeshAnimated: return draw_mesh(command == Command::DrawMeshAnimated);
        case Command::DrawMeshBatched: return draw_mesh_batched();
        case Command::EndConditionalBlock: return true;
        case Command::PopGpuState: gm::gpu_pop_state(); return true;
        case Command::PushGpuState: gm::gpu_push_state(); return true;
        case Command::ResetMaterial: qirno_material_reset(); return true;
        case Command::ResetShader: gm::shader_reset(); return true;
        default: perform_state(command); return true;
        }
    }

    bool draw_mesh(bool animated) {
        const double id = read().as_real();
        const std::size_t formatAt = position_;
        const std::size_t materialAt = formatAt + 1;
        skip(2);
        // the filter comes before the material: a dropped draw applies nothing
        if ((filter_ && !filter_holds(*filter_, id)) || !apply(materialAt, formatAt)) {
            skip(animated ? 5 : 4);
            return false;
        }
        QIRNO_BaseShader* shader = current_base_shader();
        if (shader)
            shader->set_instance_id(id);
        gm::matrix_set(gm::matrix_world, span_of(read()));
        if (animated) {
            const Value& bones = read();
            if (shader)
                shader->set_bones(span_of(bones));
        }
        const Value& materialIndex = read();
        if (shader)
            shader->set_material_index(materialIndex.as_real());
        const int primitive = static_cast<int>(read().as_int64());
        const gm::VertexBuffer vb = read().as_vertex_buffer();
        gm::vertex_submit(vb, primitive, base_opacity(materialAt));
        return true;
    }

    bool draw_mesh_batched() {
        const std::size_t idsAt = position_;
        const std::size_t materialAt = idsAt + 2;
        skip(3);
        // here the material comes first: a batch the filter drops has applied it
        if (!apply(materialAt, idsAt + 1)) {
            skip(5);
            return false;
        }
        const Value& ids = at(idsAt);
        const Value& matrix = read();
        const Value* data = &read();
        Value filtered;
        if (filter_) {
            filtered = filter_batched_draw(*filter_, ids, *data);
            if (filtered.is_undefined()) {
                skip(3);
                return false;
            }
            data = &filtered;
        }
        QIRNO_BaseShader* shader = current_base_shader();
        if (shader && ids.is_number())
            shader->set_instance_id(ids.as_real());
        gm::matrix_set(gm::matrix_world, span_of(matrix));
        const Value& materialIndex = read();
        if (shader)
            shader->set_material_index(materialIndex.as_real());
        const int primitive = static_cast<int>(read().as_int64());
        const gm::VertexBuffer vb = read().as_vertex_buffer();
        submit_batches(*data, vb, primitive, base_opacity(materialAt), shader);
        return true;
    }

    void perform_state(std::int64_t command);

    const std::vector<Value>& commands_;
    const std::uint64_t& generation_;
    const std::uint64_t startGeneration_;
    std::size_t position_ = 0;
    // The list's size at the start; 0 once the list was emptied.
    std::size_t end_;
    const std::vector<double>* filter_;
    bool flag_ = false;
    std::size_t fetched_ = 0; // bytes of the list asked for so far
};

void Replay::perform_state(std::int64_t command) {
    switch (command) {
    case Command::SetGpuAlphaTestEnable: gm::gpu_set_alphatestenable(read().as_bool()); break;
    case Command::SetGpuAlphaTestRef: gm::gpu_set_alphatestref(read().as_real()); break;
    case Command::SetGpuBlendEnable: gm::gpu_set_blendenable(read().as_bool()); break;
    case Command::SetGpuBlendMode: gm::gpu_set_blendmode(static_cast<int>(read().as_int64())); break;
    case Command::SetGpuBlendModeExt: {
        const int src = static_cast<int>(read().as_int64());
        gm::gpu_set_blendmode_ext(src, static_cast<int>(read().as_int64()));
        break;
    }
    case Command::SetGpuBlendModeExtSepAlpha: {
        const int src = static_cast<int>(read().as_int64());
        const int dest = static_cast<int>(read().as_int64());
        const int srcAlpha = static_cast<int>(read().as_int64());
        gm::gpu_set_blendmode_ext_sepalpha(src, dest, srcAlpha, static_cast<int>(read().as_int64()));
        break;
    }
    case Command::SetGpuColorWriteEnable: {
        const bool red = read().as_bool();
        const bool green = read().as_bool();
        const bool blue = read().as_bool();
        gm::gpu_set_colorwriteenable(red, green, blue, read().as_bool());
        break;
    }
    case Command::SetGpuCullMode: gm::gpu_set_cullmode(static_cast<int>(read().as_int64())); break;
    case Command::SetGpuFog:
        if (read().as_bool()) {
            const double color = read().as_real();
            const double start = read().as_real();
            gm::gpu_set_fog(true, color, start, read().as_real());
        } else {
            gm::gpu_set_fog(false, 0, 0, 1);
        }
        break;
    case Command::SetGpuTexFilter: gm::gpu_set_tex_filter(read().as_bool()); break;
    case Command::SetGpuTexMaxAniso: gm::gpu_set_tex_max_aniso(static_cast<int>(read().as_int64())); break;
    case Command::SetGpuTexMaxMip: gm::gpu_set_tex_max_mip(read().as_real()); break;
    case Command::SetGpuTexMinMip: gm::gpu_set_tex_min_mip(read().as_real()); break;
    case Command::SetGpuTexMipBias: gm::gpu_set_tex_mip_bias(read().as_real()); break;
    case Command::SetGpuTexMipEnable: gm::gpu_set_tex_mip_enable(static_cast<int>(read().as_int64())); break;
    case Command::SetGpuTexMipFilter: gm::gpu_set_tex_mip_filter(static_cast<int>(read().as_int64())); break;
    case Command::SetGpuTexRepeat: gm::gpu_set_tex_repeat(read().as_bool()); break;
    case Command::SetGpuTexFilterExt:
    case Command::SetGpuTexMaxAnisoExt:
    case Command::SetGpuTexMaxMipExt:
    case Command::SetGpuTexMinMipExt:
    case Command::SetGpuTexMipBiasExt:
    case Command::SetGpuTexMipEnableExt:
    case Command::SetGpuTexMipFilterExt:
    case Command::SetGpuTexRepeatExt: {
        const int stage = sampler_index(Value(read().as_string()));
        const Value& value = read();
        if (command == Command::SetGpuTexFilterExt)
            gm::gpu_set_tex_filter_ext(stage, value.as_bool());
        else if (command == Command::SetGpuTexMaxAnisoExt)
            gm::gpu_set_tex_max_aniso_ext(stage, static_cast<int>(value.as_int64()));
        else if (command == Command::SetGpuTexMaxMipExt)
            gm::gpu_set_tex_max_mip_ext(stage, value.as_real());
        else if (command == Command::SetGpuTexMinMipExt)
            gm::gpu_set_tex_min_mip_ext(stage, value.as_real());
        else if (command == Command::SetGpuTexMipBiasExt)
            gm::gpu_set_tex_mip_bias_ext(stage, value.as_real());
        else if (command == Command::SetGpuTexMipEnableExt)
            gm::gpu_set_tex_mip_enable_ext(stage, static_cast<int>(value.as_int64()));
        else if (command == Command::SetGpuTexMipFilterExt)
            gm::gpu_set_tex_mip_filter_ext(stage, static_cast<int>(value.as_int64()));
        else
            gm::gpu_set_tex_repeat_ext(stage, value.as_bool());
        break;
    }
    case Command::SetGpuZFunc: gm::gpu_set_zfunc(static_cast<int>(read().as_int64())); break;
    case Command::SetGpuZTestEnable: gm::gpu_set_ztestenable(read().as_bool()); break;
    case Command::SetGpuZWriteEnable: gm::gpu_set_zwriteenable(read().as_bool()); break;
    case Command::SetProjectionMatrix: gm::matrix_set(gm::matrix_projection, span_of(read())); break;
    case Command::SetSampler: {
        const int stage = sampler_index(read());
        gm::texture_set_stage(stage, read().as_texture());
        break;
    }
    case Command::SetShader: gm::shader_set(read().as_shader()); break;
    case Command::SetUniformFloat: {
        const int handle = uniform(read());
        gm::shader_set_uniform_f(handle, read().as_real());
        break;
    }
    case Command::SetUniformFloat2: {
        const int handle = uniform(read());
        const double x = read().as_real();
        gm::shader_set_uniform_f(handle, x, read().as_real());
        break;
    }
    case Command::SetUniformFloat3: {
        const int handle = uniform(read());
        const double x = read().as_real();
        const double y = read().as_real();
        gm::shader_set_uniform_f(handle, x, y, read().as_real());
        break;
    }
    case Command::SetUniformFloat4: {
        const int handle = uniform(read());
        const double x = read().as_real();
        const double y = read().as_real();
        const double z = read().as_real();
        gm::shader_set_uniform_f(handle, x, y, z, read().as_real());
        break;
    }
    case Command::SetUniformFloatArray: {
        const int handle = uniform(read());
        gm::shader_set_uniform_f_array(handle, span_of(read()));
        break;
    }
    case Command::SetUniformInt: {
        const int handle = uniform(read());
        gm::shader_set_uniform_i(handle, read().as_int64());
        break;
    }
    case Command::SetUniformInt2: {
        const int handle = uniform(read());
        const std::int64_t x = read().as_int64();
        gm::shader_set_uniform_i(handle, x, read().as_int64());
        break;
    }
    case Command::SetUniformInt3: {
        const int handle = uniform(read());
        const std::int64_t x = read().as_int64();
        const std::int64_t y = read().as_int64();
        gm::shader_set_uniform_i(handle, x, y, read().as_int64());
        break;
    }
    case Command::SetUniformInt4: {
        const int handle = uniform(read());
        const std::int64_t x = read().as_int64();
        const std::int64_t y = read().as_int64();
        const std::int64_t z = read().as_int64();
        gm::shader_set_uniform_i(handle, x, y, z, read().as_int64());
        break;
    }
    case Command::SetUniformIntArray: {
        const int handle = uniform(read());
        gm::shader_set_uniform_i_array(handle, span_of(read()));
        break;
    }
    case Command::SetUniformMatrix: gm::shader_set_uniform_matrix(uniform(read())); break;
    case Command::SetUniformMatrixArray: {
        const int handle = uniform(read());
        const Value& matrices = read();
        if (const auto& list = matrices.as_array_list()) {
            // the engine takes the matrices end to end
            std::vector<double> flat;
            for (const auto& matrix : *list)
                if (matrix)
                    flat.insert(flat.end(), matrix->begin(), matrix->end());
            gm::shader_set_uniform_matrix_array(handle, flat);
        } else {
            gm::shader_set_uniform_matrix_array(handle, span_of(matrices));
        }
        break;
    }
    case Command::SetViewMatrix: gm::matrix_set(gm::matrix_view, span_of(read())); break;
    case Command::SetWorldMatrix: gm::matrix_set(gm::matrix_world, span_of(read())); break;
    case Command::SubmitVertexBuffer: {
        const gm::VertexBuffer vb = read().as_vertex_buffer();
        const int primitive = static_cast<int>(read().as_int64());
        gm::vertex_submit(vb, primitive, read().as_texture());
        break;
    }
    default: break;
    }
}

} // namespace

QIRNO_RenderQueue& QIRNO_RenderQueue::submit(const std::vector<double>* instanceFilter) {
    check_library_run_();
    // the list's values are kept alive for the whole replay, even when the
    // list is emptied under it, so the replay may hold plain pointers
    struct Replaying {
        QIRNO_RenderQueue& queue;
        explicit Replaying(QIRNO_RenderQueue& q) : queue(q) { ++queue.replaying_; }
        ~Replaying() {
            if (--queue.replaying_ == 0)
                queue.retired_.clear();
        }
    } replaying(*this);
    Replay(commands_, generation_, instanceFilter).run();
    return *this;
}
