// The player: the play list, the clock, looping and ending, events, frame
// skipping, and listeners that change the player while it updates.

#include "animation_fixtures.hpp"

#include "qirno/animation/animation_player.hpp"
#include "qirno/core/exception.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qirno_test;

namespace {

// Updates at `fps` frames per second for `seconds`.
void run(QIRNO_AnimationPlayer& player, double seconds, double fps) {
    const int updates = static_cast<int>(std::lround(seconds * fps));
    for (int i = 0; i < updates; ++i) player.update(1e6 / fps);
}

struct Clips {
    std::shared_ptr<QIRNO_Model> model = arm_model();
    // 10 frames at 30 per second, events at 0, 5 and 9
    std::shared_ptr<QIRNO_Animation> a = make_animation(*model, QIRNO_FRAMES_PARENT, 10, 30);
    // 6 frames, events at 0 and 3
    std::shared_ptr<QIRNO_Animation> b = make_animation(*model, QIRNO_FRAMES_PARENT, 6, 30);
    Clips() {
        a->add_event(0, "a0").add_event(5, "a5").add_event(9, "a9");
        b->add_event(0, "b0").add_event(3, "b3");
    }
};

} // namespace

TEST(AnimationPlayer, SequencesRaiseEachEventOnceInOrderAtEveryFrameRate) {
    const std::string change = QIRNO_AnimationPlayer::EventChange;
    const std::string loop = QIRNO_AnimationPlayer::EventLoop;
    const std::string end = QIRNO_AnimationPlayer::EventEnd;
    struct Case {
        const char* label;
        std::function<void(QIRNO_AnimationPlayer&, Clips&, double fps)> steps;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"loop for three and a half cycles",
         [](QIRNO_AnimationPlayer& p, Clips& c, double fps) {
             p.play(c.a, true);
             run(p, 7.0 / 6.0, fps);
         },
         {change, "a0", "a5", "a9", loop, "a0", "a5", "a9", loop, "a0", "a5", "a9", loop, "a0", "a5"}},
        {"play to the end",
         [](QIRNO_AnimationPlayer& p, Clips& c, double fps) {
             p.play(c.a);
             run(p, 0.5, fps);
         },
         {change, "a0", "a5", "a9", end}},
        {"change through a transition",
         [](QIRNO_AnimationPlayer& p, Clips& c, double fps) {
             p.play(c.a, true);
             run(p, 0.2, fps);
             p.change(c.a, true); // the same: nothing
             p.change(c.b);
             EXPECT_EQ(p.animations().size(), 2u);
             EXPECT_TRUE(p.animations()[0]->Animation->is_transition());
             run(p, 0.5, fps);
         },
         {change, "a0", "a5", change, "b0", "b3", end}},
        {"play the same again restarts without a change",
         [](QIRNO_AnimationPlayer& p, Clips& c, double fps) {
             c.a->TransitionIn = 0;
             p.play(c.a);
             run(p, 0.1, fps);
             p.play(c.a);
             run(p, 0.5, fps);
         },
         {change, "a0", "a0", "a5", "a9", end}},
        {"replay after the end",
         [](QIRNO_AnimationPlayer& p, Clips& c, double fps) {
             c.b->TransitionIn = 0;
             p.play(c.b);
             run(p, 0.3, fps);
             EXPECT_EQ(p.Animation, nullptr);
             p.change(c.b);
             run(p, 0.3, fps);
         },
         {change, "b0", "b3", end, "b0", "b3", end}},
    };
    for (double fps : {60.0, 144.0}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.label) + " at " + std::to_string(int(fps)) + " fps");
            Clips clips;
            auto player = std::make_shared<QIRNO_AnimationPlayer>(clips.model);
            EventLog log;
            log.attach(*player);
            c.steps(*player, clips, fps);
            EXPECT_EQ(log.names, c.expected);
        }
    }
}

TEST(AnimationPlayer, EventsCarryTheAnimationConcerned) {
    Clips clips;
    auto player = std::make_shared<QIRNO_AnimationPlayer>(clips.model);
    EventLog log;
    log.attach(*player);
    player->play(clips.a).update(1e5);
    player->change(clips.b).update(1e6);
    ASSERT_EQ(log.names.size(), 4u);
    // the transition ends silently and the requested entry starts in the
    // same update, at frame 0
    const std::vector<std::shared_ptr<QIRNO_Animation>> expected = {clips.a, clips.a, clips.b, clips.b};
    EXPECT_EQ(log.data, expected);
}

