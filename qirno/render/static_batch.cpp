/*
 * Merges the meshes of models into one vertex buffer, moving each vertex into place on the CPU as
 * it is added. add() checks each mesh and hands it to write_mesh_, which walks the raw bytes by
 * the source format and writes the attributes between start() and finish(). The primitive type is
 * shared by the whole batch and is taken from the meshes. submit() draws at once, while render()
 * passes the draw to the material's queue.
 */
#include "qirno/render/static_batch.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/materials/material.hpp"
#include "qirno/model/mesh.hpp"
#include "qirno/model/model.hpp"
#include "qirno/model/vertex_format.hpp"
#include "qirno/render/render_queue.hpp"

#include "engine/core/matrix.hpp"
#include "engine/gpu/vertex_submit.hpp"

#include <array>
#include <cmath>
#include <cstring>
#include <string>

namespace {

using Mat3 = std::array<double, 9>; // row x 3 + column

// Drops the fourth column and the translation in 12 to 14, which must not affect directions.
Mat3 upper_3x3(const std::vector<double>& m) { return {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]}; }

// A negative result means the matrix mirrors: a scale of (-1, 1, 1) gives -1.
double determinant(const Mat3& a) {
    return a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) + a[2] * (a[3] * a[7] - a[4] * a[6]);
}

// The transpose of the inverse, up to the factor 1/det, which the
// renormalisation removes: the cofactor matrix.
Mat3 cofactors(const Mat3& a) {
    // A scale of (2, 1, 1) gives the diagonal (1, 2, 2). The normal (1, 1, 0) then becomes (1, 2,
    // 0), still perpendicular to the surface direction (1, -1, 0), which the scale turns into (2,
    // -1, 0).
    return {a[4] * a[8] - a[5] * a[7], a[5] * a[6] - a[3] * a[8], a[3] * a[7] - a[4] * a[6],
            a[2] * a[7] - a[1] * a[8], a[0] * a[8] - a[2] * a[6], a[1] * a[6] - a[0] * a[7],
            a[1] * a[5] - a[2] * a[4], a[2] * a[3] - a[0] * a[5], a[0] * a[4] - a[1] * a[3]};
}

// Row vector times the matrix, then to unit length; a zero result stays zero.
std::array<double, 3> turn(const Mat3& a, const float* v, double sign = 1.0) {
    std::array<double, 3> out = {v[0] * a[0] + v[1] * a[3] + v[2] * a[6], v[0] * a[1] + v[1] * a[4] + v[2] * a[7],
                                 v[0] * a[2] + v[1] * a[5] + v[2] * a[8]};
    const double length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    // The test avoids dividing by zero, for a source vector of zeros or a matrix that flattens it.
    if (length > 0)
        for (double& c : out) c = c / length * sign;
    return out;
}

// Copies rather than casts the pointer, since the attribute bytes need not be aligned for float.
// The target must have room for count floats; it is returned so that the call can stand as an
// argument.
const float* floats(const std::uint8_t* at, float* into, int count) {
    std::memcpy(into, at, static_cast<std::size_t>(count) * sizeof(float));
    return into;
}

} // namespace

QIRNO_StaticBatch::QIRNO_StaticBatch(std::shared_ptr<QIRNO_VertexFormat> vertexFormat)
    : vertexBuffer_(gm::vertex_create_buffer()), vertexFormat_(std::move(vertexFormat)) {
    inherit_(ClassRecord_);
}

QIRNO_StaticBatch& QIRNO_StaticBatch::start() {
    gm::vertex_begin(vertexBuffer_, vertexFormat_ ? vertexFormat_->Raw : gm::VertexFormat{});
    return *this;
}

QIRNO_StaticBatch& QIRNO_StaticBatch::add(const QIRNO_Model& model, const std::vector<double>& matrix) {
    if (matrix.size() != 16)
        throw QIRNO_Exception("A static batch needs a matrix of 16 values, not " + std::to_string(matrix.size()) + "!");
    for (std::size_t i = 0; i < model.Meshes.size(); ++i) {
        const auto& mesh = model.Meshes[i];
        if (mesh == nullptr)
            continue;
        // The first mesh finds no type set and is accepted whatever its type.
        if (primitiveType_ && *primitiveType_ != mesh->PrimitiveType)
            throw QIRNO_Exception("Cannot add a mesh to a static batch with a different primitive type!");
        // the mesh's own format, else the model's: files of newer versions
        // carry no model format
        const auto format = mesh->VertexFormat ? mesh->VertexFormat : model.VertexFormat;
        if (format == nullptr)
            throw QIRNO_Exception("Mesh " + std::to_string(i) + " has no vertex format to add to a static batch!");
        primitiveType_ = mesh->PrimitiveType;
        write_mesh_(*mesh, *format, matrix);
    }
    return *this;
}

