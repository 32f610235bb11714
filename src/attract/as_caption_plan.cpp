// The choice of the battle-intro captions and their texts.
#include "attract/as_caption_plan.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "score/score_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Turns one filled CaptionInputs into a CaptionPlan: the slots shown, the composition, texts and
// hold values of each, and the sound cues with their frames. caption_plan clears the plan and
// fills it slot by slot through show, text and add_cue, asking the small predicates first which
// flags close a feature. The remaining functions answer the wording for a kind, task, ticket or
// chance from the same inputs. No state is kept between calls, but play_type and event_code must
// be set before the event id functions are asked, as caption_read_inputs does while still filling
// the rest.
constexpr uint32_t kLayoutMission = 0x20044, kLayout = 0x20041;

struct Subtitle {
    const char* comp;
    // Both ends are inclusive. Pairs not written in a row are zero-filled, so without the {-1, -1}
    // end they would read as {0, 0} and match stage 0.
    int ranges[12][2];  // {first, last}; {-1, -1} ends
};
const Subtitle kSubtitles[] = {
    {"stage_3rd", {{3, 3}, {6, 6}, {8, 8}, {16, 16}, {43, 43}, {46, 46}, {90, 90}, {117, 117}, {174, 174}, {224, 224}, {-1, -1}}},
    {"stage_euro", {{4, 4}, {9, 9}, {17, 17}, {42, 42}, {64, 65}, {75, 75}, {116, 116}, {172, 172}, {-1, -1}}},
    {"stage_cany", {{5, 5}, {10, 10}, {-1, -1}}},
    {"stage_ruin", {{12, 13}, {18, 19}, {45, 45}, {47, 47}, {96, 96}, {167, 167}, {221, 222}, {234, 234}, {-1, -1}}},
    {"stage_valy", {{14, 15}, {20, 21}, {44, 44}, {76, 77}, {177, 177}, {-1, -1}}},
    {"stage_d51", {{22, 25}, {66, 67}, {94, 94}, {173, 173}, {214, 214}, {-1, -1}}},
    {"stage_harbor", {{26, 29}, {48, 48}, {72, 72}, {133, 133}, {166, 166}, {215, 215}, {-1, -1}}},
    {"stage_hill", {{30, 33}, {49, 49}, {73, 73}, {93, 93}, {97, 97}, {139, 139}, {141, 141}, {197, 197}, {-1, -1}}},
    {"stage_volcano", {{34, 37}, {51, 51}, {95, 95}, {120, 120}, {233, 233}, {-1, -1}}},
    {"stage_ice", {{38, 41}, {50, 50}, {74, 74}, {145, 145}, {198, 198}, {216, 216}, {225, 225}, {-1, -1}}},
    {"stage_arch", {{52, 55}, {68, 69}, {92, 92}, {137, 137}, {219, 219}, {-1, -1}}},
    {"stage_lake", {{56, 59}, {70, 71}, {91, 91}, {118, 118}, {143, 143}, {-1, -1}}},
    {"stage_flot", {{60, 63}, {88, 88}, {136, 136}, {168, 168}, {-1, -1}}},
    {"stage_rock", {{78, 81}, {86, 87}, {119, 119}, {142, 142}, {169, 169}, {-1, -1}}},
    {"stage_cave", {{82, 85}, {89, 89}, {134, 134}, {-1, -1}}},
    {"stage_toch", {{98, 103}, {135, 135}, {138, 138}, {179, 179}, {236, 236}, {-1, -1}}},
    {"stage_tmpl", {{104, 109}, {195, 195}, {218, 218}, {-1, -1}}},
    {"stage_urbn", {{110, 115}, {140, 140}, {165, 165}, {170, 170}, {178, 178}, {232, 232}, {-1, -1}}},
    {"stage_cost", {{121, 126}, {164, 164}, {199, 199}, {-1, -1}}},
    {"stage_vrtl", {{127, 132}, {144, 144}, {171, 171}, {200, 200}, {213, 213}, {223, 223}, {-1, -1}}},
    {"stage_snow", {{146, 151}, {176, 176}, {209, 209}, {217, 217}, {-1, -1}}},
    {"stage_grass", {{152, 157}, {175, 175}, {180, 180}, {196, 196}, {-1, -1}}},
    {"stage_rocket", {{158, 163}, {201, 201}, {210, 210}, {-1, -1}}},
    {"stage_nild", {{181, 185}, {220, 220}, {235, 235}, {-1, -1}}},
    {"stage_hngr", {{186, 191}, {211, 211}, {-1, -1}}},
    {"stage_svtl", {{192, 194}, {-1, -1}}},
    {"stage_ssnd", {{202, 204}, {212, 212}, {-1, -1}}},
    {"stage_eoss", {{205, 208}, {226, 231}, {-1, -1}}},
};

