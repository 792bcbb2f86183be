// A program of another project that uses the library: it loads two models,
// an OBJ file through the library's importer and a glTF file through the
// converter, gives them the default material, and draws them side by side
// into a PNG through a camera that frames them both. The two model files are
// written by this program (into a folder beside the picture), so that it
// runs anywhere; a real program would name its own.
//
//   model_viewer [picture.png]     (model_viewer.png when none is given)
#include "engine/core/program_main.hpp"
#include "engine/gm.hpp"
#include "qirno.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int width = 640;
constexpr int height = 400;

// A cube of side 1 about the origin, one normal and one texture corner per face.
const char* const cube_obj = "v -0.5 -0.5 -0.5\nv 0.5 -0.5 -0.5\nv 0.5 0.5 -0.5\nv -0.5 0.5 -0.5\n"
                             "v -0.5 -0.5 0.5\nv 0.5 -0.5 0.5\nv 0.5 0.5 0.5\nv -0.5 0.5 0.5\n"
                             "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                             "vn 0 0 -1\nvn 0 0 1\nvn 0 -1 0\nvn 1 0 0\nvn 0 1 0\nvn -1 0 0\n"
                             "f 1/1/1 3/3/1 2/2/1\nf 1/1/1 4/4/1 3/3/1\n"
                             "f 5/1/2 6/2/2 7/3/2\nf 5/1/2 7/3/2 8/4/2\n"
                             "f 1/1/3 2/2/3 6/3/3\nf 1/1/3 6/3/3 5/4/3\n"
                             "f 2/1/4 3/2/4 7/3/4\nf 2/1/4 7/3/4 6/4/4\n"
                             "f 3/1/5 4/2/5 8/3/5\nf 3/1/5 8/3/5 7/4/5\n"
                             "f 4/1/6 1/2/6 5/3/6\nf 4/1/6 5/3/6 8/4/6\n";

std::string base64(const std::vector<unsigned char>& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const unsigned a = bytes[i], b = i + 1 < bytes.size() ? bytes[i + 1] : 0u,
                       c = i + 2 < bytes.size() ? bytes[i + 2] : 0u;
        text += digits[a >> 2];
        text += digits[((a & 3u) << 4) | (b >> 4)];
        text += i + 1 < bytes.size() ? digits[((b & 15u) << 2) | (c >> 6)] : '=';
        text += i + 2 < bytes.size() ? digits[c & 63u] : '=';
    }
    return text;
}

// An octahedron of radius 0.75 about the origin as a glTF 2.0 file, its
// positions and flat normals inline: eight faces of three corners each.
std::string octahedron_gltf() {
    const float r = 0.75f;
    const float tips[6][3] = {{r, 0, 0}, {-r, 0, 0}, {0, r, 0}, {0, -r, 0}, {0, 0, r}, {0, 0, -r}};
    std::vector<float> positions, normals;
    for (int sx : {0, 1})
        for (int sy : {2, 3})
            for (int sz : {4, 5}) {
                // counter-clockwise seen from outside
                const bool flip = ((sx == 1) != (sy == 3)) != (sz == 5);
                const int corners[3] = {sx, flip ? sz : sy, flip ? sy : sz};
                float n[3] = {tips[sx][0] + tips[sy][0] + tips[sz][0], tips[sx][1] + tips[sy][1] + tips[sz][1],
                              tips[sx][2] + tips[sy][2] + tips[sz][2]};
                const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                for (const int corner : corners)
                    for (int k = 0; k < 3; ++k) {
                        positions.push_back(tips[corner][k]);
                        normals.push_back(n[k] / length);
                    }
            }
    std::vector<unsigned char> bytes(positions.size() * 8);
    std::memcpy(bytes.data(), positions.data(), positions.size() * 4);
    std::memcpy(bytes.data() + positions.size() * 4, normals.data(), normals.size() * 4);
    const std::string half = std::to_string(positions.size() * 4);
    const std::string count = std::to_string(positions.size() / 3);
    const std::string rs = std::to_string(r);
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
"nodes": [{"name": "Octahedron", "mesh": 0}],
"meshes": [{"name": "Octahedron", "primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1}}]}],
"buffers": [{"byteLength": )" +
           std::to_string(bytes.size()) + R"(, "uri": "data:application/octet-stream;base64,)" + base64(bytes) +
           R"("}],
"bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": )" +
           half + R"(}, {"buffer": 0, "byteOffset": )" + half + R"(, "byteLength": )" + half + R"(}],
