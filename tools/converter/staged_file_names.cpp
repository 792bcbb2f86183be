#include "tools/converter/staged_file_names.hpp"

#include <filesystem>
#include <system_error>

namespace qirno_converter {

namespace fs = std::filesystem;

namespace {

// Long enough to tell conversions apart, short enough that the whole name
// fits any file system's limit on a name.
constexpr std::size_t kept_name_length = 128;

std::string folder_of(const std::string& output) {
    const fs::path parent = fs::path(output).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

std::string prefix(const std::string& output, long pid) {
    std::string out = ".";
    out += fs::path(output).filename().string().substr(0, kept_name_length);
    out += '.';
    out += std::to_string(pid);
    out += '.';
    return out;
}

constexpr const char* suffix = ".part";

bool is_number(const std::string& text) {
    if (text.empty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace

std::string staged_file_name(const std::string& output, long pid, std::size_t number) {
    return (fs::path(folder_of(output)) / (prefix(output, pid) + std::to_string(number) + suffix)).string();
}

bool remove_staged_files(const std::string& output, long pid) {
    const std::string start = prefix(output, pid);
    const std::string end = suffix;
    std::error_code error;
    fs::directory_iterator entries(folder_of(output), error);
    bool removed = false;
    // names only: a staged file is never a folder, and a link is removed, not followed
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        if (name.size() <= start.size() + end.size() || name.compare(0, start.size(), start) != 0 ||
            name.compare(name.size() - end.size(), end.size(), end) != 0)
            continue;
        if (!is_number(name.substr(start.size(), name.size() - start.size() - end.size())))
            continue;
        std::error_code ignored;
        removed = fs::remove(entries->path(), ignored) || removed;
    }
    return removed;
}

} // namespace qirno_converter
