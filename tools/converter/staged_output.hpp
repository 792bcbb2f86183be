#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The files of one conversion, written beside the model file under staged
// names (staged_file_names.hpp) and put in place together once every one is
// written. A conversion refused or failing part way leaves none of them and
// every file it would have replaced as it was; what a stopped program leaves
// the library removes. No stop of the program splits the putting in place
// (program_stops.hpp).

namespace qirno_converter {

class StagedOutput {
public:
    // Moves the file `from` to the name `to`, as std::rename does.
    using Rename = int (*)(const char* from, const char* to);
    // Makes the renames in `folder` durable, as gm::detail::sync_folder does.
    using SyncFolder = void (*)(const std::string& folder);

    // `output` is the model file's path; every target lies in its folder.
    // Every file is moved with `rename`, std::rename where it is null, and
    // each folder it moved files into synced with `sync`,
    // gm::detail::sync_folder where it is null.
    explicit StagedOutput(std::string output, Rename rename = nullptr, SyncFolder sync = nullptr);
    // Removes every staged file not put in place.
    ~StagedOutput();
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    // Writes the `size` bytes at `data` into a staged file for `target`;
    // false when the folder takes no new file or the disk takes no more.
    bool write(const std::string& target, const std::uint8_t* data, std::size_t size);

    // Puts every staged file in place of its target (through links, the
    // file they name, made or not). All that can fail is done before the
    // first file is replaced: each target is checked, each staged file moved
    // into its target's folder (so onto its file system, a copy where the
    // rename cannot reach) and each file replaced kept aside. A target that
    // is no file, cannot be written or lies in a folder that takes no file,
    // or a rename that fails all the same, leaves every target as it was;
    // `refused` then names it and errno says why. From its start the
    // program's stops are held to its end (hold_stops), so that it ends
    // with every file in place or every one as it was, and says which.
    bool commit(std::string& refused);

private:
    struct Staged {
        // the staged file, moved beside the replaced file by commit
        std::string path;
        // the file as the conversion names it
        std::string target;
        // the file it replaces: the target through its links
        std::string replaced;
        // a second name of the replaced file, while commit may still undo
        std::string kept;
    };

    bool prepare(Staged& file, std::size_t number);
    // Puts back the replaced files of the first `count` staged files.
    void undo(std::size_t count);

    std::string output_;
    Rename rename_;
    SyncFolder sync_;
    std::vector<Staged> staged_;
};

} // namespace qirno_converter
