#pragma once

#include "qirno/startup.hpp"

#include "engine/gm.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qirno_test {

// One headless context for the test program; every test starts a fresh
// library with the engine's start-up GPU state and the recorder off.
class MaterialsGpuTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the programs at these asset indices with a small program that
    // declares the material uniforms, the camera position (sent by on_set)
    // and "qirno_TestGlobal", so that the recorder sees each upload.
    static void use_test_programs(const std::vector<int>& indices);

    // The RGBA bytes of a one-texel sprite.
    static std::vector<int> texel(gm::Sprite sprite);
};

// What the recorder saw, counted by kind.
struct RecordedCalls {
    int shaderSets = 0; // shader_set and shader_reset
    int pushes = 0;
    int pops = 0;
    int setters = 0;  // the 14 state setters of a material
    int onSet = 0;    // "qirno_CamPos" uploads
    int globals = 0;  // "qirno_TestGlobal" uploads
    int material = 0; // "qirno_BaseOpacityMultiplier" uploads
    int total = 0;
};
RecordedCalls count_recorded_calls();

// The arguments of the last recorded call of a state setter, empty if none.
std::vector<double> last_setter_values(const std::string& name);

} // namespace qirno_test
