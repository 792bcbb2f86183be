// A kept surface stays alive and at the wanted size: rounded half to even,
// at least 1, resized in place, and untouched when the rounded size matches.
#include "qirno/renderers/surface_check.hpp"

#include "engine/core/math.hpp"
#include "engine/gpu/draw.hpp"

#include <gtest/gtest.h>

namespace {

// Ties go to the even neighbour, so 2.5 gives 2 while 3.5 gives 4. The lower bound acts on the
// rounded value: 0.4 rounds to 0 and is then raised to 1, as is -3.
TEST(SurfaceCheck, RoundsSizesHalfToEvenAndKeepsAtLeastOnePixel) {
    struct Case {
        double wanted;
        int expected;
    } cases[] = {{0.0, 1}, {-3.0, 1}, {0.4, 1}, {2.5, 2}, {3.5, 4}, {7.0, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        // With no surface to keep, each case gets a new one, which belongs to the test and is
        // freed below.
        const gm::Surface surface = qirno_surface_check(gm::Surface(gm::noone), c.wanted, c.wanted);
        EXPECT_EQ(gm::surface_get_width(surface), c.expected);
        EXPECT_EQ(gm::surface_get_height(surface), c.expected);
        gm::surface_free(surface);
    }
}

TEST(SurfaceCheck, KeepsAnExistingSurfaceAndItsContentWhenTheRoundedSizeMatches) {
    const gm::Surface surface = gm::surface_create(100, 50);
    gm::surface_set_target(surface);
    gm::draw_clear(gm::make_colour_rgb(10, 20, 30));
    gm::surface_reset_target();

    // 100.4 rounds to 100 and 49.6 to 50, the size the surface has already. The same handle alone
    // would not prove the pixels untouched, so the painted colour is read back too.
    EXPECT_EQ(qirno_surface_check(surface, 100.4, 49.6), surface);
    EXPECT_EQ(gm::surface_getpixel(surface, 5, 5), gm::make_colour_rgb(10, 20, 30));
    gm::surface_free(surface);
}

TEST(SurfaceCheck, ResizesAnExistingSurfaceInPlaceAndReplacesALostOne) {
    const gm::Surface surface = gm::surface_create(16, 16);
    EXPECT_EQ(qirno_surface_check(surface, 24, 8), surface);
    EXPECT_EQ(gm::surface_get_width(surface), 24);
    EXPECT_EQ(gm::surface_get_height(surface), 8);

    // Once lost, the old handle cannot be resized, so the check has to hand out another, and that
    // one is freed at the end.
    gm::detail::surface_mark_lost(surface);
    const gm::Surface replacement = qirno_surface_check(surface, 24, 8);
    EXPECT_NE(replacement, surface);
    EXPECT_TRUE(gm::surface_exists(replacement));
    EXPECT_EQ(gm::surface_get_width(replacement), 24);
    gm::surface_free(replacement);
}

} // namespace
