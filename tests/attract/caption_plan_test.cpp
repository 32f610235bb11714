// The battle-intro captions chosen from their inputs: the mission and category captions,
// the bonus banner, the seed-box effect, the level and raid captions with their cues, and
// the texts (task conditions, chances, boost tickets, stage subtitles, mission texts).
#include "attract/as_caption_plan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Gathers the indices of the captions a plan shows. The loop runs upward, so expected lists must
// be written in ascending order, and comparing the whole vector also catches a caption that
// appears when it should not.
std::vector<int> shown(const CaptionPlan& p) {
    std::vector<int> v;
    for (int c = 0; c < CAPTION_COUNT; ++c)
        if (p.caption[c].shown) v.push_back(c);
    return v;
}
// Both the cue number and its frame must match within one entry, and entries at or past cue_count
// are not looked at. One match is enough, so neither duplicates nor extra cues make a check fail.
bool has_cue(const CaptionPlan& p, int32_t cue, int32_t frames) {
    for (int i = 0; i < p.cue_count; ++i)
        if (p.cues[i].cue == cue && p.cues[i].frames == frames) return true;
    return false;
}

// Both plans come from the same inputs with only mission_on changed. Tasks 0 and 2 get a condition
// and task 1 keeps its default; with the mission on, captions 3 and 5 appear and 4 does not.
// Caption 22 is in both sets, and caption 10, the "nocpu" one, gives way to the mission captions.
// The badge counter 7 is held as two digits, "07".
TEST(CaptionPlan, MissionOnAndOffSelectDisjointCaptions) {
    CaptionInputs in;
    in.play_type = 3;  // a solo battle without CPU players: "nocpu" could show
    in.cpu_setting_zero = true;
    in.tasks[0].condition = 1;
    in.tasks[2].condition = 5;
    in.badge_counter = 7;
    CaptionPlan off, on;
    caption_plan(in, &off);
    in.mission_on = true;
    caption_plan(in, &on);
    EXPECT_EQ(shown(off), (std::vector<int>{8, 10, 22}));
    EXPECT_EQ(off.caption[8].comp, "kojin");
    EXPECT_EQ(shown(on), (std::vector<int>{0, 2, 3, 5, 6, 22}));
    EXPECT_EQ(on.caption[6].hold, "07");
    EXPECT_EQ(on.caption[0].layout, 0x20044u);
    EXPECT_EQ(on.caption[22].layout, 0x20041u);
    EXPECT_TRUE(has_cue(on, 65572, 15));
    EXPECT_FALSE(has_cue(off, 65572, 15));
}

// The top digit of the event code is its sub-type and matters beside the play type: in play type
// 6, 0x1001 gives an event caption, while 0x2001 falls through to the plain "zenkoku" of kind 0.
// Rule flag 0x8 turns the event, union and ordinary captions into their "mogisen" forms. Battle
// kind 3 gives a union caption even in play type 1.
TEST(CaptionPlan, BattleCategoryByTable) {
    struct Case {
        int play_type, battle_kind;
        uint32_t rule, flow;
        uint16_t code;
        bool solo, venue;
        const char* comp;
        int kind;
    } cases[] = {
        {6, 0, 0x8, 0, 0x1001, false, false, "event_mogisen", 9},
        {6, 0, 0, 0, 0x1001, false, false, "event_zenkoku", 7},
        {6, 0, 0, 0, 0x2001, false, false, "zenkoku", 0},  // sub-type 2 is no event id
        {7, 0, 0x8, 0, 0, false, false, "union_mogisen", 11},
        {1, 3, 0, 0, 0, false, false, "union_zenkoku", 12},
        {5, 0, 0, 0, 0, false, false, "clan", 1},
        {1, 0, 0, 0x80, 0, false, false, "syudan", 2},
        {1, 0, 0, 0, 0, true, false, "kojin", 3},
        {1, 0, 0x8, 0, 0, false, false, "mogisen", 4},
        {4, 0, 0, 0, 0, false, true, "tenpo", 6},
        {4, 0, 0, 0, 0, false, false, "tennai", 5},
        {1, 0, 0, 0, 0, false, false, "zenkoku", 0},
    };
    for (const Case& c : cases) {
        CaptionInputs in;
        in.play_type = c.play_type, in.battle_kind = c.battle_kind, in.rule_flags = c.rule, in.flow_flags = c.flow;
        in.event_code = c.code, in.solo = c.solo, in.venue_group = c.venue;
        CaptionPlan p;
        caption_plan(in, &p);
        EXPECT_EQ(p.caption[8].comp, c.comp) << c.comp;
        // An assertion that ends the test, because the next check reads texts[0], which is only
        // meaningful when the plan has filled in a text.
        ASSERT_EQ(p.caption[8].text_count, 1);
        EXPECT_EQ(p.caption[8].texts[0].kind, c.kind) << c.comp;
    }
}

