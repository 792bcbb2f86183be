// Loading a model file from disk: the file is read once, front to back, and
// each mesh's vertices go from the file straight into the storage of its
// vertex buffer, so a model costs about one read of its file.

#include "qirno/model/model.hpp"
#include "qirno/model/model_reader.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/model/byte_reader.hpp"

#include "engine/core/files.hpp"
#include "engine/core/regular_file.hpp"
#include "engine/gpu/vertex_buffer.hpp"

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// An open file, read from the start. The size is the one fstat gave: a file
// that shrinks meanwhile ends early, which the reader reports as cut short.
// The open itself tells a missing file (no such path, or no regular file
// there) from one that cannot be read, so no look-up goes before it; it does
// not wait on a FIFO, which is no regular file.
class FileSource : public qirno::detail::ByteSource {
public:
    explicit FileSource(const std::string& path) : file_(path) {}

    bool is_open() const { return file_.is_open(); }
    // Whether the open failed because there is no regular file at the path.
    bool missing() const {
        return file_.fault() == gm::detail::ReadFault::missing || file_.fault() == gm::detail::ReadFault::not_regular;
    }
    std::size_t size() const { return static_cast<std::size_t>(file_.size()); }

    std::size_t read(std::uint8_t* out, std::size_t count) override {
        const std::ptrdiff_t got = file_.read(out, count);
        if (got < 0)
            throw QIRNO_Exception("Reading the model file failed: " + std::string(std::strerror(errno)) + "!");
        return static_cast<std::size_t>(got);
    }

private:
    gm::detail::RegularFile file_;
};

// The blocks' bytes, read already, become their vertex buffers' storage.
std::vector<gm::UniqueVertexBuffer> take_vertices(std::vector<qirno::detail::VertexBlock>& blocks) {
    std::vector<gm::UniqueVertexBuffer> made(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i].size() > 0)
            made[i].reset(gm::detail::vertex_buffer_create_from_bytes(std::move(blocks[i].bytes), blocks[i].format));
    return made;
}

} // namespace

QIRNO_Resource& QIRNO_Model::from_file(const std::string& file, const std::optional<std::string>& sha1) {
    // a digest is checked on the bytes read, which the resource's load does
    if (sha1)
        return QIRNO_Resource::from_file(file, sha1);
    Path = file;
    FileSource source(gm::detail::resolve_path(file));
    if (source.missing())
        throw QIRNO_Exception("File " + file + " does not exist!");
    if (!source.is_open())
        throw QIRNO_Exception("File " + file + " could not be read!");
    qirno::detail::ByteReader reader(source, source.size());
    qirno::detail::read_model_file(*this, reader, take_vertices);
    return *this;
}
