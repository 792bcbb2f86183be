// The vertex-texture-fetch probe draws for real on the GPU.
#include "shader_gpu_fixture.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "qirno/shaders/shaders_state.hpp"
#include "support/debug_capture.hpp"

namespace qirno_test {
namespace {

// Checks the probe through its log line, its answer and the GPU calls it makes. The answer is kept
// in the shared shader state, so the second test has to clear it to force a new probe, and must
// put back both the answer and the program in slot 6 for whatever runs next.
std::string read(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool logged(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

using ShaderProbe = ShaderGpuTest;

TEST_F(ShaderProbe, StartUpLogsThatVertexTextureFetchWorks) {
    EXPECT_TRUE(logged(startup_log(), "[INFO] QIRNO: Vertex texture fetching IS supported!"));
    EXPECT_TRUE(qirno_vtf_is_supported());

    // Recording starts after the first call, so the list can only hold what the second one does.
    gm::gpu_recorder_start();
    EXPECT_TRUE(qirno_vtf_is_supported());
    EXPECT_TRUE(gm::gpu_recorder_calls().empty()) << "a second call draws nothing";
}

TEST_F(ShaderProbe, AProgramThatDidNotBuildAnswersNoWithoutDrawing) {
    auto& state = qirno::detail::shaders_state();
    const auto kept = state.qirnoVtfSupported;
    gm::detail::shader_add_from_source(6, "broken probe", "#version 450 core\nvoid main() { not glsl }",
                                       "#version 450 core\nvoid main() {}");
    ASSERT_FALSE(gm::shader_is_compiled(gm::Shader(6)));
    // Without this the answer kept from start-up would be returned and the broken program never
    // consulted.
    state.qirnoVtfSupported.reset();
    gm::gpu_recorder_start();
    EXPECT_FALSE(qirno_vtf_is_supported());
    EXPECT_TRUE(gm::gpu_recorder_calls().empty()) << "no surface, no binding";
    gm::gpu_recorder_stop();

    // Drops the answer left by the call above, so the report starts from none.
    state.qirnoVtfSupported.reset();
    {
        DebugCapture capture;
        qirno::detail::qirno_vtf_report();
        EXPECT_TRUE(logged(capture.lines(), "[INFO] QIRNO: Vertex texture fetching NOT supported!"));
    }
    const std::string dir = gm::data_directory() + "/shaders/";
    gm::detail::shader_add_from_source(6, "ShQIRNO_VTFTest", read(dir + "vtf_test.vsh"), read(dir + "vtf_test.fsh"));
    state.qirnoVtfSupported = kept;
}

} // namespace
} // namespace qirno_test
