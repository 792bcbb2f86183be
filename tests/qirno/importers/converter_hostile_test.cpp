// The converter library against hostile source files: what a file may ask
// of the converter is bounded, what it may read is confined, and a file
// that crashes, aborts or hangs the reader is a status, never the end of
// the calling process.

#include "dll_fixtures.hpp"
#include "gltf_fixture.hpp"
#include "importer_fixtures.hpp"
#include "other_file_system_dir.hpp"

#include "support/debug_capture.hpp"
#include "support/temp_dir.hpp"

#include "qirno/animation/animation.hpp"
#include "qirno/core/exception.hpp"
#include "qirno/importers/dll.hpp"
#include "qirno/model/model.hpp"

#include "engine/core/strings.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class HostileFiles : public ::testing::Test {
protected:
    HostileFiles() : scope_(false, gm::os_linux) {}
    ~HostileFiles() override { qirno_test::reset_converter_options(); }

    // Converts and gives what the converter said on the standard error
    // stream; `refused` tells whether the status was a failure.
    std::string convert(const std::string& input, const std::string& output, bool& refused) {
        testing::internal::CaptureStderr();
        refused = false;
        try {
            dll_.convert(input, output);
        } catch (const QIRNO_Exception& e) {
            refused = true;
            EXPECT_EQ(e.Message, "");
        }
        return testing::internal::GetCapturedStderr();
    }

    // Converts a triangle at "root" with an animation of each name into
    // `model`.qirno in `out`, and checks that each animation landed in its
    // file (`files`, in the scene's order, without ".qianim"). Animation k
    // lasts k + 1 seconds, so each file shows whose it is.
    void convert_expecting_animation_files(const qirno_test::TempDir& out, const std::string& model,
                                           const std::vector<std::string>& names,
                                           const std::vector<std::string>& files);

    qirno_test::DataDirScope scope_;
    qirno_test::TempDir dir_;
    QIRNO_DLL dll_;
};

std::vector<std::string> files_with_extension(const std::string& folder, const std::string& extension) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == extension)
            out.push_back(entry.path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Every entry of a folder, hidden ones too, by name: a file's text, or
// "<folder>".
std::map<std::string, std::string> folder_contents(const std::string& folder) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string text = "<folder>";
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        out[entry.path().filename().string()] = text;
    }
    return out;
}

void HostileFiles::convert_expecting_animation_files(const qirno_test::TempDir& out, const std::string& model,
                                                     const std::vector<std::string>& names,
                                                     const std::vector<std::string>& files) {
    qirno_test::GltfFixture gltf;
    const int root = gltf.node({{"name", "root"}, {"mesh", gltf.triangle()}});
    for (std::size_t k = 0; k < names.size(); ++k) gltf.move_x(names[k], root, float(k + 1));
    bool refused = false;
    const std::string said = convert(dir_.write("m.gltf", gltf.text()), out.file(model + ".qirno"), refused);
    ASSERT_FALSE(refused) << said;
    ASSERT_EQ(files_with_extension(out.path(), ".qianim").size(), names.size());
    for (std::size_t k = 0; k < files.size(); ++k) {
        SCOPED_TRACE(files[k]);
        const std::string path = out.file(files[k] + ".qianim");
        ASSERT_TRUE(fs::exists(path));
        EXPECT_EQ(QIRNO_Animation::from_path(path)->frame_count(), 30 * (k + 1) + 1);
    }
}

// A triangle at "root" with "arm" below it, and an animation of each name
// that moves the arm over `seconds`: the file's text.
std::string moving_arm(const std::vector<std::string>& names, float seconds) {
    qirno_test::GltfFixture gltf;
    const int root = gltf.node({{"name", "root"}, {"mesh", gltf.triangle()}});
    const int arm = gltf.node({{"name", "arm"}});
    gltf.child(root, arm);
    for (const std::string& name : names) gltf.move_x(name, arm, seconds);
    return gltf.text();
}

