// The sortie screen: the type it opens on, the type and point pages, the timed rule
// kinds, the commit with its random default and the navigator's lines.
#include "screens/gameseq/sortie.h"

#include "screens/gameseq_fixture.h"

#include <cfloat>
#include <cstring>
#include <algorithm>
#include <map>
#include <vector>

#include "core/battlesetup.h"
#include "customize/chip_table.h"
#include "customize/cstm_table.h"
#include "hud/map_hud.h"
#include "input/input.h"
#include "platform/keys.h"
#include "player/player_sortie.h"
#include "cmac/cmac.h"
#include "sound/snd_state.h"
#include "stgobj/stgobj.h"
#include "model/robact.h"
#include "model/robmodel.h"
#include "screens/gameseq/gameseq_art.h"
#include "model/scnobj.h"
#include "stage/scene_stage.h"
#include "stage/scene_stage_write.h"
#include "screens/entry_fixture.h"
#include "screens/preview_tables.h"
#include "support/test_markers.h"
#include "support/test_players.h"
#include "support/test_points.h"

namespace {

// The screen over the real battle state: this cabinet's pilot is player 5 of the player
// records, four control points (teams 0, 0, 1, 0; point 1 without a spawn spot), the battle
// rule of the battle set-up, the cabinet's switches through the input layer and the sound
// state's mute bits.
class SortieTest : public GameSeqTest {
protected:
    static constexpr int kPilot = 5;
    TestPlayers players;
    const GameRuleRecord saved_rule = battle_setup().rule;

