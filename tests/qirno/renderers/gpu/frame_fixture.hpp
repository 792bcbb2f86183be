#pragma once

// What the frame tests share: a fresh library per test with the fixture
// scene built and its lights published, the pictures read back from a
// surface, saved to look at, and compared with stored golden frames.

#include "qirno/renderers/default_renderer.hpp"
#include "qirno/renderers/post_processor.hpp"

#include "support/fixture_scene.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qirno_test {

// RGBA8 pixels, rows from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    std::array<int, 4> at(int x, int y) const;
    std::array<int, 4> at(const QIRNO_Vec2& p) const { return at(int(p.X), int(p.Y)); }
    // Red + green + blue of the pixel, 0 to 765.
    int luma(int x, int y) const;
    int luma(const QIRNO_Vec2& p) const { return luma(int(p.X), int(p.Y)); }
    // The mean luma of the (2r+1)^2 pixels around p: probes over a patch,
    // so that one pixel of filtering noise cannot decide a relation.
    double patch_luma(const QIRNO_Vec2& p, int r = 1) const;
};

Picture read_picture(gm::Surface surface);
// Written as <QIRNO_TEST_PICTURES>/<name>.png when that variable is set.
void save_picture(const Picture& picture, const std::string& name);
std::string describe(const std::array<int, 4>& pixel);

// Golden frames live beside this file in golden/<name>.png. With
// QIRNO_UPDATE_GOLDENS=1 (scripts/update-goldens) the picture is written
// there instead and the comparison passes. Otherwise a pixel matches when
// each channel is within `channelTolerance`, and the picture matches when no
// more than `shareAllowed` of its pixels do not.
struct GoldenTolerance {
    int channelTolerance = 8;
    double shareAllowed = 0.01;
};
::testing::AssertionResult matches_golden(const Picture& picture, const std::string& name,
                                          const GoldenTolerance& tolerance = {});

class FrameTest : public ::testing::Test {
protected:
    static constexpr int size = 128;

    void SetUp() override;
    void TearDown() override;

    // The fixture's frame with a plain engine camera: the queues replayed in
    // the forward pass into a cleared surface, then cleared.
    Picture draw_plain_frame();

    // One frame as a game runs it: the objects record, the camera is applied
    // and the renderer renders into a target cleared to the sky. With
    // UseAppSurface the target is the application surface after `update`,
    // and the picture is what `present` then draws into a new surface (so
    // through the post-processor when one is set); otherwise the target is a
    // new surface and the picture is that surface.
    Picture render_frame();

    std::unique_ptr<FixtureScene> scene;
    std::shared_ptr<QIRNO_Camera> camera;
    // size x size, nothing switched on.
    std::shared_ptr<QIRNO_DefaultRenderer> renderer;
};

// Ground points of the fixture in a grid over the visible ground, kept only
// where the camera sees the ground itself (no object in front) and where
// every point within `margin` of it has the same answer from
// FixtureScene::blocked towards `towardsLight` (a point light when
// `lightPosition` is given): probes away from the shadow's edge, where the
// filtering of the map could go either way.
struct GroundProbes {
    std::vector<QIRNO_Vec3> blocked;
    std::vector<QIRNO_Vec3> open;
};
GroundProbes ground_probes(const FixtureScene& scene, const QIRNO_Vec3& towardsLight,
                           const std::optional<QIRNO_Vec3>& lightPosition, int size, double margin = 0.35);

// The sky colour every frame is cleared to.
inline constexpr int sky_red = 150, sky_green = 190, sky_blue = 230;

} // namespace qirno_test
