#pragma once

// The engine's native-library calls: external_define finds one function of a
// shared library, external_call calls it. Libraries are opened once and stay
// loaded for the rest of the run.

#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

namespace gm {

// Calling conventions; both are the platform's C convention here.
inline constexpr int dll_cdecl = 0;
inline constexpr int dll_stdcall = 1;
// Argument and result kinds: a real (double) or a string (const char*).
inline constexpr int ty_real = 0;
inline constexpr int ty_string = 1;

// One defined function. A definition that failed has no address and says
// why in `error`; calling it is a gm::Error.
struct ExternalFunction {
    std::string library;
    std::string name;
    int result_type = ty_real;
    std::vector<int> argument_types;
    void* address = nullptr;
    std::string error;

    bool is_none() const { return address == nullptr; }
};

// Defines `name` of the library at `path`, which must be absolute: a library
// is never looked for in the working directory or the loader's search path,
// so a file planted there cannot stand in for it. Up to four arguments, each
// ty_real or ty_string; the result must be ty_real. A library that cannot be
// opened or lacks the function gives a failed definition, not an error; a
// relative path, an unknown kind or too many arguments is a gm::Error.
ExternalFunction external_define(const std::string& path, const std::string& name, int calltype, int restype,
                                 std::initializer_list<int> argument_types);

using ExternalArgument = std::variant<double, std::string>;

// Calls the function with the arguments in order and returns its result.
// Arguments that do not match the definition in number or kind, or a failed
// definition, are a gm::Error.
double external_call(const ExternalFunction& function, std::initializer_list<ExternalArgument> arguments = {});

} // namespace gm
