// Feeds arbitrary bytes to the model reader and checks what a model file
// promises, not only that nothing crashes:
//  - a refused read leaves an already-loaded model exactly as it was;
//  - an accepted model written and read back is the same model (versions,
//    tree, names, meshes, vertices, bones, material slots);
//  - the writer never writes a file the reader refuses, also after the model
//    was changed in code the way callers change models;
//  - the same bytes streamed in small pieces, as a file is read, give the
//    same answer: the same model, or the same refusal.

#include "qirno/core/exception.hpp"
#include "qirno/model/byte_reader.hpp"
#include "qirno/model/model.hpp"
#include "qirno/model/model_reader.hpp"

#include "engine/core/buffer.hpp"
#include "engine/gpu/vertex_buffer.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

gm::Buffer buffer_of(const std::uint8_t* data, std::size_t size) {
    const gm::Buffer buffer = gm::buffer_create(static_cast<std::int64_t>(size), gm::buffer_fixed, 1);
    if (size > 0)
        std::memcpy(gm::buffer_get_address(buffer), data, size);
    return buffer;
}

std::optional<std::vector<std::uint8_t>> write(QIRNO_Model& model) {
    const gm::UniqueBuffer buffer(gm::buffer_create(1, gm::buffer_grow, 1));
    try {
        model.to_buffer(buffer.get());
    } catch (const QIRNO_Exception&) {
        return std::nullopt;
    }
    const auto bytes = gm::buffer_get_bytes(buffer.get());
    return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + gm::buffer_tell(buffer.get()));
}

// Reads into `model`; false when the reader refused the bytes.
bool read_into(QIRNO_Model& model, const std::uint8_t* data, std::size_t size) {
    const gm::UniqueBuffer buffer(buffer_of(data, size));
    try {
        model.from_buffer(buffer.get());
    } catch (const QIRNO_Exception&) {
        return false;
    }
    return true;
}

// Hands out the bytes a few at a time, as a file read in pieces may.
class PieceSource : public qirno::detail::ByteSource {
public:
    PieceSource(const std::uint8_t* data, std::size_t size, std::size_t piece)
        : data_(data), size_(size), piece_(piece) {}
    std::size_t read(std::uint8_t* out, std::size_t count) override {
        const std::size_t n = std::min({count, piece_, size_ - at_});
        if (n > 0)
            std::memcpy(out, data_ + at_, n);
        at_ += n;
        return n;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t piece_;
    std::size_t at_ = 0;
};

// Reads through a streaming reader with a small window; the refusal's
// message, or empty when accepted.
std::string read_streamed(QIRNO_Model& model, const std::uint8_t* data, std::size_t size, std::size_t window) {
    PieceSource source(data, size, 1 + window % 5);
    qirno::detail::ByteReader reader(source, size, window);
    try {
        qirno::detail::read_model_file(model, reader, [](std::vector<qirno::detail::VertexBlock>& blocks) {
            std::vector<gm::UniqueVertexBuffer> made(blocks.size());
            for (std::size_t i = 0; i < blocks.size(); ++i)
                if (blocks[i].size() > 0)
                    made[i].reset(
                        gm::detail::vertex_buffer_create_from_bytes(std::move(blocks[i].bytes), blocks[i].format));
            return made;
        });
    } catch (const QIRNO_Exception& error) {
        return error.Message.empty() ? "(empty message)" : error.Message;
    }
    return "";
}

std::string read_message(QIRNO_Model& model, const std::uint8_t* data, std::size_t size) {
    const gm::UniqueBuffer buffer(buffer_of(data, size));
    try {
        model.from_buffer(buffer.get());
    } catch (const QIRNO_Exception& error) {
        return error.Message.empty() ? "(empty message)" : error.Message;
    }
    return "";
}

void fail(const char* what) {
    std::fprintf(stderr, "model file invariant broken: %s\n", what);
    std::abort();
}

// A text of everything a model file stores of the model, and of nothing
// else: two models with equal descriptions are the same model. With
// `identity`, the objects and vertex buffers themselves count too, so that a
// model left "exactly as it was" can be told from one rebuilt alike.
class Description {
public:
    Description(const QIRNO_Model& model, bool identity) : identity_(identity) {
        add("version", model.VersionMajor * 100 + model.VersionMinor);
        if (model.VersionMinor < 2 || identity)
            add("model format", model.VertexFormat ? model.VertexFormat->get_hash() : -1);
        if (identity) {
            add_pointer(model.VertexFormat.get());
            add("loaded", model.IsLoaded);
        }
        add("meshes", static_cast<std::int64_t>(model.Meshes.size()));
        for (const auto& mesh : model.Meshes) describe_mesh(*mesh);
        add("node count", model.NodeCount);
        if (model.RootNode)
            describe_tree(model.RootNode);
        add("bones", model.BoneCount);
        const auto& offsets = model.offset_array();
        const std::size_t offsetCount = identity ? offsets.size() : static_cast<std::size_t>(model.BoneCount) * 8;
        for (std::size_t i = 0; i < offsetCount && i < offsets.size(); ++i) add_bits("offset", offsets[i]);
        add("materials", model.MaterialCount);
        const std::size_t nameCount = identity ? model.MaterialNames.size() : model.MaterialCount;
        for (std::size_t i = 0; i < nameCount && i < model.MaterialNames.size(); ++i)
            text_ += "name " + model.MaterialNames[i] + '\n';
        if (identity)
            for (const auto& material : model.Materials) add_pointer(material.get());
    }