// The bits above the low twelve select the sort of event: code 0x2013 gives 2.
int sub_type(const CaptionInputs& in) { return in.event_code >> 12; }
bool flow_blocked(const CaptionInputs& in) { return (in.flow_flags & cflag::NET_ABORT) != 0; }
bool general_blocked(const CaptionInputs& in) {
    return flow_blocked(in) || (in.flow_flags & (cflag::PLAY_STOPPED | cflag::LATE_NIGHT)) ||
           (in.rule_flags & rflag::MOCK);
}
// A different set from general_blocked: the beginner group and bit 0x10 of flow_flags2 also lock,
// while NET_ABORT and PLAY_STOPPED are not looked at. NET_ABORT therefore has to be tested beside
// it.
bool flow_locked(const CaptionInputs& in) {
    return (in.flow_flags & (cflag::BEGINNER_GROUP | cflag::LATE_NIGHT)) || (in.rule_flags & rflag::MOCK) ||
           (in.flow_flags2 & 0x10u);
}
// A negative team asks whether either side has the raid; a team other than 0 or 1 answers false.
bool raid(const CaptionInputs& in, int team) {
    if (general_blocked(in)) return false;
    const bool t0 = (in.rule_flags & rflag::TEAM0) != 0, t1 = (in.rule_flags & rflag::TEAM1) != 0;
    return team < 0 ? (t0 || t1) : team == 0 ? t0 : team == 1 ? t1 : false;
}
bool task_present(const CaptionInputs& in, int t) { return in.tasks[t].condition != 0; }

// Cues are stored in the order of the calls, not by frame: a co-op level cue at 235 goes in before
// an ace cue at 90. A cue beyond the array is dropped silently.
void add_cue(CaptionPlan* p, int32_t cue, int32_t frames) {
    if (p->cue_count < int(sizeof p->cues / sizeof p->cues[0])) p->cues[p->cue_count++] = {cue, frames};
}
// Returns the slot so that the caller can add its texts and hold value. Slots 0 to 6 take the
// mission layout, the later ones the common layout.
CaptionShow& show(CaptionPlan* p, int c, const std::string& comp) {
    CaptionShow& s = p->caption[c];
    s.shown = true;
    s.layout = c <= 6 ? kLayoutMission : kLayout;
    s.comp = comp;
    return s;
}
// Texts past the tenth are dropped, so a caller that adds texts in pairs has to check the room
// itself.
void text(CaptionShow& s, const char* node, int kind, int line = 0) {
    if (s.text_count < 10) s.texts[s.text_count++] = {node, kind, line};
}
std::string dec(int n, const char* fmt = "%d") {
    char b[16];
    std::snprintf(b, sizeof b, fmt, n);
    return b;
}

// Title display T: the event's icon decides between the named title and "title_change".
void title_display(CaptionPlan* p, int c, const CaptionInputs& in, const char* comp) {
    if (in.event_has_title) text(show(p, c, "title_change"), "change_DM", 10);
    else text(show(p, c, comp), "event_title_DM", 8);
}

