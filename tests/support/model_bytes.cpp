/*
 * Appends values to one growing byte vector; every append returns the same object, so calls chain
 * in the order the bytes are to lie. Floats and the records made of them go through u32, which
 * alone decides the byte order. The free functions at the end supply vertex data and its stride
 * for the same format flags.
 */
#include "support/model_bytes.hpp"

#include <cstring>

namespace qirno_test {

ModelBytes& ModelBytes::u8(std::uint8_t value) {
    bytes_.push_back(value);
    return *this;
}

ModelBytes& ModelBytes::u32(std::uint32_t value) {
    // Shifting puts the low byte first on any host: 0x01020304 goes in as 04 03 02 01.
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return *this;
}

ModelBytes& ModelBytes::f32(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return u32(bits);
}

ModelBytes& ModelBytes::str(const std::string& text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return u8(0);
}

ModelBytes& ModelBytes::raw(const std::vector<std::uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

ModelBytes& ModelBytes::header(int minor, int major) {
    // The arguments come minor first but are written major first, after the NUL that str adds, so
    // the header takes 8 bytes.
    return str("QIRNO").u8(static_cast<std::uint8_t>(major)).u8(static_cast<std::uint8_t>(minor));
}

ModelBytes& ModelBytes::legacy_header(int major) { return str("qirno").u8(static_cast<std::uint8_t>(major)); }

// Hash 103 sets bits 0, 1, 2, 5 and 6: version 3 gets 1 1 1 0 0 1 1 0, version 2 gets 1 1 1 0 1 1
// 0.
ModelBytes& ModelBytes::format_record(int hash, int version) {
    // record order is bit order; the second texture coordinates (bit 3)
    // have no byte before version 3
    for (int bit = 0; bit < 8; ++bit)
        if (bit != 3 || version >= 3)
            boolean((hash >> bit) & 1);
    return *this;
}

ModelBytes& ModelBytes::dual_quaternion(const float (&values)[8]) {
    for (float v : values) f32(v);
    return *this;
}

ModelBytes& ModelBytes::identity_transform() {
    const float identity[8] = {0, 0, 0, 1, 0, 0, 0, 0};
    return dual_quaternion(identity);
}

std::vector<std::uint8_t> vertex_pattern(std::size_t count, std::size_t stride, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(count * stride);
    // Steps of 7 alone would repeat every 256 bytes; i / 251 breaks that. With seed 1, byte 0 is 1
    // and byte 256 is 2.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 251);
    return bytes;
}

std::size_t vertex_stride(int hash) {
    // Indexed by flag bit, so the order must match format_record's. Hash 103 gives 12 + 12 + 8 +
    // 16 + 32 = 80.
    const std::size_t sizes[8] = {12, 12, 8, 8, 4, 16, 32, 4};
    std::size_t stride = 0;
    for (int bit = 0; bit < 8; ++bit)
        if ((hash >> bit) & 1)
            stride += sizes[bit];
    return stride;
}

} // namespace qirno_test
