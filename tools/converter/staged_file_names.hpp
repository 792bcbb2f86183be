#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The names under which the converter program writes a conversion's files
// before it puts them in place: hidden, in the folder of the model file,
// made from the model file's name, the program's process id and a number.
// The library knows them from the output path and the process it started,
// so it can remove what a program that crashed or was stopped left.

namespace qirno_converter {

// The staged name of file `number` of the conversion into `output` by the
// process `pid`.
std::string staged_file_name(const std::string& output, long pid, std::size_t number);

// The name under which the commit keeps a second name of a file it
// replaces, while it may still put it back. Never a staged name: what a
// commit cut short leaves there may be the old file's only name, which no
// clean-up removes.
std::string kept_file_name(const std::string& output, long pid, std::size_t number);

// What every staged name of the conversion into `output` by `pid` starts
// with, folder left out.
std::string staged_file_prefix(const std::string& output, long pid);

// Whether `name`, a name in a folder, is a staged name starting with
// `prefix` (staged_file_prefix). Allocates nothing, so that a signal
// handler may ask.
bool is_staged_file_name(std::string_view name, std::string_view prefix);

// Removes every staged file the process `pid` left for `output`; true when
// it removed any.
bool remove_staged_files(const std::string& output, long pid);

} // namespace qirno_converter
