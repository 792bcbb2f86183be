#include "support/display_env.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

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
    // a thousand displays in use is a machine to give up on, not to search on
    for (int number = 77; number < 1077; ++number) {
        const std::string digits = std::to_string(number);
        const std::string socket = "/tmp/.X11-unix/X" + digits;
        std::error_code error;
        if (std::filesystem::exists(socket, error) || std::filesystem::exists("/tmp/.X" + digits + "-lock", error))
            continue;
        // a listening socket, abstract or not, is listed with its path at the end of its line
        if (sockets.find(socket + "\n") != std::string::npos)
            continue;
        std::string display = ":";
        display += digits;
        return display;
    }
    throw std::runtime_error("every X display from :77 to :1076 has a server or a lock file");
}

} // namespace qirno_test
