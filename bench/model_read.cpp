// Reading a model of 20,000 vertices (about 1 MB), 100,000 (4.8 MB) and one
// million vertices (48 MB) from a buffer in memory, against memcpy of the same bytes,
// and from a file, against read(2) of the same file into fresh memory. Every
// side frees what it made inside the clock. Repetitions run interleaved;
// each ratio is the median of the repetitions' ratios. The reader moves each mesh's vertices in one
// block, so from memory it should run at no less than half the speed of the
// copy; from a file it reads the file once and moves the vertex block into
// the vertex buffer's storage, so it should reach 0.9 of read(2)'s speed.
//
//   ninja -C build/release bench_model_read && build/release/bench/bench_model_read
//
// Each read makes a new 48 MB vertex buffer. glibc hands blocks that large
// out as fresh mappings, so most of a read's time goes to the kernel faulting
// the new pages in; the copy into fresh memory pays the same. To compare the
// copying alone, let malloc reuse its memory:
//
//   export GLIBC_TUNABLES=glibc.malloc.mmap_threshold=268435456:glibc.malloc.trim_threshold=1073741824
//   build/release/bench/bench_model_read

#include "qirno/model/model.hpp"

#include "engine/core/buffer.hpp"

#include "bench/support/median_reporter.hpp"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t stride = 48; // position, normal, uv, tangent

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// One mesh of the default static format under one node.
std::vector<std::uint8_t> model_file(std::uint32_t vertex_count) {
    std::vector<std::uint8_t> out;
    for (char c : std::string("QIRNO")) out.push_back(static_cast<std::uint8_t>(c));
    out.insert(out.end(), {0, 3, 4});
    put_u32(out, 1);
    put_u32(out, 0);
    out.insert(out.end(), 24, 0);                    // bounding box
    out.insert(out.end(), {1, 1, 1, 0, 0, 1, 0, 0}); // format 39
    put_u32(out, 4);
    put_u32(out, vertex_count);
    const std::size_t start = out.size();
    out.resize(start + std::size_t(vertex_count) * stride);
    for (std::size_t i = start; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(i * 31);
    put_u32(out, 1);
    out.insert(out.end(), {'r', 0});
    out.insert(out.end(), 4 + 1, 0);
    const float identity[8] = {0, 0, 0, 1, 0, 0, 0, 0};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(identity);
    out.insert(out.end(), bytes, bytes + sizeof identity);
    put_u32(out, 1);
    put_u32(out, 0);
    put_u32(out, 0);
    put_u32(out, 0);
    put_u32(out, 1);
    out.insert(out.end(), {'m', 0});
    return out;
}

// the sizes, by the benchmarks' argument
constexpr std::uint32_t vertex_counts[] = {20'000, 100'000, 1'000'000};
constexpr int size_count = 3;
// the share of read(2)'s speed a load from a file reaches at least
constexpr double load_goal = 0.9;

const std::vector<std::uint8_t>& file(std::int64_t which) {
    static const std::vector<std::uint8_t> bytes[] = {model_file(vertex_counts[0]), model_file(vertex_counts[1]),
                                                      model_file(vertex_counts[2])};
    return bytes[which];
}

void BM_ModelRead(benchmark::State& state) {
    const auto& bytes = file(state.range(0));
    const gm::Buffer buffer = gm::buffer_create(static_cast<std::int64_t>(bytes.size()), gm::buffer_fixed, 1);
    std::memcpy(gm::buffer_get_address(buffer), bytes.data(), bytes.size());
    for (auto _ : state) {
        gm::buffer_seek(buffer, gm::buffer_seek_start, 0);
        auto model = std::make_shared<QIRNO_Model>();
        model->from_buffer(buffer);
        benchmark::DoNotOptimize(model->Meshes.data());
        model->destroy();
    }
    gm::buffer_delete(buffer);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}

// The copy into freshly allocated memory, as the reader's vertex buffer is.
void BM_MemcpyFresh(benchmark::State& state) {
    const auto& bytes = file(state.range(0));
    for (auto _ : state) {
        auto copy = std::unique_ptr<std::uint8_t[]>(new std::uint8_t[bytes.size()]);
        std::memcpy(copy.get(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}

// The copy into memory already touched: the upper bound.
void BM_MemcpyWarm(benchmark::State& state) {
    const auto& bytes = file(state.range(0));
    std::vector<std::uint8_t> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}

// The file in the page cache, as a game's models are after their first load.
std::string write_file(std::int64_t which) {
    const auto p = std::filesystem::temp_directory_path() /
                   ("bench_model_read_" + std::to_string(which) + "_" + std::to_string(::getpid()));
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file(which).data()), static_cast<std::streamsize>(file(which).size()));
    return p.string();
}

const std::string& file_path(std::int64_t which) {
    static const std::string paths[] = {write_file(0), write_file(1), write_file(2)};
    return paths[which];
}

void BM_ModelFromPath(benchmark::State& state) {
    const std::string& path = file_path(state.range(0));
    for (auto _ : state) {
        auto model = QIRNO_Model::from_path(path);
        benchmark::DoNotOptimize(model->Meshes.data());
        model->destroy();
        model = nullptr;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(file(state.range(0)).size()));
}

// open, read(2) of the whole file into freshly allocated memory, close.
void BM_ReadFresh(benchmark::State& state) {
    const std::string& path = file_path(state.range(0));
    const std::size_t size = file(state.range(0)).size();
    for (auto _ : state) {
        auto copy = std::unique_ptr<std::uint8_t[]>(new std::uint8_t[size]);
        const int fd = ::open(path.c_str(), O_RDONLY);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t got = ::read(fd, copy.get() + done, size - done);
            if (got <= 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        ::close(fd);
        benchmark::DoNotOptimize(copy.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}

// argument 0: 20,000 vertices, 1: 100,000, 2: one million
BENCHMARK(BM_ModelRead)->DenseRange(0, size_count - 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ModelFromPath)->DenseRange(0, size_count - 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadFresh)->DenseRange(0, size_count - 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyFresh)->DenseRange(0, size_count - 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyWarm)->DenseRange(0, size_count - 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the reader's speed as a share of each copy's after the usual table:
// the median over repetitions of the peer's time over ours.
class RatioReporter : public bench::MedianReporter {
public:
    // CPU time, the kernel's included (the copy from the page cache, the page
    // faults of fresh memory): on a busy machine the wall clock also counts
    // the time other work holds the core
    RatioReporter() : MedianReporter(1.0, true) {}

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (int which = 0; which < size_count; ++which) {
            const auto name = [&](const char* function) { return std::string(function) + "/" + std::to_string(which); };
            std::printf("%u vertices (%.2f MB):\n", vertex_counts[which], double(file(which).size()) / 1e6);
            if (const double ratio = median_ratio(name("BM_MemcpyFresh"), name("BM_ModelRead")); ratio > 0)
                std::printf("  model read speed / BM_MemcpyFresh speed: %.2f (goal >= 0.5)%s\n", ratio,
                            ratio >= 0.5 ? "" : "  missed");
            // into memory touched already: the bound no fresh block reaches, shown without a goal
            if (const double ratio = median_ratio(name("BM_MemcpyWarm"), name("BM_ModelRead")); ratio > 0)
                std::printf("  model read speed / BM_MemcpyWarm speed: %.2f (the bound, no goal)\n", ratio);
            if (const double ratio = median_ratio(name("BM_ReadFresh"), name("BM_ModelFromPath")); ratio > 0)
                std::printf("  model load speed / BM_ReadFresh speed: %.2f (%s over the repetitions; goal >= %.1f)%s\n",
                            ratio, ratio_spread(name("BM_ReadFresh"), name("BM_ModelFromPath")).c_str(), load_goal,
                            ratio >= load_goal ? "" : "  missed");
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    const int status = bench::run_interleaved(argc, argv, reporter);
    for (int which = 0; which < size_count; ++which) std::remove(file_path(which).c_str());
    return status;
}