// The order of the tests is the priority: an event wins over co-op, co-op over the play type, and
// MOCK changes the composition in the event and co-op cases before it is tested alone. Kinds 0 to
// 6 agree with the cases of caption_mission_text; 7, 9, 11 and 12 have no text there.
void category(CaptionPlan* p, const CaptionInputs& in) {
    const bool ev = caption_event_id(in) != 0, coop = caption_coop(in), mogi = (in.rule_flags & rflag::MOCK) != 0;
    const char* comp;
    int kind;
    if (ev && mogi) comp = "event_mogisen", kind = 9;
    else if (ev) comp = "event_zenkoku", kind = 7;
    else if (coop && mogi) comp = "union_mogisen", kind = 11;
    else if (coop) comp = "union_zenkoku", kind = 12;
    else if (in.play_type == 5) comp = "clan", kind = 1;
    else if (in.flow_flags & cflag::BEGINNER_GROUP) comp = "syudan", kind = 2;
    else if (in.play_type == 3 || in.solo) comp = "kojin", kind = 3;
    else if (mogi) comp = "mogisen", kind = 4;
    else if (in.play_type == 4 && in.venue_group) comp = "tenpo", kind = 6;
    else if (in.play_type == 4) comp = "tennai", kind = 5;
    else comp = "zenkoku", kind = 0;
    text(show(p, 8, comp), "txt_DM", kind);
}

void bonus_banner(CaptionPlan* p, const CaptionInputs& in) {
    struct Slot {
        int which;
        const char* part;
    } slots[3];
    // Three slots are enough: bonus 4 stands alone, and of bonuses 2 and 3 just one can be taken,
    // depending on co-op.
    int n = 0;
    const bool coop = caption_coop(in);
    if (caption_bonus(in, 4, false)) {
        slots[n++] = {4, "_SB"};
    } else {
        if (caption_bonus(in, 0, false)) slots[n++] = {0, "_BC"};
        if (caption_bonus(in, 1, false)) slots[n++] = {1, "_DC"};
        if (coop && caption_bonus(in, 2, false)) slots[n++] = {2, "_UC"};
        else if (!coop && caption_bonus(in, 3, false)) slots[n++] = {3, "_CC"};
    }
    // The composition name is built from the parts in slot order: bonuses 0 and 3 outside co-op
    // give "in_BC_CC".
    std::string name = "in";
    for (int i = 0; i < n; ++i) name += slots[i].part;
    static const int32_t kFrames[3] = {130, 233, 335}, kCue[3] = {66127, 66126, 66125};
    for (int i = 0; i < n; ++i) {
        const int w = slots[i].which;
        // Frame and cue follow the position in the row, not the bonus, except that bonuses 4 and 2
        // have their own cues. Bonuses 0 and 2 in co-op give 66127 at 130 and 66719 at 233; a full
        // bonus adds 66888 a hundred frames after its own.
        add_cue(p, w == 4 ? 67237 : w == 2 ? 66719 : kCue[i], kFrames[i]);
        if (w != 4 && caption_bonus(in, w, true)) add_cue(p, 66888, kFrames[i] + 100);
    }
    CaptionShow& s = show(p, 14, name);
    // n is tested first because slots[0] is unset when no bonus was taken, for example with bonus
    // 2 alone outside co-op.
    if (n > 0 && slots[0].which == 4) {
        // No list (-1) and an empty one both show as "01"; 12 seeds are held to "10".
        const int count = in.seed_count < 1 ? 1 : std::min(in.seed_count, 10);
        s.hold = dec(count, "%02d");
        s.sb_node = true;
        return;
    }
    static const char* const kFull[4] = {"BC", "DC", "UC", "CC"}, *const kPart[4] = {"SPBC", "SPDC", "SPUC", "SPCC"};
    for (int i = 0; i < n; ++i) {
        const int w = slots[i].which;
        // Bonus 4 has returned by now, so w stays within the four names.
        s.nodes_shown[s.node_count++] = caption_bonus(in, w, true) ? kFull[w] : kPart[w];
    }
}

}  // namespace

