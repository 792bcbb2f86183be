// Shadows in the fixture's frame where its geometry says: a ground point
// whose way to the light passes through an object is darker with the light
// casting than without, a point with a free way is not, for the sun and for
// the spot light; a light that does not cast changes nothing.
#include "frame_fixture.hpp"

#include <cmath>

namespace qirno_test {
namespace {

class FrameShadow : public FrameTest {
protected:
    struct Case {
        const char* label;
        bool sun; // else the spot light, alone
    };

    // Only the light under test shines, so that no other light fills its
    // shadow in.
    void keep_only(bool sun) {
        scene->publish_lights();
        scene->sun->CastShadows = sun;
        scene->spot->CastShadows = false;
        if (sun) {
            qirno_light_punctual_clear();
        } else {
            qirno_light_directional_set(nullptr);
            scene->spot->CastShadows = true;
        }
    }

    GroundProbes probes_for(bool sun) const {
        if (sun)
            return ground_probes(*scene, scene->sun->Direction.Scale(-1.0), std::nullopt, size);
        GroundProbes inCone;
        const auto& spot = *scene->spot;
        const GroundProbes all = ground_probes(*scene, QIRNO_Vec3(), spot.position(), size);
        // well inside the inner cone, where the spot light is at full strength
        const auto lit = [&](const QIRNO_Vec3& p) {
            const double c = p.Sub(spot.position()).Normalize().Dot(spot.Direction.Normalize());
            return c > std::cos((spot.AngleInner - 5.0) * M_PI / 180.0);
        };
        for (const auto& p : all.blocked)
            if (lit(p))
                inCone.blocked.push_back(p);
        for (const auto& p : all.open)
            if (lit(p))
                inCone.open.push_back(p);
        return inCone;
    }
};

TEST_F(FrameShadow, TheCastersGeometryDecidesWhereTheGroundIsDark) {
    for (const Case c : {Case{"sun", true}, Case{"spot light", false}}) {
        SCOPED_TRACE(c.label);
        keep_only(c.sun);
        renderer->EnableShadows = true;
        const Picture shadowed = render_frame();
        save_picture(shadowed, std::string("frame_shadow_") + (c.sun ? "sun" : "spot"));
        renderer->EnableShadows = false;
        const Picture unshadowed = render_frame();

        const GroundProbes probes = probes_for(c.sun);
        ASSERT_GE(probes.blocked.size(), 3u) << "the fixture puts a shadow in view";
        ASSERT_GE(probes.open.size(), 3u);
        for (const auto& p : probes.blocked) {
            const QIRNO_Vec2 px = fixture_project(p, size, size);
            SCOPED_TRACE("blocked ground point (" + std::to_string(p.X) + ", " + std::to_string(p.Y) + ")");
            EXPECT_LT(shadowed.patch_luma(px), 0.8 * unshadowed.patch_luma(px));
        }
        for (const auto& p : probes.open) {
            const QIRNO_Vec2 px = fixture_project(p, size, size);
            SCOPED_TRACE("open ground point (" + std::to_string(p.X) + ", " + std::to_string(p.Y) + ")");
            // no acne and no shadow of anything else: the same light
            EXPECT_NEAR(shadowed.patch_luma(px), unshadowed.patch_luma(px), 0.03 * unshadowed.patch_luma(px) + 3);
        }
    }
}

TEST_F(FrameShadow, ALightThatDoesNotCastLeavesThePictureAsWithShadowsOff) {
    for (const Case c : {Case{"sun", true}, Case{"spot light", false}}) {
        SCOPED_TRACE(c.label);
        keep_only(c.sun);
        scene->sun->CastShadows = false;
        scene->spot->CastShadows = false;
        renderer->EnableShadows = true;
        const Picture noCaster = render_frame();
        renderer->EnableShadows = false;
        const Picture off = render_frame();
        EXPECT_EQ(noCaster.rgba, off.rgba);
    }
}

} // namespace
} // namespace qirno_test
