// The converter library through QIRNO_DLL: a skinned, animated glTF file
// into model and animation files, and what each option changes.

#include "dll_fixtures.hpp"
#include "importer_fixtures.hpp"

#include "support/debug_capture.hpp"
#include "support/temp_dir.hpp"

#include "qirno/animation/animation.hpp"
#include "qirno/animation/animation_player.hpp"
#include "qirno/animation/animation_spaces.hpp"
#include "qirno/core/exception.hpp"
#include "qirno/importers/dll.hpp"
#include "qirno/model/model.hpp"

#include "engine/core/strings.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

// Runs the converter library on small model files in a temporary folder, loads what it wrote and
// compares vertices, nodes, bones, animations and error text with fixed expectations. The usual
// path is the fixture's convert(), which writes out.qirno and hands back the loaded model, and the
// test then destroys that model. Options stay set from one conversion to the next, so the fixture
// resets them after a test and the option table resets them before each case. Tests built on the
// installed sample models skip themselves when those are absent, while the others write their own
// input.
const std::string assimp_models = "/usr/share/assimp/models/";

// A quad of two triangles in two objects of one material: texture
// coordinates that show a flip, one normal, positions off the z = 0 plane.
const char* const quad_obj = "v 0 0 0.5\nv 1 0 0.5\nv 1 1 0.5\nv 0 1 0.5\n"
                             "vt 0.25 0.125\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
                             "o A\nf 1/1/1 2/2/1 3/3/1\no B\nf 1/1/1 3/3/1 4/4/1\n";

class Converter : public ::testing::Test {
protected:
    Converter() : scope_(false, gm::os_linux) {}
    // The reset takes no object, because the options live outside dll_. Without it a setting made
    // here would still hold in the next test, which counts on the defaults.
    ~Converter() override { qirno_test::reset_converter_options(); }

    // The output name is the same on every call, so a second conversion in one test replaces the
    // first file. The caller destroys the returned model. A failed conversion leaves by exception
    // before anything is loaded.
    std::shared_ptr<QIRNO_Model> convert(const std::string& input) {
        const std::string output = dir_.file("out.qirno");
        dll_.convert(input, output);
        return QIRNO_Model::from_path(output);
    }
    std::string write(const std::string& name, const std::string& text) { return dir_.write(name, text); }

    // Members are built in this order and destroyed in reverse, so the scope and the folder exist
    // before dll_ is constructed and outlast it.
    qirno_test::DataDirScope scope_;
    qirno_test::TempDir dir_;
    QIRNO_DLL dll_;
};

} // namespace

