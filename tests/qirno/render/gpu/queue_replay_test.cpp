// Replay with real materials: what applies, what is skipped, and what the
// instance filter leaves of batched draws, seen through the GPU recorder.
#include "scene_fixture.hpp"

#include "qirno/model/vertex_format_record.hpp"
#include "qirno/render/render_state.hpp"
#include "qirno/shaders/shader.hpp"

#include <functional>
#include <utility>

namespace qirno_test {
namespace {

using V = QIRNO_RenderValue;

class QueueReplay : public RenderGpuTest {
protected:
    void SetUp() override {
        RenderGpuTest::SetUp();
        queue = qirno_render_queue_create("replay");
        material = make_material(gm::make_colour_rgb(255, 255, 255), queue);
        other = make_material(gm::make_colour_rgb(0, 0, 0), queue);
        quad = make_quad(-0.5, -0.5, 1, 1);
        vf = qirno::detail::qirno_vformat_default();
        batched = qirno::detail::qirno_vformat_default_batched();
    }
    void TearDown() override {
        queue->clear();
        gm::vertex_delete_buffer(quad);
        RenderGpuTest::TearDown();
    }

    static int submits() {
        int n = 0;
        for (const auto& call : gm::gpu_recorder_calls()) n += call.kind == gm::GpuCallKind::Submit;
        return n;
    }
    // Every upload of "qirno_BatchData", in order.
    static std::vector<std::vector<double>> batch_uploads() {
        std::vector<std::vector<double>> out;
        for (const auto& call : gm::gpu_recorder_calls())
            if (call.kind == gm::GpuCallKind::Uniform && call.name.rfind("qirno_BatchData", 0) == 0)
                out.push_back(call.values);
        return out;
    }

