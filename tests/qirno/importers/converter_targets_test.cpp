// The files a conversion writes, checked before any is staged: never the
// source file, never two of them one file, never a file that cannot be made;
// and a source that is no regular file refused at once.

#include "dll_fixtures.hpp"
#include "gltf_fixture.hpp"

#include "support/debug_capture.hpp"
#include "support/guarded_fifo.hpp"
#include "support/temp_dir.hpp"

#include "qirno/animation/animation.hpp"
#include "qirno/core/exception.hpp"
#include "qirno/importers/dll.hpp"
#include "qirno/model/model.hpp"

#include "engine/core/strings.hpp"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;

// Looked for in the library's log line, while the converter's own words on the error stream name
// the exact file and the reason.
const std::string unwritable_reason = "the model file or an animation file cannot be written";

// What a conversion through the library came to.
struct Outcome {
    bool refused = false;
    // the converter's standard error stream
    std::string said;
    // the library's last log line
    std::string logged;
};

// The test framework builds a new one of these for each test, so no test sees another's library
// object.
class ConversionTargets : public ::testing::Test {
protected:
    ConversionTargets() : scope_(false, gm::os_linux) {}

    // Gathers the three things a caller of the library can see of a failed conversion. Only the
    // library's own exception counts as a refusal; one of another type passes through and fails
    // the test.
    Outcome convert(const std::string& input, const std::string& output) {
        Outcome out;
        qirno_test::DebugCapture debug;
        // Started before the conversion and read back after the catch, so the text is there
        // whether or not the conversion threw. The capture works on the stream's descriptor, which
        // a started program inherits.
        testing::internal::CaptureStderr();
        try {
            dll_.convert(input, output);
        } catch (const QIRNO_Exception&) {
            out.refused = true;
        }
        out.said = testing::internal::GetCapturedStderr();
        // Asking for the last of no lines is undefined, so with nothing logged the text stays
        // empty.
        if (!debug.lines().empty())
            out.logged = debug.lines().back();
        return out;
    }

    // Declared before the library object, so it is set up earlier and taken down later.
    qirno_test::DataDirScope scope_;
    QIRNO_DLL dll_;
};

// A triangle at "root" with an animation "walk" of a second: a glTF file's text.
std::string walking_triangle() {
    qirno_test::GltfFixture gltf;
    gltf.move_x("walk", gltf.node({{"name", "root"}, {"mesh", gltf.triangle()}}), 1);
    return gltf.text();
}

// Every entry of a folder by name: a link's target, a file's first letters,
// size and hash, or what else it is.
std::map<std::string, std::string> folder_contents(const std::string& folder) {
    // Two of these maps, taken before and after a conversion, are equal only if no entry was
    // added, removed, changed or turned from a link into a file.
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string text;
        // Asked before the next question, which follows a link and would report its target in
        // place of the link.
        if (entry.is_symlink()) {
            text = "link to " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // The text is kept short so that a failed comparison can be read. A file of "newmtl
            // red" and "Kd 1 0 0", each with its line end, shows as "newmtl r"..., 20 bytes and
            // the hash, which tells apart files that start alike.
            text = "\"" + bytes.substr(0, 8) + "\"..., " + std::to_string(bytes.size()) + " bytes, hash " +
                   std::to_string(std::hash<std::string>{}(bytes));
        } else {
            // Folders and FIFOs come here and are never opened, since opening a FIFO to read would
            // wait for a writer.
            text = "<no file>";
        }
        out[entry.path().filename().string()] = text;
    }
    return out;
}

std::set<std::string> names_in(const std::string& folder) {
    std::set<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) out.insert(entry.path().filename().string());
    return out;
}

// The names of the files made in a folder while it lives.
class MadeInFolder {
public:
    // The watch needs the descriptor, which is ready because it is declared first. Only what is
    // made from here on is seen, not what the folder already holds. The descriptor does not block,
    // so reading it with no events left fails at once and ends the loop in names.
    explicit MadeInFolder(const std::string& folder)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          watch_(fd_ >= 0 ? ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO) : -1) {
        EXPECT_GE(watch_, 0) << "cannot watch " << folder;
    }
    // Closing the descriptor ends the watch with it.
    ~MadeInFolder() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    MadeInFolder(const MadeInFolder&) = delete;
    MadeInFolder& operator=(const MadeInFolder&) = delete;

    // The names made so far whose first letters are `start`.
    std::vector<std::string> names(const std::string& start) const {
        // Reading takes the events off the queue, so a second call would give only the names made
        // since the first.
        std::vector<std::string> out;
        // Aligned for the event type because the bytes are read in place as events. One read may
        // bring several of them.
        alignas(inotify_event) char events[4096];
        for (ssize_t n; (n = ::read(fd_, events, sizeof events)) > 0;) {
            for (char* at = events; at < events + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // The name is padded with nulls up to len, and the string stops at the first. An
                // event with len 0 carries no name.
                const std::string name = event->len > 0 ? std::string(event->name) : std::string();
                if (name.compare(0, start.size(), start) == 0)
                    out.push_back(name);
                // Events differ in length: the next one starts after the fixed part and this one's
                // padded name.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return out;
    }

private:
    int fd_;
    int watch_;
};

} // namespace

