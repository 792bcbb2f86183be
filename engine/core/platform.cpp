/*
 * Keeps the OS type and the working folder in the shared core state. The folder is looked up on
 * first use and then cached, so a later change of the process's own directory goes unseen.
 */
#include "engine/core/strings.hpp"

#include "engine/core/core_state.hpp"

#include <filesystem>

namespace gm {

namespace {

std::string with_trailing_slash(std::string folder) {
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) {
        folder += '/';
    }
    return folder;
}

} // namespace

int os_type() { return detail::core_state().os_type; }
void set_os_type_for_tests(int type) { detail::core_state().os_type = type; }

std::string working_directory() {
    auto& folder = detail::core_state().working_directory;
    if (!folder) {
        std::error_code error;
        auto current = std::filesystem::current_path(error);
        // A failed lookup gives "./", and that answer is cached as well.
        folder = with_trailing_slash(error ? "." : current.string());
    }
    return *folder;
}

void set_working_directory(const std::string& folder) {
    detail::core_state().working_directory = with_trailing_slash(folder);
}

} // namespace gm
