// Terrain queries and the mesh build against plain C++ over the same data.
//
//   queries  get_height and get_normal at 1,000,000 random world points of a
//            512 x 512 terrain (Position and Scale set), against a plain loop
//            over a column-major std::vector<double> of the same heights
//            doing the same area test, clamped triangle interpolation and
//            normal; goal at most 1.2x
//   mesh     build_mesh of the 512 x 512 field (1,566,726 vertices of 48
//            bytes) against a plain loop writing the same bytes into a
//            std::vector; goal at most 1.5x
//
// Each query stands on its own on both sides: a compiler barrier between the
// height and the normal of a point keeps the optimiser from sharing one
// query's cell with the other's, so each side finds the cell twice, as a
// caller asking at two different moments would. Before timing, the meshes
// are checked to be the same bytes and the answers the same numbers.
//
// Both sides run on the engine's null device (no driver), every repetition
// of every benchmark in a shuffled order; the ratio is the median over the
// repetitions, in CPU time.
//
//   bench_terrain [Google Benchmark flags]

#include "qirno.hpp"
#include "support/headless_gpu.hpp"
#include "support/median_reporter.hpp"

#include "engine/core/ds.hpp"
#include "engine/engine_shutdown.hpp"
#include "engine/gpu/vertex_buffer.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace {

// The scene's numbers. Each side reads them at run time from its own
// members (the terrain its Size, Position and Scale, the plain field its
// copies), so that neither folds them into its code.
constexpr int size = 512;
constexpr int points = 1000000;
const QIRNO_Vec3 position(10, 20, 3);
const QIRNO_Vec3 scale(4, 4, 0.5);

std::size_t mesh_bytes_of(long n) { return std::size_t(n - 1) * std::size_t(n - 1) * 6 * 48; }

double field(int i, int j) {
    return 127.5 + 60 * std::sin(i * 0.05) * std::cos(j * 0.07) + 40 * std::sin((i + j) * 0.013);
}

// The plain side: the heights column-major, and the same arithmetic.
struct PlainField {
    std::vector<double> h;
    // the terrain's Size (square), Position and Scale, read as it reads its own
    long n = 0;
    QIRNO_Vec3 position, scale;
    double at(long i, long j) const { return h[static_cast<std::size_t>(i * n + j)]; }

    // Steps both queries share: the grid point, the area test, the four
    // clamped corners, the fractions and the triangle.
    struct Cell {
        double h1, h2, h3, h4, fx, fy;
        bool a;
    };
    bool cell(double x, double y, Cell& c) const {
        const double gx = (x - position.X) / scale.X, gy = (y - position.Y) / scale.Y;
        const double extent = double(n);
        if (std::isnan(gx) || std::isnan(gy) || gx < -0.00001 || gx - extent > 0.00001 || gy < -0.00001 ||
            gy - extent > 0.00001)
            return false;
        const double fi = std::floor(gx), fj = std::floor(gy);
        const double last = double(n - 1);
        const auto clampTo = [last](double v) { return static_cast<long>(std::clamp(v, 0.0, last)); };
        const long i0 = clampTo(fi), i1 = clampTo(fi + 1), j0 = clampTo(fj), j1 = clampTo(fj + 1);
        c.h1 = at(i0, j0), c.h2 = at(i1, j0), c.h3 = at(i1, j1), c.h4 = at(i0, j1);
        c.fx = gx - std::trunc(gx), c.fy = gy - std::trunc(gy);
        c.a = c.fx - c.fy > 0.00001;
        return true;
    }
    // Like the terrain's two queries.
    std::optional<double> height(double x, double y) const {
        Cell c;
        if (!cell(x, y, c))
            return std::nullopt;
        const double h = c.a ? c.h2 + (c.h1 - c.h2) * (1 - c.fx) + (c.h3 - c.h2) * c.fy
                             : c.h4 + (c.h1 - c.h4) * (1 - c.fy) + (c.h3 - c.h4) * c.fx;
        return position.Z + h * scale.Z;
    }
    std::optional<QIRNO_Vec3> normal(double x, double y) const {
        Cell c;
        if (!cell(x, y, c))
            return std::nullopt;
        double n0, n1, n2;
        if (c.a)
            n0 = scale.Y * scale.Z * (c.h1 - c.h2), n1 = scale.X * scale.Z * (c.h2 - c.h3), n2 = scale.X * scale.Y;
        else
            n0 = scale.Y * scale.Z * (c.h4 - c.h3), n1 = scale.X * scale.Z * (c.h1 - c.h4), n2 = scale.X * scale.Y;
        const double l = 1.0 / std::sqrt(n0 * n0 + n1 * n1 + n2 * n2);
        return QIRNO_Vec3(n0 * l, n1 * l, n2 * l);
    }
};

