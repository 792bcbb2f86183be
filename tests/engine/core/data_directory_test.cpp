/*
 * Checks which folder gm::data_directory() answers with: the one QIRNO_DATA_DIR names when it
 * holds text, and Data beside the running executable when it is unset or empty. A value that names
 * no folder has to end in a gm::Error. Each case sets the variable through a scoped guard, calls
 * the function afresh and lets the guard restore the old state before the next case. The
 * environment is shared by the whole process, so nothing else may change the variable while a case
 * runs.
 */
#include "engine/core/error.hpp"
#include "engine/core/asset_manifest.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// Sets QIRNO_DATA_DIR (or unsets it, given nothing) for one scope and puts
// back what was there.
class DataDirVariable {
public:
    explicit DataDirVariable(const std::optional<std::string>& value) {
        // The text is copied before the change, because setenv and unsetenv may invalidate the
        // pointer getenv returned.
        if (const char* old = std::getenv("QIRNO_DATA_DIR"))
            old_ = old;
        if (value)
            setenv("QIRNO_DATA_DIR", value->c_str(), 1);
        else
            unsetenv("QIRNO_DATA_DIR");
    }
    ~DataDirVariable() {
        // An empty old_ means the variable was unset, which is kept apart from a variable set to
        // an empty string.
        if (old_)
            setenv("QIRNO_DATA_DIR", old_->c_str(), 1);
        else
            unsetenv("QIRNO_DATA_DIR");
    }
    DataDirVariable(const DataDirVariable&) = delete;
    DataDirVariable& operator=(const DataDirVariable&) = delete;

private:
    std::optional<std::string> old_;
};

// Linux links /proc/self/exe to the running executable, so the answer does not depend on the
// working directory.
std::string program_folder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string(); }

TEST(DataDirectory, FollowsTheVariableElseTheProgramsFolder) {
    qirno_test::TempDir dir;
    struct Case {
        const char* label;
        std::optional<std::string> variable;
        std::string expected;
    };
    // the build puts Data/ beside every program it makes, this test's included
    const std::vector<Case> cases = {
        {"a folder named by the variable", dir.path(), dir.path()},
        {"unset gives Data beside the program", std::nullopt, program_folder() + "/Data"},
        {"empty counts as unset", std::string(), program_folder() + "/Data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DataDirVariable variable(c.variable);
        EXPECT_EQ(gm::data_directory(), c.expected);
    }
}

TEST(DataDirectory, AVariableNamingNoFolderIsAnErrorNamingIt) {
    qirno_test::TempDir dir;
    struct Case {
        const char* label;
        std::string variable;
    };
    const std::vector<Case> cases = {
        {"missing", dir.file("nowhere")},
        {"a file", dir.write("data.txt", std::string("not a folder"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DataDirVariable variable(c.variable);
        // Caught by hand rather than with EXPECT_THROW, since the message must also name the
        // variable and its value.
        try {
            gm::data_directory();
            ADD_FAILURE() << "no error for " << c.variable;
        } catch (const gm::Error& e) {
            EXPECT_NE(std::string(e.what()).find("QIRNO_DATA_DIR is " + c.variable), std::string::npos) << e.what();
        }
    }
}

} // namespace
