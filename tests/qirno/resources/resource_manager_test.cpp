/*
 * Drives QIRNO_ResourceManager with small files in a temporary folder and checks what it caches,
 * counts and reports. A load picks a factory by file extension, shares an entry that already
 * exists, and answers its callback either inside the call or when pump() delivers the finished
 * background read. The tests compare the recorded calls with the Loading counter, the stored entry
 * and the reference count. Extension factories and material hooks are registered outside the
 * manager object, so replacing the manager does not clear them and a test that registers its own
 * must mind what they capture.
 */
#include "resource_fixtures.hpp"

#include "support/model_bytes.hpp"

#include "qirno/model/model.hpp"
#include "qirno/resources/material_file_hooks.hpp"
#include "qirno/resources/resource_factories.hpp"
#include "qirno/resources/resource_manager.hpp"
#include "qirno/resources/sprite.hpp"
#include "qirno/startup.hpp"

#include "engine/core/async.hpp"
#include "engine/core/buffer.hpp"
#include "engine/core/error.hpp"
#include "engine/core/files.hpp"
#include "engine/core/sprite.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <new>

using namespace qirno_test;

namespace {

// The smallest sound model file: no meshes, a root node, no bones or materials.
std::vector<std::uint8_t> empty_model() {
    // The calls append the fields in file order, so a field added, dropped or moved here shifts
    // all that follow it. write_file then stores the resulting vector as the whole file.
    return ModelBytes()
        .header(4)
        .u32(0)
        .u32(1)
        .str("root")
        .f32(0)
        .boolean(false)
        .identity_transform()
        .u32(0)
        .u32(0)
        .u32(0)
        .u32(0)
        .bytes();
}

// Fixture for tests that go through a manager. GoogleTest builds a new fixture object per test, so
// no entries or counts carry over, while start-up runs again before each one.
class Manager : public TempFolder {
protected:
    // the model folder's start-up registers ".qirno" with the manager
    void SetUp() override { qirno_startup(); }

    // Held by shared_ptr because the tests compare it with what a resource's manager() returns.
    // Tests that run several cases may assign a new one here.
    std::shared_ptr<QIRNO_ResourceManager> manager = std::make_shared<QIRNO_ResourceManager>();

    // Delivers the finished loads through the manager, as a game forwards them.
    void pump() {
        // Waiting comes first: delivering while a read is still running would miss its event, and
        // the checks after pump() would depend on timing.
        gm::async_wait_idle();
        // The lambda captures this, not the pointer, so the events go to whichever manager the
        // member holds at that moment, also after a test has replaced it.
        gm::async_deliver([this](gm::DsMap asyncLoad) { manager->async_save_load_update(asyncLoad); });
    }
    // The bytes are the same for any name; the extension in the name is what decides which factory
    // the manager uses.
    std::string model_file(const std::string& name) { return write_file(name, empty_model()); }
};

} // namespace

TEST_F(Manager, LoadInFlightHandsOutTheSameResource) {
    const std::string file = model_file("a.qirno");
    std::vector<Call> first, second;
    const auto model = manager->load(file, std::nullopt, recorder(first));
    EXPECT_EQ(manager->Loading, 1);
    EXPECT_TRUE(manager->has(file));
    EXPECT_TRUE(model->is_instance<QIRNO_Model>());
    EXPECT_EQ(model->manager(), manager);
    // The second load finds the entry of the running one and adds a reference: the count goes from
    // 1 to 2, while Loading stays at 1 because no second read starts.
    EXPECT_EQ(manager->load(file, std::nullopt, recorder(second)), model);
    EXPECT_EQ(model->reference_count(), 2);
    EXPECT_EQ(manager->Loading, 1);
    // A model that is read in the background reports at the delivered event, so nothing may have
    // been recorded before pump().
    EXPECT_TRUE(first.empty());
    pump();
    EXPECT_EQ(manager->Loading, 0);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].error, std::nullopt);
    EXPECT_EQ(std::get<std::shared_ptr<QIRNO_Resource>>(first[0].result), model);
    // The callback of the joining call is dropped, not queued. A caller that shares a load in
    // flight has to look at IsLoaded instead of waiting for its callback.
    EXPECT_TRUE(second.empty());
    EXPECT_TRUE(model->IsLoaded);
}

