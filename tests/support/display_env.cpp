#include "support/display_env.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qirno_test {

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name))
        old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

std::string refused_x11_display() {
    std::ifstream in("/proc/net/unix");
    const std::string sockets((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (int number = 77;; ++number) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        std::error_code error;
        if (std::filesystem::exists(socket, error) ||
            std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock", error))
            continue;
        // a listening socket, abstract or not, is listed with its path at the end of its line
        if (sockets.find(socket + "\n") != std::string::npos)
            continue;
        return ":" + std::to_string(number);
    }
}

} // namespace qirno_test
