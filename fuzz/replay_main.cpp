// A short, repeatable run of a fuzz target's checks without libFuzzer, for
// ctest in every build: each file of the seed folder as it is, then a number
// of mutants of them (bytes flipped, cut, repeated, or words of a libFuzzer
// dictionary put in) from a fixed seed, so that a failure found here is found
// again on the next run.
//   <program> <seed folder> [dictionary] [rounds]
// The target's checks abort on a fault; the mutant that made them abort is
// written to stderr first, in hexadecimal.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The quoted words of a libFuzzer dictionary, with its \\, \" and \xNN escapes.
std::vector<Bytes> read_dictionary(const std::filesystem::path& path) {
    std::vector<Bytes> words;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const auto open = line.find('"'), close = line.rfind('"');
        if (open == std::string::npos || close <= open || line[0] == '#')
            continue;
        Bytes word;
        for (std::size_t i = open + 1; i < close; ++i) {
            if (line[i] == '\\' && i + 1 < close && line[i + 1] == 'x' && i + 3 < close) {
                word.push_back(static_cast<std::uint8_t>(std::stoi(line.substr(i + 2, 2), nullptr, 16)));
                i += 3;
            } else if (line[i] == '\\' && i + 1 < close) {
                word.push_back(static_cast<std::uint8_t>(line[++i]));
            } else {
                word.push_back(static_cast<std::uint8_t>(line[i]));
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

class Mutator {
public:
    explicit Mutator(std::vector<Bytes> words) : words_(std::move(words)) {}

    Bytes mutate(Bytes bytes) {
        const int steps = 1 + below(4);
        for (int s = 0; s < steps; ++s) {
            const std::size_t at = bytes.empty() ? 0 : below(bytes.size() + 1);
            switch (below(words_.empty() ? 4 : 5)) {
            case 0: // flip a bit
                if (!bytes.empty())
                    bytes[std::min(at, bytes.size() - 1)] ^= static_cast<std::uint8_t>(1u << below(8));
                break;
            case 1: // a random byte in place
                if (!bytes.empty())
                    bytes[std::min(at, bytes.size() - 1)] = static_cast<std::uint8_t>(below(256));
                break;
            case 2: // cut a run
                bytes.erase(bytes.begin() + at, bytes.begin() + std::min(bytes.size(), at + below(16)));
                break;
            case 3: { // repeat a run
                const std::size_t end = std::min(bytes.size(), at + below(32));
                const Bytes run(bytes.begin() + at, bytes.begin() + end);
                bytes.insert(bytes.begin() + at, run.begin(), run.end());
                break;
            }
            default: { // a dictionary word
                const Bytes& word = words_[below(words_.size())];
                bytes.insert(bytes.begin() + at, word.begin(), word.end());
            }
            }
        }
        return bytes;
    }

private:
    // mt19937's output is the same everywhere; the standard distributions' is not
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(random_() % n); }

    std::mt19937 random_{20261227};
    std::vector<Bytes> words_;
};

// The input under test, for the abort handler.
const Bytes* current = nullptr;

extern "C" void print_current(int) {
    static const char digits[] = "0123456789abcdef";
    char pair[2];
    (void)!::write(2, "failing input: ", 15);
    for (std::size_t i = 0; current && i < current->size(); ++i) {
        pair[0] = digits[(*current)[i] >> 4];
        pair[1] = digits[(*current)[i] & 15];
        (void)!::write(2, pair, 2);
    }
    (void)!::write(2, "\n", 1);
    std::signal(SIGABRT, SIG_DFL);
}

void run(const Bytes& input) {
    current = &input;
    LLVMFuzzerTestOneInput(input.data(), input.size());
    current = nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <seed folder> [dictionary] [rounds]\n", argv[0]);
        return 2;
    }
    std::vector<std::filesystem::path> paths;
    for (const auto& file : std::filesystem::directory_iterator(argv[1]))
        if (file.is_regular_file())
            paths.push_back(file.path());
    std::sort(paths.begin(), paths.end());
    std::vector<Bytes> seeds;
    for (const auto& path : paths) seeds.push_back(read_file(path));
    if (seeds.empty()) {
        std::fprintf(stderr, "no seeds in %s\n", argv[1]);
        return 2;
    }
    Mutator mutator(argc > 2 ? read_dictionary(argv[2]) : std::vector<Bytes>{});
    const long rounds = argc > 3 ? std::atol(argv[3]) : 2000;

    std::signal(SIGABRT, print_current);
    for (const Bytes& seed : seeds) run(seed);
    std::mt19937 pick(7);
    for (long r = 0; r < rounds; ++r) {
        run(mutator.mutate(seeds[pick() % seeds.size()]));
    }
    std::printf("%zu seeds and %ld mutants passed\n", seeds.size(), rounds);
    return 0;
}
