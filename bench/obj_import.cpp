// Importing OBJ files into unindexed vertex data of position, normal,
// texture coordinates and tangent (48 bytes a corner), one thread: the
// library's importer against tinyobjloader and assimp, each parsing the same
// file and building the same layout with per-triangle tangents, and freeing
// it, all inside the clock. Three files: generated grids of 20,000 and two
// million triangles, and the largest OBJ file of assimp's test models. The
// goal is at least twice tinyobjloader's speed at every size. Repetitions
// run interleaved; each ratio is the median of the repetitions' ratios.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQIRNO_SANITIZE=OFF
//   ninja -C build/bench bench_obj_import && build/bench/bin/bench_obj_import

#define TINYOBJLOADER_IMPLEMENTATION
#include <tiny_obj_loader.h>

#include "qirno/importers/obj_importer.hpp"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include "bench/support/median_reporter.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// quads a side of the generated grids: 20,000 and 2,000,000 triangles
constexpr int small_grid_quads = 100;
constexpr int large_grid_quads = 1000;
const std::string largest_test_model = "/usr/share/assimp/models/OBJ/WusonOBJ.obj";

// A wavy grid with texture coordinates and one normal per grid point, as
// triangles of "v/vt/vn" corners.
std::string generated_file(int grid_quads) {
    {
        const std::string file =
            (std::filesystem::temp_directory_path() /
             ("qirno_bench_grid_" + std::to_string(grid_quads) + "_" + std::to_string(::getpid()) + ".obj"))
                .string();
        std::ofstream out(file);
        char line[256];
        const int n = grid_quads + 1;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", x * 0.01, y * 0.01,
                              0.1 * std::sin(x * 0.05) * std::cos(y * 0.05));
                out << line;
            }
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                std::snprintf(line, sizeof line, "vt %.6f %.6f\n", double(x) / grid_quads, double(y) / grid_quads);
                out << line;
            }
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const double dx = -0.1 * 0.05 * std::cos(x * 0.05) * std::cos(y * 0.05) / 0.01;
                const double dy = 0.1 * 0.05 * std::sin(x * 0.05) * std::sin(y * 0.05) / 0.01;
                const double len = std::sqrt(dx * dx + dy * dy + 1.0);
                std::snprintf(line, sizeof line, "vn %.6f %.6f %.6f\n", -dx / len, -dy / len, 1.0 / len);
                out << line;
            }
        for (int y = 0; y < grid_quads; ++y)
            for (int x = 0; x < grid_quads; ++x) {
                const int a = y * n + x + 1, b = a + 1, c = a + n, d = c + 1;
                std::snprintf(line, sizeof line, "f %d/%d/%d %d/%d/%d %d/%d/%d\nf %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a,
                              a, b, b, b, d, d, d, a, a, a, d, d, d, c, c, c);
                out << line;
            }
        return file;
    }
}

// 0: the large grid, 1: the largest test model, 2: the small grid
const std::string& file_of(int which) {
    static const std::string large = generated_file(large_grid_quads);
    static const std::string small = generated_file(small_grid_quads);
    return which == 0 ? large : which == 1 ? largest_test_model : small;
}

const char* const file_names[] = {"generated grid, 2,000,000 triangles", "largest test model",
                                  "generated grid, 20,000 triangles"};

// The same tangent frame per triangle corner as the importer's, appended to
// the 48-byte layout.
void append_corner(std::vector<float>& out, const float* p, const float* n, const float* uv, const float* t,
                   const float* b) {
    const float nt = n[0] * t[0] + n[1] * t[1] + n[2] * t[2];
    float u[3] = {t[0] - n[0] * nt, t[1] - n[1] * nt, t[2] - n[2] * nt};
    const float len2 = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
    if (len2 >= 1e-5f) {
        const float inv = 1.0f / std::sqrt(len2);
        u[0] *= inv, u[1] *= inv, u[2] *= inv;
    }
    const float c[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
    const float w = c[0] * b[0] + c[1] * b[1] + c[2] * b[2] < -1e-5f ? -1.0f : 1.0f;
    out.insert(out.end(), {p[0], p[1], p[2], n[0], n[1], n[2], uv[0], uv[1], u[0], u[1], u[2], w});
}

void append_triangle(std::vector<float>& out, const float* p[3], const float* n[3], const float* w[3]) {
    const float x1 = p[1][0] - p[0][0], x2 = p[2][0] - p[0][0];
    const float y1 = p[1][1] - p[0][1], y2 = p[2][1] - p[0][1];
    const float z1 = p[1][2] - p[0][2], z2 = p[2][2] - p[0][2];
    float s1 = w[1][0] - w[0][0], s2 = w[2][0] - w[0][0];
    float t1 = w[1][1] - w[0][1], t2 = w[2][1] - w[0][1];
    if (std::fabs(s1 * t2 - s2 * t1) <= 1e-5f)
        s1 = 1, t1 = 0, s2 = 0, t2 = 1;
    const float r = 1.0f / (s1 * t2 - s2 * t1);
    const float sdir[3] = {(t2 * x1 - t1 * x2) * r, (t2 * y1 - t1 * y2) * r, (t2 * z1 - t1 * z2) * r};
    const float tdir[3] = {(s1 * x2 - s2 * x1) * r, (s1 * y2 - s2 * y1) * r, (s1 * z2 - s2 * z1) * r};
    for (int c = 0; c < 3; ++c) append_corner(out, p[c], n[c], w[c], sdir, tdir);
}

void BM_Qirno(benchmark::State& state) {
    const std::string& path = file_of(int(state.range(0)));
    QIRNO_OBJImporter importer;
    std::int64_t triangles = 0;
    for (auto _ : state) {
        const auto model = importer.import_file(path);
        triangles = 0;
        for (const auto& mesh : model->Meshes) triangles += gm::vertex_get_number(mesh->VertexBuffer) / 3;
        // freed inside the clock, as the peers' vectors are at the end of their scope
        model->destroy();
    }
    state.counters["triangles"] = double(triangles);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(std::filesystem::file_size(path)));
}

