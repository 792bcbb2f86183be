// The library's quaternion, dual-quaternion and matrix work side by side with
// glm's double-precision types on the same inputs, in one process. Each pair
// runs one batch of batch_size operations per iteration over the same random
// data; at the end a table gives both times per operation and their ratio
// (qirno / glm, below 1 is faster) against the goal for that pair. The
// repetitions of both sides run interleaved in a random order, and the ratio
// is the median of the repetitions' ratios.
//
// glm stores matrices by column and multiplies column vectors, so an
// engine-layout array read into a glm::dmat4 is the transpose of its matrix:
// our A.Mul(B) is glm's B * A, and our a.Mul(b) of dual quaternions is glm's
// b * a.

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/dual_quaternion.hpp>

#include "qirno/math/dual_quaternion.hpp"
#include "qirno/math/matrix.hpp"
#include "qirno/math/quaternion.hpp"
#include "qirno/math/vec3.hpp"

#include "bench/support/instruction_count.hpp"
#include "bench/support/median_reporter.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// One batch: the bone count the animation player has room for.
constexpr int batch_size = 128;

struct Inputs {
    std::vector<QIRNO_Quaternion> quats;
    std::vector<QIRNO_DualQuaternion> duals;
    std::vector<QIRNO_Matrix> matrices;
    std::vector<QIRNO_Vec3> points;
    std::vector<double> factors;
    // the dual quaternions as flat arrays, 8 reals each, as the player keeps them
    std::vector<double> flatA;
    std::vector<double> flatB;

    std::vector<glm::dquat> gQuats;
    std::vector<glm::tdualquat<double>> gDuals;
    std::vector<glm::dmat4> gMatrices;
    std::vector<glm::dvec3> gPoints;
};

glm::dquat to_glm(const QIRNO_Quaternion& q) { return glm::dquat(q.W, q.X, q.Y, q.Z); }

const Inputs& inputs() {
    static const Inputs in = [] {
        Inputs in;
        std::mt19937 rng(42);
        std::uniform_real_distribution<double> d(-1, 1);
        for (int k = 0; k < 2 * batch_size; ++k) {
            QIRNO_Quaternion q(d(rng), d(rng), d(rng), d(rng));
            q = q.Normalize();
            in.quats.push_back(q);
            in.gQuats.push_back(to_glm(q));
            const QIRNO_Vec3 t(d(rng) * 10, d(rng) * 10, d(rng) * 10);
            const QIRNO_DualQuaternion dq = QIRNO_DualQuaternion().FromTranslationRotation(t, q);
            in.duals.push_back(dq);
            in.gDuals.emplace_back(to_glm(dq.Real), to_glm(dq.Dual));
            dq.ToArray(k < batch_size ? in.flatA : in.flatB, 8.0 * (k % batch_size));
            QIRNO_Matrix m = QIRNO_Matrix().Scale(1 + d(rng) * 0.5, 1 + d(rng) * 0.5, 1).RotateQuat(q).Translate(t);
            in.matrices.push_back(m);
            in.gMatrices.push_back(glm::make_mat4(m.Raw.data()));
            in.points.emplace_back(d(rng) * 5, d(rng) * 5, d(rng) * 5);
            in.gPoints.emplace_back(in.points.back().X, in.points.back().Y, in.points.back().Z);
            in.factors.push_back((d(rng) + 1) / 2);
        }
        return in;
    }();
    return in;
}

