#pragma once

// The engine's file builtins: files and folders, text files, file names and
// SHA-1 digests. A relative path is resolved against working_directory().

#include "engine/core/handle.hpp"

#include <cstdint>
#include <string>

namespace gm {

// True for a regular file (not a folder).
bool file_exists(const std::string& path);
// True when a file was removed.
bool file_delete(const std::string& path);
// Copies src over dest; false when src cannot be read or dest written.
bool file_copy(const std::string& src, const std::string& dest);
bool file_rename(const std::string& from, const std::string& to);
bool directory_exists(const std::string& path);
// Creates the folder and any missing parents; true when it exists afterwards.
bool directory_create(const std::string& path);
// Removes the folder and everything in it.
bool directory_destroy(const std::string& path);

// ---- text files ---------------------------------------------------------
//
// A file that cannot be opened gives a none handle, as the engine's -1.
// Reading a file opened for writing, writing one opened for reading, or any
// use of a closed handle is a gm::Error. A file opened for writing replaces
// the old one only when it is closed and every write succeeded; until then,
// and after a failure, the old file stays as it was.

using TextFile = Handle<struct TextFileTag>;

// The most bytes a text file opened for reading may hold: it is read whole.
inline constexpr std::uintmax_t text_file_bytes_max = std::uintmax_t(256) << 20;

// A none handle too for a file of more than text_file_bytes_max, refused
// before a byte of it is read.
TextFile file_text_open_read(const std::string& path);
// Creates the file, or replaces the old one when closed.
TextFile file_text_open_write(const std::string& path);
TextFile file_text_open_append(const std::string& path);
// The rest of the current line without its terminator ("\n", or "\r\n"
// whose '\r' is dropped); the position stays on the terminator.
std::string file_text_read_string(TextFile file);
// Moves past the next line terminator and returns what it passed, the
// terminator included.
std::string file_text_readln(TextFile file);
// True when nothing is left to read.
bool file_text_eof(TextFile file);
void file_text_write_string(TextFile file, const std::string& text);
// Writes a line terminator ("\n").
void file_text_writeln(TextFile file);
// Flushes and closes; false when the written text could not be stored.
bool file_text_close(TextFile file);

// ---- file names ---------------------------------------------------------
//
// Both '/' and '\' separate folders.

// The folder part without its final separator: "a/b/c.png" gives "a/b".
std::string filename_dir(const std::string& path);
// The folder part with its final separator: "a/b/c.png" gives "a/b/".
std::string filename_path(const std::string& path);
// The name after the last separator: "c.png".
std::string filename_name(const std::string& path);
// The extension of the name with its dot (".png"), or "" when it has none.
std::string filename_ext(const std::string& path);
// The path with its extension replaced by ext (which carries its own dot).
std::string filename_change_ext(const std::string& path, const std::string& ext);

// ---- digests ------------------------------------------------------------

// Lower-case hex SHA-1 of the file's bytes, or "" when it cannot be read.
// The file is read in pieces: any size is hashed in bounded memory.
std::string sha1_file(const std::string& path);
// Lower-case hex SHA-1 of the text's UTF-8 bytes.
std::string sha1_string_utf8(const std::string& text);

namespace detail {
// A path made absolute against working_directory(); absolute paths stay.
std::string resolve_path(const std::string& path);
} // namespace detail

} // namespace gm
