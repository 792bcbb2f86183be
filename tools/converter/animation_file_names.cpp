#include "tools/converter/animation_file_names.hpp"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <string>
#include <utility>

namespace qirno_converter {

namespace {

constexpr const char* extension = ".qianim";

std::string lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::size_t longest_name(const std::string& folder) {
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 && limit < NAME_MAX ? std::size_t(limit) : std::size_t(NAME_MAX);
}

} // namespace

AnimationFileNames::AnimationFileNames(std::string output) {
    // only a slash parts a path here: a backslash is a letter of the file's
    // name, and counts where the name is cut
    const std::size_t slash = output.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    folder_ = output.substr(0, start);
    std::string name = output.substr(start);
    const std::size_t dot = name.rfind('.');
    stem_ = dot == std::string::npos ? name : name.substr(0, dot);
    name_limit_ = longest_name(folder_);
    // a name cut to fit may come out as the model file's own
    taken_.insert(lower(std::move(name)));
}

std::string AnimationFileNames::fitted(const std::string& head, const std::string& tail) const {
    const std::size_t fixed = tail.size() + std::char_traits<char>::length(extension);
    std::size_t kept = name_limit_ > fixed ? std::min(head.size(), name_limit_ - fixed) : 0;
    // never inside a character of the model's name
    while (kept > 0 && kept < head.size() && (static_cast<unsigned char>(head[kept]) & 0xC0) == 0x80) --kept;
    return head.substr(0, kept) + tail + extension;
}

std::string AnimationFileNames::next(const std::string& name, std::size_t number) {
    std::string safe;
    for (const char c : name) safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '-') ? c : '_';
    const std::string head = stem_ + "_" + safe;
    std::string file = fitted(head, "");
    if (safe.empty() || taken_.count(lower(file))) {
        // the numbered names differ from each other and each name given
        // takes one at most, so this ends
        const std::string separator = safe.empty() ? "" : "_";
        for (std::size_t k = number;; ++k) {
            file = fitted(head, separator + std::to_string(k));
            if (!taken_.count(lower(file)))
                break;
        }
    }
    taken_.insert(lower(file));
    return folder_ + file;
}

} // namespace qirno_converter