    void SetUp() override {
        GameSeqTest::SetUp();
        plat_keys_clear();
        input_init();
        sortie_records_reset();
        set_local_player(kPilot);
        set_pilot(0, 0);
        test_points_open({{{0, 0, 0}, 0, false, -1, 0, 2},
                          {{50, 0, 0}, 0, false, -1, 0, 0},
                          {{100, 0, 0}, 1, false, -1, 0, 2},
                          {{150, 0, 0}, 0, false, -1, 0, 2}});
        battle_setup().rule.battle_kind = 0;
        battle_setup().rule.flags = 0;
    }
    void TearDown() override {
        close_all_tasks();
        test_points_close();
        battle_setup().rule = saved_rule;
        snd_state().flags &= ~(0x1u | SND_ST_BLOCKED);
        input_exit();
        sortie_records_reset();
        GameSeqTest::TearDown();
    }
    // The pilot's record: present on this cabinet, its type and team.
    void set_pilot(int type, int team) {
        PlayerWork& r = players.records[kPilot];
        r.flags |= pflag::HERE | pflag::GAME_IN;
        r.state = 1;
        r.soldier = type;
        r.team = team;
        r.entry.req_arms = SORTIE_NO_ARMS;
    }
    // The choice of the pilot's previous sortie, kept with the record.
    void last_choice(int point, int marker) { ASSERT_TRUE(player_sortie_launch(kPilot, point, marker)); }
    // Whether the screen left its choice in the pilot's sortie record.
    bool committed() const { return sortie_record(kPilot).previous_type >= 0; }
    // A switch pressed for one frame: 0 the previous type (up), 1 the next type (down).
    void switch_press(int which) {
        const int code = which == 0 ? kSpecialUp : kSpecialDown;
        inject(code, true);
        frame();
        inject(code, false);
        input_device_step();
        input_update();
    }
    static void inject(int code, bool down) {
        PlatKeyEvent e;
        e.kind = down ? PlatKeyKind::SpecialDown : PlatKeyKind::SpecialUp;
        e.code = code;
        plat_keys_inject(e);
        input_device_step();
        input_update();
    }
    SortieWork* open_screen(int argument = 0) {
        sortie_screen_open(argument);
        return sortie_work();
    }
    // Presses a region for one frame.
    void tap(const TouchRegion* r) {
        press = r;
        frame();
        press = nullptr;
    }
    // Frames until the page is reached (or 30 frames).
    bool reach_page(SortieWork* w, int page) {
        for (int i = 0; i < 30; ++i) {
            if (w->page == page && w->page_step == 1) return true;
            frame();
        }
        return w->page == page;
    }
};

// Sortie markers from the marker task on a stage whose object set offers them.
class SortieMarkers {
public:
    explicit SortieMarkers(const std::vector<std::pair<int, int>>& team_kind) {
        list.set(std::vector<MarkerDamageArea>(team_kind.size()));
        size_t k = 0;
        MarkerRef m = nullptr;
        for (bool more = marker_first(m); more && k < team_kind.size(); more = marker_next(m), ++k) {
            m->team = team_kind[k].first;
            m->kind = team_kind[k].second;
            keys.push_back(int32_t(m->key));
        }
        stgobj_task_create();
        run_tasks();
        if (StgObjWork* w = stgobj_work()) w->flags |= 2u;
    }
    TestMarkers list;
    std::vector<int32_t> keys;
};

TEST(SortieRules, OpenTypeByUsableMask) {
    struct Case {
        int current;
        uint32_t mask;
        int type;
    } const cases[] = {
        {0, 15, 0}, {2, 15, 2}, {0, 0x8, 3}, {1, 0x1, 0},
        {0, 0, 0},  {3, 0, 0},
        // The next usable type after the current one, not type 0 when it is locked too.
        {2, 0x2, 1}, {3, 0x2, 1},
        {7, 15, 3},  // clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " mask " << c.mask);
        EXPECT_EQ(sortie_open_type(c.current, c.mask), c.type);
    }
}

TEST(SortieRules, StepsSkipLockedTypes) {
    EXPECT_EQ(sortie_step_type(0, +1, 0xD), 2);
    EXPECT_EQ(sortie_step_type(3, -1, 0x9), 0);
    EXPECT_EQ(sortie_step_type(3, +1, 15), 3);  // nothing above
    EXPECT_EQ(sortie_step_type(0, -1, 15), 0);
    EXPECT_EQ(sortie_step_type(1, +1, 0x2), 1);  // nothing usable above
    // The rule locks types by its flag bits 23..26.
    EXPECT_EQ(sortie_usable_types(15, 1u << 24), 0xDu);
    EXPECT_EQ(sortie_usable_types(0x3, 0xFu << 23), 0u);
    EXPECT_EQ(sortie_usable_types(0xFF, 0), 15u);
}

// The point page's map window holds the whole map sprite inside the layout's map
// rectangle, where the touches arrive: the sprite's corners and the window stay inside it.
TEST(SortieRules, TheMapWindowFitsTheLayoutsMapRectangle) {
    struct Case {
        float w, h, scale, offset;
    } const cases[] = {{512, 512, 0.425f, 255}, {1024, 512, 0.51f, 255}, {256, 384, 0.51f, 128},
                       {0, 0, 0.425f, 255}};  // no sprite loaded: the offsets stand for it
    const GameSeqArtRect r = sortie_art_px(SORTIE_ART_MAP_RECT);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        MapHud m;
        m.width = c.w;
        m.height = c.h;
        m.scale = c.scale;
        m.offset_x = m.offset_z = c.offset;
        m.scroll_x = c.w * 0.5f;
        m.scroll_z = c.h * 0.5f;
        sortie_map_place(&m);
        const float w = c.w > 0 ? c.w : 2 * c.offset, h = c.h > 0 ? c.h : 2 * c.offset;
        EXPECT_EQ(m.mode, 2);
        EXPECT_TRUE(m.flags & MAP_OBJECTIVES);
        EXPECT_FLOAT_EQ(m.scale, c.scale) << "the stage's world-to-map scale stays";
        const float half = w * m.zoom * 0.5f;  // the briefing window's half side
        EXPECT_GE(m.centre_x - half, r.x - 0.01f);
        EXPECT_LE(m.centre_x + half, r.x + r.w + 0.01f);
        EXPECT_GE(m.centre_y - half, r.y - 0.01f);
        EXPECT_LE(m.centre_y + half, r.y + r.h + 0.01f);
        for (const float u : {0.0f, w})
            for (const float v : {0.0f, h}) {
                const float world[3] = {(u - c.offset) / c.scale, 0.0f, (v - c.offset) / c.scale};
                float at[3];
                map_world_to_screen(world, &m, at);
                EXPECT_GE(at[0], r.x - 0.01f);
                EXPECT_LE(at[0], r.x + r.w + 0.01f);
                EXPECT_GE(at[1], r.y - 0.01f);
                EXPECT_LE(at[1], r.y + r.h + 0.01f);
            }
    }
}