"accessors": [{"bufferView": 0, "componentType": 5126, "count": )" +
           count + R"(, "type": "VEC3", "min": [-)" + rs + ", -" + rs + ", -" + rs + "], \"max\": [" + rs + ", " + rs +
           ", " + rs + R"(]},
  {"bufferView": 1, "componentType": 5126, "count": )" +
           count + R"(, "type": "VEC3"}]})";
}

void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out.flush())
        throw QIRNO_Exception("could not write " + path.string());
}

// The least box about a set of points, grown point by point.
struct Box {
    QIRNO_Vec3 low{HUGE_VAL, HUGE_VAL, HUGE_VAL}, high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    void add(const QIRNO_Vec3& p) {
        low = QIRNO_Vec3(std::min(low.X, p.X), std::min(low.Y, p.Y), std::min(low.Z, p.Z));
        high = QIRNO_Vec3(std::max(high.X, p.X), std::max(high.Y, p.Y), std::max(high.Z, p.Z));
    }
};

// One clone of the default material in `colour` for each material slot.
std::vector<std::shared_ptr<QIRNO_Material>> look(const QIRNO_Model& model, const QIRNO_Color& colour) {
    std::vector<std::shared_ptr<QIRNO_Material>> materials;
    for (std::int64_t k = 0; k < std::max<std::int64_t>(model.MaterialCount, 1); ++k) {
        auto material = std::static_pointer_cast<QIRNO_DefaultMaterial>(qirno_builtin_material_default()->clone());
        material->set_base_opacity(colour);
        materials.push_back(material);
    }
    return materials;
}

