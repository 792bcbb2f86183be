#pragma once

// Small forms the game writes the same way everywhere it meets the library:
// a colour from an engine colour constant, a clone as the class it was
// made from, the resource a finished load gave, and the report of one that
// failed.

#include <memory>
#include <string>
#include <variant>

#include "qirno.hpp"

namespace demo {

inline QIRNO_Color color_from_constant(double constant) {
    QIRNO_Color color;
    color.FromConstant(constant);
    return color;
}

template <class T>
std::shared_ptr<T> clone_of(const T& object) {
    return std::static_pointer_cast<T>(object.clone());
}

// The resource of a load that ended well as a T, or null when it failed or
// gave something else.
template <class T>
std::shared_ptr<T> loaded_as(const QIRNO_Exception* error, const QIRNO_LoadResult& result) {
    if (error != nullptr)
        return nullptr;
    if (const auto* resource = std::get_if<std::shared_ptr<QIRNO_Resource>>(&result))
        return std::dynamic_pointer_cast<T>(*resource);
    return nullptr;
}

// A data file the game needs that did not load: said once, naming the file,
// and the game goes on without it.
inline void report_missing(const std::string& path, const QIRNO_Exception& error) {
    qirno_log_error("Could not load " + path + ": " + error.Message);
}

} // namespace demo
