#pragma once

// The data folder the build generated beside the tests, with the demo's
// manifest added on top of the library's, and the manifests as they were
// afterwards.

#include "engine/core/asset_manifest.hpp"

#include <gtest/gtest.h>

#include <string>

namespace qirno_test {

class DemoDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        gm::detail::asset_manifest_reset();
        data = gm::data_directory();
        gm::asset_manifest_add(data + "/demo/assets.json");
    }
    void TearDown() override { gm::detail::asset_manifest_reset(); }
    std::string file(const std::string& relative) const { return data + "/" + relative; }

    std::string data;
};

} // namespace qirno_test
