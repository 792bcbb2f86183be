// A new post-processor draws the picture as it is: enabled, graded by the
// identity table and with every effect off.
#include "qirno/renderers/post_processor.hpp"

#include "engine/gpu/texture.hpp"
#include "qirno.hpp"
#include "qirno/shaders/sprite_assets.hpp"

#include <gtest/gtest.h>

namespace {

TEST(PostProcessorDefaults, StartsEnabledWithEveryEffectOffAndNoWorkSurface) {
    qirno_startup();
    QIRNO_PostProcessor post;
    EXPECT_EQ(post.inheritance(), (std::vector<std::string>{"QIRNO_Class", "QIRNO_PostProcessor"}));
    EXPECT_TRUE(post.Enabled);
    EXPECT_EQ(post.ColorGradingLUT, gm::sprite_get_texture(qirno::detail::qirno_sprite_asset(7), 0));
    EXPECT_EQ(post.ChromaticAberration, 0);
    EXPECT_EQ(post.ChromaticAberrationOffset.X, -1);
    EXPECT_EQ(post.ChromaticAberrationOffset.Y, 0);
    EXPECT_EQ(post.ChromaticAberrationOffset.Z, 1);
    EXPECT_EQ(post.Grayscale, 0);
    EXPECT_EQ(post.Vignette, 0);
    EXPECT_EQ(post.VignetteColor, 0);
    EXPECT_EQ(post.Antialiasing, QIRNO_EAntialiasing::None);
    EXPECT_EQ(post.get_work_surface(), gm::Surface(gm::noone));
    // nothing to free yet
    post.destroy();
    qirno_shutdown();
}

} // namespace
