/*
 * Copies a file into a newly made one, which is removed again when a step fails.
 */
#include "tools/converter/file_copy.hpp"

#include "engine/core/replacing_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qirno_converter {

bool copy_to_new_file(const std::string& from, const std::string& to, unsigned mode) {
    // O_EXCL refuses a name already taken, so the unlink below only meets a file made here.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0)
        return false;
    // The mode given to open is cut by the umask; fchmod sets it exactly.
    bool ok = ::fchmod(out, mode & 07777) == 0 && gm::detail::copy_into(out, from) && ::fsync(out) == 0;
    ok = ::close(out) == 0 && ok;
    if (!ok)
        ::unlink(to.c_str());
    return ok;
}

} // namespace qirno_converter
