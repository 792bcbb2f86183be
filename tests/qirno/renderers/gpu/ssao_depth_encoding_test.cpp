// The packed depth the shadow and depth passes write, as the ambient
// occlusion and the shadow lookup read it back: the view depth over the far
// distance under a perspective projection, the window depth under an
// orthographic one, the material's shadow bias added, and beyond the far
// distance the far value a red clear holds too.
#include "depth_draw.hpp"

#include "qirno.hpp"
#include "qirno/materials/builtin_materials.hpp"
#include "qirno/materials/default_material.hpp"
#include "qirno/model/vertex_format_record.hpp"
#include "qirno/render/render_pass.hpp"
#include "qirno/shaders/global_uniforms.hpp"

#include "engine/core/matrix.hpp"
#include "engine/gpu/draw.hpp"
#include "engine/gpu/gpu_state.hpp"
#include "engine/gpu/recorder.hpp"
#include "engine/gpu/shader.hpp"

#include "support/fresh_library.hpp"
#include "support/test_meshes.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int size = 16;

// The depth a packed pixel holds: red, green, blue, most significant first.
double unpack(std::int64_t pixel) {
    return (pixel & 0xFF) / 255.0 + ((pixel >> 8) & 0xFF) / 65025.0 + ((pixel >> 16) & 0xFF) / 16581375.0;
}

class DepthEncoding : public ::testing::Test {
protected:
    void SetUp() override {
        qirno_test::restart_library();
        surface = gm::surface_create(size, size);
    }
    void TearDown() override {
        gm::surface_free(surface);
        qirno_test::stop_library();
    }
    gm::Surface surface;
};

// A square of the ground plane, z = 0, wider than every view below.
gm::VertexBuffer ground() { return qirno_test::flat_rect_buffer(-50, -50, 50, 50, 0); }

TEST_F(DepthEncoding, EachProjectionStoresTheDepthItsReadersExpect) {
    struct Case {
        const char* label;
        int pass;
        double height; // of the eye above the ground, looking down
        std::vector<double> projection;
        double zfar; // "qirno_ZFar"
        double bias;
        double expected;
    } cases[] = {
        {"perspective: view depth over the far distance", QIRNO_ERenderPass::DepthOnly, 7,
         gm::matrix_build_projection_perspective_fov(60, 1, 0.1, 100), 20, 0, 7.0 / 20},
        {"the same in the shadow pass", QIRNO_ERenderPass::Shadows, 13,
         gm::matrix_build_projection_perspective_fov(90, 1, 0.01, 30), 30, 0, 13.0 / 30},
        {"orthographic: window depth", QIRNO_ERenderPass::Shadows, 2,
         gm::matrix_build_projection_ortho(20, 20, -10, 10), 20, 0, 12.0 / 20},
        {"the material's bias pushes it away", QIRNO_ERenderPass::Shadows, 2,
         gm::matrix_build_projection_ortho(20, 20, -10, 10), 20, 0.125, 12.0 / 20 + 0.125},
        {"beyond the far distance reads as far", QIRNO_ERenderPass::DepthOnly, 40,
         gm::matrix_build_projection_perspective_fov(60, 1, 0.1, 100), 20, 0, 1},
    };
    const gm::VertexBuffer vb = ground();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto material =
            std::static_pointer_cast<QIRNO_DefaultMaterial>(qirno::detail::qirno_default_material()->clone());
        material->set_shader(c.pass, qirno::detail::qirno_shader_default_depth());
        material->Culling = gm::cull_noculling;
        material->ShadowmapBias = c.bias;
        ASSERT_TRUE(qirno_test::draw_depth(surface, gm::c_white, c.pass,
                                           gm::matrix_build_lookat(0, 0, c.height, 0, 0, 0, 0, 1, 0), c.projection,
                                           c.zfar, *material, vb));
        for (const auto& [x, y] : {std::pair{1, 1}, std::pair{8, 8}, std::pair{14, 3}}) {
            const std::int64_t pixel = gm::surface_getpixel_ext(surface, x, y);
            EXPECT_NEAR(unpack(pixel), c.expected, 2e-5) << x << ", " << y;
            EXPECT_EQ((pixel >> 24) & 0xFF, 255);
        }
    }
    gm::vertex_delete_buffer(vb);
}

} // namespace