TEST(SortieRules, TextsSpritesAndVoices) {
    EXPECT_STREQ(sortie_objective_text(2, false, true), "作戦目的：味方コアを防衛");
    EXPECT_STREQ(sortie_objective_text(2, false, false), "作戦目的：敵ベースのコアを破壊");
    EXPECT_STREQ(sortie_objective_text(0, true, false), "作戦目的：味方コアの死守");
    EXPECT_STREQ(sortie_objective_text(3, false, false), "作戦目的：味方コアの死守");
    EXPECT_STREQ(sortie_objective_text(5, false, false), "作戦目的：エーテルの確保");
    EXPECT_STREQ(sortie_objective_text(6, false, true), "作戦目的：エーテルの確保");
    EXPECT_STREQ(sortie_guide_text(1), "兵装を選択してください。");
    EXPECT_STREQ(sortie_guide_text(3), "");

    EXPECT_EQ(sortie_type_count_sprite(0, 0), 0x21035u);
    EXPECT_EQ(sortie_type_count_sprite(12, 0x30000), 0x2103Eu);  // clamped to 9
    EXPECT_EQ(sortie_type_count_sprite(-1, 0x10001), 0x2103Fu);
    EXPECT_EQ(sortie_type_count_sprite(4, 1), 0x21043u);

    struct V {
        int page, team;
        int32_t voice;
    } const voices[] = {{0, 0, 0},          {3, 1, 0},          {1, 0, 0x4101570B}, {1, 1, 0x4102570B},
                        {1, 2, 0x4401575B}, {2, 0, 0x41015715}, {2, 1, 0x41025715}, {2, 2, 0x44015765}};
    for (const V& v : voices) EXPECT_EQ(sortie_voice(v.page, v.team), v.voice) << v.page << "/" << v.team;
}

TEST(SortieRules, ChipPlateNamesChipsAsCustomiseDoes) {
    // The demo chips by the chip table's names, not the items' name keys; no name for an
    // item that is no chip or an id past the table.
    ASSERT_TRUE(cstm_table_install(cstm_table_demo()));
    ASSERT_TRUE(chip_table_load_builtin());
    const struct {
        uint32_t id;
        const char* name;
    } cases[] = {{4459, "Sensor Tune"}, {4503, "Heavy Frame"}, {218, nullptr}, {0, nullptr}, {0xFFFFFFu, nullptr}};
    for (const auto& c : cases) {
        const char* got = sortie_chip_name(c.id);
        if (c.name)
            EXPECT_STREQ(got, c.name) << c.id;
        else
            EXPECT_EQ(got, nullptr) << c.id;
    }
    chip_table_free();
    cstm_table_release();
}

TEST(SortieRules, ChipPlateListsOnlyChips) {
    // Ids 0, beyond the table and non-chips are left out; the rest keep their order.
    const uint16_t in[16] = {0, 40, 41, 0xFFFF, 7, 42, 0, 0, 0, 0, 0, 0, 0, 0, 0, 43};
    uint16_t out[16];
    auto is_chip = [](uint32_t id) { return id >= 40 && id != 41; };
    const int n = sortie_equipped_chips(in, out, is_chip);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(out[0], 40);
    EXPECT_EQ(out[1], 42);
    EXPECT_EQ(out[2], 43);
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(sortie_equipped_chips(nullptr, out, is_chip), 0);
    EXPECT_STREQ(sortie_chip_node(0), "chip_01_DM");
    EXPECT_STREQ(sortie_chip_node(15), "chip_16_DM");
}

TEST(SortieRules, CountdownTexts) {
    struct Case {
        float frames;
        const char* seconds;
        const char* hundredths;
    } const cases[] = {{600, "10", "00"}, {599, ":9", "98"}, {30, ":0", "50"}, {0, ":0", "00"}, {-20, ":0", "00"}};
    for (const Case& c : cases) {
        char s[8], h[8];
        sortie_count_text(c.frames, s, h);
        EXPECT_STREQ(s, c.seconds) << c.frames;
        EXPECT_STREQ(h, c.hundredths) << c.frames;
    }
}

TEST_F(SortieTest, NoTaskAnswersNone) {
    EXPECT_FALSE(sortie_screen_is_open());
    EXPECT_EQ(sortie_screen_point(), -1);
    EXPECT_EQ(sortie_screen_marker(), -1);
    sortie_screen_close();  // nothing to close
}

