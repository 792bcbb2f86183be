/*
 * Tests how QIRNO_DLL finds its library file, binds functions from it and passes option values
 * through. Each test opens a DataDirScope before it uses the converter: with a folder of its own
 * when the library must be absent or fake, or with the build's folder when calls must reach the
 * real one. Results are observed through the text of a thrown exception and through the function
 * slots filled in the importers' shared state. Option values stay in the library after a test, so
 * those that leave unusual values behind end with reset_converter_options.
 */
#include "dll_fixtures.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/importers/dll.hpp"
#include "qirno/importers/importers_state.hpp"

#include "engine/core/strings.hpp"
#include "engine/core/asset_manifest.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

// Other exception types pass through and fail the test. The text "no exception" keeps a call that
// succeeds apart from one that throws with an empty Message, which is what the NaN check below
// expects.
std::string message_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const QIRNO_Exception& e) {
        return e.Message;
    }
    return "no exception";
}

// Slots are optionals, and has_value() adds 0 or 1, so the result is the number of library
// functions bound since the last shutdown.
int defined_functions() {
    int count = 0;
    for (const auto& f : qirno::detail::importers_state().qirnoDllFunctions) count += f.has_value();
    return count;
}

} // namespace

TEST(DLL, TheLibraryFileDependsOnTheSystem) {
    struct Case {
        int os;
        const char* path;
        bool supported;
    };
    const std::vector<Case> cases = {
        {gm::os_windows, "Data/QIRNO/QIRNO.dll", true},
        {gm::os_macosx, "Data/QIRNO/libQIRNO.dylib", true},
        {gm::os_linux, "Data/QIRNO/libQIRNO.so", true},
        // an unknown system looks for no file at all
        {3, "Data/QIRNO/libQIRNO.dylib", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A scope for each case, because the support answer is kept once given and would otherwise
        // carry over from the previous system.
        const qirno_test::DataDirScope scope(true, c.os);
        EXPECT_EQ(qirno::detail::qirno_dll_default_path(), c.path);
        // The folder is still empty, so construction throws. substr(5) drops "Data/", which the
        // data directory replaces: "Data/QIRNO/QIRNO.dll" is reported as the data directory
        // followed by "/QIRNO/QIRNO.dll".
        EXPECT_EQ(message_of([] { QIRNO_DLL(); }),
                  "File " + gm::data_directory() + "/" + std::string(c.path).substr(5) + " does not exist!");
        // Plain text is enough here: support and construction ask for the file but do not load it.
        // For the unknown system construction works too, though support stays false.
        scope.put(std::string(c.path).substr(5), "not a library");
        EXPECT_EQ(qirno::detail::qirno_dll_is_supported(), c.supported);
        EXPECT_EQ(QIRNO_DLL().Path, c.path);
    }
}

TEST(DLL, SupportIsDecidedOnce) {
    const qirno_test::DataDirScope scope(true, gm::os_linux);
    EXPECT_FALSE(qirno::detail::qirno_dll_is_supported());
    // The first answer was given while the folder was empty, so the file arrives too late to
    // change it.
    scope.put("QIRNO/libQIRNO.so", "");
    EXPECT_FALSE(qirno::detail::qirno_dll_is_supported());
}

TEST(DLL, ALibraryThatCannotServeTheCallNamesTheLibraryAndTheFunction) {
    struct Case {
        const char* label;
        std::string source; // copied in as the library; empty writes text
        std::string fault;
    };
    const std::vector<Case> cases = {
        {"not a library", "", "file too short"},
        {"a library without the function", "/usr/lib/x86_64-linux-gnu/libtinyobjloader.so", "undefined symbol"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const qirno_test::DataDirScope scope(true, gm::os_linux);
        // Written even when a real library is copied over it next, because put returns the full
        // path that the message has to contain.
        const std::string path = scope.put("QIRNO/libQIRNO.so", "no code here");
        if (!c.source.empty())
            scope.copy(c.source, "QIRNO/libQIRNO.so");
        // Both files get past the constructor; the fault only appears when the first function is
        // called.
        QIRNO_DLL dll;
        const std::string message = message_of([&] { dll.get_sampling_rate(); });
        // Searching backwards from position 0 can only match at the start, so a result of 0 means
        // the message begins with this text. The loader's own wording follows it and is searched
        // separately.
        EXPECT_EQ(
            message.rfind("Could not load function \"qirno_dll_get_sampling_rate\" from library \"" + path + "\": ", 0),
            0u)
            << message;
        EXPECT_NE(message.find(c.fault), std::string::npos) << message;
        // nothing is kept of a failed definition
        EXPECT_EQ(defined_functions(), 0);
    }
}

TEST(DLL, ALibraryInTheWorkingDirectoryIsNeverUsed) {
    const qirno_test::DataDirScope scope(false, gm::os_linux);
    // Holds a text file at the same relative path the converter reports. Were that path opened
    // against the working directory, the call below would throw instead of returning 30.
    const qirno_test::TempDir planted;
    planted.write("Data/QIRNO/libQIRNO.so", "planted");
    const std::string old = gm::working_directory();
    gm::set_working_directory(planted.path());
    QIRNO_DLL dll;
    EXPECT_EQ(dll.get_sampling_rate(), 30);
    gm::set_working_directory(old);
}

TEST(DLL, ADataFolderNamedRelativelyStillGivesTheLibraryByItsFullPath) {
    // Worked out against the current working directory, so it names the right folder only while
    // that directory stays the same.
    const std::string folder = std::filesystem::relative(gm::data_directory()).string();
    const qirno_test::DataDirScope scope(false, gm::os_linux);
    // Set after the scope has saved the old value, so the scope's destructor undoes this change as
    // well.
    setenv("QIRNO_DATA_DIR", folder.c_str(), 1);
    EXPECT_EQ(qirno::detail::qirno_dll_resolve("Data/QIRNO/libQIRNO.so").front(), '/');
    EXPECT_EQ(QIRNO_DLL().get_sampling_rate(), 30);
}

TEST(DLL, SettersShapeTheirValuesAndReportTheStatus) {
    const qirno_test::DataDirScope scope(false, gm::os_linux);
    QIRNO_DLL dll;
    struct Case {
        double value;
        double animations;
        double sampling;
    };
    // The animation level is clamped to 0 to 2 and keeps its fraction, while the sampling rate
    // loses its fraction and is at least 1. So 1.5 gives 1.5 and 1, 2.9 gives 2 and 2, and -3
    // gives 0 and 1.
    const std::vector<Case> cases = {{-1, 0, 1}, {1.5, 1.5, 1}, {5, 2, 5}, {0, 0, 1}, {2.9, 2, 2}, {-3, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The setter must return the same object, not a copy, for calls to be chained as
        // reset_converter_options does.
        EXPECT_EQ(&dll.set_optimize_animations(c.value), &dll);
        EXPECT_EQ(dll.get_optimize_animations(), c.animations);
        dll.set_sampling_rate(c.value);
        EXPECT_EQ(dll.get_sampling_rate(), c.sampling);
    }
    // A switch takes a fraction unchanged; it is not rounded to 0 or 1.
    dll.set_flip_normal(0.5);
    EXPECT_EQ(dll.get_flip_normal(), 0.5);
    // the library refuses what it cannot take with a status of its own
    EXPECT_EQ(message_of([&] { dll.set_disable_bone(std::nan("")); }), "");
    qirno_test::reset_converter_options();
}

TEST(DLL, FunctionsAreDefinedOnceAndSharedByEveryInstance) {
    const qirno_test::DataDirScope scope(false, gm::os_linux);
    auto first = std::make_unique<QIRNO_DLL>();
    first->get_disable_uv();
    first->set_disable_uv(0);
    // Getter and setter are separate library functions with a slot each, so one option used both
    // ways fills two.
    EXPECT_EQ(defined_functions(), 2);
    // Slot 13 has to be filled by the calls above, since reading through an empty optional is
    // undefined.
    const auto before = qirno::detail::importers_state().qirnoDllFunctions[13]->address;
    first->destroy();
    first.reset();
    QIRNO_DLL second;
    // Repeats a call the destroyed instance made: the count stays at 2 and the address stays the
    // same, so the definition was reused. Only a function not used before, as below, adds a third.
    second.get_disable_uv();
    EXPECT_EQ(defined_functions(), 2);
    EXPECT_EQ(qirno::detail::importers_state().qirnoDllFunctions[13]->address, before);
    second.get_disable_bone();
    EXPECT_EQ(defined_functions(), 3);
}

TEST(DLL, EveryOptionReachesItsOwnValueInTheLibrary) {
    const qirno_test::DataDirScope scope(false, gm::os_linux);
    QIRNO_DLL dll;
    struct Option {
        const char* name;
        double (QIRNO_DLL::*get)();
        QIRNO_DLL& (QIRNO_DLL::*set)(double);
    };
    const std::vector<Option> options = {
        {"disable_bone", &QIRNO_DLL::get_disable_bone, &QIRNO_DLL::set_disable_bone},
        {"disable_color", &QIRNO_DLL::get_disable_color, &QIRNO_DLL::set_disable_color},
        {"disable_normal", &QIRNO_DLL::get_disable_normal, &QIRNO_DLL::set_disable_normal},
        {"flip_normal", &QIRNO_DLL::get_flip_normal, &QIRNO_DLL::set_flip_normal},
        {"gen_normal", &QIRNO_DLL::get_gen_normal, &QIRNO_DLL::set_gen_normal},
        {"disable_tangent", &QIRNO_DLL::get_disable_tangent, &QIRNO_DLL::set_disable_tangent},
        {"disable_uv", &QIRNO_DLL::get_disable_uv, &QIRNO_DLL::set_disable_uv},
        {"disable_uv2", &QIRNO_DLL::get_disable_uv2, &QIRNO_DLL::set_disable_uv2},
        {"flip_uv_horizontally", &QIRNO_DLL::get_flip_uv_horizontally, &QIRNO_DLL::set_flip_uv_horizontally},
        {"flip_uv_vertically", &QIRNO_DLL::get_flip_uv_vertically, &QIRNO_DLL::set_flip_uv_vertically},
        {"invert_winding", &QIRNO_DLL::get_invert_winding, &QIRNO_DLL::set_invert_winding},
        {"left_handed", &QIRNO_DLL::get_left_handed, &QIRNO_DLL::set_left_handed},
        {"optimize_nodes", &QIRNO_DLL::get_optimize_nodes, &QIRNO_DLL::set_optimize_nodes},
        {"optimize_meshes", &QIRNO_DLL::get_optimize_meshes, &QIRNO_DLL::set_optimize_meshes},
        {"optimize_materials", &QIRNO_DLL::get_optimize_materials, &QIRNO_DLL::set_optimize_materials},
        {"optimize_animations", &QIRNO_DLL::get_optimize_animations, &QIRNO_DLL::set_optimize_animations},
        {"sampling_rate", &QIRNO_DLL::get_sampling_rate, &QIRNO_DLL::set_sampling_rate},
    };
    // a value of its own for each, so that two options wired to one
    // function would show
    for (std::size_t i = 0; i < options.size(); ++i) (dll.*options[i].set)(i == 15 ? 1.5 : double(i + 1));
    // Reading starts after all the writes, so a setter that hits another option's value is caught
    // by the later overwrite. Index 0 holds 1 and index 16 holds 17; index 15,
    // optimize_animations, gets 1.5 because 16 would be clamped to 2.
    for (std::size_t i = 0; i < options.size(); ++i) {
        SCOPED_TRACE(options[i].name);
        EXPECT_EQ((dll.*options[i].get)(), i == 15 ? 1.5 : double(i + 1));
    }
    // 17 options with a getter and a setter each make 34 functions.
    EXPECT_EQ(defined_functions(), 34);
    qirno_test::reset_converter_options();
}
