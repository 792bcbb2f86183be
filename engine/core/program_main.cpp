/*
 * Passes the body's own status through, while both handlers print one line and fall out of the try
 * to the shared return of failure_status.
 */
#include "engine/core/program_main.hpp"

#include <cstdio>
#include <exception>

namespace gm {

int program_main(const std::string& program, const std::function<int()>& body, int failure_status) {
    try {
        return body();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), e.what());
    } catch (...) {
        std::fprintf(stderr, "%s: stopped by an exception of an unknown kind\n", program.c_str());
    }
    return failure_status;
}

} // namespace gm
