// Packing live particles into batch records, the depth order, and what the
// batch sends on the recording null device.
#include "particles_fixture.hpp"
#include "support/fresh_library.hpp"

#include "engine/core/asset_manifest.hpp"
#include "engine/gm.hpp"
#include "engine/gpu/recorder.hpp"
#include "qirno/materials/particle_material.hpp"
#include "qirno/render/dynamic_batch.hpp"
#include "qirno/render/render_queue.hpp"
#include "qirno/scene/camera_state.hpp"

#include <fstream>
#include <sstream>

namespace qirno_test {
namespace {

using P = QIRNO_EParticle;

// Every test gets a restarted library on the null device, so a camera position or queue entry left
// by one test does not reach the next. The teardown stops the recorder first, then shuts the
// library down before the engine it runs on.
class ParticleDraw : public ::testing::Test {
protected:
    void SetUp() override { restart_on_null_device(); }
    void TearDown() override {
        gm::gpu_recorder_stop();
        qirno_shutdown();
        gm::engine_shutdown();
    }

    static std::shared_ptr<QIRNO_ParticleSystem> make_system(double count, double batch = 32) {
        return std::make_shared<QIRNO_ParticleSystem>(qirno::detail::qirno_model_particle(),
                                                      qirno::detail::qirno_material_particle_unlit(), count, batch);
    }
    // What _draw hands over.
    struct Drawn {
        // Counts the hand-overs, not the arrays: 33 particles give one call that carries two
        // arrays.
        int calls = 0;
        std::shared_ptr<QIRNO_Material> material;
        std::vector<std::vector<double>> arrays;
    };
    static Drawn draw(const QIRNO_ParticleEmitter& e, std::shared_ptr<QIRNO_Material> material = nullptr) {
        Drawn d;
        e._draw(
            [&](const std::shared_ptr<QIRNO_Material>& m, QIRNO_RealArrayList data) {
                ++d.calls;
                d.material = m;
                // The arrays are copied, so a test can read them after _draw has returned.
                for (const auto& a : *data) d.arrays.push_back(*a);
            },
            std::move(material));
        return d;
    }
    // An empty name matches every call of the kind. The pointers lead into the recorder's own
    // list, so read them before gpu_recorder_clear.
    static std::vector<const gm::GpuCall*> calls(gm::GpuCallKind kind, const std::string& name = "") {
        std::vector<const gm::GpuCall*> out;
        for (const gm::GpuCall& c : gm::gpu_recorder_calls())
            if (c.kind == kind && (name.empty() || c.name == name))
                out.push_back(&c);
        return out;
    }
};

// With batches of 32, the 33rd particle opens a second array. The capacity of 40 keeps the ring
// from wrapping, so particle i sits in row i and the loop can write its cells by that index.
TEST_F(ParticleDraw, ThirtyThreeParticlesMakeTwoBatchArraysWithAZeroTail) {
    QIRNO_ParticleEmitter emitter(nullptr, make_system(40));
    for (int i = 0; i < 33; ++i) {
        emitter.spawn_particle(QIRNO_Vec3(i, 2 * i, -i));
        gm::RealGridView v = gm::ds_grid_real_view(emitter.Particles);
        v.at(P::RotationX, i) = 0.5;
        v.at(P::RotationW, i) = 0.25;
        v.at(P::ScaleY, i) = 3;
        v.at(P::ColorR, i) = 51;
        v.at(P::ColorA, i) = 0.5;
    }
    const Drawn d = draw(emitter);
    EXPECT_EQ(d.calls, 1);
    EXPECT_EQ(d.material, qirno::detail::qirno_material_particle_unlit());
    ASSERT_EQ(d.arrays.size(), 2u);
    for (const auto& a : d.arrays) EXPECT_EQ(a.size(), 512u);
    // Sixteen numbers make a record: position and a 0, the rotation with w last, scale and a 0,
    // then colour. Red, green and blue are divided by 255, so 51 becomes 0.2 and the default 255
    // becomes 1, while alpha 0.5 passes unchanged.
    const std::vector<double> record32 = {32, 64, -32, 0, 0.5, 0, 0, 0.25, 1, 3, 1, 0, 0.2, 1, 1, 0.5};
    EXPECT_EQ(std::vector<double>(d.arrays[1].begin(), d.arrays[1].begin() + 16), record32);
    // The other 31 records, 31 * 16 = 496 numbers, must be zero. Their scale of 0 shrinks the
    // quads to nothing, which matters because the batch is always drawn at its full size.
    EXPECT_EQ(std::vector<double>(d.arrays[1].begin() + 16, d.arrays[1].end()), std::vector<double>(496, 0.0));
    EXPECT_EQ(d.arrays[0][16], 1); // particle 1 follows particle 0

    // a material given wins; nothing at all without live particles
    auto other = std::make_shared<QIRNO_ParticleMaterial>();
    EXPECT_EQ(draw(emitter, other).material, other);
    QIRNO_ParticleEmitter empty(nullptr, make_system(4));
    // Without live particles the callback is not run at all, rather than run with an empty list.
    EXPECT_EQ(draw(empty).calls, 0);
}

TEST_F(ParticleDraw, SortingPutsTheFarthestFirstAndFollowsTheCamera) {
    auto system = make_system(8);
    system->Sort = true;
    QIRNO_ParticleEmitter emitter(nullptr, system);
    qirno_camera_set_position(QIRNO_Vec3(0, 0, 0));
    for (double x : {1.0, 5.0, 3.0}) emitter.spawn_particle(QIRNO_Vec3(x, 0, 0));
    auto order = [&] {
        std::vector<double> xs;
        const Drawn d = draw(emitter);
        for (std::size_t i = 0; i < 3; ++i) xs.push_back(d.arrays[0][i * 16]);
        return xs;
    };
    // From the origin the distances are 1, 5 and 3, so x = 5 comes first. From x = 6 they are 5, 1
    // and 3, which turns the order round without any update in between.
    EXPECT_EQ(order(), (std::vector<double>{5, 3, 1}));
    qirno_camera_set_position(QIRNO_Vec3(6, 0, 0));
    EXPECT_EQ(order(), (std::vector<double>{1, 3, 5}));
    // drawing never reorders the rows
    EXPECT_EQ(gm::ds_grid_real_view(emitter.Particles).at(P::PositionX, 0), 1);
    EXPECT_EQ(gm::ds_grid_real_view(emitter.Particles).at(P::PositionX, 1), 5);
    // Sort is read at each draw, so switching it off takes effect on an emitter that already
    // exists and the spawn order comes back.
    system->Sort = false;
    EXPECT_EQ(order(), (std::vector<double>{1, 5, 3}));
}

TEST_F(ParticleDraw, SubmitDrawsOncePerBatchArrayAndRenderRecordsThemAll) {
    QIRNO_ParticleEmitter emitter(nullptr, make_system(40));
    for (int i = 0; i < 33; ++i) emitter.spawn_particle(QIRNO_Vec3(i, 0, 0));
    gm::gpu_recorder_start();
    EXPECT_EQ(&emitter.submit(), &emitter);
    const auto submits = calls(gm::GpuCallKind::Submit);
    ASSERT_EQ(submits.size(), 2u);
    for (const gm::GpuCall* s : submits) {
        // The second array holds a single live particle, yet it too is drawn with all 32 copies,
        // 192 vertices.
        EXPECT_EQ(s->vertex_count, 32 * 6);
        EXPECT_EQ(s->shader, 16);
    }
    gm::gpu_recorder_clear();
    const auto& queue = qirno::detail::qirno_material_particle_unlit()->RenderQueue;
    ASSERT_NE(queue, nullptr);
    // The queue belongs to the shared material, so it is emptied first. What it holds afterwards
    // then comes from this render alone.
    queue->clear();
    emitter.render();
    EXPECT_TRUE(calls(gm::GpuCallKind::Submit).empty()); // recorded, not drawn
    EXPECT_FALSE(queue->is_empty());
    queue->clear();
    QIRNO_ParticleEmitter empty(nullptr, make_system(4));
    empty.submit();
    empty.render();
    // Nothing has been cleared from the recorder since before the first render, so this covers the
    // empty emitter's submit and both renders.
    EXPECT_TRUE(calls(gm::GpuCallKind::Submit).empty());
    EXPECT_TRUE(queue->is_empty());
}

// The particle program holds MaxBatchSize records of four vec4: a larger
// batch than it holds would draw its last particles from outside the array.
TEST(ParticleBatchSize, TheParticleProgramHoldsExactlyTheLargestBatch) {
    const std::string path = gm::data_directory() + "/shaders/particle.vsh";
    std::ifstream file(path);
    ASSERT_TRUE(file) << path;
    std::stringstream source;
    source << file.rdbuf();
    const std::string text = source.str();
    const std::string declaration = "uniform vec4 qirno_BatchData[";
    const std::size_t at = text.find(declaration);
    ASSERT_NE(at, std::string::npos);
    // stoll reads the digits after the bracket and stops at the closing one, so the shader must
    // state its size as a plain number. With 32 records of sixteen numbers, four vec4 each, that
    // number is 128.
    EXPECT_EQ(std::stoll(text.substr(at + declaration.size())), QIRNO_ParticleSystem::MaxBatchSize * 4);
}

} // namespace
} // namespace qirno_test