// The mesh's bytes by a plain loop over plain arrays: the same layout and
// the same tangent as the terrain's.
// The bytes are left unset until written, as the terrain leaves its own.
std::unique_ptr<std::uint8_t[]> plain_mesh(const PlainField& field, const std::vector<double> (&n)[3]) {
    const std::vector<double>& h = field.h;
    const long size = field.n;
    auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(mesh_bytes_of(size));
    float* out = reinterpret_cast<float*>(bytes.get());
    const double inv = 1.0 / double(size);
    auto emit = [&](long i, long j, const double t[4]) {
        const std::size_t k = static_cast<std::size_t>(i * size + j);
        const float v[12] = {float(i),
                             float(j),
                             float(h[k]),
                             float(n[0][k]),
                             float(n[1][k]),
                             float(n[2][k]),
                             float(i / double(size)),
                             float(j / double(size)),
                             float(t[0]),
                             float(t[1]),
                             float(t[2]),
                             float(t[3])};
        std::memcpy(out, v, sizeof(v));
        out += 12;
    };
    auto tangent = [&](long ai, long aj, long bi, long bj, long ci, long cj, long ni, long nj, double t[4]) {
        const auto z = [&](long i, long j) { return h[static_cast<std::size_t>(i * size + j)]; };
        const double e1[3] = {double(bi - ai), double(bj - aj), z(bi, bj) - z(ai, aj)};
        const double e2[3] = {double(ci - ai), double(cj - aj), z(ci, cj) - z(ai, aj)};
        const double du1 = bi * inv - ai * inv, dv1 = bj * inv - aj * inv;
        const double du2 = ci * inv - ai * inv, dv2 = cj * inv - aj * inv;
        const double r = 1.0 / (du1 * dv2 - du2 * dv1);
        double b[3];
        for (int c = 0; c < 3; ++c) {
            t[c] = r * (dv2 * e1[c] - dv1 * e2[c]);
            b[c] = r * (du1 * e2[c] - du2 * e1[c]);
        }
        const std::size_t k = static_cast<std::size_t>(ni * size + nj);
        const double nn[3] = {n[0][k], n[1][k], n[2][k]};
        const double cr[3] = {nn[1] * t[2] - nn[2] * t[1], nn[2] * t[0] - nn[0] * t[2], nn[0] * t[1] - nn[1] * t[0]};
        t[3] = cr[0] * b[0] + cr[1] * b[1] + cr[2] * b[2] < -0.00001 ? -1.0 : 1.0;
    };
    for (long i = 0; i + 1 < size; ++i)
        for (long j = 0; j + 1 < size; ++j) {
            double t[4];
            tangent(i, j, i + 1, j + 1, i, j + 1, i, j, t);
            emit(i, j, t), emit(i + 1, j + 1, t), emit(i, j + 1, t);
            tangent(i, j, i + 1, j, i + 1, j + 1, i, j, t);
            emit(i, j, t), emit(i + 1, j, t), emit(i + 1, j + 1, t);
        }
    return bytes;
}

// What both sides read, made once before the benchmarks run: the terrain
// with its heights and smoothed normals, the same numbers in plain vectors,
// and the points.
struct Scene {
    QIRNO_Terrain terrain;
    PlainField plain;
    std::vector<double> normals[3];
    std::vector<double> xs, ys;
    std::unique_ptr<std::uint8_t[]> plainBytes;

    Scene() {
        terrain.Size = QIRNO_Vec2(size, size);
        terrain.Position = position;
        terrain.Scale = scale;
        gm::ds_grid_resize(terrain.height_grid(), size, size);
        plain.n = static_cast<long>(terrain.Size.X);
        plain.position = terrain.Position;
        plain.scale = terrain.Scale;
        plain.h.resize(std::size_t(size) * size);
        for (int axis = 0; axis < 3; ++axis) {
            gm::ds_grid_resize(terrain.normal_grid(axis), size, size);
            gm::ds_grid_resize(terrain.normal_smooth_grid(axis), size, size);
        }
        const gm::RealGridView view = gm::ds_grid_real_view(terrain.height_grid());
        for (int i = 0; i < size; ++i)
            for (int j = 0; j < size; ++j) view.at(i, j) = plain.h[std::size_t(i) * size + j] = field(i, j);
        terrain.build_normals().build_smooth_normals();
        for (int axis = 0; axis < 3; ++axis) {
            const gm::RealGridView n = gm::ds_grid_real_view(terrain.normal_smooth_grid(axis));
            for (int i = 0; i < size; ++i) {
                const auto column = n.column(i);
                normals[axis].insert(normals[axis].end(), column.begin(), column.end());
            }
        }
        std::mt19937 rng(24);
        std::uniform_real_distribution<double> ux(position.X, position.X + size * scale.X);
        std::uniform_real_distribution<double> uy(position.Y, position.Y + size * scale.Y);
        xs.resize(points), ys.resize(points);
        for (int k = 0; k < points; ++k) xs[k] = ux(rng), ys[k] = uy(rng);
    }
};

