/*
 * Exercises the pool that hands out integer ids for stored items. An id carries its slot in the
 * low 32 bits and a generation above them, so a slot can be reused while ids from before stay
 * dead. The tests follow ids through add, find, erase and reuse, then check the error text, stable
 * addresses and visiting order.
 */
#include "engine/core/pool.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using gm::detail::Pool;

TEST(Pool, IdsCountUpFromTheFirstIdWhileNothingIsFreed) {
    Pool<std::string> pool("thing", 3);
    EXPECT_EQ(pool.add("a"), 3);
    EXPECT_EQ(pool.add("b"), 4);
    EXPECT_EQ(pool.add("c"), 5);
    EXPECT_EQ(*pool.find(4), "b");
    EXPECT_EQ(pool.size(), 3u);
}

TEST(Pool, StaleAndForeignIdsFindNothing) {
    Pool<int> pool("thing");
    const auto first = pool.add(1);
    ASSERT_TRUE(pool.erase(first));
    const auto reused = pool.add(2);
    EXPECT_NE(reused, first);
    // The freed slot is taken again under a higher generation, so the new id is the larger one.
    EXPECT_GT(reused, first);
    struct Case {
        const char* label;
        std::int64_t id;
    };
    const Case cases[] = {
        {"the freed id", first}, {"none", -1}, {"never made", 7}, {"huge", INT64_MAX}, {"most negative", INT64_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(pool.find(c.id), nullptr);
        EXPECT_FALSE(pool.erase(c.id));
    }
    EXPECT_EQ(*pool.find(reused), 2);
    // Failed erases must not lower the count.
    EXPECT_EQ(pool.size(), 1u);
}

// Engine ids travel as reals: a slot reused for as long as it can be must
// still give ids a double holds exactly, then be retired for a fresh one.
TEST(Pool, IdsStayExactAsRealsUntilAWornOutSlotIsRetired) {
    Pool<int> pool("thing");
    std::int64_t id = pool.add(0);
    std::int64_t reuses = 0;
    bool exact = true;
    bool increasing = true;
    for (;;) {
        ASSERT_TRUE(pool.erase(id));
        const std::int64_t next = pool.add(0);
        // Low bits other than 0 mean the item went into another slot.
        if ((next & 0xffffffff) != 0)
            break; // slot 0 is worn out
        exact = exact && next < (std::int64_t(1) << 53) && static_cast<std::int64_t>(static_cast<double>(next)) == next;
        increasing = increasing && next > id;
        id = next;
        ++reuses;
    }
    EXPECT_TRUE(exact);
    EXPECT_TRUE(increasing);
    // Generations fill 21 bits above the 32 slot bits, 53 in all, the range a double holds
    // exactly. The first add used generation 0, which leaves 2^21 - 1 reuses.
    EXPECT_EQ(reuses, (1 << 21) - 1);
    EXPECT_EQ(pool.ids(), (std::vector<std::int64_t>{1})); // the next slot, in its first generation
    EXPECT_EQ(pool.find(id), nullptr);
}

TEST(Pool, GetNamesTheFunctionKindAndId) {
    Pool<int> pool("ds_map");
    try {
        pool.get(42, "ds_map_find_value");
        FAIL() << "no error";
    } catch (const gm::Error& e) {
        EXPECT_EQ(std::string(e.what()), "ds_map_find_value: ds_map 42 does not exist");
    }
}

TEST(Pool, ItemsStayPutAsThePoolGrowsAndDieWhenErased) {
    Pool<std::shared_ptr<int>> pool("thing");
    auto watched = std::make_shared<int>(5);
    const auto id = pool.add(watched);
    std::shared_ptr<int>* held = pool.find(id);
    // Enough additions to force growth; a pool that moved its items would leave held pointing at
    // the old place.
    for (int i = 0; i < 10000; ++i) pool.add(std::make_shared<int>(i));
    EXPECT_EQ(pool.find(id), held);
    // One owner is watched, the other the pool's copy. Erasing must destroy that copy at once, not
    // when the slot is next used.
    EXPECT_EQ(watched.use_count(), 2);
    pool.erase(id);
    EXPECT_EQ(watched.use_count(), 1);
}

TEST(Pool, VisitsLiveItemsInSlotOrder) {
    Pool<int> pool("thing");
    const auto a = pool.add(10);
    const auto b = pool.add(20);
    const auto c = pool.add(30);
    pool.erase(b);
    std::vector<std::int64_t> seen;
    pool.for_each([&](std::int64_t id, int& value) {
        seen.push_back(id);
        // The callback gets a reference to the stored item, so the 30 in the last slot reads 31
        // afterwards.
        value += 1;
    });
    EXPECT_EQ(seen, (std::vector<std::int64_t>{a, c}));
    EXPECT_EQ(pool.ids(), seen);
    EXPECT_EQ(*pool.find(c), 31);
}

} // namespace
