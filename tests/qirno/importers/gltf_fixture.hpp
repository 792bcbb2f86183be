#pragma once

// A small glTF 2.0 file built in code, its binary data inline: a test
// fixture for the converter, which reads it through assimp.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace qirno_test {

class GltfFixture {
public:
    GltfFixture();

    // An accessor of 32-bit floats (or 16-bit unsigned integers) of the
    // given type ("SCALAR", "VEC3", "VEC4", "MAT4"); returns its index.
    // Positions need their bounds, which `bounded` adds.
    int floats(const std::vector<float>& values, const std::string& type, bool bounded = false);
    int shorts(const std::vector<std::uint16_t>& values, const std::string& type);

    // One triangle, (0,0,0), (1,0,0), (0,1,0), as a mesh of one primitive;
    // returns the mesh's index. `attributes` are added to its position.
    int triangle(const std::string& name, const nlohmann::json& attributes = nlohmann::json::object());
    // Appends a node; returns its index.
    int node(const nlohmann::json& node);
    // Makes `child` a child of `parent`.
    void child(int parent, int child);

    // The document, every field but the buffer filled in by the caller;
    // nodes without a parent become the scene's roots.
    nlohmann::json& document() { return doc_; }
    // The file's text, the data inline.
    std::string text() const;

private:
    int view_(const void* data, std::size_t size);

    nlohmann::json doc_;
    std::vector<std::uint8_t> bytes_;
    std::vector<bool> hasParent_;
};

} // namespace qirno_test
