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

// The switched source behind what may come before its #version line, and one
// whose fault lies on the file's line 5, behind two lines of the same.
const std::string leading_comment = "// a note\n" + std::string(switched_source);
const std::string leading_blank_line = "\n" + std::string(switched_source);
const std::string leading_block_comment = "  /* over\n two lines */\n\t " + std::string(switched_source);
constexpr const char* fault_on_line_5 = "// a note\n\n#version 450 core\nout vec4 o;\nvoid main() { o = nope; }\n";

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
        dir_.write("comment.fsh", leading_comment);
        dir_.write("blank.fsh", leading_blank_line);
        dir_.write("block.fsh", leading_block_comment);
        dir_.write("line5.fsh", fault_on_line_5);
        dir_.write("nul.fsh", std::string(fragment_source) + std::string(1, '\0') + "not a shader");
        std::filesystem::create_symlink("/dev/zero", dir_.file("zero.fsh"));
        dir_.write("assets.json", R"({"assets": [
            {"kind": "shader", "index": 900, "name": "ShLate", "files": ["late.vsh", "late.fsh"]},
            {"kind": "shader", "index": 901, "name": "ShZero", "files": ["late.vsh", "zero.fsh"]},
            {"kind": "shader", "index": 903, "name": "ShPlain", "files": ["late.vsh", "switched.fsh"]},
            {"kind": "shader", "index": 904, "name": "ShSwitched", "files": ["late.vsh", "switched.fsh"],
             "defines": ["FIRST", "SECOND"]},
            {"kind": "shader", "index": 905, "name": "ShComment", "files": ["late.vsh", "comment.fsh"],
             "defines": ["FIRST", "SECOND"]},
            {"kind": "shader", "index": 906, "name": "ShBlank", "files": ["late.vsh", "blank.fsh"],
             "defines": ["FIRST", "SECOND"]},
            {"kind": "shader", "index": 907, "name": "ShBlock", "files": ["late.vsh", "block.fsh"],
             "defines": ["FIRST", "SECOND"]},
            {"kind": "shader", "index": 908, "name": "ShLine5", "files": ["late.vsh", "line5.fsh"],
             "defines": ["FIRST"]},
            {"kind": "shader", "index": 909, "name": "ShNul", "files": ["late.vsh", "nul.fsh"]}]})");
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

// The defines go after the #version line wherever it lies, and the lines
// keep their numbers in the compiler's messages.
TEST_F(ManifestShaders, DefinesFollowAVersionLineThatIsNotFirst) {
    const std::pair<const char*, int> cases[] = {
        {"a comment before", 905}, {"a blank line before", 906}, {"a block comment and spaces before", 907}};
    for (const auto& [label, index] : cases) {
        SCOPED_TRACE(label);
        EXPECT_TRUE(shader_is_compiled(Shader(index)));
    }
    std::vector<std::string> lines;
    const auto previous = set_debug_output_hook([&](const std::string& line) { lines.push_back(line); });
    const bool built = shader_is_compiled(Shader(908));
    set_debug_output_hook(previous);
    EXPECT_FALSE(built);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("error: shader \"ShLine5\" failed to build: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("0:5("), std::string::npos) << lines[0];
}

// The compiler would read the source only as far as a NUL byte, and build
// what stands before it without a word.
TEST_F(ManifestShaders, ASourceHoldingANulByteIsRefusedByName) {
    std::vector<std::string> lines;
    const auto previous = set_debug_output_hook([&](const std::string& line) { lines.push_back(line); });
    const bool built = shader_is_compiled(Shader(909));
    set_debug_output_hook(previous);
    EXPECT_FALSE(built);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("nul.fsh holds a NUL byte at byte 61"), std::string::npos) << lines[0];
}

} // namespace
} // namespace gm::test
