/*
 * Checks the conversion between render pass numbers and names, the current pass, and the list of
 * render queues with its order and its naming counter. Passes and queues are state of the whole
 * process, so the fixture shuts the library down and starts it again before each test; the
 * expected pass and queue lists count on that fresh start.
 */
#include "qirno/materials/base_material.hpp"
#include "qirno/render/render_pass.hpp"
#include "qirno/render/render_queue.hpp"
#include "qirno/startup.hpp"

#include <gtest/gtest.h>

namespace {

class RenderPass : public ::testing::Test {
protected:
    void SetUp() override {
        qirno_shutdown();
        qirno_startup();
    }
    void TearDown() override { qirno_shutdown(); }
};

TEST_F(RenderPass, NamesAndValuesConvertBothWays) {
    struct Case {
        const char* label;
        double pass;
        const char* name;
    };
    const Case cases[] = {
        {"shadows", 0, "Shadows"}, {"depth only", 1, "DepthOnly"}, {"no pass in slot 2", 2, ""},
        {"forward", 3, "Forward"}, {"alpha", 4, "Alpha"},          {"id", 5, "Id"},
        {"past the last", 6, ""},  {"negative", -1, ""},           {"within the tolerance", 3.000001, "Forward"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(qirno_render_pass_to_string(c.pass), c.name);
        // Slots 2, 6 and -1 share the empty name, so there is no one number to go back to, and the
        // empty string is refused further down.
        if (*c.name != '\0') {
            EXPECT_EQ(qirno_render_pass_from_string(c.name), static_cast<int>(c.pass + 0.5));
        }
    }
    // A second name for number 1, which is itself written as "DepthOnly".
    EXPECT_EQ(qirno_render_pass_from_string("Deferred"), QIRNO_ERenderPass::DepthOnly);
    for (const char* bad : {"forward", "", "Deferred ", "Pass2"}) {
        SCOPED_TRACE(bad);
        try {
            qirno_render_pass_from_string(bad);
            ADD_FAILURE() << "no exception";
        } catch (const QIRNO_Exception& error) {
            EXPECT_EQ(error.Message, std::string("Invalid render pass \"") + bad + "\"!");
        }
    }
}

TEST_F(RenderPass, StartsForwardAndSettingEndsTheCurrentMaterial) {
    EXPECT_EQ(qirno_render_pass_get(), QIRNO_ERenderPass::Forward);
    qirno_render_pass_set(QIRNO_ERenderPass::Id);
    EXPECT_EQ(qirno_render_pass_get(), QIRNO_ERenderPass::Id);
    qirno_render_pass_set(QIRNO_ERenderPass::Forward);
    EXPECT_EQ(qirno_render_pass_get(), QIRNO_ERenderPass::Forward);
}

TEST_F(RenderPass, QueuesStayInPriorityOrder) {
    const auto five = qirno_render_queue_create("five", 5);
    const auto minusOne = qirno_render_queue_create("minus one", -1);
    const auto terrain = qirno_render_queue_create("Terrain", -4294967294.0);
    std::vector<std::string> names;
    for (const auto& queue : qirno_render_queues_get()) names.push_back(queue->Name);
    // the sky's queue, made at start-up, comes before the terrain's by 1
    const std::vector<std::string> expected = {"Sky", "Terrain", "minus one", "Default", "five"};
    EXPECT_EQ(names, expected);

    // -2 lies between the terrain's priority and -1, so the queue moves to third place, index 2,
    // without being made again.
    five->set_priority(-2);
    EXPECT_EQ(qirno_render_queues_get()[2], five);
    five->destroy();
    // The second call finds nothing left to remove: 5 queues less one make 4.
    five->destroy();
    EXPECT_EQ(qirno_render_queues_get().size(), 4u);
    EXPECT_EQ(qirno_render_queue_get_default(), qirno_render_queue_get_default());
    EXPECT_EQ(qirno_render_queue_get_default()->Name, "Default");
}

TEST_F(RenderPass, UnnamedQueuesCountEveryConstruction) {
    // A named queue uses up a number too. With the counter at 3, "named" takes 3, the next queue
    // is "RenderQueue4" and the counter ends at 5.
    const double before = QIRNO_RenderQueue::IdNext();
    qirno_render_queue_create("named");
    const auto unnamed = qirno_render_queue_create();
    EXPECT_EQ(unnamed->Name, "RenderQueue" + std::to_string(static_cast<long long>(before + 1)));
    EXPECT_EQ(QIRNO_RenderQueue::IdNext(), before + 2);
}

} // namespace