TEST_F(Manager, RefusesExtensionsNoClassLoads) {
    struct Case {
        const char* path;
        const char* message;
    };
    // Extensions are matched with their case: ".PNG" is refused although ".png" loads, and the
    // message quotes the extension as it was written. A path without a dot gives an empty
    // extension.
    const Case cases[] = {{"image.PNG", "Invalid file extension '.PNG'!"},
                          {"noextension", "Invalid file extension ''!"},
                          {"notes.txt", "Invalid file extension '.txt'!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<Call> calls;
        EXPECT_EQ(manager->load(c.path, std::nullopt, recorder(calls)), nullptr);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].error, c.message);
        EXPECT_TRUE(std::holds_alternative<std::monostate>(calls[0].result));
        // The same refusal without a callback still answers null and does not throw.
        EXPECT_EQ(manager->load(c.path), nullptr);
        EXPECT_FALSE(manager->has(c.path));
        // A refused load must leave the counter at 0, or a game that waits for Loading to reach 0
        // would wait forever.
        EXPECT_EQ(manager->Loading, 0);
    }
}

TEST_F(Manager, ImageLoadCompletesInsideTheCall) {
    const std::string file = write_png("picture.png");
    std::vector<Call> calls;
    // Starts as true so that the check below passes just when the callback ran and found no entry.
    bool storedDuringCallback = true;
    const auto sprite =
        manager->load(file, std::nullopt, [&](const QIRNO_Exception* error, const QIRNO_LoadResult& result) {
            // An image is finished before load() returns, and the manager stores it after its
            // callback has run. Code inside the callback therefore cannot find the resource under
            // its path yet.
            storedDuringCallback = manager->has(file);
            recorder(calls)(error, result);
        });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(storedDuringCallback);
    EXPECT_TRUE(manager->has(file));
    EXPECT_EQ(manager->Loading, 0);
    EXPECT_EQ(calls[0].error, std::nullopt);
    // the callback receives the engine sprite, not the resource
    ASSERT_TRUE(std::holds_alternative<gm::Sprite>(calls[0].result));
    // The reference form of dynamic_cast throws std::bad_cast for any other class, so a wrong
    // factory fails the test here.
    const auto& image = dynamic_cast<QIRNO_Sprite&>(*sprite);
    EXPECT_EQ(std::get<gm::Sprite>(calls[0].result), image.Raw);
    EXPECT_EQ(image.Width, 2);
    EXPECT_EQ(image.Height, 1);
    EXPECT_TRUE(image.IsLoaded);
}

TEST_F(Manager, FailedLoadStaysCachedWithoutFurtherCallbacks) {
    const std::string file = path("missing.qirno");
    std::vector<Call> calls;
    const auto model = manager->load(file, std::nullopt, recorder(calls));
    ASSERT_NE(model, nullptr);
    // No pump() is needed: the missing file is found before a read starts, so the callback has
    // already run.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].error, "File " + file + " does not exist!");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(calls[0].result));
    EXPECT_EQ(manager->Loading, 0);
    // Unlike a refused extension, a failed load leaves its resource in the manager, unloaded.
    EXPECT_TRUE(manager->has(file));
    EXPECT_FALSE(model->IsLoaded);
    // Asking again hands out the same failed resource, raises its count to 2 and does not try the
    // file again. Both calls record into one vector, so a second callback would show as size 2.
    EXPECT_EQ(manager->load(file, std::nullopt, recorder(calls)), model);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(model->reference_count(), 2);
}

