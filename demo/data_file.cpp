/*
 * Swaps a leading "Data/" for the run's data folder: "Data/a/b.png" keeps "a/b.png", while
 * "data/b.png" comes back unchanged.
 */
#include "demo/data_file.hpp"

#include "engine/gm.hpp"

#include <filesystem>

namespace demo {

std::string data_file(const std::string& path) {
    const std::string prefix = "Data/";
    if (path.compare(0, prefix.size(), prefix) != 0)
        return path;
    return (std::filesystem::absolute(gm::data_directory()) / path.substr(prefix.size())).string();
}

} // namespace demo