// Seed boxes take the banner over BC: rule 0x4000 with 0x10 gives "in_SB" and no nodes. The held
// number is the seed count kept within 1 to 10, so 12 gives "10" and the missing count -1 gives
// "01".
TEST(CaptionPlan, BonusBannerByTable) {
    struct Case {
        int play_type;
        uint32_t rule, flow;
        int seeds;
        const char* comp;
        std::vector<std::string> nodes;
        std::vector<std::pair<int32_t, int32_t>> cues;
        const char* hold;
    } cases[] = {
        {1, 0x10 | 0x20 | 0x100, 0, -1, "in_BC_DC", {"BC", "SPDC"}, {{66127, 130}, {66888, 230}, {66126, 233}}, ""},
        {7, 0x400 | 0x40, 0, -1, "in_UC", {"SPUC"}, {{66719, 130}}, ""},  // co-op: UC, not CC
        {1, 0x40 | 0x80, 0, -1, "in_CC", {"CC"}, {{66127, 130}, {66888, 230}}, ""},
        // CC is not blocked by flow flag 0x4000, the others are.
        {1, 0x10 | 0x40, 0x4000, -1, "in_CC", {"SPCC"}, {{66127, 130}}, ""},
        {1, 0x4000 | 0x10, 0, 12, "in_SB", {}, {{67237, 130}}, "10"},
        {1, 0x4000, 0, -1, "in_SB", {}, {{67237, 130}}, "01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comp);
        CaptionInputs in;
        in.play_type = c.play_type, in.rule_flags = c.rule, in.flow_flags = c.flow, in.seed_count = c.seeds;
        CaptionPlan p;
        caption_plan(in, &p);
        const CaptionShow& s = p.caption[14];
        ASSERT_TRUE(s.shown);
        EXPECT_EQ(s.comp, c.comp);
        // Copied into strings so that the nodes are compared by content, count and order.
        std::vector<std::string> nodes(s.nodes_shown, s.nodes_shown + s.node_count);
        EXPECT_EQ(nodes, c.nodes);
        // Only the listed cues are looked for, so a row still passes when the plan holds further
        // ones.
        for (const auto& q : c.cues) EXPECT_TRUE(has_cue(p, q.first, q.second)) << q.first << " @" << q.second;
        EXPECT_EQ(s.hold, c.hold);
    }
    // Flow flag 0x100 blocks every bonus: no banner.
    CaptionInputs in;
    // BC, CC and seed boxes are all asked for here, so each would have a banner without the flow
    // flag. The seed-box effect, caption 21, has to go together with the banner.
    in.play_type = 1, in.rule_flags = 0x10 | 0x40 | 0x4000, in.flow_flags = 0x100;
    CaptionPlan p;
    caption_plan(in, &p);
    EXPECT_FALSE(p.caption[14].shown);
    EXPECT_FALSE(p.caption[21].shown);
}

// The effect exists for 5 to 10 boxes, a different lower limit from the banner's number, where -1
// gives 1. The cue frames here fit 240 + 28 per box: 5 boxes give 380, 7 give 436 and 10 give 520.
TEST(CaptionPlan, SeedBoxEffectUsesCountFiveAtLeast) {
    struct Case {
        int seeds;
        const char* comp;
        int32_t frames;
    } cases[] = {{-1, "sb_box_ef05", 380}, {2, "sb_box_ef05", 380}, {7, "sb_box_ef07", 436}, {12, "sb_box_ef10", 520}};
    for (const Case& c : cases) {
        CaptionInputs in;
        in.play_type = 1, in.rule_flags = 0x4000, in.seed_count = c.seeds;
        CaptionPlan p;
        caption_plan(in, &p);
        EXPECT_EQ(p.caption[21].comp, c.comp);
        EXPECT_TRUE(has_cue(p, 67246, c.frames)) << c.seeds;
    }
}

// The "_change" form of the top union level appears with event code 0x2001 in play type 7, but not
// for the same level in play type 1 with battle kind 3. Raid captions turn on the own team's
// number, and those of battle kind 2 on whether the own team defends.
TEST(CaptionPlan, LevelRaidAndSpecialCaptionsByTable) {
    struct Case {
        int play_type, battle_kind, union_level, ace;
        uint32_t rule;
        uint16_t code;
        bool defends;
        int own_team, interceptions, caption;
        const char* comp;
        int32_t cue, frames;
    } cases[] = {
        {7, 0, 0, 0, 0, 0, false, 0, 0, 17, "union_LV_normal", 66616, 235},
        {7, 0, 2, 0, 0, 0, false, 0, 0, 17, "union_LV_veryhard", 66617, 235},
        {7, 0, 3, 0, 0, 0x2001, false, 0, 0, 17, "union_LV_superhard_change", 67107, 235},
        {1, 3, 3, 0, 0, 0, false, 0, 0, 17, "union_LV_superhard", 67080, 235},
        {6, 0, 0, 0, 0x1000, 0x1001, false, 0, 0, 15, "raid_chance", 66009, 120},
        {6, 0, 0, 0, 0x1000, 0x1001, false, 1, 0, 15, "raid_alert", 66010, 120},
        {1, 2, 0, 0, 0, 0, true, 0, 0, 16, "kobo_def", 66312, 120},
        {1, 2, 0, 0, 0, 0, false, 0, 0, 16, "kobo_atk", 66313, 120},
        {1, 0, 0, 2, 0, 0, false, 0, 0, 19, "adace_battle2", 67234, 90},
        {2, 0, 0, 0, 0, 0x5003, false, 0, 0, 20, "rush_challenge", 67248, 95},
        {7, 0, 0, 0, 0, 0x2001, false, 0, 4, 18, "geigekinum", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comp);
        CaptionInputs in;
        in.play_type = c.play_type, in.battle_kind = c.battle_kind, in.union_level = c.union_level, in.ace_mode = c.ace;
        in.rule_flags = c.rule, in.event_code = c.code, in.own_team_defends = c.defends, in.own_team = c.own_team;
        in.interceptions = c.interceptions;
        CaptionPlan p;
        caption_plan(in, &p);
        EXPECT_EQ(p.caption[c.caption].comp, c.comp);
        // A cue of 0 in the table means that the row checks no cue, only the caption's comp.
        if (c.cue) {
            EXPECT_TRUE(has_cue(p, c.cue, c.frames));
        }
    }
}

// Eight tickets are given, but ticket 0 is of type 2 and does not count in play type 1. The seven
// left are cut to five, as are the seven happenings, whose five entries take two texts each, ten
// in all.
TEST(CaptionPlan, HappeningsAndTicketsStayWithinTheirTables) {
    CaptionInputs in;
    in.play_type = 1;
    in.happenings = 7;
    in.tickets = 8;
    for (int i = 0; i < 8; ++i) {
        in.ticket[i].type = uint8_t(i == 0 ? 2 : 1);  // type 2 counts only in co-op battles
        in.ticket[i].amount = 50;
        std::snprintf(in.ticket[i].name, sizeof in.ticket[i].name, "T%d", i);
    }
    CaptionPlan p;
    caption_plan(in, &p);
    EXPECT_EQ(p.caption[13].hold, "5");
    EXPECT_EQ(p.caption[13].text_count, 10);
    EXPECT_EQ(p.caption[13].texts[9].kind, 28);
    EXPECT_EQ(p.caption[12].range, "5");
    EXPECT_EQ(p.caption[12].text_count, 5);
    EXPECT_EQ(caption_ticket_line(in, in.ticket[0]), "");
    // An amount of 50 reads as a percentage on top of 1, hence 1.50. Type 5 below shows the same
    // amount as a plain count instead.
    EXPECT_EQ(caption_ticket_line(in, in.ticket[1]), "T1×1.50倍");
    in.ticket[1].type = 5;
    EXPECT_EQ(caption_ticket_line(in, in.ticket[1]), "T1＋50個");
    in.play_type = 4;  // other types count only in play types 1 and 2
    EXPECT_EQ(caption_ticket_line(in, in.ticket[2]), "");
}

// Condition texts exist only for some numbers: 0 and 26 give an empty string, as does a first
// argument of 0. Condition 24 has no number in its text, so its 99 is not shown.
TEST(CaptionTexts, TaskConditionsChancesAndSubtitles) {
    EXPECT_EQ(caption_task_text(3, {1, 1, 12}), "12機撃破");
    EXPECT_EQ(caption_task_text(3, {1, 24, 99}), "バトルに勝利・圧勝");
    EXPECT_EQ(caption_task_text(0, {1, 1, 12}), "");
    EXPECT_EQ(caption_task_text(3, {1, 0, 12}), "");
    EXPECT_EQ(caption_task_text(3, {1, 26, 12}), "");
    // Each threshold belongs to the higher word. The float 0.65f lies slightly below the double
    // 0.65, so comparing it with a double constant would turn that row from high to medium.
    struct Chance {
        float p;
        const char* word;
    } chances[] = {{0.39f, "低"}, {0.40f, "中"}, {0.64f, "中"}, {0.65f, "高"}, {1.0f, "高"}, {0, "低"}};
    for (const Chance& c : chances) EXPECT_STREQ(caption_chance_word(c.p), c.word) << c.p;
    // A null comp marks an id without a subtitle. Ids 7 and 11 lie between ids that have one, so a
    // range check alone cannot decide it.
    struct Stage {
        int id;
        const char* comp;
    } stages[] = {{0, nullptr}, {3, "stage_3rd"}, {7, nullptr}, {11, nullptr}, {24, "stage_d51"}, {236, "stage_toch"},
                  {231, "stage_eoss"}, {237, nullptr}, {-1, nullptr}, {193, "stage_svtl"}};
    for (const Stage& s : stages) {
        const char* got = caption_stage_subtitle(s.id);
        if (s.comp) EXPECT_STREQ(got, s.comp) << s.id;
        else EXPECT_EQ(got, nullptr) << s.id;
    }
}

// The inputs build up from step to step: battle kind 6 wins although the damage and flow flag set
// before it still hold. Each text has exactly three line breaks, with a single line of text padded
// into the middle, so the block keeps its height.
TEST(CaptionTexts, MissionTextLastMatchingRowWins) {
    CaptionInputs in;
    EXPECT_STREQ(caption_mission_text(in, 0), "\n作戦目的：敵ベースのコアを破壊\n\n");
    in.plant_damage = 5;
    in.flow_flags = 0x80000000u;
    EXPECT_STREQ(caption_mission_text(in, 0), "作戦目的：敵ベースのコアを破壊\n評価時間外のため\n勲章獲得／クラス認定ミッションは対象外です\n");
    in.battle_kind = 6;
    EXPECT_STREQ(caption_mission_text(in, 0), "\n作戦目的：エーテルの確保\n\n");
    EXPECT_STREQ(caption_mission_text(in, 3), "作戦目的：エーテルの確保\n自機以外は、すべてＣＰＵとなります\n戦績は獲得できません\n");
    in.battle_kind = 2;
    EXPECT_STREQ(caption_mission_text(in, 6),
                 "攻撃陣営/防衛陣営に分かれる特殊戦です\n勲章獲得／クラス認定ミッションは対象外です\nクラスB5以上はクラス評価の対象外です\n");
    // Index 7 gives a null pointer, not an empty string, so a caller has to test the result before
    // using it.
    EXPECT_EQ(caption_mission_text(in, 7), nullptr);
}

// The subtitle's icons keep their order and only the ones that apply.
TEST(CaptionTexts, SubtitleIconsByTable) {
    // Mode 1 and bit 17 are near misses that must add no icon, and happenings add one only when
    // the count is 0.
    const struct {
        int32_t mode;
        uint32_t flags2;
        int32_t happenings;
        std::vector<uint32_t> icons;
    } cases[] = {
        {0, 0, 1, {}},
        {2, 0, 1, {CAPTION_ICON_MODE2}},
        {1, 1u << 18, 2, {CAPTION_ICON_FLAG18}},
        {0, 1u << 17, 0, {CAPTION_ICON_NO_HAPPENINGS}},
        {2, 1u << 18, 0, {CAPTION_ICON_MODE2, CAPTION_ICON_FLAG18, CAPTION_ICON_NO_HAPPENINGS}},
    };
    for (const auto& k : cases) {
        CaptionInputs in;
        in.rule_mode = k.mode;
        in.rule_flags2 = k.flags2;
        in.happenings = k.happenings;
        // Three slots are enough because the three conditions give at most one icon each; only the
        // first n are compared.
        uint32_t out[3] = {};
        const int n = caption_subtitle_icons(in, out);
        EXPECT_EQ(std::vector<uint32_t>(out, out + n), k.icons) << k.mode << " " << k.flags2 << " " << k.happenings;
    }
}

}  // namespace
