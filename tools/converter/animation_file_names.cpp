#include "tools/converter/animation_file_names.hpp"

#include "engine/core/files.hpp"

#include <cctype>
#include <utility>

namespace qirno_converter {

namespace {

std::string lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

AnimationFileNames::AnimationFileNames(std::string output) : stem_(gm::filename_change_ext(std::move(output), "")) {}

std::string AnimationFileNames::next(const std::string& name, std::size_t number) {
    std::string safe;
    for (const char c : name) safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '-') ? c : '_';
    if (safe.empty() || taken_.count(lower(safe))) {
        // each name given takes one number at most, so this ends
        const std::string base = safe.empty() ? "" : safe + "_";
        for (std::size_t k = number;; ++k) {
            safe = base + std::to_string(k);
            if (!taken_.count(lower(safe)))
                break;
        }
    }
    taken_.insert(lower(safe));
    return stem_ + "_" + safe + ".qianim";
}

} // namespace qirno_converter
