// Terrain queries and the mesh build against plain C++ over the same data.
//
//   queries  get_height and get_normal at 1,000,000 random world points of a
//            512 x 512 terrain (Position and Scale set), against a plain loop
//            over a column-major std::vector<double> of the same heights
//            doing the same area test, clamped triangle interpolation and
//            normal, each query on its own as the terrain's are; goal at
//            most 1.2x
//   mesh     build_mesh of the 512 x 512 field (1,566,726 vertices of 48
//            bytes) against a plain loop writing the same bytes into a
//            std::vector; goal at most 1.5x. The bytes are checked equal.
//
// Both sides run on the engine's null device (no driver), in alternating
// rounds, which side goes first alternating too; the ratio is the median of
// the rounds' ratios.
//
//   bench_terrain [rounds]       (default 9)

#include "qirno.hpp"
#include "support/headless_gpu.hpp"
#include "support/side_by_side.hpp"

#include "engine/core/ds.hpp"
#include "engine/engine_shutdown.hpp"
#include "engine/gpu/vertex_buffer.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

namespace {

constexpr int size = 512;
constexpr int points = 1000000;
constexpr double query_goal = 1.2;
constexpr double mesh_goal = 1.5;
const QIRNO_Vec3 position(10, 20, 3);
const QIRNO_Vec3 scale(4, 4, 0.5);

double field(int i, int j) {
    return 127.5 + 60 * std::sin(i * 0.05) * std::cos(j * 0.07) + 40 * std::sin((i + j) * 0.013);
}

double sink = 0.0;

template <class Fn>
double seconds(Fn&& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The plain side: the heights column-major, and the same arithmetic.
struct PlainField {
    std::vector<double> h;
    double at(long i, long j) const { return h[static_cast<std::size_t>(i * size + j)]; }

    // Steps both queries share: the grid point, the area test, the four
    // clamped corners, the fractions and the triangle.
    struct Cell {
        double h1, h2, h3, h4, fx, fy;
        bool a;
    };
    bool cell(double x, double y, Cell& c) const {
        const double gx = (x - position.X) / scale.X, gy = (y - position.Y) / scale.Y;
        if (std::isnan(gx) || std::isnan(gy) || gx < -0.00001 || gx - size > 0.00001 || gy < -0.00001 ||
            gy - size > 0.00001)
            return false;
        const double fi = std::floor(gx), fj = std::floor(gy);
        const auto clampTo = [](double v) { return static_cast<long>(std::clamp(v, 0.0, double(size - 1))); };
        const long i0 = clampTo(fi), i1 = clampTo(fi + 1), j0 = clampTo(fj), j1 = clampTo(fj + 1);
        c.h1 = at(i0, j0), c.h2 = at(i1, j0), c.h3 = at(i1, j1), c.h4 = at(i0, j1);
        c.fx = gx - std::trunc(gx), c.fy = gy - std::trunc(gy);
        c.a = c.fx - c.fy > 0.00001;
        return true;
    }
    // Like the terrain's two queries, each on its own.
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
std::vector<std::uint8_t> plain_mesh(const std::vector<double>& h, const std::vector<double> (&n)[3]) {
    const std::size_t quads = std::size_t(size - 1) * (size - 1);
    std::vector<std::uint8_t> bytes(quads * 6 * 48);
    float* out = reinterpret_cast<float*>(bytes.data());
    const double inv = 1.0 / size;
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

void report(const char* name, const bench::SideBySide& r, double goal) {
    const double ratio = bench::median(r.ratios);
    std::printf("%-8s ours %9.3f ms  plain %9.3f ms  ratio %.3f  goal <= %.1f%s\n", name, bench::median(r.ours) * 1e3,
                bench::median(r.peer) * 1e3, ratio, goal, ratio <= goal ? "" : "  MISSED");
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    bench::start_headless_gpu(64, 64, gm::GpuDeviceKind::null);
    qirno_startup();
    {
        QIRNO_Terrain terrain;
        terrain.Size = QIRNO_Vec2(size, size);
        terrain.Position = position;
        terrain.Scale = scale;
        gm::ds_grid_resize(terrain.height_grid(), size, size);
        PlainField plain;
        plain.h.resize(std::size_t(size) * size);
        for (int axis = 0; axis < 3; ++axis) {
            gm::ds_grid_resize(terrain.normal_grid(axis), size, size);
            gm::ds_grid_resize(terrain.normal_smooth_grid(axis), size, size);
        }
        const gm::RealGridView view = gm::ds_grid_real_view(terrain.height_grid());
        for (int i = 0; i < size; ++i)
            for (int j = 0; j < size; ++j) view.at(i, j) = plain.h[std::size_t(i) * size + j] = field(i, j);
        terrain.build_normals().build_smooth_normals();
        std::vector<double> normals[3];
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
        std::vector<double> xs(points), ys(points);
        for (int k = 0; k < points; ++k) xs[k] = ux(rng), ys[k] = uy(rng);

        const auto queries = bench::alternate_rounds(
            1, rounds,
            [&] {
                return seconds([&] {
                    double s = 0;
                    for (int k = 0; k < points; ++k) {
                        s += *terrain.get_height(xs[k], ys[k]);
                        const QIRNO_Vec3 n = *terrain.get_normal(xs[k], ys[k]);
                        s += n.X + n.Y + n.Z;
                    }
                    sink += s;
                });
            },
            [&] {
                return seconds([&] {
                    double s = 0;
                    for (int k = 0; k < points; ++k) {
                        s += *plain.height(xs[k], ys[k]);
                        const QIRNO_Vec3 n = *plain.normal(xs[k], ys[k]);
                        s += n.X + n.Y + n.Z;
                    }
                    sink += s;
                });
            });
        std::vector<std::uint8_t> plainBytes;
        const auto mesh = bench::alternate_rounds(
            1, rounds, [&] { return seconds([&] { terrain.build_mesh(); }); },
            [&] { return seconds([&] { plainBytes = plain_mesh(plain.h, normals); }); });
        const auto ours = gm::detail::vertex_buffer_bytes(terrain.VertexBuffer);
        const bool same =
            ours.size() == plainBytes.size() && std::memcmp(ours.data(), plainBytes.data(), ours.size()) == 0;
        // the same answers too, at the first points
        double worst = 0;
        for (int k = 0; k < 1000; ++k) {
            worst = std::max(worst, std::fabs(*plain.height(xs[k], ys[k]) - *terrain.get_height(xs[k], ys[k])));
            worst = std::max(worst, std::fabs(plain.normal(xs[k], ys[k])->X - terrain.get_normal(xs[k], ys[k])->X));
        }

        std::printf("terrain %d x %d, %d points, %d rounds\n", size, size, points, rounds);
        report("queries", queries, query_goal);
        report("mesh", mesh, mesh_goal);
        std::printf("mesh bytes %s; largest query difference %.3g (%g)\n", same ? "equal" : "DIFFER", worst, sink * 0);
        terrain.destroy();
    }
    qirno_shutdown();
    gm::engine_shutdown();
    return 0;
}
