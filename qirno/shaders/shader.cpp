/*
 * Switches engine programs on behalf of a logical shader and keeps the shared current slot in step
 * with them. set binds the variant for a vertex format, fills the slot, then runs the hook and the
 * global upload; reset unbinds and empties the slot before its hook. Another shader must be reset
 * before this one can be set.
 */
#include "qirno/shaders/shader.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/shaders/global_uniforms.hpp"
#include "qirno/shaders/shaders_state.hpp"

QIRNO_Shader::QIRNO_Shader() { inherit_(ClassRecord_); }

QIRNO_Shader::QIRNO_Shader(gm::Shader) : QIRNO_Shader() {}

QIRNO_Shader::QIRNO_Shader(gm::Shader shader, const QIRNO_VertexFormat& vertexFormat) : QIRNO_Shader() {
    add_variant(shader, vertexFormat);
}

QIRNO_Shader::~QIRNO_Shader() {
    // at exit the state may already be gone
    if (auto* state = qirno::detail::shaders_state_if_started(); state && state->qirnoShaderCurrent == this)
        state->qirnoShaderCurrent = nullptr;
}

QIRNO_Shader& QIRNO_Shader::add_variant(gm::Shader shader, const QIRNO_VertexFormat& vertexFormat) {
    // The index is the low eight bits of the format's hash, which keeps it inside the 256 entries:
    // a hash of 0x101 lands in entry 1.
    raw_[hash_(vertexFormat)] = shader;
    return *this;
}

bool QIRNO_Shader::is_compiled() const {
    for (const gm::Shader variant : raw_)
        if (!variant.is_none() && !gm::shader_is_compiled(variant))
            return false;
    return true;
}

QIRNO_Shader& QIRNO_Shader::set(const QIRNO_VertexFormat& vertexFormat) {
    QIRNO_Shader* current = qirno::detail::qirno_shader_current();
    if (current != nullptr && current != this)
        throw QIRNO_Exception("Another shader is already active!");
    // Looked up before the reset below, so a missing variant throws while the old one is still
    // bound.
    const gm::Shader variant = get_variant(vertexFormat);
    if (variant.is_none())
        throw QIRNO_Exception("Shader variant for vertex format " + std::to_string(vertexFormat.get_hash()) +
                              " was not found!");
    if (current != nullptr)
        reset();
    gm::shader_set(variant);
    qirno::detail::qirno_shader_set_current(this);
    on_set();
    qirno::detail::qirno_shader_set_globals(variant);
    return *this;
}

bool QIRNO_Shader::is_current() const { return qirno::detail::qirno_shader_current() == this; }

QIRNO_Shader& QIRNO_Shader::reset() {
    if (!is_current())
        throw QIRNO_Exception("Cannot reset a shader which is not active!");
    gm::shader_reset();
    // Emptied before the hook runs, so is_current() is already false inside on_reset.
    qirno::detail::qirno_shader_set_current(nullptr);
    on_reset();
    return *this;
}

namespace qirno::detail {

QIRNO_Shader* qirno_shader_current() { return shaders_state().qirnoShaderCurrent; }

void qirno_shader_set_current(QIRNO_Shader* shader) { shaders_state().qirnoShaderCurrent = shader; }

} // namespace qirno::detail