// One batch: op(inputs, k) for every k, into an output array kept live, so
// that each side of a pair does the same bookkeeping.
template <auto op, class Out>
[[gnu::always_inline]] inline void one_batch(const Inputs& in, std::vector<Out>& out) {
    for (std::size_t k = 0; k < batch_size; ++k) {
        out[k] = op(in, k);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
}

// A side of a pair: its operation timed, a batch per iteration, or counted
// over counted_batches batches (--count, under callgrind).
constexpr int counted_batches = 100;

template <auto op>
void timed(benchmark::State& state) {
    using Out = decltype(op(inputs(), 0));
    const Inputs& in = inputs();
    std::vector<Out> out(batch_size);
    for (auto _ : state) {
        one_batch<op>(in, out);
    }
}

template <auto op>
void counted() {
    using Out = decltype(op(inputs(), 0));
    const Inputs& in = inputs();
    std::vector<Out> out(batch_size);
    for (int b = 0; b < counted_batches; ++b) {
        one_batch<op>(in, out);
    }
}

// ---- the flat dual-quaternion product (every node and bone of every pose)

// Writes into a flat array of its own, held as the batches' output is.
template <int batches>
void flat_products(benchmark::State* state) {
    const Inputs& in = inputs();
    std::vector<double> out(8 * batch_size);
    const auto batch = [&] {
        for (std::size_t k = 0; k < batch_size; ++k) {
            qirno::detail::qirno_dual_quaternion_array_multiply(in.flatA, 8 * k, in.flatB, 8 * k, out, 8 * k);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    };
    if (state != nullptr) {
        for (auto _ : *state) batch();
        return;
    }
    for (int b = 0; b < batches; ++b) batch();
}
void flat_product_timed(benchmark::State& state) { flat_products<0>(&state); }
void flat_product_counted() { flat_products<counted_batches>(nullptr); }

// ---- dual quaternion Mul

QIRNO_DualQuaternion dual_mul_qirno(const Inputs& in, std::size_t k) {
    return in.duals[k].Mul(in.duals[batch_size + k]);
}

// glm's dual-quaternion product: the peer of both the flat product and Mul.
glm::tdualquat<double> dual_mul_glm(const Inputs& in, std::size_t k) {
    return in.gDuals[batch_size + k] * in.gDuals[k];
}

// ---- quaternion Slerp (every particle of the quaternion mix modules)

QIRNO_Quaternion slerp_qirno(const Inputs& in, std::size_t k) {
    return in.quats[k].Slerp(in.quats[batch_size + k], in.factors[k]);
}

glm::dquat slerp_glm(const Inputs& in, std::size_t k) {
    return glm::slerp(in.gQuats[k], in.gQuats[batch_size + k], in.factors[k]);
}

// ---- Matrix.Mul of two matrices (through the engine's single precision)

QIRNO_Matrix matrix_mul_qirno(const Inputs& in, std::size_t k) {
    return in.matrices[k].Mul(in.matrices[batch_size + k]);
}

glm::dmat4 matrix_mul_glm(const Inputs& in, std::size_t k) { return in.gMatrices[batch_size + k] * in.gMatrices[k]; }

// The engine's product: both matrices rounded to floats, the product formed
// in floats and widened back, as the goal's peer.
glm::dmat4 matrix_mul_glm_float(const Inputs& in, std::size_t k) {
    return glm::dmat4(glm::mat4(in.gMatrices[batch_size + k]) * glm::mat4(in.gMatrices[k]));
}

// ---- Matrix.Inverse (the gizmo, per selected instance)

QIRNO_Matrix inverse_qirno(const Inputs& in, std::size_t k) { return in.matrices[k].Inverse(); }

glm::dmat4 inverse_glm(const Inputs& in, std::size_t k) { return glm::inverse(in.gMatrices[k]); }

// ---- Vec3.Transform of a point (through the engine's single precision)

QIRNO_Vec3 transform_qirno(const Inputs& in, std::size_t k) { return in.points[k].Transform(in.matrices[k].Raw); }

glm::dvec3 transform_glm(const Inputs& in, std::size_t k) {
    return glm::dvec3(in.gMatrices[k] * glm::dvec4(in.gPoints[k], 1.0));
}

// The same product as the engine's: the 16 elements and the point rounded
// to floats on every call, the sums formed in floats and widened back.
// This is the peer the goal is set against; the double product above stays
// beside it to show what the rounding costs.
glm::dvec3 transform_glm_float(const Inputs& in, std::size_t k) {
    return glm::dvec3(glm::mat4(in.gMatrices[k]) * glm::vec4(glm::vec3(in.gPoints[k]), 1.0f));
}

struct Pair {
    const char* name;
    void (*qirno)(benchmark::State&);
    void (*glm)(benchmark::State&);
    void (*countQirno)();
    void (*countGlm)();
    // the ratio qirno / glm we aim for
    double goal;
};

// Each pair has its own glm side, so that interleaving pairs repetitions of
// the two sides of one comparison; a goal of 0 prints the ratio only.
#define QIRNO_BENCH_SIDES(ours, theirs) timed<ours>, timed<theirs>, counted<ours>, counted<theirs>
const Pair pairs[] = {
    {"dual_quaternion_array_multiply", flat_product_timed, timed<dual_mul_glm>, flat_product_counted,
     counted<dual_mul_glm>, 1.0},
    {"DualQuaternion.Mul", QIRNO_BENCH_SIDES(dual_mul_qirno, dual_mul_glm), 1.0},
    {"Quaternion.Slerp", QIRNO_BENCH_SIDES(slerp_qirno, slerp_glm), 1.2},
    {"Matrix.Mul", QIRNO_BENCH_SIDES(matrix_mul_qirno, matrix_mul_glm_float), 1.0},
    {"Matrix.Mul_vs_double", QIRNO_BENCH_SIDES(matrix_mul_qirno, matrix_mul_glm), 0.0},
    {"Matrix.Inverse", QIRNO_BENCH_SIDES(inverse_qirno, inverse_glm), 1.0},
    {"Vec3.Transform", QIRNO_BENCH_SIDES(transform_qirno, transform_glm_float), 1.0},
    {"Vec3.Transform_vs_double", QIRNO_BENCH_SIDES(transform_qirno, transform_glm), 0.0},
};
#undef QIRNO_BENCH_SIDES

// The console output, then one line per pair: median nanoseconds per
// operation for each side and the median of their ratios.
class RatioReporter : public bench::MedianReporter {
public:
    RatioReporter() : MedianReporter(batch_size, true) {}

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-32s %12s %12s %8s %11s %6s\n", "per operation", "qirno ns", "glm ns", "ratio", "min-max",
                    "goal");
        for (const Pair& pair : pairs) {
            const std::string ours = std::string(pair.name) + "/qirno", theirs = std::string(pair.name) + "/glm";
            const double* a = nanoseconds(ours);
            const double* b = nanoseconds(theirs);
            if (a == nullptr || b == nullptr)
                continue;
            const double ratio = median_ratio(ours, theirs);
            const std::string spread = ratio_spread(ours, theirs);
            if (pair.goal == 0.0) {
                std::printf("%-32s %12.2f %12.2f %8.2f %11s %6s\n", pair.name, *a, *b, ratio, spread.c_str(), "-");
                continue;
            }
            std::printf("%-32s %12.2f %12.2f %8.2f %11s %6.2f%s\n", pair.name, *a, *b, ratio, spread.c_str(), pair.goal,
                        ratio <= pair.goal ? "" : "  missed");
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    if (bench::count_requested(argc, argv)) {
        inputs();
        for (const Pair& pair : pairs) {
            bench::count_instructions(std::string(pair.name) + "/qirno", counted_batches * batch_size, pair.countQirno);
            bench::count_instructions(std::string(pair.name) + "/glm", counted_batches * batch_size, pair.countGlm);
        }
        return 0;
    }
    for (const Pair& pair : pairs) {
        benchmark::RegisterBenchmark((std::string(pair.name) + "/qirno").c_str(), pair.qirno);
        benchmark::RegisterBenchmark((std::string(pair.name) + "/glm").c_str(), pair.glm);
    }
    inputs();
    RatioReporter reporter;
    return bench::run_interleaved(argc, argv, reporter);
}