void QIRNO_StaticBatch::write_mesh_(const QIRNO_Mesh& mesh, const QIRNO_VertexFormat& format,
                                    const std::vector<double>& matrix) {
    const auto bytes = gm::detail::vertex_buffer_bytes(mesh.VertexBuffer);
    const auto stride = static_cast<std::size_t>(format.get_byte_size());
    // Zero is tested first because the remainder by zero is undefined. With a stride of 36, 100
    // bytes leave 28 over and throw; an empty buffer passes and writes nothing.
    if (stride == 0 || bytes.size() % stride != 0)
        throw QIRNO_Exception("A mesh's " + std::to_string(bytes.size()) + " bytes are no whole vertices of " +
                              std::to_string(stride) + " bytes!");
    const Mat3 linear = upper_3x3(matrix);
    const Mat3 normalMatrix = cofactors(linear);
    // a mirroring matrix turns the tangent frame over, and the cofactors
    // (det times the inverse transpose) would turn the normal inward
    const double mirror = determinant(linear) < 0 ? -1.0 : 1.0;
    float f[4];
    // The blocks below must stay in the order in which the source stores its attributes, since p
    // steps past each one present. With position, normal, texture coordinates and colour these
    // start at 0, 12, 24 and 32. Bytes after the tangent are skipped, because the next vertex
    // starts from the stride and not from p.
    for (std::size_t at = 0; at < bytes.size(); at += stride) {
        const std::uint8_t* p = bytes.data() + at;
        if (format.Vertices) {
            floats(p, f, 3);
            const double x = f[0], y = f[1], z = f[2];
            gm::vertex_position_3d(vertexBuffer_, x * matrix[0] + y * matrix[4] + z * matrix[8] + matrix[12],
                                   x * matrix[1] + y * matrix[5] + z * matrix[9] + matrix[13],
                                   x * matrix[2] + y * matrix[6] + z * matrix[10] + matrix[14]);
            p += 12;
        }
        if (format.Normals) {
            // With a scale of (-1, 1, 1) the cofactors turn the normal (0, 1, 0) into (0, -1, 0);
            // the sign brings it back.
            const auto n = turn(normalMatrix, floats(p, f, 3), mirror);
            gm::vertex_normal(vertexBuffer_, n[0], n[1], n[2]);
            p += 12;
        }
        if (format.TextureCoords) {
            floats(p, f, 2);
            gm::vertex_texcoord(vertexBuffer_, f[0], f[1]);
            p += 8;
        }
        if (format.TextureCoords2)
            p += 8;
        // Bytes 255, 128, 0, 255 give 255 + 32768 = 33023 with alpha 1.
        if (format.Colors) {
            // bytes red, green, blue, alpha; the engine colour is 0xBBGGRR
            gm::vertex_colour(vertexBuffer_, p[0] + p[1] * 256.0 + p[2] * 65536.0, p[3] / 255.0);
            p += 4;
        }
        if (format.TangentW) {
            floats(p, f, 4);
            const float w = f[3];
            // A tangent lies along the surface, so it turns with the plain matrix and not with the
            // one for normals.
            const auto t = turn(linear, f);
            gm::vertex_float4(vertexBuffer_, t[0], t[1], t[2], w * mirror);
            p += 16;
        }
    }
}

QIRNO_StaticBatch& QIRNO_StaticBatch::finish() {
    gm::vertex_end(vertexBuffer_);
    return *this;
}

QIRNO_StaticBatch& QIRNO_StaticBatch::freeze() {
    gm::vertex_freeze(vertexBuffer_);
    return *this;
}

QIRNO_StaticBatch& QIRNO_StaticBatch::submit(QIRNO_Material& material) {
    // The material is applied before the draw, and a refusal leaves the batch undrawn.
    if (vertexFormat_ == nullptr || !material.apply(*vertexFormat_))
        return *this;
    // A batch without any mesh has no type of its own and falls back to a triangle list.
    gm::vertex_submit(vertexBuffer_, primitiveType_.value_or(gm::pr_trianglelist), material.BaseOpacity);
    return *this;
}

QIRNO_StaticBatch& QIRNO_StaticBatch::render(const std::shared_ptr<QIRNO_Material>& material) {
    if (material == nullptr || material->RenderQueue == nullptr)
        return *this;
    // Here a missing type is passed on as an empty value, not replaced by a triangle list as in
    // submit().
    const QIRNO_RenderValue primitive = primitiveType_ ? QIRNO_RenderValue(*primitiveType_) : QIRNO_RenderValue();
    material->RenderQueue->draw_mesh(vertexBuffer_, vertexFormat_, primitive, -1, material,
                                     std::make_shared<std::vector<double>>(gm::matrix_get(gm::matrix_world)));
    return *this;
}

void QIRNO_StaticBatch::destroy() {
    QIRNO_Class::destroy();
    if (gm::vertex_buffer_exists(vertexBuffer_))
        gm::vertex_delete_buffer(vertexBuffer_);
    // Drops the old id, so that a repeated call cannot delete a buffer that was since given the
    // same number.
    vertexBuffer_ = gm::VertexBuffer{};
}
