/*
 * Converts paths by text alone: a path is normalised, split into segments, compared or walked
 * segment by segment, and joined again. Both conversions split through exploded() and join with
 * separator(), so they follow the platform together. Only the absolute conversion has a throw of
 * its own, for a path that climbs too far.
 */
#include "qirno/core/path.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/core/string.hpp"

#include "engine/core/strings.hpp"

#include <vector>

namespace {

bool on_windows() { return gm::os_type() == gm::os_windows; }

std::string separator() { return on_windows() ? "\\" : "/"; }

// Gives at least one segment even for "", so front() is valid on the result. A rooted path starts
// with an empty segment and a final separator adds none: with "/" as the separator, "/a/b/" gives
// "", "a", "b".
std::vector<std::string> exploded(const std::string& path) {
    std::vector<std::string> segments;
    segments.resize(static_cast<std::size_t>(qirno_string_explode(path, separator(), segments)));
    return segments;
}

} // namespace

std::string qirno_path_normalize(const std::string& path) {
    return on_windows() ? gm::string_replace_all(path, "/", "\\") : gm::string_replace_all(path, "\\", "/");
}

bool qirno_path_is_relative(const std::string& path) {
    const std::string normalized = qirno_path_normalize(path);
    const std::string sep = separator();
    return qirno_string_starts_with(normalized, "." + sep) || qirno_string_starts_with(normalized, ".." + sep);
}

bool qirno_path_is_absolute(const std::string& path) { return !qirno_path_is_relative(path); }

std::string qirno_path_get_relative(const std::string& path, const std::optional<std::string>& start) {
    const std::string normalized = qirno_path_normalize(path);
    const std::vector<std::string> pathExploded = exploded(normalized);
    const std::vector<std::string> startExploded = exploded(start.value_or(gm::working_directory()));
    // a path on another drive has no relative form
    if (on_windows() && pathExploded.front() != startExploded.front())
        return normalized;

    std::size_t i = 0;
    while (i < pathExploded.size() && i < startExploded.size() && pathExploded[i] == startExploded[i]) ++i;

    std::vector<std::string> result;
    if (i == startExploded.size()) {
        result.emplace_back(".");
    } else {
        // Path "/a/b/c" from start "/a/d" matches "" and "a", so i is 2; one segment of the start
        // is left over, which gives one ".." and the result "../b/c".
        result.assign(startExploded.size() - i, "..");
    }
    result.insert(result.end(), pathExploded.begin() + static_cast<std::ptrdiff_t>(i), pathExploded.end());
    return qirno_string_join_array(separator(), result);
}

std::string qirno_path_get_absolute(const std::string& path, const std::optional<std::string>& start) {
    const std::string normalized = qirno_path_normalize(path);
    if (qirno_path_is_absolute(normalized))
        return normalized;

    const std::string startPath = start.value_or(gm::working_directory());
    std::vector<std::string> result = exploded(startPath);
    for (const std::string& segment : exploded(normalized)) {
        if (segment == ".")
            continue;
        if (segment == "..") {
            // The empty first segment of a rooted start counts as one to remove, so "/a" allows
            // two ".." and a third throws.
            if (result.empty()) {
                throw QIRNO_Exception("Path \"" + path + "\" climbs above the root of \"" + startPath + "\"!");
            }
            result.pop_back();
            continue;
        }
        result.push_back(segment);
    }
    return qirno_string_join_array(separator(), result);
}
