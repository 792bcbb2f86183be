// What the recorders append and how replay walks the list, without a GPU:
// the state commands reach the recorder of the graphics layer.
#include "qirno/materials/material.hpp"
#include "qirno/model/mesh.hpp"
#include "qirno/model/renderable.hpp"
#include "qirno/model/vertex_format_record.hpp"
#include "qirno/render/gpu_default_state.hpp"
#include "qirno/render/instance_id_shader.hpp"
#include "qirno/render/render_pass.hpp"
#include "qirno/render/render_queue.hpp"
#include "qirno/render/render_state.hpp"
#include "qirno/shaders/base_shader.hpp"
#include "qirno/shaders/shader_registry.hpp"
#include "qirno/startup.hpp"

#include "engine/gm.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using V = QIRNO_RenderValue;
using C = QIRNO_ERenderCommand;

// Gives each test a fresh library and an empty queue named "test". Tests of recording read the
// queue's list directly; tests of replay start the recorder of the graphics layer, submit the
// queue and look at the calls that arrived.
class RenderQueueRecording : public ::testing::Test {
protected:
    void SetUp() override {
        qirno_shutdown();
        // The recorder belongs to the graphics layer, not to the library, so it is stopped on its
        // own. Start-up and the making of the queue then happen with no recording left on from
        // another test.
        gm::gpu_recorder_stop();
        qirno_startup();
        queue = qirno_render_queue_create("test");
    }
    void TearDown() override {
        gm::gpu_recorder_stop();
        qirno_shutdown();
    }

    // The state setters replay reached, by name and values.
    static std::vector<std::pair<std::string, std::vector<double>>> state_calls() {
        std::vector<std::pair<std::string, std::vector<double>>> out;
        // Other kinds of call are passed over, so the expected lists need to name state setters
        // alone.
        for (const gm::GpuCall& call : gm::gpu_recorder_calls())
            if (call.kind == gm::GpuCallKind::State)
                out.emplace_back(call.name, call.values);
        return out;
    }

    std::shared_ptr<QIRNO_RenderQueue> queue;
};