TEST_F(ConversionTargets, ATargetThatIsTheSourceIsRefusedNamingBoth) {
    struct Case {
        const char* label;
        // the source's file name, and the folder's files besides it
        std::string source;
        // May be empty, and is then not called. It runs once the source is written, since a second
        // name can only be made for a file that exists.
        std::function<void(const qirno_test::TempDir&)> prepare;
        // the output's file name, and the target that is the source
        std::string output, target;
    };
    // The animation "walk" of an output m.qirno goes to m_walk.qianim, so a source of that name
    // would be overwritten by its own animation. The links and the second name show that comparing
    // paths as text is not enough.
    const std::vector<Case> cases = {
        {"the source as the output", "m.gltf", {}, "m.gltf", "m.gltf"},
        {"the source as an animation's file", "m_walk.qianim", {}, "m.qirno", "m_walk.qianim"},
        {"an output that is a link to the source", "m.gltf",
         [](const qirno_test::TempDir& dir) { fs::create_symlink("m.gltf", dir.file("m.qirno")); }, "m.qirno",
         "m.qirno"},
        {"an animation's file that is a link to the source", "m.gltf",
         [](const qirno_test::TempDir& dir) { fs::create_symlink("m.gltf", dir.file("m_walk.qianim")); }, "m.qirno",
         "m_walk.qianim"},
        {"an output that is a second name of the source", "m.gltf",
         [](const qirno_test::TempDir& dir) { fs::create_hard_link(dir.file("m.gltf"), dir.file("m.qirno")); },
         "m.qirno", "m.qirno"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const qirno_test::TempDir dir;
        const std::string input = dir.write(c.source, walking_triangle());
        if (c.prepare)
            c.prepare(dir);
        // Taken after the links are made, so the comparison at the end also shows that they are
        // still links.
        const auto before = folder_contents(dir.path());
        const Outcome run = convert(input, dir.file(c.output));
        EXPECT_TRUE(run.refused) << run.said;
        // The message names the target by the path it would be written to, even where that is a
        // link, and the source by the path given.
        EXPECT_NE(
            run.said.find("qirno-convert: cannot write " + dir.file(c.target) + ": it is the source file " + input),
            std::string::npos)
            << run.said;
        EXPECT_NE(run.logged.find(unwritable_reason), std::string::npos) << run.logged;
        EXPECT_EQ(folder_contents(dir.path()), before);
    }
}

// A source's buffers and material library are the user's files as much as
// the source is.
TEST_F(ConversionTargets, ATargetThatIsAFileTheSourceNamesIsRefused) {
    qirno_test::GltfFixture gltf;
    gltf.move_x("walk", gltf.node({{"name", "root"}, {"mesh", gltf.triangle()}}), 1);
    // The buffer's bytes as a string, which is what the test writes under the name the glTF text
    // gives.
    const std::string buffer(gltf.bytes().begin(), gltf.bytes().end());
    struct Case {
        const char* label;
        // the source's name and text, and the file it names
        std::string source, text, named, named_text;
        // the output's file name, and the target that is the named file
        std::string output, target;
    };
    // In the second case the buffer has the name that the animation "walk" of m.qirno would get,
    // so the clash is with a file the user never typed as an output.
    const std::vector<Case> cases = {
        {"a glTF file's buffer as the output", "m.gltf", gltf.text("m.bin"), "m.bin", buffer, "m.bin", "m.bin"},
        {"a glTF file's buffer as an animation's file", "m.gltf", gltf.text("m_walk.qianim"), "m_walk.qianim", buffer,
         "m.qirno", "m_walk.qianim"},
        {"an OBJ file's material library as the output", "m.obj",
         "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\n", "m.mtl", "newmtl red\nKd 1 0 0\n",
         "m.mtl", "m.mtl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const qirno_test::TempDir dir;
        const std::string input = dir.write(c.source, c.text);
        dir.write(c.named, c.named_text);
        const auto before = folder_contents(dir.path());
        const Outcome run = convert(input, dir.file(c.output));
        EXPECT_TRUE(run.refused) << run.said;
        // Checked in two parts, which leaves open how the message writes the path between "it is"
        // and the file's name.
        EXPECT_NE(run.said.find("qirno-convert: cannot write " + dir.file(c.target) + ": it is "), std::string::npos)
            << run.said;
        EXPECT_NE(run.said.find(c.named + ", which the source file " + input + " names"), std::string::npos)
            << run.said;
        EXPECT_EQ(folder_contents(dir.path()), before);
    }
}

TEST_F(ConversionTargets, TargetsThatAreOneFileAreRefusedNamingBoth) {
    struct Case {
        const char* label;
        std::function<void(const qirno_test::TempDir&)> prepare;
        // the target refused, and the earlier one it is
        std::string target, same;
    };
    // The second link points to a file that does not exist yet, so there is nothing on disk to
    // compare, though writing through it would make the model file. The last two links are written
    // differently, one relative and one absolute, and still lead to one file.
    const std::vector<Case> cases = {
        {"an animation's file that is a link to the model file",
         [](const qirno_test::TempDir& dir) {
             dir.write("m.qirno", "the last model");
             fs::create_symlink("m.qirno", dir.file("m_walk.qianim"));
         },
         "m_walk.qianim", "m.qirno"},
        {"an animation's file that is a link to the model file not made yet",
         [](const qirno_test::TempDir& dir) { fs::create_symlink("m.qirno", dir.file("m_walk.qianim")); },
         "m_walk.qianim", "m.qirno"},
        {"an animation's file that is a second name of the model file",
         [](const qirno_test::TempDir& dir) {
             dir.write("m.qirno", "the last model");
             fs::create_hard_link(dir.file("m.qirno"), dir.file("m_walk.qianim"));
         },
         "m_walk.qianim", "m.qirno"},
        {"two animations' files that are links to one file",
         [](const qirno_test::TempDir& dir) {
             dir.write("both.qianim", "the last animation");
             fs::create_symlink("both.qianim", dir.file("m_walk.qianim"));
             fs::create_symlink(dir.file("both.qianim"), dir.file("m_run.qianim"));
         },
         "m_run.qianim", "m_walk.qianim"},
    };
    qirno_test::GltfFixture gltf;
    const int root = gltf.node({{"name", "root"}, {"mesh", gltf.triangle()}});
    // "walk" is added before "run", and the last case relies on that order: the later animation is
    // refused and the earlier one is named as the file it repeats.
    gltf.move_x("walk", root, 1);
    gltf.move_x("run", root, 2);
    // The source has a folder of its own, so the folder compared holds nothing but the targets.
    const qirno_test::TempDir sources;
    const std::string input = sources.write("m.gltf", gltf.text());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const qirno_test::TempDir dir;
        c.prepare(dir);
        const auto before = folder_contents(dir.path());
        const Outcome run = convert(input, dir.file("m.qirno"));
        EXPECT_TRUE(run.refused) << run.said;
        EXPECT_NE(run.said.find("qirno-convert: cannot write " + dir.file(c.target) + ": it is the same file as " +
                                dir.file(c.same)),
                  std::string::npos)
            << run.said;
        EXPECT_NE(run.logged.find(unwritable_reason), std::string::npos) << run.logged;
        EXPECT_EQ(folder_contents(dir.path()), before);
    }
}

// Cut to fit a file name, an animation's name may come to the model's own,
// or count letters the cut did not.
TEST_F(ConversionTargets, AnAnimationsCutNameIsNeverTheModelFilesAndCountsEveryLetter) {
    const qirno_test::TempDir probe;
    // The lengths below are worked out for a limit of 255. pathconf gives -1 where there is no
    // limit or it cannot tell, and the test is skipped then too.
    if (::pathconf(probe.path().c_str(), _PC_NAME_MAX) != 255)
        GTEST_SKIP() << "the temporary folder's names are not held to 255 bytes";
    struct Case {
        const char* label;
        std::string output;
        // the animation's file
        std::string animation;
    };
    // With .qianim this makes exactly 255 bytes. The animation's full name, 248 letters and
    // _walk.qianim, would be 260; cut to 255 it loses _walk and becomes the model file's own name.
    // So two more letters give way to _0, and 246 + 2 + 7 is 255 again.
    const std::string a248(248, 'a');
    // 200 + 1 + 44 is 245 bytes before the ending. With _walk.qianim that is 257, two too many, so
    // the name is cut to _wa and comes to 255. The backslash is a plain letter of the name here
    // and counts as one.
    const std::string backslashed = std::string(200, 'b') + "\\" + std::string(44, 'c');
    const std::vector<Case> cases = {
        {"a model file named as its first animation's cut name", a248 + ".qianim", std::string(246, 'a') + "_0.qianim"},
        {"a model file name with a backslash", backslashed + ".qirno", backslashed + "_wa.qianim"},
    };
    const qirno_test::TempDir sources;
    const std::string input = sources.write("m.gltf", walking_triangle());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const qirno_test::TempDir dir;
        const Outcome run = convert(input, dir.file(c.output));
        EXPECT_FALSE(run.refused) << run.said;
        const std::set<std::string> expected = {c.output, c.animation};
        EXPECT_EQ(names_in(dir.path()), expected);
        // The checks above do not stop the test, so this keeps it from loading files that are not
        // there.
        if (run.refused || names_in(dir.path()) != expected)
            continue;
        const auto model = QIRNO_Model::from_path(dir.file(c.output));
        EXPECT_EQ(model->NodeCount, 1);
        model->destroy();
        // One second in 30 steps has 31 frames, with both ends counted. The animation is whole
        // although its name was cut.
        EXPECT_EQ(QIRNO_Animation::from_path(dir.file(c.animation))->frame_count(), 31u);
    }
}

