#pragma once

// File paths as plain strings: the platform's separator, relative or
// absolute, and conversion between the two against a start folder. Nothing
// here touches the file system.
//
// The platform separator is "\" when gm::os_type() is gm::os_windows and "/"
// elsewhere, read on every call. A path is relative when, normalised, it
// begins with "./" or "../" (with the platform separator); every other path,
// "", "." and ".." included, counts as absolute. Segments are compared
// exactly, letter case included. A start that is not given is
// gm::working_directory(); the start is split at the platform separator only
// and is never normalised.

#include <optional>
#include <string>

// The path with every separator replaced by the platform's; nothing else
// changes.
std::string qirno_path_normalize(const std::string& path);

bool qirno_path_is_relative(const std::string& path);
bool qirno_path_is_absolute(const std::string& path);

// The path relative to the start: "." plus the rest when it lies inside the
// start, ".." for each unmatched segment of the start otherwise; exactly "."
// when the path is the start. On Windows a path on another drive (first
// segments differ) is returned normalised.
std::string qirno_path_get_relative(const std::string& path, const std::optional<std::string>& start = std::nullopt);

// The path resolved against the start. An absolute path is returned
// normalised. Otherwise the start's segments are walked by the path's: "."
// adds nothing, ".." removes the last segment, any other segment (the empty
// one too) is appended; the result never ends with a separator.
//
// A ".." with no segment left to remove, which would climb above the root of
// the start, throws a QIRNO_Exception naming the path and the start: no path
// outside the start's tree is made up. Climbing exactly to the top is
// allowed: "../../x" against "/a" gives "x", and a walk that removes every
// segment gives "".
std::string qirno_path_get_absolute(const std::string& path, const std::optional<std::string>& start = std::nullopt);
