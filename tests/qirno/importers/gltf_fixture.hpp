#pragma once

// A small glTF 2.0 file built in code, its binary data inline or in a file
// the test names: a test fixture for the converter, which reads it through
// assimp.

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <optional>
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
    // A "VEC4" accessor of `rgba` at each of a triangle's three corners, for
    // its "COLOR_0".
    int corner_colours(const std::array<float, 4>& rgba);

    // One triangle, (0,0,0), (1,0,0), (0,1,0), as a mesh of one primitive,
    // named unless `name` is empty; returns the mesh's index. `attributes`
    // are added to its position.
    int triangle(const std::string& name = "", const nlohmann::json& attributes = nlohmann::json::object());
    // Appends a node; returns its index.
    int node(const nlohmann::json& node);
    // Makes `child` a child of `parent`.
    void child(int parent, int child);

    // Appends an animation without channels; returns its index. Names need
    // not differ.
    int animation(const std::string& name);
    // Adds to `animation` a channel of linear keys at `times` that sets
    // `path` ("translation", "rotation", "scale", "weights") of `node`.
    void channel(int animation, int node, const std::string& path, const std::vector<float>& times,
                 const std::vector<float>& values, const std::string& type);
    // An animation of its own that moves `node` in x from 0 to 1 over keys
    // at 0 and `seconds`.
    void move_x(const std::string& name, int node, float seconds);

    // The document, every field but the buffer filled in by the caller;
    // nodes without a parent become the scene's roots.
    nlohmann::json& document() { return doc_; }
    // The buffer's bytes so far.
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    // The file's text, the data inline, or in the file named `uri`.
    std::string text(const std::optional<std::string>& uri = std::nullopt) const;

private:
    int view_(const void* data, std::size_t size);

    nlohmann::json doc_;
    std::vector<std::uint8_t> bytes_;
    std::vector<bool> hasParent_;
};

} // namespace qirno_test
