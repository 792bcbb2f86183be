/*
 * Drives the library through start-up, use, shutdown and restart, and checks what each step leaves
 * behind. observe() turns the library state and the engine's resource counts into text, so that
 * two runs can be compared as strings, while expect_freshly_started() and
 * expect_one_state_object() check details the text does not show. The tests cover repeated calls,
 * use before start-up, loads still pending at shutdown, callbacks that throw, objects kept across
 * a restart and formats deleted by the caller. They all work on the one state behind
 * library_state(), and several end with the library still started.
 */
#include "qirno/startup.hpp"

#include "qirno/core/async.hpp"
#include "qirno/core/core_state.hpp"
#include "qirno/core/string.hpp"
#include "qirno/library_state.hpp"
#include "qirno/materials/builtin_materials.hpp"
#include "qirno/materials/material.hpp"
#include "qirno/materials/material_registry.hpp"
#include "qirno/particles/particle_defaults.hpp"
#include "qirno/model/debug_draw.hpp"
#include "qirno/model/material_default.hpp"
#include "qirno/model/mesh.hpp"
#include "qirno/model/model.hpp"
#include "qirno/model/node.hpp"
#include "qirno/model/vertex_format.hpp"
#include "qirno/model/vertex_format_record.hpp"
#include "qirno/render/render_pass.hpp"
#include "qirno/render/instance_id_shader.hpp"
#include "qirno/render/render_queue.hpp"
#include "qirno/renderers/base_renderer.hpp"
#include "qirno/resources/material_file_hooks.hpp"
#include "qirno/resources/resource.hpp"
#include "qirno/resources/resource_factories.hpp"
#include "qirno/resources/resource_manager.hpp"
#include "qirno/scene/directional_light.hpp"
#include "qirno/scene/light.hpp"
#include "qirno/scene/punctual_lights.hpp"
#include "qirno/shaders/shader.hpp"
#include "qirno/shaders/shader_registry.hpp"
#include "qirno/terrain/terrain_materials.hpp"

#include "engine/core/asset_manifest.hpp"
#include "engine/core/async.hpp"
#include "engine/core/core_state.hpp"
#include "engine/core/ds.hpp"
#include "engine/gpu/graphics_state.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