// Answers 0 for no event. Play type 6 with code 0x1003 gives 4099, while 0x2003 gives 0. As the
// union id needs play type 7, the two ids are never both set.
int32_t caption_event_id(const CaptionInputs& in) {
    const int top = sub_type(in);
    return in.play_type == 6 && top != 2 && top != 5 ? in.event_code : 0;
}
int32_t caption_union_event_id(const CaptionInputs& in) {
    return in.play_type == 7 && sub_type(in) == 2 ? in.event_code : 0;
}
bool caption_coop(const CaptionInputs& in) { return in.play_type == 7 || in.battle_kind == kBattleKindCoop; }

CaptionLine caption_sortie_line(const CaptionInputs& in) {
    // Co-op goes before the battle kind, so a front-line battle of play type 7 still gets this
    // line.
    if (caption_coop(in)) return {0, 129};
    switch (in.battle_kind) {
    case kBattleKindFrontLine: return {1, in.own_team_defends ? 123 : 122};
    case kBattleKindSolo: return {0, 136};
    case kBattleKindTeamAether: return {1, 152};
    default: return {1, 118};
    }
}

// The full state needs both bits: rule_flags 0x110 has bonuses 0 and 1 present and neither full,
// and 0x20 alone counts as nothing. Bonus 4 has the same bit in both tables, so when present it is
// also full.
bool caption_bonus(const CaptionInputs& in, int which, bool full) {
    static const uint32_t kPresent[5] = {0x10, 0x100, 0x400, 0x40, 0x4000}, kFull[5] = {0x20, 0x200, 0x800, 0x80, 0x4000};
    if (which < 0 || which > 4) return false;
    // Bonus 3 has its own lock: a beginner group closes it, while PLAY_STOPPED alone does not.
    if (which == 3) {
        if (flow_blocked(in) || flow_locked(in)) return false;
    } else if (general_blocked(in)) {
        return false;
    }
    if (!(in.rule_flags & kPresent[which])) return false;
    return !full || (in.rule_flags & kFull[which]);
}

