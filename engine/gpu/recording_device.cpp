/*
 * Logs device calls as DeviceCall entries and hands them to the device it owns. Calls that yield
 * an id go to the inner device first, since the id is part of the entry, and so does set_uniform,
 * which needs to know what was sent; the other logged calls are recorded first, so their entry is
 * there even if the inner call throws. Entries hold numbers, ids and names, not pixel or vertex
 * data.
 */
#include "engine/gpu/recording_device.hpp"

#include "engine/core/error.hpp"

namespace gm::detail {

RecordingDevice::RecordingDevice(std::unique_ptr<Device> inner) : inner_(std::move(inner)) {
    // inner_ is tested, not inner, which is empty after the move.
    if (!inner_)
        throw Error("RecordingDevice: no device to pass the calls on to");
}

// Appends an entry and returns it for the caller to fill in. The reference points into calls_, so
// it is good until the next record or clear_calls; callers finish with it before either can
// happen.
DeviceCall& RecordingDevice::record(DeviceCallKind kind, std::int64_t object, GpuTargetId target) {
    DeviceCall& call = calls_.emplace_back();
    call.kind = kind;
    call.object = object;
    call.target = target.id;
    return call;
}

GpuBufferId RecordingDevice::create_buffer(const VertexLayoutDesc& layout, std::size_t capacity) {
    const GpuBufferId id = inner_->create_buffer(layout, capacity);
    record(DeviceCallKind::CreateBuffer, id.id).values = {double(layout.stride), double(capacity)};
    return id;
}

void RecordingDevice::update_buffer(GpuBufferId buffer, std::size_t offset, std::span<const std::uint8_t> bytes,
                                    BufferWrite how) {
    // Just the byte count is kept, so the log doesn't grow with the size of the upload.
    record(DeviceCallKind::UpdateBuffer, buffer.id).values = {double(offset), double(bytes.size()),
                                                              double(static_cast<int>(how))};
    inner_->update_buffer(buffer, offset, bytes, how);
}

void RecordingDevice::destroy_buffer(GpuBufferId buffer) {
    record(DeviceCallKind::DestroyBuffer, buffer.id);
    inner_->destroy_buffer(buffer);
}

GpuTextureId RecordingDevice::create_texture(int width, int height, int levels) {
    const GpuTextureId id = inner_->create_texture(width, height, levels);
    record(DeviceCallKind::CreateTexture, id.id).values = {double(width), double(height), double(levels)};
    return id;
}

void RecordingDevice::upload_texture(GpuTextureId texture, const std::uint8_t* rgba) {
    record(DeviceCallKind::UploadTexture, texture.id);
    inner_->upload_texture(texture, rgba);
}

void RecordingDevice::destroy_texture(GpuTextureId texture) {
    record(DeviceCallKind::DestroyTexture, texture.id);
    inner_->destroy_texture(texture);
}

GpuTargetId RecordingDevice::create_target(int width, int height, GpuTextureId& colour) {
    // colour is a reference the inner device may write, so its id is logged after this call.
    const GpuTargetId id = inner_->create_target(width, height, colour);
    record(DeviceCallKind::CreateTarget, id.id).values = {double(width), double(height), double(colour.id)};
    return id;
}

void RecordingDevice::destroy_target(GpuTargetId target) {
    record(DeviceCallKind::DestroyTarget, target.id);
    inner_->destroy_target(target);
}

void RecordingDevice::resize_back_buffer(int width, int height) {
    record(DeviceCallKind::ResizeBackBuffer).values = {double(width), double(height)};
    inner_->resize_back_buffer(width, height);
}

GpuProgramId RecordingDevice::create_program(const std::string& vertex_source, const std::string& fragment_source,
                                             std::string& log) {
    const GpuProgramId id = inner_->create_program(vertex_source, fragment_source, log);
    // A failed build is logged too; the message in log goes to the caller and not into the entry.
    record(DeviceCallKind::CreateProgram, id.id);
    return id;
}

void RecordingDevice::destroy_program(GpuProgramId program) {
    record(DeviceCallKind::DestroyProgram, program.id);
    inner_->destroy_program(program);
}

void RecordingDevice::set_uniform(GpuProgramId program, int location, std::span<const double> values, bool as_array,
                                  std::vector<double>* sent, std::string* name) {
    // Locals stand in for sent and name, which callers may pass as null, so that the entry can be
    // filled either way.
    std::vector<double> local_sent;
    std::string local_name;
    inner_->set_uniform(program, location, values, as_array, &local_sent, &local_name);
    // Nothing was sent, so there is no entry, and the caller's sent and name are left as they
    // were.
    if (local_sent.empty())
        return;
    DeviceCall& call = record(DeviceCallKind::SetUniform, program.id);
    // Copied here and moved out below; moving first would lose the values for the entry.
    call.name = local_name;
    call.values = local_sent;
    if (sent)
        *sent = std::move(local_sent);
    if (name)
        *name = std::move(local_name);
}

void RecordingDevice::apply_state(const GpuState& state, std::uint64_t revision, std::uint64_t sampler_revision) {
    // sampler_revision is passed on but not logged.
    record(DeviceCallKind::ApplyState).values = {double(revision)};
    inner_->apply_state(state, revision, sampler_revision);
}

void RecordingDevice::bind(const DrawBindings& b) {
    DeviceCall& call = record(DeviceCallKind::Bind, b.program.id, b.target);
    call.values = {double(b.width), double(b.height)};
    // Without a texture list the entry's textures stay empty; otherwise an id's place in the list
    // is its place in the bindings.
    if (b.textures)
        for (const GpuTextureId t : *b.textures) call.textures.push_back(t.id);
    inner_->bind(b);
}

void RecordingDevice::draw(Primitive primitive, GpuBufferId buffer, std::int64_t first, std::int64_t count) {
    record(DeviceCallKind::Draw, buffer.id).values = {double(static_cast<int>(primitive)), double(first),
                                                      double(count)};
    inner_->draw(primitive, buffer, first, count);
}

void RecordingDevice::clear(GpuTargetId target, const std::array<float, 4>& rgba, float depth) {
    // Depth is the fifth value, after the four colour components; object is -1 because the call
    // concerns a target.
    record(DeviceCallKind::Clear, -1, target).values = {rgba[0], rgba[1], rgba[2], rgba[3], depth};
    inner_->clear(target, rgba, depth);
}

void RecordingDevice::read_pixels(GpuTargetId target, int x, int y, int width, int height, std::uint8_t* out) {
    record(DeviceCallKind::ReadPixels, -1, target).values = {double(x), double(y), double(width), double(height)};
    inner_->read_pixels(target, x, y, width, height, out);
}

void RecordingDevice::present() {
    record(DeviceCallKind::Present);
    inner_->present();
}

} // namespace gm::detail
