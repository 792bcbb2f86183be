#pragma once

// One logical shader: an engine program per vertex format (its variants,
// keyed by the format's hash and matched exactly), and the program-wide slot
// of the one shader that is current.

#include "qirno/core/class.hpp"
#include "qirno/model/vertex_format.hpp"
#include "qirno/shaders/material_inputs.hpp"

#include "engine/gpu/shader.hpp"

#include <array>
#include <optional>
#include <string>

class QIRNO_Shader : public QIRNO_Class {
public:
    static constexpr const char* ClassName_ = "QIRNO_Shader";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};

    // No variants.
    QIRNO_Shader();
    // The program alone makes no variant: both halves of the pair are needed.
    explicit QIRNO_Shader(gm::Shader shader);
    QIRNO_Shader(gm::Shader shader, const QIRNO_VertexFormat& vertexFormat);
    // A shader that is current when it goes leaves the slot empty.
    ~QIRNO_Shader() override;

    // Stores the program under the format's hash, replacing what was there.
    QIRNO_Shader& add_variant(gm::Shader shader, const QIRNO_VertexFormat& vertexFormat);
    // The program for exactly this format's hash; none when there is none.
    gm::Shader get_variant(const QIRNO_VertexFormat& vertexFormat) const { return raw_[hash_(vertexFormat)]; }
    gm::Shader get_variant(int hash) const { return hash >= 0 && hash < 256 ? raw_[hash] : gm::Shader(); }
    bool has_variant(const QIRNO_VertexFormat& vertexFormat) const { return !get_variant(vertexFormat).is_none(); }
    // The last name the shader was registered under; empty until then.
    const std::optional<std::string>& get_name() const { return name_; }
    // Whether every variant built; true for a shader without variants.
    bool is_compiled() const;
    // The class keeps no handles: always -1.
    int get_uniform(const std::string& = {}) const { return -1; }
    int get_sampler_index(const std::string& = {}) const { return -1; }

    // Runs once a variant has become current, before the global uniforms.
    virtual void on_set() {}
    // Makes the variant for the format current, runs on_set and uploads the
    // global uniforms. Throws "Another shader is already active!" while
    // another shader is current, and "Shader variant for vertex format N was
    // not found!" without a variant; either way nothing changes.
    QIRNO_Shader& set(const QIRNO_VertexFormat& vertexFormat);
    // Uploads a material's values to the current program.
    virtual QIRNO_Shader& set_material(const QIRNO_MaterialInputs&) { return *this; }
    bool is_current() const;
    // Runs once the shader has stopped being current.
    virtual void on_reset() {}
    // Throws "Cannot reset a shader which is not active!" unless current.
    QIRNO_Shader& reset();

    // Unused members the class carries.
    std::optional<gm::Shader> Raw;
    std::optional<int> VertexFormat;

private:
    friend void qirno_shader_register(const std::string& name, const std::shared_ptr<QIRNO_Shader>& shader);
    static int hash_(const QIRNO_VertexFormat& vertexFormat) { return vertexFormat.get_hash() & 0xFF; }

    std::optional<std::string> name_;
    std::array<gm::Shader, 256> raw_{};
};

namespace qirno::detail {

// The shader in the current slot, null when none is. A material's apply
// switches the slot through set_current_shader, with the same order of
// hooks as QIRNO_Shader::set.
QIRNO_Shader* qirno_shader_current();
void qirno_shader_set_current(QIRNO_Shader* shader);

} // namespace qirno::detail