    bool operator==(const Description& other) const { return text_ == other.text_; }

private:
    void add(const char* what, std::int64_t value) { text_ += std::string(what) + ' ' + std::to_string(value) + '\n'; }
    void add_bits(const char* what, double value) {
        // every real of a file is an f32: compare the bits, so NaN equals itself
        const float single = static_cast<float>(value);
        std::uint32_t bits;
        std::memcpy(&bits, &single, sizeof bits);
        add(what, bits);
    }
    void add_pointer(const void* p) {
        if (identity_)
            add("object", static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(p)));
    }

    void describe_mesh(const QIRNO_Mesh& mesh) {
        add_pointer(&mesh);
        add("material index", mesh.MaterialIndex);
        for (const auto& corner : {mesh.BboxMin, mesh.BboxMax}) {
            add("box", corner.has_value());
            if (corner) {
                add_bits("corner", corner->X);
                add_bits("corner", corner->Y);
                add_bits("corner", corner->Z);
            }
        }
        const auto format = mesh.effective_vertex_format();
        add("format", format ? format->get_hash() : -1);
        add("primitive", mesh.PrimitiveType);
        if (identity_)
            add("vertex buffer", mesh.VertexBuffer.id);
        add("has vertices", !mesh.VertexBuffer.is_none());
        if (!mesh.VertexBuffer.is_none()) {
            if (!gm::vertex_buffer_exists(mesh.VertexBuffer))
                fail("a mesh's vertex buffer was deleted");
            const auto bytes = gm::detail::vertex_buffer_bytes(mesh.VertexBuffer);
            text_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            text_ += '\n';
        }
    }

    void describe_tree(const std::shared_ptr<QIRNO_Node>& root) {
        std::vector<const QIRNO_Node*> pending{root.get()};
        while (!pending.empty()) {
            const QIRNO_Node* node = pending.back();
            pending.pop_back();
            add_pointer(node);
            text_ += "node " + node->Name + '\n';
            add_bits("index", node->Index);
            add("bone", node->IsBone);
            add("visible", node->Visible);
            add("renderable", node->IsRenderable);
            const auto& t = node->Transform;
            for (double v : {t.Real.X, t.Real.Y, t.Real.Z, t.Real.W, t.Dual.X, t.Dual.Y, t.Dual.Z, t.Dual.W})
                add_bits("transform", v);
            add("node meshes", static_cast<std::int64_t>(node->Meshes.size()));
            for (auto index : node->Meshes) add("mesh", index);
            add("children", static_cast<std::int64_t>(node->Children.size()));
            for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it) pending.push_back(it->get());
        }
    }

    bool identity_;
    std::string text_;
};