int run(int argc, char** argv) {
    // the engine's reader gives --help, --version and the refusal of
    // unknown options and of a picture that cannot be written
    gm::CommandLine line("model_viewer", "[picture.png]",
                         "Draws an OBJ model and a converted glTF model into the picture (model_viewer.png when none\n"
                         "is given), and writes both model files into a folder beside it.");
    line.operands(1);
    std::filesystem::path picture;
    try {
        const std::optional<gm::CommandLineValues> values = line.read(argc, argv);
        if (!values)
            return 0;
        picture = gm::command_line_output_file(
            "", values->operands().empty() ? "model_viewer.png" : values->operands().front(), ".png");
    } catch (const gm::CommandLineError& e) {
        gm::command_line_report(line, e);
        return gm::command_line_refused;
    }
    try {
        gm::GpuConfig config;
        config.width = width;
        config.height = height;
        config.title = "model viewer";
        config.headless = true;
        gm::gpu_startup(config);
        qirno_startup();

        const std::filesystem::path files = picture.parent_path() / "model_viewer_files";
        std::filesystem::create_directories(files);
        write_file(files / "cube.obj", cube_obj);
        write_file(files / "octahedron.gltf", octahedron_gltf());

        // the OBJ file through the importer, which keeps the positions it read
        QIRNO_OBJImporter importer;
        const auto cube = importer.import_file((files / "cube.obj").string());
        Box cubeBox;
        const std::vector<double>& read = importer.vertices();
        for (std::size_t i = 0; i + 2 < read.size(); i += 3) cubeBox.add(QIRNO_Vec3(read[i], read[i + 1], read[i + 2]));
        importer.destroy();

        // the glTF file through the converter into a model file, whose
        // meshes carry their bounds
        QIRNO_DLL converter;
        converter.convert((files / "octahedron.gltf").string(), (files / "octahedron.qirno").string());
        const auto octahedron = QIRNO_Model::from_path((files / "octahedron.qirno").string());
        Box octahedronBox;
        for (const auto& mesh : octahedron->Meshes) {
            octahedronBox.add(*mesh->BboxMin);
            octahedronBox.add(*mesh->BboxMax);
        }

        // side by side along x, a gap of half the larger one between them
        const double gap = 0.5 * std::max(cubeBox.high.X - cubeBox.low.X, octahedronBox.high.X - octahedronBox.low.X);
        const double cubeShift = -gap / 2 - cubeBox.high.X, octahedronShift = gap / 2 - octahedronBox.low.X;
        Box scene;
        scene.add(cubeBox.low.Add(QIRNO_Vec3(cubeShift, 0, 0)));
        scene.add(cubeBox.high.Add(QIRNO_Vec3(cubeShift, 0, 0)));
        scene.add(octahedronBox.low.Add(QIRNO_Vec3(octahedronShift, 0, 0)));
        scene.add(octahedronBox.high.Add(QIRNO_Vec3(octahedronShift, 0, 0)));

        // the camera sees the sphere about the scene's box whole, from the
        // front, to the right and above
        auto camera = std::make_shared<QIRNO_BaseCamera>();
        camera->Fov = 40;
        camera->AspectRatio = double(width) / height;
        const QIRNO_Vec3 centre = scene.low.Add(scene.high).Scale(0.5);
        const double radius = scene.high.Sub(scene.low).Length() / 2;
        const double distance = radius / std::sin(camera->Fov / 2 * M_PI / 180) * 1.05;
        camera->Target = centre;
        camera->Position = centre.Add(QIRNO_Vec3(0.35, -1, 0.45).Normalize().Scale(distance));
        camera->ZNear = distance / 100;
        camera->ZFar = distance * 4;
        camera->update_matrices();

        qirno_light_directional_set(std::make_shared<QIRNO_DirectionalLight>(QIRNO_Color(255, 250, 240, 1.6),
                                                                             QIRNO_Vec3(-0.3, 0.6, -0.75).Normalize()));
        qirno_light_ambient_set_up(QIRNO_Color(90, 100, 120, 1));
        qirno_light_ambient_set_down(QIRNO_Color(40, 36, 32, 1));

        const auto cubeLook = look(*cube, QIRNO_Color(230, 120, 40));
        const auto octahedronLook = look(*octahedron, QIRNO_Color(60, 150, 230));
        const gm::Surface frame = gm::surface_create(width, height);
        gm::surface_set_target(frame);
        gm::draw_clear_alpha(0x30261e, 1.0);
        camera->apply();
        gm::gpu_set_ztestenable(true);
        gm::gpu_set_zwriteenable(true);
        gm::matrix_set(gm::matrix_world, gm::matrix_build(cubeShift, 0, 0, 0, 0, 0, 1, 1, 1));
        cube->submit(&cubeLook);
        gm::matrix_set(gm::matrix_world, gm::matrix_build(octahedronShift, 0, 0, 0, 0, 0, 1, 1, 1));
        octahedron->submit(&octahedronLook);
        qirno_material_reset();
        gm::matrix_set(gm::matrix_world, gm::matrix_build_identity());
        gm::gpu_set_ztestenable(false);
        gm::gpu_set_zwriteenable(false);
        gm::surface_reset_target();

        const bool saved = gm::surface_save(frame, picture.string());
        for (const auto& m : cubeLook) m->destroy();
        for (const auto& m : octahedronLook) m->destroy();
        cube->destroy();
        octahedron->destroy();
        camera->destroy();
        gm::surface_free(frame);
        qirno_shutdown();
        gm::gpu_shutdown();
        if (!saved) {
            std::fprintf(stderr, "model_viewer: could not write %s\n", picture.c_str());
            return 1;
        }
        std::printf("wrote %s\n", picture.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "model_viewer: %s\n", e.what());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    return gm::program_main("model_viewer", [&] { return run(argc, argv); });
}