TEST_F(Manager, GetAndGetOrAdd) {
    // get() does not create anything: an unknown key is an error, where get_or_add() would call
    // the creator.
    EXPECT_THROW(manager->get("nothing"), QIRNO_Exception);
    int created = 0;
    const auto creator = [&] {
        ++created;
        return std::make_shared<ByteResource>();
    };
    const auto first = manager->get_or_add("matPlayer", creator);
    // The new resource's first reference belongs to the caller that created it. get_or_add() on a
    // known key and get() add one more, giving 2 and then 3, so three frees would be needed to let
    // it go.
    EXPECT_EQ(first->reference_count(), 1);
    EXPECT_EQ(manager->get_or_add("matPlayer", creator), first);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(first->reference_count(), 2);
    EXPECT_EQ(manager->get("matPlayer"), first);
    EXPECT_EQ(first->reference_count(), 3);
}

TEST_F(Manager, AddRefusesAResourceOfAnotherManager) {
    auto other = std::make_shared<QIRNO_ResourceManager>();
    auto resource = std::make_shared<ByteResource>();
    other->add("key", resource);
    try {
        manager->add("key", resource);
        // Reached when add() did not throw. The try block is used in place of EXPECT_THROW because
        // the message is checked as well.
        ADD_FAILURE() << "no error";
    } catch (const QIRNO_Exception& error) {
        EXPECT_EQ(error.Message, "Resource is already added to a manager!");
    }
    // The refusal has to come before anything is stored, so neither this manager nor the
    // resource's link to the other one changes.
    EXPECT_FALSE(manager->has("key"));
    EXPECT_EQ(resource->manager(), other);
}

TEST_F(Manager, ReplacedEntryIsNotRemovedByItsOldResource) {
    auto old = std::make_shared<ByteResource>();
    auto replacement = std::make_shared<ByteResource>();
    manager->add("key", old);
    manager->add("key", replacement);
    // Taking over the key cuts the old resource's link to the manager. With the link in place,
    // destroying the old resource could remove the entry that now belongs to the replacement.
    EXPECT_EQ(old->manager(), nullptr);
    old->destroy();
    EXPECT_TRUE(manager->has("key"));
    EXPECT_EQ(manager->get("key"), replacement);
}

