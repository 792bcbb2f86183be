// The textures a material file names with "./" are read from the file's own
// folder, whichever way the file itself is named.
#include "resource_fixtures.hpp"

#include "qirno/resources/material_file_hooks.hpp"
#include "qirno/resources/resource_manager.hpp"
#include "qirno/resources/sprite.hpp"
#include "qirno/startup.hpp"

#include "engine/core/sprite.hpp"
#include "engine/core/strings.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace qirno_test;

namespace {

// Runs with the temporary folder as the working directory, so the three spellings of the path in
// the test can all reach the same s.qimat.
class MaterialFileFolder : public TempFolder {
protected:
    void SetUp() override {
        qirno_startup();
        previous_ = gm::working_directory();
        gm::set_working_directory(folder_.string());
        write_png("small.png");
        std::ofstream(path("s.qimat")) << R"({"__MaterialName": "MAT", "__Textures": {"Base": "./small.png"}})";
        // The first function claims only the material name "MAT", the one in s.qimat. The second
        // keeps the texture it is handed, so the test can inspect what "./small.png" led to; `at`
        // throws if "Base" is absent.
        qirno::detail::material_file_hooks_register(
            {[](const std::string& name) { return name == "MAT"; },
             [this](const std::string&, const nlohmann::json&, const qirno::detail::MaterialFileTextures& textures) {
                 texture_ = textures.at("Base");
                 return std::static_pointer_cast<QIRNO_Resource>(std::make_shared<ByteResource>());
             }});
    }
    void TearDown() override {
        // The registered function captures `this`, so it is replaced before the fixture goes away;
        // the folder is also left before the base destructor deletes it.
        qirno::detail::material_file_hooks_register({});
        gm::set_working_directory(previous_);
    }

    std::shared_ptr<QIRNO_Sprite> texture_;

private:
    std::string previous_;
};

TEST_F(MaterialFileFolder, TexturesComeFromTheFilesFolderHoweverTheFileIsNamed) {
    struct Case {
        const char* label;
        std::string path;
    };
    const std::vector<Case> cases = {
        {"without a folder: the working folder", "s.qimat"},
        {"from the working folder", "./s.qimat"},
        {"by its full path", path("s.qimat")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto manager = std::make_shared<QIRNO_ResourceManager>();
        // Cleared for each case, otherwise a texture from the previous spelling could satisfy the
        // checks below.
        texture_.reset();
        std::vector<Call> calls;
        EXPECT_NE(manager->load(c.path, std::nullopt, recorder(calls)), nullptr);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].error, std::nullopt);
        ASSERT_NE(texture_, nullptr);
        EXPECT_TRUE(gm::sprite_exists(texture_->Raw));
        // write_png makes an image 2 pixels wide, so a width of 2 shows that small.png itself was
        // read.
        EXPECT_EQ(gm::sprite_get_width(texture_->Raw), 2);
        manager->destroy();
    }
}

} // namespace