TEST(AnimationPlayer, TheClockFollowsSpeedPauseAndLoading) {
    Clips clips;
    auto player = std::make_shared<QIRNO_AnimationPlayer>(clips.model);
    player->PlaybackSpeed = 0.5;
    player->update(1e6);
    EXPECT_DOUBLE_EQ(player->Time, 0.5) << "the clock runs with an empty list";

    player->Paused = true;
    player->play(clips.a).update(1e6);
    EXPECT_EQ(player->Time, 0.0);
    EXPECT_EQ(player->animation_instance_last(), nullptr);

    player->Paused = false;
    clips.a->IsLoaded = false;
    player->update(1e6);
    EXPECT_DOUBLE_EQ(player->Time, 0.5) << "a loading head waits while the clock runs";
    EXPECT_EQ(player->animation_instance_last(), nullptr);

    clips.model->IsLoaded = false;
    player->update(1e6);
    EXPECT_DOUBLE_EQ(player->Time, 0.5) << "nothing moves while the model loads";
}

TEST(AnimationPlayer, AnimationsWithoutFramesOrRateEndAtOnceEvenWhenLooping) {
    struct Case {
        const char* label;
        double duration;
        double tps;
    };
    for (const auto& c : std::vector<Case>{{"no frames", 0, 30}, {"half a frame", 0.5, 30}, {"no rate", 4, 0}}) {
        SCOPED_TRACE(c.label);
        Clips clips;
        clips.a->Duration = c.duration;
        clips.a->TicsPerSecond = c.tps;
        auto player = std::make_shared<QIRNO_AnimationPlayer>(clips.model);
        EventLog log;
        log.attach(*player);
        player->play(clips.a, true);
        for (int i = 0; i < 3; ++i) player->update(16666);
        EXPECT_EQ(log.names,
                  (std::vector<std::string>{QIRNO_AnimationPlayer::EventChange, QIRNO_AnimationPlayer::EventEnd}));
        EXPECT_TRUE(std::isfinite(player->Time));
    }
}

TEST(AnimationPlayer, AFractionalDurationLoopsOverTheFramesItStores) {
    Clips clips;
    clips.a->Duration = 2.7; // frames 0 and 1 only
    auto player = std::make_shared<QIRNO_AnimationPlayer>(clips.model);
    EventLog log;
    log.attach(*player);
    player->play(clips.a, true);
    for (int i = 0; i < 40; ++i) {
        player->update(1e6 / 144);
        ASSERT_LT(player->animation_instance_last()->animationTime_, 2.0);
        ASSERT_GE(player->animation_instance_last()->animationTime_, 0.0);
    }
    EXPECT_EQ(std::count(log.names.begin(), log.names.end(), QIRNO_AnimationPlayer::EventLoop), 4);
}

