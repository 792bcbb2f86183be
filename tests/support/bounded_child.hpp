#pragma once

// Runs a call in a child process whose memory is bounded, so that a reader
// that would take a whole large file into memory shows it, whether the
// allocation would fail (and abort the process) or succeed on a machine with
// room to spare.
//
// Without AddressSanitizer the child's address space is limited to what it
// already maps plus `allocation_max`: any larger allocation fails. The
// sanitizer reserves terabytes of shadow memory and cannot run under such a
// limit, so under it the child instead records, through the sanitizer's
// allocation hook, the largest block it is given, and fails when that is
// past `allocation_max`.

#include <cstddef>
#include <functional>
#include <string>

namespace qirno_test {

// "" when the call returned true in the bounded child; otherwise how the
// child ended: false returned, an allocation failure or another exception
// escaping the call, a signal (the sanitizer aborts on an allocation it
// cannot make), or a block past the bound.
std::string in_bounded_child(const std::function<bool()>& call, std::size_t allocation_max);

} // namespace qirno_test
