// The punctual-light packing that every lit program reads.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "qirno.hpp"

namespace {

// Lights are packed into two flat arrays, A with eight numbers per slot and B with six, and the
// tests compare these with values built by hand. Disabled or filtered lights take no slot, so a
// light's slot can differ from its place in the list. The last test follows that difference for
// the shadow caster, whose published index has to be turned into a slot for each packing. It works
// on the global light list and a global shader value, and clears both when done.
std::vector<double> slotA(double i) { return {i, 2 * i, 3 * i, 10 + i, 0, 0, 0, 1}; }

TEST(PunctualPacking, TenLightsWithADisabledOneAndASpotFillEightSlotsInOrder) {
    // lights 0..9 at (i, 2i, 3i), range 10 + i; light 2 is off; light 4 is a spot
    QIRNO_PunctualLightList lights;
    for (int i = 0; i < 10; ++i) {
        const QIRNO_Color colour(0.0, 0.0, 0.0, 1.0);
        const QIRNO_Vec3 position(i, 2.0 * i, 3.0 * i);
        if (i == 4)
            lights.push_back(
                std::make_shared<QIRNO_SpotLight>(colour, position, 10.0 + i, QIRNO_Vec3(0, 0, -2), 10, 20));
        else
            lights.push_back(std::make_shared<QIRNO_PointLight>(colour, position, 10.0 + i));
    }
    lights[2]->Enabled = false;
    *lights[1]->Color = QIRNO_Color(255.0, 51.0, 0.0, 2.5);

    std::vector<double> a, b;
    qirno::detail::qirno_pack_punctual_lights(
        lights, 8, [](const QIRNO_PunctualLight&) { return true; }, a, b);

    std::vector<double> expectA;
    // With light 2 off nine lights remain for eight slots, so light 9, the last, is left out.
    for (double i : {0, 1, 3, 4, 5, 6, 7, 8}) {
        const auto s = slotA(i);
        expectA.insert(expectA.end(), s.begin(), s.end());
    }
    // Light 1 is in slot 1, whose numbers in A begin at 8.
    expectA[8 + 4] = 1.0; // light 1's colour: 255 / 255, 51 / 255, 0, alpha as given
    expectA[8 + 5] = 0.2;
    expectA[8 + 7] = 2.5;
    ASSERT_EQ(a.size(), 64u);
    for (std::size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], expectA[k], 1e-12) << "A[" << k << "]";

    std::vector<double> expectB(48, 0.0);
    // the spot is the fourth enabled light: slot 3
    expectB[18] = 1.0;
    // Slot 3 begins at 3 * 6 = 18 in B: the spot flag, the cosines of the inner and outer angles,
    // then the direction in 21 to 23.
    expectB[19] = std::cos(10.0 * M_PI / 180.0);
    expectB[20] = std::cos(20.0 * M_PI / 180.0);
    expectB[23] = -2.0; // direction as stored, not normalised
    ASSERT_EQ(b.size(), 48u);
    for (std::size_t k = 0; k < b.size(); ++k) EXPECT_NEAR(b[k], expectB[k], 1e-12) << "B[" << k << "]";
}

TEST(PunctualPacking, EmptySlotsAreZeroAndTheFilterSkipsWithoutTakingASlot) {
    QIRNO_PunctualLightList lights{std::make_shared<QIRNO_PointLight>(QIRNO_Color(), QIRNO_Vec3(1, 1, 1), 5.0),
                                   std::make_shared<QIRNO_SpotLight>()};
    lights[0]->AffectLightmaps = false;
    // Both outputs start with leftover values of the wrong length, which shows that packing
    // replaces their contents rather than adding to them.
    std::vector<double> a{9, 9}, b{9};
    qirno::detail::qirno_pack_punctual_lights(
        lights, 8, [](const QIRNO_PunctualLight& l) { return l.AffectLightmaps; }, a, b);
    ASSERT_EQ(a.size(), 64u);
    EXPECT_EQ(a[3], 1.0) << "the spot took slot 0 with its range";
    EXPECT_EQ(b[0], 1.0);
    // Slot 0 ends at 8 in A and at 6 in B; everything after it belongs to empty slots.
    for (std::size_t k = 8; k < a.size(); ++k) EXPECT_EQ(a[k], 0.0);
    for (std::size_t k = 6; k < b.size(); ++k) EXPECT_EQ(b[k], 0.0);
}

