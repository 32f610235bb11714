// Speech balloons: the text cleaned and cut, the variant by depth, a second message
// restarting the balloon, and the list's farthest-first order (stable for equal distances).
#include "hud/balloon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/task.h"
#include "core/frame_clock.h"
#include "hud/overlay_env.h"
#include "fake_camera.h"
#include "support/test_players.h"

namespace {

class Balloons : public ::testing::Test {
protected:
    void SetUp() override {
        frame_clock_reset();
        task_system_init();
        hud_set_cue_sink([this](int32_t cue, uint32_t) { cues += cue == BALLOON_CUE; });
        // This cabinet's pilot 0; odd players on the other team. The camera sits at the origin
        // looking down -z, so an anchor's depth is its z.
        set_local_player(0);
        for (int p = 0; p < kPlayerCount; ++p) players.records[size_t(p)].team = p % 2;
        ASSERT_TRUE(speech_balloon_list_task_open());
    }
    void TearDown() override {
        close_all_tasks();
        hud_set_cue_sink(nullptr);
    }
    int cues = 0;
    TestPlayers players;
    FakeCamera camera;
};

TEST_F(Balloons, TextIsCleanedAndCutAt127Bytes) {
    SpeechBalloon* b = nullptr;
    ASSERT_TRUE(speech_balloon_create(&b, 3));
    EXPECT_EQ(b->relation, 1);  // the other team's pilot
    EXPECT_FALSE(b->own);
    SpeechBalloon* mine = nullptr;
    ASSERT_TRUE(speech_balloon_create(&mine, 0));
    EXPECT_TRUE(mine->own);
    EXPECT_EQ(mine->relation, 0);
    speech_balloon_destroy(&mine);
    std::string long_text(200, 'x');
    speech_balloon_set_text(long_text.c_str(), b, 30);
    EXPECT_EQ(std::string(b->text), std::string(127, 'x'));
    EXPECT_EQ(b->addressee, -1);  // 30 is no player
    EXPECT_EQ(b->timer, 180);
    // Markup from a received text never reaches the printer.
    speech_balloon_set_text("hi\x1b" "c#0xff000000\x1d there", b, 2);
    EXPECT_EQ(std::string(b->text).find('\x1b'), std::string::npos);
    EXPECT_EQ(std::string(b->text).find('\x1d'), std::string::npos);
    EXPECT_EQ(b->addressee, 2);
    // Multi-byte characters are never split at the cut.
    std::string wide;
    for (int i = 0; i < 50; ++i) wide += "あ";  // 3 bytes each
    speech_balloon_set_text(wide.c_str(), b, -1);
    EXPECT_EQ(std::strlen(b->text), 126u);
    EXPECT_EQ(cues, 3);
    speech_balloon_destroy(&b);
    EXPECT_EQ(b, nullptr);
}

TEST_F(Balloons, VariantByDepthAndTheTimerRunsDownWhenHidden) {
    struct Case {
        float z;
        int variant;
        bool registered;
    } cases[] = {{-120, 1, true}, {-30, 0, true}, {-250, -1, false}, {10, -1, false}};
    for (const Case& c : cases) {
        SpeechBalloon* b = nullptr;
        speech_balloon_create(&b, 3);
        speech_balloon_set_text("hello", b, -1);
        const float anchor[3] = {0, 0, c.z};
        speech_balloon_update(b, anchor, true);
        EXPECT_EQ(b->variant, c.variant) << c.z;
        EXPECT_EQ(b->timer, 179) << c.z;
        speech_balloon_list_update(find_task(kBalloonTaskId)->work);
        EXPECT_EQ(speech_balloon_drawing()->size(), c.registered ? 1u : 0u) << c.z;
        speech_balloon_destroy(&b);
    }
    EXPECT_STREQ(speech_balloon_comp(1, 1, false), "red_s");
    EXPECT_STREQ(speech_balloon_comp(0, 0, true), "hikari_m_blue");
    EXPECT_STREQ(speech_balloon_comp(2, 1, false), "player_cnsl_pop");
}

TEST_F(Balloons, SecondMessageRestartsAndTheListDrawsFarthestFirst) {
    SpeechBalloon *a = nullptr, *b = nullptr, *c = nullptr;
    speech_balloon_create(&a, 3);
    speech_balloon_create(&b, 5);
    speech_balloon_create(&c, 7);
    for (SpeechBalloon* x : {a, b, c}) speech_balloon_set_text("x", x, -1);
    const float near[3] = {0, 0, -20}, far[3] = {0, 0, -150};
    for (int f = 0; f < 100; ++f) {
        speech_balloon_update(a, near, true);
        speech_balloon_update(b, far, true);
        speech_balloon_update(c, near, true);
        speech_balloon_list_update(find_task(kBalloonTaskId)->work);
    }
    EXPECT_GT(a->age, 25);  // the flash has faded
    EXPECT_EQ(a->flash_opacity, 0.0f);
    speech_balloon_set_text("again", a, -1);
    EXPECT_EQ(a->timer, 180);
    EXPECT_EQ(a->variant, -1);  // set up again for the new width
    speech_balloon_update(a, near, true);
    EXPECT_EQ(a->flash_opacity, 1.0f);
    speech_balloon_update(b, far, true);
    speech_balloon_update(c, near, true);
    speech_balloon_list_update(find_task(kBalloonTaskId)->work);
    const auto* d = speech_balloon_drawing();
    ASSERT_EQ(d->size(), 3u);
    EXPECT_EQ((*d)[0], b);  // the far one first, the near ones in registration order
    EXPECT_EQ((*d)[1], a);
    EXPECT_EQ((*d)[2], c);
    speech_balloon_destroy(&a);
    EXPECT_EQ(d->size(), 2u);  // unregistered everywhere
    EXPECT_EQ((*d)[0], b);
    EXPECT_EQ((*d)[1], c);
    speech_balloon_destroy(&b);
    speech_balloon_destroy(&c);
}

}  // namespace
