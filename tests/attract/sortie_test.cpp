// The sortie part on a virtual scene clock: the caption by battle, the sortie and pilot
// lines, the environment keys of each kind, the sortie effect's window, the draw scale and
// snow switches, and everything switched back at exit.
#include "attract/as_sortie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "attract/as_work.h"
#include "attract/autoscene.h"
#include "attract/cutscene_ops.h"
#include "base/heap.h"
#include "base/task.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "stage/scnev.h"

namespace {

std::vector<std::string> g_log;
std::vector<int> g_lines;

class Sortie : public ::testing::Test {
protected:
    AutoSceneWork w;
    void SetUp() override {
        frame_step_scale = 1;
        task_system_init();
        g_log.clear();
        g_lines.clear();
        game_flow().play_type = 1;
        AsSortieLinks l;
        l.effect_levels = [](int level, bool spawning) { g_log.push_back("levels " + std::to_string(level) + (spawning ? " on" : " off")); };
        l.line = [](int kind, int id, char* text, int cap, int32_t* voice) {
            g_lines.push_back(kind * 1000 + id);
            std::snprintf(text, size_t(cap), "line %d", id);
            *voice = -1;
            return true;
        };
        l.env_keys = [](const int32_t ids[6]) { g_log.push_back("env " + std::to_string(ids[0])); };
        l.draw_scale = [](float s) { g_log.push_back("scale " + std::to_string(int(s * 10))); };
        l.kind4_param = [](float v) { g_log.push_back("kind4 " + std::to_string(int(v * 100))); };
        as_sortie_set_links(l);
        AutoSceneLinks al;
        al.spawn_effect = [](const EfcAsArgs& a) -> EffectRef {
            g_log.push_back("effect " + std::to_string(a.effect_id));
            return 0;
        };
        autoscene_set_links(al);
    }
    void TearDown() override {
        if (w.part_block) mem_free(w.part_block);
        w.part_block = nullptr;
        as_sortie_set_links(AsSortieLinks());
        autoscene_set_links(AutoSceneLinks());
        game_flow().play_type = 0;
    }
    // Plays frames 0..last of scene `kind`, then exits.
    AsSortieBlock run(int kind, int last) {
        w.scene_id = kind;
        as_sortie_init(&w);
        for (int f = 0; f <= last; ++f) {
            w.prev_frame = float(f) - 1;
            w.frame = float(f);
            w.time = float(f) / 60.0f;
            const bool snow = scnev_snow_switch();
            as_sortie_exec(&w);
            if (scnev_snow_switch() != snow) g_log.push_back(snow ? "snow off" : "snow on");
        }
        AsSortieBlock b = *static_cast<AsSortieBlock*>(w.part_block);
        as_sortie_exit(&w);
        return b;
    }
    int count(const std::string& s) const { return int(std::count(g_log.begin(), g_log.end(), s)); }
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
    EXPECT_EQ(g_lines, (std::vector<int>{1110, 2215}));  // team line 110, then the pilot's 215 at 3.25 s
    EXPECT_STREQ(b.text, "line 215");
    EXPECT_EQ(b.slot_state, 3);  // no layout: the caption runs through its states
    EXPECT_EQ(b.env_rows, 3);    // rows at 1, 71 and 111; the 126 rows do nothing
    EXPECT_EQ(count("effect 938"), 1);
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
        g_lines.clear();
        const AsSortieBlock b = run(c.kind, 400);
        EXPECT_EQ(b.env_rows, c.rows);
        EXPECT_EQ(count("effect 938") + count("effect 939"), c.effects);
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
    ASSERT_FALSE(g_lines.empty());
    EXPECT_EQ(g_lines[0], 131);
}

}  // namespace