TEST_F(SortieTest, OpensWithTheLastOwnPoint) {
    struct Case {
        int last;
        int chosen;
    } const cases[] = {{1, 1}, {2, -1}, {-1, -1}, {9, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        last_choice(c.last, -1);
        SortieWork* w = open_screen();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(sortie_screen_is_open());
        EXPECT_EQ(sortie_screen_point(), c.chosen);
        close_all_tasks();
    }
}

TEST_F(SortieTest, AnOwnLastMarkerWinsOverThePoint) {
    SortieMarkers markers({{0, 1}, {1, 1}});
    last_choice(0, markers.keys[0]);
    SortieWork* w = open_screen();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(sortie_screen_marker(), markers.keys[0]);
    EXPECT_EQ(sortie_screen_point(), -1);
    sortie_screen_close();
    EXPECT_GT(run_until_closed("STSL", 5), 0);

    last_choice(0, markers.keys[1]);  // the other team's: dropped, the point stays
    w = open_screen();
    EXPECT_EQ(sortie_screen_marker(), -1);
    EXPECT_EQ(sortie_screen_point(), 0);
}

TEST_F(SortieTest, PointTouchesOnlyTakeOwnUsablePoints) {
    SortieWork* w = open_screen(1);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(reach_page(w, 2));
    tap(w->point_regions[2]);  // the other team's
    EXPECT_EQ(w->chosen_point, -1);
    EXPECT_EQ(w->enemy_point, 2);
    tap(w->point_regions[1]);  // own, but no sortie point
    EXPECT_EQ(w->chosen_point, -1);
    tap(w->point_regions[3]);
    EXPECT_EQ(w->chosen_point, 3);
    EXPECT_EQ(count_cue(0x100BD), 1);
    tap(w->point_regions[2]);  // the enemy point does not change the choice
    EXPECT_EQ(w->chosen_point, 3);
    EXPECT_EQ(sortie_screen_point(), 3);
    // Decide: the choice goes into the pilot's record (the robot launches there) and the task
    // ends.
    tap(w->button_regions[0]);
    EXPECT_GT(run_until_closed("STSL", 30), 0);
    ASSERT_TRUE(committed());
    EXPECT_EQ(sortie_record(kPilot).point, 3);
    EXPECT_EQ(sortie_record(kPilot).marker, -1);
    EXPECT_EQ(player_sortie_point(kPilot), 3);
    EXPECT_EQ(players.records[kPilot].spawn_pending, 1);
    EXPECT_FALSE(sortie_screen_is_open());
}

// With the real control points: an own point without a spawn spot is not a sortie point and
// a touch on it chooses nothing; a core's circle is the wide one.
TEST_F(SortieTest, RealPointsWithoutASpawnSpotAreRefused) {
    test_points_open({{{0, 0, 0}, 0, false, -1, 0, 2},
                      {{50, 0, 0}, 0, false, -1, 0, 0},
                      {{0, 0, 80}, 0, true, -1, 0, 3}});
    SortieWork* w = open_screen(1);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->point_count, 3);
    EXPECT_EQ(w->point_usable[0], 1);
    EXPECT_EQ(w->point_usable[1], 0);
    EXPECT_EQ(w->point_usable[2], 1);
    ASSERT_TRUE(reach_page(w, 2));
    tap(w->point_regions[1]);
    EXPECT_EQ(w->chosen_point, -1);
    tap(w->point_regions[2]);
    EXPECT_EQ(w->chosen_point, 2);
    tap(w->point_regions[1]);
    EXPECT_EQ(w->chosen_point, 2);
    // Region radii: 30 for a point, 33 for a core.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(touch_region_set_origin(&w->point_regions[i], 100.0f * float(i + 1), 200.0f));
    EXPECT_FALSE(touch_region_hit(w->point_regions[0], 100.0f + 32.0f, 200.0f));
    EXPECT_TRUE(touch_region_hit(w->point_regions[2], 300.0f + 32.0f, 200.0f));
}

