// Reading a model of one million vertices from a buffer in memory, against
// memcpy of the same bytes, and from a file, against read(2) of the same
// file into fresh memory. The reader moves each mesh's vertices in one
// block, so from memory it should run at no less than half the speed of the
// copy; from a file it reads the file once and moves the vertex block into
// the vertex buffer's storage, so it should reach 0.8 of read(2)'s speed.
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

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t vertex_count = 1'000'000;
constexpr std::uint32_t stride = 48; // position, normal, uv, tangent

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// One mesh of the default static format under one node.
std::vector<std::uint8_t> model_file() {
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

const std::vector<std::uint8_t>& file() {
    static const auto bytes = model_file();
    return bytes;
}

void BM_ModelRead(benchmark::State& state) {
    const auto& bytes = file();
    const gm::Buffer buffer = gm::buffer_create(static_cast<std::int64_t>(bytes.size()), gm::buffer_fixed, 1);
    std::memcpy(gm::buffer_get_address(buffer), bytes.data(), bytes.size());
    for (auto _ : state) {
        gm::buffer_seek(buffer, gm::buffer_seek_start, 0);
        auto model = std::make_shared<QIRNO_Model>();
        model->from_buffer(buffer);
        benchmark::DoNotOptimize(model->Meshes.data());
        state.PauseTiming();
        model->destroy();
        state.ResumeTiming();
    }
    gm::buffer_delete(buffer);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}

// The copy into freshly allocated memory, as the reader's vertex buffer is.
void BM_MemcpyFresh(benchmark::State& state) {
    const auto& bytes = file();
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
    const auto& bytes = file();
    std::vector<std::uint8_t> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}

// The file in the page cache, as a game's models are after their first load.
const std::string& file_path() {
    static const std::string path = [] {
        const auto p = std::filesystem::temp_directory_path() / ("bench_model_read_" + std::to_string(::getpid()));
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file().data()), static_cast<std::streamsize>(file().size()));
        return p.string();
    }();
    return path;
}

void BM_ModelFromPath(benchmark::State& state) {
    const std::string& path = file_path();
    for (auto _ : state) {
        auto model = QIRNO_Model::from_path(path);
        benchmark::DoNotOptimize(model->Meshes.data());
        state.PauseTiming();
        model->destroy();
        model = nullptr;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file().size()));
}

// open, read(2) of the whole file into freshly allocated memory, close.
void BM_ReadFresh(benchmark::State& state) {
    const std::string& path = file_path();
    const std::size_t size = file().size();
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

BENCHMARK(BM_ModelRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ModelFromPath)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadFresh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyFresh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the reader's speed as a share of each copy's after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration)
                times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double read = time("BM_ModelRead");
        for (const char* peer : {"BM_MemcpyFresh", "BM_MemcpyWarm"}) {
            const double copy = time(peer);
            if (read > 0 && copy > 0)
                std::cout << "model read speed / " << peer << " speed: " << copy / read << " (goal >= 0.5)\n";
        }
        const double load = time("BM_ModelFromPath");
        const double plain = time("BM_ReadFresh");
        if (load > 0 && plain > 0)
            std::cout << "model load speed / BM_ReadFresh speed: " << plain / load << " (goal >= 0.8)\n";
    }

private:
    double time(const std::string& prefix) const {
        for (const auto& [name, t] : times_)
            if (name.rfind(prefix, 0) == 0)
                return t;
        return 0;
    }
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::remove(file_path().c_str());
    return 0;
}
