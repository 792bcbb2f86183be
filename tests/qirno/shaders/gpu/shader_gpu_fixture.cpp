/*
 * Brings the library up once on a headless GPU context, then puts the shared GPU and shader state
 * back to a known point around each test. The helpers at the end read the recorder's list of
 * calls, which a test fills by starting the recorder first.
 */
#include "shader_gpu_fixture.hpp"

#include "qirno/scene/scene_startup.hpp"
#include "qirno/shaders/shader.hpp"
#include "support/debug_capture.hpp"
#include "support/headless_gpu.hpp"

namespace qirno_test {
namespace {

// Filled by the environment below, so it is empty until that has run.
std::vector<std::string> startupLines;

class ShaderGpuEnvironment : public HeadlessGpuEnvironment {
public:
    ShaderGpuEnvironment() : HeadlessGpuEnvironment(64, "shader tests") {}
    void SetUp() override {
        HeadlessGpuEnvironment::SetUp();
        // Has to exist before start-up runs, or the lines would be missed.
        DebugCapture capture;
        qirno_startup();
        startupLines = capture.lines();
    }
};

// Registered during static initialisation, before the tests run. GoogleTest takes ownership and
// deletes it.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ShaderGpuEnvironment);

} // namespace

const std::vector<std::string>& startup_log() { return startupLines; }

void ShaderGpuTest::SetUp() {
    gm::gpu_recorder_stop();
    // Resetting with nothing current throws, hence the null check.
    if (QIRNO_Shader* current = qirno::detail::qirno_shader_current())
        current->reset();
    gm::shader_reset();
    qirno_shader_clear_globals();
    qirno::detail::scene_shutdown();
    gm::detail::gpu_reset_state();
    gm::detail::reset_current_matrices();
}

void ShaderGpuTest::TearDown() {
    gm::gpu_recorder_stop();
    if (QIRNO_Shader* current = qirno::detail::qirno_shader_current())
        current->reset();
    // Pops targets until none is left, including those a failed test never closed.
    while (gm::surface_reset_target()) {
    }
    qirno_shader_clear_globals();
}

std::vector<gm::GpuCall> ShaderGpuTest::uniforms_named(const std::string& name) {
    std::vector<gm::GpuCall> out;
    for (const auto& c : gm::gpu_recorder_calls())
        if (c.kind == gm::GpuCallKind::Uniform && c.name == name)
            out.push_back(c);
    return out;
}

std::vector<std::string> ShaderGpuTest::uniform_names() {
    std::vector<std::string> out;
    for (const auto& c : gm::gpu_recorder_calls())
        if (c.kind == gm::GpuCallKind::Uniform)
            out.push_back(c.name);
    return out;
}

std::vector<double> ShaderGpuTest::last_values(const std::string& name) {
    const auto calls = uniforms_named(name);
    return calls.empty() ? std::vector<double>{} : calls.back().values;
}

} // namespace qirno_test
