/*
 * Restarts the library, copies each built-in program handle into a table beside the name expected
 * for it, then looks up each handle's id among the engine's "shader" assets and compares the
 * entry's name. The lookup goes from id to name, so a handle whose id belongs to another asset
 * shows up as a name mismatch, and one whose id is not listed as a null entry.
 */
#include "qirno/gizmo/gizmo_assets.hpp"
#include "qirno/particles/particles_assets.hpp"
#include "qirno/shaders/shaders_assets.hpp"
#include "qirno/startup.hpp"
#include "qirno/terrain/terrain_assets.hpp"

#include "engine/core/asset_manifest.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace q = qirno::detail;

// Every program the library names in code is the one its manifests list
// under that name, so a renumbered manifest cannot leave code drawing with
// another folder's program.
TEST(BuiltinPrograms, AreTheProgramsTheLibraryManifestsListUnderTheirNames) {
    // The handles are read into the table only after this restart, so any value that startup
    // assigns is the one checked.
    qirno_shutdown();
    qirno_startup();
    struct Row {
        const char* manifestName;
        gm::Shader program;
    };
    const std::vector<Row> rows = {
        {"ShQIRNO_Default", q::program_default},
        {"ShQIRNO_DefaultAnimated", q::program_default_animated},
        {"ShQIRNO_DefaultBatched", q::program_default_batched},
        {"ShQIRNO_DefaultUnlit", q::program_default_unlit},
        {"ShQIRNO_DefaultUnlitAnimated", q::program_default_unlit_animated},
        {"ShQIRNO_DefaultUnlitBatched", q::program_default_unlit_batched},
        {"ShQIRNO_DefaultLightmap", q::program_default_lightmap},
        {"ShQIRNO_DefaultSprite", q::program_default_sprite},
        {"ShQIRNO_Depth", q::program_depth},
        {"ShQIRNO_DepthAnimated", q::program_depth_animated},
        {"ShQIRNO_DepthBatched", q::program_depth_batched},
        {"ShQIRNO_DepthLightmap", q::program_depth_lightmap},
        {"ShQIRNO_InstanceID", q::program_instance_id},
        {"ShQIRNO_InstanceIDAnimated", q::program_instance_id_animated},
        {"ShQIRNO_InstanceIDBatched", q::program_instance_id_batched},
        {"ShQIRNO_InstanceIDLightmap", q::program_instance_id_lightmap},
        {"ShQIRNO_Sky", q::program_sky},
        {"ShQIRNO_VTFTest", q::program_vtf_test},
        {"ShQIRNO_ParticleUnlit", q::program_particle_unlit},
        {"ShQIRNO_ParticleLit", q::program_particle_lit},
        {"ShQIRNO_ParticleDepth", q::program_particle_depth},
        {"ShQIRNO_Terrain", q::program_terrain},
        {"ShQIRNO_TerrainUnlit", q::program_terrain_unlit},
        {"ShQIRNO_SplatmapIndex", q::program_splatmap_index},
        {"ShQIRNO_Gizmo", q::program_gizmo},
        {"ShQIRNO_GizmoSelect", q::program_gizmo_select},
    };
    // A wrong name is a non-fatal failure, so one run reports each mismatched row, and the trace
    // tells which row it was. A null entry ends the test at once, because the next check
    // dereferences it.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.manifestName);
        const gm::AssetEntry* entry = gm::detail::asset_find("shader", row.program.id);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->name, row.manifestName);
    }
    qirno_shutdown();
}

} // namespace
