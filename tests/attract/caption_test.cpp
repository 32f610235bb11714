// The battle-intro caption part's seed-box row and sortie voice on a virtual clock.
#include "attract/as_caption.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "attract/as_result.h"
#include "attract/as_work.h"
#include "base/heap.h"
#include "base/task.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "score/score_seedbox.h"
#include "sound/snd_state.h"
#include "stage/scene.h"
#include "hud/overlay_entries.h"
#include "hud/overlay_info.h"
#include "render/spr_queue.h"

namespace {

class Caption : public ::testing::Test {
protected:
    AutoSceneWork w;
    AsCaptionBlock* b = nullptr;
    GameRuleRecord rule{};
    void SetUp() override {
        frame_step_scale = 1;
        task_system_init();
        game_flow().flags = 0;
        game_flow().play_type = 1;
        game_flow().event_code = 0;
        rule.flags = 0x4000;  // a rule with seed boxes
        game_flow().rule = &rule;
        set_boxes(12);
        w.scene_id = 16;
        // Streams other suites start never end here without the stream step: free every
        // player, as the sound start-up leaves them.
        adx_stop_all();
    }
    void TearDown() override {
        as_caption_exit(&w);
        adx_stop_all();
        if (w.part_block) mem_free(w.part_block);
        w.part_block = nullptr;
        score_seedbox_clear();
        scn_table_free();
        game_flow().rule = nullptr;
        game_flow().play_type = 0;
    }
    // The score's seed-box list of n boxes (below 0: no list).
    static void set_boxes(int n) {
        ScoreSeedBox boxes[SCORE_SEEDBOX_ENTRIES];
        for (int i = 0; i < SCORE_SEEDBOX_ENTRIES; ++i) boxes[i] = ScoreSeedBox{int8_t(i % 4), int8_t(i % 5), 0};
        score_seedbox_set(boxes, n);
    }
    void start() {
        as_caption_init(&w);
        b = static_cast<AsCaptionBlock*>(w.part_block);
        ASSERT_NE(b, nullptr);
    }
};

TEST_F(Caption, TwelveSeedBoxesShowTenWithStaggeredStarts) {
    start();
    ASSERT_EQ(b->box_count, CAPTION_BOXES);
    for (int i = 0; i < CAPTION_BOXES; ++i) EXPECT_EQ(b->boxes[i].countdown, 254 - 28 * i) << i;
    EXPECT_EQ(b->boxes[9].countdown, 2);
    EXPECT_EQ(b->boxes[0].x, -387.0f);  // 43 * (1 - 10)
    EXPECT_EQ(b->boxes[9].x, 0.0f);
    // Each box starts in the frame its countdown falls below 1, and only once.
    int started_at[CAPTION_BOXES] = {};
    for (int f = 1; f <= 260; ++f) {
        as_caption_exec(&w);
        for (int i = 0; i < CAPTION_BOXES; ++i)
            if (b->boxes[i].state == 1 && started_at[i] == 0) started_at[i] = f;
    }
    for (int i = 0; i < CAPTION_BOXES; ++i) EXPECT_EQ(started_at[i], 254 - 28 * i) << i;
}

struct RowCase {
    const char* name;
    uint32_t rule, flow_flags;
    int play_type;
    uint16_t event_code;
    int boxes;
    int shown;
};
const RowCase kRows[] = {
    {"Shown", 0x4000, 0, 1, 0, 3, 3},
    {"NoSeedBoxRule", 0, 0, 1, 0, 3, 0},
    {"RuleFlag8", 0x4008, 0, 1, 0, 3, 0},
    {"FlowFlags", 0x4000, 0x100, 1, 0, 3, 0},
    {"EventOtherSubType", 0x4000, 0, 6, 0x3001, 3, 0},
    {"EventSubType2", 0x4000, 0, 6, 0x2001, 3, 3},
    {"NoList", 0x4000, 0, 1, 0, 0, 0},
    {"NegativeCount", 0x4000, 0, 1, 0, -4, 0},
};
class CaptionRows : public Caption, public ::testing::WithParamInterface<RowCase> {};
TEST_P(CaptionRows, RowOnlyWhenTheRuleHasSeedBoxes) {
    const RowCase& c = GetParam();
    rule.flags = c.rule;
    game_flow().flags = c.flow_flags;
    game_flow().play_type = c.play_type;
    game_flow().event_code = c.event_code;
    set_boxes(c.boxes);
    start();
    EXPECT_EQ(b->box_count, c.shown);
    if (c.shown == 3) {
        EXPECT_EQ(b->boxes[0].countdown, 58);  // 28 * 3 - 26
    }
}
INSTANTIATE_TEST_SUITE_P(Table, CaptionRows, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Caption, SortieVoiceOnceAfterThreeSeconds) {
    start();
    for (int f = 1; f < 180; ++f) as_caption_exec(&w);
    EXPECT_EQ(b->voice_done, 0);
    EXPECT_EQ(b->voice_line.id, -1);
    as_caption_exec(&w);
    EXPECT_EQ(b->voice_done, 1);
    EXPECT_EQ(b->voice_line.id, 118);
    b->voice_line = CaptionLine{-1, -1};
    for (int f = 0; f < 300; ++f) as_caption_exec(&w);
    EXPECT_EQ(b->voice_line.id, -1);  // asked once only
}

TEST_F(Caption, SortieVoiceAfterOneSecondInCooperativeBattles) {
    game_flow().play_type = 7;
    start();
    for (int f = 1; f < 60; ++f) as_caption_exec(&w);
    EXPECT_EQ(b->voice_done, 0);
    as_caption_exec(&w);
    EXPECT_EQ(b->voice_done, 1);
}

// The sortie line by battle: co-operative battles a common line whatever the kind; the
// defending side of kind 2 its own team line.
TEST(CaptionSortieLine, ByBattle) {
    struct Case {
        int play_type, battle_kind;
        bool defends;
        CaptionLine line;
    };
    const Case cases[] = {
        {1, 0, false, {1, 118}}, {1, 2, true, {1, 123}}, {1, 2, false, {1, 122}}, {7, 0, false, {0, 129}},
        {1, 3, false, {0, 129}}, {7, 2, true, {0, 129}}, {1, 5, false, {0, 136}}, {1, 6, false, {1, 152}},
    };
    for (const Case& c : cases) {
        CaptionInputs in;
        in.play_type = c.play_type;
        in.battle_kind = c.battle_kind;
        in.own_team_defends = c.defends;
        const CaptionLine l = caption_sortie_line(in);
        EXPECT_EQ(l.kind, c.line.kind) << c.play_type << "/" << c.battle_kind;
        EXPECT_EQ(l.id, c.line.id) << c.play_type << "/" << c.battle_kind;
    }
}

// The part asks for the line the battle calls for and plays its voice, if it has one, on a
// stream player.
TEST_F(Caption, SortieVoiceAsksForTheBattlesLine) {
    game_flow().play_type = 7;
    start();
    for (int f = 0; f < 60; ++f) as_caption_exec(&w);
    EXPECT_EQ(b->voice_line.kind, 0);
    EXPECT_EQ(b->voice_line.id, 129);
    char text[128];
    int32_t voice = -1;
    ASSERT_TRUE(cabinet_message_line(0, 129, text, int(sizeof text), &voice));
    EXPECT_EQ(b->voice_slot >= 0, voice >= 0);
}

}  // namespace

