#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qirno.hpp"

namespace qirno_test {

// The debug output of the library's start-up, which ran once with the
// context before the first test.
const std::vector<std::string>& startup_log();

// Every test starts with no shader current, no globals, the recorder off and
// the scene lighting as start-up leaves it.
class ShaderGpuTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The uniform uploads recorded since the recorder started, by name.
    static std::vector<gm::GpuCall> uniforms_named(const std::string& name);
    // The names of the recorded uniform uploads, in order.
    static std::vector<std::string> uniform_names();
    // The values last sent to the uniform, empty when none were.
    static std::vector<double> last_values(const std::string& name);
};

} // namespace qirno_test