// The screen opens with the pilot's entry; control points that come later still get their
// regions on the point page and can be chosen.
TEST_F(SortieTest, PointsThatComeAfterTheOpenCanBeChosen) {
    test_points_close();
    SortieWork* w = open_screen(1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->point_regions[3], nullptr);
    test_points_open({{{0, 0, 0}, 0, false, -1, 0, 2},
                      {{50, 0, 0}, 0, false, -1, 0, 0},
                      {{100, 0, 0}, 1, false, -1, 0, 2},
                      {{150, 0, 0}, 0, false, -1, 0, 2}});
    ASSERT_TRUE(reach_page(w, 2));
    ASSERT_NE(w->point_regions[3], nullptr);
    tap(w->point_regions[3]);
    EXPECT_EQ(w->chosen_point, 3);
    // A region is a circle about its origin, which the map moves: a touch there hits it.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(touch_region_set_origin(&w->point_regions[i], 100.0f + 70.0f * float(i), 120.0f));
        EXPECT_TRUE(touch_region_hit(w->point_regions[i], 100.0f + 70.0f * float(i) + 20.0f, 120.0f)) << i;
        EXPECT_FALSE(touch_region_hit(w->point_regions[i], 100.0f + 70.0f * float(i) + 40.0f, 120.0f)) << i;
    }
}

// On the point page the drag circle turns the camera control task's sortie view: held and
// moving it gives the drag flag and the frame's horizontal motion, letting go the release flag.
TEST_F(SortieTest, TheDragCircleTurnsTheSortieCamera) {
    ASSERT_NE(cmac_task_open(), nullptr);
    SortieWork* w = open_screen(1);
    ASSERT_TRUE(reach_page(w, 2));
    CmacWork* c = cmac_work();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(w->drag_region, nullptr);
    struct Step {
        uint32_t state;
        float motion;
        uint8_t drag, release;
        float amount;
    } const steps[] = {{TOUCH_HELD, 12.0f, 1, 0, 12.0f}, {TOUCH_HELD, -3.0f, 1, 0, -3.0f},
                       {TOUCH_RELEASED, 0.0f, 0, 1, 0.0f}, {0, 0.0f, 0, 0, 0.0f}};
    for (const Step& st : steps) {
        // The touch task's reading of the circle, then the screen's own update.
        w->drag_region->state = st.state;
        w->drag_region->motion[0] = st.motion;
        sortie_update(w);
        EXPECT_EQ(c->sortie.drag, st.drag) << st.state;
        EXPECT_EQ(c->sortie.release, st.release) << st.state;
        EXPECT_FLOAT_EQ(c->sortie.drag_amount, st.amount) << st.state;
    }
}

TEST_F(SortieTest, NextWithoutAChoiceShowsTheHint) {
    SortieWork* w = open_screen(1);
    ASSERT_TRUE(reach_page(w, 2));
    tap(w->button_regions[0]);
    EXPECT_EQ(w->page, 2);
    EXPECT_GT(w->hint_timer, SORTIE_HINT_FRAMES - 3);
    EXPECT_FALSE(committed());
}

TEST_F(SortieTest, OpeningOnThePointPagePlaysItsVoice) {
    SortieWork* w = open_screen(1);
    ASSERT_TRUE(reach_page(w, 2));
    EXPECT_EQ(count_voice(0x41015715), 1);
    EXPECT_EQ(count_voice(0x4101570B), 0);
}

TEST_F(SortieTest, NavigatorVoiceByTeamAndMute) {
    struct Case {
        int team;
        bool muted;
        int32_t voice;
    } const cases[] = {{0, false, 0x4101570B}, {1, false, 0x4102570B}, {-1, false, 0x4401575B}, {0, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.team);
        sound.clear();
        set_pilot(0, c.team);
        if (c.muted) snd_state().flags |= SND_ST_BLOCKED;
        else snd_state().flags &= ~SND_ST_BLOCKED;
        SortieWork* w = open_screen();
        ASSERT_TRUE(reach_page(w, 1));
        if (c.voice)
            EXPECT_EQ(count_voice(c.voice), 1);
        else
            EXPECT_TRUE(sound.voices().empty());
        close_all_tasks();
    }
}

