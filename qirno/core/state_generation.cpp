/*
 * Stamps an object with the library generation at construction and compares that number with the
 * current one on demand, so a shutdown outdates earlier stamps without having to visit their
 * objects.
 */
#include "qirno/core/state_generation.hpp"

#include "qirno/core/exception.hpp"

namespace qirno::detail {

LibraryStamp::LibraryStamp() : generation_(library_generation()) {}

bool LibraryStamp::is_current() const { return generation_ == library_generation(); }

void LibraryStamp::check(const std::string& what) const {
    if (!is_current())
        throw QIRNO_Exception(what +
                              " was made before qirno_shutdown(): its engine resources are gone, make it again!");
}

void LibraryStamp::renew() { generation_ = library_generation(); }

} // namespace qirno::detail