namespace {

using namespace qirno::detail;

// Sorting makes the text independent of the map's own iteration order, so equal key sets give
// equal text. Keys "b" and "a" give "a b ", and an empty map gives an empty string.
template <class Map>
std::string sorted_keys(const Map& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    std::string joined;
    for (const auto& key : keys) joined += key + " ";
    return joined;
}

// What a caller can observe of the library state, and the engine resources
// it holds, one labelled line per piece, so that a difference reads plainly.
std::string observe() {
    std::ostringstream out;
    const LibraryState& state = library_state();
    out << "started " << state.started << "\n";
    out << "pending loads " << core_state().qirnoAsyncCallback.size() << " " << core_state().qirnoSpriteCallback.size()
        << "\n";
    out << "factories " << sorted_keys(resources_state().qirnoResourceFactories) << "\n";
    out << "object properties " << resources_state().qirnoObjectProperties.size() << "\n";
    out << "shaders " << sorted_keys(shaders_state().qirnoShaderMap) << "\n";
    out << "global uniforms " << shaders_state().qirnoShaderGlobals.size() << "\n";
    out << "materials " << sorted_keys(materials_state().qirnoMaterials) << "\n";
    // Pointers are reduced to set or not set, because their addresses may differ between two equal
    // runs.
    out << "current shader " << (qirno_shader_current() != nullptr) << " material "
        << (materials_state().qirnoMaterialCurrent != nullptr) << " renderer " << (qirno_renderer_current() != nullptr)
        << " camera " << (scene_state().qirnoCameraCurrent != nullptr) << "\n";
    out << "lights directional " << (qirno_light_directional_get() != nullptr) << " ibl "
        << (scene_state().qirnoImageBasedLight != nullptr) << " punctual " << qirno_light_punctual_count() << "\n";
    out << "ambient " << scene_state().qirnoAmbientLightUp.Red << " fog " << scene_state().qirnoFogIntensity << "\n";
    out << "queues";
    // Queues are printed in the order the library returns them, not sorted, so a changed order
    // counts as a difference. Each reads as name@priority/number of commands.
    for (const auto& queue : qirno_render_queues_get())
        out << " " << queue->Name << "@" << queue->Priority << "/" << queue->commands().size();
    out << "\n";
    out << "render pass " << qirno_render_pass_get() << " instance id " << render_state().qirnoInstanceID << "\n";
    out << "cached formats " << model_state().vertexFormatRaw.size() << "\n";
    // Counts, not handles: a restart may hand out other handles, but a resource that the shutdown
    // failed to delete makes its count one higher than on the first start.
    out << "engine buffers " << gm::detail::core_state().buffers.size() << " sprites "
        << gm::detail::core_state().sprites.size() << " vertex buffers "
        << gm::detail::graphics_state().vertex_buffers.size() << " vertex formats "
        << gm::detail::graphics_state().formats.formats.size() << " surfaces "
        << gm::detail::graphics_state().surfaces.surfaces.size() << "\n";
    return out.str();
}

// Every folder's state is a member of the one library state.
void expect_one_state_object() {
    // Addresses are compared, not contents, so an accessor that returned an equal state kept
    // somewhere else would still fail.
    LibraryState& state = library_state();
    EXPECT_EQ(&core_state(), &*state.core);
    EXPECT_EQ(&resources_state(), &*state.resources);
    EXPECT_EQ(&model_state(), &*state.model);
    EXPECT_EQ(&scene_state(), &*state.scene);
    EXPECT_EQ(&shaders_state(), &*state.shaders);
    EXPECT_EQ(&materials_state(), &*state.materials);
    EXPECT_EQ(&render_state(), &*state.render);
    EXPECT_EQ(&renderers_state(), &*state.renderers);
    EXPECT_EQ(&animation_state(), &*state.animation);
    EXPECT_EQ(&importers_state(), &*state.importers);
    EXPECT_EQ(&gizmo_state(), &*state.gizmo);
    EXPECT_EQ(&terrain_state(), &*state.terrain);
    EXPECT_EQ(&particles_state(), &*state.particles);
}

// The pieces of state that start-up fills, as a fresh start leaves them.
void expect_freshly_started() {
    EXPECT_TRUE(library_state().started);
    const ModelState& model = model_state();
    // the built-in shaders, registered at start-up, hold the default formats
    EXPECT_NE(model.qirnoVFormatDefault, nullptr);
    EXPECT_NE(model.qirnoVFormatDefaultAnimated, nullptr);
    EXPECT_NE(model.qirnoVFormatDefaultBatched, nullptr);
    // The debug format is absent until qirno_vformat_debug() asks for it, so a value here would be
    // left over from an earlier run.
    EXPECT_EQ(model.qirnoVFormatDebug, nullptr);
    // a valid, empty vertex buffer before anything is drawn
    ASSERT_TRUE(gm::vertex_buffer_exists(model.qirnoVBufferDebug));
    // Reached only with a live buffer. The assertion above leaves just this helper when it fails,
    // and the calling test goes on.
    EXPECT_EQ(gm::vertex_get_number(model.qirnoVBufferDebug), 0);

    for (const char* extension : {".qirno", ".qianim", ".png", ".gif", ".jpg", ".jpeg"}) {
        SCOPED_TRACE(extension);
        EXPECT_NE(resource_factory_for(extension), nullptr);
    }
    // The restart test registers ".extra" before its shutdown, so this also shows that the factory
    // did not survive.
    EXPECT_EQ(resource_factory_for(".extra"), nullptr);
    // the materials folder's own default material and material files
    EXPECT_NE(qirno_material_default(), nullptr);
    EXPECT_TRUE(material_file_registered("QIRNO_MATERIAL_DEFAULT"));
    // The hook that the restart test installs answers true for every name, so this holds only once
    // that hook is gone.
    EXPECT_FALSE(material_file_registered("Registered"));
}

// A model of one mesh in the default format, drawn with `material`.
std::shared_ptr<QIRNO_Model> one_mesh_model(std::shared_ptr<QIRNO_Material> material) {
    auto model = std::make_shared<QIRNO_Model>();
    auto mesh = std::make_shared<QIRNO_Mesh>(qirno_vformat_default());
    // Made directly through the engine, so the library's shutdown does not delete it and the test
    // using the model has to.
    mesh->VertexBuffer = gm::vertex_create_buffer();
    model->Meshes.push_back(mesh);
    model->Materials.push_back(std::move(material));
    model->RootNode = std::make_shared<QIRNO_Node>(model);
    // Meshes are given by their index in the model's list, and 0 is the one pushed above.
    model->RootNode->Meshes = {0};
    model->RootNode->set_renderable();
    return model;
}

// Passes only if `use` throws a QIRNO_Exception whose message holds both `what`, the kind and name
// of the object, and the reason. An exception of another type is not caught here and fails the
// whole test.
void expect_refused_as_stale(const std::function<void()>& use, const std::string& what) {
    try {
        use();
        ADD_FAILURE() << "no exception for " << what;
    } catch (const QIRNO_Exception& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(what), std::string::npos) << message;
        EXPECT_NE(message.find("before qirno_shutdown()"), std::string::npos) << message;
    }
}

