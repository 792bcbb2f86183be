/*
 * Assembles a small glTF document from JSON arrays and one buffer that holds nothing but floats.
 * accessor() is the single way into that buffer; triangle() and animation() build on it and store
 * the indices it returns. The scene is fixed to node 0, and the hierarchy is given through the
 * child lists passed to node(). text() adds the buffer to a copy, leaving the builder free to grow
 * further.
 */
#include "gltf_fixtures.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

namespace qirno_test {

namespace {

// Takes three bytes at a time as four 6-bit digits, with '=' for digits that have no byte behind
// them. Two bytes of 255 give the digits 63, 63 and 60, hence "//8=".
std::string base64(const std::vector<std::uint8_t>& bytes) {
    static const char* const kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t a = bytes[i];
        const std::uint32_t b = i + 1 < bytes.size() ? bytes[i + 1] : 0;
        const std::uint32_t c = i + 2 < bytes.size() ? bytes[i + 2] : 0;
        const std::uint32_t word = (a << 16) | (b << 8) | c;
        out += kDigits[(word >> 18) & 63];
        out += kDigits[(word >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(word >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[word & 63] : '=';
    }
    return out;
}

// Every type other than "SCALAR" and "VEC3" counts as 4, so a "VEC2" or "MAT4" would get a wrong
// element count.
int components(const std::string& type) { return type == "SCALAR" ? 1 : (type == "VEC3" ? 3 : 4); }

} // namespace

GltfBuilder::GltfBuilder() {
    doc_["asset"] = {{"version", "2.0"}};
    doc_["scene"] = 0;
    // Refers to node 0 before it exists, so at least one node must be made for the document to be
    // valid.
    doc_["scenes"] = nlohmann::json::array({{{"nodes", nlohmann::json::array({0})}}});
    doc_["nodes"] = nlohmann::json::array();
    doc_["meshes"] = nlohmann::json::array();
    doc_["accessors"] = nlohmann::json::array();
    doc_["bufferViews"] = nlohmann::json::array();
}

int GltfBuilder::accessor(const std::vector<float>& values, const std::string& type, bool bounds) {
    // Needs no padding: the buffer only ever receives whole floats, so each offset is a multiple
    // of 4.
    const std::size_t offset = bytes_.size();
    bytes_.resize(offset + values.size() * sizeof(float));
    std::memcpy(bytes_.data() + offset, values.data(), values.size() * sizeof(float));
    const int view = int(doc_["bufferViews"].size());
    doc_["bufferViews"].push_back(
        {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", values.size() * sizeof(float)}});
    const int n = components(type);
    nlohmann::json a = {
        {"bufferView", view}, {"componentType", 5126}, {"count", values.size() / std::size_t(n)}, {"type", type}};
    if (bounds) {
        std::vector<float> lo(std::size_t(n), std::numeric_limits<float>::max());
        // lowest() is the most negative float; min() would be the smallest positive one and give a
        // wrong maximum for negative data.
        std::vector<float> hi(std::size_t(n), std::numeric_limits<float>::lowest());
        for (std::size_t i = 0; i < values.size(); ++i) {
            lo[i % std::size_t(n)] = std::min(lo[i % std::size_t(n)], values[i]);
            hi[i % std::size_t(n)] = std::max(hi[i % std::size_t(n)], values[i]);
        }
        a["min"] = lo;
        a["max"] = hi;
    }
    doc_["accessors"].push_back(a);
    return int(doc_["accessors"].size()) - 1;
}

int GltfBuilder::triangle(const std::optional<std::array<float, 4>>& colour) {
    nlohmann::json attributes = {{"POSITION", accessor({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", true)}};
    if (colour) {
        std::vector<float> values;
        // Repeats the colour for each corner, so that COLOR_0 has 3 elements like POSITION.
        for (int corner = 0; corner < 3; ++corner) values.insert(values.end(), colour->begin(), colour->end());
        attributes["COLOR_0"] = accessor(values, "VEC4");
    }
    doc_["meshes"].push_back({{"primitives", nlohmann::json::array({{{"attributes", attributes}}})}});
    return int(doc_["meshes"].size()) - 1;
}

// Child indices may point to nodes not yet made. As the root must come first, its children are
// given by the indices they will get: {1, 2} for the next two nodes.
int GltfBuilder::node(const std::string& name, std::optional<int> mesh, std::vector<int> children) {
    nlohmann::json n = {{"name", name}};
    // Tests for presence, not for a non-zero value, since 0 is a valid mesh index.
    if (mesh)
        n["mesh"] = *mesh;
    // glTF does not allow an empty "children" array, so a leaf omits it.
    if (!children.empty())
        n["children"] = children;
    doc_["nodes"].push_back(n);
    return int(doc_["nodes"].size()) - 1;
}

// Both accessors hold two elements, one position for each key time. Every animation has a single
// sampler of its own, which is why the channel can name sampler 0.
void GltfBuilder::animation(const std::string& name, int node, float seconds) {
    const int times = accessor({0, seconds}, "SCALAR", true);
    const int moves = accessor({0, 0, 0, 1, 0, 0}, "VEC3");
    doc_["animations"].push_back(
        {{"name", name},
         {"samplers", nlohmann::json::array({{{"input", times}, {"output", moves}, {"interpolation", "LINEAR"}}})},
         {"channels",
          nlohmann::json::array({{{"sampler", 0}, {"target", {{"node", node}, {"path", "translation"}}}}})}});
}

std::string GltfBuilder::text(const std::optional<std::string>& uri) const {
    nlohmann::json doc = doc_;
    doc["buffers"] =
        nlohmann::json::array({{{"byteLength", bytes_.size()},
                                {"uri", uri ? *uri : "data:application/octet-stream;base64," + base64(bytes_)}}});
    return doc.dump();
}

} // namespace qirno_test
