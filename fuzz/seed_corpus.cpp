// Writes the model files of the model tests into a folder, as the fuzzer's
// starting corpus: fuzz_model_seeds <folder>

#include "qirno/model/model_fixtures.hpp"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    auto save = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return bool(out);
    };
    bool ok = save("legacy.qirno", qirno_test::canonical_model(0, true).bytes());
    for (int minor = 0; minor <= 4; ++minor)
        ok = save("minor" + std::to_string(minor) + ".qirno", qirno_test::canonical_model(minor).bytes()) && ok;
    return ok ? 0 : 1;
}
