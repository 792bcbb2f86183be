#pragma once

// Small glTF documents built in code for the converter's tests: one buffer
// (embedded, or a file named by the test), float accessors, nodes, meshes
// and animations, each added by a call.

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qirno_test {

class GltfBuilder {
public:
    GltfBuilder();

    // An accessor of float values of `type` ("SCALAR", "VEC3", "VEC4");
    // returns its index. Positions carry their bounds, as glTF asks.
    int accessor(const std::vector<float>& values, const std::string& type, bool bounds = false);
    // A mesh of one triangle, with `colour` (r, g, b, a as floats) at each
    // corner when given; returns its index.
    int triangle(const std::optional<std::array<float, 4>>& colour = std::nullopt);
    // A node; returns its index. The first node made is the scene's root.
    int node(const std::string& name, std::optional<int> mesh = std::nullopt, std::vector<int> children = {});
    // An animation that moves `node` in x from 0 to 1 over keys at 0 and `seconds`.
    void animation(const std::string& name, int node, float seconds);

    // The buffer's bytes so far.
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    // The document, its buffer embedded as a data URI, or named `uri`.
    std::string text(const std::optional<std::string>& uri = std::nullopt) const;

private:
    nlohmann::json doc_;
    std::vector<std::uint8_t> bytes_;
};

} // namespace qirno_test