void BM_Tinyobjloader(benchmark::State& state) {
    const std::string& path = file_of(int(state.range(0)));
    std::int64_t triangles = 0;
    for (auto _ : state) {
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warn, err;
        tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path.c_str(), nullptr, true);
        std::vector<float> out;
        const float zero[2] = {0, 0};
        for (const auto& shape : shapes) {
            out.reserve(out.size() + shape.mesh.indices.size() * 12);
            for (std::size_t i = 0; i + 2 < shape.mesh.indices.size(); i += 3) {
                const float* p[3];
                const float* n[3];
                const float* w[3];
                for (int c = 0; c < 3; ++c) {
                    const auto& idx = shape.mesh.indices[i + std::size_t(c)];
                    p[c] = &attrib.vertices[std::size_t(idx.vertex_index) * 3];
                    n[c] = &attrib.normals[std::size_t(idx.normal_index) * 3];
                    w[c] = idx.texcoord_index < 0 ? zero : &attrib.texcoords[std::size_t(idx.texcoord_index) * 2];
                }
                append_triangle(out, p, n, w);
            }
        }
        triangles = std::int64_t(out.size() / 36);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["triangles"] = double(triangles);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(std::filesystem::file_size(path)));
}

void BM_Assimp(benchmark::State& state) {
    const std::string& path = file_of(int(state.range(0)));
    std::int64_t triangles = 0;
    for (auto _ : state) {
        Assimp::Importer importer;
        // triangles and tangents; vertices stay per corner as the OBJ reader makes them
        const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate | aiProcess_CalcTangentSpace);
        std::vector<float> out;
        for (unsigned m = 0; scene && m < scene->mNumMeshes; ++m) {
            const aiMesh& mesh = *scene->mMeshes[m];
            out.reserve(out.size() + std::size_t(mesh.mNumFaces) * 36);
            for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
                for (unsigned c = 0; c < 3; ++c) {
                    const unsigned i = mesh.mFaces[f].mIndices[c];
                    const aiVector3D& p = mesh.mVertices[i];
                    const aiVector3D& n = mesh.mNormals[i];
                    const aiVector3D uv = mesh.HasTextureCoords(0) ? mesh.mTextureCoords[0][i] : aiVector3D();
                    const aiVector3D t = mesh.mTangents ? mesh.mTangents[i] : aiVector3D(1, 0, 0);
                    const aiVector3D b = mesh.mBitangents ? mesh.mBitangents[i] : aiVector3D(0, 1, 0);
                    const float w = ((n ^ t) * b) < 0 ? -1.0f : 1.0f;
                    out.insert(out.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, t.x, t.y, t.z, w});
                }
            }
        }
        triangles = std::int64_t(out.size() / 36);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["triangles"] = double(triangles);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(std::filesystem::file_size(path)));
}

BENCHMARK(BM_Qirno)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tinyobjloader)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Assimp)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// After the usual table: each file's throughput per side (the median
// repetition of each, in CPU time, which a machine shared with other work
// disturbs less) and our speed as a multiple of each peer's (the median of
// the repetitions' ratios).
class RatioReporter : public bench::MedianReporter {
public:
    RatioReporter() : MedianReporter(1.0, true) {}

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (int which = 0; which < 3; ++which) {
            const std::string arg = "/" + std::to_string(which);
            const std::string ours = "BM_Qirno" + arg, tiny = "BM_Tinyobjloader" + arg, assimp = "BM_Assimp" + arg;
            const double mb = double(std::filesystem::file_size(file_of(which))) / 1e6;
            std::printf("%s (%.2f MB):", file_names[which], mb);
            for (const auto& [label, name] : {std::pair{"qirno", ours}, {"tinyobjloader", tiny}, {"assimp", assimp}})
                if (const double* ns = nanoseconds(name))
                    std::printf(" %s %.0f MB/s", label, mb / (*ns * 1e-9));
            std::printf("\n");
            if (const double ratio = median_ratio(tiny, ours); ratio > 0)
                std::printf("  speed vs tinyobjloader: %.2fx (goal >= 2)%s\n", ratio, ratio >= 2 ? "" : "  missed");
            if (const double ratio = median_ratio(assimp, ours); ratio > 0)
                std::printf("  speed vs assimp: %.2fx\n", ratio);
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    for (int which = 0; which < 3; ++which) file_of(which);
    RatioReporter reporter;
    const int status = bench::run_interleaved(argc, argv, reporter);
    std::remove(file_of(0).c_str());
    std::remove(file_of(2).c_str());
    return status;
}
