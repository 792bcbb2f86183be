#pragma once

// What a render queue records: the command numbers and the one value type
// that every entry of a queue's command list holds.

#include "engine/gpu/shader.hpp"
#include "engine/gpu/texture.hpp"
#include "engine/gpu/vertex_buffer.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class QIRNO_Material;
class QIRNO_VertexFormat;

// A recorded array of reals (a matrix, bone transforms, one batch's data, one
// batch's ids, a uniform's values). Shared, so that a record refers to the
// caller's array itself and replay reads what it holds at that moment.
// (The shaders' global uniforms share the same alias.)
using QIRNO_RealArray = std::shared_ptr<std::vector<double>>;
// An array of such arrays (batch data or ids of several batches, a matrix
// array), each element shared in turn.
using QIRNO_RealArrayList = std::shared_ptr<std::vector<QIRNO_RealArray>>;

// The command numbers, in the alphabetical order of their recorders' names.
struct QIRNO_ERenderCommand {
    enum : std::int64_t {
        ApplyMaterial = 0,
        BeginConditionalBlock = 1,
        CheckRenderPass = 2,
        DrawMesh = 3,
        DrawMeshAnimated = 4,
        DrawMeshBatched = 5,
        EndConditionalBlock = 6,
        PopGpuState = 7,
        PushGpuState = 8,
        ResetMaterial = 9,
        ResetShader = 10,
        SetGpuAlphaTestEnable = 11,
        SetGpuAlphaTestRef = 12,
        SetGpuBlendEnable = 13,
        SetGpuBlendMode = 14,
        SetGpuBlendModeExt = 15,
        SetGpuBlendModeExtSepAlpha = 16,
        SetGpuColorWriteEnable = 17,
        SetGpuCullMode = 18,
        SetGpuFog = 19,
        SetGpuTexFilter = 20,
        SetGpuTexFilterExt = 21,
        SetGpuTexMaxAniso = 22,
        SetGpuTexMaxAnisoExt = 23,
        SetGpuTexMaxMip = 24,
        SetGpuTexMaxMipExt = 25,
        SetGpuTexMinMip = 26,
        SetGpuTexMinMipExt = 27,
        SetGpuTexMipBias = 28,
        SetGpuTexMipBiasExt = 29,
        SetGpuTexMipEnable = 30,
        SetGpuTexMipEnableExt = 31,
        SetGpuTexMipFilter = 32,
        SetGpuTexMipFilterExt = 33,
        SetGpuTexRepeat = 34,
        SetGpuTexRepeatExt = 35,
        SetGpuZFunc = 36,
        SetGpuZTestEnable = 37,
        SetGpuZWriteEnable = 38,
        SetProjectionMatrix = 39,
        SetSampler = 40,
        SetShader = 41,
        SetUniformFloat = 42,
        SetUniformFloat2 = 43,
        SetUniformFloat3 = 44,
        SetUniformFloat4 = 45,
        SetUniformFloatArray = 46,
        SetUniformInt = 47,
        SetUniformInt2 = 48,
        SetUniformInt3 = 49,
        SetUniformInt4 = 50,
        SetUniformIntArray = 51,
        SetUniformMatrix = 52,
        SetUniformMatrixArray = 53,
        SetViewMatrix = 54,
        SetWorldMatrix = 55,
        SubmitVertexBuffer = 56,
    };
    static constexpr std::int64_t Count = 57;
};

// One entry of a command list: undefined (a left-out argument), a real, a
// 64-bit integer (the command numbers), a boolean, a string (uniform and
// sampler names), an engine handle, or a reference to a library object or to
// a shared array. Copying an entry copies at most a reference count, so a
// record costs no allocation of its own beyond the list's growth (a string
// longer than the small-string buffer aside).
class QIRNO_RenderValue {
public:
    using Storage = std::variant<std::monostate, double, std::int64_t, bool, std::string, gm::VertexBuffer, gm::Texture,
                                 gm::Shader, std::shared_ptr<QIRNO_Material>, std::shared_ptr<QIRNO_VertexFormat>,
                                 QIRNO_RealArray, QIRNO_RealArrayList>;

    QIRNO_RenderValue() = default;
    QIRNO_RenderValue(double value) : value_(value) {}
    QIRNO_RenderValue(int value) : value_(static_cast<double>(value)) {}
    QIRNO_RenderValue(std::int64_t value) : value_(value) {}
    QIRNO_RenderValue(bool value) : value_(value) {}
    QIRNO_RenderValue(std::string value) : value_(std::move(value)) {}
    QIRNO_RenderValue(const char* value) : value_(std::string(value)) {}
    QIRNO_RenderValue(gm::VertexBuffer value) : value_(value) {}
    QIRNO_RenderValue(gm::Texture value) : value_(value) {}
    QIRNO_RenderValue(gm::Shader value) : value_(value) {}
    QIRNO_RenderValue(std::shared_ptr<QIRNO_Material> value) : value_(std::move(value)) {}
    QIRNO_RenderValue(std::shared_ptr<QIRNO_VertexFormat> value) : value_(std::move(value)) {}
    QIRNO_RenderValue(QIRNO_RealArray value) : value_(std::move(value)) {}
    QIRNO_RenderValue(QIRNO_RealArrayList value) : value_(std::move(value)) {}

    bool is_undefined() const { return std::holds_alternative<std::monostate>(value_); }
    // A real or an integer (the engine's is_real reads both as numbers).
    bool is_number() const {
        return std::holds_alternative<double>(value_) || std::holds_alternative<std::int64_t>(value_);
    }
    bool is_string() const { return std::holds_alternative<std::string>(value_); }

    // The value as a real: numbers as they are, a boolean as 1 or 0, a
    // handle by its id; anything else (undefined included) as 0.
    double as_real() const {
        // the replay reads a number per record: its usual kind stays inline
        if (const auto* real = std::get_if<double>(&value_))
            return *real;
        return other_as_real_();
    }
    // The value as a 64-bit integer, truncated toward zero; see as_real.
    std::int64_t as_int64() const {
        if (const auto* integer = std::get_if<std::int64_t>(&value_))
            return *integer;
        return other_as_int64_();
    }
    // The engine's truth: a number or boolean greater than 0.5.
    bool as_bool() const;
    // The string, or "" for any other kind.
    const std::string& as_string() const;
    // The handle, or the engine's invalid handle for any other kind.
    gm::VertexBuffer as_vertex_buffer() const;
    gm::Texture as_texture() const;
    gm::Shader as_shader() const;
    // The referenced object, or null for any other kind.
    const std::shared_ptr<QIRNO_Material>& as_material() const;
    const std::shared_ptr<QIRNO_VertexFormat>& as_vertex_format() const;
    const QIRNO_RealArray& as_array() const;
    const QIRNO_RealArrayList& as_array_list() const;

    const Storage& storage() const { return value_; }
    bool operator==(const QIRNO_RenderValue& other) const = default;

private:
    double other_as_real_() const;
    std::int64_t other_as_int64_() const;

    Storage value_;
};