void caption_plan(const CaptionInputs& in, CaptionPlan* p) {
    *p = CaptionPlan();
    const bool m = in.mission_on;
    const int ev = caption_event_id(in);
    const bool coop = caption_coop(in);
    // A mission uses slots 0 to 6 in place of the title, category, event and CPU captions in slots
    // 7 to 10. The slots after them are decided separately.
    if (m) {
        add_cue(p, 65572, 15);
        CaptionShow& s = show(p, 0, "mission");
        text(s, "odai1_DM", 14);
        text(s, "s_fun_DM", 17);
        text(s, "s_byo_DM", 18);
        // The first task's text is added without a test, while the second and third get a slot
        // just when their condition is set.
        if (task_present(in, 1)) text(show(p, 1, "odai2"), "odai2_DM", 15);
        if (task_present(in, 2)) text(show(p, 2, "odai3"), "odai3_DM", 16);
        static const char* const kBadge[3] = {"badge_odai1", "badge_odai2", "badge_odai3"};
        for (int t = 0; t < 3; ++t)
            if (task_present(in, t)) show(p, 3 + t, kBadge[t]).hold = dec(in.tasks[t].badges);
        // Keeps two digits: a counter of 105 shows "05".
        show(p, 6, "10badge").hold = dec(in.badge_counter % 100, "%02d");
    } else {
        if (coop) {
            if (caption_union_event_id(in) != 0 && in.union_event_has_title) title_display(p, 7, in, "union_title");
            else show(p, 7, "union_title_default");
        }
        category(p, in);
        if (ev != 0) title_display(p, 9, in, "title");
        if ((in.play_type == 3 || in.solo || in.play_type == 4 || in.play_type == 5) && in.cpu_setting_zero) show(p, 10, "nocpu");
    }
    if (const char* sub = caption_stage_subtitle(in.stage_id)) {
        CaptionShow& s = show(p, 11, sub);
        s.looped = true;
        text(s, "sub_title_DM", 13);
    }
    // Counts the tickets that give a text, so the line numbers below run over those and are not
    // indices into in.ticket. With play type 1 outside co-op, types 5, 2, 5 make two lines.
    int lines = 0;
    for (int i = 0; i < in.tickets && i < 8 && lines < CAPTION_TICKETS; ++i)
        if (!caption_ticket_line(in, in.ticket[i]).empty()) ++lines;
    if (lines > 0) {
        CaptionShow& s = show(p, 12, "boost_ticket");
        for (int i = 1; i <= lines; ++i) text(s, nullptr, -1, i);
        s.range = dec(lines);
    }
    if (in.happenings > 0) {
        const int n = std::min(in.happenings, CAPTION_HAPPENINGS);
        CaptionShow& s = show(p, 13, "hap_info");
        s.hold = dec(n);
        static const char* const kName[5] = {"hap01_DM", "hap02_DM", "hap03_DM", "hap04_DM", "hap05_DM"};
        static const char* const kChance[5] = {"hap01_3_DM", "hap02_3_DM", "hap03_3_DM", "hap04_3_DM", "hap05_3_DM"};
        // Each happening takes two texts, kinds 19 to 23 for the name and 24 to 28 for the chance.
        // The room test keeps the pairs whole and also holds i to 5, the length of both name
        // tables.
        for (int i = 1; i <= n && s.text_count + 2 <= 10; ++i) {
            text(s, kName[i - 1], 18 + i);
            text(s, kChance[i - 1], 23 + i);
        }
    }
    const bool sb = caption_bonus(in, 4, false);
    // An event battle shows no bonus banner; it can show the raid caption instead.
    if (ev == 0 && (sb || caption_bonus(in, 0, false) || caption_bonus(in, 1, false) || caption_bonus(in, 2, false) ||
                    caption_bonus(in, 3, false)))
        bonus_banner(p, in);
    if (ev != 0 && raid(in, -1)) {
        // When both sides have the raid flag, the own side's decides, giving the chance caption.
        const bool chance = raid(in, in.own_team);
        show(p, 15, chance ? "raid_chance" : "raid_alert");
        add_cue(p, chance ? 66009 : 66010, 120);
    }
    if (in.battle_kind == kBattleKindFrontLine) {
        show(p, 16, in.own_team_defends ? "kobo_def" : "kobo_atk");
        add_cue(p, in.own_team_defends ? 66312 : 66313, 120);
    }
    if (coop) {
        const bool change = in.play_type == 7 && sub_type(in) == 2;
        static const char* const kLevel[3] = {"union_LV_normal", "union_LV_hard", "union_LV_veryhard"};
        static const int32_t kCue[3] = {66616, 66615, 66617};
        // Levels below 0 count as 0 and those above 3 as 3, the level with two compositions.
        const int lv = std::clamp(in.union_level, 0, 3);
        if (lv < 3) {
            show(p, 17, kLevel[lv]);
            add_cue(p, kCue[lv], 235);
        } else {
            show(p, 17, change ? "union_LV_superhard_change" : "union_LV_superhard");
            add_cue(p, change ? 67107 : 67080, 235);
        }
    }
    if (in.play_type == 7 && sub_type(in) == 2 && !(in.rule_flags & rflag::MOCK) && in.interceptions != 0)
        text(show(p, 18, "geigekinum"), "geigekinum_before_DM", 29);
    if (in.ace_mode == 1 || in.ace_mode == 2) {
        show(p, 19, in.ace_mode == 1 ? "adace_battle" : "adace_battle2");
        add_cue(p, 67234, 90);
    }
    if (!m && (in.play_type == 1 || in.play_type == 2) && sub_type(in) == 5) {
        show(p, 20, "rush_challenge");
        add_cue(p, 67248, 95);
    }
    if (ev == 0 && sb) {
        // The floor is 5 here, unlike the 1 in bonus_banner: 3 seeds give "sb_box_ef05". The cue
        // moves 28 frames per box, so 7 seeds play it at 28 * 7 + 240 = 436.
        const int v = in.seed_count < 0 ? 5 : std::clamp(in.seed_count, 5, 10);
        show(p, 21, dec(v, "sb_box_ef%02d"));
        add_cue(p, 67246, 28 * v + 240);
    }
    // Shown in every plan, with or without a mission.
    text(show(p, 22, "bgm_info"), "bgm_DM", 30);
}

