#pragma once

#include <gtest/gtest.h>

#include <string>

namespace qirno_test {

// The OpenGL context a GPU test binary shares: headless, size x size, with
// the driver's libraries pinned (driver_pin.hpp). Its teardown shuts the
// library down before the graphics layer. Register one per binary with
// ::testing::AddGlobalTestEnvironment.
class HeadlessGpuEnvironment : public ::testing::Environment {
public:
    HeadlessGpuEnvironment(int size, std::string title) : size_(size), title_(std::move(title)) {}
    void SetUp() override;
    void TearDown() override;

private:
    int size_;
    std::string title_;
};

} // namespace qirno_test
