// The converter program the library starts for each conversion, which a
// user can run too (converter_command_line.hpp). Its exit code is the
// conversion's status, or gm::command_line_refused for a command line it
// cannot read (which the library never gives it); the reason of a failure
// goes to the standard error stream.

#include "tools/converter/child_lifetime.hpp"
#include "tools/converter/convert.hpp"
#include "tools/converter/converter_child.hpp"
#include "tools/converter/converter_command_line.hpp"
#include "tools/converter/program_messages.hpp"

#include "engine/core/program_main.hpp"

#include <sys/resource.h>

int main(int argc, char** argv) {
    // a source file that crashes the reader leaves no core file behind
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // the program goes with the game that started it, whatever it is asked
    const int channel = qirno_converter::bind_to_caller();
    // a fault that escapes is a failed conversion, not an abort, which the
    // library would take for a crash
    return gm::program_main(
        qirno_converter::program_name,
        [&] {
            const gm::CommandLine line = qirno_converter::converter_command_line();
            qirno_converter::ConverterRequest request;
            try {
                const auto values = line.read(argc, argv);
                if (!values)
                    return int(qirno_converter::status_ok);
                request = qirno_converter::converter_request(*values);
            } catch (const gm::CommandLineError& e) {
                gm::command_line_report(line, e);
                return gm::command_line_refused;
            }
            // the time limit after the command line, so that --help answers
            // and a refused line is said whatever the setting; before any work
            const auto limit = qirno_converter::own_time_limit();
            if (!limit)
                return int(qirno_converter::status_bad_time_limit);
            qirno_converter::bound_own_run(request.input, request.output, *limit, channel);
            return int(qirno_converter::convert(request.input, request.output, request.options));
        },
        int(qirno_converter::status_failed));
}