// The limit is cut to a whole number, and a negative or NaN limit gives no slots.
TEST(PunctualPacking, SlotCountFromTheLimit) {
    EXPECT_EQ(qirno::detail::qirno_punctual_slot_count(8), 8);
    EXPECT_EQ(qirno::detail::qirno_punctual_slot_count(2.9), 2);
    EXPECT_EQ(qirno::detail::qirno_punctual_slot_count(0), 0);
    EXPECT_EQ(qirno::detail::qirno_punctual_slot_count(-3), 0);
    EXPECT_EQ(qirno::detail::qirno_punctual_slot_count(std::nan("")), 0);
}

// The caster's slot as each program finds it from the published index: by the
// light's identity in the list the program packs, -1 for the directional
// light, -2 where the program packs it nowhere.
TEST(PunctualPacking, TheShadowCastersSlotFollowsEachPacking) {
    // The published index counts places in this global list, so it must be empty for light i to
    // have index i.
    qirno_light_punctual_clear();
    std::vector<std::shared_ptr<QIRNO_PunctualLight>> lights;
    for (int i = 0; i < 4; ++i) {
        lights.push_back(std::make_shared<QIRNO_SpotLight>());
        qirno_light_punctual_add(lights.back());
    }
    lights[0]->Enabled = false;
    lights[1]->AffectLightmaps = false;
    const auto all = [](const QIRNO_PunctualLight&) { return true; };
    const auto lightmapped = [](const QIRNO_PunctualLight& l) { return l.AffectLightmaps; };
    const QIRNO_PunctualLightList published = *qirno::detail::qirno_punctual_lights();
    // The same light objects in the opposite order: light 3 comes first, so its slot is 0 although
    // its published index is still 3.
    const QIRNO_PunctualLightList reversed(published.rbegin(), published.rend());
    struct Case {
        const char* label;
        std::optional<double> index; // published; none leaves it unset
        const QIRNO_PunctualLightList* packed;
        int slots;
        bool lightmap;
        double slot;
    };
    // For caster 3, light 0 is off, so lights 1, 2 and 3 take slots 0, 1 and 2. The lightmap
    // filter drops light 1 as well, which moves the caster to slot 1. With only two slots, slot 2
    // does not exist and the result is -2.
    const Case cases[] = {
        {"lit", 3.0, &published, 8, false, 2.0},
        {"lightmap", 3.0, &published, 8, true, 1.0},
        {"fewer slots than its place", 3.0, &published, 2, false, -2.0},
        {"a disabled caster", 0.0, &published, 8, false, -2.0},
        {"outside the lightmaps", 1.0, &published, 8, true, -2.0},
        {"found by identity in another list", 3.0, &reversed, 8, false, 0.0},
        {"the directional light", -1.0, &published, 8, false, -1.0},
        {"none published", std::nullopt, &published, 8, false, -1.0},
        {"an index past the list", 4.0, &published, 8, false, -2.0},
        {"a fractional index", 2.5, &published, 8, false, -2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The global outlives each case, so a case without an index has to unset it or it would
        // see the previous one's.
        if (c.index)
            qirno_shader_set_global_f("qirno_ShadowCasterIndex", *c.index);
        else
            qirno_shader_unset_global("qirno_ShadowCasterIndex");
        // The two lambdas have different types, so one is wrapped in std::function to give the
        // conditional a common type.
        EXPECT_EQ(
            qirno::detail::qirno_shadow_caster_slot(
                *c.packed, c.slots, c.lightmap ? std::function<bool(const QIRNO_PunctualLight&)>(lightmapped) : all),
            c.slot);
    }
    // The index and the lights are global and would otherwise reach later tests.
    qirno_shader_unset_global("qirno_ShadowCasterIndex");
    qirno_light_punctual_clear();
}

} // namespace
