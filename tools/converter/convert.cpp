#include "tools/converter/convert.hpp"

#include "tools/converter/animation_file_names.hpp"
#include "tools/converter/confined_io.hpp"
#include "tools/converter/scene_to_animations.hpp"
#include "tools/converter/scene_to_model.hpp"

#include "qirno/core/exception.hpp"

#include "engine/core/buffer.hpp"
#include "engine/core/error.hpp"
#include "engine/core/files.hpp"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cstdio>

namespace qirno_converter {

namespace {

bool on(double flag) { return flag != 0.0; }

unsigned post_processing(const ConverterOptions& options) {
    // triangles only, each vertex with at most four bones
    unsigned steps =
        aiProcess_Triangulate | aiProcess_SortByPType | aiProcess_LimitBoneWeights | aiProcess_ValidateDataStructure;
    if (on(options.gen_normal) && !on(options.disable_normal))
        steps |= aiProcess_GenSmoothNormals;
    if (!on(options.disable_tangent) && !on(options.disable_normal) && !on(options.disable_uv))
        steps |= aiProcess_CalcTangentSpace;
    if (on(options.flip_uv_vertically))
        steps |= aiProcess_FlipUVs;
    if (on(options.invert_winding))
        steps |= aiProcess_FlipWindingOrder;
    if (on(options.left_handed))
        steps |= aiProcess_MakeLeftHanded;
    if (on(options.optimize_nodes))
        steps |= aiProcess_OptimizeGraph;
    if (on(options.optimize_meshes))
        steps |= aiProcess_OptimizeMeshes;
    if (on(options.optimize_materials))
        steps |= aiProcess_RemoveRedundantMaterials;
    if (options.optimize_animations >= 1)
        steps |= aiProcess_FindInvalidData;
    return steps;
}

bool save(QIRNO_Resource& resource, const std::string& path) {
    const gm::UniqueBuffer buffer(gm::buffer_create(1024, gm::buffer_grow, 1));
    resource.to_buffer(buffer.get());
    return gm::buffer_save_ext(buffer.get(), path, 0, gm::buffer_tell(buffer.get()));
}

} // namespace

double convert(const std::string& input, const std::string& output, const ConverterOptions& options) {
    try {
        Assimp::Importer importer;
        importer.SetIOHandler(new ConfinedIOSystem(input));
        importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
        importer.SetPropertyInteger(AI_CONFIG_PP_LBW_MAX_WEIGHTS, 4);
        const aiScene* scene = importer.ReadFile(input, post_processing(options));
        if (scene == nullptr || scene->mRootNode == nullptr) {
            std::fprintf(stderr, "QIRNO converter: cannot read %s: %s\n", input.c_str(), importer.GetErrorString());
            return status_unreadable;
        }
        const auto model = scene_to_model(*scene, options);
        const auto animations = scene_to_animations(*scene, *model, options);
        const bool saved = save(*model, output);
        model->destroy();
        if (!saved) {
            std::fprintf(stderr, "QIRNO converter: cannot write %s\n", output.c_str());
            return status_unwritable;
        }
        AnimationFileNames names(output);
        for (std::size_t a = 0; a < animations.size(); ++a) {
            const std::string path = names.next(animations[a].name, a);
            if (!save(*animations[a].animation, path)) {
                std::fprintf(stderr, "QIRNO converter: cannot write %s\n", path.c_str());
                return status_unwritable;
            }
        }
        return status_ok;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "QIRNO converter: %s: %s\n", input.c_str(), e.what());
        return status_failed;
    }
}

} // namespace qirno_converter
