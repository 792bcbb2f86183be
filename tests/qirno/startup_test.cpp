#include "qirno/startup.hpp"

#include "qirno/core/core_state.hpp"
#include "qirno/core/string.hpp"
#include "qirno/model/material_default.hpp"
#include "qirno/model/model_state.hpp"
#include "qirno/model/vertex_format.hpp"
#include "qirno/model/vertex_format_record.hpp"
#include "qirno/resources/material_file_hooks.hpp"
#include "qirno/resources/resource.hpp"
#include "qirno/resources/resource_factories.hpp"

#include "engine/core/async.hpp"
#include "engine/core/ds.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

namespace {

using namespace qirno::detail;

// Every piece of library state as a fresh process finds it once
// qirno_startup() has run.
void expect_freshly_started() {
    const CoreState& core = core_state();
    EXPECT_TRUE(core.qirnoStarted);
    EXPECT_TRUE(core.qirnoAsyncCallback.empty());
    EXPECT_TRUE(core.qirnoSpriteCallback.empty());
    EXPECT_EQ(core.qirnoRendererCurrent, nullptr);

    const ModelState& model = model_state();
    // the built-in shaders, registered at start-up, hold the default formats
    EXPECT_NE(model.qirnoVFormatDefault, nullptr);
    EXPECT_NE(model.qirnoVFormatDefaultAnimated, nullptr);
    EXPECT_NE(model.qirnoVFormatDefaultBatched, nullptr);
    EXPECT_EQ(model.qirnoVFormatDebug, nullptr);
    // a valid, empty vertex buffer before anything is drawn
    ASSERT_TRUE(gm::vertex_buffer_exists(model.qirnoVBufferDebug));
    EXPECT_EQ(gm::vertex_get_number(model.qirnoVBufferDebug), 0);

    for (const char* extension : {".qirno", ".png", ".gif", ".jpg", ".jpeg"}) {
        SCOPED_TRACE(extension);
        EXPECT_NE(resource_factory_for(extension), nullptr);
    }
    EXPECT_EQ(resource_factory_for(".extra"), nullptr);
    // the materials folder's own default material and material files
    EXPECT_NE(qirno_material_default(), nullptr);
    EXPECT_TRUE(material_file_registered("QIRNO_MATERIAL_DEFAULT"));
    EXPECT_FALSE(material_file_registered("Registered"));
}

TEST(Startup, MakesTheStateOnce) {
    qirno_startup();
    expect_freshly_started();
    const gm::VertexBuffer debugBuffer = model_state().qirnoVBufferDebug;

    qirno_startup();
    EXPECT_EQ(model_state().qirnoVBufferDebug, debugBuffer);
}

TEST(Startup, ShutdownThenStartupIsAFreshStart) {
    const qirno_test::TempDir dir;
    const std::string file = dir.write("pending.bin", std::string("bytes"));
    qirno_startup();

    // use every piece of state
    qirno_buffer_load_async(file, qirno_empty_callback);
    const gm::Buffer pending = core_state().qirnoAsyncCallback.begin()->second.Buffer;
    core_state().qirnoSpriteCallback[42] = {};
    // no renderer or material class exists yet: aliasing pointers fill their
    // slots, and nothing reads through them
    const auto owner = std::make_shared<int>(0);
    core_state().qirnoRendererCurrent =
        std::shared_ptr<QIRNO_BaseRenderer>(owner, reinterpret_cast<QIRNO_BaseRenderer*>(owner.get()));
    std::vector<std::string> pieces;
    qirno_string_explode("a,b", ",", pieces);
    const QIRNO_VertexFormat normals(true, true);
    const gm::VertexFormat cachedRaw = normals.Raw;
    qirno_vformat_default();
    qirno_vformat_default_animated();
    qirno_vformat_default_batched();
    const gm::VertexBuffer oldDebugBuffer = model_state().qirnoVBufferDebug;
    resource_factory_register(".extra", [] { return std::shared_ptr<QIRNO_Resource>(); });
    const std::shared_ptr<QIRNO_Material> material(owner, reinterpret_cast<QIRNO_Material*>(owner.get()));
    material_default_register([material] { return material; });
    ASSERT_EQ(qirno_material_default(), material);
    material_file_hooks_register({[](const std::string&) { return true; }, {}});
    ASSERT_TRUE(material_file_registered("Registered"));

    qirno_shutdown();
    // the engine resources the library held are gone
    EXPECT_FALSE(gm::buffer_exists(pending));
    EXPECT_FALSE(gm::vertex_buffer_exists(oldDebugBuffer));
    EXPECT_FALSE(gm::vertex_format_exists(cachedRaw));

    qirno_startup();
    expect_freshly_started();
    EXPECT_NE(model_state().qirnoVBufferDebug, oldDebugBuffer);

    // the load started before the shutdown completes into nothing
    gm::async_wait_idle();
    gm::async_deliver([](gm::DsMap asyncLoad) { qirno_async_save_load_update(asyncLoad); });
    EXPECT_TRUE(core_state().qirnoAsyncCallback.empty());
}

TEST(Startup, ShutdownWithoutStartupAndTwiceDoesNothingHarmful) {
    qirno_shutdown();
    qirno_shutdown();
    qirno_startup();
    expect_freshly_started();
}

} // namespace
