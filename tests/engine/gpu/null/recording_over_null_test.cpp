// The recording device over the null one, driven directly: each call reaches
// the device under it with its values, and its results come back unchanged,
// so the null device hands out the same ids and keeps the same pixels with
// the recorder over it as without.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/error.hpp"
#include "engine/gpu/backend/attribute_locations.hpp"
#include "engine/gpu/default_program.hpp"
#include "engine/gpu/null_device.hpp"
#include "engine/gpu/recording_device.hpp"

namespace gm::test {
namespace {

using detail::DeviceCallKind;

int position_location() {
    for (const auto& [name, location] : detail::attribute_bindings())
        if (name == "in_Position")
            return location;
    return -1;
}

// What a short session of calls gave back.
struct Outcome {
    std::vector<std::int64_t> ids; // target, its colour, program, buffer, texture
    std::string log;
    std::vector<std::uint8_t> pixels; // the 4 x 4 target, read back
    int largest = 0;
    int uniform = 0;
    int stage = 0;
    std::vector<double> sent;
};

// Clears a 4 x 4 target blue and draws the pass-through program's black
// triangle over its top-left half, with every other kind of call around it.
Outcome drive(detail::Device& device) {
    Outcome out;
    detail::GpuTextureId colour;
    const detail::GpuTargetId target = device.create_target(4, 4, colour);
    out.log = "left from before";
    const detail::GpuProgramId program =
        device.create_program(detail::default_vertex_source, detail::default_fragment_source, out.log);

    detail::VertexLayoutDesc layout;
    layout.inputs.push_back({position_location(), 3, false, false, 0});
    layout.stride = 3 * sizeof(float);
    const detail::GpuBufferId buffer = device.create_buffer(layout, 0);
    const std::array<float, 9> corners{-1, -1, 0, 1, -1, 0, -1, 1, 0};
    std::vector<std::uint8_t> bytes(sizeof corners);
    std::memcpy(bytes.data(), corners.data(), sizeof corners);
    device.update_buffer(buffer, 0, bytes, detail::BufferWrite::Static);

    const detail::GpuTextureId texture = device.create_texture(2, 2, 1);
    const std::vector<std::uint8_t> texels(16, 255);
    device.upload_texture(texture, texels.data());
    out.ids = {target.id, colour.id, program.id, buffer.id, texture.id};

    detail::MatrixFeed feed;
    for (std::size_t m = 0; m < 5; ++m)
        for (std::size_t k = 0; k < 4; ++k) feed.matrices[m * 16 + k * 5] = 1;
    feed.version = 1;
    detail::DrawBindings bindings;
    bindings.target = target;
    bindings.width = 4;
    bindings.height = 4;
    bindings.program = program;
    bindings.matrices = &feed;
    device.clear(target, {0, 0, 1, 1}, 1);
    device.apply_state(GpuState{}, 1, 1);
    device.bind(bindings);
    device.draw(detail::Primitive::Triangles, buffer, 0, 3);
    out.pixels.resize(4 * 4 * 4);
    device.read_pixels(target, 0, 0, 4, 4, out.pixels.data());

    out.largest = device.max_texture_size();
    out.uniform = device.find_uniform(program, "u_colour");
    out.stage = device.sampler_stage(program, "gm_BaseTexture");
    const double value = 0.5;
    device.set_uniform(program, 0, std::span<const double>(&value, 1), false, &out.sent, nullptr);

    device.resize_back_buffer(8, 8);
    device.destroy_texture(texture);
    device.destroy_buffer(buffer);
    device.destroy_program(program);
    device.destroy_target(target);
    device.present();
    return out;
}

TEST(RecordingOverNull, PassesEveryCallOnAndLogsIt) {
    detail::NullDevice bare;
    const Outcome alone = drive(bare);
    // the script drew: black in the corner, the clear's blue across from it
    ASSERT_EQ(alone.pixels.size(), 64u);
    EXPECT_EQ(std::vector<int>(alone.pixels.begin(), alone.pixels.begin() + 4), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(std::vector<int>(alone.pixels.end() - 4, alone.pixels.end()), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(alone.ids, (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(alone.log, "");
    EXPECT_EQ(alone.largest, detail::null_texture_size_max);

    detail::RecordingDevice recorder(std::make_unique<detail::NullDevice>());
    const Outcome recorded = drive(recorder);
    EXPECT_EQ(recorded.ids, alone.ids);
    EXPECT_EQ(recorded.log, alone.log);
    EXPECT_EQ(recorded.pixels, alone.pixels);
    EXPECT_EQ(recorded.largest, alone.largest);
    EXPECT_EQ(recorded.uniform, -1);
    EXPECT_EQ(recorded.stage, -1);
    EXPECT_TRUE(recorded.sent.empty());
    using K = DeviceCallKind;
    std::vector<K> kinds;
    for (const detail::DeviceCall& c : recorder.calls()) kinds.push_back(c.kind);
    // lookups are not logged, and neither is a uniform set that sent nothing
    EXPECT_EQ(kinds, (std::vector<K>{K::CreateTarget, K::CreateProgram, K::CreateBuffer, K::UpdateBuffer,
                                     K::CreateTexture, K::UploadTexture, K::Clear, K::ApplyState, K::Bind, K::Draw,
                                     K::ReadPixels, K::ResizeBackBuffer, K::DestroyTexture, K::DestroyBuffer,
                                     K::DestroyProgram, K::DestroyTarget, K::Present}));
    EXPECT_EQ(recorder.calls()[0].values, (std::vector<double>{4, 4, 1}));
    EXPECT_EQ(recorder.calls()[6].target, 0);
    EXPECT_EQ(recorder.calls()[8].target, 0);
    EXPECT_EQ(recorder.calls()[8].object, 2);
    EXPECT_EQ(recorder.calls()[10].values, (std::vector<double>{0, 0, 4, 4}));
}

TEST(RecordingOverNull, RefusesToRecordNoDevice) {
    try {
        detail::RecordingDevice recorder(nullptr);
        FAIL() << "a recorder over no device was made";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("no device"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace gm::test
