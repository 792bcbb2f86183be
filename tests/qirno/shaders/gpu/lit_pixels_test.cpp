// The lit program on a sphere, read back pixel by pixel: each light, fog,
// emission, the two material kinds and a normal map, as stated relations.
#include "shader_gpu_fixture.hpp"

#include <string>

#include "lit_sphere.hpp"
#include "qirno/materials/builtin_materials.hpp"
#include "qirno/materials/default_material.hpp"
#include "qirno/materials/material.hpp"

#include "support/surface_pixels.hpp"

namespace qirno_test {
namespace {

// A fresh copy of the default material: flat normal with smoothness 0.5, a
// dielectric's specular colour, no subsurface, no emission, white base.
std::shared_ptr<QIRNO_DefaultMaterial> default_material() {
    return std::static_pointer_cast<QIRNO_DefaultMaterial>(qirno::detail::qirno_default_material()->clone());
}

using Px = std::array<int, 4>;
int luma(const Px& p) { return p[0] + p[1] + p[2]; }
std::string str(const Px& p) {
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ", " +
           std::to_string(p[3]) + ")";
}

class LitPixels : public ShaderGpuTest {
protected:
    static constexpr int size = 64;
    static constexpr int mid = size / 2;

    void SetUp() override {
        ShaderGpuTest::SetUp();
        sphere = sphere_buffer(1.0, 24, 48);
        // no light at all unless a test adds it
        qirno_light_ambient_set(QIRNO_Color(0, 0, 0, 0));
        qirno_light_punctual_clear();
    }
    void TearDown() override {
        gm::vertex_delete_buffer(sphere);
        ShaderGpuTest::TearDown();
    }

    // Draws the sphere from (-distance, 0, 0) as a game would: apply the
    // material, then submit with its base texture.
    SphereView draw(const std::shared_ptr<QIRNO_DefaultMaterial>& material, double distance = 4.0) {
        SphereView view = begin_sphere_view(size, distance);
        EXPECT_TRUE(material->apply(*qirno::detail::qirno_vformat_default()));
        gm::vertex_submit(sphere, gm::pr_trianglelist, material->BaseOpacity);
        qirno_material_reset();
        end_sphere_view(view);
        return view;
    }
    static void save(const SphereView& view, const std::string& name) { save_test_picture(view.surface, name); }