TEST(Startup, MakesTheStateOnce) {
    qirno_startup();
    expect_freshly_started();
    expect_one_state_object();
    const gm::VertexBuffer debugBuffer = model_state().qirnoVBufferDebug;

    qirno_startup();
    // The same handle shows that the second start-up kept the running state and did not build it
    // anew.
    EXPECT_EQ(model_state().qirnoVBufferDebug, debugBuffer);
}

// Each test runs in a process of its own: what the first start-up here
// observes is what a fresh process observes.
TEST(Startup, ShutdownThenStartupIsAFreshStart) {
    const qirno_test::TempDir dir;
    const std::string file = dir.write("pending.bin", std::string("bytes"));
    // Remembered to show later that the shutdown empties this object in place, so that references
    // to it stay valid across a restart.
    LibraryState* const object = &library_state();
    qirno_startup();
    // Taken before anything is used, since this text is the reference for the state after the
    // restart.
    const std::string fresh = observe();

    // use every piece of state
    qirno_buffer_load_async(file, qirno_empty_callback);
    // The handle is copied while the load is pending, because the entry holding it is gone after
    // the shutdown. This is the only load, so begin() is its entry.
    const gm::Buffer pending = core_state().qirnoAsyncCallback.begin()->second.Buffer;
    // Put straight into the map, with no sprite load behind it, to give the shutdown an entry to
    // clear.
    core_state().qirnoSpriteCallback[42] = {};
    std::vector<std::string> pieces;
    qirno_string_explode("a,b", ",", pieces);
    const QIRNO_VertexFormat normals(true, true);
    // Only the raw handle matters: the object `normals` outlives the shutdown, while the engine
    // format it refers to must not.
    const gm::VertexFormat cachedRaw = normals.Raw;
    qirno_vformat_debug();
    const gm::VertexBuffer oldDebugBuffer = model_state().qirnoVBufferDebug;
    resource_factory_register(".extra", [] { return std::shared_ptr<QIRNO_Resource>(); });
    const auto owner = std::make_shared<int>(0);
    const std::shared_ptr<QIRNO_Material> material(owner, reinterpret_cast<QIRNO_Material*>(owner.get()));
    material_default_register([material] { return material; });
    ASSERT_EQ(qirno_material_default(), material);
    // The first hook claims every name is registered, and the second is left empty.
    material_file_hooks_register({[](const std::string&) { return true; }, {}});
    ASSERT_TRUE(material_file_registered("Registered"));
    qirno_material_register("Extra", std::make_shared<QIRNO_Material>());
    qirno_shader_register("EXTRA", std::make_shared<QIRNO_Shader>());
    qirno_light_directional_set(std::make_shared<QIRNO_DirectionalLight>());
    qirno_light_punctual_add(std::make_shared<QIRNO_PointLight>());
    scene_state().qirnoFogIntensity = 0.5;
    // Neither queue is submitted, so whatever they have recorded is still in them when the
    // shutdown comes.
    qirno_render_queue_create("Extra", 7)->begin_conditional_block();
    qirno_render_queue_get_default()->end_conditional_block();
    qirno_render_pass_set(QIRNO_ERenderPass::Shadows);
    // Guards the comparison after the restart: if the uses above left no trace in the text,
    // finding it equal to `fresh` later would prove nothing.
    ASSERT_NE(observe(), fresh);

    qirno_shutdown();
    // the engine resources the library held are gone
    EXPECT_FALSE(gm::buffer_exists(pending));
    EXPECT_FALSE(gm::vertex_buffer_exists(oldDebugBuffer));
    EXPECT_FALSE(gm::vertex_format_exists(cachedRaw));
    EXPECT_FALSE(library_state().started);

    qirno_startup();
    EXPECT_EQ(observe(), fresh);
    EXPECT_EQ(&library_state(), object);
    expect_freshly_started();
    expect_one_state_object();
    // The new buffer must not reuse the old handle, or a copy kept from the first run would
    // silently name it.
    EXPECT_NE(model_state().qirnoVBufferDebug, oldDebugBuffer);

    // the load started before the shutdown completes into nothing
    gm::async_wait_idle();
    // The handler gets the event of a load whose entry went with the old state. It must neither
    // fail nor add an entry.
    gm::async_deliver([](gm::DsMap asyncLoad) { qirno_async_save_load_update(asyncLoad); });
    EXPECT_TRUE(core_state().qirnoAsyncCallback.empty());
}