TEST_F(Manager, EntryGoesWhenItsResourceIsDestroyedWhateverItsKey) {
    struct Case {
        const char* label;
        std::string key;
    };
    // from_file() sets Path, so the first key equals the resource's Path and the second does not.
    // Removal that looked entries up by Path would miss "matPlayer".
    const Case cases[] = {{"under its path", path("data.bin")}, {"under a name", "matPlayer"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto resource = std::make_shared<ByteResource>();
        resource->from_file(write_file("data.bin", {1}));
        manager->add(c.key, resource);
        // The result is ignored, but the reference counts: add() leaves 1 and this makes 2. The
        // first free brings it to 1 and keeps the entry, the second to 0, which destroys the
        // resource and removes it.
        manager->get(c.key);
        manager->free(resource);
        EXPECT_TRUE(manager->has(c.key));
        manager->free(c.key);
        EXPECT_FALSE(manager->has(c.key));
        EXPECT_TRUE(resource->is_destroyed());
    }
}

TEST_F(Manager, SecondLoadAfterTheLastFreeMakesANewResource) {
    const std::string file = model_file("a.qirno");
    const auto first = manager->load(file);
    // Adds the second reference, so the free by path below leaves 1 and the free by resource ends
    // the entry.
    manager->load(file);
    pump();
    manager->free(file);
    EXPECT_TRUE(manager->has(file));
    manager->free(first);
    EXPECT_FALSE(manager->has(file));
    const auto second = manager->load(file);
    // first is still held here, so its address cannot be reused and the comparison really shows a
    // new object.
    EXPECT_NE(second, first);
    // Delivers the second read as well, so that it is not left pending when the test ends.
    pump();
}

TEST_F(Manager, FreeOfAnUnknownKeyChangesNothing) {
    auto resource = std::make_shared<ByteResource>();
    manager->add("key", resource);
    EXPECT_NO_THROW(manager->free("unknown"));
    EXPECT_EQ(resource->reference_count(), 1);
    EXPECT_EQ(manager->size(), 1u);
}

TEST_F(Manager, DestroyDestroysEachResourceOnce) {
    std::vector<std::shared_ptr<ByteResource>> resources;
    int destroyed = 0;
    for (const char* key : {"a", "b", "c"}) {
        auto resource = std::make_shared<ByteResource>();
        resource->add_destroy_action([&](QIRNO_Class&) { ++destroyed; });
        manager->add(key, resource);
        resources.push_back(resource);
    }
    // Raises the count of "b" to 3. Destroying the manager must not wait for those references: it
    // destroys "b" once like the others and leaves its count at 0.
    manager->get("b");
    manager->get("b");
    manager->destroy();
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(manager->size(), 0u);
    for (const auto& resource : resources) {
        EXPECT_EQ(resource->manager(), nullptr);
        EXPECT_EQ(resource->reference_count(), 0);
    }
}

TEST_F(Manager, LoadCompletingAfterItsResourceWentIsReportedAndReleased) {
    struct Case {
        const char* label;
        bool destroyManager;
    };
    const Case cases[] = {{"resource freed", false}, {"manager destroyed", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Made before the load starts, so a buffer which that load fails to release shows up in
        // live_since().
        const BufferProbe probe;
        manager = std::make_shared<QIRNO_ResourceManager>();
        std::vector<Call> calls;
        const auto model = manager->load(model_file("late.qirno"), std::nullopt, recorder(calls));
        // Both ways destroy the resource while its read is in flight: one by giving up the last
        // reference, the other by destroying the manager that stores it.
        if (c.destroyManager) {
            manager->destroy();
        } else {
            manager->free(model);
        }
        // The event still has to reach the manager, even a destroyed one. That is where the
        // callback gets its error, Loading returns to 0 and the read's buffer is released.
        pump();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].error, "Resource was destroyed before its load completed!");
        EXPECT_FALSE(model->IsLoaded);
        EXPECT_EQ(manager->Loading, 0);
        EXPECT_EQ(probe.live_since(), 0);
    }
}

TEST_F(Manager, MaterialFileFaultsGoToTheCallback) {
    const std::string missing = path("missing.qimat");
    const std::string notJson = write_file("broken.qimat", {'{', 'x'});
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream(path("unknown.qimat")) << R"({"__MaterialName": "NO_SUCH_MATERIAL"})";
    // sparse: no disk is spent on it
    const std::string huge = write_file("huge.qimat", {'{'});
    // One byte more than the largest buffer. The cast comes before the addition so that the sum
    // cannot overflow a narrower type.
    std::filesystem::resize_file(huge, std::uintmax_t(gm::buffer_size_max) + 1);
    struct Case {
        const char* label;
        std::string path;
        std::optional<std::string> sha1;
        std::string message;
    };
    // With a digest a missing material file fails as a digest mismatch, without one as a missing
    // file. This differs from check_file() of a resource, which names the missing file in both
    // cases.
    const Case cases[] = {
        {"missing file with a digest", missing, std::string(40, 'a'), "SHA1 does not match!"},
        {"missing file", missing, std::nullopt, "File " + missing + " does not exist!"},
        {"not JSON", notJson, std::nullopt, ""},
        {"past the largest buffer", huge, std::nullopt, ""},
        {"unregistered material", path("unknown.qimat"), std::nullopt, "Material \"NO_SUCH_MATERIAL\" does not exist!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Call> calls;
        EXPECT_EQ(manager->load(c.path, c.sha1, recorder(calls)), nullptr);
        ASSERT_EQ(calls.size(), 1u);
        ASSERT_TRUE(calls[0].error.has_value());
        // An empty message means that the text is not fixed by this test, just that there has to
        // be one.
        if (!c.message.empty()) {
            EXPECT_EQ(calls[0].error, c.message);
        }
        // A failed material file returns null and stores nothing, unlike a failed model load,
        // whose resource stays cached.
        EXPECT_FALSE(manager->has(c.path));
        EXPECT_EQ(manager->Loading, 0);
    }
}

TEST_F(Manager, RegisteredFactoryLoadsItsExtension) {
    qirno::detail::resource_factory_register(".byte", [] { return std::make_shared<ByteResource>(); });
    const std::string file = write_file("one.byte", {7});
    std::vector<Call> calls;
    const auto resource = manager->load(file, std::nullopt, recorder(calls));
    pump();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].error, std::nullopt);
    const auto loaded = std::dynamic_pointer_cast<ByteResource>(resource);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Value, 7);
    // a shutdown forgets every registration; start-up makes the built-in ones again
    qirno_shutdown();
    qirno_startup();
    // A factory is looked up by its extension and null means none. The test's own ".byte" does not
    // survive the shutdown, while ".qirno" is back through start-up.
    EXPECT_EQ(qirno::detail::resource_factory_for(".byte"), nullptr);
    EXPECT_NE(qirno::detail::resource_factory_for(".qirno"), nullptr);
}