TEST_F(SortieTest, TypePageSwitchesAndLocks) {
    battle_setup().rule.flags = 1u << 24;  // the rule locks heavy
    SortieWork* w = open_screen();
    ASSERT_TRUE(reach_page(w, 1));
    EXPECT_EQ(w->type, 0);
    switch_press(1);
    EXPECT_EQ(w->type, 2);  // heavy skipped
    EXPECT_EQ(count_cue(0x100BD), 1);
    tap(w->type_regions[1]);  // locked: nothing changes
    EXPECT_EQ(w->type, 2);
    tap(w->type_regions[3]);
    EXPECT_EQ(w->type, 3);
    switch_press(0);
    EXPECT_EQ(w->type, 2);
    // Decide the type, then back from the point page.
    tap(w->button_regions[0]);
    EXPECT_EQ(count_cue(0x100CE), 1);
    ASSERT_TRUE(reach_page(w, 2));
    tap(w->button_regions[1]);
    EXPECT_EQ(w->exit_kind, SORTIE_EXIT_BACK);
    EXPECT_EQ(count_cue(0x100DB), 1);
    ASSERT_TRUE(reach_page(w, 1));
    EXPECT_EQ(w->type, 2);
}

// Decide (Enter, the panel's SANKAKU) chooses the type on the type page; the point page takes
// touches only, so a decide there leaves it open.
TEST_F(SortieTest, DecideKeyChoosesTheTypeOnly) {
    SortieWork* w = open_screen();
    ASSERT_TRUE(reach_page(w, 1));
    auto enter = [&] {
        PlatKeyEvent e;
        e.kind = PlatKeyKind::KeyDown;
        e.code = 13;
        plat_keys_inject(e);
        input_device_step();
        input_update();
        frame();
        e.kind = PlatKeyKind::KeyUp;
        plat_keys_inject(e);
        input_device_step();
        input_update();
    };
    enter();
    EXPECT_EQ(w->exit_kind, SORTIE_EXIT_TYPE);
    EXPECT_EQ(count_cue(0x100CE), 1);
    ASSERT_TRUE(reach_page(w, 2));
    for (int i = 0; i < 3; ++i) enter();
    EXPECT_EQ(w->page, 2);
    EXPECT_EQ(w->page_step, 1) << "the point page stays open";
    EXPECT_EQ(count_cue(0x100CE), 1);
    EXPECT_FALSE(committed());
}

TEST_F(SortieTest, TimedRuleKindsForceTheChoice) {
    for (int kind : {5, 6}) {
        SCOPED_TRACE(kind);
        sortie_records_reset();
        battle_setup().rule.battle_kind = kind;
        SortieWork* w = open_screen();
        ASSERT_TRUE(reach_page(w, 1));
        EXPECT_GT(w->sortie_timer, float(SORTIE_LIMIT_FRAMES - 4));
        int frames = 0;
        while (w->page == 1 && frames < 700) {
            frame();
            ++frames;
        }
        EXPECT_GE(frames, SORTIE_LIMIT_FRAMES - 3);
        EXPECT_LE(frames, SORTIE_LIMIT_FRAMES + 3);
        // The point page decides at once, with the random default: one of the own points
        // with a spawn spot.
        EXPECT_GT(run_until_closed("STSL", 10), 0);
        ASSERT_TRUE(committed());
        const int point = sortie_record(kPilot).point;
        EXPECT_TRUE(point == 0 || point == 3) << point;
    }
}

TEST_F(SortieTest, UntimedRuleWaits) {
    SortieWork* w = open_screen();
    ASSERT_TRUE(reach_page(w, 1));
    EXPECT_FLOAT_EQ(w->sortie_timer, 0.0f);
    for (int i = 0; i < 700; ++i) frame();
    EXPECT_EQ(w->page, 1);
    EXPECT_FALSE(committed());
}