TEST_F(Converter, WritesASkinnedModelAndItsAnimationThatThePlayerPlays) {
    const std::string source = assimp_models + "glTF2/simple_skin/simple_skin.gltf";
    if (!std::filesystem::exists(source))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    const auto model = convert(source);
    EXPECT_TRUE(model->IsLoaded);
    EXPECT_EQ(model->BoneCount, 2);
    ASSERT_EQ(model->Meshes.size(), 1u);
    const auto format = model->Meshes[0]->effective_vertex_format();
    // the file has no UV map; the default animated format all the same, so
    // the default shaders draw it
    EXPECT_EQ(format->get_hash(), 103);
    const auto floats = qirno_test::floats_of(model->Meshes[0]->VertexBuffer);
    // One whole vertex has to be there before the fixed indices below are read. Floats 0 to 2 are
    // the position, 3 to 5 the normal, 6 and 7 the texture coordinates, and 8 to 11 the tangent
    // with its sign last.
    ASSERT_GE(floats.size(), 20u);
    // A dot product of zero means that the tangent is perpendicular to the normal. The next check
    // wants its squared length to be 1, so a zero tangent, which would pass the first check, fails
    // the second.
    const float normalDotTangent = floats[3] * floats[8] + floats[4] * floats[9] + floats[5] * floats[10];
    EXPECT_NEAR(normalDotTangent, 0.0f, 1e-6f);
    EXPECT_NEAR(floats[8] * floats[8] + floats[9] * floats[9] + floats[10] * floats[10], 1.0f, 1e-5f);
    // With no UV map in the source, the first texture coordinate is filled with zero.
    EXPECT_EQ(floats[6], 0.0f);
    EXPECT_EQ(floats[11], 1.0f);
    EXPECT_GT(gm::vertex_get_number(model->Meshes[0]->VertexBuffer), 0);
    // bones come first, so their node indices are their bone indices
    int bones = 0;
    // Walks the node tree depth first with an explicit stack. The order of the visits does not
    // matter, since only the count and the index range are checked.
    std::vector<std::shared_ptr<QIRNO_Node>> stack = {model->RootNode};
    while (!stack.empty()) {
        const auto node = stack.back();
        stack.pop_back();
        if (node->IsBone) {
            ++bones;
            // With two bones the only indices that pass are 0 and 1.
            EXPECT_LT(node->Index, model->BoneCount);
        }
        for (const auto& child : node->Children) stack.push_back(child);
    }
    EXPECT_EQ(bones, 2);
    // Two bones with eight numbers each make 16.
    ASSERT_EQ(model->offset_array().size(), 16u);

    // one animation file beside the model
    std::vector<std::string> animations;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
        // out.qirno lies in the same folder, so the extension picks out the animation files.
        if (entry.path().extension() == ".qianim")
            animations.push_back(entry.path().string());
    }
    // Stops the test here if the count is wrong, because the next line reads the first entry.
    ASSERT_EQ(animations.size(), 1u);
    const auto animation = QIRNO_Animation::from_path(animations[0]);
    // 30 is the rate in force when no sampling rate is set. The test of the sampling rate sets 10
    // and gets fewer frames from the same clip.
    EXPECT_EQ(animation->TicsPerSecond, 30);
    EXPECT_EQ(animation->spaces(), QIRNO_FRAMES_PARENT);
    EXPECT_EQ(animation->model_node_count(), double(model->NodeCount));
    EXPECT_EQ(animation->model_bone_count(), 2);
    // the clip runs 5.5 seconds: 166 frames at 30 per second
    EXPECT_EQ(animation->frame_count(), 166u);

    QIRNO_AnimationPlayer player(model);
    player.play(animation, true);
    player.update(0);
    // Copies the first 16 numbers out, since the next update may change the player's array and the
    // two poses would then compare equal.
    const std::vector<double> start(player.get_transform()->begin(), player.get_transform()->begin() + 16);
    player.update(1.25e6);
    const std::vector<double> later(player.get_transform()->begin(), player.get_transform()->begin() + 16);
    double moved = 0;
    // Sums absolute differences, so that changes of opposite sign cannot cancel out. The threshold
    // below is far above rounding noise.
    for (std::size_t i = 0; i < 16; ++i) moved += std::fabs(later[i] - start[i]);
    EXPECT_GT(moved, 0.1);
    // The player was built on the model, so it goes first.
    player.destroy();
    model->destroy();
}

