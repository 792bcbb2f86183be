#pragma once

#include <cstddef>
#include <set>
#include <string>

namespace qirno_converter {

// The file names of a model's animations: "<output without extension>_<name>.qianim",
// the name kept to letters, digits, '-' and '_'. A name that is empty or
// already given (letter case aside, as on the game's other systems) takes
// the animation's number, and the next number while that is given too, so
// no two animations of one conversion share a file. A file name longer than
// the folder's file system takes is cut before the number and the extension,
// the name first and then the model's; the model file's own name is never
// given, so a cut that comes to it takes a number too.
class AnimationFileNames {
public:
    // `output` is the model file's path.
    explicit AnimationFileNames(std::string output);

    // The path for animation `number` (0-based, in the scene's order) named `name`.
    std::string next(const std::string& name, std::size_t number);

private:
    // "<head><tail>.qianim", `head` cut so that the whole fits in a file name.
    std::string fitted(const std::string& head, const std::string& tail) const;

    // the output's folder, with its separator, and its file name without extension
    std::string folder_;
    std::string stem_;
    // the longest file name the folder takes, in bytes
    std::size_t name_limit_;
    // the file names given, in lower case
    std::set<std::string> taken_;
};

} // namespace qirno_converter
