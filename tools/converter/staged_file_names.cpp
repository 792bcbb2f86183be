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

constexpr std::string_view suffix = ".part";
constexpr std::string_view kept_suffix = ".kept";

bool is_number(std::string_view text) {
    if (text.empty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// The conversion's file `number`, ending in `end`, beside the model file.
std::string numbered_file_name(const std::string& output, long pid, std::size_t number, std::string_view end) {
    return (fs::path(folder_of(output)) / (prefix(output, pid) + std::to_string(number) + std::string(end))).string();
}

} // namespace

std::string staged_file_name(const std::string& output, long pid, std::size_t number) {
    return numbered_file_name(output, pid, number, suffix);
}

std::string kept_file_name(const std::string& output, long pid, std::size_t number) {
    return numbered_file_name(output, pid, number, kept_suffix);
}

std::string staged_file_prefix(const std::string& output, long pid) { return prefix(output, pid); }

bool is_staged_file_name(std::string_view name, std::string_view start) {
    if (name.size() <= start.size() + suffix.size() || !name.starts_with(start) || !name.ends_with(suffix))
        return false;
    return is_number(name.substr(start.size(), name.size() - start.size() - suffix.size()));
}

bool remove_staged_files(const std::string& output, long pid) {
    const std::string start = prefix(output, pid);
    std::error_code error;
    fs::directory_iterator entries(folder_of(output), error);
    bool removed = false;
    // names only: a staged file is never a folder, and a link is removed, not followed
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        if (!is_staged_file_name(entries->path().filename().string(), start))
            continue;
        std::error_code ignored;
        removed = fs::remove(entries->path(), ignored) || removed;
    }
    return removed;
}

} // namespace qirno_converter
