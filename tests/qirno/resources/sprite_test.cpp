/*
 * Checks the sprite resource, which wraps an engine sprite and loads at once even through the
 * background call. A constructor given a path throws on failure, while from_file_async() hands the
 * error to its callback; both leave no usable sprite. The later tests follow the engine sprite to
 * its end, through destroy() and the manager's entry, and through saving and loading again.
 */
#include "resource_fixtures.hpp"

#include "qirno/resources/resource_manager.hpp"
#include "qirno/resources/sprite.hpp"
#include "qirno/startup.hpp"

#include <filesystem>

using namespace qirno_test;

namespace {

class Sprite : public TempFolder {};

} // namespace

TEST_F(Sprite, LoadsAtOnceByEitherPath) {
    const std::string file = write_png("image.png");

    const auto direct = std::make_shared<QIRNO_Sprite>(file);
    EXPECT_TRUE(direct->IsLoaded);
    EXPECT_EQ(direct->Width, 2);
    EXPECT_EQ(direct->Height, 1);
    EXPECT_TRUE(gm::texture_exists(direct->get_texture()));

    auto background = std::make_shared<QIRNO_Sprite>();
    // The empty state: no engine sprite, size 0 and a texture id of -1, all of which can be asked
    // for without loading first.
    EXPECT_TRUE(background->Raw.is_none());
    EXPECT_EQ(background->Width, 0);
    EXPECT_EQ(background->get_texture().id, -1);
    std::vector<Call> calls;
    background->from_file_async(file, std::nullopt, recorder(calls));
    // done before the call returned
    EXPECT_TRUE(background->IsLoaded);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].error, std::nullopt);
    // The callback's result is the engine sprite itself. std::get throws if the variant holds
    // anything else.
    EXPECT_EQ(std::get<gm::Sprite>(calls[0].result), background->Raw);
}

TEST_F(Sprite, FailuresAreReportedAndLeaveItUnloaded) {
    const std::string missing = path("missing.png");
    const std::string corrupt = write_file("corrupt.png", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    struct Case {
        const char* label;
        std::string file;
        std::string message; // empty: any
    };
    const Case cases[] = {{"missing file", missing, "File " + missing + " does not exist!"},
                          {"undecodable image", corrupt, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            // The constructor has no callback to report to, so the same faults come out as
            // exceptions.
            QIRNO_Sprite sprite(c.file);
            ADD_FAILURE() << "no error";
        } catch (const QIRNO_Exception& error) {
            if (!c.message.empty()) {
                EXPECT_EQ(error.Message, c.message);
            }
        }
        auto sprite = std::make_shared<QIRNO_Sprite>();
        std::vector<Call> calls;
        sprite->from_file_async(c.file, std::nullopt, recorder(calls));
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_TRUE(calls[0].error.has_value());
        EXPECT_TRUE(std::holds_alternative<std::monostate>(calls[0].result));
        EXPECT_FALSE(sprite->IsLoaded);
        EXPECT_TRUE(sprite->Raw.is_none());
        // Path is set before the load is tried and stays after a failure, while Raw remains none.
        EXPECT_EQ(sprite->Path, c.file);
    }
}

TEST_F(Sprite, DestroyDeletesTheEngineSpriteOnce) {
    // the manager makes sprites through the factory the start-up registers
    qirno_startup();
    auto manager = std::make_shared<QIRNO_ResourceManager>();
    const std::string file = write_png("image.png");
    const auto sprite = std::dynamic_pointer_cast<QIRNO_Sprite>(manager->load(file));
    // Copied so that the engine can be asked about the sprite after destroy().
    const gm::Sprite raw = sprite->Raw;
    // the destroy actions run before the entry goes
    bool storedDuringActions = false;
    sprite->add_destroy_action([&](QIRNO_Class&) { storedDuringActions = manager->has(file); });
    sprite->destroy();
    EXPECT_TRUE(storedDuringActions);
    EXPECT_FALSE(manager->has(file));
    EXPECT_FALSE(gm::sprite_exists(raw));
    EXPECT_EQ(sprite->Raw, raw); // still readable
    // A second destroy() must do nothing, as the engine sprite is already deleted.
    EXPECT_NO_THROW(sprite->destroy());

    QIRNO_Sprite empty;
    // A sprite that never loaded has no engine sprite to delete.
    EXPECT_NO_THROW(empty.destroy());
}

TEST_F(Sprite, ToFileCreatesTheFolder) {
    QIRNO_Sprite sprite(write_png("image.png"));
    const std::string file = path("saved/again/image.png");
    sprite.to_file(file);
    // Reading the saved file back proves that a real image was written, not just that a file
    // exists.
    const QIRNO_Sprite loaded(file);
    EXPECT_EQ(loaded.Width, 2);
    EXPECT_EQ(loaded.Height, 1);
    // Without an engine sprite there is nothing to save, which is an error.
    EXPECT_THROW(QIRNO_Sprite().to_file(path("never.png")), QIRNO_Exception);
}
