#pragma once

#include "qirno/startup.hpp"

#include <gtest/gtest.h>

namespace qirno_test {

// Every test starts from a freshly started library: the built-in shaders and
// materials registered, the pass Forward, no material current.
class MaterialsTest : public ::testing::Test {
protected:
    void SetUp() override {
        qirno_shutdown();
        qirno_startup();
    }
    void TearDown() override { qirno_shutdown(); }
};

} // namespace qirno_test
