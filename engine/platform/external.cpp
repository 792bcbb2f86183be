/*
 * Loads C functions by name at run time and calls them with arguments whose number and kinds are
 * known only then. external_define checks the description, opens the library and looks the symbol
 * up, and keeps any loader failure as text in the returned record. external_call throws that text
 * if there is no address, checks the arguments against the record, then hands them to dispatch,
 * which peels them off one by one into a typed parameter pack.
 */
#include "engine/platform/external.hpp"

#include "engine/core/error.hpp"

#include <dlfcn.h>

#include <span>

namespace gm {

namespace {

// Each further argument doubles the pointer types dispatch needs: 1 + 2 + 4 + 8 + 16 = 31 for 0 to
// 4 arguments.
constexpr std::size_t arguments_max = 4;

// Calls through the one pointer type that matches the kinds collected so
// far; each kind of each position is one instantiation (31 in all).
template <class... Done>
double dispatch(void* address, std::span<const ExternalArgument> rest, Done... done) {
    if (rest.empty()) {
        using Function = double (*)(Done...);
        // Done holds only double and const char*, so a real then a string calls double (*)(double,
        // const char*). The symbol carries no signature, so the declared kinds must match the
        // library's own.
        return reinterpret_cast<Function>(address)(done...);
    }
    // Ends the compile-time recursion; without it each instantiation would ask for two longer ones
    // without end.
    if constexpr (sizeof...(Done) < arguments_max) {
        const ExternalArgument& next = rest.front();
        if (const double* real = std::get_if<double>(&next))
            return dispatch(address, rest.subspan(1), done..., *real);
        // The pointer borrows from the caller's argument, which lives through the call; the called
        // function must not keep it.
        return dispatch(address, rest.subspan(1), done..., std::get<std::string>(next).c_str());
    } else {
        throw Error("external_call: more than 4 arguments");
    }
}

} // namespace

ExternalFunction external_define(const std::string& path, const std::string& name, int calltype, int restype,
                                 std::initializer_list<int> argument_types) {
    if (path.empty() || path.front() != '/')
        throw Error("external_define: the library path \"" + path + "\" is not absolute");
    if (calltype != dll_cdecl && calltype != dll_stdcall)
        throw Error("external_define: unknown calling convention " + std::to_string(calltype));
    if (restype != ty_real)
        throw Error("external_define: " + name + " must return a real");
    if (argument_types.size() > arguments_max)
        throw Error("external_define: " + name + " takes more than 4 arguments");
    for (const int type : argument_types) {
        if (type != ty_real && type != ty_string)
            throw Error("external_define: unknown argument kind " + std::to_string(type) + " for " + name);
    }

    ExternalFunction function;
    function.library = path;
    function.name = name;
    function.result_type = restype;
    function.argument_types = argument_types;
    // opened for the rest of the run: the handle is never closed, so every
    // address taken from it stays valid
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        function.error = why ? why : "the library cannot be opened";
        return function;
    }
    // Drops any older message, so one read after dlsym belongs to that lookup.
    dlerror();
    function.address = dlsym(library, name.c_str());
    if (function.address == nullptr) {
        const char* why = dlerror();
        function.error = why ? why : "the library has no such function";
    }
    return function;
}

double external_call(const ExternalFunction& function, std::initializer_list<ExternalArgument> arguments) {
    if (function.is_none())
        throw Error("external_call: " + function.name + " of " + function.library +
                    " is not defined: " + function.error);
    if (arguments.size() != function.argument_types.size())
        throw Error("external_call: " + function.name + " takes " + std::to_string(function.argument_types.size()) +
                    " arguments, not " + std::to_string(arguments.size()));
    std::size_t k = 0;
    for (const ExternalArgument& argument : arguments) {
        const int kind = std::holds_alternative<double>(argument) ? ty_real : ty_string;
        // The sizes matched above, so k stays in range.
        if (kind != function.argument_types[k])
            throw Error("external_call: argument " + std::to_string(k) + " of " + function.name + " must be a " +
                        (function.argument_types[k] == ty_real ? "real" : "string"));
        ++k;
    }
    return dispatch(function.address, std::span<const ExternalArgument>(arguments.begin(), arguments.size()));
}

} // namespace gm
