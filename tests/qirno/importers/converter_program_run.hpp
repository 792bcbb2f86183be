#pragma once

// The build's converter program run as a user runs it, and the files a run
// leaves in a folder.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qirno_test {

struct ProgramRun {
    // the exit code, 128 + the signal for a program that died of one
    int exit_code = -1;
    // its standard output and error streams together
    std::string said;
};

// Runs the build's qirno-convert with `arguments`, no shell between; with
// `time_limit`, the time limit setting is that text and no other.
ProgramRun run_converter(const std::vector<std::string>& arguments,
                         const std::optional<std::string>& time_limit = std::nullopt);

// Every entry of a folder, hidden ones too, by name: a link as "-> <target>",
// else a file's bytes.
std::map<std::string, std::string> folder_contents(const std::string& folder);

} // namespace qirno_test