TEST_F(Converter, EachOptionChangesWhatItNames) {
    // Three inputs serve the table: the quad has normals and texture coordinates, the bare
    // triangle has positions only, and the coloured one carries three colour values after each
    // position.
    const std::string quad = write("quad.obj", quad_obj);
    const std::string bare = write("bare.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    const std::string coloured = write("coloured.obj", "v 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 0 1 0 0 0 1\nf 1 2 3\n");
    // The baseline, converted with the default options. The checks in the table read it by
    // reference, so it is destroyed only after the loop.
    const auto plain = convert(quad);
    // Mesh 0 is one triangle of the quad, so three vertices of 12 floats give the 36 expected
    // below. In the first vertex, index 2 is z, 5 is the normal's z, and 6 and 7 are the texture
    // coordinates.
    const auto plainFloats = qirno_test::floats_of(plain->Meshes[0]->VertexBuffer);
    const auto plainFormat = plain->Meshes[0]->effective_vertex_format();
    ASSERT_TRUE(plainFormat->Normals && plainFormat->TextureCoords && plainFormat->TangentW);
    // position, normal, uv, tangent: 12 floats per vertex
    ASSERT_EQ(plainFloats.size(), 36u);

    // One row of the table: set changes the options, input is the file to convert, and check looks
    // at the loaded result.
    struct Case {
        const char* label;
        std::function<void(QIRNO_DLL&)> set;
        std::string input;
        std::function<void(const QIRNO_Model&)> check;
    };
    const auto format = [](const QIRNO_Model& m) { return m.Meshes[0]->effective_vertex_format(); };
    const auto floats = [](const QIRNO_Model& m) { return qirno_test::floats_of(m.Meshes[0]->VertexBuffer); };
    const std::vector<Case> cases = {
        {"disable_normal", [](auto& d) { d.set_disable_normal(1); }, quad,
         [&](const auto& m) { EXPECT_FALSE(format(m)->Normals || format(m)->TangentW); }},
        {"disable_uv", [](auto& d) { d.set_disable_uv(1); }, quad,
         [&](const auto& m) { EXPECT_FALSE(format(m)->TextureCoords || format(m)->TangentW); }},
        {"disable_tangent", [](auto& d) { d.set_disable_tangent(1); }, quad,
         [&](const auto& m) {
             // Only the tangent may go here. The two rows above lose it as well, because a tangent
             // is worked out from both the normal and the texture coordinates.
             EXPECT_FALSE(format(m)->TangentW);
             EXPECT_TRUE(format(m)->TextureCoords);
         }},
        {"flip_uv_vertically", [](auto& d) { d.set_flip_uv_vertically(1); }, quad,
         [&](const auto& m) { EXPECT_FLOAT_EQ(floats(m)[7], 1.0f - plainFloats[7]); }},
        {"flip_uv_horizontally", [](auto& d) { d.set_flip_uv_horizontally(1); }, quad,
         [&](const auto& m) { EXPECT_FLOAT_EQ(floats(m)[6], 1.0f - plainFloats[6]); }},
        {"flip_normal", [](auto& d) { d.set_flip_normal(1); }, quad,
         [&](const auto& m) { EXPECT_FLOAT_EQ(floats(m)[5], -plainFloats[5]); }},
        {"invert_winding", [](auto& d) { d.set_invert_winding(1); }, quad,
         [&](const auto& m) {
             // A vertex has 12 floats, so offset 24 is the third corner of the baseline. With the
             // winding inverted, that corner's position comes first.
             const auto f = floats(m);
             // the corners run backwards
             EXPECT_EQ(std::vector<float>(f.begin(), f.begin() + 3),
                       std::vector<float>(plainFloats.begin() + 24, plainFloats.begin() + 27));
         }},
        {"left_handed", [](auto& d) { d.set_left_handed(1); }, quad,
         [&](const auto& m) { EXPECT_FLOAT_EQ(floats(m)[2], -plainFloats[2]); }},
        // meshes join only within one node, so the nodes go first
        {"optimize_meshes joins meshes of one material",
         [](auto& d) { d.set_optimize_nodes(1).set_optimize_meshes(1); }, quad,
         [&](const auto& m) {
             // Checks that the baseline really has two meshes, one for each object, as otherwise a
             // single mesh would prove no joining.
             EXPECT_EQ(plain->Meshes.size(), 2u);
             EXPECT_EQ(m.Meshes.size(), 1u);
         }},
        {"optimize_nodes collapses the tree", [](auto& d) { d.set_optimize_nodes(1); }, quad,
         [&](const auto& m) {
             EXPECT_LT(m.NodeCount, plain->NodeCount);
             // Collapsing nodes alone leaves both meshes apart; joining them takes the other
             // option too.
             EXPECT_EQ(m.Meshes.size(), 2u);
         }},
        {"gen_normal on", [](auto&) {}, bare, [&](const auto& m) { EXPECT_TRUE(format(m)->Normals); }},
        // colours are left out by default, so the default material draws it
        {"disable_color on", [](auto&) {}, coloured, [&](const auto& m) { EXPECT_EQ(format(m)->get_hash(), 39); }},
        {"disable_color off", [](auto& d) { d.set_disable_color(0); }, coloured,
         [&](const auto& m) { EXPECT_TRUE(format(m)->Colors); }},
        {"gen_normal off", [](auto& d) { d.set_gen_normal(0); }, bare,
         [&](const auto& m) { EXPECT_FALSE(format(m)->Normals); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears what the previous row set. The rows with an empty setter depend on this to see
        // the defaults.
        qirno_test::reset_converter_options();
        c.set(dll_);
        const auto model = convert(c.input);
        // The checks read mesh 0, so an empty model has to stop the test first.
        ASSERT_FALSE(model->Meshes.empty());
        c.check(*model);
        model->destroy();
    }
    plain->destroy();
}

TEST_F(Converter, BonesAndSecondTextureCoordinatesFollowTheirOptions) {
    const std::string skin = assimp_models + "glTF2/simple_skin/simple_skin.gltf";
    const std::string twoUV = assimp_models + "glTF2/BoxTexcoords-glTF/boxTexcoords.gltf";
    if (!std::filesystem::exists(skin) || !std::filesystem::exists(twoUV))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    dll_.set_disable_bone(1);
    auto model = convert(skin);
    EXPECT_EQ(model->BoneCount, 0);
    EXPECT_FALSE(model->Meshes[0]->effective_vertex_format()->Bones);
    model->destroy();

    // The setting from the first half still holds, so it is put back before the next conversion.
    dll_.set_disable_bone(0);
    // left out by default, so the default material draws the model
    model = convert(twoUV);
    EXPECT_EQ(model->Meshes[0]->effective_vertex_format()->get_hash(), 39);
    model->destroy();
    dll_.set_disable_uv2(0);
    model = convert(twoUV);
    // a format with second texture coordinates, laid out whole: the
    // lightmap material's
    const auto format = model->Meshes[0]->effective_vertex_format();
    EXPECT_TRUE(format->TextureCoords2);
    EXPECT_EQ(format->get_hash(), 47);
    // The buffer must hold exactly the vertex count times the format's vertex size. An attribute
    // left out or written twice would break the equality.
    EXPECT_EQ(gm::vertex_get_buffer_size(model->Meshes[0]->VertexBuffer),
              gm::vertex_get_number(model->Meshes[0]->VertexBuffer) * format->get_byte_size());
    model->destroy();
    // Sets the option back explicitly instead of by a reset, which shows that it works in both
    // directions on one library object.
    dll_.set_disable_uv2(1);
    model = convert(twoUV);
    EXPECT_FALSE(model->Meshes[0]->effective_vertex_format()->TextureCoords2);
    model->destroy();
}

TEST_F(Converter, TheSamplingRateSetsTheFramesPerSecond) {
    const std::string skin = assimp_models + "glTF2/simple_skin/simple_skin.gltf";
    if (!std::filesystem::exists(skin))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    dll_.set_sampling_rate(10);
    // Only the animation file matters here, so the model is released at once.
    convert(skin)->destroy();
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
        if (entry.path().extension() != ".qianim")
            continue;
        const auto animation = QIRNO_Animation::from_path(entry.path().string());
        EXPECT_EQ(animation->TicsPerSecond, 10);
        // The clip lasts 5.5 seconds, so 10 frames per second give 55 steps, and the frame at the
        // start makes 56.
        EXPECT_EQ(animation->frame_count(), 56u);
    }
}

TEST_F(Converter, AFileItCannotReadIsAFailedStatus) {
    EXPECT_THROW(dll_.convert(write("broken.gltf", "{ not json"), dir_.file("out.qirno")), QIRNO_Exception);
    // A failed read must not leave an output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir_.file("out.qirno")));
}

TEST_F(Converter, AFailedConversionThrowsNoMessageAndLogsWhyNamingTheFiles) {
    const std::string model = write("quad.obj", quad_obj);
    const std::string out = dir_.file("out.qirno");
    // A folder that already bears the output's name, for the row whose output cannot be opened as
    // a file.
    std::filesystem::create_directory(dir_.file("folder.qirno"));
    struct Case {
        const char* label;
        std::string input, output;
        const char* limit; // the time limit setting, or none
        // what the log's error line says after the files, and what the
        // converter says on the standard error stream
        std::string reason, said;
    } cases[] = {
        {"a missing file", dir_.file("missing.gltf"), out, nullptr, "the file cannot be read",
         "cannot read " + dir_.file("missing.gltf")},
        {"a file of no model format", write("broken.gltf", "{ not json"), out, nullptr, "the file cannot be read",
         "cannot read " + dir_.file("broken.gltf")},
        {"an output in no folder", model, dir_.file("none/out.qirno"), nullptr,
         "the model file or an animation file cannot be written",
         "cannot write " + dir_.file("none/out.qirno") + ": No such file or directory"},
        {"an output that is a folder", model, dir_.file("folder.qirno"), nullptr,
         "the model file or an animation file cannot be written",
         "cannot write " + dir_.file("folder.qirno") + ": Is a directory"},
        {"a time limit that is no number", model, out, "soon",
         "QIRNO_CONVERTER_TIME_LIMIT is not a number of seconds above 0 and at most 86400", "\"soon\""},
    };
    // Each row makes the conversion fail in its own way and then compares three things: the
    // exception's message, the last log line and the text on standard error.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.limit)
            setenv("QIRNO_CONVERTER_TIME_LIMIT", c.limit, 1);
        qirno_test::DebugCapture debug;
        // GoogleTest allows one capture of standard error at a time, so this must be matched by
        // the GetCapturedStderr below before the next row begins.
        testing::internal::CaptureStderr();
        // A starting value that differs from the expected empty message, so a conversion that does
        // not throw fails the check.
        std::string message = "no exception";
        try {
            dll_.convert(c.input, c.output);
        } catch (const QIRNO_Exception& e) {
            message = e.Message;
        }
        const std::string said = testing::internal::GetCapturedStderr();
        // The environment belongs to the whole process, so the limit is removed before the next
        // row or test converts anything.
        unsetenv("QIRNO_CONVERTER_TIME_LIMIT");
        EXPECT_EQ(message, "");
        // the last line before the throw
        ASSERT_FALSE(debug.lines().empty());
        const std::string& line = debug.lines().back();
        // The start of the log line names both files as they were passed in. It is searched for
        // within the line, so text before or after it does no harm.
        const std::string logged = "[ERROR] QIRNO: Could not convert \"" + c.input + "\" into \"" + c.output + "\": ";
        EXPECT_NE(line.find(logged + c.reason), std::string::npos) << line;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
}
