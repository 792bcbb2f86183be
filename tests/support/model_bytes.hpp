#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qirno_test {

// Builds the bytes of model files (and parts of them) in code, so that every
// model test states its fixture where it is used. All numbers little-endian,
// strings NUL-terminated, as the model file stores them.
class ModelBytes {
public:
    ModelBytes& u8(std::uint8_t value);
    ModelBytes& u32(std::uint32_t value);
    ModelBytes& f32(float value);
    ModelBytes& boolean(bool value) { return u8(value ? 1 : 0); }
    ModelBytes& str(const std::string& text);
    ModelBytes& raw(const std::vector<std::uint8_t>& bytes);

    // "QIRNO", major, minor.
    ModelBytes& header(int minor, int major = 3);
    // "qirno", major; no minor byte follows.
    ModelBytes& legacy_header(int major = 3);
    // The vertex-format record of the flags in `hash` (bit i = flag i): 7
    // bytes before version 3 (no second texture coordinates), 8 from it on.
    ModelBytes& format_record(int hash, int version);
    // 8 floats: real X, Y, Z, W, then dual X, Y, Z, W.
    ModelBytes& dual_quaternion(const float (&values)[8]);
    ModelBytes& identity_transform();

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }

private:
    std::vector<std::uint8_t> bytes_;
};

// `count` vertices of `stride` bytes each, every byte distinct from its
// neighbours, so that a shifted or truncated copy shows.
std::vector<std::uint8_t> vertex_pattern(std::size_t count, std::size_t stride, std::uint8_t seed = 1);

// The size in bytes of one vertex of the format whose flags are `hash`.
std::size_t vertex_stride(int hash);

} // namespace qirno_test
