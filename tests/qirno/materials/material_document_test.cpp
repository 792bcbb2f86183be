/*
 * Checks how materials are written to and read from JSON, in memory and through files. The tests
 * compare materials largely by writing them again and comparing the documents, which covers all
 * the written keys at once. A rule runs through the failure cases: a read or write that fails
 * reports the offending key, pass or file and leaves the material, the caller's document and an
 * existing file as they were. File reads are tried directly and through the callback form.
 */
#include "materials_fixture.hpp"

#include "qirno/materials/builtin_materials.hpp"
#include "qirno/materials/default_material.hpp"
#include "qirno/materials/particle_material.hpp"
#include "qirno/model/vertex_format_record.hpp"
#include "qirno/render/render_pass.hpp"
#include "qirno/render/render_queue.hpp"
#include "qirno/shaders/base_shader.hpp"
#include "qirno/shaders/shader_registry.hpp"

#include "support/temp_dir.hpp"

#include "engine/core/buffer.hpp"
#include "engine/core/files.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace qirno::detail;
using nlohmann::json;
using qirno_test::MaterialsTest;

// A file that cannot be opened gives an empty string, which the callers notice by comparing or
// parsing the text.
std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(MaterialsTest, AMaterialWritesItsShadersQueueAndState) {
    QIRNO_Material plain(qirno_shader_default());
    json written;
    plain.to_json(written);
    const json expected = {
        {"Shaders", {{"Forward", "QIRNO_SHADER_DEFAULT_BATCHED"}}},
        {"RenderQueue", "Default"},
        {"BlendMode", 0},
        {"Culling", 2},
        {"ZWrite", true},
        {"ZTest", true},
        {"ZFunc", 4},
        {"AlphaTest", 1.0},
        {"AlphaBlend", false},
        {"Mipmapping", 1},
        {"MipBias", 0.0},
        {"MipFilter", 2},
        {"MipMin", 0.0},
        {"MipMax", 16.0},
        {"Anisotropy", 16.0},
        {"Filtering", true},
        {"Repeat", false},
    };
    // The whole document is compared, so an extra key fails too. This JSON library compares 1 and
    // 1.0 as equal but not 1 and true, so the flags must be written as real booleans.
    EXPECT_EQ(written, expected);

    QIRNO_DefaultMaterial pbr;
    json pbrWritten;
    pbr.to_json(pbrWritten);
    // A material without shaders still writes the key, as an empty object and not as null.
    EXPECT_EQ(pbrWritten["Shaders"], json::object());
    EXPECT_EQ(pbrWritten["BaseOpacityMultiplier"],
              (json{{"Red", 255.0}, {"Green", 255.0}, {"Blue", 255.0}, {"Alpha", 1.0}}));
    EXPECT_EQ(pbrWritten["TextureScale"], (json{{"X", 1.0}, {"Y", 1.0}}));
    EXPECT_EQ(pbrWritten["ShadowmapBias"], 0.0);
    // Texture handles and the callback mean nothing outside the running program, and the last two
    // names belong to other material classes.
    for (const char* key : {"BaseOpacity", "NormalSmoothness", "Emissive", "OnApply", "SoftDistance", "Lightmap"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(pbrWritten.contains(key));
    }
}

TEST_F(MaterialsTest, WrittenThenReadGivesTheSameMaterial) {
    // The fields below are moved away from their defaults, because a key that is written but not
    // read back would go unnoticed if it held the default.
    QIRNO_ParticleMaterial source(qirno_shader_default());
    source.set_shader(QIRNO_ERenderPass::Shadows, qirno_shader_default_depth());
    source.RenderQueue = qirno_material_sky()->RenderQueue;
    source.BlendMode = 1;
    source.Culling = 0;
    source.ZWrite = false;
    source.ZFunc = 8;
    source.AlphaTest = 0.25;
    source.AlphaBlend = true;
    source.MipMax = 4;
    source.Anisotropy = 2;
    source.Repeat = true;
    source.BaseOpacityMultiplier = QIRNO_Color(1, 2, 3, 0.5);
    source.TextureOffset = QIRNO_Vec2(0.5, -1);
    source.TextureScale = QIRNO_Vec2(2, 3);
    source.ShadowmapBias = 0.125;
    source.SoftDistance = 7;
    json written;
    source.to_json(written);

    QIRNO_ParticleMaterial read;
    // Going through dump() and parse() forces the values into text, as a file would.
    EXPECT_EQ(&read.from_json(json::parse(written.dump())), &read);
    json rewritten;
    read.to_json(rewritten);
    EXPECT_EQ(rewritten, written);
    EXPECT_EQ(read.get_shader(QIRNO_ERenderPass::Shadows), qirno_shader_default_depth());
    EXPECT_EQ(read.RenderQueue, source.RenderQueue);
    // 9 is binary 1001, two bits for the two passes that were given a shader; the mask is rebuilt
    // on reading and not taken from a key of its own.
    EXPECT_EQ(read.RenderPass, 9);
    // The source has 7 here and the two documents above are still equal, so the distance is not
    // written either.
    EXPECT_EQ(read.SoftDistance, 0) << "not part of the file";
}

TEST_F(MaterialsTest, ReadingAddsToWhatTheMaterialHas) {
    QIRNO_DefaultMaterial material(qirno_shader_default());
    // The numbers 0 and 1 are accepted as booleans. "Deferred" is another name for the DepthOnly
    // pass, as the checks below show.
    material.from_json({{"Shaders", {{"Deferred", "QIRNO_SHADER_DEPTH"}}},
                        {"ZWrite", 0},
                        {"Filtering", 1},
                        {"NormalRoughness", nullptr},
                        {"OnApply", "call me"}});
    // The document does not mention Forward, so its shader stays: reading merges into the shader
    // table and does not replace it.
    EXPECT_EQ(material.get_shader(QIRNO_ERenderPass::Forward), qirno_shader_default());
    EXPECT_EQ(material.get_shader(QIRNO_ERenderPass::DepthOnly), qirno_shader_default_depth());
    EXPECT_FALSE(material.ZWrite);
    EXPECT_TRUE(material.Filtering);
    // the twin of a pair is left as it was
    EXPECT_TRUE(material.NormalSmoothness && !material.NormalSmoothness->is_none());
    // JSON null gives an optional that holds the null texture, which is not the same as an empty
    // optional. The ASSERT guards the dereference that follows.
    ASSERT_TRUE(material.NormalRoughness);
    EXPECT_TRUE(material.NormalRoughness->is_none());
    // file data never becomes a callable
    EXPECT_FALSE(material.OnApply);
    json written;
    material.to_json(written);
    // Names are not kept as they were read: the pass comes back as "DepthOnly", and the shader
    // under a different registered name than the one in the document.
    EXPECT_EQ(written["Shaders"],
              (json{{"DepthOnly", "QIRNO_SHADER_LIGHTMAP_DEPTH"}, {"Forward", "QIRNO_SHADER_DEFAULT_BATCHED"}}));
}

TEST_F(MaterialsTest, TexturesComeFromTheManagerNotTheDocument) {
    QIRNO_DefaultMaterial material;
    // The path under "__Textures" is not opened; the handles come from the map in the second
    // argument. MetallicAO is in that map alone, which shows that the document need not name a
    // texture for it to be set.
    material.from_json({{"__Textures", {{"Emissive", "e.png"}}}, {"BaseOpacity", nullptr}},
                       {{"Emissive", gm::Texture(41)}, {"MetallicAO", gm::Texture(42)}});
    EXPECT_EQ(material.Emissive, gm::Texture(41));
    EXPECT_EQ(material.MetallicAO, gm::Texture(42));
    EXPECT_TRUE(material.BaseOpacity.is_none());
}

TEST_F(MaterialsTest, AWrongKeyIsNamedAndChangesNothing) {
    struct Case {
        const char* label;
        json document;
        std::string message;
    };
    // The number rows sit just outside their ranges: 4 for a blend mode of 0 to 3, 0 for a depth
    // function of 1 to 8. The Culling row is inside its range but not whole.
    const Case cases[] = {
        {"not an object", json::array(), "Invalid material JSON: expected an object!"},
        {"a pass that has no name",
         {{"Shaders", {{"Pass2", "QIRNO_SHADER_DEFAULT"}}}},
         "Invalid render pass \"Pass2\"!"},
        {"the nameless slot", {{"Shaders", {{"", "QIRNO_SHADER_DEFAULT"}}}}, "Invalid render pass \"\"!"},
        {"a shader nobody registered",
         {{"Shaders", {{"Forward", "NO_SUCH_SHADER"}}}},
         "Invalid shader \"NO_SUCH_SHADER\" for render pass \"Forward\"!"},
        {"a shader that is not a name",
         {{"Shaders", {{"Forward", 3}}}},
         "Invalid \"Shaders\" in material JSON: expected registered shader names, but \"Forward\" holds none!"},
        {"shaders not an object",
         {{"Shaders", "QIRNO_SHADER_DEFAULT"}},
         "Invalid \"Shaders\" in material JSON: expected an object of render pass names to shader names!"},
        {"a queue nobody made", {{"RenderQueue", "Nowhere"}}, "Invalid render queue \"Nowhere\"!"},
        {"a queue that is not a name",
         {{"RenderQueue", 0}},
         "Invalid \"RenderQueue\" in material JSON: expected a render queue name!"},
        {"a boolean as text",
         {{"ZWrite", "yes"}},
         "Invalid \"ZWrite\" in material JSON: expected true, false, 1 or 0!"},
        {"a boolean as 2", {{"Repeat", 2}}, "Invalid \"Repeat\" in material JSON: expected true, false, 1 or 0!"},
        {"a blend mode past the last",
         {{"BlendMode", 4}},
         "Invalid \"BlendMode\" in material JSON: expected a whole number from 0 to 3!"},
        {"a depth function of 0",
         {{"ZFunc", 0}},
         "Invalid \"ZFunc\" in material JSON: expected a whole number from 1 to 8!"},
        {"a fractional cull mode",
         {{"Culling", 1.5}},
         "Invalid \"Culling\" in material JSON: expected a whole number from 0 to 2!"},
        {"a number as text", {{"MipBias", "0"}}, "Invalid \"MipBias\" in material JSON: expected a number!"},
        {"a texture handle from a file",
         {{"BaseOpacity", 3}},
         "Invalid \"BaseOpacity\" in material JSON: expected null or a texture named under \"__Textures\"!"},
        {"an image path in place of a texture",
         {{"Emissive", "glow.png"}},
         "Invalid \"Emissive\" in material JSON: expected null or a texture named under \"__Textures\"!"},
        {"a colour without alpha",
         {{"BaseOpacityMultiplier", {{"Red", 1}, {"Green", 1}, {"Blue", 1}}}},
         "Invalid \"BaseOpacityMultiplier\" in material JSON: expected an object with \"Red\", \"Green\", \"Blue\" and "
         "\"Alpha\"!"},
        {"a colour channel as text",
         {{"BaseOpacityMultiplier", {{"Red", "1"}, {"Green", 1}, {"Blue", 1}, {"Alpha", 1}}}},
         "Invalid \"BaseOpacityMultiplier.Red\" in material JSON: expected a number!"},
        {"a null offset",
         {{"TextureOffset", nullptr}},
         "Invalid \"TextureOffset\" in material JSON: expected an object with \"X\" and \"Y\"!"},
        {"a bias as text",
         {{"ShadowmapBias", "small"}},
         "Invalid \"ShadowmapBias\" in material JSON: expected a number!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The material starts with a Forward shader, so a failed read that cleared the shader
        // table would show in the comparison.
        QIRNO_DefaultMaterial material(qirno_shader_default());
        json before;
        material.to_json(before);
        // The row is const, so the extra key goes into a copy. A valid AlphaTest of 0.5 would
        // differ from the default 1.0 afterwards if keys were applied while the rest was still
        // being checked. The array row has no keys and is left alone.
        json document = c.document;
        // a good key beside the wrong one must not be applied either
        if (document.is_object() && !document.contains("AlphaTest"))
            document["AlphaTest"] = 0.5;
        try {
            material.from_json(document);
            // ADD_FAILURE does not end the test, so the comparison below still runs and the
            // remaining rows are tried.
            ADD_FAILURE() << "no exception";
        } catch (const QIRNO_Exception& error) {
            EXPECT_EQ(error.Message, c.message);
        }
        json after;
        material.to_json(after);
        // Equal documents mean that validation finished before the first field was changed.
        EXPECT_EQ(after, before);
    }
}

TEST_F(MaterialsTest, AShaderThatWasNeverRegisteredCannotBeWritten) {
    const qirno_test::TempDir dir;
    const std::string file = dir.write("kept.qimat", std::string("old"));
    // This shader is built directly and has no entry in the registry, so there is no name that a
    // document could hold for it.
    QIRNO_Material material(std::make_shared<QIRNO_BaseShader>(gm::Shader(27), *qirno_vformat_default()));
    // The second pass could be written. A writer that filled the target pass by pass might leave
    // this entry behind.
    material.set_shader(QIRNO_ERenderPass::Alpha, qirno_shader_default());
    json written = {{"Keep", 1}};
    try {
        material.to_json(written);
        ADD_FAILURE() << "no exception";
    } catch (const QIRNO_Exception& error) {
        EXPECT_EQ(error.Message, "Cannot save to JSON, shader for render pass \"Forward\" is not registered!");
    }
    // The caller's document keeps its old content, so the output has to be complete before it is
    // handed over.
    EXPECT_EQ(written, (json{{"Keep", 1}}));
    // The file must not be opened for writing until the document is built, as opening it would
    // already cut off the old content.
    EXPECT_THROW(material.to_file(file), QIRNO_Exception);
    EXPECT_EQ(read_text(file), "old");
}

TEST_F(MaterialsTest, TheSkyMaterialWritesAndReadsBack) {
    const qirno_test::TempDir dir;
    const auto sky = qirno_material_sky();
    sky->to_file(dir.file("sky.qimat"));
    const json written = json::parse(read_text(dir.file("sky.qimat")));
    EXPECT_EQ(written["Shaders"], (json{{"Forward", "QIRNO_SHADER_SKY"}}));
    EXPECT_EQ(written["RenderQueue"], "Sky");
    // read into a plain base material, the file gives the sky again
    const auto read = std::make_shared<QIRNO_BaseMaterial>();
    // The reading material has the base class and no shader of its own, so whatever matches the
    // sky afterwards came from the file.
    read->from_file(dir.file("sky.qimat"));
    json a, b;
    sky->to_json(a);
    read->to_json(b);
    EXPECT_EQ(a, b);
    // The name must lead to the shader already registered, not to a second one made from the same
    // name.
    EXPECT_EQ(read->get_shader(QIRNO_ERenderPass::Forward), sky->get_shader(QIRNO_ERenderPass::Forward));
    EXPECT_EQ(read->RenderQueue, sky->RenderQueue);
}

TEST_F(MaterialsTest, FilesRoundTripOnOneLine) {
    const qirno_test::TempDir dir;
    QIRNO_DefaultMaterial source(qirno_shader_default());
    source.Culling = 1;
    source.TextureScale = QIRNO_Vec2(4, 4);
    // The test itself makes no folders for this path; writing has to succeed all the same.
    const std::string file = dir.file("sub/dir/m.qimat");
    EXPECT_EQ(&source.to_file(file), &source);
    const std::string text = read_text(file);
    // There is no line break at the end of the file either.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(json::parse(text)["Culling"], 1);

    QIRNO_DefaultMaterial read;
    // The digest is taken from the file just written, so the matching case of the check is
    // covered; the wrong digest has a row in the next test.
    read.from_file(file, gm::sha1_file(file));
    EXPECT_TRUE(read.IsLoaded);
    EXPECT_EQ(read.Path, file);
    EXPECT_EQ(read.Culling, 1);
    EXPECT_EQ(read.TextureScale.X, 4);
    EXPECT_EQ(read.get_shader(QIRNO_ERenderPass::Forward), qirno_shader_default());
}

TEST_F(MaterialsTest, EveryFailedFileReadIsReported) {
    const qirno_test::TempDir dir;
    const std::string missing = dir.file("missing.qimat");
    // The text stops in the middle of a value, so parsing fails before any key can be looked at.
    const std::string broken = dir.write("broken.qimat", std::string("{\"ZWrite\": "));
    // Culling is valid and differs from the default 2, so it would reveal a read that was applied
    // in part.
    const std::string wrongKey = dir.write("wrong.qimat", std::string(R"({"ZWrite": "no", "Culling": 0})"));
    const std::string good = dir.write("good.qimat", std::string(R"({"Culling": 0})"));
    // sparse: no disk is spent on it
    const std::string huge = dir.write("huge.qimat", std::string("{"));
    // One byte more than a buffer can hold. The cast comes before the addition so that the sum is
    // made in the wide type and cannot overflow a narrower one.
    std::filesystem::resize_file(huge, std::uintmax_t(gm::buffer_size_max) + 1);
    struct Case {
        const char* label;
        std::string file;
        std::optional<std::string> sha1;
        std::string message; // empty: any message that names the file
    };
    // The wrong digest is paired with the good file, so nothing but the digest can make that row
    // fail. A SHA-1 digest has 40 hexadecimal digits, and 40 zeros have the right form.
    const Case cases[] = {
        {"missing", missing, std::nullopt, "File " + missing + " does not exist!"},
        {"wrong digest", good, std::string(40, '0'), "SHA1 does not match!"},
        {"not JSON", broken, std::nullopt, ""},
        {"past the largest buffer", huge, std::nullopt, ""},
        {"a wrong key", wrongKey, std::nullopt,
         "Invalid material file " + wrongKey + ": Invalid \"ZWrite\" in material JSON: expected true, false, 1 or 0!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Where the message depends on a library, the row leaves it empty and only the file's name
        // is looked for; other rows are compared in full.
        const auto checkMessage = [&](const std::string& message) {
            if (c.message.empty())
                EXPECT_NE(message.find(c.file), std::string::npos) << message;
            else
                EXPECT_EQ(message, c.message);
        };
        // at once: thrown
        auto material = std::make_shared<QIRNO_DefaultMaterial>();
        try {
            material->from_file(c.file, c.sha1);
            ADD_FAILURE() << "no exception";
        } catch (const QIRNO_Exception& error) {
            checkMessage(error.Message);
        }
        EXPECT_FALSE(material->IsLoaded);
        // 2 is the default. Both the good file and the one with a wrong key hold 0, so a value
        // taken over before the failure would show.
        EXPECT_EQ(material->Culling, 2);
        // with a callback: every failure reaches it
        int calls = 0;
        // The count is checked directly after the call, so the callback has to run before
        // from_file_async() returns; it also captures locals by reference.
        material->from_file_async(c.file, c.sha1, [&](const QIRNO_Exception* error, const QIRNO_LoadResult& result) {
            ++calls;
            // Inside the lambda an ASSERT returns from the callback only, which is enough to
            // protect the dereference below.
            ASSERT_NE(error, nullptr);
            checkMessage(error->Message);
            EXPECT_TRUE(std::holds_alternative<std::monostate>(result));
        });
        EXPECT_EQ(calls, 1);
        // without one: thrown, not swallowed
        EXPECT_THROW(material->from_file_async(c.file, c.sha1), QIRNO_Exception);
        // The same material has now failed three times, twice through the asynchronous call, and
        // must still not count as loaded.
        EXPECT_FALSE(material->IsLoaded);
    }

    auto material = std::make_shared<QIRNO_DefaultMaterial>();
    int calls = 0;
    // On success the error pointer is null, IsLoaded is already true when the callback runs, and
    // the result holds the very material that was asked to load. That is why the material is held
    // by a shared_ptr.
    material->from_file_async(good, std::nullopt, [&](const QIRNO_Exception* error, const QIRNO_LoadResult& result) {
        ++calls;
        EXPECT_EQ(error, nullptr);
        EXPECT_TRUE(material->IsLoaded);
        ASSERT_TRUE(std::holds_alternative<std::shared_ptr<QIRNO_Resource>>(result));
        EXPECT_EQ(std::get<std::shared_ptr<QIRNO_Resource>>(result), material);
    });
    // Without this count the expectations inside the callback would pass unnoticed if it were not
    // called.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(material->Culling, 0);
}

} // namespace
