// Feeds arbitrary text to the OBJ importer. Text it refuses must be refused
// with a QIRNO_Exception and leave no vertex buffer behind. A model it makes
// must mean what it read: writing the model's meshes back out as OBJ text
// and importing that gives the same positions, normals and texture
// coordinates mesh for mesh, and the model file of it reads back and writes
// the same bytes.

#include "qirno/core/exception.hpp"
#include "qirno/importers/obj_importer.hpp"
#include "qirno/model/model.hpp"
#include "qirno/startup.hpp"

#include "engine/core/buffer.hpp"
#include "engine/gpu/vertex_buffer.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t floats_per_vertex = 12; // position, normal, uv, tangent

std::vector<float> floats_of(gm::VertexBuffer buffer) {
    const auto bytes = gm::detail::vertex_buffer_bytes(buffer);
    std::vector<float> floats(bytes.size() / sizeof(float));
    if (!floats.empty())
        std::memcpy(floats.data(), bytes.data(), floats.size() * sizeof(float));
    return floats;
}

// Every vertex as its own "v", "vt" and "vn" line, printed so that each float
// reads back exactly, and a comment between meshes so that each stays one.
std::string as_obj(const QIRNO_Model& model) {
    std::string text;
    char line[160];
    std::size_t next = 1;
    for (const auto& mesh : model.Meshes) {
        const auto f = floats_of(mesh->VertexBuffer);
        const std::size_t first = next;
        for (std::size_t v = 0; v < f.size(); v += floats_per_vertex) {
            std::snprintf(line, sizeof line, "v %.9g %.9g %.9g\nvn %.9g %.9g %.9g\nvt %.9g %.9g\n", f[v], f[v + 1],
                          f[v + 2], f[v + 3], f[v + 4], f[v + 5], f[v + 6], f[v + 7]);
            text += line;
            ++next;
        }
        for (std::size_t i = first; i < next; i += 3) {
            std::snprintf(line, sizeof line, "f %zu/%zu/%zu %zu/%zu/%zu %zu/%zu/%zu\n", i, i, i, i + 1, i + 1, i + 1,
                          i + 2, i + 2, i + 2);
            text += line;
        }
        text += "# end of mesh\n";
    }
    return text;
}

std::vector<std::uint8_t> model_file(QIRNO_Model& model) {
    const gm::UniqueBuffer buffer(gm::buffer_create(1, gm::buffer_grow, 1));
    model.to_buffer(buffer.get());
    const auto bytes = gm::buffer_get_bytes(buffer.get());
    return {bytes.begin(), bytes.begin() + gm::buffer_tell(buffer.get())};
}

bool same_attributes(const QIRNO_Model& a, const QIRNO_Model& b) {
    if (a.Meshes.size() != b.Meshes.size())
        return false;
    for (std::size_t m = 0; m < a.Meshes.size(); ++m) {
        const auto fa = floats_of(a.Meshes[m]->VertexBuffer);
        const auto fb = floats_of(b.Meshes[m]->VertexBuffer);
        if (fa.size() != fb.size())
            return false;
        for (std::size_t v = 0; v < fa.size(); v += floats_per_vertex) {
            for (std::size_t k = v; k < v + 8; ++k) {
                // a NaN prints without its payload, so any NaN matches any
                const bool same = std::isnan(fa[k]) ? std::isnan(fb[k])
                                                    : fa[k] == fb[k] && std::signbit(fa[k]) == std::signbit(fb[k]);
                if (!same)
                    return false;
            }
        }
    }
    return true;
}

} // namespace

// The library's own buffers (made at start-up) must exist before the first
// count of live vertex buffers.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qirno_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t buffersBefore = gm::detail::vertex_buffer_ids().size();
    QIRNO_OBJImporter importer;
    std::shared_ptr<QIRNO_Model> model;
    try {
        model = importer.import_text(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.obj");
    } catch (const QIRNO_Exception&) {
        if (gm::detail::vertex_buffer_ids().size() != buffersBefore)
            std::abort();
        return 0;
    }
    for (const auto& mesh : model->Meshes) {
        if (gm::vertex_get_number(mesh->VertexBuffer) % 3 != 0 || mesh->MaterialIndex >= model->MaterialCount)
            std::abort();
    }
    const auto again = QIRNO_OBJImporter().import_text(as_obj(*model), "again.obj");
    if (!same_attributes(*model, *again))
        std::abort();

    const auto bytes = model_file(*model);
    const gm::UniqueBuffer buffer(gm::buffer_create(std::int64_t(bytes.size()), gm::buffer_fixed, 1));
    std::memcpy(gm::buffer_get_address(buffer.get()), bytes.data(), bytes.size());
    const auto read = std::make_shared<QIRNO_Model>();
    read->from_buffer(buffer.get());
    if (model_file(*read) != bytes)
        std::abort();
    read->destroy();
    again->destroy();
    model->destroy();
    if (gm::detail::vertex_buffer_ids().size() != buffersBefore)
        std::abort();
    return 0;
}
