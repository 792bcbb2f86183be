/*
 * Writes small PNG textures and material JSON into a temporary directory, loads them through a
 * resource manager, and checks both the material that comes back and what the manager still holds.
 * The good path runs from file to material to JSON and back to a second material; the refused path
 * checks that a bad file leaves no entry and no reference behind. Reference counts and the
 * registered default material are the shared state being watched. The last tests count how often a
 * load opens its file, and check that a background load turns down a material on the stack.
 */
#include "materials_fixture.hpp"

#include "qirno/core/path.hpp"
#include "qirno/materials/builtin_materials.hpp"
#include "qirno/resources/resource_manager.hpp"
#include "qirno/resources/sprite.hpp"

#include "support/temp_dir.hpp"

#include "engine/core/files.hpp"
#include "engine/core/image_codec.hpp"

#include <nlohmann/json.hpp>

#include <sys/inotify.h>
#include <unistd.h>

#include <fstream>
#include <functional>

namespace {

using namespace qirno::detail;
using nlohmann::json;
using qirno_test::MaterialsTest;

// The image is two pixels wide and one high, so the eight bytes are two opaque RGBA pixels. A
// failed ASSERT returns only from this helper: the failure is recorded, but the calling test runs
// on.
void write_png(const std::string& path, std::uint8_t red) {
    const std::uint8_t pixels[] = {red, 0, 0, 255, red, 0, 0, 255};
    ASSERT_TRUE(gm::detail::image_write_png(path, 2, 1, pixels));
}

// The stream is a temporary, so it is flushed and closed when the statement ends. A load on the
// next line therefore finds the complete file.
void write_json(const std::string& path, const json& document) { std::ofstream(path) << document.dump(); }

// Every member a material file carries, and the six textures beside them.
void expect_same_material(const QIRNO_DefaultMaterial& a, const QIRNO_DefaultMaterial& b) {
    // Comparing the JSON forms covers the plain settings in one step. The class name and the
    // texture handles are then compared one by one, so a mismatch there names the member.
    json ja, jb;
    a.to_json(ja);
    b.to_json(jb);
    EXPECT_EQ(ja, jb);
    EXPECT_EQ(a.class_name(), b.class_name());
    EXPECT_EQ(a.BaseOpacity, b.BaseOpacity);
    EXPECT_EQ(a.NormalSmoothness, b.NormalSmoothness);
    EXPECT_EQ(a.NormalRoughness, b.NormalRoughness);
    EXPECT_EQ(a.SpecularColor, b.SpecularColor);
    EXPECT_EQ(a.MetallicAO, b.MetallicAO);
    EXPECT_EQ(a.Subsurface, b.Subsurface);
    EXPECT_EQ(a.Emissive, b.Emissive);
}

TEST_F(MaterialsTest, AMaterialFileWithItsTexturesRoundTripsThroughTheManager) {
    const qirno_test::TempDir dir;
    write_png(dir.file("base.png"), 200);
    write_png(dir.file("normal.png"), 100);
    // A texture is given either as a bare path or as an object with a Path key, and both forms are
    // used here. The paths are relative to the material file's directory, not to the working
    // directory.
    const json textures = {{"BaseOpacity", "./base.png"}, {"NormalRoughness", {{"Path", "./normal.png"}}}};
    write_json(dir.file("rock.qimat"), {{"__MaterialName", "QIRNO_MATERIAL_DEFAULT"},
                                        {"__Textures", textures},
                                        {"Culling", 0},
                                        {"AlphaBlend", true},
                                        {"TextureScale", {{"X", 8}, {"Y", 8}}},
                                        {"Shaders", {{"Shadows", "QIRNO_SHADER_DEPTH"}}}});
    const auto manager = std::make_shared<QIRNO_ResourceManager>();
    const auto loaded = std::dynamic_pointer_cast<QIRNO_DefaultMaterial>(manager->load(dir.file("rock.qimat")));
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded, qirno_default_material()) << "a clone of the registered material";
    EXPECT_EQ(loaded->Culling, 0);
    EXPECT_TRUE(loaded->AlphaBlend);
    // Pass 0 is Shadows, which the file names. Pass 3 is Forward, which it doesn't, so that shader
    // must come through from the registered material.
    EXPECT_EQ(loaded->get_shader(0), qirno_shader_default_depth());
    EXPECT_EQ(loaded->get_shader(3), qirno_shader_default());
    // The texture is stored under its resolved absolute path, so asking for that path gives the
    // very sprite whose texture the material holds.
    const auto base = std::dynamic_pointer_cast<QIRNO_Sprite>(manager->get(dir.file("base.png")));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(loaded->BaseOpacity, base->get_texture());
    EXPECT_FALSE(loaded->BaseOpacity.is_none());
    ASSERT_TRUE(loaded->NormalRoughness);
    EXPECT_FALSE(loaded->NormalRoughness->is_none());
    // the file names roughness; smoothness stays the registered material's
    EXPECT_EQ(loaded->NormalSmoothness, qirno_default_material()->NormalSmoothness);

