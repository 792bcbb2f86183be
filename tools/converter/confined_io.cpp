#include "tools/converter/confined_io.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace qirno_converter {

namespace {

// The path with every link and "." or ".." resolved, or "" when it does not
// name an existing file.
std::string canonical(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return {};
    std::string out = resolved;
    std::free(resolved);
    return out;
}

} // namespace

ConfinedIOSystem::ConfinedIOSystem(const std::string& source) : source_(canonical(source)) {
    // a file named without a folder is in the working one
    const std::filesystem::path parent = std::filesystem::path(source).parent_path();
    root_ = canonical(parent.empty() ? std::filesystem::current_path().string() : parent.string());
    if (!root_.empty() && root_.back() != '/')
        root_ += '/';
}

std::string ConfinedIOSystem::confined(const std::string& file) const {
    if (root_.empty())
        return {};
    const std::string path = canonical(file);
    if (path.empty() || !(path == source_ || path.compare(0, root_.size(), root_) == 0))
        return {};
    return path;
}

bool ConfinedIOSystem::allows(const std::string& file) const { return !confined(file).empty(); }

bool ConfinedIOSystem::Exists(const char* file) const { return file != nullptr && allows(file); }

Assimp::IOStream* ConfinedIOSystem::Open(const char* file, const char* mode) {
    if (file == nullptr || mode == nullptr || std::strchr(mode, 'r') == nullptr || std::strchr(mode, '+') != nullptr)
        return nullptr;
    const std::string path = confined(file);
    if (path.empty()) {
        // a file that is simply missing needs no word; one outside does
        if (!canonical(file).empty()) {
            const std::string refusal =
                "refused to read " + std::string(file) + ": it lies outside the folder of " + source_;
            if (std::find(refusals_.begin(), refusals_.end(), refusal) == refusals_.end())
                refusals_.push_back(refusal);
        }
        return nullptr;
    }
    // the resolved path, so a link swapped after the check leads nowhere new
    Assimp::IOStream* const stream = Assimp::DefaultIOSystem::Open(path.c_str(), mode);
    if (stream != nullptr && std::find(opened_.begin(), opened_.end(), path) == opened_.end())
        opened_.push_back(path);
    return stream;
}

bool ConfinedIOSystem::CreateDirectory(const std::string&) { return false; }
bool ConfinedIOSystem::ChangeDirectory(const std::string&) { return false; }
bool ConfinedIOSystem::DeleteFile(const std::string&) { return false; }

} // namespace qirno_converter
