#pragma once

// A fresh library per test and a few flat quads to render: each quad is a
// model of one mesh whose material paints one colour in the passes asked
// for, recorded with its instance id by a renderable the renderer lists.

#include "qirno.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace qirno_test {

// Records its model with its instance id, and counts the calls.
class IdQuad : public QIRNO_Class, public QIRNO_IRenderable {
public:
    IdQuad(std::shared_ptr<QIRNO_Model> model, double id) : model_(std::move(model)), id_(id) {
        implement(QIRNO_IRenderable::Interface);
    }
    void render() override;
    QIRNO_Model& model() { return *model_; }

private:
    std::shared_ptr<QIRNO_Model> model_;
    double id_;
};

class RendererGpuTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A material painting `colour` (0xBBGGRR) in the forward pass and in each
    // pass of `passes` (besides the instance ids in the Id pass), blending,
    // culling and depth test off.
    static std::shared_ptr<QIRNO_Material> make_material(double colour, std::vector<int> passes = {});
    // A quad from (x, y) of size w x h at height z, in the default format.
    static std::shared_ptr<IdQuad> make_quad(double x, double y, double w, double h, double id,
                                             std::shared_ptr<QIRNO_Material> material, double z = 0.5);
    // A new surface cleared to transparent black, made the target, with
    // identity matrices.
    static gm::Surface begin_target(int width, int height);
    // The pixel's bytes, red first.
    static std::array<int, 4> rgba(gm::Surface surface, int x, int y);
    // With QIRNO_TEST_PICTURES set to a folder, saves the surface there.
    static void save_picture(gm::Surface surface, const char* name);

    // The forward program reading the G-buffer and occlusion samplers.
    static constexpr int sampler_program = 222;

    std::vector<std::shared_ptr<IdQuad>> quads;
};

} // namespace qirno_test
