// Feeds arbitrary glTF and OBJ text (glTF when it starts with '{') to the
// converter library, which converts it in its converter program. Whatever
// the text does to the reader, the calling process goes on and gets a
// status the library names. A conversion the library calls a success must
// have written a model file that reads back and writes the same bytes, and
// animation files beside it that read back, write the same bytes and fit
// the model's node count.
//
// QIRNO_CONVERTER_TIME_LIMIT is 20 s unless set. Counts of every status go
// to the standard output when the run ends; with QIRNO_FUZZ_CHILD_CRASHES
// naming a folder, each input that crashed or hung the program is kept
// there to be looked at (such an input is a status, not a finding).

#include "qirno/animation/animation.hpp"
#include "qirno/core/exception.hpp"
#include "qirno/importers/dll.hpp"
#include "qirno/model/model.hpp"

#include "engine/core/buffer.hpp"
#include "engine/platform/external.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// statuses 0 to 7: success, then the library's failures
std::array<long, 8> gCounts{};
gm::ExternalFunction gConvert;
std::string gFolder;

std::vector<std::uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> written(QIRNO_Resource& resource) {
    const gm::UniqueBuffer buffer(gm::buffer_create(1, gm::buffer_grow, 1));
    resource.to_buffer(buffer.get());
    const auto bytes = gm::buffer_get_bytes(buffer.get());
    return {bytes.begin(), bytes.begin() + gm::buffer_tell(buffer.get())};
}

void report() {
    const char* names[] = {"success", "1", "unreadable", "failed", "unwritable", "crashed", "timed out", "not started"};
    std::printf("converter statuses:");
    for (std::size_t s = 0; s < gCounts.size(); ++s) std::printf(" %s %ld;", names[s], gCounts[s]);
    std::printf("\n");
    std::fflush(stdout);
}

void keep_child_crash(const std::uint8_t* data, std::size_t size, const std::string& extension, long number) {
    const char* folder = std::getenv("QIRNO_FUZZ_CHILD_CRASHES");
    if (folder == nullptr)
        return;
    std::ofstream(std::string(folder) + "/input-" + std::to_string(number) + extension, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("QIRNO_CONVERTER_TIME_LIMIT", "20", 0);
    const std::string library = qirno::detail::qirno_dll_resolve(qirno::detail::qirno_dll_default_path());
    gConvert =
        gm::external_define(library, "qirno_dll_convert", gm::dll_cdecl, gm::ty_real, {gm::ty_string, gm::ty_string});
    if (gConvert.is_none()) {
        std::fprintf(stderr, "cannot use %s: %s\n", library.c_str(), gConvert.error.c_str());
        std::abort();
    }
    char pattern[] = "/tmp/qirno-converter-fuzz-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        std::abort();
    gFolder = pattern;
    std::atexit([] {
        report();
        std::error_code error;
        fs::remove_all(gFolder, error);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t first = 0;
    while (first < size && (data[first] == ' ' || data[first] == '\n' || data[first] == '\t')) ++first;
    const std::string extension = first < size && data[first] == '{' ? ".gltf" : ".obj";
    const std::string input = gFolder + "/in" + extension;
    const std::string output = gFolder + "/out.qirno";
    for (const auto& entry : fs::directory_iterator(gFolder)) fs::remove(entry.path());
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));

    const double status = gm::external_call(gConvert, {input, output});
    const auto code = std::size_t(status);
    if (!(status >= 0 && status < double(gCounts.size())) || double(code) != status || code == 1 || code == 7) {
        std::fprintf(stderr, "the converter library answered %g\n", status);
        std::abort();
    }
    ++gCounts[code];
    if (code == 5 || code == 6)
        keep_child_crash(data, size, extension, gCounts[5] + gCounts[6]);
    if (code != 0)
        return 0;

    // what the library calls a success reads back as it was written
    const auto model = QIRNO_Model::from_path(output);
    if (!model->IsLoaded || written(*model) != file_bytes(output))
        std::abort();
    for (const auto& entry : fs::directory_iterator(gFolder)) {
        if (entry.path().extension() != ".qianim")
            continue;
        const auto animation = QIRNO_Animation::from_path(entry.path().string());
        if (!animation->IsLoaded || animation->model_node_count() != double(model->NodeCount) ||
            written(*animation) != file_bytes(entry.path().string()))
            std::abort();
        animation->destroy();
    }
    model->destroy();
    return 0;
}
