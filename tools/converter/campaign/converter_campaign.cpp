// A mutation campaign against the converter library: each source file
// listed (one path a line on the standard input) is copied into a folder of
// its own with the other files of its folder, some of its bytes changed at
// random from a fixed seed, and converted through the library as the game
// converts. Every file must come back with a status, and this process must
// live through them all, and each model the library calls converted must
// read back. The statuses, the slowest conversions and every file that
// crashed or hung the converter program are printed at the end.
//
//   qirno-converter-campaign <work folder> [seed] < list
//
// Exit code 0 when every file was given a status the library names and every
// converted model read back.

#include "qirno/core/exception.hpp"
#include "qirno/importers/dll.hpp"
#include "qirno/model/model.hpp"

#include "engine/platform/external.hpp"
#include "engine/core/program_main.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// the other files of a source's folder are copied only up to this much
constexpr std::uintmax_t sibling_bytes_max = 16u << 20;

const char* status_name(double status) {
    switch (int(status)) {
    case 0: return "success";
    case 2: return "unreadable";
    case 3: return "failed";
    case 4: return "unwritable";
    case 5: return "crashed";
    case 6: return "timed out";
    case 7: return "not started";
    default: return "unknown";
    }
}

std::vector<char> mutated(const std::string& path, std::uint64_t seed) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.empty())
        return bytes;
    std::mt19937_64 random(seed);
    // about one byte in five hundred, at least one and at most 64
    const std::size_t changes = std::clamp<std::size_t>(bytes.size() / 500, 1, 64);
    for (std::size_t k = 0; k < changes; ++k) {
        const std::size_t at = random() % bytes.size();
        bytes[at] = char(random() & 0xff);
    }
    return bytes;
}

void copy_siblings(const fs::path& source, const fs::path& folder) {
    std::uintmax_t total = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(source.parent_path(), error)) {
        if (!entry.is_regular_file() || entry.path() == source)
            continue;
        total += entry.file_size();
        if (total > sibling_bytes_max)
            return;
        fs::copy_file(entry.path(), folder / entry.path().filename(), fs::copy_options::overwrite_existing, error);
    }
}

int run(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: qirno-converter-campaign <work folder> [seed] < list\n");
        return 2;
    }
    const fs::path work = argv[1];
    const std::uint64_t seed = argc > 2 ? std::stoull(argv[2]) : 23;
    const std::string library = qirno::detail::qirno_dll_resolve(qirno::detail::qirno_dll_default_path());
    const auto convert =
        gm::external_define(library, "qirno_dll_convert", gm::dll_cdecl, gm::ty_real, {gm::ty_string, gm::ty_string});
    if (convert.is_none()) {
        std::fprintf(stderr, "cannot use %s: %s\n", library.c_str(), convert.error.c_str());
        return 2;
    }

    std::map<std::string, int> counts;
    std::vector<std::pair<double, std::string>> times;
    std::vector<std::string> stopped;
    bool allNamed = true;
    std::string line;
    std::size_t number = 0;
    while (std::getline(std::cin, line)) {
        if (line.empty())
            continue;
        const fs::path source = line;
        const fs::path folder = work / std::to_string(number);
        fs::remove_all(folder);
        fs::create_directories(folder);
        copy_siblings(source, folder);
        const fs::path input = folder / source.filename();
        const auto bytes = mutated(source.string(), seed * 1000003u + number);
        std::ofstream(input, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        ++number;

        const auto start = std::chrono::steady_clock::now();
        const double status = gm::external_call(convert, {input.string(), (folder / "out.qirno").string()});
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::string name = status_name(status);
        allNamed = allNamed && name != "unknown" && name != "not started";
        ++counts[name];
        if (status == 0) {
            try {
                QIRNO_Model::from_path((folder / "out.qirno").string())->destroy();
            } catch (const QIRNO_Exception& e) {
                allNamed = false;
                ++counts["converted but unreadable"];
                std::fprintf(stderr, "%s: the converted model does not read back: %s\n", line.c_str(),
                             e.Message.c_str());
            }
        }
        times.emplace_back(seconds, line);
        if (name == "crashed" || name == "timed out")
            stopped.push_back(name + ": " + line + " (as " + input.string() + ")");
        std::printf("%-10s %7.2f s  %s\n", name.c_str(), seconds, line.c_str());
        std::fflush(stdout);
        // the copies of a quiet file are not needed any more
        if (name != "crashed" && name != "timed out")
            fs::remove_all(folder);
    }

    std::printf("\n%zu files, seed %llu\n", number, static_cast<unsigned long long>(seed));
    for (const auto& [name, count] : counts) std::printf("  %-10s %d\n", name.c_str(), count);
    std::sort(times.rbegin(), times.rend());
    std::printf("slowest:\n");
    for (std::size_t k = 0; k < std::min<std::size_t>(5, times.size()); ++k)
        std::printf("  %7.2f s  %s\n", times[k].first, times[k].second.c_str());
    std::printf("crashed or hung the converter program (kept for a look):\n");
    for (const auto& s : stopped) std::printf("  %s\n", s.c_str());
    std::printf("this process lived through all %zu; every converted model %s\n", number,
                counts.count("converted but unreadable") ? "did NOT read back" : "read back");
    return allNamed ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    return gm::program_main("qirno-converter-campaign", [&] { return run(argc, argv); });
}
