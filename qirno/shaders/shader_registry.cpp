/*
 * Reads and writes the name map held in the shared shaders state. Registering null still makes an
 * entry, so the name then exists although qirno_shader_get returns null for it.
 */
#include "qirno/shaders/shader_registry.hpp"

#include "qirno/shaders/shaders_state.hpp"

void qirno_shader_register(const std::string& name, const std::shared_ptr<QIRNO_Shader>& shader) {
    qirno::detail::shaders_state().qirnoShaderMap[name] = shader;
    if (shader != nullptr)
        shader->name_ = name;
}

bool qirno_shader_exists(const std::string& name) {
    return qirno::detail::shaders_state().qirnoShaderMap.contains(name);
}

std::shared_ptr<QIRNO_Shader> qirno_shader_get(const std::string& name) {
    const auto& map = qirno::detail::shaders_state().qirnoShaderMap;
    const auto it = map.find(name);
    return it == map.end() ? nullptr : it->second;
}
