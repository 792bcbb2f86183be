// The converter program the library starts for each conversion:
//   qirno-convert <input> <output> <option>=<value> ...
// Its exit code is the conversion's status; the reason of a failure goes to
// the standard error stream.

#include "tools/converter/convert.hpp"
#include "tools/converter/converter_arguments.hpp"

#include <sys/resource.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // a source file that crashes the reader leaves no core file behind
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (argc < 3) {
        std::fprintf(stderr, "QIRNO converter: usage: qirno-convert <input> <output> <option>=<value> ...\n");
        return int(qirno_converter::status_failed);
    }
    qirno_converter::ConverterOptions options;
    try {
        options = qirno_converter::parse_option_arguments(std::vector<std::string>(argv + 3, argv + argc));
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "QIRNO converter: %s\n", e.what());
        return int(qirno_converter::status_failed);
    }
    return int(qirno_converter::convert(argv[1], argv[2], options));
}