// A queue is one flat list: the command, the count of its arguments, then the arguments. Replay
// finds the next record from the count, so the count and the order of the arguments are a contract
// between the recorders and replay, and this test pins both.
TEST_F(RenderQueueRecording, EachRecorderAppendsItsNumberCountAndArgumentsInRecordOrder) {
    const auto matrix = std::make_shared<std::vector<double>>(16, 1.0);
    const auto bones = std::make_shared<std::vector<double>>(8, 0.5);
    const auto data = std::make_shared<std::vector<double>>(12, 2.0);
    const auto vf = qirno::detail::qirno_vformat_default();
    // These handles are recorded and compared but not replayed in this test, so no real buffer or
    // texture has to stand behind 7 and 3.
    const gm::VertexBuffer vb(7);
    const gm::Texture tex(3);
    struct Case {
        const char* label;
        std::function<void(QIRNO_RenderQueue&)> record;
        std::vector<V> expected;
    };
    // Each expected list spells out whole records. One draw_mesh takes 9 entries: the command, the
    // count 7 and seven values. Where a case chains several calls, their records follow each other
    // with nothing between them.
    const Case cases[] = {
        {"apply_material puts the format before the material, mask -1 by default",
         [&](QIRNO_RenderQueue& q) { q.apply_material(V(), vf); },
         {V(C::ApplyMaterial), V(3.0), V(vf), V(), V(-1.0)}},
        {"an explicit undefined mask is -1 too",
         [&](QIRNO_RenderQueue& q) { q.apply_material(V(), vf, V()); },
         {V(C::ApplyMaterial), V(3.0), V(vf), V(), V(-1.0)}},
        {"commands without arguments store the count 0",
         [](QIRNO_RenderQueue& q) {
             // Even a record without arguments takes two entries. If the 0 were left out, replay
             // would read the next command as the count.
             q.begin_conditional_block().end_conditional_block().pop_gpu_state().push_gpu_state();
             q.reset_material().reset_shader();
         },
         {V(C::BeginConditionalBlock), V(0.0), V(C::EndConditionalBlock), V(0.0), V(C::PopGpuState), V(0.0),
          V(C::PushGpuState), V(0.0), V(C::ResetMaterial), V(0.0), V(C::ResetShader), V(0.0)}},
        {"check_render_pass without a mask records undefined",
         [](QIRNO_RenderQueue& q) { q.check_render_pass(); },
         {V(C::CheckRenderPass), V(1.0), V()}},
        {"draw_mesh records the current id first",
         [&](QIRNO_RenderQueue& q) {
             // The id is 42 at the call and 43 after it. The record must hold 42, which shows that
             // the id is taken when recording and not looked up at replay.
             qirno_set_instance_id(42);
             // The arguments are stored in another order than they are passed: buffer, format,
             // type 4, index 2, material, matrix become id, format, material, matrix, index 2,
             // type 4, buffer.
             q.draw_mesh(vb, vf, 4, 2, V(), matrix);
             qirno_set_instance_id(43);
         },
         {V(C::DrawMesh), V(7.0), V(42.0), V(vf), V(), V(matrix), V(2), V(4), V(vb)}},
        {"draw_mesh_animated puts the bones after the matrix",
         [&](QIRNO_RenderQueue& q) {
             // The largest unsigned 32-bit number, which a double holds exactly, so the id comes
             // through whole.
             qirno_set_instance_id(4294967295.0);
             q.draw_mesh_animated(vb, vf, 4, 1, V(), matrix, bones);
         },
         {V(C::DrawMeshAnimated), V(8.0), V(4294967295.0), V(vf), V(), V(matrix), V(bones), V(1), V(4), V(vb)}},
        {"draw_mesh_batched records the single id and keeps the material index",
         [&](QIRNO_RenderQueue& q) {
             // No batch of ids is set here, so the batched draw falls back to the single id; a
             // later test sets one.
             qirno_set_instance_id(5);
             q.draw_mesh_batched(vb, vf, 4, 3, V(), matrix, data);
         },
         {V(C::DrawMeshBatched), V(8.0), V(5.0), V(vf), V(), V(matrix), V(data), V(3), V(4), V(vb)}},
        {"a draw with parameters left out records undefined and its full count",
         [&](QIRNO_RenderQueue& q) {
             qirno_set_instance_id(1);
             // The arguments left out still take their places as undefined, so the buffer stays
             // the last of the seven values and replay can read each by a fixed offset.
             q.draw_mesh(vb);
         },
         {V(C::DrawMesh), V(7.0), V(1.0), V(), V(), V(), V(), V(), V(vb)}},
        {"set_gpu_blendmode_ext with one argument pads with undefined",
         [](QIRNO_RenderQueue& q) { q.set_gpu_blendmode_ext(1); },
         {V(C::SetGpuBlendModeExt), V(2.0), V(1), V()}},
        {"set_gpu_colorwriteenable keeps the order of its flags",
         [](QIRNO_RenderQueue& q) { q.set_gpu_colorwriteenable(true, true, true, false); },
         {V(C::SetGpuColorWriteEnable), V(4.0), V(true), V(true), V(true), V(false)}},
        {"fog enabled by a number records the boolean true",
         [](QIRNO_RenderQueue& q) { q.set_gpu_fog(1, 255, 10, 20); },
         {V(C::SetGpuFog), V(4.0), V(true), V(255), V(10), V(20)}},
        {"fog with only enable records three undefined",
         [](QIRNO_RenderQueue& q) { q.set_gpu_fog(true); },
         {V(C::SetGpuFog), V(4.0), V(true), V(), V(), V()}},
        {"fog at 0.5 or without arguments is disabled, alone",
         [](QIRNO_RenderQueue& q) { q.set_gpu_fog(0.5, 255, 10, 20).set_gpu_fog(); },
         {V(C::SetGpuFog), V(1.0), V(false), V(C::SetGpuFog), V(1.0), V(false)}},
        {"a per-sampler command keeps the name",
         [](QIRNO_RenderQueue& q) { q.set_gpu_tex_repeat_ext("qirno_Splatmap", false); },
         {V(C::SetGpuTexRepeatExt), V(2.0), V("qirno_Splatmap"), V(false)}},
        {"a uniform and a matrix chain",
         [&](QIRNO_RenderQueue& q) { q.set_uniform_f2("u", 1, 2).set_world_matrix(matrix); },
         {V(C::SetUniformFloat2), V(3.0), V("u"), V(1), V(2), V(C::SetWorldMatrix), V(1.0), V(matrix)}},
        {"submit_vertex_buffer",
         [&](QIRNO_RenderQueue& q) { q.submit_vertex_buffer(vb, 4, tex); },
         {V(C::SubmitVertexBuffer), V(3.0), V(vb), V(4), V(tex)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // One queue serves all cases, so what the last case recorded must go before the whole list
        // is compared.
        queue->clear();
        EXPECT_TRUE(queue->is_empty());
        c.record(*queue);
        EXPECT_EQ(queue->commands(), c.expected);
        EXPECT_FALSE(queue->is_empty());
    }
}

TEST_F(RenderQueueRecording, EveryRecorderReturnsTheQueueAndWritesOneFixedCount) {
    // numbers 11 to 56 in order, each with no arguments given
    using Q = QIRNO_RenderQueue;
    // The place in the table gives the command number: the first entry is 11, the 46th is 56. An
    // entry moved or left out shifts the numbers after it and fails. Fog stands here with 1
    // because a call without arguments means disabled; when enabled it writes 4.
    const std::vector<std::pair<std::function<Q&(Q&)>, double>> recorders = {
        {[](Q& q) -> Q& { return q.set_gpu_alphatestenable(); }, 1},
        {[](Q& q) -> Q& { return q.set_gpu_alphatestref(); }, 1},
        {[](Q& q) -> Q& { return q.set_gpu_blendenable(); }, 1},
        {[](Q& q) -> Q& { return q.set_gpu_blendmode(); }, 1},
        {[](Q& q) -> Q& { return q.set_gpu_blendmode_ext(); }, 2},
        {[](Q& q) -> Q& { return q.set_gpu_blendmode_ext_sepalpha(); }, 4},
        {[](Q& q) -> Q& { return q.set_gpu_colorwriteenable(); }, 4},
        {[](Q& q) -> Q& { return q.set_gpu_cullmode(); }, 1},
        {[](Q& q) -> Q& { return q.set_gpu_fog(); }, 1},
        {[](Q& q) -> Q& { return q.set_gpu_tex_filter(); }, 1},
        {[](Q& q) -> Q& { return q.set_gpu_tex_filter_ext(); }, 2},
        {[](Q& q) -> Q& { return q.set_gpu_tex_max_aniso(); }, 1},
        {[](Q& q) -> Q& { return q.set_gpu_tex_max_aniso_ext(); }, 2},
        {[](Q& q) -> Q& { return q.set_gpu_tex_max_mip(); }, 1},
        {[](Q& q) -> Q& { return q.set_gpu_tex_max_mip_ext(); }, 2},
        {[](Q& q) -> Q& { return q.set_gpu_tex_min_mip(); }, 1},
        {[](Q& q) -> Q& { return q.set_gpu_tex_min_mip_ext(); }, 2},
        {[](Q& q) -> Q& { return q.set_gpu_tex_mip_bias(); }, 1},
        {[](Q& q) -> Q& { return q.set_gpu_tex_mip_bias_ext(); }, 2},
        {[](Q& q) -> Q& { return q.set_gpu_tex_mip_enable(); }, 1},
        {[](Q& q) -> Q& { return q.set_gpu_tex_mip_enable_ext(); }, 2},
        {[](Q& q) -> Q& { return q.set_gpu_tex_mip_filter(); }, 1},
        {[](Q& q) -> Q& { return q.set_gpu_tex_mip_filter_ext(); }, 2},
        {[](Q& q) -> Q& { return q.set_gpu_tex_repeat(); }, 1},
        {[](Q& q) -> Q& { return q.set_gpu_tex_repeat_ext(); }, 2},
        {[](Q& q) -> Q& { return q.set_gpu_zfunc(); }, 1},
        {[](Q& q) -> Q& { return q.set_gpu_ztestenable(); }, 1},
        {[](Q& q) -> Q& { return q.set_gpu_zwriteenable(); }, 1},
        {[](Q& q) -> Q& { return q.set_projection_matrix(); }, 1},
        {[](Q& q) -> Q& { return q.set_sampler(); }, 2},
        {[](Q& q) -> Q& { return q.set_shader(); }, 1},
        {[](Q& q) -> Q& { return q.set_uniform_f(); }, 2},
        {[](Q& q) -> Q& { return q.set_uniform_f2(); }, 3},
        {[](Q& q) -> Q& { return q.set_uniform_f3(); }, 4},
        {[](Q& q) -> Q& { return q.set_uniform_f4(); }, 5},
        {[](Q& q) -> Q& { return q.set_uniform_f_array(); }, 2},
        {[](Q& q) -> Q& { return q.set_uniform_i(); }, 2},
        {[](Q& q) -> Q& { return q.set_uniform_i2(); }, 3},
        {[](Q& q) -> Q& { return q.set_uniform_i3(); }, 4},
        {[](Q& q) -> Q& { return q.set_uniform_i4(); }, 5},
        {[](Q& q) -> Q& { return q.set_uniform_i_array(); }, 2},
        {[](Q& q) -> Q& { return q.set_uniform_matrix(); }, 1},
        {[](Q& q) -> Q& { return q.set_uniform_matrix_array(); }, 2},
        {[](Q& q) -> Q& { return q.set_view_matrix(); }, 1},
        {[](Q& q) -> Q& { return q.set_world_matrix(); }, 1},
        {[](Q& q) -> Q& { return q.submit_vertex_buffer(); }, 3},
    };
    // With 46 entries this holds when the count of commands is 57, so a command added to the
    // enumeration fails here until the table has it too.
    ASSERT_EQ(recorders.size(), std::size_t(C::Count - 11));
    std::int64_t number = 11;
    for (const auto& [record, count] : recorders) {
        SCOPED_TRACE(number);
        queue->clear();
        // Compares addresses, so a recorder that returned some other queue would fail; chained
        // calls depend on this.
        EXPECT_EQ(&record(*queue), queue.get());
        const auto& list = queue->commands();
        // Stops the test on a wrong length, since the next lines index the first two entries.
        ASSERT_EQ(list.size(), std::size_t(2 + count));
        EXPECT_EQ(list[0], V(number));
        EXPECT_EQ(list[1], V(count));
        ++number;
    }
}

TEST_F(RenderQueueRecording, BatchedDrawsRecordTheBatchIdsWhenSet) {
    qirno_set_instance_id(9);
    const auto ids = std::make_shared<std::vector<double>>(std::vector<double>{1, 2});
    // Set straight in the render state. From here on batched draws take this array in place of the
    // single id 9, while plain draws go on using the 9.
    qirno::detail::render_state().qirnoInstanceIDBatch = V(ids);
    queue->draw_mesh_batched().draw_mesh();
    const auto& list = queue->commands();
    EXPECT_EQ(list[2], V(ids));
    // The first record fills entries 0 to 9, its two leading entries and 8 values. The second
    // starts at 10, and its id stands two further on, at 12.
    EXPECT_EQ(list[2 + 8 + 2], V(9.0)) << "plain draws keep the single id";
}

// A block has no condition of its own: it runs or is skipped by the outcome of the record just
// before it. The cases cover what counts as an outcome, how nested blocks are skipped, and lists
// that are cut short or hold unknown commands.
TEST_F(RenderQueueRecording, ReplayRunsBlocksByTheRecordBeforeThem) {
    struct Case {
        const char* label;
        int pass;
        std::function<void(QIRNO_RenderQueue&)> record;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"a block first in the queue is skipped; the record after its end runs",
         QIRNO_ERenderPass::Forward,
         [](QIRNO_RenderQueue& q) {
             // Nothing comes before this block, and that counts as a failed condition. The depth
             // function is recorded after the block's end, so it is set all the same.
             q.begin_conditional_block().set_gpu_cullmode(1).end_conditional_block().set_gpu_zfunc(3);
         },
         {"gpu_set_zfunc"}},
        {"a pass check that holds runs the block",
         QIRNO_ERenderPass::Id,
         [](QIRNO_RenderQueue& q) {
             // The mask has one bit for each pass number: Id is 5, and 1 << 5 is 32, so the check
             // holds.
             q.check_render_pass(32).begin_conditional_block().set_gpu_cullmode(1).end_conditional_block();
         },
         {"gpu_set_cullmode"}},
        {"-1 admits every pass",
         QIRNO_ERenderPass::Shadows,
         [](QIRNO_RenderQueue& q) {
             // -1 has all its bits set, so the bit of the current pass is among them whichever
             // pass that is.
             q.check_render_pass(-1).begin_conditional_block().set_gpu_cullmode(1).end_conditional_block();
         },
         {"gpu_set_cullmode"}},
        {"a pass check that fails skips nested blocks whole",
         QIRNO_ERenderPass::Id,
         [](QIRNO_RenderQueue& q) {
             // 8 is 1 << 3, the bit of Forward, and the pass is Id with the bit 32, so the check
             // fails.
             q.check_render_pass(8).begin_conditional_block();
             q.begin_conditional_block().set_gpu_cullmode(1).end_conditional_block();
             // The skip must count depth: the outer begin makes 1, the inner pair goes to 2 and
             // back to 1, the second pair does so again, and the last end reaches 0. Stopping at
             // the first end would let the fog and what follows it run.
             q.set_gpu_fog(true, 1, 2, 3).begin_conditional_block().set_gpu_blendmode_ext(1, 2);
             q.end_conditional_block().end_conditional_block().set_gpu_zfunc(3);
         },
         {"gpu_set_zfunc"}},
        {"a state command between a failed check and the block lets it run",
         QIRNO_ERenderPass::Forward,
         [](QIRNO_RenderQueue& q) {
             // 1 is the bit of Shadows, so the check fails in Forward. But the depth function
             // comes between the check and the block, and its outcome is the one the block reads.
             q.check_render_pass(1).set_gpu_zfunc(3).begin_conditional_block().set_gpu_cullmode(1);
             q.end_conditional_block();
         },
         {"gpu_set_zfunc", "gpu_set_cullmode"}},
        {"an unknown command is stepped over by its count",
         QIRNO_ERenderPass::Forward,
         [](QIRNO_RenderQueue& q) {
             // a record from a newer writer: number 57 with two arguments
             // that read as commands would set the cull mode
             auto& list = const_cast<std::vector<V>&>(q.commands());
             // Written into the list by hand, as no recorder makes such a record. Replay has to
             // step 2 + 2 = 4 entries to land on the depth function recorded next.
             list.insert(list.end(), {V(std::int64_t(57)), V(2.0), V(C::SetGpuCullMode), V(1.0)});
             q.set_gpu_zfunc(3);
         },
         {"gpu_set_zfunc"}},
        {"a skipped block without an end stops at the list's end",
         QIRNO_ERenderPass::Forward,
         [](QIRNO_RenderQueue& q) { q.check_render_pass(0).begin_conditional_block().set_gpu_cullmode(1); },
         {}},
        {"a record cut short reads undefined, not past the list",
         QIRNO_ERenderPass::Forward,
         [](QIRNO_RenderQueue& q) {
             auto& list = const_cast<std::vector<V>&>(q.commands());
             // The count says 4 but one value is there. The setter is still reached once, with
             // undefined for the other three, and the next position, 2 + 4 = 6, lies past the list
             // of 3, so replay ends.
             list.insert(list.end(), {V(C::SetGpuColorWriteEnable), V(4.0), V(true)});
         },
         {"gpu_set_colorwriteenable"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        queue->clear();
        c.record(*queue);
        // Set after recording, since a pass check is decided at replay. The same queue can so be
        // submitted in several passes with different results.
        qirno_render_pass_set(c.pass);
        // A copy, not a reference, or the comparison after replay would compare the list with
        // itself.
        const auto before = queue->commands();
        // Started only now, so that the names hold what replay called and nothing from recording
        // or from setting the pass.
        gm::gpu_recorder_start();
        EXPECT_EQ(&queue->submit(), queue.get());
        std::vector<std::string> names;
        for (const auto& [name, values] : state_calls()) names.push_back(name);
        gm::gpu_recorder_stop();
        EXPECT_EQ(names, c.calls);
        EXPECT_EQ(queue->commands(), before) << "replay changes nothing in the list";
    }
}

TEST_F(RenderQueueRecording, StateCommandsReplayTheirValuesInOrder) {
    // Fog that is off records the lone value false and drops 255, 10 and 20. At replay the setter
    // then shows 0, 0 and 1 for the three missing values, as the second expected call says.
    queue->set_gpu_colorwriteenable(true, true, true, false).set_gpu_fog(false, 255, 10, 20);
    // Fog that is on keeps all its values, so the third expected call is 1, 255, 10, 20. Booleans
    // arrive at the recorder as 1 and 0.
    queue->set_gpu_fog(true, 255, 10, 20).set_gpu_blendmode_ext_sepalpha(1, 2, 3, 4).set_gpu_alphatestref(0.25);
    gm::gpu_recorder_start();
    queue->submit();
    const auto calls = state_calls();
    gm::gpu_recorder_stop();
    const std::vector<std::pair<std::string, std::vector<double>>> expected = {
        {"gpu_set_colorwriteenable", {1, 1, 1, 0}}, {"gpu_set_fog", {0, 0, 0, 1}},
        {"gpu_set_fog", {1, 255, 10, 20}},          {"gpu_set_blendmode_ext_sepalpha", {1, 2, 3, 4}},
        {"gpu_set_alphatestref", {0.25}},
    };
    EXPECT_EQ(calls, expected);
}

// Clearing empties the records and leaves the queue usable, so it can be filled again at once.
// Destroying empties it too, and also takes it out of the list of all queues.
TEST_F(RenderQueueRecording, ClearKeepsTheQueueAndDestroyLeavesTheList) {
    queue->set_gpu_zfunc(1);
    EXPECT_EQ(&queue->clear(), queue.get());
    EXPECT_TRUE(queue->is_empty());
    queue->set_gpu_zfunc(1);
    queue->destroy();
    EXPECT_TRUE(queue->is_empty());
    for (const auto& q : qirno_render_queues_get()) EXPECT_NE(q, queue);
}

TEST_F(RenderQueueRecording, ADestroyedQueueRefusesEveryRecordByName) {
    queue->set_gpu_zfunc(1);
    queue->destroy();
    using Q = QIRNO_RenderQueue;
    // One recorder from each group of commands, so that the refusal is shown to hold beyond a
    // single kind of record.
    const std::pair<const char*, std::function<void(Q&)>> recorders[] = {
        {"structural", [](Q& q) { q.begin_conditional_block(); }}, {"draw", [](Q& q) { q.draw_mesh(); }},
        {"GPU state", [](Q& q) { q.set_gpu_cullmode(0); }},        {"uniform", [](Q& q) { q.set_uniform_f("u", 1); }},
        {"vertex buffer", [](Q& q) { q.submit_vertex_buffer(); }},
    };
    for (const auto& [label, record] : recorders) {
        SCOPED_TRACE(label);
        try {
            record(*queue);
            ADD_FAILURE() << "no error";
        } catch (const QIRNO_Exception& error) {
            EXPECT_EQ(error.Message, "Render queue \"test\" was destroyed and takes no more records!");
        }
        // The refusal comes before anything is written: not even the command of the refused record
        // stays behind.
        EXPECT_TRUE(queue->is_empty());
    }

    // a mesh drawn every frame with a material that still holds the queue
    // is refused every frame, and the queue stays empty
    auto material = std::make_shared<QIRNO_Material>();
    // Holding the queue through the material keeps the object alive after destroy, but does not
    // bring it back into use.
    material->RenderQueue = queue;
    auto mesh = std::make_shared<QIRNO_Mesh>(qirno::detail::qirno_vformat_default());
    // Many rounds, so that a queue that grew a little each frame would show it. Submitting and
    // clearing a destroyed queue are allowed and do nothing harmful to its emptiness; recording
    // alone throws.
    for (int frame = 0; frame < 100; ++frame) {
        EXPECT_THROW(mesh->render(material, nullptr, nullptr, nullptr), QIRNO_Exception);
        queue->submit();
        queue->clear();
    }
    EXPECT_TRUE(queue->is_empty());
    // Clearing a std::vector keeps its capacity, so 0 here means that destroy gave the memory back
    // and that no refused record made the list allocate again.
    EXPECT_EQ(queue->commands().capacity(), 0u);
    EXPECT_TRUE(queue->is_destroyed());
}

// Every queue a shared_ptr owns is in the list, in priority order, however it
// was made; one that nothing shares (on the stack) never shows there, and
// leaves no trace when it ends.
TEST_F(RenderQueueRecording, AQueueMadeEitherWayIsInTheList) {
    // Gives the index of a queue in the list, or -1 when it is not there. It asks for the list
    // anew each time, as the order and the members change between calls.
    const auto position = [](const QIRNO_RenderQueue* wanted) {
        const auto& queues = qirno_render_queues_get();
        for (std::size_t i = 0; i < queues.size(); ++i)
            if (queues[i].get() == wanted)
                return static_cast<int>(i);
        return -1;
    };
    // -10, 0 and 10 lie well apart, so the three have one possible order whatever other queues sit
    // between them.
    const auto early = std::make_shared<QIRNO_RenderQueue>("early", -10.0);
    auto late = std::make_shared<QIRNO_RenderQueue>("late", 10.0);
    const auto made = qirno_render_queue_create("made", 0.0);
    ASSERT_GE(position(early.get()), 0);
    EXPECT_LT(position(early.get()), position(made.get())) << "in ascending priority";
    EXPECT_LT(position(made.get()), position(late.get()));
    EXPECT_EQ(position(late.get()), static_cast<int>(qirno_render_queues_get().size()) - 1);

    // the list shares the queue it shows: it outlives its maker's pointer
    // until destroy, as one made by qirno_render_queue_create does
    QIRNO_RenderQueue* raw = late.get();
    std::weak_ptr<QIRNO_RenderQueue> watch = late;
    late.reset();
    ASSERT_FALSE(watch.expired());
    EXPECT_GE(position(raw), 0);
    // The pointer from lock holds the queue while destroy takes it out of the list. It was the
    // last owner, so the queue ends with this statement and the weak pointer has expired on the
    // next line.
    watch.lock()->destroy();
    EXPECT_TRUE(watch.expired());

    const std::size_t before = qirno_render_queues_get().size();
    {
        QIRNO_RenderQueue local("local", 0.0);
        EXPECT_EQ(position(&local), -1) << "nothing shares it with the list";
        // Changing the priority sorts the queue within the list, but must not put in one that was
        // not there.
        local.set_priority(-20.0);
        EXPECT_EQ(qirno_render_queues_get().size(), before);
    }
    {
        // one a shared_ptr never saw the list read
        std::make_shared<QIRNO_RenderQueue>("gone", 0.0);
    }
    // The queue "gone" ended with its own statement, before this reading of the list. Being made
    // is therefore not enough for the list to keep a queue alive, and a dead one must not be
    // counted.
    EXPECT_EQ(qirno_render_queues_get().size(), before);
    // Nor may a dead queue leave an empty pointer behind, since callers use the entries without a
    // test.
    for (const auto& q : qirno_render_queues_get()) EXPECT_NE(q, nullptr);
}

TEST_F(RenderQueueRecording, TheInstanceIdShaderIsOneObjectUnderFourNames) {
    const auto& shader = qirno::detail::qirno_shader_id();
    // Comparing addresses shows that both calls return the same stored pointer and that the shader
    // is not built again.
    EXPECT_EQ(&qirno::detail::qirno_shader_id(), &shader);
    for (const char* name : {"QIRNO_SHADER_INSTANCE_ID", "QIRNO_SHADER_INSTANCE_ID_ANIMATED",
                             "QIRNO_SHADER_INSTANCE_ID_BATCHED", "QIRNO_SHADER_LIGHTMAP_INSTANCE_ID"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(qirno_shader_get(name), shader);
    }
    // The object carries one name of its own although four lead to it, so its name cannot tell
    // which of them was asked for.
    EXPECT_EQ(shader->get_name(), std::optional<std::string>("QIRNO_SHADER_LIGHTMAP_INSTANCE_ID"));
}

TEST_F(RenderQueueRecording, TheBuiltinInstanceIdShaderIsTheOneItsNameGives) {
    const auto& shader = qirno_builtin_shader_instance_id();
    // Checked first, because two null pointers would pass the comparison below as equal.
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(qirno_shader_get("QIRNO_SHADER_INSTANCE_ID"), shader);
}

TEST_F(RenderQueueRecording, TheDefaultGpuStateIsTheStartUpStateAndStaysSo) {
    const gm::GpuState& state = qirno_gpu_get_default_state();
    EXPECT_EQ(&qirno_gpu_get_default_state(), &state);
    // Copied as a plain value. The state above is a reference, so comparing with it later would
    // hold even if the default had changed.
    const bool blend = state.blend_enable;
    // Turns the live setting to its opposite. The default must be a snapshot, apart from the live
    // state, to keep the old value.
    gm::gpu_set_blendenable(!blend);
    EXPECT_EQ(qirno_gpu_get_default_state().blend_enable, blend);
    // The live state is shared by the whole process, so it is put back for the tests that follow.
    gm::gpu_set_blendenable(blend);
}

TEST_F(RenderQueueRecording, TheRenderableDefaultThrowsNotImplemented) {
    QIRNO_RenderableDefault renderable;
    // The default declares the interface while it is being constructed, which is why asking it to
    // implement the same one again throws below.
    EXPECT_TRUE(renderable.implements(QIRNO_IRenderable::Interface));
    // The interface is declared but has no drawing behind it: a class that builds on the default
    // has to bring its own render.
    EXPECT_THROW(renderable.render(), QIRNO_NotImplementedException);
    try {
        renderable.implement(QIRNO_IRenderable::Interface);
        ADD_FAILURE() << "no exception";
    } catch (const QIRNO_Exception& error) {
        EXPECT_EQ(error.Message, "Interface already implemented!");
    }
}

} // namespace
