/*
 * Raises the error with which held_vector reports a null vector, such as a box's Size.
 */
#include "qirno/collision/collision_math.hpp"

#include "qirno/core/exception.hpp"

#include <string>

namespace qirno::detail {

void collision_vector_missing(const char* owner, const char* member) {
    throw QIRNO_Exception(std::string(owner) + "." + member + " is undefined!");
}

} // namespace qirno::detail
