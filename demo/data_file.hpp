#pragma once

// The game names its files as the data folder's "Data/...", whatever the
// folder the run reads is called ($QIRNO_DATA_DIR or Data/ beside the
// program, gm::data_directory()).

#include <string>

namespace demo {

// The file that a game path "Data/..." names, in the run's data folder, as
// an absolute path; any other path is returned as it is.
std::string data_file(const std::string& path);

} // namespace demo
