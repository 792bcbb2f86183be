#include "engine/gpu/recording_device.hpp"

namespace gm::detail {

RecordingDevice::RecordingDevice(std::unique_ptr<Device> inner) : inner_(std::move(inner)) {
    if (!inner_)
        raster_ = std::make_unique<NullRaster>();
}

DeviceCall& RecordingDevice::record(DeviceCallKind kind, std::int64_t object) {
    DeviceCall& call = calls_.emplace_back();
    call.kind = kind;
    call.object = object;
    return call;
}

GpuBufferId RecordingDevice::create_buffer(const VertexLayoutDesc& layout, std::size_t capacity) {
    const GpuBufferId id = inner_ ? inner_->create_buffer(layout, capacity) : GpuBufferId(next_id_++);
    record(DeviceCallKind::CreateBuffer, id.id).values = {double(layout.stride), double(capacity)};
    if (raster_)
        raster_->create_buffer(id, layout, capacity);
    return id;
}

void RecordingDevice::update_buffer(GpuBufferId buffer, std::size_t offset, std::span<const std::uint8_t> bytes,
                                    BufferWrite how) {
    record(DeviceCallKind::UpdateBuffer, buffer.id).values = {double(offset), double(bytes.size()),
                                                              double(static_cast<int>(how))};
    if (inner_)
        inner_->update_buffer(buffer, offset, bytes, how);
    else
        raster_->update_buffer(buffer, offset, bytes, how);
}

void RecordingDevice::destroy_buffer(GpuBufferId buffer) {
    record(DeviceCallKind::DestroyBuffer, buffer.id);
    if (inner_)
        inner_->destroy_buffer(buffer);
    else
        raster_->destroy_buffer(buffer);
}

GpuTextureId RecordingDevice::create_texture(int width, int height, int levels) {
    const GpuTextureId id = inner_ ? inner_->create_texture(width, height, levels) : GpuTextureId(next_id_++);
    record(DeviceCallKind::CreateTexture, id.id).values = {double(width), double(height), double(levels)};
    if (raster_)
        raster_->create_texture(id, width, height);
    return id;
}

void RecordingDevice::upload_texture(GpuTextureId texture, const std::uint8_t* rgba) {
    record(DeviceCallKind::UploadTexture, texture.id);
    if (inner_)
        inner_->upload_texture(texture, rgba);
    else
        raster_->upload_texture(texture, rgba);
}

void RecordingDevice::destroy_texture(GpuTextureId texture) {
    record(DeviceCallKind::DestroyTexture, texture.id);
    if (inner_)
        inner_->destroy_texture(texture);
    else
        raster_->destroy_texture(texture);
}

GpuTargetId RecordingDevice::create_target(int width, int height, GpuTextureId& colour) {
    GpuTargetId id;
    if (inner_) {
        id = inner_->create_target(width, height, colour);
    } else {
        id = GpuTargetId(next_id_++);
        colour = GpuTextureId(next_id_++);
        raster_->create_target(id, colour, width, height);
    }
    record(DeviceCallKind::CreateTarget, id.id).values = {double(width), double(height), double(colour.id)};
    return id;
}

int RecordingDevice::max_texture_size() const { return inner_ ? inner_->max_texture_size() : null_max_texture_size; }

void RecordingDevice::destroy_target(GpuTargetId target) {
    record(DeviceCallKind::DestroyTarget, target.id);
    if (inner_)
        inner_->destroy_target(target);
    else
        raster_->destroy_target(target);
}

void RecordingDevice::resize_back_buffer(int width, int height) {
    record(DeviceCallKind::ResizeBackBuffer).values = {double(width), double(height)};
    if (inner_)
        inner_->resize_back_buffer(width, height);
    else
        raster_->resize_back_buffer(width, height);
}

GpuProgramId RecordingDevice::create_program(const std::string& vertex_source, const std::string& fragment_source,
                                             std::string& log) {
    GpuProgramId id;
    if (inner_) {
        id = inner_->create_program(vertex_source, fragment_source, log);
    } else {
        id = GpuProgramId(next_id_++);
        log.clear();
        raster_->create_program(id, vertex_source, fragment_source);
    }
    record(DeviceCallKind::CreateProgram, id.id);
    return id;
}

void RecordingDevice::destroy_program(GpuProgramId program) {
    record(DeviceCallKind::DestroyProgram, program.id);
    if (inner_)
        inner_->destroy_program(program);
    else
        raster_->destroy_program(program);
}

int RecordingDevice::find_uniform(GpuProgramId program, const std::string& name) {
    return inner_ ? inner_->find_uniform(program, name) : -1;
}

int RecordingDevice::sampler_stage(GpuProgramId program, const std::string& name) {
    return inner_ ? inner_->sampler_stage(program, name) : -1;
}

void RecordingDevice::set_uniform(GpuProgramId program, int location, std::span<const double> values, bool as_array,
                                  std::vector<double>* sent, std::string* name) {
    std::vector<double> local_sent;
    std::string local_name;
    if (inner_)
        inner_->set_uniform(program, location, values, as_array, &local_sent, &local_name);
    if (local_sent.empty())
        return;
    DeviceCall& call = record(DeviceCallKind::SetUniform, program.id);
    call.name = local_name;
    call.values = local_sent;
    if (sent)
        *sent = std::move(local_sent);
    if (name)
        *name = std::move(local_name);
}

void RecordingDevice::apply_state(const GpuState& state, std::uint64_t revision, std::uint64_t sampler_revision) {
    record(DeviceCallKind::ApplyState).values = {double(revision)};
    if (inner_)
        inner_->apply_state(state, revision, sampler_revision);
    else
        raster_->apply_state(state);
}

void RecordingDevice::bind(const DrawBindings& b) {
    DeviceCall& call = record(DeviceCallKind::Bind, b.program.id);
    call.target = b.target.id;
    call.values = {double(b.width), double(b.height)};
    if (b.textures)
        for (const GpuTextureId t : *b.textures) call.textures.push_back(t.id);
    if (inner_)
        inner_->bind(b);
    else
        raster_->bind(b);
}

void RecordingDevice::draw(Primitive primitive, GpuBufferId buffer, std::int64_t first, std::int64_t count) {
    record(DeviceCallKind::Draw, buffer.id).values = {double(static_cast<int>(primitive)), double(first),
                                                      double(count)};
    if (inner_)
        inner_->draw(primitive, buffer, first, count);
    else
        raster_->draw(primitive, buffer, first, count);
}

void RecordingDevice::clear(GpuTargetId target, const std::array<float, 4>& rgba, float depth) {
    DeviceCall& call = record(DeviceCallKind::Clear);
    call.target = target.id;
    call.values = {rgba[0], rgba[1], rgba[2], rgba[3], depth};
    if (inner_)
        inner_->clear(target, rgba, depth);
    else
        raster_->clear(target, rgba, depth);
}

void RecordingDevice::read_pixels(GpuTargetId target, int x, int y, int width, int height, std::uint8_t* out) {
    DeviceCall& call = record(DeviceCallKind::ReadPixels);
    call.target = target.id;
    call.values = {double(x), double(y), double(width), double(height)};
    if (inner_)
        inner_->read_pixels(target, x, y, width, height, out);
    else
        raster_->read_pixels(target, x, y, width, height, out);
}

void RecordingDevice::present() {
    record(DeviceCallKind::Present);
    if (inner_)
        inner_->present();
}

} // namespace gm::detail
