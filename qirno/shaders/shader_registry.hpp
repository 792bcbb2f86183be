#pragma once

// Shaders by name, so that materials, material files and game code can name
// a shader instead of holding it. Names match exactly, letter case included;
// they are only ever added or re-pointed.

#include "qirno/shaders/shader.hpp"

#include <memory>
#include <string>

// Stores the shader under the name (replacing what was there) and makes the
// name the shader's own, so a shader registered twice keeps the second name.
void qirno_shader_register(const std::string& name, const std::shared_ptr<QIRNO_Shader>& shader);
bool qirno_shader_exists(const std::string& name);
// Null for a name under which nothing is registered.
std::shared_ptr<QIRNO_Shader> qirno_shader_get(const std::string& name);