// The longest arm animation a 1000 frames a second that stays under the
// frames one animation may hold (2097001 frames of two nodes): a file of
// about 128 MiB.
constexpr float longest_arm_seconds = 2097;

} // namespace

TEST_F(HostileFiles, AnimationsWithClashingNamesEachGetAFileOfTheirOwn) {
    struct Case {
        const char* label;
        std::vector<std::string> names;
        // the file of each animation, in the scene's order
        std::vector<std::string> files;
    };
    const std::vector<Case> cases = {
        {"a name that a repeat would be numbered into", {"a_2", "a", "a"}, {"m_a_2", "m_a", "m_a_3"}},
        {"a number and no name", {"1", ""}, {"m_1", "m_2"}},
        {"names apart only in letter case", {"Walk", "walk"}, {"m_Walk", "m_walk_1"}},
        {"names that become the same when made safe", {"a b", "a_b", "a/b"}, {"m_a_b", "m_a_b_1", "m_a_b_2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const qirno_test::TempDir out;
        convert_expecting_animation_files(out, "m", c.names, c.files);
    }
}

TEST_F(HostileFiles, DurationsNoFramesCanHoldAreRefusedByName) {
    struct Case {
        const char* label;
        float seconds;
        double rate;
        std::string fault;
    };
    const std::vector<Case> cases = {
        // would ask for 30 million frames
        {"a million seconds", 1e6f, 30, "Animation \"walk\" lasts 1000000 s, outside 0 to 3600 s"},
        // past the range of any frame count (the reader keeps time in
        // milliseconds, so the float comes back a little off)
        {"1e30 seconds", 1e30f, 30, "Animation \"walk\" lasts 9.99999"},
        {"within the length but past the frames", 3000, 1000,
         "Animation \"walk\" needs 3000001 frames of 2 nodes, more than 4194304 node frames"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        dll_.set_sampling_rate(c.rate);
        bool refused = false;
        const std::string said =
            convert(dir_.write("long.gltf", moving_arm({"walk"}, c.seconds)), dir_.file("long.qirno"), refused);
        EXPECT_TRUE(refused);
        EXPECT_NE(said.find(c.fault), std::string::npos) << said;
        EXPECT_FALSE(fs::exists(dir_.file("long.qirno")));
        EXPECT_TRUE(files_with_extension(dir_.path(), ".qianim").empty());
    }
    // the longest animation allowed converts
    dll_.set_sampling_rate(1);
    qirno_test::GltfFixture gltf;
    gltf.move_x("hour", gltf.node({{"name", "root"}, {"mesh", gltf.triangle()}}), 3600);
    bool refused = false;
    const std::string said = convert(dir_.write("hour.gltf", gltf.text()), dir_.file("hour.qirno"), refused);
    ASSERT_FALSE(refused) << said;
    EXPECT_EQ(QIRNO_Animation::from_path(dir_.file("hour_hour.qianim"))->frame_count(), 3601u);
}

TEST_F(HostileFiles, AllTheAnimationsOfAFileTogetherAreHeldToOneLimit) {
    struct Case {
        const char* label;
        int animations;
        float seconds;
        bool refused;
    };
    const std::vector<Case> cases = {
        // each under the limit of one animation, together past the file's
        {"nine animations at the most frames each", 9, longest_arm_seconds, true},
        {"a few short animations", 3, 2, false},
    };
    dll_.set_sampling_rate(1000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> names;
        for (int a = 0; a < c.animations; ++a) names.push_back("a" + std::to_string(a));
        const qirno_test::TempDir out;
        out.write("m.qirno", "the last conversion");
        bool refused = false;
        const std::string input = dir_.write("many.gltf", moving_arm(names, c.seconds));
        const std::string said = convert(input, out.file("m.qirno"), refused);
        EXPECT_EQ(refused, c.refused) << said;
        const auto left = folder_contents(out.path());
        if (c.refused) {
            EXPECT_NE(said.find("Converting \"" + input + "\" would write "), std::string::npos) << said;
            EXPECT_NE(said.find(" bytes, more than the 1073741824 bytes one conversion may write"), std::string::npos)
                << said;
            // nothing written, nothing staged, the old model as it was
            EXPECT_EQ(left, (std::map<std::string, std::string>{{"m.qirno", "the last conversion"}}));
            continue;
        }
        // the model and each animation, and nothing staged beside them
        EXPECT_EQ(left.size(), std::size_t(c.animations) + 1);
        EXPECT_EQ(QIRNO_Model::from_path(out.file("m.qirno"))->NodeCount, 2);
        for (int a = 0; a < c.animations; ++a) {
            SCOPED_TRACE(a);
            const std::string path = out.file("m_a" + std::to_string(a) + ".qianim");
            ASSERT_TRUE(fs::exists(path));
            EXPECT_EQ(QIRNO_Animation::from_path(path)->frame_count(), 2001u);
        }
    }
}

TEST_F(HostileFiles, ASourceFilePastTheReadBoundIsRefusedBeforeItIsRead) {
    // sparse, so it takes no disk; the reader would hold all of it
    const std::string input = dir_.write("huge.gltf", "");
    fs::resize_file(input, (std::uintmax_t(1) << 30) + 1);
    bool refused = false;
    const std::string said = convert(input, dir_.file("huge.qirno"), refused);
    EXPECT_TRUE(refused);
    EXPECT_NE(said.find("Converting \"" + input +
                        "\" would read 1073741825 bytes, more than the 1073741824 bytes one conversion may read"),
              std::string::npos)
        << said;
    EXPECT_FALSE(fs::exists(dir_.file("huge.qirno")));
}

TEST_F(HostileFiles, AConversionThatCannotWriteOneFileReplacesNone) {
    qirno_test::GltfFixture gltf;
    const int root = gltf.node({{"name", "root"}, {"mesh", gltf.triangle()}});
    for (const char* name : {"a", "b", "c"}) gltf.move_x(name, root, 1);
    const qirno_test::TempDir out;
    out.write("m.qirno", "the last model");
    out.write("m_a.qianim", "the last a");
    // the second animation's file is a folder, which no file replaces
    fs::create_directory(out.file("m_b.qianim"));
    const auto before = folder_contents(out.path());
    bool refused = false;
    const std::string said = convert(dir_.write("set.gltf", gltf.text()), out.file("m.qirno"), refused);
    EXPECT_TRUE(refused);
    EXPECT_NE(said.find("cannot write " + out.file("m_b.qianim")), std::string::npos) << said;
    EXPECT_EQ(folder_contents(out.path()), before);
}

TEST_F(HostileFiles, AnOutputThatIsALinkReplacesTheFileItNames) {
    const qirno_test::TempDir out;
    fs::create_directory(out.file("kept"));
    out.write("kept/model.qirno", "the last model");
    fs::create_symlink("kept/model.qirno", out.file("m.qirno"));
    bool refused = false;
    const std::string said = convert(dir_.write("linked.gltf", moving_arm({"a"}, 1)), out.file("m.qirno"), refused);
    ASSERT_FALSE(refused) << said;
    EXPECT_TRUE(fs::is_symlink(out.file("m.qirno")));
    EXPECT_EQ(QIRNO_Model::from_path(out.file("kept/model.qirno"))->NodeCount, 2);
    EXPECT_EQ(folder_contents(out.path()).size(), 3u);
}

TEST_F(HostileFiles, FilesThatCannotAllLandLeaveEveryTargetAsItWas) {
    qirno_test::GltfFixture gltf;
    const int root = gltf.node({{"name", "root"}, {"mesh", gltf.triangle()}});
    for (const char* name : {"a", "b", "c"}) gltf.move_x(name, root, 1);
    const qirno_test::TempDir out;
    const qirno_test::OtherFileSystemDir elsewhere;
    out.write("m.qirno", "the last model");
    // the first animation lands on another file system, through a link
    std::ofstream(elsewhere.file("a.qianim"), std::ios::binary) << "the last a";
    fs::create_symlink(elsewhere.file("a.qianim"), out.file("m_a.qianim"));
    // the second names a file in a folder that is not there
    fs::create_symlink("gone/b.qianim", out.file("m_b.qianim"));
    const auto before = folder_contents(out.path());
    const auto before_elsewhere = folder_contents(elsewhere.path());
    bool refused = false;
    const std::string said = convert(dir_.write("set.gltf", gltf.text()), out.file("m.qirno"), refused);
    EXPECT_TRUE(refused);
    EXPECT_NE(said.find("cannot write " + out.file("m_b.qianim")), std::string::npos) << said;
    EXPECT_EQ(folder_contents(out.path()), before);
    EXPECT_EQ(folder_contents(elsewhere.path()), before_elsewhere);
    EXPECT_TRUE(fs::is_symlink(out.file("m_b.qianim")));
}

TEST_F(HostileFiles, AnOutputThatIsALinkToAFileNotMadeYetMakesThatFile) {
    const qirno_test::TempDir out;
    fs::create_directory(out.file("real"));
    fs::create_symlink("real/model.qirno", out.file("m.qirno"));
    fs::create_symlink("real/walk.qianim", out.file("m_a.qianim"));
    bool refused = false;
    const std::string said = convert(dir_.write("linked.gltf", moving_arm({"a"}, 1)), out.file("m.qirno"), refused);
    ASSERT_FALSE(refused) << said;
    EXPECT_TRUE(fs::is_symlink(out.file("m.qirno")));
    EXPECT_TRUE(fs::is_symlink(out.file("m_a.qianim")));
    EXPECT_EQ(QIRNO_Model::from_path(out.file("real/model.qirno"))->NodeCount, 2);
    EXPECT_EQ(QIRNO_Animation::from_path(out.file("real/walk.qianim"))->frame_count(), 31u);
    EXPECT_EQ(folder_contents(out.path()).size(), 3u);
    EXPECT_EQ(folder_contents(out.file("real")).size(), 2u);
}

TEST_F(HostileFiles, LongAnimationNamesAreCutToFitAFileName) {
    if (::pathconf(dir_.path().c_str(), _PC_NAME_MAX) != 255)
        GTEST_SKIP() << "the temporary folder's names are not held to 255 bytes";
    const std::string w300(300, 'w');
    std::string e_acute_124;
    for (int k = 0; k < 124; ++k) e_acute_124 += "\xc3\xa9";
    struct Case {
        const char* label;
        std::string model;
        std::vector<std::string> names;
        // the file of each animation, in the scene's order, without ".qianim"
        std::vector<std::string> files;
    };
    const std::vector<Case> cases = {
        {"a name of 300 letters", "m", {w300}, {"m_" + std::string(246, 'w')}},
        {"names apart only past the cut",
         "m",
         {w300, w300 + "x"},
         {"m_" + std::string(246, 'w'), "m_" + std::string(244, 'w') + "_1"}},
        {"a model name that leaves little room",
         std::string(245, 'n'),
         {"walk", "wait"},
         {std::string(245, 'n') + "_wa", std::string(245, 'n') + "__1"}},
        // a model file name of 255 bytes: the cut falls inside its last letter
        {"a model name cut through a letter of two bytes",
         "x" + e_acute_124,
         {"walk"},
         {"x" + e_acute_124.substr(0, 246)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const qirno_test::TempDir out;
        convert_expecting_animation_files(out, c.model, c.names, c.files);
        EXPECT_TRUE(fs::exists(out.file(c.model + ".qirno")));
    }
}

TEST_F(HostileFiles, ColourComponentsBecomeBytesWithNaNAsZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    qirno_test::GltfFixture gltf;
    const int colours = gltf.corner_colours({nan, 2.0f, -1.0f, 0.5f});
    gltf.node({{"name", "root"}, {"mesh", gltf.triangle("", {{"COLOR_0", colours}})}});
    // colours stay out unless asked for
    dll_.set_disable_color(0).set_disable_normal(1);
    bool refused = false;
    const std::string said = convert(dir_.write("colour.gltf", gltf.text()), dir_.file("colour.qirno"), refused);
    ASSERT_FALSE(refused) << said;
    const auto model = QIRNO_Model::from_path(dir_.file("colour.qirno"));
    ASSERT_EQ(model->Meshes.size(), 1u);
    ASSERT_TRUE(model->Meshes[0]->effective_vertex_format()->Colors);
    // position then colour, 16 bytes a corner
    const auto bytes = qirno_test::bytes_of(model->Meshes[0]->VertexBuffer);
    ASSERT_EQ(bytes.size(), 48u);
    for (std::size_t corner = 0; corner < 3; ++corner) {
        SCOPED_TRACE(corner);
        EXPECT_EQ(std::vector<int>(bytes.begin() + long(corner * 16 + 12), bytes.begin() + long(corner * 16 + 16)),
                  (std::vector<int>{0, 255, 0, 128}));
    }
    model->destroy();
}

TEST_F(HostileFiles, BuffersOutsideTheSourceFolderAreNotRead) {
    // a folder of models under a folder that holds a file the game never gave
    fs::create_directories(dir_.file("models/sub"));
    qirno_test::GltfFixture gltf;
    gltf.node({{"name", "root"}, {"mesh", gltf.triangle()}});
    const std::vector<std::uint8_t> bytes = gltf.bytes();
    dir_.write("secret.bin", bytes);
    dir_.write("models/sub/inside.bin", bytes);
    fs::create_symlink(dir_.file("secret.bin"), dir_.file("models/outward.bin"));
    fs::create_symlink(dir_.file("models/sub/inside.bin"), dir_.file("models/inward.bin"));
    struct Case {
        const char* uri;
        bool read;
    };
    const std::vector<Case> cases = {
        {"../secret.bin", false},
        {"sub/../../secret.bin", false},
        {"../../../../../../../../../../etc/passwd", false},
        {"outward.bin", false},
        {"sub/inside.bin", true},
        {"inward.bin", true},
        {"sub/../sub/inside.bin", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        const std::string input = dir_.write("models/model.gltf", gltf.text(std::string(c.uri)));
        fs::remove(dir_.file("out.qirno"));
        bool refused = false;
        const std::string said = convert(input, dir_.file("out.qirno"), refused);
        EXPECT_EQ(refused, !c.read) << said;
        if (!c.read) {
            // the refusal is why the file cannot be read, whatever the reader makes of it
            EXPECT_NE(said.find("qirno-convert: cannot read " + input + ": refused to read "), std::string::npos)
                << said;
            EXPECT_NE(said.find("lies outside the folder of"), std::string::npos) << said;
            EXPECT_FALSE(fs::exists(dir_.file("out.qirno")));
            continue;
        }
        const auto model = QIRNO_Model::from_path(dir_.file("out.qirno"));
        ASSERT_EQ(model->Meshes.size(), 1u);
        EXPECT_EQ(gm::vertex_get_number(model->Meshes[0]->VertexBuffer), 3);
        model->destroy();
    }
}

TEST_F(HostileFiles, ANodeChainThatOverflowsTheReadersStackIsAStatus) {
    constexpr int depth = 20000;
    qirno_test::GltfFixture gltf;
    const int mesh = gltf.triangle();
    for (int k = 0; k < depth; ++k) {
        nlohmann::json node = {{"name", "n" + std::to_string(k)}};
        if (k == depth - 1)
            node["mesh"] = mesh;
        gltf.node(node);
        if (k > 0)
            gltf.child(k - 1, k);
    }
    bool refused = false;
    const std::string said = convert(dir_.write("deep.gltf", gltf.text()), dir_.file("deep.qirno"), refused);
    EXPECT_TRUE(refused);
    EXPECT_NE(said.find("the converter program"), std::string::npos) << said;

    // and the next file converts as ever
    qirno_test::GltfFixture plain;
    plain.node({{"name", "root"}, {"mesh", plain.triangle()}});
    convert(dir_.write("plain.gltf", plain.text()), dir_.file("plain.qirno"), refused);
    EXPECT_FALSE(refused);
    EXPECT_TRUE(fs::exists(dir_.file("plain.qirno")));
}

// A converter library of its own beside a stand-in for the converter
// program, a shell script that ends as the case says.
TEST(ConverterProgram, ACrashAnAbortAHangOrAStrangeEndIsAStatusWithAMessage) {
    const std::string library = qirno::detail::qirno_dll_resolve("Data/QIRNO/libQIRNO.so");
    struct Case {
        const char* label;
        std::optional<std::string> script;
        const char* limit;
        std::string message;
        // what the library's log says of it
        std::string reason;
    };
    const std::string bad_limit = "QIRNO_CONVERTER_TIME_LIMIT is not a number of seconds above 0 and at most 86400";
    const std::vector<Case> cases = {
        {"a crash", "kill -SEGV $$", nullptr, "the converter program crashed (signal 11",
         "the converter program crashed"},
        {"an abort", "kill -ABRT $$", nullptr, "the converter program crashed (signal 6",
         "the converter program crashed"},
        {"a hang", "exec sleep 30", "0.5", "stopped after the time limit of 0.5 s",
         "the converter program ran past its time limit"},
        // the program keeps the limit on itself too, and may reach it first
        {"the program's own alarm", "kill -ALRM $$", nullptr, "stopped after the time limit of 60 s",
         "the converter program ran past its time limit"},
        {"an exit code that is no status", "exit 9", nullptr, "the converter program stopped with exit code 9",
         "the converter program crashed"},
        {"no program", std::nullopt, nullptr, "cannot run the converter program",
         "the converter program cannot be started"},
        {"a time limit that is no number", "exit 0", "soon", bad_limit + ": \"soon\"", bad_limit},
        {"a time limit of none", "exit 0", "0", "QIRNO_CONVERTER_TIME_LIMIT is not a number", bad_limit},
        {"a time limit of NaN", "exit 0", "nan", "QIRNO_CONVERTER_TIME_LIMIT is not a number", bad_limit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const qirno_test::DataDirScope scope(true, gm::os_linux);
        scope.copy(library, "QIRNO/libQIRNO.so");
        if (c.script) {
            const std::string program = scope.put("QIRNO/qirno-convert", "#!/bin/sh\n" + *c.script + "\n");
            ::chmod(program.c_str(), 0755);
        }
        if (c.limit)
            setenv("QIRNO_CONVERTER_TIME_LIMIT", c.limit, 1);
        const qirno_test::TempDir dir;
        const auto start = std::chrono::steady_clock::now();
        qirno_test::DebugCapture debug;
        testing::internal::CaptureStderr();
        bool refused = false;
        const std::string input = dir.write("in.obj", "v 0 0 0\n");
        try {
            QIRNO_DLL().convert(input, dir.file("out.qirno"));
        } catch (const QIRNO_Exception& e) {
            refused = true;
            // the log names the file and the fault; the details are on the stream
            EXPECT_EQ(e.Message, "");
            const std::string logged = debug.lines().empty() ? "" : debug.lines().back();
            EXPECT_NE(logged.find("[ERROR] QIRNO: Could not convert \"" + input + "\" into \"" + dir.file("out.qirno") +
                                  "\": " + c.reason),
                      std::string::npos)
                << logged;
        }
        const std::string said = testing::internal::GetCapturedStderr();
        unsetenv("QIRNO_CONVERTER_TIME_LIMIT");
        EXPECT_TRUE(refused);
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        // the hang is cut at its limit, not waited out
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    }
}

// A stand-in for the converter program that stages two files the way the
// real one does, then ends before putting them in place.
TEST(ConverterProgram, WhatAProgramThatDidNotEndStagedIsRemoved) {
    const std::string library = qirno::detail::qirno_dll_resolve("Data/QIRNO/libQIRNO.so");
    struct Case {
        const char* label;
        const char* end;
        const char* limit;
    };
    const std::vector<Case> cases = {
        {"a crash", "kill -KILL $$", nullptr},
        {"a hang", "exec sleep 30", "0.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const qirno_test::DataDirScope scope(true, gm::os_linux);
        scope.copy(library, "QIRNO/libQIRNO.so");
        const std::string program =
            scope.put("QIRNO/qirno-convert", std::string("#!/bin/sh\n"
                                                         "for out; do :; done\n"
                                                         "dir=$(dirname \"$out\")\n"
                                                         "printf x > \"$dir/.out.qirno.$$.0.part\"\n"
                                                         "printf x > \"$dir/.out.qirno.$$.1.part\"\n") +
                                                 c.end + "\n");
        ::chmod(program.c_str(), 0755);
        if (c.limit)
            setenv("QIRNO_CONVERTER_TIME_LIMIT", c.limit, 1);
        const qirno_test::TempDir dir;
        // what another conversion staged, and files of the user's, stay
        dir.write(".out.qirno.1.0.part", "another program's");
        dir.write(".out.qirno.part", "the user's");
        const std::string input = dir.write("in.obj", "v 0 0 0\n");
        testing::internal::CaptureStderr();
        EXPECT_THROW(QIRNO_DLL().convert(input, dir.file("out.qirno")), QIRNO_Exception);
        testing::internal::GetCapturedStderr();
        unsetenv("QIRNO_CONVERTER_TIME_LIMIT");
        EXPECT_EQ(folder_contents(dir.path()),
                  (std::map<std::string, std::string>{{".out.qirno.1.0.part", "another program's"},
                                                      {".out.qirno.part", "the user's"},
                                                      {"in.obj", "v 0 0 0\n"}}));
    }
}

TEST(ConverterProgram, AScriptThatEndsWithAStatusGivesThatStatus) {
    const std::string library = qirno::detail::qirno_dll_resolve("Data/QIRNO/libQIRNO.so");
    const qirno_test::DataDirScope scope(true, gm::os_linux);
    scope.copy(library, "QIRNO/libQIRNO.so");
    // the program gets every option, then "--", the input and the output, as
    // arguments of their own, however the paths are spelt
    const std::string program = scope.put("QIRNO/qirno-convert", "#!/bin/sh\n"
                                                                 "[ \"$#\" -eq 20 ] || exit 3\n"
                                                                 "[ \"$1\" = --disable-bone=0 ] || exit 3\n"
                                                                 "[ \"${17}\" = --sampling-rate=12 ] || exit 3\n"
                                                                 "[ \"${18}\" = -- ] || exit 3\n"
                                                                 "printf made > \"${20}\"\n");
    ::chmod(program.c_str(), 0755);
    const qirno_test::TempDir dir;
    const std::string input = dir.write("a model; $(touch pwned) 'x'.obj", "v 0 0 0\n");
    const std::string output = dir.file("out $(touch pwned).qirno");
    QIRNO_DLL dll;
    dll.set_sampling_rate(12).convert(input, output);
    EXPECT_TRUE(fs::exists(output));
    EXPECT_FALSE(fs::exists(dir.file("pwned")));
    EXPECT_FALSE(fs::exists("pwned"));
    dll.set_sampling_rate(30);
}
