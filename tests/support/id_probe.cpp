/*
 * Sorts its own copy of the earlier ids so that each current id costs one binary search; a
 * repeated new id counts each time.
 */
#include "support/id_probe.hpp"

#include <algorithm>

namespace qirno_test {

int count_new_ids(std::vector<std::int64_t> before, const std::vector<std::int64_t>& now) {
    std::sort(before.begin(), before.end());
    int fresh = 0;
    for (const std::int64_t id : now)
        if (!std::binary_search(before.begin(), before.end(), id))
            ++fresh;
    return fresh;
}

} // namespace qirno_test