    gm::VertexBuffer sphere;
};

TEST_F(LitPixels, AmbientOnlyIsBrighterFacingTheSky) {
    qirno_light_ambient_set_up(QIRNO_Color(255, 255, 255, 1));
    qirno_light_ambient_set_down(QIRNO_Color(60, 60, 60, 1));
    SphereView v = draw(default_material());
    save(v, "ambient");
    const Px top = pixel(v, mid, 14), centre = pixel(v, mid, mid), bottom = pixel(v, mid, 50), corner = pixel(v, 1, 1);
    SCOPED_TRACE("top " + str(top) + " centre " + str(centre) + " bottom " + str(bottom));
    EXPECT_GT(luma(top), luma(centre));
    EXPECT_GT(luma(centre), luma(bottom));
    EXPECT_GT(luma(bottom), 0) << "the lower hemisphere's light still reaches it";
    EXPECT_EQ(corner[3], 0) << "nothing drawn outside the sphere";
    gm::surface_free(v.surface);
}

TEST_F(LitPixels, DirectionalLightLightsTheSideItComesFrom) {
    // travelling towards -Y: it comes from +Y, the right of the picture (the
    // engine's view is left-handed)
    qirno_light_directional_set(std::make_shared<QIRNO_DirectionalLight>(QIRNO_Color(), QIRNO_Vec3(0, -1, 0)));
    SphereView v = draw(default_material());
    save(v, "directional");
    const Px lit = pixel(v, 50, mid), dark = pixel(v, 14, mid);
    SCOPED_TRACE("lit " + str(lit) + " dark " + str(dark));
    EXPECT_GT(luma(lit), 300);
    EXPECT_EQ(luma(dark), 0) << "no ambient light, and the light does not reach the far side";
    qirno_light_directional_set(nullptr);
    gm::surface_free(v.surface);
}

TEST_F(LitPixels, PointLightFallsOffInsideItsRangeAndStopsAtIt) {
    // between the camera and the sphere, 0.6 from its nearest point
    auto light = std::make_shared<QIRNO_PointLight>(QIRNO_Color(), QIRNO_Vec3(-1.6, 0, 0), 1.2);
    qirno_light_punctual_add(light);
    SphereView v = draw(default_material());
    save(v, "point");
    const Px centre = pixel(v, mid, mid), off = pixel(v, mid, 24), limb = pixel(v, mid, 11);
    SCOPED_TRACE("centre " + str(centre) + " off " + str(off) + " limb " + str(limb));
    EXPECT_GT(luma(centre), 150);
    EXPECT_GT(luma(centre), luma(off)) << "nearer and facing it: brighter";
    EXPECT_GT(luma(off), 0);
    EXPECT_EQ(luma(limb), 0) << "beyond the range: no light at all";
    gm::surface_free(v.surface);

    light->Range = 0.5;
    SphereView short_range = draw(default_material());
    EXPECT_EQ(luma(pixel(short_range, mid, mid)), 0) << "the nearest point lies outside a range of 0.5";
    gm::surface_free(short_range.surface);
}

TEST_F(LitPixels, SpotLightIsBrightInsideTheInnerConeAndDarkOutsideTheOuter) {
    qirno_light_punctual_add(
        std::make_shared<QIRNO_SpotLight>(QIRNO_Color(), QIRNO_Vec3(-3, 0, 0), 10.0, QIRNO_Vec3(1, 0, 0), 5.0, 10.0));
    SphereView v = draw(default_material());
    save(v, "spot");
    // (mid, 30) sees the sphere about 3 degrees off the spot's axis, (mid, 16)
    // about 15 degrees off it
    const Px inside = pixel(v, mid, 30), outside = pixel(v, mid, 16);
    SCOPED_TRACE("inside " + str(inside) + " outside " + str(outside));
    EXPECT_GT(luma(inside), 300);
    EXPECT_EQ(luma(outside), 0);
    gm::surface_free(v.surface);
}

TEST_F(LitPixels, FogTurnsTowardsItsColourWithDistance) {
    qirno_light_ambient_set(QIRNO_Color(255, 255, 255, 1));
    qirno_fog_set(QIRNO_Color(255, 0, 0), 1.0, 2.0, 6.0);
    struct Probe {
        double camera;
        Px centre;
    };
    std::vector<Probe> probes{{4.0, {}}, {5.5, {}}, {7.0, {}}};
    for (Probe& p : probes) {
        SphereView v = draw(default_material(), p.camera);
        p.centre = pixel(v, mid, mid);
        save(v, "fog_" + std::to_string(int(p.camera * 10)));
        gm::surface_free(v.surface);
    }
    SCOPED_TRACE("near " + str(probes[0].centre) + " middle " + str(probes[1].centre) + " far " +
                 str(probes[2].centre));
    EXPECT_LT(probes[0].centre[1], probes[0].centre[0]) << "some fog already";
    EXPECT_GT(probes[0].centre[1], probes[1].centre[1]) << "the colour fades with distance";
    // the nearest point is 6 away from a camera at 7: all fog
    EXPECT_NEAR(probes[2].centre[0], 255, 1);
    EXPECT_NEAR(probes[2].centre[1], 0, 1);
    EXPECT_NEAR(probes[2].centre[2], 0, 1);
}

TEST_F(LitPixels, FogThatStartsWhereItEndsIsAStepNotAHole) {
    qirno_light_ambient_set(QIRNO_Color(255, 255, 255, 1));
    qirno_fog_set(QIRNO_Color(0, 0, 255), 1.0, 3.5, 3.5);
    SphereView nearView = draw(default_material(), 4.0); // nearest point 3 away
    SphereView farView = draw(default_material(), 5.0);  // nearest point 4 away
    const Px nearPx = pixel(nearView, mid, mid), farPx = pixel(farView, mid, mid);
    SCOPED_TRACE("near " + str(nearPx) + " far " + str(farPx));
    EXPECT_GT(nearPx[0], 100) << "before the step: no fog";
    EXPECT_NEAR(farPx[0], 0, 1);
    EXPECT_NEAR(farPx[2], 255, 1) << "past the step: all fog";
    gm::surface_free(nearView.surface);
    gm::surface_free(farView.surface);
}

TEST_F(LitPixels, EmissionAddsLightInTheDark) {
    auto glowing = default_material();
    glowing->set_emissive(QIRNO_Color(255, 0, 0)); // red of about 1
    SphereView dark = draw(default_material());
    SphereView glow = draw(glowing);
    save(glow, "emissive");
    const Px d = pixel(dark, mid, mid), g = pixel(glow, mid, mid);
    SCOPED_TRACE("dark " + str(d) + " glowing " + str(g));
    EXPECT_EQ(luma(d), 0);
    EXPECT_GT(g[0], 150);
    EXPECT_LT(g[1], 10);
    EXPECT_LT(g[2], 10);
    gm::surface_free(dark.surface);
    gm::surface_free(glow.surface);
}

TEST_F(LitPixels, MetalTintsItsHighlightAndHasNoDiffuse) {
    // light from behind the camera: the highlight sits in the middle
    qirno_light_directional_set(std::make_shared<QIRNO_DirectionalLight>(QIRNO_Color(), QIRNO_Vec3(1, 0, 0)));
    auto dielectric = default_material();
    dielectric->BaseOpacityMultiplier = QIRNO_Color(255, 0, 0);
    dielectric->set_normal_smoothness(QIRNO_Vec3(0, 0, 1), 0.8).set_metallic_ao(0.0, 1.0);
    auto metal = default_material();
    metal->BaseOpacityMultiplier = QIRNO_Color(255, 0, 0);
    metal->set_normal_smoothness(QIRNO_Vec3(0, 0, 1), 0.8).set_metallic_ao(1.0, 1.0);

    SphereView d = draw(dielectric);
    SphereView m = draw(metal);
    save(d, "dielectric");
    save(m, "metal");
    const Px dh = pixel(d, mid, mid), mh = pixel(m, mid, mid);
    const Px dOff = pixel(d, 18, mid), mOff = pixel(m, 18, mid);
    SCOPED_TRACE("highlight " + str(dh) + " / " + str(mh) + ", off it " + str(dOff) + " / " + str(mOff));
    EXPECT_GT(dh[1], 40) << "a dielectric's highlight is white";
    EXPECT_LT(mh[1], 5) << "a metal's highlight takes its colour";
    EXPECT_GT(dOff[0], mOff[0] + 40) << "away from the highlight a metal has no diffuse light";
    qirno_light_directional_set(nullptr);
    gm::surface_free(d.surface);
    gm::surface_free(m.surface);
}

TEST_F(LitPixels, NormalMapChangesTheShading) {
    // the light grazes the middle of the sphere from +Y; a normal tilted
    // towards +Y there (against the tangent, which points to -Y) faces it
    qirno_light_directional_set(std::make_shared<QIRNO_DirectionalLight>(QIRNO_Color(), QIRNO_Vec3(0, -1, 0)));
    auto tilted = default_material();
    tilted->set_normal_smoothness(QIRNO_Vec3(-0.6, 0, 0.8), 0.5);
    SphereView flat = draw(default_material());
    SphereView mapped = draw(tilted);
    save(mapped, "normal_map");
    const Px f = pixel(flat, mid, mid), t = pixel(mapped, mid, mid);
    SCOPED_TRACE("flat " + str(f) + " tilted " + str(t));
    EXPECT_GT(luma(t), luma(f) + 60);
    qirno_light_directional_set(nullptr);
    gm::surface_free(flat.surface);
    gm::surface_free(mapped.surface);
}

} // namespace
} // namespace qirno_test
