#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

// The files one conversion writes, checked before the first of them is
// staged. Each target is taken as saving it takes it (through its links,
// the file the last one names, made or not), and must be a regular file
// that may be written or a name its folder takes; none may be the source
// file or a file it names (a buffer, a material library) and no two may be
// one file, so that no file of the conversion lands on what it was made
// from or on another of its own. A file that is there is known by
// its device and inode, so that a link or a second name of it is caught;
// one not made yet by its folder's and its name.

namespace qirno_converter {

// A file a conversion reads: its path, and the file as the system states it.
struct SourceFile {
    std::string path;
    struct stat info;
};

// Why the conversion of `input` may not write `targets` (the model file
// first, then each animation file), naming the target and, where it is one
// of them, the source, a file the source names or the other target;
// nothing when every one may be written. `source` is the source file as the
// system states it (fstat), null when it could not be opened; `named` the
// files the reader opened for it. Touches no file.
std::optional<std::string> refused_target(const std::string& input, const struct stat* source,
                                          const std::vector<SourceFile>& named,
                                          const std::vector<std::string>& targets);

} // namespace qirno_converter
