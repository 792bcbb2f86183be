// The smallest program on the library: classes, exceptions and the engine's
// tolerant arithmetic.
#include "engine/core/program_main.hpp"
#include "engine/core/command_line.hpp"
#include "qirno.hpp"

#include <cstdio>

namespace {

// Settles the command line before any library object is made, then tries out a class object and
// the engine's arithmetic, and returns the exit code through main's lambda.
int run(int argc, char** argv) {
    const gm::CommandLine line("example_hello", "", "The smallest program on the library: prints two lines.");
    try {
        // An empty result means --help or --version was already answered, so ending here counts as
        // success.
        if (!line.read(argc, argv))
            return 0;
    } catch (const gm::CommandLineError& e) {
        gm::command_line_report(line, e);
        return gm::command_line_refused;
    }
    // Only QIRNO_Exception becomes exit code 1 here; any other exception leaves run for
    // gm::program_main.
    try {
        QIRNO_Class object;
        object.implement(QIRNO_Interface{"Example", nullptr});
        std::printf("%s is a QIRNO_Class: %s\n", object.class_name().c_str(),
                    object.is_instance<QIRNO_Class>() ? "yes" : "no");
    } catch (const QIRNO_Exception& e) {
        std::printf("failed: %s\n", e.Message.c_str());
        return 1;
    }
    // In doubles 0.1 + 0.2 is 0.30000000000000004, so a plain == with 0.3 would be false.
    std::printf("round(2.5) = %g, 0.1 + 0.2 == 0.3 is %s\n", gm::round(2.5),
                gm::real_eq(0.1 + 0.2, 0.3) ? "true" : "false");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return gm::program_main("example_hello", [&] { return run(argc, argv); });
}
