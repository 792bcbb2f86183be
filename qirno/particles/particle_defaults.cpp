/*
 * Builds the formats, shaders, materials and quad that particles can be drawn with, each kept in a
 * slot of the shared particles state. The builders call the getters of what they need: the quad
 * asks for the unlit material, which asks for its shader, which asks for the batched format.
 * Asking for one resource therefore builds the others it rests on first, and callers need no
 * start-up order.
 */
#include "qirno/particles/particle_defaults.hpp"

#include "engine/gpu/vertex_buffer.hpp"
#include "qirno/core/state_slot.hpp"
#include "qirno/materials/asset_texture.hpp"
#include "qirno/materials/particle_material.hpp"
#include "qirno/materials/particle_shader.hpp"
#include "qirno/model/mesh.hpp"
#include "qirno/model/model.hpp"
#include "qirno/model/node.hpp"
#include "qirno/model/vertex_format.hpp"
#include "qirno/model/vertex_format_record.hpp"
#include "qirno/particles/particles_assets.hpp"
#include "qirno/particles/particles_state.hpp"
#include "qirno/render/render_pass.hpp"
#include "qirno/shaders/base_shader.hpp"

namespace qirno::detail {

const std::shared_ptr<QIRNO_VertexFormat>& qirno_vformat_particle() {
    return vertex_format_once(particles_state().qirnoVFormatParticle, [] {
        return std::make_shared<QIRNO_VertexFormat>(true, false, true, false, false, false, false);
    });
}

const std::shared_ptr<QIRNO_VertexFormat>& qirno_vformat_particle_batched() {
    return vertex_format_once(particles_state().qirnoVFormatParticleBatched, [] {
        // The flags match the plain format but for the last, which adds the copy index.
        return std::make_shared<QIRNO_VertexFormat>(true, false, true, false, false, false, true);
    });
}

const std::shared_ptr<QIRNO_ParticleShader>& qirno_shader_particle_unlit() {
    return lazy_slot(particles_state().qirnoShaderParticleUnlit, [] {
        return std::make_shared<QIRNO_ParticleShader>(program_particle_unlit, *qirno_vformat_particle_batched());
    });
}

const std::shared_ptr<QIRNO_ParticleShader>& qirno_shader_particle_lit() {
    return lazy_slot(particles_state().qirnoShaderParticleLit, [] {
        return std::make_shared<QIRNO_ParticleShader>(program_particle_lit, *qirno_vformat_particle_batched());
    });
}

const std::shared_ptr<QIRNO_BaseShader>& qirno_shader_particle_depth() {
    return lazy_slot(particles_state().qirnoShaderParticleDepth, [] {
        return std::make_shared<QIRNO_BaseShader>(program_particle_depth, *qirno_vformat_particle_batched());
    });
}

const std::shared_ptr<QIRNO_ParticleMaterial>& qirno_material_particle_unlit() {
    return lazy_slot(particles_state().qirnoMaterialParticleUnlit, [] {
        auto material = std::make_shared<QIRNO_ParticleMaterial>(qirno_shader_particle_unlit());
        material->BaseOpacity = material_asset_texture(sprite_particle);
        material->AlphaTest = 0.01;
        material->AlphaBlend = true;
        // Blended particles leave the depth buffer alone, so that one drawn first does not hide
        // another drawn later behind it.
        material->ZWrite = false;
        return material;
    });
}

const std::shared_ptr<QIRNO_ParticleMaterial>& qirno_material_particle_lit() {
    return lazy_slot(particles_state().qirnoMaterialParticleLit, [] {
        // The lit material starts from the unlit one's settings as they are at this first call;
        // later changes to the unlit material's own fields do not rebuild it. The cast is
        // unchecked and relies on clone() keeping the type.
        auto material = std::static_pointer_cast<QIRNO_ParticleMaterial>(qirno_material_particle_unlit()->clone());
        material->set_shader(QIRNO_ERenderPass::Forward, qirno_shader_particle_lit());
        material->ShadowmapBias = 0.01;
        return material;
    });
}

const std::shared_ptr<QIRNO_Model>& qirno_model_particle() {
    return lazy_slot(particles_state().qirnoModelParticle, [] {
        auto model = std::make_shared<QIRNO_Model>();
        auto node = std::make_shared<QIRNO_Node>(model);
        auto mesh = std::make_shared<QIRNO_Mesh>(qirno_vformat_particle(), model);

        // two triangles, counter-clockwise seen from +z; u = x + 0.5, v = y + 0.5
        constexpr double corners[6][2] = {{-0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}, {-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}};
        const gm::VertexBuffer buffer = gm::vertex_create_buffer();
        gm::vertex_begin(buffer, qirno_vformat_particle()->Raw);
        // Position comes before texture coordinates in every vertex, as in the format the buffer
        // was begun with. The corner (-0.5, 0.5) gets the texture coordinates (0, 1).
        for (const auto& c : corners) {
            gm::vertex_position_3d(buffer, c[0], c[1], 0.0);
            gm::vertex_texcoord(buffer, c[0] + 0.5, c[1] + 0.5);
        }
        gm::vertex_end(buffer);
        mesh->VertexBuffer = buffer;

        node->Name = "Root";
        // The index of the quad in model->Meshes, which is filled below.
        node->Meshes = {0};
        node->IsRenderable = true;

        model->VertexFormat = qirno_vformat_particle();
        model->Meshes = {mesh};
        // The counts are set by hand and have to agree with the contents: one node, one material
        // name, one material.
        model->NodeCount = 1;
        model->RootNode = node;
        model->MaterialCount = 1;
        model->MaterialNames = {"Material"};
        // This is the shared material, so a change made to it through the model shows wherever the
        // unlit material is used.
        model->Materials = {qirno_material_particle_unlit()};
        return model;
    });
}

} // namespace qirno::detail
