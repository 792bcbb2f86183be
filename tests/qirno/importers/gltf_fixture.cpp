/*
 * Builds a glTF document as a JSON tree beside a byte buffer that grows with it. Numbers pass
 * through view_, which appends their bytes and records a buffer view; an accessor then describes
 * that view, and meshes and animations refer to accessors by index. The building methods only
 * append, so an index returned by one call stays good for later ones. text() completes a copy with
 * the scene's roots and the buffer, so it can be called repeatedly while building goes on.
 */
#include "gltf_fixture.hpp"

#include <algorithm>
#include <cstring>

namespace qirno_test {

namespace {

// Three bytes form a 24-bit word that is cut into four 6-bit digits. Bytes missing at the end
// count as 0 and their digits become '=': the single byte 1 gives the digits 0 and 16, hence
// "AQ==".
std::string base64(const std::vector<std::uint8_t>& bytes) {
    static const char* const digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t a = bytes[i];
        const std::uint32_t b = i + 1 < bytes.size() ? bytes[i + 1] : 0;
        const std::uint32_t c = i + 2 < bytes.size() ? bytes[i + 2] : 0;
        const std::uint32_t word = (a << 16) | (b << 8) | c;
        out += digits[(word >> 18) & 63];
        out += digits[(word >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(word >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[word & 63] : '=';
    }
    return out;
}

// Any type not listed counts as 16 components, which fits "MAT4" only.
int components(const std::string& type) {
    return type == "SCALAR" ? 1 : type == "VEC2" ? 2 : type == "VEC3" ? 3 : type == "VEC4" ? 4 : 16;
}

} // namespace

// Scenes and buffers are left out because text() writes them. "animations" is left out too: the
// first push_back turns the missing value into an array.
GltfFixture::GltfFixture() {
    doc_ = {{"asset", {{"version", "2.0"}}},        {"scene", 0},
            {"nodes", nlohmann::json::array()},     {"meshes", nlohmann::json::array()},
            {"accessors", nlohmann::json::array()}, {"bufferViews", nlohmann::json::array()}};
}

// Pads to a multiple of 4 before appending, since glTF wants data aligned to its component size.
// After three shorts, 6 bytes, the next view starts at 8; the padding belongs to no view.
int GltfFixture::view_(const void* data, std::size_t size) {
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
    const std::size_t at = bytes_.size();
    bytes_.resize(at + size);
    std::memcpy(bytes_.data() + at, data, size);
    doc_["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", at}, {"byteLength", size}});
    return int(doc_["bufferViews"].size()) - 1;
}

int GltfFixture::floats(const std::vector<float>& values, const std::string& type, bool bounded) {
    const int n = components(type);
    nlohmann::json accessor = {{"bufferView", view_(values.data(), values.size() * sizeof(float))},
                               {"componentType", 5126},
                               {"count", values.size() / std::size_t(n)},
                               {"type", type}};
    if (bounded) {
        // One bound for each component, with i % n choosing it: in a VEC3 list, value 4 is the
        // second element's y. Values are expected within 1e30 either way. The fixture's triangle
        // gives min (0,0,0) and max (1,1,0).
        std::vector<float> lo(std::size_t(n), 1e30f), hi(std::size_t(n), -1e30f);
        for (std::size_t i = 0; i < values.size(); ++i) {
            lo[i % std::size_t(n)] = std::min(lo[i % std::size_t(n)], values[i]);
            hi[i % std::size_t(n)] = std::max(hi[i % std::size_t(n)], values[i]);
        }
        accessor["min"] = lo;
        accessor["max"] = hi;
    }
    doc_["accessors"].push_back(accessor);
    return int(doc_["accessors"].size()) - 1;
}

int GltfFixture::shorts(const std::vector<std::uint16_t>& values, const std::string& type) {
    doc_["accessors"].push_back({{"bufferView", view_(values.data(), values.size() * sizeof(std::uint16_t))},
                                 {"componentType", 5123},
                                 {"count", values.size() / std::size_t(components(type))},
                                 {"type", type}});
    return int(doc_["accessors"].size()) - 1;
}

// Twelve floats make 3 elements, the same count as the triangle's positions, as glTF requires of
// attributes in one primitive.
int GltfFixture::corner_colours(const std::array<float, 4>& rgba) {
    std::vector<float> values;
    for (int corner = 0; corner < 3; ++corner) values.insert(values.end(), rgba.begin(), rgba.end());
    return floats(values, "VEC4");
}

int GltfFixture::triangle(const std::string& name, const nlohmann::json& attributes) {
    nlohmann::json all = attributes;
    // Written into the copy last, so it replaces any "POSITION" the caller passed.
    all["POSITION"] = floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", true);
    nlohmann::json mesh = {{"primitives", {{{"attributes", all}}}}};
    if (!name.empty())
        mesh["name"] = name;
    doc_["meshes"].push_back(mesh);
    return int(doc_["meshes"].size()) - 1;
}

// hasParent_ grows in step with the nodes, so flag i belongs to node i. A node pushed directly
// into document() gets no flag and is not listed as a root.
int GltfFixture::node(const nlohmann::json& node) {
    doc_["nodes"].push_back(node);
    hasParent_.push_back(false);
    return int(doc_["nodes"].size()) - 1;
}

// Both indices must come from node(). Children written into a node's own JSON are not flagged, so
// text() would list them as roots too.
void GltfFixture::child(int parent, int child) {
    doc_["nodes"][std::size_t(parent)]["children"].push_back(child);
    hasParent_[std::size_t(child)] = true;
}

int GltfFixture::animation(const std::string& name) {
    doc_["animations"].push_back(
        {{"name", name}, {"channels", nlohmann::json::array()}, {"samplers", nlohmann::json::array()}});
    return int(doc_["animations"].size()) - 1;
}

void GltfFixture::channel(int animation, int node, const std::string& path, const std::vector<float>& times,
                          const std::vector<float>& values, const std::string& type) {
    // Key times carry bounds because glTF requires min and max on an animation sampler's input.
    const int input = floats(times, "SCALAR", true);
    const int output = floats(values, type);
    nlohmann::json& clip = doc_["animations"][std::size_t(animation)];
    clip["samplers"].push_back({{"input", input}, {"output", output}, {"interpolation", "LINEAR"}});
    // The sampler was just appended, so size() - 1 is its index; each channel added here gets its
    // own sampler.
    clip["channels"].push_back(
        {{"sampler", clip["samplers"].size() - 1}, {"target", {{"node", node}, {"path", path}}}});
}

void GltfFixture::move_x(const std::string& name, int node, float seconds) {
    // Six values are two VEC3 keys, matching the two times. With `seconds` at 2, linear
    // interpolation puts x at 0.5 after one second.
    channel(animation(name), node, "translation", {0, seconds}, {0, 0, 0, 1, 0, 0}, "VEC3");
}

// With a `uri`, only the name and length are written, and the test must store bytes() there
// itself. For three nodes after child(0, 1), the roots are 0 and 2.
std::string GltfFixture::text(const std::optional<std::string>& uri) const {
    nlohmann::json doc = doc_;
    nlohmann::json roots = nlohmann::json::array();
    for (std::size_t i = 0; i < hasParent_.size(); ++i)
        if (!hasParent_[i])
            roots.push_back(i);
    doc["scenes"] = {{{"nodes", roots}}};
    doc["buffers"] = {{{"byteLength", bytes_.size()},
                       {"uri", uri ? *uri : "data:application/octet-stream;base64," + base64(bytes_)}}};
    return doc.dump();
}

} // namespace qirno_test