TEST_F(Manager, EveryFailedReadEndsTheLoadAtTheCallback) {
    struct Case {
        const char* label;
        std::function<void()> fault;
        std::string message;
    };
    // Three unrelated exception types, each expected to reach the callback with its own text. The
    // text of bad_alloc depends on the standard library, so it is taken from a fresh object
    // instead of being written out.
    const Case cases[] = {
        {"library exception", [] { throw QIRNO_Exception("Bytes refused!"); }, "Bytes refused!"},
        {"engine error", [] { throw gm::Error("buffer_read: past the end"); }, "buffer_read: past the end"},
        {"out of memory", [] { throw std::bad_alloc(); }, std::bad_alloc().what()},
    };
    const std::string file = write_file("one.byte", {7});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const BufferProbe probe;
        manager = std::make_shared<QIRNO_ResourceManager>();
        // Registering the extension again replaces the factory of the case before. The fault is
        // copied into the lambda because the registration outlives this loop and its cases.
        qirno::detail::resource_factory_register(".byte", [fault = c.fault] {
            auto resource = std::make_shared<ByteResource>();
            resource->Fault = fault;
            return resource;
        });
        std::vector<Call> calls;
        const auto resource = manager->load(file, std::nullopt, recorder(calls));
        EXPECT_EQ(manager->Loading, 1);
        // An exception from parsing must end at the callback. If it escaped, it would come out of
        // the game's event handling and leave Loading raised.
        EXPECT_NO_THROW(pump());
        EXPECT_EQ(manager->Loading, 0);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].error, c.message);
        EXPECT_FALSE(resource->IsLoaded);
        EXPECT_EQ(probe.live_since(), 0);
    }
}

TEST_F(Manager, AResourceItDestroyedIsNotDestroyedAgain) {
    auto resource = std::make_shared<ByteResource>();
    int destroyed = 0;
    resource->add_destroy_action([&](QIRNO_Class&) { ++destroyed; });
    manager->add("a", resource);
    manager->destroy();
    // The manager left the count at 0, so this makes it 1 and the free below brings it back to 0.
    // That free must still answer false and run no destroy action, because the resource is already
    // destroyed.
    resource->ref();
    EXPECT_FALSE(resource->free());
    EXPECT_EQ(destroyed, 1);
}

