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
// Two more columns per operation, outside the goal: the same plain loop over
// a row-major vector (the layout a grid of 32 columns would have row by row),
// and the grid function on a grid kept as Values (one cell holds a string),
// the form every grid had before grids of reals.
//
// The sides are timed in alternating rounds of calls_per_round calls each (which side
// goes first alternates too), so that both meet the same machine; the ratio
// is the median of the rounds' ratios, far steadier on a busy machine than
// the ratio of two medians taken minutes apart.
//
//   bench_grid_regions [rounds]       (default 21)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "engine/core/ds.hpp"
#include "engine/engine_shutdown.hpp"

namespace {

constexpr int grid_columns = 32;
constexpr int grid_rows = 100000;
constexpr double ratio_goal = 1.2;

const char* const operation_names[] = {"add", "multiply", "copy", "mean"};

// Both sides start from the same cells: 0.001 * (x + y).
double start_value(int x, int y) { return 0.001 * (x + y); }

// The grids for one run; `boxed` puts a string in a cell no operation reads.
struct Grids {
    gm::DsGrid particles, compute;
    explicit Grids(bool boxed) {
        particles = gm::ds_grid_create(grid_columns, grid_rows);
        compute = gm::ds_grid_create(4, grid_rows);
        for (int x = 0; x < grid_columns; ++x)
            for (int y = 0; y < grid_rows; ++y) gm::ds_grid_set(particles, x, y, gm::Value(start_value(x, y)));
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < grid_rows; ++y) gm::ds_grid_set(compute, x, y, gm::Value(start_value(x, y)));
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

// One call of operation `op` on the grids; `i` counts the calls.
void grid_call(Grids& g, int op, long i) {
    switch (op) {
    case 0: gm::ds_grid_add_region(g.particles, 5, 0, 7, grid_rows - 1, gm::Value(amount(i))); break;
    case 1: gm::ds_grid_multiply_region(g.particles, 0, 0, 2, grid_rows - 1, gm::Value(factor(i))); break;
    case 2: gm::ds_grid_set_grid_region(g.particles, g.compute, 0, 0, 2, grid_rows - 1, 8, 0); break;
    case 3: sink += gm::ds_grid_get_mean(g.particles, 4, 0, 4, grid_rows - 1); break;
    }
}

// The plain loops. Column-major: cell (x, y) at x * rows + y; row-major: at
// y * columns + x. The layout is a template argument, so each loop is as
// plain as it would be written by hand.
template <bool ColumnMajor>
std::size_t at(int x, int y, int columns) {
    return ColumnMajor ? std::size_t(x) * grid_rows + y : std::size_t(y) * columns + x;
}

template <bool ColumnMajor>
struct Plain {
    std::vector<double> particles, compute;
    Plain() {
        particles.resize(std::size_t(grid_columns) * grid_rows);
        compute.resize(std::size_t(4) * grid_rows);
        for (int x = 0; x < grid_columns; ++x)
            for (int y = 0; y < grid_rows; ++y) particles[at<ColumnMajor>(x, y, grid_columns)] = start_value(x, y);
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < grid_rows; ++y) compute[at<ColumnMajor>(x, y, 4)] = start_value(x, y);
    }
};

// The same call as a plain loop.
template <bool ColumnMajor>
void plain_call(Plain<ColumnMajor>& p, int op, long i) {
    double* cells = p.particles.data();
    const double* compute = p.compute.data();
    switch (op) {
    case 0: {
        const double v = amount(i);
        for (int x = 5; x <= 7; ++x)
            for (int y = 0; y < grid_rows; ++y) cells[at<ColumnMajor>(x, y, grid_columns)] += v;
        break;
    }
    case 1: {
        const double v = factor(i);
        for (int x = 0; x <= 2; ++x)
            for (int y = 0; y < grid_rows; ++y) cells[at<ColumnMajor>(x, y, grid_columns)] *= v;
        break;
    }
    case 2:
        for (int x = 0; x <= 2; ++x)
            for (int y = 0; y < grid_rows; ++y)
                cells[at<ColumnMajor>(x + 8, y, grid_columns)] = compute[at<ColumnMajor>(x, y, 4)];
        break;
    case 3: {
        double sum = 0.0;
        for (int y = 0; y < grid_rows; ++y) sum += cells[at<ColumnMajor>(4, y, grid_columns)];
        sink += sum / grid_rows;
        break;
    }
    }
}

constexpr int calls_per_round = 50;

// CPU seconds of this thread: time the scheduler gives to other work on a
// busy machine stays out of both sides.
double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// CPU seconds a call over calls_per_round calls of `call(i)`.
template <class F>
double seconds_a_call(F&& call, long& i) {
    const double start = thread_seconds();
    for (int k = 0; k < calls_per_round; ++k) {
        call(i++);
        benchmark::ClobberMemory();
    }
    return (thread_seconds() - start) / calls_per_round;
}

// The cells of a grid and of a plain vector of the same calls, compared to
// the bit (the cell holding the string aside): the number that differ.
template <bool ColumnMajor>
long differing_cells(const Grids& g, const Plain<ColumnMajor>& p) {
    long differ = 0;
    for (int x = 0; x < grid_columns; ++x)
        for (int y = 0; y < grid_rows; ++y) {
            const gm::Value cell = gm::ds_grid_get(g.particles, x, y);
            if (cell.is_real())
                differ += cell.as_real() != p.particles[at<ColumnMajor>(x, y, grid_columns)];
        }
    return differ;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    Grids grid(false), values(true);
    Plain<true> columns;
    Plain<false> rows;
    // let the plain cells escape, so that ClobberMemory keeps every call's
    // writes (memory nothing else can see would let the compiler merge calls)
    for (double* cells : {columns.particles.data(), columns.compute.data(), rows.particles.data(), rows.compute.data()})
        benchmark::DoNotOptimize(cells);

    std::printf("%d rounds of %d calls a side; CPU microseconds a call (medians)\n\n", rounds, calls_per_round);
    std::printf("%-10s %10s %12s %8s %6s   %14s %14s\n", "operation", "grid", "plain loop", "ratio", "goal",
                "plain row-maj", "grid of Values");
    for (int op = 0; op < 4; ++op) {
        std::vector<double> ours, peer, ratios, rowMajor, boxed;
        long iOurs = 0, iPeer = 0, iRows = 0, iBoxed = 0;
        auto timeOurs = [&] { return seconds_a_call([&](long i) { grid_call(grid, op, i); }, iOurs); };
        auto timePeer = [&] { return seconds_a_call([&](long i) { plain_call(columns, op, i); }, iPeer); };
        for (int r = 0; r < rounds + 1; ++r) {
            double a = 0.0, b = 0.0;
            if (r % 2) {
                b = timePeer();
                a = timeOurs();
            } else {
                a = timeOurs();
                b = timePeer();
            }
            if (r == 0)
                continue; // warm-up
            ours.push_back(a);
            peer.push_back(b);
            ratios.push_back(a / b);
        }
        // the two informative sides, a few rounds each (the grid of Values is slow)
        for (int r = 0; r < 3; ++r) {
            rowMajor.push_back(seconds_a_call([&](long i) { plain_call(rows, op, i); }, iRows));
            boxed.push_back(seconds_a_call([&](long i) { grid_call(values, op, i); }, iBoxed));
        }
        const double ratio = median(ratios);
        std::printf("%-10s %10.1f %12.1f %8.2f %6.2f   %14.1f %14.1f%s\n", operation_names[op], median(ours) * 1e6,
                    median(peer) * 1e6, ratio, ratio_goal, median(rowMajor) * 1e6, median(boxed) * 1e6,
                    ratio <= ratio_goal ? "" : "  missed");
    }
    // each pair of sides made the same calls with the same arguments, so
    // they end with the same cells, and the same mean of the column read
    const long differ = differing_cells(grid, columns), differBoxed = differing_cells(values, rows);
    const double meanGrid = gm::ds_grid_get_mean(grid.particles, 4, 0, 4, grid_rows - 1);
    double meanPlain = 0.0;
    for (int y = 0; y < grid_rows; ++y) meanPlain += columns.particles[at<true>(4, y, grid_columns)];
    meanPlain /= grid_rows;
    std::printf("\ncells that differ: grid / plain loop %ld, grid of Values / plain row-major %ld; "
                "means %s\n",
                differ, differBoxed, meanGrid == meanPlain ? "the same" : "differ");
    benchmark::DoNotOptimize(sink);
    gm::engine_shutdown();
    return differ == 0 && differBoxed == 0 && meanGrid == meanPlain ? 0 : 1;
}
