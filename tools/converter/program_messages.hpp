#pragma once

#include <cstdio>
#include <string>

// What the converter program says goes to the standard error stream, each
// line under the program's name as every program of the tree says it
// ("qirno-convert: cannot read a.gltf: ..."), its command-line refusals too.

namespace qirno_converter {

inline constexpr const char* program_name = "qirno-convert";

// Writes "qirno-convert: <message>" as one line.
inline void say(const std::string& message) { std::fprintf(stderr, "%s: %s\n", program_name, message.c_str()); }

} // namespace qirno_converter
