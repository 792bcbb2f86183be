#pragma once

// What lets an object tell that the engine resources it holds died with a
// qirno_shutdown(): each shutdown starts a new generation of the library
// state, and an object made under an older one refuses to be used.

#include <cstdint>
#include <string>

namespace qirno::detail {

// The number of qirno_shutdown() calls so far in this process.
std::uint64_t library_generation();

// The generation an object was made under, taken at its construction.
class LibraryStamp {
public:
    LibraryStamp();

    // True when no shutdown has run since the object was made.
    bool is_current() const;
    // Throws QIRNO_Exception("<what> was made before qirno_shutdown() ...")
    // unless is_current(). `what` names the object, e.g. "QIRNO_Model \"a\"".
    void check(const std::string& what) const;
    // Makes the stamp current again: for an object that has just rebuilt its
    // engine resources.
    void renew();

private:
    std::uint64_t generation_;
};

} // namespace qirno::detail