TEST_F(Manager, MaterialFileGoesThroughTheRegisteredHooks) {
    write_png("base.png");
    std::ofstream(path("m.qimat"))
        << R"({"__MaterialName": "MAT", "Shininess": 8, "__Textures": {"BaseOpacity": "./base.png"}})";
    std::ofstream(path("other.qimat")) << R"({"__MaterialName": "OTHER"})";
    std::string instantiated;
    std::vector<std::string> textureMembers;
    std::shared_ptr<QIRNO_Sprite> texture;
    const auto made = std::make_shared<ByteResource>();
    // The first hook answers whether a material name is known; the second builds the material from
    // the parsed document and the images already loaded for it. "OTHER" fails the first, so the
    // second never sees it.
    qirno::detail::material_file_hooks_register({[](const std::string& name) { return name == "MAT"; },
                                                 [&](const std::string& name, const nlohmann::json& document,
                                                     const qirno::detail::MaterialFileTextures& textures) {
                                                     // dump() turns the number 8 back into the text "8",
                                                     // which gives "MAT 8" and proves that the document's
                                                     // own values arrive.
                                                     instantiated = name + " " + document["Shininess"].dump();
                                                     for (const auto& [member, sprite] : textures)
                                                         textureMembers.push_back(member);
                                                     texture = textures.at("BaseOpacity");
                                                     return std::static_pointer_cast<QIRNO_Resource>(made);
                                                 }});

    std::vector<Call> calls, refused;
    const auto material = manager->load(path("m.qimat"), std::nullopt, recorder(calls));
    EXPECT_EQ(manager->load(path("other.qimat"), std::nullopt, recorder(refused)), nullptr);
    // The hooks refer to locals of this test, so they have to be replaced before it returns. With
    // empty hooks no name counts as registered, as the last check shows.
    qirno::detail::material_file_hooks_register({});

    EXPECT_EQ(material, made);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].error, std::nullopt);
    EXPECT_EQ(instantiated, "MAT 8");
    EXPECT_EQ(textureMembers, std::vector<std::string>{"BaseOpacity"});
    ASSERT_NE(texture, nullptr);
    // the texture is resolved against the material file's folder and cached there
    EXPECT_EQ(manager->get(path("base.png")), texture);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].error, "Material \"OTHER\" does not exist!");
    EXPECT_FALSE(qirno::detail::material_file_registered("MAT"));
}

TEST_F(Manager, ARefusedMaterialFileLetsGoOfTheImagesItLoaded) {
    write_png("base.png");
    std::ofstream(path("m.qimat")) << R"({"__MaterialName": "MAT", "__Textures": {"BaseOpacity": "./base.png"}})";
    struct Case {
        const char* label;
        std::function<void()> fault;
        std::string message;
    };
    // A library exception is wrapped in a message that names the material file, whereas an engine
    // error is passed on with its text unchanged.
    const Case cases[] = {
        {"library exception", [] { throw QIRNO_Exception("Bad key!"); },
         "Invalid material file " + path("m.qimat") + ": Bad key!"},
        {"engine error", [] { throw gm::Error("sprite_get_texture: no sprite 9"); }, "sprite_get_texture: no sprite 9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::shared_ptr<QIRNO_Sprite> loaded;
        qirno::detail::material_file_hooks_register(
            {[](const std::string&) { return true; },
             [&](const std::string&, const nlohmann::json&, const qirno::detail::MaterialFileTextures& textures) {
                 // Keeps the sprite resource alive beyond the failed load, so that its Raw can
                 // still be read for the check below.
                 loaded = textures.at("BaseOpacity");
                 c.fault();
                 return std::shared_ptr<QIRNO_Resource>();
             }});
        std::vector<Call> calls;
        EXPECT_EQ(manager->load(path("m.qimat"), std::nullopt, recorder(calls)), nullptr);
        // The hooks hold references to loaded and c, which end with this pass of the loop.
        qirno::detail::material_file_hooks_register({});
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].error, c.message);
        ASSERT_NE(loaded, nullptr);
        EXPECT_FALSE(gm::sprite_exists(loaded->Raw)) << "the image made for the refused file is deleted";
        // The image was loaded as an entry of its own before the hook failed. Neither it nor the
        // material may stay behind, or nobody would hold the reference that frees it.
        EXPECT_EQ(manager->size(), 0u);
    }
}