    // written back with the manager's own keys, and read again
    json written;
    loaded->to_json(written);
    // These two keys are set by hand because the manager needs them to pick the registered
    // material and to find the textures. Without them the second load could not match the first.
    written["__MaterialName"] = "QIRNO_MATERIAL_DEFAULT";
    written["__Textures"] = textures;
    write_json(dir.file("again.qimat"), written);
    const auto again = std::dynamic_pointer_cast<QIRNO_DefaultMaterial>(manager->load(dir.file("again.qimat")));
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, loaded);
    expect_same_material(*loaded, *again);

    // and to_file then from_file over a clone of the registered material
    loaded->to_file(dir.file("plain.qimat"));
    // Reading goes into a clone, so the registered material that other tests compare against keeps
    // its values. Only the JSON forms are compared afterwards, not the textures.
    const auto plain = std::dynamic_pointer_cast<QIRNO_DefaultMaterial>(qirno_default_material()->clone());
    plain->from_file(dir.file("plain.qimat"));
    json a, b;
    loaded->to_json(a);
    plain->to_json(b);
    EXPECT_EQ(a, b);
    manager->destroy();
}

TEST_F(MaterialsTest, ARefusedFileReachesTheCallbackAndLeavesTheManagerAsItWas) {
    const qirno_test::TempDir dir;
    write_png(dir.file("base.png"), 200);
    write_png(dir.file("cached.png"), 50);
    const json base = {{"BaseOpacity", "./base.png"}};
    const std::string missingTexture = qirno_path_get_absolute("./missing.png", dir.path());
    struct Case {
        const char* label;
        json document;
        std::string message; // after "Invalid material file <file>: " where the file's keys are at fault
        bool namesTheFile;
    };
    // Each case fails at a different point: a bad setting beside a good texture, a second texture
    // that is missing after a first that exists, and a bad setting beside a texture the manager
    // already holds. Whatever was prepared before the failure must be undone or not yet stored.
    const Case cases[] = {
        {"culling 7",
         {{"__MaterialName", "QIRNO_MATERIAL_DEFAULT"}, {"__Textures", base}, {"Culling", 7}},
         "Invalid \"Culling\" in material JSON: expected a whole number from 0 to 2!",
         true},
        {"a missing second texture",
         {{"__MaterialName", "QIRNO_MATERIAL_DEFAULT"},
          {"__Textures", {{"BaseOpacity", "./base.png"}, {"NormalRoughness", "./missing.png"}}}},
         "File " + missingTexture + " does not exist!",
         false},
        {"a cached texture and a wrong key",
         {{"__MaterialName", "QIRNO_MATERIAL_DEFAULT"},
          {"__Textures", {{"BaseOpacity", "./cached.png"}, {"Emissive", "./cached.png"}}},
          {"ZFunc", "less"}},
         "Invalid \"ZFunc\" in material JSON: expected a whole number from 1 to 8!",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh manager per case, holding only cached.png, gives a known start: one resource
        // with one reference.
        const auto manager = std::make_shared<QIRNO_ResourceManager>();
        const auto cached = manager->load(qirno_path_get_absolute("./cached.png", dir.path()));
        ASSERT_NE(cached, nullptr);
        const std::string file = dir.file("bad.qimat");
        write_json(file, c.document);
        // A fault in the file's own keys is reported with the material file's name in front. A
        // missing texture is reported as it stands, since that message already carries the
        // texture's path.
        const std::string expected = c.namesTheFile ? "Invalid material file " + file + ": " + c.message : c.message;

        int calls = 0;
        std::string message;
        // The second argument is the optional digest, left out here. The lambda captures locals by
        // reference, which holds because the call count is expected to be complete when load
        // returns.
        const auto loaded = manager->load(file, std::nullopt, [&](const QIRNO_Exception* error, const auto& result) {
            ++calls;
            // ASSERT returns from the lambda only, which is enough to keep the next line from
            // reading through a null pointer.
            ASSERT_NE(error, nullptr);
            message = error->Message;
            EXPECT_TRUE(std::holds_alternative<std::monostate>(result));
        });
        EXPECT_EQ(loaded, nullptr);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(message, expected);
        // nothing stored, no reference taken
        EXPECT_EQ(manager->size(), 1u);
        EXPECT_FALSE(manager->has(file));
        EXPECT_FALSE(manager->has(qirno_path_get_absolute("./base.png", dir.path())));
        // The one reference is from the load at the top of the loop. The third case names this
        // texture for two members, so references kept by the refused load would show as 3.
        EXPECT_EQ(cached->reference_count(), 1);
        // without a callback: nothing thrown, nothing stored
        EXPECT_EQ(manager->load(file), nullptr);
        EXPECT_EQ(manager->size(), 1u);
        manager->destroy();
    }
    // the registered material is untouched
    EXPECT_EQ(qirno_default_material()->ZFunc, 4);
    // The refused files asked for a Culling of 7 and a ZFunc of "less". Had they been applied to
    // the registered material instead of a clone, later loads would start from them.
    EXPECT_EQ(qirno_default_material()->Culling, 2);
}

TEST_F(MaterialsTest, AFileWithCachedTexturesTakesOneReferencePerMember) {
    const qirno_test::TempDir dir;
    write_png(dir.file("shared.png"), 10);
    write_png(dir.file("fresh.png"), 20);
    const auto manager = std::make_shared<QIRNO_ResourceManager>();
    const std::string sharedPath = qirno_path_get_absolute("./shared.png", dir.path());
    const std::string freshPath = qirno_path_get_absolute("./fresh.png", dir.path());
    const auto shared = manager->load(sharedPath);
    write_json(dir.file("m.qimat"), {{"__MaterialName", "QIRNO_MATERIAL_DEFAULT"},
                                     {"__Textures",
                                      {{"BaseOpacity", "./shared.png"},
                                       {"Emissive", "./shared.png"},
                                       {"MetallicAO", "./fresh.png"},
                                       {"SpecularColor", "./fresh.png"}}}});
    const auto material = std::dynamic_pointer_cast<QIRNO_DefaultMaterial>(manager->load(dir.file("m.qimat")));
    ASSERT_NE(material, nullptr);
    // One reference from the direct load above plus one each for BaseOpacity and Emissive makes 3.
    EXPECT_EQ(shared->reference_count(), 3);
    // The lookup uses peek because the count is checked next: two members account for both
    // references, which leaves none for the lookup itself.
    const auto fresh = std::dynamic_pointer_cast<QIRNO_Sprite>(manager->peek(freshPath));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->reference_count(), 2) << "made for the first member, handed out again for the second";
    EXPECT_EQ(material->MetallicAO, fresh->get_texture());
    EXPECT_EQ(material->SpecularColor, fresh->get_texture());
    EXPECT_EQ(material->Emissive, std::dynamic_pointer_cast<QIRNO_Sprite>(shared)->get_texture());
    manager->destroy();
}