TEST(Startup, ShutdownWithoutStartupAndTwiceDoesNothingHarmful) {
    // Here there is no started run to end, and the second call finds things as the first left
    // them. The start-up after them must still work in full.
    qirno_shutdown();
    qirno_shutdown();
    qirno_startup();
    expect_freshly_started();
}

// Start-up is explicit: before it, a folder's accessor makes that folder's
// state inside the one state object and registers nothing, so a terrain's or
// the particles' built-in material made first leaves every registry as it
// was. The start-up then makes every registration.
TEST(Startup, UseBeforeStartupMakesTheStateAndRegistersNothing) {
    EXPECT_TRUE(gm::vertex_buffer_exists(model_state().qirnoVBufferDebug));
    EXPECT_NE(qirno_shader_terrain(), nullptr);
    EXPECT_NE(qirno_shader_particle_lit(), nullptr);
    EXPECT_NE(qirno_shader_id(), nullptr);
    // a built-in that needs a built-in asset is refused by its name
    for (const auto& material : {std::function<void()>([] { qirno_material_terrain(); }),
                                 std::function<void()>([] { qirno_material_particle_lit(); })}) {
        // These materials take built-in sprites, which are not registered yet, so the lookup
        // throws. The shaders above need no such asset and can be made.
        try {
            material();
            ADD_FAILURE() << "a built-in material made before start-up";
        } catch (const QIRNO_Exception& error) {
            EXPECT_NE(std::string(error.what()).find("No built-in sprite asset"), std::string::npos) << error.what();
        }
    }
    // Making state through an accessor must not mark the library as started, or the start-up below
    // would take itself for a repeated call and register nothing.
    EXPECT_FALSE(library_state().started);
    expect_one_state_object();

    // The check is a function and not a stored result, so that the same list can be evaluated both
    // before and after the start-up.
    struct Registration {
        const char* label;
        std::function<bool()> made;
    };
    const std::vector<Registration> registrations = {
        {"the model factory", [] { return resource_factory_for(".qirno") != nullptr; }},
        {"the animation factory", [] { return resource_factory_for(".qianim") != nullptr; }},
        {"the image factory", [] { return resource_factory_for(".png") != nullptr; }},
        {"the terrain's shader by name", [] { return qirno_shader_exists("QIRNO_SHADER_TERRAIN"); }},
        {"the terrain's material by name", [] { return qirno_material_exists("QIRNO_MATERIAL_TERRAIN"); }},
        {"the particles' material by name", [] { return qirno_material_exists("QIRNO_MATERIAL_PARTICLE_LIT"); }},
        {"the instance-id shader by name", [] { return qirno_shader_exists("QIRNO_SHADER_INSTANCE_ID"); }},
        {"the default material by name", [] { return qirno_material_exists("QIRNO_MATERIAL_DEFAULT"); }},
        {"the terrain's program", [] { return gm::detail::asset_find("shader", 13) != nullptr; }},
        {"the shaders folder's program", [] { return gm::detail::asset_find("shader", 27) != nullptr; }},
    };
    for (const Registration& r : registrations) {
        SCOPED_TRACE(r.label);
        EXPECT_FALSE(r.made()) << "before start-up";
    }
    qirno_startup();
    for (const Registration& r : registrations) {
        SCOPED_TRACE(r.label);
        EXPECT_TRUE(r.made()) << "after start-up";
    }
    expect_freshly_started();
    expect_one_state_object();
    // Both calls threw earlier in this test. That they succeed now shows that the failed attempts
    // left nothing behind that blocks a later one.
    EXPECT_NE(qirno_material_terrain(), nullptr);
    EXPECT_NE(qirno_material_particle_lit(), nullptr);
}

