// Writes the gizmo's handle models and palette into the data folder given
// as the only argument: QIRNO/Models/GizmoMove.qirno, GizmoRotate.qirno and
// GizmoScale.qirno in the library's model format (one mesh in the default
// static format, one material slot), and QIRNO/Sprites/GizmoPalette.png
// (two frames side by side: the visible colours, the selection colours).
#include "tools/asset_models/one_mesh_model.hpp"
#include "tools/gizmo_assets/gizmo_geometry.hpp"

#include "qirno/model/model.hpp"
#include "qirno/model/vertex_format_record.hpp"

#include "engine/core/image_codec.hpp"
#include "engine/core/program_main.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using qirno_gizmo_assets::Vertex;

void put_floats(std::vector<std::uint8_t>& out, std::initializer_list<float> values) {
    const std::size_t at = out.size();
    out.resize(at + values.size() * sizeof(float));
    std::memcpy(out.data() + at, values.begin(), values.size() * sizeof(float));
}

// Any unit vector perpendicular to n, as the tangent: the handles carry no
// normal map, but the default format has the slot.
std::array<float, 3> tangent_of(const float* n) {
    const float ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    float a[3] = {0, 0, 0};
    a[ax <= ay && ax <= az ? 0 : ay <= az ? 1 : 2] = 1.0f;
    float t[3] = {a[1] * n[2] - a[2] * n[1], a[2] * n[0] - a[0] * n[2], a[0] * n[1] - a[1] * n[0]};
    const float l = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    return l > 0.0f ? std::array<float, 3>{t[0] / l, t[1] / l, t[2] / l} : std::array<float, 3>{1.0f, 0.0f, 0.0f};
}

std::shared_ptr<QIRNO_Model> make_model(const std::vector<Vertex>& vertices) {
    const auto& format = qirno::detail::qirno_vformat_default();
    std::vector<std::uint8_t> bytes;
    bytes.reserve(vertices.size() * static_cast<std::size_t>(format->get_byte_size()));
    for (const Vertex& v : vertices) {
        const auto t = tangent_of(v.normal);
        put_floats(bytes, {v.position[0], v.position[1], v.position[2]});
        put_floats(bytes, {v.normal[0], v.normal[1], v.normal[2]});
        put_floats(bytes, {v.uv[0], v.uv[1]});
        put_floats(bytes, {t[0], t[1], t[2], 1.0f});
    }
    return qirno_tools::one_mesh_model(format, bytes, "Gizmo", "Gizmo");
}

void write_model(const std::vector<Vertex>& vertices, const std::string& path) {
    qirno_tools::save_and_destroy(*make_model(vertices), path);
}

int run(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 2;
    }
    const std::string data = argv[1];
    try {
        std::filesystem::create_directories(data + "/QIRNO/Models");
        std::filesystem::create_directories(data + "/QIRNO/Sprites");
        write_model(qirno_gizmo_assets::move_model(), data + "/QIRNO/Models/GizmoMove.qirno");
        write_model(qirno_gizmo_assets::rotate_model(), data + "/QIRNO/Models/GizmoRotate.qirno");
        write_model(qirno_gizmo_assets::scale_model(), data + "/QIRNO/Models/GizmoScale.qirno");
        const auto pixels = qirno_gizmo_assets::palette_pixels();
        if (!gm::detail::image_write_png(data + "/QIRNO/Sprites/GizmoPalette.png", 2 * qirno_gizmo_assets::palette_size,
                                         qirno_gizmo_assets::palette_size, pixels.data())) {
            std::fprintf(stderr, "cannot write the gizmo palette into %s\n", data.c_str());
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "gizmo assets: %s\n", error.what());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return gm::program_main("qirno_gizmo_assets", [&] { return run(argc, argv); });
}