    std::shared_ptr<QIRNO_RenderQueue> queue;
    std::shared_ptr<QIRNO_Material> material, other;
    gm::VertexBuffer quad;
    // taken after the library's start-up in SetUp
    std::shared_ptr<QIRNO_VertexFormat> vf, batched;
};

TEST_F(QueueReplay, AMaterialOutsideItsPassesSkipsItsBlockAndLeavesThePreviousOneCurrent) {
    queue->apply_material(other, vf);
    queue->apply_material(material, vf, 1 << QIRNO_ERenderPass::Shadows).begin_conditional_block();
    queue->submit_vertex_buffer(quad, gm::pr_trianglelist, gm::Texture()).end_conditional_block();
    gm::gpu_recorder_start();
    queue->submit();
    EXPECT_EQ(submits(), 0);
    gm::gpu_recorder_stop();
    // the earlier material is still the one applied: applying it again sends nothing
    gm::gpu_recorder_start();
    EXPECT_TRUE(other->apply(*vf));
    EXPECT_TRUE(gm::gpu_recorder_calls().empty());
    gm::gpu_recorder_stop();
    qirno_material_reset();
}

TEST_F(QueueReplay, TheFilterDropsDrawsBeforeTheirMaterialAndSubmitVertexBufferStillDraws) {
    const auto matrix = std::make_shared<std::vector<double>>(gm::matrix_get(gm::matrix_world));
    qirno_set_instance_id(5);
    queue->draw_mesh(quad, vf, gm::pr_trianglelist, 0, material, matrix);
    queue->submit_vertex_buffer(quad, gm::pr_trianglelist, gm::Texture());
    const std::vector<double> none = {6};
    gm::gpu_recorder_start();
    queue->submit(&none);
    int shaderSets = 0;
    for (const auto& call : gm::gpu_recorder_calls()) shaderSets += call.kind == gm::GpuCallKind::ShaderSet;
    EXPECT_EQ(submits(), 1) << "only the raw submit";
    EXPECT_EQ(shaderSets, 0) << "the dropped draw applied nothing";
    gm::gpu_recorder_stop();
    const std::vector<double> five = {5};
    gm::gpu_recorder_start();
    queue->submit(&five);
    EXPECT_EQ(submits(), 2);
    gm::gpu_recorder_stop();
    qirno_material_reset();
}

TEST_F(QueueReplay, AFilteredBatchDropsGroupsWithoutListedIdsAndZeroesUnlistedCopies) {
    const auto matrix = std::make_shared<std::vector<double>>(gm::matrix_get(gm::matrix_world));
    const auto group = [](std::vector<double> values) { return std::make_shared<std::vector<double>>(values); };
    // three groups of two copies, two reals each
    const auto data = std::make_shared<std::vector<QIRNO_RealArray>>(
        std::vector<QIRNO_RealArray>{group({1, 1, 2, 2}), group({3, 3, 4, 4}), group({5, 5, 6, 6})});
    const auto ids = std::make_shared<std::vector<QIRNO_RealArray>>(
        std::vector<QIRNO_RealArray>{group({10, 11}), group({12, 13}), group({14, 15})});
    qirno::detail::render_state().qirnoInstanceIDBatch = V(ids);
    queue->draw_mesh_batched(quad, batched, gm::pr_trianglelist, 0, material, matrix, data);
    qirno::detail::render_state().qirnoInstanceIDBatch = V();

    struct Case {
        const char* label;
        std::vector<double> filter;
        int submits;
        std::vector<std::vector<double>> uploads; // the first four reals of each
    };
    const Case cases[] = {
        {"the first group has no listed id", {13, 14, 15}, 2, {{0, 0, 4, 4}, {5, 5, 6, 6}}},
        {"one copy of the last group", {15}, 1, {{0, 0, 6, 6}}},
        {"no listed id: nothing is drawn", {99}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        gm::gpu_recorder_start();
        queue->submit(&c.filter);
        EXPECT_EQ(submits(), c.submits);
        auto uploads = batch_uploads();
        gm::gpu_recorder_stop();
        ASSERT_EQ(uploads.size(), c.uploads.size());
        for (std::size_t i = 0; i < uploads.size(); ++i) {
            uploads[i].resize(4);
            EXPECT_EQ(uploads[i], c.uploads[i]);
        }
    }
    gm::gpu_recorder_start();
    queue->submit();
    EXPECT_EQ(submits(), 3) << "unfiltered, every group with its full data";
    EXPECT_EQ((*data)[0]->at(0), 1);
    gm::gpu_recorder_stop();
    qirno_material_reset();
}

// A material whose apply records into the queue it is replayed from grows
// the list under the replay: the new records wait for the next replay, and
// nothing the replay still reads may move away with the list's storage.
TEST_F(QueueReplay, RecordsAddedWhileTheQueueReplaysWaitForTheNextReplay) {
    const auto matrix = std::make_shared<std::vector<double>>(gm::matrix_get(gm::matrix_world));
    int applies = 0;
    material->OnApply = [&](QIRNO_Material&) {
        if (applies++ > 0)
            return;
        // enough records that the list's storage must move
        for (int k = 0; k < 200; ++k) queue->submit_vertex_buffer(quad, gm::pr_trianglelist, gm::Texture());
    };
    queue->draw_mesh(quad, vf, gm::pr_trianglelist, 0, material, matrix);
    queue->draw_mesh(quad, vf, gm::pr_trianglelist, 0, material, matrix);
    const std::size_t recorded = queue->commands().size();

    gm::gpu_recorder_start();
    queue->submit();
    EXPECT_EQ(submits(), 2) << "the two draws, none of the records they added";
    gm::gpu_recorder_stop();
    EXPECT_EQ(queue->commands().size(), recorded + 200 * 5);

    gm::gpu_recorder_start();
    queue->submit();
    EXPECT_EQ(submits(), 2 + 200) << "the next replay performs them";
    gm::gpu_recorder_stop();
    material->OnApply = nullptr;
    qirno_material_reset();
}

// A material that empties its queue while it replays ends that replay: the
// records after it are gone, and reading them would read freed values. The
// material itself, held by nothing but its record, lives until the replay
// is over.
TEST_F(QueueReplay, AQueueClearedWhileItReplaysEndsTheReplay) {
    const auto matrix = std::make_shared<std::vector<double>>(gm::matrix_get(gm::matrix_world));
    auto doomed = make_material(gm::make_colour_rgb(255, 0, 0), queue);
    doomed->OnApply = [q = queue.get()](QIRNO_Material&) { q->clear(); };
    const std::weak_ptr<QIRNO_Material> watch = doomed;
    queue->submit_vertex_buffer(quad, gm::pr_trianglelist, gm::Texture());
    queue->draw_mesh(quad, vf, gm::pr_trianglelist, 0, doomed, matrix);
    queue->submit_vertex_buffer(quad, gm::pr_trianglelist, gm::Texture());
    doomed.reset();
    gm::gpu_recorder_start();
    EXPECT_EQ(&queue->submit(), queue.get());
    EXPECT_EQ(submits(), 1) << "only the record before the draw";
    gm::gpu_recorder_stop();
    EXPECT_TRUE(queue->is_empty());
    qirno_material_reset();
    EXPECT_TRUE(watch.expired()) << "let go once the replay is over";
}

// What a material records into its queue after emptying it mid-replay was
// not there when the replay began: it waits for the next replay, however
// much of it there is and whatever lands where the replay was reading.
TEST_F(QueueReplay, RecordsMadeAfterAClearWhileTheQueueReplaysWaitForTheNextReplay) {
    const auto matrix = std::make_shared<std::vector<double>>(gm::matrix_get(gm::matrix_world));
    struct Case {
        const char* label;
        std::function<void(QIRNO_RenderQueue&)> rerecord;
        int drawsNext; // submits the next replay performs
    };
    const Case cases[] = {
        {"a draw where the cleared draw stood",
         [&](QIRNO_RenderQueue& q) { q.draw_mesh(quad, vf, gm::pr_trianglelist, 0, material, matrix); }, 1},
        {"uniforms past the cleared draw's end",
         [&](QIRNO_RenderQueue& q) {
             for (int k = 0; k < 50000; ++k) q.set_uniform_f("u_fValue", k);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto doomed = make_material(gm::make_colour_rgb(255, 0, 0), queue);
        bool cleared = false;
        doomed->OnApply = [&](QIRNO_Material&) {
            if (std::exchange(cleared, true))
                return;
            queue->clear();
            c.rerecord(*queue);
        };
        queue->draw_mesh(quad, vf, gm::pr_trianglelist, 0, doomed, matrix);
        gm::gpu_recorder_start();
        EXPECT_NO_THROW(queue->submit());
        EXPECT_EQ(submits(), 0) << "the cleared draw is gone and nothing recorded since is this replay's";
        gm::gpu_recorder_stop();
        EXPECT_FALSE(queue->is_empty());

        gm::gpu_recorder_start();
        EXPECT_NO_THROW(queue->submit());
        EXPECT_EQ(submits(), c.drawsNext) << "the next replay performs them";
        gm::gpu_recorder_stop();
        queue->clear();
        qirno_material_reset();
    }
}

} // namespace
} // namespace qirno_test
