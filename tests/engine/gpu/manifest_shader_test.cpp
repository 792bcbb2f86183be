#include "gpu_fixture.hpp"

#include "support/clip_vertex.hpp"
#include "support/temp_dir.hpp"

#include <cstdlib>
#include <filesystem>

namespace gm::test {
namespace {

constexpr const char* fragment_source = R"(#version 450 core
out vec4 o;
void main() { o = vec4(1.0); }
)";

// Builds only where both names are defined, and after the #version line.
constexpr const char* switched_source = R"(#version 450 core
#if !defined(FIRST) || !defined(SECOND)
#error a define is missing
#endif
out vec4 o;
void main() { o = vec4(1.0); }
)";

// A manifest that gains shaders after the graphics layer started (a library
// folder's start-up names its manifest later) builds them on first use; a
// source that is no regular file is refused without reading it.
class ManifestShaders : public GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        dir_.write("late.vsh", std::string(qirno_test::clip_vertex_source));
        dir_.write("late.fsh", std::string(fragment_source));
        dir_.write("switched.fsh", std::string(switched_source));
        std::filesystem::create_symlink("/dev/zero", dir_.file("zero.fsh"));
        dir_.write("assets.json", R"({"assets": [
            {"kind": "shader", "index": 900, "name": "ShLate", "files": ["late.vsh", "late.fsh"]},
            {"kind": "shader", "index": 901, "name": "ShZero", "files": ["late.vsh", "zero.fsh"]},
            {"kind": "shader", "index": 903, "name": "ShPlain", "files": ["late.vsh", "switched.fsh"]},
            {"kind": "shader", "index": 904, "name": "ShSwitched", "files": ["late.vsh", "switched.fsh"],
             "defines": ["FIRST", "SECOND"]}]})");
        ::setenv("QIRNO_DATA_DIR", dir_.path().c_str(), 1);
        detail::asset_manifest_reset();
    }
    void TearDown() override {
        ::unsetenv("QIRNO_DATA_DIR");
        detail::asset_manifest_reset();
        GpuTest::TearDown();
    }
    qirno_test::TempDir dir_;
};

TEST_F(ManifestShaders, ALaterEntryIsBuiltOnFirstUse) {
    EXPECT_TRUE(shader_is_compiled(Shader(900)));
    EXPECT_EQ(shader_get_name(Shader(900)), "ShLate");
    shader_set(Shader(900));
    EXPECT_EQ(shader_current().id, 900);
    shader_reset();
    EXPECT_FALSE(shader_is_compiled(Shader(901)));
    EXPECT_THROW(shader_set(Shader(902)), Error);
}

// Two programs of one source differ by the names their entries define.
TEST_F(ManifestShaders, DefinesSwitchPartsOfOneSource) {
    EXPECT_FALSE(shader_is_compiled(Shader(903)));
    EXPECT_TRUE(shader_is_compiled(Shader(904)));
}

} // namespace
} // namespace gm::test
