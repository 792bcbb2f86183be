/*
 * Counts the GPU calls that applying and ending a material makes, to hold it to sending only what
 * differs from the current state. The fixture gives two materials one shader, so a change of
 * material, of vertex format and of program can each be seen alone. The current material and
 * render pass are global: tests end the material with a reset and set the pass back to Forward so
 * that one does not leak into the next. Recording is started just before the step under test,
 * after the setup calls.
 */
#include "materials_gpu_fixture.hpp"

#include "qirno/materials/builtin_materials.hpp"
#include "qirno/materials/default_material.hpp"
#include "qirno/model/vertex_format_record.hpp"
#include "qirno/render/render_pass.hpp"
#include "qirno/shaders/default_shader.hpp"
#include "qirno/shaders/global_uniforms.hpp"

#include "support/debug_capture.hpp"

#include <functional>

namespace {

using namespace qirno_test;
using qirno::detail::qirno_vformat_default;
using qirno::detail::qirno_vformat_default_animated;

class MaterialApply : public MaterialsGpuTest {
public:
    void SetUp() override {
        MaterialsGpuTest::SetUp();
        use_test_programs({27, 1});
        // The constructor's program serves the default format and add_variant adds one for the
        // animated format. Both indices are among the test programs set up above, and any other
        // format has no variant.
        shader = std::make_shared<QIRNO_DefaultShader>(gm::Shader(27), *qirno_vformat_default());
        shader->add_variant(gm::Shader(1), *qirno_vformat_default_animated());
        m = std::make_shared<QIRNO_DefaultMaterial>(shader);
        n = std::make_shared<QIRNO_DefaultMaterial>(shader);
        // Only m reports its applies; n has no callback, so applying n as preparation leaves the
        // list untouched.
        m->OnApply = [this](QIRNO_Material& applied) { onApply.push_back(&applied); };
        // With one global uniform set, a program change has something to send, which is what the
        // globals count of 1 measures.
        qirno_shader_set_global_f("qirno_TestGlobal", 0.5);
    }