// Empty when there is no mission, no task or a condition above 25.
std::string caption_task_text(uint8_t mission_id, const CaptionTask& t) {
    if (mission_id == 0 || t.condition == 0 || t.condition > 25) return {};
    const char* form = mission_kind_text(t.condition);
    // Returned as it stands, without the parameter. The other forms go through snprintf with one
    // int, so they may hold no other conversion; the result is cut at 95 bytes.
    if (t.condition == 24) return form;
    char b[96];
    std::snprintf(b, sizeof b, form, int(t.param));
    return b;
}

// The texts are literals, so the caller frees nothing. Each holds three line breaks, with empty
// lines filling up the shorter ones; keep that count when changing a text.
const char* caption_mission_text(const CaptionInputs& in, int kind) {
    const int bk = in.battle_kind;
    const bool aether = is_aether_battle_kind(bk);
    switch (kind) {
    case 0: {
        // Each later test overwrites the earlier choice, so the order is the priority: aether,
        // front line, late night, bit 0x10, plant damage, then this default.
        const char* t = "\n作戦目的：敵ベースのコアを破壊\n\n";
        if (in.plant_damage != 0) t = "作戦目的：敵ベースのコアを破壊\nプラント占拠数に応じてコアダメージが発生します\n\n";
        if (in.flow_flags2 & 0x10u) t = "作戦目的：敵ベースのコアを破壊\n評価時間外のため\nクラス認定ミッションは対象外です\n";
        if (in.flow_flags & cflag::LATE_NIGHT)
            t = "作戦目的：敵ベースのコアを破壊\n評価時間外のため\n勲章獲得／クラス認定ミッションは対象外です\n";
        if (bk == kBattleKindFrontLine) t = "\n攻撃陣営/防衛陣営に分かれる特殊戦です\n\n";
        if (aether) t = "\n作戦目的：エーテルの確保\n\n";
        return t;
    }
    case 1: {
        const char* t = "作戦目的：敵ベースのコアを破壊\n勲章獲得／クラス認定ミッションは対象外です\n\n";
        if (in.plant_damage != 0)
            t = "作戦目的：敵ベースのコアを破壊\nプラント占拠数に応じてコアダメージが発生します\n勲章獲得／クラス認定ミッションは対象外です\n";
        if (bk == kBattleKindFrontLine) t = "攻撃陣営/防衛陣営に分かれる特殊戦です\n勲章獲得／クラス認定ミッションは対象外です\n\n";
        if (aether) t = "作戦目的：エーテルの確保\n勲章獲得／クラス認定ミッションは対象外です\n\n";
        return t;
    }
    case 2:
        if (aether) return "作戦目的：エーテルの確保\n敵軍は、すべてＣＰＵとなります\n勲章獲得／クラス認定ミッションは対象外です\n";
        return bk == kBattleKindFrontLine ? "攻撃陣営/防衛陣営に分かれる特殊戦です\n敵軍は、すべてＣＰＵとなります\n勲章獲得／クラス認定ミッションは対象外です\n"
                       : "作戦目的：敵ベースのコアを破壊\n敵軍は、すべてＣＰＵとなります\n勲章獲得／クラス認定ミッションは対象外です\n";
    case 3:
        if (aether) return "作戦目的：エーテルの確保\n自機以外は、すべてＣＰＵとなります\n戦績は獲得できません\n";
        return bk == kBattleKindFrontLine ? "攻撃陣営/防衛陣営に分かれる特殊戦です\n自機以外は、すべてＣＰＵとなります\n戦績は獲得できません\n"
                       : "作戦目的：敵ベースのコアを破壊\n自機以外は、すべてＣＰＵとなります\n戦績は獲得できません\n";
    case 4:
        if (aether) return "作戦目的：エーテルの確保\nＧＰの消費は緩やかになります\n勲章獲得／クラス認定ミッションは対象外です\n";
        return bk == kBattleKindFrontLine ? "攻撃陣営/防衛陣営に分かれる特殊戦です\nＧＰの消費は緩やかになります\n勲章獲得／クラス認定ミッションは対象外です\n"
                       : "作戦目的：敵ベースのコアを破壊\nＧＰの消費は緩やかになります\n勲章獲得／クラス認定ミッションは対象外です\n";
    case 5:
    case 6:
        if (aether) return "作戦目的：エーテルの確保\n勲章獲得／クラス認定ミッションは対象外です\nクラスB5以上はクラス評価の対象外です\n";
        return bk == kBattleKindFrontLine ? "攻撃陣営/防衛陣営に分かれる特殊戦です\n勲章獲得／クラス認定ミッションは対象外です\nクラスB5以上はクラス評価の対象外です\n"
                       : "作戦目的：敵ベースのコアを破壊\n勲章獲得／クラス認定ミッションは対象外です\nクラスB5以上はクラス評価の対象外です\n";
    default: return nullptr;
    }
}