TEST(Startup, ShutdownEndsEveryPendingLoadThroughItsCallback) {
    const qirno_test::TempDir dir;
    // The content need not be a valid model, since the load is ended before anything parses it.
    const std::string file = dir.write("a.qirno", std::string("not read"));
    qirno_startup();
    const auto manager = std::make_shared<QIRNO_ResourceManager>();
    std::vector<std::string> errors;
    int successes = 0;
    // A null error means success. The callback holds references to locals of this test, and it is
    // run from inside qirno_shutdown().
    manager->load(file, std::nullopt, [&](const QIRNO_Exception* error, const QIRNO_LoadResult&) {
        if (error != nullptr)
            errors.push_back(error->what());
        else
            ++successes;
    });
    std::vector<std::string> bufferErrors;
    qirno_buffer_load_async(file, [&](const QIRNO_Exception* error, const gm::Buffer& buffer) {
        bufferErrors.push_back(error ? error->what() : "none");
        // A load that ends in an error passes no buffer, so the callback has nothing to delete.
        EXPECT_TRUE(buffer.is_none());
    });
    // The manager counts its own load only: the buffer load started beside it does not raise the
    // number to 2.
    ASSERT_EQ(manager->Loading, 1);

    qirno_shutdown();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("qirno_shutdown()"), std::string::npos) << errors[0];
    ASSERT_EQ(bufferErrors.size(), 1u);
    EXPECT_NE(bufferErrors[0].find("qirno_shutdown()"), std::string::npos) << bufferErrors[0];
    // The manager belongs to the test and outlives the library state, so its counter has to be
    // brought back to 0 as its load is ended.
    EXPECT_EQ(manager->Loading, 0);

    // the engine's events, when they come, reach no one
    qirno_startup();
    gm::async_wait_idle();
    // The late events go to the same manager that started the load. A second run of its callback
    // would raise errors to 2 or successes to 1.
    gm::async_deliver([&](gm::DsMap asyncLoad) { manager->async_save_load_update(asyncLoad); });
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(manager->Loading, 0);
}

TEST(Startup, ACallbackThatThrowsStopsNeitherTheOthersNorTheShutdown) {
    const qirno_test::TempDir dir;
    const std::string file = dir.write("a.bin", std::string("bytes"));
    qirno_startup();
    int called = 0;
    // Two loads, because one could not show that the callbacks after a throwing one still run.
    for (int k = 0; k < 2; ++k)
        qirno_buffer_load_async(file, [&](const QIRNO_Exception*, const gm::Buffer&) {
            ++called;
            throw QIRNO_Exception("Callback failed!");
        });
    // The exception reaches the caller, but only after both callbacks ran and the state was torn
    // down, as the checks below show.
    EXPECT_THROW(qirno_shutdown(), QIRNO_Exception);
    EXPECT_EQ(called, 2);
    EXPECT_FALSE(library_state().started);
    EXPECT_FALSE(library_state().core.has_value());
    // Lets the reads still under way finish before `dir` goes out of scope.
    gm::async_wait_idle();
}

