/*
 * Walks the loaded modules and takes an extra reference, never given back, on those whose path
 * contains a listed driver substring; `RTLD_NOLOAD` keeps it from loading anything new.
 */
#include "support/driver_pin.hpp"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace qirno_test {

void pin_driver_libraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "mesa") || std::strstr(name, "gallium") || std::strstr(name, "dri") ||
                         std::strstr(name, "EGL") || std::strstr(name, "LLVM")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD);
            // Zero continues the walk; another value would end it.
            return 0;
        },
        nullptr);
}

} // namespace qirno_test
