#include "engine/core/strings.hpp"

#include <filesystem>
#include <optional>

namespace gm {

namespace {

int osType = os_linux;

std::optional<std::string>& workingDirectory() {
    static std::optional<std::string> folder;
    return folder;
}

std::string with_trailing_slash(std::string folder) {
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) {
        folder += '/';
    }
    return folder;
}

} // namespace

int os_type() { return osType; }
void set_os_type_for_tests(int type) { osType = type; }

std::string working_directory() {
    auto& folder = workingDirectory();
    if (!folder) {
        std::error_code error;
        auto current = std::filesystem::current_path(error);
        folder = with_trailing_slash(error ? "." : current.string());
    }
    return *folder;
}

void set_working_directory(const std::string& folder) { workingDirectory() = with_trailing_slash(folder); }

} // namespace gm
