/*
 * Swaps the process-wide state the converter tests depend on: the QIRNO_DATA_DIR variable, the
 * reported operating system and the importers' own state. The constructor saves the old values
 * before changing them, and the destructor writes them back. Since the state is global, nested
 * scopes must end in the reverse order of their creation.
 */
#include "dll_fixtures.hpp"

#include "qirno/importers/dll.hpp"
#include "qirno/importers/importers_startup.hpp"

#include "engine/core/strings.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qirno_test {

DataDirScope::DataDirScope(bool ownFolder, std::optional<int> os) : oldOs_(gm::os_type()) {
    // Copied into a string because setenv may invalidate the pointer from getenv. An unset
    // variable leaves oldDataDir_ empty, and the destructor then unsets it again.
    if (const char* old = std::getenv("QIRNO_DATA_DIR"))
        oldDataDir_ = old;
    if (ownFolder)
        setenv("QIRNO_DATA_DIR", dir_.path().c_str(), 1);
    if (os)
        gm::set_os_type_for_tests(*os);
    // Comes last, so whatever the importers decide next is decided under the new folder and
    // system.
    qirno::detail::importers_shutdown();
}

DataDirScope::~DataDirScope() {
    if (oldDataDir_)
        setenv("QIRNO_DATA_DIR", oldDataDir_->c_str(), 1);
    else
        unsetenv("QIRNO_DATA_DIR");
    gm::set_os_type_for_tests(oldOs_);
    qirno::detail::importers_shutdown();
}

std::string DataDirScope::put(const std::string& relative, const std::string& contents) const {
    const std::filesystem::path path = std::filesystem::path(dir_.path()) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
    return path.string();
}

void DataDirScope::copy(const std::string& from, const std::string& relative) const {
    const std::filesystem::path path = std::filesystem::path(dir_.path()) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::copy_file(from, path, std::filesystem::copy_options::overwrite_existing);
}

// The options outlive the instance that sets them, so a local one is enough.
void reset_converter_options() {
    QIRNO_DLL dll;
    dll.set_disable_bone(0).set_disable_color(1).set_disable_normal(0).set_flip_normal(0).set_gen_normal(1);
    dll.set_disable_tangent(0).set_disable_uv(0).set_disable_uv2(1).set_flip_uv_horizontally(0);
    dll.set_flip_uv_vertically(0).set_invert_winding(0).set_left_handed(0).set_optimize_nodes(0);
    dll.set_optimize_meshes(0).set_optimize_materials(0).set_optimize_animations(0).set_sampling_rate(30);
}

} // namespace qirno_test
