#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The files of one conversion, written beside the model file under staged
// names (staged_file_names.hpp) and put in place together once every one is
// written. A conversion refused or failing part way leaves none of them and
// every file it would have replaced as it was; what a stopped program leaves
// the library removes.

namespace qirno_converter {

class StagedOutput {
public:
    // `output` is the model file's path; every target lies in its folder.
    explicit StagedOutput(std::string output);
    // Removes every staged file not put in place.
    ~StagedOutput();
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    // Writes the `size` bytes at `data` into a staged file for `target`;
    // false when the folder takes no new file or the disk takes no more,
    // with errno saying why.
    bool write(const std::string& target, const std::uint8_t* data, std::size_t size);

    // Puts every staged file in place of its target (through a link, the
    // file it names). Every target is checked first, so a target that is no
    // file, or one that cannot be written, fails the whole set with nothing
    // replaced; `refused` then names it and errno says why.
    bool commit(std::string& refused);

private:
    struct Staged {
        std::string path;
        std::string target;
    };

    std::string output_;
    std::vector<Staged> staged_;
};

} // namespace qirno_converter
