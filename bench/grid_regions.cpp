// Whole-region grid operations against plain loops over std::vector<double>.
//
// A particle grid: 32 columns by 100,000 rows. Each pair runs one operation
// per iteration through the engine's grid functions and through a plain loop
// over a flat column-major std::vector<double> of the same size doing the
// same work:
//   add       ds_grid_add_region over columns 5-7, every row
//   multiply  ds_grid_multiply_region over columns 0-2, every row
//   copy      ds_grid_set_grid_region of columns 0-2 of a 4-column grid
//             onto columns 8-10
//   mean      ds_grid_get_mean of column 4
// Two more lines per operation, outside the goal: the same plain loop over a
// row-major vector (the layout a grid of 32 columns would have row by row),
// and the grid function on a grid kept as Values (one cell holds a string),
// the form every grid had before grids of reals.

#include "bench/support/median_reporter.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/ds.hpp"
#include "engine/engine_shutdown.hpp"

namespace {

constexpr int kColumns = 32;
constexpr int kRows = 100000;
constexpr double kGoal = 1.2;

const char* const kOps[] = {"add", "multiply", "copy", "mean"};

// Both sides start from the same cells: 0.001 * (x + y).
double start_value(int x, int y) { return 0.001 * (x + y); }

// The grids for one run; `boxed` puts a string in a cell no operation reads.
struct Grids {
    gm::DsGrid particles, compute;
    explicit Grids(bool boxed) {
        particles = gm::ds_grid_create(kColumns, kRows);
        compute = gm::ds_grid_create(4, kRows);
        for (int x = 0; x < kColumns; ++x)
            for (int y = 0; y < kRows; ++y) gm::ds_grid_set(particles, x, y, gm::Value(start_value(x, y)));
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < kRows; ++y) gm::ds_grid_set(compute, x, y, gm::Value(start_value(x, y)));
        if (boxed)
            gm::ds_grid_set(particles, 31, 0, gm::Value("boxed"));
    }
    ~Grids() {
        gm::ds_grid_destroy(particles);
        gm::ds_grid_destroy(compute);
    }
};

// Alternate a factor and its inverse (and an amount and its negative), so the
// cells neither drift toward zero nor grow.
double factor(long i) { return i % 2 ? 0.5 : 2.0; }
double amount(long i) { return i % 2 ? -0.25 : 0.25; }

double sink = 0.0;

void ours(benchmark::State& state, int op, bool boxed) {
    Grids g(boxed);
    long i = 0;
    for (auto _ : state) {
        switch (op) {
        case 0: gm::ds_grid_add_region(g.particles, 5, 0, 7, kRows - 1, gm::Value(amount(i))); break;
        case 1: gm::ds_grid_multiply_region(g.particles, 0, 0, 2, kRows - 1, gm::Value(factor(i))); break;
        case 2: gm::ds_grid_set_grid_region(g.particles, g.compute, 0, 0, 2, kRows - 1, 8, 0); break;
        case 3: sink += gm::ds_grid_get_mean(g.particles, 4, 0, 4, kRows - 1); break;
        }
        ++i;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(sink);
}

// The plain loops. Column-major: cell (x, y) at x * rows + y; row-major: at
// y * columns + x. The layout is a template argument, so each loop is as
// plain as it would be written by hand.
template <bool ColumnMajor>
std::size_t at(int x, int y, int columns) {
    return ColumnMajor ? std::size_t(x) * kRows + y : std::size_t(y) * columns + x;
}

template <bool ColumnMajor>
struct Plain {
    std::vector<double> particles, compute;
    Plain() {
        particles.resize(std::size_t(kColumns) * kRows);
        compute.resize(std::size_t(4) * kRows);
        for (int x = 0; x < kColumns; ++x)
            for (int y = 0; y < kRows; ++y) particles[at<ColumnMajor>(x, y, kColumns)] = start_value(x, y);
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < kRows; ++y) compute[at<ColumnMajor>(x, y, 4)] = start_value(x, y);
    }
};

template <bool ColumnMajor>
void plain(benchmark::State& state, int op) {
    Plain<ColumnMajor> p;
    double* cells = p.particles.data();
    const double* compute = p.compute.data();
    // let the cells escape, so that ClobberMemory keeps every round's writes
    // (memory nothing else can see would let the compiler merge rounds)
    benchmark::DoNotOptimize(cells);
    benchmark::DoNotOptimize(compute);
    long i = 0;
    for (auto _ : state) {
        switch (op) {
        case 0: {
            const double v = amount(i);
            for (int x = 5; x <= 7; ++x)
                for (int y = 0; y < kRows; ++y) cells[at<ColumnMajor>(x, y, kColumns)] += v;
            break;
        }
        case 1: {
            const double v = factor(i);
            for (int x = 0; x <= 2; ++x)
                for (int y = 0; y < kRows; ++y) cells[at<ColumnMajor>(x, y, kColumns)] *= v;
            break;
        }
        case 2:
            for (int x = 0; x <= 2; ++x)
                for (int y = 0; y < kRows; ++y)
                    cells[at<ColumnMajor>(x + 8, y, kColumns)] = compute[at<ColumnMajor>(x, y, 4)];
            break;
        case 3: {
            double sum = 0.0;
            for (int y = 0; y < kRows; ++y) sum += cells[at<ColumnMajor>(4, y, kColumns)];
            sink += sum / kRows;
            break;
        }
        }
        ++i;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(sink);
}

class RatioReporter : public bench::MedianReporter {
public:
    RatioReporter() : MedianReporter(1.0) {}

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-10s %12s %12s %8s %6s   %14s %14s\n", "us a call", "grid", "plain loop", "ratio", "goal",
                    "plain row-maj", "grid of Values");
        for (const char* op : kOps) {
            const std::string name(op);
            const double* grid = nanoseconds(name + "/grid");
            const double* loop = nanoseconds(name + "/plain_column_major");
            const double* rows = nanoseconds(name + "/plain_row_major");
            const double* values = nanoseconds(name + "/grid_of_values");
            if (grid == nullptr || loop == nullptr)
                continue;
            const double ratio = *grid / *loop;
            std::printf("%-10s %12.1f %12.1f %8.2f %6.2f   %14.1f %14.1f%s\n", op, *grid / 1e3, *loop / 1e3, ratio,
                        kGoal, rows ? *rows / 1e3 : 0.0, values ? *values / 1e3 : 0.0,
                        ratio <= kGoal ? "" : "  missed");
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    for (int op = 0; op < 4; ++op) {
        const std::string name = kOps[op];
        benchmark::RegisterBenchmark((name + "/grid").c_str(), ours, op, false);
        benchmark::RegisterBenchmark((name + "/plain_column_major").c_str(), plain<true>, op);
        benchmark::RegisterBenchmark((name + "/plain_row_major").c_str(), plain<false>, op);
        benchmark::RegisterBenchmark((name + "/grid_of_values").c_str(), ours, op, true);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    gm::engine_shutdown();
    return 0;
}