// How many times `file` was opened while `run` ran. Each open is counted
// with the close after it, as the kernel joins repeated events in a row.
int opens_of(const std::string& file, const std::function<void()>& run) {
    // Non-blocking mode makes read fail once the queue is empty, which ends the loop below. A
    // blocking descriptor would hang there. The checks are EXPECT because ASSERT can't be used in
    // a function that returns a value.
    const int fd = inotify_init1(IN_NONBLOCK);
    EXPECT_GE(fd, 0);
    // The watch is on the file itself, so the file must exist before this call. Opens made
    // earlier, such as those that wrote it, are not counted.
    EXPECT_GE(inotify_add_watch(fd, file.c_str(), IN_OPEN | IN_CLOSE_NOWRITE), 0);
    run();
    int opens = 0;
    // The bytes are read as inotify_event structures, so the buffer needs their alignment. One
    // read can return several events back to back.
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = read(fd, events, sizeof events)) > 0;) {
        for (const char* p = events; p < events + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            opens += (event->mask & IN_OPEN) != 0;
            // Events vary in size: a fixed header is followed by len bytes of name. Stepping by
            // the header alone would land inside a name when there is one.
            p += sizeof(inotify_event) + event->len;
        }
    }
    close(fd);
    return opens;
}

TEST_F(MaterialsTest, AFileWhoseDigestIsCheckedIsReadOnce) {
    const qirno_test::TempDir dir;
    const std::string file = dir.file("m.qimat");
    write_json(file, {{"__MaterialName", "QIRNO_MATERIAL_DEFAULT"}, {"Culling", 1}});
    // The digest is taken before any watch exists, so this read of the file doesn't add to the
    // counts below. Hashing and parsing in separate reads would give 2 instead of 1.
    const std::string digest = gm::sha1_file(file);
    // the digest is the one of the bytes parsed: a file replaced between two
    // reads could not slip through
    const auto manager = std::make_shared<QIRNO_ResourceManager>();
    std::shared_ptr<QIRNO_Resource> managed;
    EXPECT_EQ(opens_of(file, [&] { managed = manager->load(file, digest); }), 1);
    ASSERT_NE(managed, nullptr);
    const auto plain = std::make_shared<QIRNO_DefaultMaterial>();
    EXPECT_EQ(opens_of(file, [&] { plain->from_file(file, digest); }), 1);
    EXPECT_EQ(plain->Culling, 1);
    // The count is taken as soon as the call returns, so the file must have been opened by then.
    // The material comes from make_shared, which a background load requires.
    EXPECT_EQ(opens_of(file, [&] { plain->from_file_async(file, digest, qirno_empty_callback); }), 1);
    manager->destroy();
}

TEST_F(MaterialsTest, ABackgroundLoadOfAMaterialNotOwnedBySharedPointersIsRefusedAtOnce) {
    const qirno_test::TempDir dir;
    const std::string file = dir.file("m.qimat");
    write_json(file, {{"Culling", 1}});
    QIRNO_DefaultMaterial material;
    int calls = 0;
    // A try block is used instead of EXPECT_THROW because the message is checked too. The failure
    // after the call is reached only if nothing was thrown.
    try {
        material.from_file_async(file, std::nullopt, [&](const QIRNO_Exception*, const auto&) { ++calls; });
        ADD_FAILURE() << "no exception";
    } catch (const QIRNO_Exception& error) {
        EXPECT_EQ(error.Message, "A resource loaded in the background must be made with make_shared!");
    }
    // The refusal must come before any work: no callback, Culling still at its default of 2 and
    // not the file's 1, and no path recorded.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(material.Culling, 2);
    EXPECT_FALSE(material.IsLoaded);
    EXPECT_NE(material.Path, file);
}

} // namespace