// The first range that holds the id wins. Null means no subtitle caption, as for ids 7 and 11,
// which no row lists.
const char* caption_stage_subtitle(int id) {
    if (id < 0 || id > 236) return nullptr;
    for (const Subtitle& s : kSubtitles)
        for (const auto& r : s.ranges) {
            // Needed before the comparison, since the pairs after the end mark are zero-filled.
            if (r[0] < 0) break;
            if (id >= r[0] && id <= r[1]) return s.comp;
        }
    return nullptr;
}

// Writes up to three icons without gaps and returns their count; entries of out past it are left
// untouched.
int caption_subtitle_icons(const CaptionInputs& in, uint32_t out[3]) {
    int n = 0;
    if (in.rule_mode == 2) out[n++] = CAPTION_ICON_MODE2;
    if (in.rule_flags2 & (1u << 18)) out[n++] = CAPTION_ICON_FLAG18;
    if (in.happenings <= 0) out[n++] = CAPTION_ICON_NO_HAPPENINGS;
    return n;
}

const char* caption_chance_word(float probability) {
    // Rounding comes before the limits, so 0.396 becomes 40 and already reads as the middle word,
    // while 0.394 stays at the low one.
    const double pct = std::round(double(probability) * 100.0);  // half away from zero
    return pct < 40 ? "低" : pct < 65 ? "中" : "高";
}

std::string caption_ticket_line(const CaptionInputs& in, const CaptionTicket& t) {
    const bool coop = caption_coop(in);
    // Types 2 and 3 count in co-op, the others in play types 1 and 2. A ticket that does not count
    // gives an empty string, which caption_plan relies on when counting lines.
    const bool counts = (t.type == 2 || t.type == 3) ? coop : (in.play_type == 1 || in.play_type == 2);
    if (!counts) return {};
    char name[65] = {};
    // The precision stops the read at the end of the field, so a name that fills it without a
    // terminator is still handled.
    std::snprintf(name, sizeof name, "%.*s", int(sizeof t.name), t.name);
    char b[160];
    // Type 5 prints the amount as a number of items. For the others it is a percentage on top of
    // the normal 100: 50 gives (50 + 100) * 0.01, shown as 1.50.
    if (t.type == 5) std::snprintf(b, sizeof b, "%s＋%d個", name, int(t.amount));
    else std::snprintf(b, sizeof b, "%s×%.2f倍", name, (double(t.amount) + 100.0) * 0.01);
    return b;
}
