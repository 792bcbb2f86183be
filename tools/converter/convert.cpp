#include "tools/converter/convert.hpp"

#include "tools/converter/animation_file_names.hpp"
#include "tools/converter/confined_io.hpp"
#include "tools/converter/conversion_limits.hpp"
#include "tools/converter/conversion_targets.hpp"
#include "tools/converter/program_messages.hpp"
#include "tools/converter/scene_to_animations.hpp"
#include "tools/converter/scene_to_model.hpp"
#include "tools/converter/staged_output.hpp"
#include "tools/converter/warnings.hpp"

#include "qirno/core/exception.hpp"

#include "engine/core/buffer.hpp"
#include "engine/core/regular_file.hpp"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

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

// The resource's file in a buffer made for `expected` bytes, so that a file
// of a known size is never copied while it grows.
gm::UniqueBuffer file_of(QIRNO_Resource& resource, std::size_t expected) {
    gm::UniqueBuffer buffer(gm::buffer_create(std::int64_t(expected), gm::buffer_grow, 1));
    resource.to_buffer(buffer.get());
    return buffer;
}

std::size_t size_of(gm::Buffer file) { return std::size_t(gm::buffer_tell(file)); }

bool stage(StagedOutput& staged, const std::string& target, gm::Buffer file) {
    return staged.write(target, gm::buffer_get_bytes(file).data(), size_of(file));
}

// The files the reader opened (the source among them), as they are now.
std::vector<SourceFile> named_files(const ConfinedIOSystem& files) {
    std::vector<SourceFile> named;
    for (const std::string& path : files.opened()) {
        SourceFile file{path, {}};
        if (::stat(path.c_str(), &file.info) == 0)
            named.push_back(std::move(file));
    }
    return named;
}

// `error` is the errno of the failed write, 0 when the system said nothing.
double unwritable(const std::string& path, int error) {
    say("cannot write " + path + (error != 0 ? ": " + std::string(std::strerror(error)) : ""));
    return status_unwritable;
}

} // namespace

double convert(const std::string& input, const std::string& output, const ConverterOptions& options) {
    try {
        // opened as every reader of the engine opens a file, so that a FIFO,
        // a device or a folder is refused at once rather than waited on; a
        // file that cannot be opened at all the reader below refuses in its
        // own words
        const gm::detail::RegularFile source(input);
        if (source.fault() == gm::detail::ReadFault::not_regular) {
            say("cannot read " + input + ": it " + gm::detail::read_fault_text(source.fault()));
            return status_unreadable;
        }
        struct stat sourceFile {};
        const bool known = source.is_open() && ::fstat(source.descriptor(), &sourceFile) == 0;
        // the reader holds the whole file: one too large is refused first
        check_conversion_input_bytes(input, source.size());
        Assimp::Importer importer;
        // the importer owns it, and outlives every use here
        auto* const files = new ConfinedIOSystem(input);
        importer.SetIOHandler(files);
        importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
        importer.SetPropertyInteger(AI_CONFIG_PP_LBW_MAX_WEIGHTS, 4);
        const aiScene* scene = importer.ReadFile(input, post_processing(options));
        // a file kept from the reader is why it failed, whatever the reader says
        const std::vector<std::string>& refusals = files->refusals();
        if (scene == nullptr || scene->mRootNode == nullptr) {
            for (std::size_t k = 1; k < refusals.size(); ++k) say(refusals[k]);
            say("cannot read " + input + ": " + (refusals.empty() ? importer.GetErrorString() : refusals.front()));
            return status_unreadable;
        }
        for (const std::string& refusal : refusals) warn(refusal);
        const auto model = scene_to_model(*scene, options);
        // every animation's length is known, and refused, before a frame is made
        const SceneAnimations animations(*scene, *model, options);
        std::vector<std::string> targets = {output};
        AnimationFileNames names(output);
        for (std::size_t a = 0; a < animations.size(); ++a) targets.push_back(names.next(animations.name(a), a));
        // nothing is staged for a conversion that would write over its own
        // source or a file the source names, or write two of its files into one
        if (const auto refusal = refused_target(input, known ? &sourceFile : nullptr, named_files(*files), targets)) {
            say(*refusal);
            return status_unwritable;
        }
        StagedOutput staged(output);
        {
            const gm::UniqueBuffer file = file_of(*model, 1024);
            // the nodes stay for the animations; the meshes are done with
            model->destroy();
            std::size_t bytes = size_of(file.get());
            for (std::size_t a = 0; a < animations.size(); ++a) bytes += animations.file_bytes(a);
            check_conversion_bytes(input, bytes);
            errno = 0;
            if (!stage(staged, output, file.get()))
                return unwritable(output, errno);
        }
        // one animation's frames at a time, written as each is made
        for (std::size_t a = 0; a < animations.size(); ++a) {
            const std::string& path = targets[a + 1];
            const gm::UniqueBuffer file = file_of(*animations.sample(a).animation, animations.file_bytes(a));
            errno = 0;
            if (!stage(staged, path, file.get()))
                return unwritable(path, errno);
        }
        std::string refused;
        errno = 0;
        if (!staged.commit(refused))
            return unwritable(refused, errno);
        return status_ok;
    } catch (const std::exception& e) {
        say(input + ": " + e.what());
        return status_failed;
    }
}

} // namespace qirno_converter