TEST_F(ConversionTargets, ATargetThatCannotBeMadeIsRefusedBeforeAnythingIsStaged) {
    struct Case {
        const char* label;
        // the output, made in the folder given
        std::function<std::string(const qirno_test::TempDir&)> output;
    };
    // Each of these exists already and is no regular file. The null device ignores the folder
    // given, so the folder watched in that case is /dev.
    const std::vector<Case> cases = {
        {"the null device", [](const qirno_test::TempDir&) { return std::string("/dev/null"); }},
        {"a FIFO",
         [](const qirno_test::TempDir& dir) {
             EXPECT_EQ(::mkfifo(dir.file("m.qirno").c_str(), 0600), 0);
             return dir.file("m.qirno");
         }},
        {"a folder",
         [](const qirno_test::TempDir& dir) {
             fs::create_directory(dir.file("m.qirno"));
             return dir.file("m.qirno");
         }},
    };
    const qirno_test::TempDir sources;
    const std::string input = sources.write("m.gltf", walking_triangle());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const qirno_test::TempDir dir;
        const std::string output = c.output(dir);
        // Watches while the conversion runs, because a staged file that was made and removed again
        // would not show in a look at the folder afterwards.
        const MadeInFolder made(fs::path(output).parent_path().string());
        const Outcome run = convert(input, output);
        EXPECT_TRUE(run.refused) << run.said;
        EXPECT_NE(run.said.find("qirno-convert: cannot write " + output + ": "), std::string::npos) << run.said;
        EXPECT_NE(run.logged.find(unwritable_reason), std::string::npos) << run.logged;
        // a staged file's name is the output's, hidden, and more
        EXPECT_EQ(made.names("." + fs::path(output).filename().string() + "."), std::vector<std::string>{});
    }
}

// Opening a FIFO to read waits until someone writes to it, so a converter that simply opened its
// source could hang here until its time limit.
TEST_F(ConversionTargets, ASourceThatIsAFifoIsRefusedAtOnce) {
    const qirno_test::TempDir dir;
    const qirno_test::GuardedFifo fifo(dir.file("m.gltf"));
    // Declared outside the function passed on, so that the checks after it can see the outcome.
    Outcome run;
    EXPECT_TRUE(fifo.reads_without_waiting([&] { run = convert(fifo.path(), dir.file("m.qirno")); }));
    EXPECT_TRUE(run.refused) << run.said;
    EXPECT_NE(run.said.find("qirno-convert: cannot read " + fifo.path() + ": it is not a regular file"),
              std::string::npos)
        << run.said;
    // A source that cannot be read has its own reason in the log, apart from the one for files
    // that cannot be written.
    EXPECT_NE(run.logged.find("the file cannot be read as a model"), std::string::npos) << run.logged;
    // The one entry is the FIFO itself, so the refused conversion left nothing beside it.
    EXPECT_EQ(folder_contents(dir.path()).size(), 1u);
}
