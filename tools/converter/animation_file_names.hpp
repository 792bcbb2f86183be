#pragma once

#include <cstddef>
#include <set>
#include <string>

namespace qirno_converter {

// The file names of a model's animations: "<output without extension>_<name>.qianim",
// the name kept to letters, digits, '-' and '_'. A name that is empty or
// already given (letter case aside, as on the game's other systems) takes
// the animation's number, and the next number while that is given too, so
// no two animations of one conversion share a file.
class AnimationFileNames {
public:
    // `output` is the model file's path.
    explicit AnimationFileNames(std::string output);

    // The path for animation `number` (0-based, in the scene's order) named `name`.
    std::string next(const std::string& name, std::size_t number);

private:
    std::string stem_;
    // the names given, in lower case
    std::set<std::string> taken_;
};

} // namespace qirno_converter
