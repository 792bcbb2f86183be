// Loading a model file from disk: the file is read once, and the largest
// vertex block becomes its vertex buffer's storage without another copy, so a
// model costs about one read of its file.

#include "qirno/model/model.hpp"
#include "qirno/model/model_reader.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/model/byte_reader.hpp"

#include "engine/core/files.hpp"
#include "engine/gpu/vertex_buffer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// The whole file in one allocation; false when it cannot be read.
bool read_whole_file(const std::string& path, std::vector<std::uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        // a file that shrank since fstat reads as far as it goes; one that
        // grew is read as it was, which the reader then judges
        while (ok && done < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                ok = got == 0;
                bytes.resize(done);
                break;
            }
            done += static_cast<std::size_t>(got);
        }
    }
    ::close(fd);
    return ok;
}

// Copies every block but the largest, then moves that one to the front of
// the file's bytes and hands them over as its storage. The storage keeps the
// file's size as capacity, so only a block of at least half the file takes it.
std::vector<gm::UniqueVertexBuffer> take_vertices(std::vector<std::uint8_t>& file,
                                                  const std::vector<qirno::detail::VertexBlock>& blocks) {
    std::size_t largest = blocks.size();
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i].size() > 0 && (largest == blocks.size() || blocks[i].size() > blocks[largest].size()))
            largest = i;
    if (largest != blocks.size() && blocks[largest].size() * 2 < file.size())
        largest = blocks.size();

    std::vector<gm::UniqueVertexBuffer> made(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (i != largest && blocks[i].size() > 0)
            made[i].reset(gm::detail::vertex_buffer_create_from_bytes(
                std::span<const std::uint8_t>(file.data() + blocks[i].offset, blocks[i].size()), blocks[i].format));
    if (largest != blocks.size()) {
        const auto& block = blocks[largest];
        std::memmove(file.data(), file.data() + block.offset, block.size());
        file.resize(block.size());
        made[largest].reset(gm::detail::vertex_buffer_create_from_bytes(std::move(file), block.format));
    }
    return made;
}

} // namespace

QIRNO_Resource& QIRNO_Model::from_file(const std::string& file, const std::optional<std::string>& sha1) {
    // a digest is checked on the bytes read, which the resource's load does
    if (sha1)
        return QIRNO_Resource::from_file(file, sha1);
    Path = file;
    check_file(file);
    std::vector<std::uint8_t> bytes;
    if (!read_whole_file(gm::detail::resolve_path(file), bytes))
        throw QIRNO_Exception("File " + file + " could not be read!");
    qirno::detail::ByteReader reader(bytes.data(), bytes.size(), 0);
    qirno::detail::read_model_file(*this, reader, [&](const std::vector<qirno::detail::VertexBlock>& blocks) {
        return take_vertices(bytes, blocks);
    });
    return *this;
}
