// The record window's list rows (the place mark of every listed player) and the scramble kinds'
// momentum rows, read from a small layout of our own with the row compositions and regions.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/task.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "support/test_players.h"
#include "player/player.h"
#include "score/score.h"
#include "score/score_rank.h"
#include "score/score_record.h"
#include "screens/gameseq/gsrw.h"
#include "screens/gameseq/gsrw_cells.h"
#include "ui2d/aet.h"
#include "ui2d/aet_internal.h"
#include "ui2d/aet_obj.h"
#include "ui2d/aet_write.h"
#include "render/spr_names.h"
#include "ui2d/touch.h"

namespace {

int g_listed[2] = {12, 12};

// The score module's ranking of this frame (no score task runs here): the first g_listed
// players of each team, in id order.
RankTable& rank_table() { return const_cast<RankTable&>(score_rank_table()); }
void list_ranking() {
    RankTable& t = rank_table();
    t = RankTable();
    for (int team = 0; team < 2; ++team) {
        t.lists[team].count = int16_t(g_listed[team]);
        for (int i = 0; i < g_listed[team]; ++i) t.lists[team].entries[i].player = int8_t(team * 12 + i);
    }
    // The overall list (the scramble's): both teams' players, team 0's first.
    for (int team = 0; team < 2; ++team)
        for (int i = 0; i < g_listed[team]; ++i) t.lists[2].entries[t.lists[2].count++].player = int8_t(team * 12 + i);
}

// Scene 21 the normal kind, scene 114 the scramble kind: the rows' compositions, and in the
// scramble scene the list and momentum regions of places 1..10.
AetWScene rows_scene(const std::string& name, bool regions) {
    AetWSceneBuilder b({{10, "loop_st"}, {40, "loop_end"}});
    b.comp("list_blue", {aet_w_rect("rank_DM", 0, 0, 0, 16, 16)});
    b.comp("list_red", {aet_w_rect("rank_DM", 0, 0, 0, 16, 16)});
    for (const char* c : {"ikioi_s_01", "ikioi_s_02", "ikioi_s_03"}) b.comp(c, {aet_w_rect("mark", 0, 0, 0, 8, 8)});
    if (regions)
        for (int i = 1; i <= 10; ++i) {
            b.region(aet_w_rect("t_list_r" + std::to_string(i), 0, 100, 10.0f * float(i), 20, 4));
            b.region(aet_w_rect("t_ikioi_r" + std::to_string(i), 0, 200, 10.0f * float(i), 20, 4));
        }
    return b.done(name, {{16, 16, 1, {}}});
}

class GsrwListRows : public ::testing::Test {
protected:
    TestPlayers players;
    std::string root;
    void SetUp() override {
        for (int i = 0; i < 24; ++i) {
            PlayerWork& p = players.records[size_t(i)];
            p.id = i;
            p.team = i < 12 ? 0 : 1;
        }
        set_local_player(0);
        char tmpl[] = "/tmp/qvd-gsrw-XXXXXX";
        root = mkdtemp(tmpl);
        fs_init(root.c_str(), (root + "/extend").c_str());
        std::vector<AetWScene> scenes;
        for (int i = 0; i <= 114; ++i) {
            AetWScene pad;
            pad.name = "unused_" + std::to_string(i);
            pad.comps = {AetWComp{}};
            scenes.push_back(pad);
        }
        scenes[21] = rows_scene("normal", false);
        scenes[114] = rows_scene("scramble", true);
        const std::filesystem::path p = std::filesystem::path(root) / "opt/rom/2d" / kAetBankNames[2];
        std::filesystem::create_directories(p.parent_path());
        const std::vector<uint8_t> bytes = aet_write(scenes);
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        aet_banks_reset();
        ASSERT_TRUE(aet_load_bank(2));
        task_system_init();
        touch_region_task_open();
        game_flow_reset();
        game_flow().play_type = 1;
        battle_setup().rule.battle_kind = 0;
        battle_setup().rule.max_player = 24;
        g_listed[0] = g_listed[1] = 12;
        list_ranking();
        for (int i = 0; i < 24; ++i)
            if (ScoreRecord* r = score_record(i)) r->climb_streak = 0;
    }
    void TearDown() override {
        close_all_tasks();
        run_tasks();
        for (int i = 0; i < 24; ++i)
            if (ScoreRecord* r = score_record(i)) r->climb_streak = 0;
        rank_table() = RankTable();
        game_flow_reset();
        battle_setup().rule.battle_kind = 0;
        aet_banks_reset();
        fs_flush_pending(fs_state());
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    static std::string comp(const AetSlot& s) {
        return s.obj && (s.obj->flags & AET_OBJ_SETUP) && s.obj->selected ? s.obj->selected->name : "";
    }
    // The node the window's callbacks reach: the one under the object's composition.
    static const AetNode* node(AetObj* o, const char* name) { return aet_obj_find_node(o, name); }
};

// Normal kind: each listed player's list row in its relation's colour with its place mark
// (place | team << 8), at the place's list offset scaled to the 320-wide scene; no momentum rows.
TEST_F(GsrwListRows, ListRowsFollowTheListedPlaces) {
    score_record(5)->climb_streak = 3;  // momentum is the scramble kinds' figure only
    ASSERT_NE(gsrw_open(0), nullptr);
    GsrwWork* w = gsrw_work();
    ASSERT_NE(w, nullptr);
    const float k = 320.0f / 1024.0f;
    struct Case {
        int id;
        const char* comp;
        uintptr_t packed;
        float y;
    } cases[] = {{0, "list_blue", 0, 0}, {5, "list_blue", 5, 90 * k}, {14, "list_red", 2 | 1 << 8, 36 * k}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const AetSlot& s = w->list_rows[c.id];
        EXPECT_EQ(comp(s), c.comp);
        const AetNode* n = node(s.obj, "rank_DM");
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->draw_cb, &gsrw_list_place_cb);
        EXPECT_EQ(n->user, c.packed);
        EXPECT_FLOAT_EQ(s.obj->pos[0], 0.0f);
        EXPECT_FLOAT_EQ(s.obj->pos[1], c.y);
    }
    for (int id = 0; id < 24; ++id) EXPECT_EQ(w->momentum_rows[id].obj, nullptr) << id;
    // A player who leaves the list loses its row.
    g_listed[1] = 11;
    list_ranking();
    run_tasks();
    EXPECT_EQ(w->list_rows[23].obj, nullptr);
    EXPECT_EQ(comp(w->list_rows[22]), "list_red");
}

// Scramble kind: the list row at the place's "t_list_r%d", and the momentum row by the
// player's rank-change streak (1, 2, 3 or more; none below 1) at its "t_ikioi_r%d", made again
// when the momentum changes.
TEST_F(GsrwListRows, MomentumRowsByTheRankStreakInScramble) {
    battle_setup().rule.battle_kind = 5;
    score_record(3)->climb_streak = 2;
    ASSERT_NE(gsrw_open(0), nullptr);
    GsrwWork* w = gsrw_work();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->kind, 2);
    const AetSlot& list = w->list_rows[3];
    EXPECT_EQ(comp(list), "list_red");
    EXPECT_FLOAT_EQ(list.obj->pos[0], 110.0f);  // centre of "t_list_r4"
    EXPECT_FLOAT_EQ(list.obj->pos[1], 42.0f);
    const AetSlot& mom = w->momentum_rows[3];
    EXPECT_EQ(comp(mom), "ikioi_s_02");
    EXPECT_TRUE(mom.obj->flags & AET_OBJ_LOOP);
    EXPECT_FLOAT_EQ(mom.obj->pos[0], 210.0f);  // centre of "t_ikioi_r4"
    EXPECT_FLOAT_EQ(mom.obj->pos[1], 42.0f);
    EXPECT_EQ(w->momentum_rows[0].obj, nullptr) << "no momentum, no row";
    struct Step {
        int streak;
        const char* comp;
    } steps[] = {{5, "ikioi_s_03"}, {1, "ikioi_s_01"}, {0, ""}, {-4, ""}};
    for (const Step& s : steps) {
        score_record(3)->climb_streak = s.streak;
        run_tasks();
        EXPECT_EQ(comp(w->momentum_rows[3]), s.comp) << s.streak;
    }
}

}  // namespace
