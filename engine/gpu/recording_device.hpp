#pragma once

// A device that passes every call on to the device under it (the GL one, or
// the null one of null_device.hpp) and logs it, in order, with its values,
// so that a test can check what reaches the GPU. Uniform lookups are not
// logged, and a uniform set only when the device under it sent values (on
// the null device, never: no uniform exists there).

#include <memory>
#include <string>
#include <vector>

#include "engine/gpu/device.hpp"

namespace gm::detail {

enum class DeviceCallKind {
    CreateBuffer,     // object: the buffer; values: the stride, the capacity
    UpdateBuffer,     // object: the buffer; values: offset, byte count, how (BufferWrite as a number)
    DestroyBuffer,    // object
    CreateTexture,    // object; values: width, height, levels
    UploadTexture,    // object
    DestroyTexture,   // object
    CreateTarget,     // object; values: width, height, the colour texture's id
    DestroyTarget,    // object
    ResizeBackBuffer, // values: width, height
    CreateProgram,    // object: the program, none when it did not build
    DestroyProgram,   // object
    SetUniform,       // object: the program; name; values: as sent
    ApplyState,       // values: the state's revision
    Bind,             // object: the program; target; values: width, height; textures: every stage
    Draw,             // object: the buffer; values: primitive (Primitive as a number), first, count
    Clear,            // target; values: red, green, blue, alpha (0..1), depth
    ReadPixels,       // target; values: x, y, width, height
    Present,
};

struct DeviceCall {
    DeviceCallKind kind = DeviceCallKind::Present;
    std::int64_t object = -1;
    std::int64_t target = -1;
    std::string name;
    std::vector<double> values;
    std::vector<std::int64_t> textures;
};

class RecordingDevice final : public Device {
public:
    // Records the calls to `inner`, which it owns; a gm::Error when there is none.
    explicit RecordingDevice(std::unique_ptr<Device> inner);

    const std::vector<DeviceCall>& calls() const { return calls_; }
    void clear_calls() { calls_.clear(); }
    Device* inner() { return inner_.get(); }

    GpuBufferId create_buffer(const VertexLayoutDesc& layout, std::size_t capacity) override;
    void update_buffer(GpuBufferId buffer, std::size_t offset, std::span<const std::uint8_t> bytes,
                       BufferWrite how) override;
    void destroy_buffer(GpuBufferId buffer) override;
    GpuTextureId create_texture(int width, int height, int levels) override;
    void upload_texture(GpuTextureId texture, const std::uint8_t* rgba) override;
    void destroy_texture(GpuTextureId texture) override;
    GpuTargetId create_target(int width, int height, GpuTextureId& colour) override;
    int max_texture_size() const override { return inner_->max_texture_size(); }
    void destroy_target(GpuTargetId target) override;
    void resize_back_buffer(int width, int height) override;
    GpuProgramId create_program(const std::string& vertex_source, const std::string& fragment_source,
                                std::string& log) override;
    void destroy_program(GpuProgramId program) override;
    int find_uniform(GpuProgramId program, const std::string& name) override {
        return inner_->find_uniform(program, name);
    }
    int sampler_stage(GpuProgramId program, const std::string& name) override {
        return inner_->sampler_stage(program, name);
    }
    void set_uniform(GpuProgramId program, int location, std::span<const double> values, bool as_array,
                     std::vector<double>* sent, std::string* name) override;
    void apply_state(const GpuState& state, std::uint64_t revision, std::uint64_t sampler_revision) override;
    void bind(const DrawBindings& bindings) override;
    void draw(Primitive primitive, GpuBufferId buffer, std::int64_t first, std::int64_t count) override;
    void clear(GpuTargetId target, const std::array<float, 4>& rgba, float depth) override;
    void read_pixels(GpuTargetId target, int x, int y, int width, int height, std::uint8_t* out) override;
    void present() override;

private:
    DeviceCall& record(DeviceCallKind kind, std::int64_t object = -1, GpuTargetId target = {});

    std::unique_ptr<Device> inner_;
    std::vector<DeviceCall> calls_;
};

} // namespace gm::detail