TEST(AnimationPlayer, FrameskipComputesOnePoseInEveryFewPasses) {
    struct Case {
        const char* label;
        double frameskip;
        std::vector<bool> posed;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases = {
        {"every pass", 0, {true, true, true, true, true, true, true}},
        {"one in three", 2, {true, false, false, true, false, false, true}},
        {"once", inf, {true, false, false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto model = arm_model();
        auto animation = make_animation(*model, QIRNO_FRAMES_PARENT, 30, 30);
        auto player = std::make_shared<QIRNO_AnimationPlayer>(model);
        player->Frameskip = c.frameskip;
        player->play(animation, true);
        std::vector<double> before = player->node_transform();
        for (std::size_t u = 0; u < c.posed.size(); ++u) {
            SCOPED_TRACE(u);
            player->update(1e6 / 30); // one frame on, so each pose differs
            EXPECT_EQ(player->node_transform() != before, c.posed[u]);
            before = player->node_transform();
        }
    }
}

TEST(AnimationPlayer, SkippedPosesKeepEveryNodesRecordInTheTransformArray) {
    auto model = arm_model();
    auto animation = make_animation(*model, QIRNO_FRAMES_PARENT, 30, 30);
    auto player = std::make_shared<QIRNO_AnimationPlayer>(model);
    const auto array = player->get_transform();
    player->Frameskip = 1;
    player->play(animation, true);
    for (int u = 0; u < 6; ++u) {
        player->update(1e6 / 30);
        ASSERT_EQ(player->get_transform(), array) << "the same array, rewritten in place";
        ASSERT_GE(array->size(), 1024u);
        // the hand is no bone: its world record follows the bones
        for (int k = 0; k < 8; ++k) ASSERT_EQ((*array)[24 + k], player->node_transform()[24 + k]);
    }
}

TEST(AnimationPlayer, ListenersMayPlayChangeOrDestroyDuringAnUpdate) {
    struct Case {
        const char* label;
        std::string on;
        std::function<void(QIRNO_AnimationPlayer&, Clips&)> act;
        std::vector<std::string> expected;
    };
    const std::string change = QIRNO_AnimationPlayer::EventChange;
    const std::string end = QIRNO_AnimationPlayer::EventEnd;
    const std::vector<Case> cases = {
        // named listeners run before the every-event log, so what they raise
        // is logged first; no pass has finished yet, so no transition
        {"play from an event",
         "a5",
         [](QIRNO_AnimationPlayer& p, Clips& c) { p.play(c.b); },
         {change, "a0", change, "a5", "b0", "b3", end}},
        // the second end finds the same animation again: no change event
        {"change from the end",
         end,
         [](QIRNO_AnimationPlayer& p, Clips& c) { p.change(c.b); },
         {change, "a0", "a5", "a9", change, end, "b0", "b3", end, "b0"}},
        // the listeners go with the player, the every-event log too
        {"destroy from an event", "a5", [](QIRNO_AnimationPlayer& p, Clips&) { p.destroy(); }, {change, "a0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Clips clips;
        auto player = std::make_shared<QIRNO_AnimationPlayer>(clips.model);
        EventLog log;
        log.attach(*player);
        std::weak_ptr<QIRNO_AnimationPlayer> weak = player;
        player->on_event(c.on, [&, weak](const gm::Value&, const gm::Value&) {
            if (auto p = weak.lock())
                c.act(*p, clips);
        });
        player->play(clips.a);
        // a first step over two events, then small ones
        player->update(2e5);
        for (int i = 0; i < 12; ++i) player->update(5e4);
        EXPECT_EQ(log.names, c.expected);
    }
}

TEST(AnimationPlayer, AListenerMayDropTheLastReferenceToThePlayer) {
    Clips clips;
    auto player = std::make_shared<QIRNO_AnimationPlayer>(clips.model);
    QIRNO_AnimationPlayer* raw = player.get();
    player->on_event("a0", [&player](const gm::Value&, const gm::Value&) { player.reset(); });
    raw->play(clips.a);
    raw->update(1e5);
    EXPECT_EQ(player, nullptr);
}

TEST(AnimationPlayer, PlayBuildsItsTransitionFromTheLastPlayedEntry) {
    Clips clips;
    auto player = std::make_shared<QIRNO_AnimationPlayer>(clips.model);
    player->play(clips.a).play(clips.b);
    EXPECT_EQ(player->animations().size(), 1u) << "no pass has played an entry yet";
    player->update(1e5);
    clips.a->TransitionIn = 0;
    clips.b->TransitionOut = 0;
    player->play(clips.a);
    EXPECT_EQ(player->animations().size(), 1u) << "no time to blend";
    EXPECT_THROW(player->play(nullptr), QIRNO_Exception);
    EXPECT_THROW(QIRNO_AnimationPlayer(nullptr), QIRNO_Exception);
}

TEST(AnimationPlayer, DestroyDropsListenersListAndOverrides) {
    Clips clips;
    auto player = std::make_shared<QIRNO_AnimationPlayer>(clips.model);
    player->on_event([](const gm::Value&, const gm::Value&) {});
    player->set_node_position(1, std::make_shared<QIRNO_Vec3>(1.0, 2.0, 3.0));
    player->play(clips.a);
    player->destroy();
    EXPECT_FALSE(player->has_listeners());
    EXPECT_TRUE(player->animations().empty());
    player->update(1e5); // harmless afterwards
}
