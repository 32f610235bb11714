// The sortie part on a virtual scene clock: the caption by battle, the sortie and pilot
// lines, the environment keys of each kind, the sortie effect's window, the draw scale and
// snow switches, and everything switched back at exit.
#include "attract/as_sortie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "attract/as_caption.h"
#include "attract/as_work.h"
#include "attract/autoscene.h"
#include "attract/cutscene_ops.h"
#include "attract/scene_fixture.h"
#include "base/heap.h"
#include "base/task.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "hud/msg_texts.h"
#include "stage/scnev.h"

namespace {

std::vector<std::string> g_log;

// A message line's text as the cabinet's message tables give it ("" none), without the
// variant the pick chose (the demo texts end in "-<variant>").
std::string stem(const std::string& text) { return text.substr(0, text.rfind('-')); }
std::string line_text(int kind, int id) {
    char text[128] = {};
    int32_t voice = -1;
    return cabinet_message_line(kind, id, text, int(sizeof text), &voice) ? stem(text) : "";
}

class Sortie : public ::testing::Test {
protected:
    AutoSceneWork w;
    void SetUp() override {
        frame_step_scale = 1;
        task_system_init();
        msg_texts_load();
        g_log.clear();
        texts.clear();
        cutscene_switches_reset();
        game_flow().play_type = 1;
    }
    void TearDown() override {
        if (w.part_block) mem_free(w.part_block);
        w.part_block = nullptr;
        cutscene_switches_reset();
        game_flow().play_type = 0;
    }
    std::vector<std::string> texts;  // the caption's text each time it changed
    // Logs each change of the switches the part makes.
    void note(const CutsceneSwitches& was) {
        const CutsceneSwitches& s = cutscene_switches();
        if (s.kind4_param != was.kind4_param) g_log.push_back("kind4 " + std::to_string(int(s.kind4_param * 100)));
        if (s.draw_scale != was.draw_scale) g_log.push_back("scale " + std::to_string(int(s.draw_scale * 10)));
        if (std::memcmp(s.env_keys, was.env_keys, sizeof s.env_keys) != 0) g_log.push_back("env " + std::to_string(s.env_keys[0]));
        if (s.draw_level != was.draw_level || s.spawning != was.spawning)
            g_log.push_back("levels " + std::to_string(s.draw_level) + (s.spawning ? " on" : " off"));
    }
    // Plays frames 0..last of scene `kind`, then exits.
    AsSortieBlock run(int kind, int last) {
        w.scene_id = kind;
        CutsceneSwitches was = cutscene_switches();
        as_sortie_init(&w);
        note(was);
        for (int f = 0; f <= last; ++f) {
            w.prev_frame = float(f) - 1;
            w.frame = float(f);
            w.time = float(f) / 60.0f;
            const bool snow = scnev_snow_switch();
            was = cutscene_switches();
            const std::string text = static_cast<AsSortieBlock*>(w.part_block)->text;
            as_sortie_exec(&w);
            note(was);
            const char* now = static_cast<AsSortieBlock*>(w.part_block)->text;
            if (text != now) texts.push_back(stem(now));
            if (scnev_snow_switch() != snow) g_log.push_back(snow ? "snow off" : "snow on");
            // The scene matrix is the environment's view override while the part runs.
            EXPECT_TRUE(cutscene_switches().env_view_override);
        }
        AsSortieBlock b = *static_cast<AsSortieBlock*>(w.part_block);
        was = cutscene_switches();
        as_sortie_exit(&w);
        note(was);
        return b;
    }
    int count(const std::string& s) const { return int(std::count(g_log.begin(), g_log.end(), s)); }
    // Scene effects of id `id` spawned since the list's entry `from`.
    static int effects_of(int id, size_t from = 0) {
        const std::vector<int> ids = scene_effect_ids();
        return from >= ids.size() ? 0 : int(std::count(ids.begin() + long(from), ids.end(), id));
    }
    ScopedEffects fx;  // the real effect manager
};

TEST(SortieRules, CaptionByBattle) {
    struct Case {
        int play_type, battle_kind, team;
        const char* comp;
    } cases[] = {{1, 0, 0, "sortie_A"}, {1, 0, 1, "sortie_B"}, {7, 0, 1, "sortie_C"}, {1, 3, 0, "sortie_C"},
                 {1, 5, 0, "sortie_C"}, {1, 6, 1, "sortie_C"}, {1, 2, 1, "sortie_B"}};
    for (const Case& c : cases) EXPECT_STREQ(sortie_caption_comp(c.play_type, c.battle_kind, c.team), c.comp);
}

TEST_F(Sortie, LinesAndSwitchesOfTheDefaultKind) {
    const AsSortieBlock b = run(24, 300);
    // The team line 110, then the pilot's 215 at 3.25 s.
    ASSERT_FALSE(line_text(1, 110).empty());
    ASSERT_FALSE(line_text(2, 215).empty());
    EXPECT_EQ(texts, (std::vector<std::string>{line_text(1, 110), line_text(2, 215)}));
    EXPECT_EQ(stem(b.text), line_text(2, 215));
    EXPECT_EQ(b.slot_state, 3);  // no layout: the caption runs through its states
    EXPECT_EQ(b.env_rows, 3);    // rows at 1, 71 and 111; the 126 rows do nothing
    EXPECT_EQ(effects_of(938), 1);
    EXPECT_EQ(g_log.front(), "kind4 -800");
    EXPECT_EQ(count("levels 3 off"), 1);
    EXPECT_EQ(g_log.back(), "levels 0 on");
    EXPECT_EQ(count("kind4 -25"), 1);
    EXPECT_EQ(count("env 0"), 1);  // the overrides off at exit
}

TEST_F(Sortie, EnvironmentRowsAndSwitchesByKind) {
    struct Case {
        int kind, rows, effects;
        const char* first_switch;
    } cases[] = {{25, 4, 1, "scale 7"}, {56, 4, 1, "snow off"}, {78, 5, 1, "snow off"}, {118, 2, 0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        g_log.clear();
        texts.clear();
        const size_t from = scene_effect_ids().size();
        const AsSortieBlock b = run(c.kind, 400);
        EXPECT_EQ(b.env_rows, c.rows);
        EXPECT_EQ(effects_of(938, from) + effects_of(939, from), c.effects);
        if (c.first_switch) {
            EXPECT_EQ(count(c.first_switch), 1);
        }
        if (c.kind == 56 || c.kind == 78) {
            EXPECT_EQ(count("snow on"), 1);  // back on within the scene
        }
    }
    EXPECT_EQ(count("snow off"), 0);  // kind 118 leaves the snow switch alone
    EXPECT_TRUE(scnev_snow_switch());  // and every kind leaves it on at exit
}

TEST_F(Sortie, CooperativeBattlesSpeakTheCommonLine) {
    game_flow().play_type = 7;
    run(24, 10);
    ASSERT_FALSE(line_text(0, 131).empty());
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], line_text(0, 131));
}

}  // namespace
