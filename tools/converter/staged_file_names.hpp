#pragma once

#include <cstddef>
#include <string>

// The names under which the converter program writes a conversion's files
// before it puts them in place: hidden, in the folder of the model file,
// made from the model file's name, the program's process id and a number.
// The library knows them from the output path and the process it started,
// so it can remove what a program that crashed or was stopped left.

namespace qirno_converter {

// The staged name of file `number` of the conversion into `output` by the
// process `pid`.
std::string staged_file_name(const std::string& output, long pid, std::size_t number);

// Removes every staged file the process `pid` left for `output`; true when
// it removed any.
bool remove_staged_files(const std::string& output, long pid);

} // namespace qirno_converter