TEST_F(SortieTest, CloseCommitsTheRandomDefaultOrNone) {
    // Team 0 has two usable points (0 and 3), team 1 one (2); without a spawn spot at point
    // 2 team 1 has none.
    struct Case {
        int team;
        int spots2;
        std::vector<int> points;
    } const cases[] = {{0, 2, {0, 3}}, {1, 2, {2}}, {1, 0, {-1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.team);
        sortie_records_reset();
        player_sortie_forget(kPilot);  // no last choice: the random default
        test_points_open({{{0, 0, 0}, 0, false, -1, 0, 2},
                          {{50, 0, 0}, 0, false, -1, 0, 0},
                          {{100, 0, 0}, 1, false, -1, 0, c.spots2},
                          {{150, 0, 0}, 0, false, -1, 0, 2}});
        set_pilot(1, c.team);
        open_screen();
        frame();
        sortie_screen_close();
        EXPECT_GT(run_until_closed("STSL", 5), 0);
        ASSERT_TRUE(committed());
        const SortieRecord r = sortie_record(kPilot);
        EXPECT_NE(std::find(c.points.begin(), c.points.end(), r.point), c.points.end()) << r.point;
        EXPECT_EQ(r.previous_type, 1);
        EXPECT_EQ(r.type, 1);
        EXPECT_EQ(players.records[kPilot].soldier, 1);
    }
}

// The markers come from the marker task: a post's marker (kind 1) of the own team is chosen,
// the other team's is the enemy marker, a marker of another kind gets no region.
TEST_F(SortieTest, MarkersOfTheOwnTeamAreChosen) {
    SortieMarkers markers({{0, 1}, {1, 1}, {0, 2}});
    SortieWork* w = open_screen(1);
    ASSERT_TRUE(reach_page(w, 2));
    EXPECT_EQ(w->marker_regions[0].key, markers.keys[0]);
    EXPECT_EQ(w->marker_regions[1].key, markers.keys[1]);
    tap(w->point_regions[0]);
    EXPECT_EQ(w->chosen_point, 0);
    tap(w->marker_regions[1].region);  // the other team's
    EXPECT_EQ(w->chosen_marker, -1);
    EXPECT_EQ(w->enemy_marker, markers.keys[1]);
    tap(w->marker_regions[0].region);
    EXPECT_EQ(w->chosen_marker, markers.keys[0]);
    EXPECT_EQ(w->chosen_point, -1);
    EXPECT_EQ(w->marker_regions[0].colour, 128u);
    EXPECT_EQ(w->marker_regions[1].colour, 32u);
    EXPECT_EQ(w->marker_regions[2].key, -1);  // not a sortie marker
    tap(w->button_regions[0]);
    EXPECT_GT(run_until_closed("STSL", 30), 0);
    ASSERT_TRUE(committed());
    EXPECT_EQ(sortie_record(kPilot).marker, markers.keys[0]);
    EXPECT_EQ(sortie_record(kPilot).point, -1);
    EXPECT_EQ(player_sortie_marker(kPilot), markers.keys[0]);
}

// Without the stage-object set the stage offers no sortie markers: the marker task's markers
// get no regions.
TEST_F(SortieTest, NoSortieMarkersWithoutTheStageObjectSet) {
    TestMarkers list;
    list.set({{}, {}});
    EXPECT_FALSE(stgobj_has_sortie_markers());
    SortieWork* w = open_screen(1);
    ASSERT_TRUE(reach_page(w, 2));
    EXPECT_FALSE(w->markers_allowed);
    for (const SortieMarkerRegion& m : w->marker_regions) EXPECT_EQ(m.region, nullptr);
}

TEST_F(SortieTest, MateCountsLeaveOutRuleKind5) {
    // Team mates in the battle by their type: three snipers and a supporter of team 0; an
    // enemy sniper, a team mate not in the battle and the pilot himself are not counted.
    struct Mate {
        int index, team, type;
        bool in;
    } const mates[] = {{6, 0, 2, true}, {7, 0, 2, true}, {8, 0, 2, true}, {9, 0, 3, true},
                       {10, 1, 2, true}, {11, 0, 2, false}};
    for (const Mate& m : mates) {
        PlayerWork& r = players.records[m.index];
        r.team = m.team;
        r.soldier = m.type;
        r.flags = m.in ? pflag::GAME_IN : 0;
    }
    players.records[kPilot].soldier = 2;
    SortieWork* w = open_screen();
    ASSERT_TRUE(reach_page(w, 1));
    EXPECT_EQ(w->type_counts[2], 3);
    EXPECT_EQ(w->type_counts[3], 1);
    EXPECT_EQ(w->type_counts[0] + w->type_counts[1], 0);
    close_all_tasks();
    battle_setup().rule.battle_kind = 5;
    w = open_screen();
    ASSERT_TRUE(reach_page(w, 1));
    EXPECT_EQ(w->type_counts[2], 0);
    EXPECT_EQ(w->type_counts[3], 0);
}

// The point page shows the field: the stage set draws by view preset 2 (no far limit) and
// scene objects are not culled by size; leaving gives preset 0 and the cull size 16 back.
// Without a stage set only the scene objects' value changes.
TEST_F(SortieTest, PointPageDrawsTheFieldByItsViewPreset) {
    oso_pool_init();
    float before[5];
    scnstg_draw_distances(before);
    sortie_battle_view(true);
    EXPECT_EQ(oso_default_cull(), 0.0f);
    float now[5];
    scnstg_draw_distances(now);
    EXPECT_EQ(0, std::memcmp(before, now, sizeof now));  // no stage set: nothing to set
    sortie_battle_view(false);
    EXPECT_EQ(oso_default_cull(), 16.0f);

    ScnsWriteObject rock;
    rock.name = "rock";  // in no object set: placed, never drawn
    entry_use_root();    // the suite's root, whichever global set-up set the file layer last
    entry_write_rom(scnstg_file_name(1), scnstg_write({rock}, {}));
    const int sets[1] = {1};
    ASSERT_TRUE(scnstg_load(sets, 1));
    SortieWork* w = open_screen(1);
    ASSERT_TRUE(reach_page(w, 2));
    scnstg_draw_distances(now);
    const float far[5] = {FLT_MAX, 150, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(far, now, sizeof now));
    EXPECT_EQ(oso_default_cull(), 0.0f);
    sortie_screen_close();
    EXPECT_GT(run_until_closed("STSL", 30), 0);
    scnstg_draw_distances(now);
    const float near[5] = {200, 100, 30, 30, 30};
    EXPECT_EQ(0, std::memcmp(near, now, sizeof now));
    EXPECT_EQ(oso_default_cull(), 16.0f);
    while (scnstg_reference_count() > 0) scnstg_dest();
    oso_pool_exit();
}

// The default preview robot: drawn through the preview camera holding the chosen type's
// weapons, hidden on the point page and back on the type page, gone when the screen ends.
TEST_F(SortieTest, DefaultPreviewRobotFollowsTheTypeAndThePage) {
    // Arms k names the k-th held equipment row of the props catalogue.
    std::map<int, int> models;
    for (int k = 0; k < 16; ++k) models[k] = preview_props_row(k);
    preview_tables_install({}, 0, models);
    ASSERT_TRUE(rob_act_pool_init());
    // The props rows of the model's weapon parts (beside the part action its pose adds).
    const auto weapons = [&models](const RobModel* m) {
        std::vector<int> rows;
        for (int i = 0; i < m->action_count; ++i)
            if (const RobPartAction* a = rob_act_get(m->actions[i]))
                for (const auto& w : models)
                    if (w.second == a->props) {
                        rows.push_back(a->props);
                        break;
                    }
        return rows;
    };
    for (int k = 0; k < 16; ++k) players.records[kPilot].entry.arms[k / 4][k % 4] = uint16_t(preview_item(k));
    game_display = GameDisplayValues{};
    preview_modes.clear();

    SortieWork* w = open_screen();
    ASSERT_TRUE(reach_page(w, 1));
    RobModel* m = sortie_preview_robot();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->view_class, 1);
    EXPECT_EQ(m->display[2], 3.0f);
    EXPECT_TRUE(m->flags & RM_DRAWN);
    // Type 0's four weapons.
    EXPECT_EQ(weapons(m), (std::vector<int>{models[0], models[1], models[2], models[3]}));
    switch_press(1);
    ASSERT_EQ(w->type, 1);
    EXPECT_EQ(weapons(m), (std::vector<int>{models[4], models[5], models[6], models[7]}));
    EXPECT_EQ(sortie_preview_robot(), m);  // the same robot, rebuilt
    tap(w->button_regions[0]);
    ASSERT_TRUE(reach_page(w, 2));
    EXPECT_FALSE(m->flags & RM_DRAWN);
    tap(w->button_regions[1]);
    ASSERT_TRUE(reach_page(w, 1));
    EXPECT_TRUE(m->flags & RM_DRAWN);
    sortie_screen_close();
    EXPECT_GT(run_until_closed("STSL", 30), 0);
    EXPECT_EQ(sortie_preview_robot(), nullptr);
    note_preview_mode();   // the close ran outside a frame of the fixture
    EXPECT_EQ(preview_modes, (std::vector<float>{47, 0, 47, 0}));  // open, point page, back, exit
    rob_act_pool_free();
    preview_tables_release();
}

}  // namespace
