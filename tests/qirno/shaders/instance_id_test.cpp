// The instance id as the programs receive it: four low bytes, lowest first,
// each / 255.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "qirno/shaders/base_shader.hpp"

namespace {

// Runs a table of ids through the conversion and compares each of the four results with its
// expected byte over 255.
TEST(InstanceId, BytesLowestFirstEachOver255) {
    struct Case {
        const char* label;
        double id;
        std::array<double, 4> bytes;
    };
    // 100001 is 0x000186A1, which gives A1, 86, 01, 00 from the lowest byte up. 8589934591 is 2^33
    // - 1; dropping bit 32 leaves 0xFFFFFFFF, hence four times 255.
    const Case cases[] = {
        {"zero", 0, {0, 0, 0, 0}},
        {"256 is the second byte", 256, {0, 1, 0, 0}},
        {"bytes 1, 2, 3, 4", 0x04030201, {1, 2, 3, 4}},
        {"all 32 low bits", 4294967295.0, {255, 255, 255, 255}},
        {"bit 32 is ignored", 8589934591.0, {255, 255, 255, 255}},
        {"a fraction is dropped", 2.7, {2, 0, 0, 0}},
        {"an engine-style id", 100001, {0xA1, 0x86, 0x01, 0}},
        {"NaN names no bytes", std::nan(""), {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto got = qirno::detail::qirno_instance_id_to_uniform(c.id);
        for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(got[i], c.bytes[i] / 255.0) << "byte " << i;
    }
}

} // namespace
