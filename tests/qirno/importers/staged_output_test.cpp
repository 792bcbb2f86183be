// The converter program's staged files put in place as one: a rename that
// fails part way puts back every file already replaced.

#include "converter_program_run.hpp"
#include "other_file_system_dir.hpp"

#include "support/temp_dir.hpp"

#include "tools/converter/staged_output.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

using qirno_test::folder_contents;

namespace fs = std::filesystem;
using qirno_converter::StagedOutput;

// A rename that fails for one file only, as one onto a disk that went away would.
int rename_failing_for_b(const char* from, const char* to) {
    // The match is on the destination, not the source, so the temporary name a staged file was
    // written under does not matter. Renames onto any other path go through to std::rename.
    if (std::string_view(to).ends_with("/m_b.qianim")) {
        errno = EIO;
        return -1;
    }
    return std::rename(from, to);
}

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// before the caller goes on. Binary mode keeps the bytes equal to the text on every platform.
void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

} // namespace

TEST(StagedOutput, FilesLandTogetherOrAllStayAsTheyWere) {
    struct Case {
        const char* label;
        // the model file is a link onto another file system
        bool linked;
        // the rename of the third file fails
        bool failing;
    };
    const std::vector<Case> cases = {
        {"every file beside the model, a rename failing", false, true},
        {"the model through a link elsewhere, a rename failing", true, true},
        {"every file beside the model", false, false},
        {"the model through a link elsewhere", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const qirno_test::TempDir out;
        const qirno_test::OtherFileSystemDir elsewhere;
        if (c.linked) {
            write(elsewhere.file("model.qirno"), "the last model");
            fs::create_symlink(elsewhere.file("model.qirno"), out.file("m.qirno"));
        } else {
            write(out.file("m.qirno"), "the last model");
        }
        // No m_b exists beforehand, so the failing cases also require that none appears, and the
        // others that a new file can join three replaced ones. m_c is staged after m_b and holds
        // old text that a failed commit must leave in place.
        write(out.file("m_a.qianim"), "the last a");
        write(out.file("m_c.qianim"), "the last c");
        // Whole folders are compared, so a stray temporary file fails the test just as a changed
        // text does.
        const auto before = folder_contents(out.path());
        const auto before_elsewhere = folder_contents(elsewhere.path());
        bool committed = false;
        std::string refused;
        {
            // The block ends the object's life before the folders are read, so they are compared
            // as its destructor leaves them.
            StagedOutput staged(out.file("m.qirno"), c.failing ? rename_failing_for_b : nullptr);
            for (const char* name : {"m.qirno", "m_a.qianim", "m_b.qianim", "m_c.qianim"}) {
                const std::string text = std::string("new ") + name;
                ASSERT_TRUE(
                    staged.write(out.file(name), reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
            }
            committed = staged.commit(refused);
        }
        if (c.failing) {
            EXPECT_FALSE(committed);
            // The refusal names the destination path of the file that failed, not a temporary one.
            EXPECT_EQ(refused, out.file("m_b.qianim"));
            EXPECT_EQ(folder_contents(out.path()), before);
            EXPECT_EQ(folder_contents(elsewhere.path()), before_elsewhere);
            continue;
        }
        ASSERT_TRUE(committed) << refused;
        auto expected = std::map<std::string, std::string>{{"m.qirno", "new m.qirno"},
                                                           {"m_a.qianim", "new m_a.qianim"},
                                                           {"m_b.qianim", "new m_b.qianim"},
                                                           {"m_c.qianim", "new m_c.qianim"}};
        if (c.linked) {
            // The listing shows a link as an arrow and its target: the link itself must survive
            // the commit, and the new text must reach the file it points to.
            expected["m.qirno"] = "-> " + elsewhere.file("model.qirno");
            EXPECT_EQ(folder_contents(elsewhere.path()),
                      (std::map<std::string, std::string>{{"model.qirno", "new m.qirno"}}));
        }
        EXPECT_EQ(folder_contents(out.path()), expected);
    }
}