// A loaded model of every part a file has: two meshes, a tree, bones and
// material slots, read from bytes its own writer made.
std::vector<std::uint8_t> reference_file() {
    auto model = std::make_shared<QIRNO_Model>();
    const auto format = std::make_shared<QIRNO_VertexFormat>(true, true);
    for (int m = 0; m < 2; ++m) {
        auto mesh = std::make_shared<QIRNO_Mesh>(format, model);
        mesh->MaterialIndex = m;
        mesh->BboxMin = QIRNO_Vec3(-1, -2, -3);
        mesh->BboxMax = QIRNO_Vec3(1, 2, 3);
        mesh->VertexBuffer = gm::vertex_create_buffer();
        gm::vertex_begin(mesh->VertexBuffer, format->Raw);
        for (int v = 0; v < 3; ++v) {
            gm::vertex_position_3d(mesh->VertexBuffer, v, m, 1);
            gm::vertex_normal(mesh->VertexBuffer, 0, 0, 1);
        }
        gm::vertex_end(mesh->VertexBuffer);
        model->Meshes.push_back(mesh);
    }
    model->RootNode = std::make_shared<QIRNO_Node>(model);
    model->RootNode->Name = "root";
    auto child = std::make_shared<QIRNO_Node>(model);
    child->Name = "arm";
    child->Index = 1;
    child->IsBone = true;
    child->Meshes = {0, 1};
    model->RootNode->add_child(child);
    child->set_renderable();
    model->NodeCount = 2;
    model->BoneCount = 2;
    model->offset_array().assign(16, 0.5);
    model->MaterialCount = 2;
    model->MaterialNames = {"skin", "cloth"};
    model->Materials.resize(2);
    const auto bytes = write(*model);
    model->destroy();
    if (!bytes)
        fail("the reference model does not write");
    return *bytes;
}

// Changes a model the ways code changes models before saving them; the
// writer must then refuse the model or write a file that reads.
void change(QIRNO_Model& model, std::uint8_t op, std::uint8_t value) {
    const int v = value;
    switch (op % 9) {
    case 0: model.VersionMinor = v - 2; break;
    case 1:
        if (!model.Meshes.empty())
            model.Meshes[v % model.Meshes.size()]->PrimitiveType = v % 8;
        break;
    case 2:
        if (!model.Meshes.empty())
            model.Meshes[v % model.Meshes.size()]->MaterialIndex = v - 2;
        break;
    case 3: model.NodeCount += v % 3 - 1; break;
    case 4: model.RootNode->Meshes.push_back(v - 2); break;
    case 5: model.RootNode->Name += static_cast<char>(v % 4); break;
    case 6:
        if (model.MaterialCount > 0)
            model.MaterialNames[0] += static_cast<char>(v % 4);
        else
            model.MaterialCount = v % 2;
        break;
    case 7:
        if (!model.Meshes.empty())
            model.Meshes[0]->VertexFormat = std::make_shared<QIRNO_VertexFormat>(
                (v & 1) != 0, (v & 2) != 0, (v & 4) != 0, (v & 8) != 0, (v & 16) != 0, (v & 32) != 0, (v & 64) != 0);
        break;
    default: model.BoneCount = v % 4; break;
    }
}

int check_round_trip(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::uint8_t> reference = reference_file();

    // a refused read changes nothing of a model already loaded
    auto model = std::make_shared<QIRNO_Model>();
    if (!read_into(*model, reference.data(), reference.size()))
        fail("the reference file does not read");
    const Description before(*model, true);
    if (!read_into(*model, data, size)) {
        if (!(Description(*model, true) == before))
            fail("a refused read changed the loaded model");
        model->destroy();
        return 0;
    }

    // what was accepted writes, and reads back as the same model
    const auto written = write(*model);
    if (!written)
        fail("the writer refused a model the reader accepted");
    auto again = std::make_shared<QIRNO_Model>();
    if (!read_into(*again, written->data(), written->size()))
        fail("the reader refused what the writer wrote");
    if (!(Description(*again, false) == Description(*model, false)))
        fail("a written model read back differs");
    if (write(*again) != written)
        fail("a model read back writes other bytes");

    // the writer refuses or writes a file that reads, after a change in code
    if (size >= 2) {
        change(*again, data[size - 2], data[size - 1]);
        if (const auto changed = write(*again)) {
            auto third = std::make_shared<QIRNO_Model>();
            if (!read_into(*third, changed->data(), changed->size()))
                fail("the writer wrote a changed model the reader refuses");
            third->destroy();
        }
    }

    const auto clone = model->clone();
    clone->destroy();
    again->destroy();
    model->destroy();
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // the reader over a buffer and the reader of a file agree
    const std::size_t window = size > 0 ? 1 + data[0] % 97 : 1;
    auto inMemory = std::make_shared<QIRNO_Model>();
    auto streamed = std::make_shared<QIRNO_Model>();
    const std::string memoryAnswer = read_message(*inMemory, data, size);
    if (read_streamed(*streamed, data, size, window) != memoryAnswer)
        fail("a streamed read answers otherwise than a read from memory");
    if (memoryAnswer.empty() && !(Description(*streamed, false) == Description(*inMemory, false)))
        fail("a streamed read gives another model");
    streamed->destroy();
    inMemory->destroy();
    return check_round_trip(data, size);
}