TEST(Startup, ObjectsMadeBeforeAShutdownRefuseUseAfterIt) {
    qirno_startup();
    const auto queue = qirno_render_queue_create("Old", 1);
    const auto material = std::make_shared<QIRNO_Material>(qirno_shader_default());
    qirno_material_register("Old material", material);
    const auto model = one_mesh_model(material);
    // A copy of the shared pointer keeps the old format object alive, so a new one cannot land at
    // the same address and the comparison at the end of the test is meaningful.
    const auto formatBefore = qirno_vformat_default();

    qirno_shutdown();
    qirno_startup();

    expect_refused_as_stale([&] { queue->push_gpu_state(); }, "QIRNO_RenderQueue \"Old\"");
    expect_refused_as_stale([&] { queue->submit(); }, "QIRNO_RenderQueue \"Old\"");
    // The refusal has to come before anything is recorded, so the old queue is still empty after
    // both calls.
    EXPECT_TRUE(queue->commands().empty());
    // The message gives the name under which the material was registered, although that registry
    // was emptied by the shutdown.
    expect_refused_as_stale([&] { material->apply(*qirno_vformat_default()); }, "QIRNO_Material \"Old material\"");
    // the model's material records into its queue of the old run
    expect_refused_as_stale([&] { model->render(); }, "QIRNO_RenderQueue \"Default\"");
    // The queue of this run is also called "Default" but is another object. Nothing may have
    // slipped into it from the refused render.
    EXPECT_TRUE(qirno_render_queue_get_default()->commands().empty());

    // the model's own buffers live on: with materials of this run it records
    const std::vector<std::shared_ptr<QIRNO_Material>> fresh = {std::make_shared<QIRNO_Material>()};
    // The list takes the place of the model's own materials for this call, so the stale one is not
    // touched.
    model->render(&fresh);
    EXPECT_FALSE(qirno_render_queue_get_default()->commands().empty());
    EXPECT_NE(qirno_vformat_default(), formatBefore);
    // The buffer came from one_mesh_model() and belongs to no library state, so the test deletes
    // it itself.
    gm::vertex_delete_buffer(model->Meshes[0]->VertexBuffer);
}

TEST(Startup, CachedFormatsNoticeAFormatTheCallerDeleted) {
    qirno_startup();
    const QIRNO_VertexFormat first(true, true);
    // Deletes the engine format behind the library's back, so the entry cached for these flags now
    // holds a dead handle.
    gm::vertex_format_delete(first.Raw);
    // a format of the same flags gets a live engine format again
    const QIRNO_VertexFormat second(true, true);
    EXPECT_TRUE(gm::vertex_format_exists(second.Raw));

    struct Case {
        const char* label;
        // The getters return a reference to the library's own pointer, and this type has to match
        // theirs for their addresses to be stored here.
        const std::shared_ptr<QIRNO_VertexFormat>& (*get)();
    };
    for (const Case& c : {Case{"default", qirno_vformat_default}, Case{"animated", qirno_vformat_default_animated},
                          Case{"batched", qirno_vformat_default_batched}, Case{"debug", qirno_vformat_debug}}) {
        SCOPED_TRACE(c.label);
        gm::vertex_format_delete(c.get()->Raw);
        // The getter must be called again: it is this call that notices the dead format and
        // replaces it, while a pointer kept from before could still hold the deleted one.
        EXPECT_TRUE(gm::vertex_format_exists(c.get()->Raw));
    }
    // the shutdown deletes only the formats that still exist
    EXPECT_NO_THROW(qirno_shutdown());
    qirno_startup();
    EXPECT_TRUE(gm::vertex_format_exists(qirno_vformat_default()->Raw));
}

} // namespace