namespace {

// The part reads its inputs once at init (the game flow, then the link's additions), its
// node texts draw from the live block, and the block is no longer live after exit.
TEST_F(Caption, InputsAreReadOnceAndTheTextsDrawFromTheLiveBlock) {
    rule.flags = 0x10u;
    game_flow().play_type = 3;
    score_set_ace_mode(2);
    start();
    score_set_ace_mode(0);
    EXPECT_EQ(b->inputs.play_type, 3);
    EXPECT_EQ(b->inputs.rule_flags, 0x10u);
    EXPECT_EQ(b->inputs.ace_mode, 2);
    EXPECT_EQ(b->inputs.seed_count, 12);
    EXPECT_EQ(caption_live_block(), b);
    SprDraw s{};
    for (int kind = 0; kind <= 31; ++kind) EXPECT_TRUE(as_caption_text(&s, uintptr_t(kind))) << kind;
    EXPECT_TRUE(as_caption_text(nullptr, 14));
    as_caption_exit(&w);
    EXPECT_EQ(caption_live_block(), nullptr);
    EXPECT_TRUE(as_caption_text(&s, 14));  // no live block: nothing drawn
}

// A present bonus chance writes the bonus notice into record 3 of the overlay's first two
// message entries on every update; none present, or no overlay, writes nothing.
TEST_F(Caption, BonusNoticeInTheOverlaysFirstTwoEntries) {
    EXPECT_EQ(info_overlay_entry(0), nullptr);  // no overlay: nothing to write, no crash
    rule.flags = 0x10;                           // BC present
    start();
    as_caption_exec(&w);
    info_overlay_init();
    ASSERT_NE(info_overlay_entry(2), nullptr);
    EXPECT_EQ(info_overlay_entry(3), nullptr);
    EXPECT_EQ(info_overlay_entry(-1), nullptr);
    info_overlay_entry(1)->rec[3] = InfoMessageRecord{4, 2, 5, 1};
    as_caption_exec(&w);
    const InfoMessageRecord& a = info_overlay_entry(0)->rec[3];
    const InfoMessageRecord& c = info_overlay_entry(1)->rec[3];
    EXPECT_EQ(a.display_mode, 13);
    EXPECT_EQ(a.phase, 0);
    EXPECT_EQ(a.counter, 1);  // was 0: a fresh notice
    EXPECT_EQ(a.aux_counter, 0);
    EXPECT_EQ(c.display_mode, 13);
    EXPECT_EQ(c.phase, 0);
    EXPECT_EQ(c.counter, 6);  // was running: the auxiliary counter plus one
    EXPECT_EQ(info_overlay_entry(2)->rec[3].display_mode, 0);
    EXPECT_EQ(info_overlay_entry(0)->rec[2].display_mode, 0);
    as_caption_exit(&w);
    mem_free(w.part_block);
    w.part_block = nullptr;
    // Without a bonus chance the entries stay as they are.
    rule.flags = 0x4000;
    info_overlay_entry(0)->rec[3] = InfoMessageRecord{};
    start();
    as_caption_exec(&w);
    EXPECT_EQ(info_overlay_entry(0)->rec[3].display_mode, 0);
    // The entry records the tutorial holds: two banks of eight, nothing outside.
    EXPECT_NE(info_overlay_record(1, 7), nullptr);
    EXPECT_NE(info_overlay_record(0, 3), info_overlay_record(1, 3));
    EXPECT_EQ(info_overlay_record(2, 0), nullptr);
    EXPECT_EQ(info_overlay_record(0, 8), nullptr);
    EXPECT_EQ(info_overlay_record(-1, 0), nullptr);
    info_overlay_exit();
    EXPECT_EQ(info_overlay_record(0, 3), nullptr);
}

// The union level of caption 17 is the co-operative rule's difficulty.
TEST_F(Caption, UnionLevelIsTheRulesDifficulty) {
    GameRuleRecord rule{};
    rule.battle_kind = 3;
    rule.difficulty = 2;
    GameRuleRecord* before = game_flow().rule;
    game_flow().rule = &rule;
    game_flow().play_type = 7;
    start();
    game_flow().rule = before;
    EXPECT_EQ(b->inputs.union_level, 2);
    CaptionPlan plan;
    caption_plan(b->inputs, &plan);
    EXPECT_EQ(plan.caption[17].comp, "union_LV_veryhard");
}

// Caption 18 shows the rule's interception count in a co-operative interception event, and
// not when the rule has none.
TEST_F(Caption, InterceptionCountIsTheRulesByte) {
    for (const int count : {3, 0}) {
        GameRuleRecord rule{};
        rule.battle_kind = 3;
        rule.interceptions = uint8_t(count);
        GameRuleRecord* before = game_flow().rule;
        game_flow().rule = &rule;
        game_flow().play_type = 7;
        game_flow().event_code = 0x2031;
        start();
        game_flow().rule = before;
        game_flow().event_code = 0;
        EXPECT_EQ(b->inputs.interceptions, count);
        CaptionPlan plan;
        caption_plan(b->inputs, &plan);
        EXPECT_EQ(plan.caption[18].shown, count != 0) << count;
        if (count) {
            EXPECT_EQ(plan.caption[18].comp, "geigekinum");
        }
        as_caption_exit(&w);
        mem_free(w.part_block);
        w.part_block = nullptr;
    }
}

// The subtitle node draws the stage's name and then its icons left to right after it.
TEST_F(Caption, SubtitleIconsFollowTheName) {
    ScnRow row;
    row.name = "Demo Field";
    scn_table_set({row});
    game_flow().stage_id = 0;
    rule.map_sel_mode = 2;
    start();
    spr_queue_reset();
    SprDraw node{};
    node.scale[0] = node.scale[1] = node.scale[2] = 1.0f;
    node.color = 0xFFFFFFFFu;
    node.pos[0] = 100.0f;
    node.pos[1] = 50.0f;
    EXPECT_TRUE(as_caption_text(&node, 13));
    std::vector<const SprDraw*> icons;
    for (int list = 0; list < 32; ++list)
        for (int i = 0; i < spr_queue_count(false, list); ++i) {
            int kind = 0;
            const SprDraw* d = spr_queue_node(false, list, i, &kind);
            if (d && (d->sprite_id == CAPTION_ICON_MODE2 || d->sprite_id == CAPTION_ICON_NO_HAPPENINGS)) icons.push_back(d);
        }
    ASSERT_EQ(icons.size(), 2u);  // mode word 2 and no happenings, in that order
    EXPECT_EQ(icons[0]->sprite_id, CAPTION_ICON_MODE2);
    EXPECT_EQ(icons[1]->sprite_id, CAPTION_ICON_NO_HAPPENINGS);
    EXPECT_GT(icons[0]->pos[0], 100.0f);  // right of the name's start
    EXPECT_GE(icons[1]->pos[0], icons[0]->pos[0]);
    EXPECT_TRUE(icons[0]->flags & SPR_ALIGN_LT);
    spr_queue_reset();
}

// The solo flag of the game flow and a rule that allows no computer-driven robots give the
// "nocpu" caption of solo, in-store and clan battles.
TEST_F(Caption, NoCpuCaptionFromTheFlowAndTheRule) {
    const struct {
        int32_t play_type;
        uint32_t flow_flags;
        int32_t max_bot;
        bool shown;
    } cases[] = {
        {1, 0x40, 0, true},  // solo flag
        {1, 0x40, 4, false},
        {1, 0, 0, false},
        {4, 0, 0, true},
        {5, 0, 0, true},
    };
    for (const auto& k : cases) {
        GameRuleRecord rule{};
        rule.max_bot = k.max_bot;
        GameRuleRecord* before = game_flow().rule;
        game_flow().rule = &rule;
        game_flow().play_type = k.play_type;
        game_flow().flags = k.flow_flags;
        start();
        game_flow().rule = before;
        game_flow().flags = 0;
        CaptionPlan plan;
        caption_plan(b->inputs, &plan);
        EXPECT_EQ(plan.caption[10].shown, k.shown) << k.play_type << " " << k.flow_flags << " " << k.max_bot;
        as_caption_exit(&w);
        mem_free(w.part_block);
        w.part_block = nullptr;
    }
}

}  // namespace
