#pragma once

#include <cstdint>
#include <vector>

namespace qirno_test {

// How many of the ids live `now` were not live `before`: what a probe of an
// engine pool counts to tell whether an operation leaked. Ids are never
// reused, so an id absent before is a new object.
int count_new_ids(std::vector<std::int64_t> before, const std::vector<std::int64_t>& now);

} // namespace qirno_test
