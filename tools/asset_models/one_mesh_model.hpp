#pragma once

// What the asset generators share for the library's model files: one mesh
// under one node, written by the library's own writer.

#include "qirno/model/model.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace qirno_tools {

// A model of one mesh in `format` over `vertices` (whole vertices of that
// format, copied), under one renderable root node named `nodeName`, with one
// material slot named `materialName` that holds no material. The mesh's
// bounding box is left as a new mesh has it.
std::shared_ptr<QIRNO_Model> one_mesh_model(const std::shared_ptr<QIRNO_VertexFormat>& format,
                                            std::span<const std::uint8_t> vertices, const std::string& nodeName,
                                            const std::string& materialName);

// Writes the model to `path` through the library's writer (making the
// folders on the way) and releases its engine resources, also when the
// write fails; a failure throws the writer's QIRNO_Exception.
void save_and_destroy(QIRNO_Model& model, const std::string& path);

} // namespace qirno_tools