Scene* scene = nullptr;

void BM_Queries_Terrain(benchmark::State& state) {
    const QIRNO_Terrain& terrain = scene->terrain;
    const double* xs = scene->xs.data();
    const double* ys = scene->ys.data();
    for (auto _ : state) {
        double s = 0;
        for (int k = 0; k < points; ++k) {
            s += *terrain.get_height(xs[k], ys[k]);
            benchmark::ClobberMemory();
            const QIRNO_Vec3 n = *terrain.get_normal(xs[k], ys[k]);
            s += n.X + n.Y + n.Z;
        }
        benchmark::DoNotOptimize(s);
    }
}

void BM_Queries_Plain(benchmark::State& state) {
    const PlainField& plain = scene->plain;
    const double* xs = scene->xs.data();
    const double* ys = scene->ys.data();
    for (auto _ : state) {
        double s = 0;
        for (int k = 0; k < points; ++k) {
            s += *plain.height(xs[k], ys[k]);
            benchmark::ClobberMemory();
            const QIRNO_Vec3 n = *plain.normal(xs[k], ys[k]);
            s += n.X + n.Y + n.Z;
        }
        benchmark::DoNotOptimize(s);
    }
}

// Each build replaces the last one's buffer, inside the clock on both sides.
void BM_Mesh_Terrain(benchmark::State& state) {
    for (auto _ : state) scene->terrain.build_mesh();
}

void BM_Mesh_Plain(benchmark::State& state) {
    for (auto _ : state) {
        scene->plainBytes = plain_mesh(scene->plain, scene->normals);
        benchmark::DoNotOptimize(scene->plainBytes.get());
    }
}

BENCHMARK(BM_Queries_Terrain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Queries_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mesh_Terrain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mesh_Plain)->Unit(benchmark::kMillisecond);

// Both sides answer alike: the mesh bytes, and every query to the bit.
bool check_same_answers() {
    scene->terrain.build_mesh();
    scene->plainBytes = plain_mesh(scene->plain, scene->normals);
    const std::size_t mesh_bytes = mesh_bytes_of(scene->plain.n);
    const auto ours = gm::detail::vertex_buffer_bytes(scene->terrain.VertexBuffer);
    const bool same = ours.size() == mesh_bytes && std::memcmp(ours.data(), scene->plainBytes.get(), mesh_bytes) == 0;
    long differ = 0;
    for (int k = 0; k < points; ++k) {
        const double x = scene->xs[k], y = scene->ys[k];
        const QIRNO_Vec3 a = *scene->terrain.get_normal(x, y), b = *scene->plain.normal(x, y);
        differ +=
            *scene->terrain.get_height(x, y) != *scene->plain.height(x, y) || a.X != b.X || a.Y != b.Y || a.Z != b.Z;
    }
    std::printf("terrain %d x %d, %d points: mesh bytes %s, %ld points answer differently\n\n", size, size, points,
                same ? "equal" : "DIFFER", differ);
    return same && differ == 0;
}

class RatioReporter : public bench::MedianReporter {
public:
    RatioReporter() : MedianReporter(1.0, true) {}

    void Finalize() override {
        ConsoleReporter::Finalize();
        const struct {
            const char* name;
            const char* ours;
            const char* plain;
            double goal;
        } pairs[] = {{"queries", "BM_Queries_Terrain", "BM_Queries_Plain", 1.2},
                     {"mesh", "BM_Mesh_Terrain", "BM_Mesh_Plain", 1.5}};
        std::printf("\n%-8s %12s %12s %8s %11s %6s\n", "pair", "terrain ms", "plain ms", "ratio", "min-max", "goal");
        for (const auto& p : pairs) {
            const double* ours = nanoseconds(p.ours);
            const double* plain = nanoseconds(p.plain);
            if (ours == nullptr || plain == nullptr)
                continue;
            const double ratio = median_ratio(p.ours, p.plain);
            std::printf("%-8s %12.3f %12.3f %8.3f %11s %6.1f%s\n", p.name, *ours * 1e-6, *plain * 1e-6, ratio,
                        ratio_spread(p.ours, p.plain).c_str(), p.goal, ratio <= p.goal ? "" : "  missed");
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    bench::start_headless_gpu(64, 64, gm::GpuDeviceKind::null);
    qirno_startup();
    int status = 0;
    {
        Scene made;
        scene = &made;
        if (check_same_answers()) {
            RatioReporter reporter;
            status = bench::run_interleaved(argc, argv, reporter);
        } else {
            std::printf("the two sides answer differently: nothing timed\n");
            status = 1;
        }
        made.terrain.destroy();
        scene = nullptr;
    }
    qirno_shutdown();
    gm::engine_shutdown();
    return status;
}