    std::shared_ptr<QIRNO_DefaultShader> shader;
    std::shared_ptr<QIRNO_DefaultMaterial> m;
    std::shared_ptr<QIRNO_DefaultMaterial> n;
    // Kept for comparing addresses only; the pointers own nothing.
    std::vector<QIRNO_Material*> onApply;
};

TEST_F(MaterialApply, EachStepSendsOnlyWhatChanged) {
    struct Case {
        const char* label;
        std::function<void(MaterialApply&)> before; // not recorded
        std::function<bool(MaterialApply&)> step;   // recorded
        RecordedCalls expected;
    };
    const auto applyM = [](MaterialApply& t) { return t.m->apply(*qirno_vformat_default()); };
    // State and program are tracked apart. A first apply pushes the state and has nothing to pop;
    // switching from m to n pops once, pushes once and sends the 14 setters again, but leaves the
    // program alone. Changing the format does the reverse: the pushed state stays and only the
    // program and its uniforms are sent. After shader_reset m still counts as current, so the
    // program in use has to be checked as well as the material.
    const Case cases[] = {
        {"first apply",
         [](MaterialApply&) {},
         applyM,
         {.shaderSets = 1, .pushes = 1, .pops = 0, .setters = 14, .onSet = 1, .globals = 1, .material = 1}},
        {"the same material again sends nothing", applyM, applyM, {}},
        {"another material on the same program",
         applyM,
         [](MaterialApply& t) { return t.n->apply(*qirno_vformat_default()); },
         {.shaderSets = 0, .pushes = 1, .pops = 1, .setters = 14, .onSet = 0, .globals = 0, .material = 1}},
        {"another format of the same shader",
         applyM,
         [](MaterialApply& t) { return t.m->apply(*qirno_vformat_default_animated()); },
         // the reset of the old variant, then the new one
         {.shaderSets = 2, .pushes = 0, .pops = 0, .setters = 0, .onSet = 1, .globals = 1, .material = 1}},
        {"a program changed behind the material's back",
         [](MaterialApply& t) {
             t.m->apply(*qirno_vformat_default());
             gm::shader_reset();
         },
         applyM,
         {.shaderSets = 2, .pushes = 0, .pops = 0, .setters = 0, .onSet = 1, .globals = 1, .material = 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Without this, the material left current by the previous case would turn a first apply
        // into one that sends nothing.
        qirno_material_reset();
        c.before(*this);
        // The callback also runs during the preparation, so its entries are dropped before the
        // recorded step.
        onApply.clear();
        gm::gpu_recorder_start();
        EXPECT_TRUE(c.step(*this));
        const RecordedCalls got = count_recorded_calls();
        gm::gpu_recorder_stop();
        EXPECT_EQ(got.shaderSets, c.expected.shaderSets);
        EXPECT_EQ(got.pushes, c.expected.pushes);
        EXPECT_EQ(got.pops, c.expected.pops);
        EXPECT_EQ(got.setters, c.expected.setters);
        EXPECT_EQ(got.onSet, c.expected.onSet);
        EXPECT_EQ(got.globals, c.expected.globals);
        EXPECT_EQ(got.material, c.expected.material);
        // The counts cover chosen kinds of call; the total also catches a call of some other kind.
        if (c.expected.shaderSets + c.expected.pushes + c.expected.material == 0) {
            EXPECT_EQ(got.total, 0) << "nothing at all reaches the GPU";
        }
    }
}

TEST_F(MaterialApply, OnApplyRunsOnEverySuccessfulApply) {
    EXPECT_TRUE(m->apply(*qirno_vformat_default()));
    // The repeated apply sends nothing to the GPU, yet the callback runs again: it marks each
    // successful apply, not each change of state.
    EXPECT_TRUE(m->apply(*qirno_vformat_default()));
    ASSERT_EQ(onApply.size(), 2u);
    EXPECT_EQ(onApply[0], m.get());
}

TEST_F(MaterialApply, ARefusedApplyChangesNothing) {
    // With n current there is something to lose: a refused apply that ended n before finding out
    // it could not go on would record a pop.
    ASSERT_TRUE(n->apply(*qirno_vformat_default()));
    // This format's hash is 21, as the expected warning says, and the shader has variants for the
    // default and animated formats only.
    const QIRNO_VertexFormat sprite(true, false, true, true);
    struct Case {
        const char* label;
        std::function<bool()> step;
        std::vector<std::string> lines;
    };
    const auto nullShader = std::make_shared<QIRNO_DefaultMaterial>();
    nullShader->set_shader(QIRNO_ERenderPass::Forward, nullptr);
    const Case cases[] = {
        {"no variant for the format",
         [&] { return m->apply(sprite); },
         {"WARNING: Shader variant for vertex format 21 was not found! Material not applied!"}},
        {"no shader for the pass",
         [&] {
             // the pass change ends the current material, so apply n again first
             qirno_render_pass_set(QIRNO_ERenderPass::Shadows);
             n->apply(*qirno_vformat_default());
             gm::gpu_recorder_clear();
             return m->apply(*qirno_vformat_default());
         },
         {}},
        {"a pass bit without a shader", [&] { return nullShader->apply(*qirno_vformat_default()); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const DebugCapture capture;
        gm::gpu_recorder_start();
        EXPECT_FALSE(c.step());
        EXPECT_EQ(count_recorded_calls().total, 0);
        gm::gpu_recorder_stop();
        // A missing variant is reported with a warning, while a pass the material has no shader
        // for is passed over in silence.
        EXPECT_EQ(capture.lines(), c.lines);
        EXPECT_TRUE(onApply.empty());
    }
    // The pass is global and was switched by a case above, so it is put back for the tests that
    // follow.
    qirno_render_pass_set(QIRNO_ERenderPass::Forward);
}

TEST_F(MaterialApply, DataPassesDrawOpaqueWithDepth) {
    // Blending is on and both depth switches are off, the opposite of what the data passes must
    // force. An override that failed to happen would therefore show in the recorded values.
    m->BlendMode = 1;
    m->AlphaBlend = true;
    m->ZWrite = false;
    m->ZTest = false;
    m->Culling = 1;
    // The shader is set for each pass in the table, since an apply in a pass without one is
    // refused and would record no setters.
    for (int pass : {0, 1, 3, 5}) m->set_shader(pass, shader);
    struct Case {
        const char* label;
        int pass;
        double blendMode, blendEnable, zWrite, zTest;
        bool colourWrite;
    };
    const Case cases[] = {
        {"forward keeps the material's state", QIRNO_ERenderPass::Forward, 1, 1, 0, 0, false},
        {"shadows", QIRNO_ERenderPass::Shadows, 0, 0, 1, 1, true},
        // blending would zero the id's top byte and corrupt packed depth
        {"depth only", QIRNO_ERenderPass::DepthOnly, 0, 0, 1, 1, true},
        {"instance ids", QIRNO_ERenderPass::Id, 0, 0, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Changing the pass ends the current material, so the apply below sends its whole state
        // again and each setter has a fresh value to read.
        qirno_render_pass_set(c.pass);
        gm::gpu_recorder_start();
        ASSERT_TRUE(m->apply(*qirno_vformat_default()));
        EXPECT_EQ(last_setter_values("gpu_set_blendmode"), std::vector<double>{c.blendMode});
        EXPECT_EQ(last_setter_values("gpu_set_blendenable"), std::vector<double>{c.blendEnable});
        EXPECT_EQ(last_setter_values("gpu_set_zwriteenable"), std::vector<double>{c.zWrite});
        EXPECT_EQ(last_setter_values("gpu_set_ztestenable"), std::vector<double>{c.zTest});
        // Culling is not overridden: the material's own value 1 reaches the GPU in every pass.
        EXPECT_EQ(last_setter_values("gpu_set_cullmode"), std::vector<double>{1});
        // Only the data passes set the colour write mask; in the forward pass the setter is not
        // called at all.
        EXPECT_EQ(!last_setter_values("gpu_set_colorwriteenable").empty(), c.colourWrite);
        gm::gpu_recorder_stop();
    }
    qirno_render_pass_set(QIRNO_ERenderPass::Forward);
}

TEST_F(MaterialApply, ResetPopsOnceAndEndsTheShader) {
    gm::gpu_recorder_start();
    qirno_material_reset();
    EXPECT_EQ(count_recorded_calls().total, 0) << "nothing current: nothing to end";
    gm::gpu_recorder_stop();

    ASSERT_TRUE(m->apply(*qirno_vformat_default()));
    gm::gpu_recorder_start();
    // The reset is called on n while m is current: it ends whichever material is current, whatever
    // object it is called on, and returns that object for chaining.
    EXPECT_EQ(&n->reset(), n.get());
    const RecordedCalls got = count_recorded_calls();
    EXPECT_EQ(got.pops, 1);
    // The one program call is the reset that leaves no shader current.
    EXPECT_EQ(got.shaderSets, 1);
    gm::gpu_recorder_stop();
    EXPECT_TRUE(gm::shader_current().is_none());

    // the next apply pushes afresh
    gm::gpu_recorder_start();
    ASSERT_TRUE(m->apply(*qirno_vformat_default()));
    EXPECT_EQ(count_recorded_calls().pushes, 1);
    // The pop was already done by the reset; a second one here would unbalance the state stack.
    EXPECT_EQ(count_recorded_calls().pops, 0);
    gm::gpu_recorder_stop();
    qirno_material_reset();
}

TEST_F(MaterialApply, AMaterialThatGoesWhileCurrentEndsItself) {
    auto passing = std::make_shared<QIRNO_DefaultMaterial>(shader);
    ASSERT_TRUE(passing->apply(*qirno_vformat_default()));
    gm::gpu_recorder_start();
    // This resets the shared pointer, not the material: it drops the only owner, and the
    // destructor must pop the state that the material had pushed.
    passing.reset();
    EXPECT_EQ(count_recorded_calls().pops, 1);
    gm::gpu_recorder_stop();
    // another material at the same address would otherwise count as current
    gm::gpu_recorder_start();
    ASSERT_TRUE(n->apply(*qirno_vformat_default()));
    EXPECT_EQ(count_recorded_calls().pushes, 1);
    gm::gpu_recorder_stop();
    qirno_material_reset();
}

} // namespace
