// The mode-select node callbacks: which sprites and texts a node draws for its user value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/file.h"
#include "core/gameflow.h"
#include "core/genparam.h"
#include "core/strtbl.h"
#include "customize/cstm_table.h"
#include "ui2d/txt.h"
#include "score/event_sched.h"
#include "score/score_imports.h"
#include "screens/modeselect/ms_callbacks.h"
#include "screens/modeselect/ms_indicators.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "stage/scene.h"
#include "support/scoped_imports.h"
#include "render/spr.h"
#include "render/spr_queue.h"

namespace {

// One text draw as the hook received it. The params are copied by value, so font, colour and
// spacing can still be checked after the node built in run() is gone.
struct Text {
    std::string text;
    AetNodeParams params;
    float x, y;
};
// Cleared by SetUp but not by run(): a test that runs several callbacks either counts the sum or
// clears this between them. Two weapon names in a row, for example, leave two entries.
std::vector<Text> g_texts;

// Stands in for the text printer while a fixture test runs. It is a plain function with no object
// to write to, so the result goes to the global list; the string is copied, so it need not outlive
// the callback.
bool capture_text(const AetNodeParams* p, const char* text, const SprDraw* at) {
    g_texts.push_back({text, *p, at->pos[0], at->pos[1]});
    return true;
}

// A queued sprite cut down to what the tests compare: which one, where, and with which flags.
struct Drawn {
    uint32_t id;
    float x, y;
    uint32_t flags;
};

// An event record in gen_param's first event slot for one test.
class EventSlot {
public:
    // Takes the array by reference with its exact size, so a buffer of another length does not
    // compile. The old bytes are saved before the overwrite; the object has to live until the last
    // callback that looks the event up.
    explicit EventSlot(const uint8_t (&raw)[888]) {
        std::memcpy(saved_, gen_param_live() + GP_EVENT_OFS, sizeof saved_);
        std::memcpy(gen_param_live() + GP_EVENT_OFS, raw, sizeof saved_);
    }
    // Runs on a failed ASSERT too, since that returns from the test body, so the record does not
    // leak into the next test.
    ~EventSlot() { std::memcpy(gen_param_live() + GP_EVENT_OFS, saved_, sizeof saved_); }

private:
    uint8_t saved_[888];
};

// The callbacks read global state: the live gen_param rules, the scene table, the game flow and
// the text hook. The fixture sets these up around each test, and run() plays one node against
// them.
class MsCallbacks : public ::testing::Test {
protected:
    void SetUp() override {
        g_texts.clear();
        spr_queue_clear();
        aet_set_text_draw(capture_text);
        // The rules are gen_param's templates, the stage names the scene table's rows.
        std::memcpy(saved_rules, gen_param_live() + GP_RULE_OFS, sizeof saved_rules);
        // Zeroed so that a rule byte a test does not set reads as 0. Rule 6 in the rule kind test
        // counts on this to draw nothing.
        std::memset(gen_param_live() + GP_RULE_OFS, 0, sizeof saved_rules);
        // Rows 0 to 41, so the ids 40 and 41 used by the rules are the last two in the table.
        std::vector<ScnRow> rows(42);
        // Row 0 needs a name of its own: a stage byte left at 0 selects it, and the "?" shows that
        // it was reached.
        rows[0].name = "?";
        rows[40].name = "廃墟都市";
        rows[41].name = "雪原";
        rows[41].subtitle = "（夜）";
        scn_table_set(rows);
        game_flow_reset();
    }
    // The hook goes first, then the saved rules come back. The scene table is left empty rather
    // than put back to earlier rows.
    void TearDown() override {
        aet_set_text_draw(nullptr);
        std::memcpy(gen_param_live() + GP_RULE_OFS, saved_rules, sizeof saved_rules);
        scn_table_set({});
        game_flow_reset();
        spr_queue_clear();
    }
    // Runs a callback as the layout does for a node placed at (100, 50), font 3, size 12.
    std::vector<Drawn> run(AetNodeDraw cb, uintptr_t user, uint32_t align = 0) {
        // Empties the sprite queue so the result holds this call's sprites alone. The texts in
        // g_texts stay.
        spr_queue_clear();
        AetNode n{};
        n.draw_cb = cb;
        n.user = user;
        n.params.font = 3;
        n.params.size = 12.0f;
        // A colour that none of the callbacks' own styles checked here use, so finding it in a
        // captured text proves the node's style was kept.
        n.params.color = 0xff112233u;
        n.params.align = align;
        SprDraw r;
        spr_draw_init(&r);
        // The node's own sprite. It is in none of the expected lists, so a callback that let it
        // through would fail its case.
        r.sprite_id = 0x50001;
        r.pos[0] = 100.0f;
        r.pos[1] = 50.0f;
        r.scale[0] = r.scale[1] = 1.0f;
        r.color = 0xffffffffu;
        aet_node_submit(&n, &r);
        std::vector<Drawn> out;
        // Goes through the lists in order and each list from its first entry. Tests compare whole
        // vectors, so this order is part of what they check.
        for (int list = 0; list < SPR_LISTS; ++list)
            for (int i = 0; i < spr_queue_count(false, list); ++i) {
                const SprDraw* d = spr_queue_node(false, list, i, nullptr);
                // The top byte of the colour is the alpha; an entry with alpha 0 would be
                // invisible and does not count as drawn.
                if (d && (d->color >> 24) != 0) out.push_back({d->sprite_id, d->pos[0], d->pos[1], d->flags});
            }
        return out;
    }
    // Keeps order and duplicates: the seconds display "00" has to come out as the same sprite
    // twice.
    static std::vector<uint32_t> ids(const std::vector<Drawn>& d) {
        std::vector<uint32_t> v;
        for (const Drawn& x : d) v.push_back(x.id);
        return v;
    }
    // Start of rule r's record in the live block, with no range check, so r has to be a valid
    // index. rule(2)[5] is byte 5 of the third record.
    static uint8_t* rule(int r) { return gen_param_live() + GP_RULE_OFS + GP_RULE_SIZE * size_t(r); }
    // The width the printer gives a text in the node's style (font 3, size 12).
    static float printed_width(const char* text) {
        // Reset and size come before the measuring, because the width depends on the printer's
        // current font and size. They have to match the font and size run() gives its node.
        txt_reset(3);
        txt_set_size(12.0f, 12.0f);
        int32_t r[4] = {};
        txt_measure(r, text);
        return float(r[2] - r[0]);
    }
    uint8_t saved_rules[GP_RULE_COUNT * GP_RULE_SIZE];
};

// User values are packed in several ways: plain numbers, bit masks, or a value in the low 16 bits
// with a flag in bit 16. Out-of-range values either clamp or draw nothing, depending on the
// callback.
TEST_F(MsCallbacks, SpritesByUserValue) {
    struct Case {
        const char* what;
        AetNodeDraw cb;
        uintptr_t user;
        std::vector<uint32_t> sprites;
    };
    // Widened with its sign, so all upper bits are set. The friend case cuts it to 0xFFFD before
    // adding bit 16, giving 0x1FFFD; otherwise the flag could not be told from the sign bits.
    const uintptr_t minus3 = uintptr_t(intptr_t(-3));
    // Digit sprites run from 0x500e8 for 0 to 0x500f1 for 9. Seconds come in as frames, 60 to the
    // second, and the last digit is drawn first: 605 / 60 is 10, so 0x500e8 and then 0x500e9. The
    // mask 0x4091 has bits 0, 4, 7 and 14 set and gives four badges.
    const Case cases[] = {
        {"rotation on", aet_cb_rotation_icon, 1, {0x200d2}},
        {"rotation off", aet_cb_rotation_icon, 0, {}},
        {"clan rotation", aet_cb_clan_rotation_icon, 2, {0x200d3}},
        {"no requests", aet_cb_no_request_icon, 1, {0x200d0}},
        {"no orders", aet_cb_no_orders_icon, 1, {0x200d1}},
        {"no orders off", aet_cb_no_orders_icon, 0, {}},
        {"digit 3", aet_cb_digit, 3, {0x500eb}},
        {"digit 10 draws nothing", aet_cb_digit, 10, {}},
        {"difficulty 0", aet_cb_difficulty, 0, {0x5000e}},
        {"difficulty above 3", aet_cb_difficulty, 9, {0x50010}},
        {"level 0 draws nothing", aet_cb_level_sprite, 0, {}},
        {"level 2", aet_cb_level_sprite, 2, {0x50193}},
        {"level clamped to 4", aet_cb_level_sprite, 40, {0x50199}},
        {"loadout clamped", aet_cb_loadout_icon, 7, {0x50046}},
        {"friend loadout", aet_cb_friend_loadout_icon, 1, {0x500e5}},
        {"friend loadout flagged", aet_cb_friend_loadout_icon, 2 | 1u << 16, {0x5011f}},
        {"friend info 0", aet_cb_friend_info_icon, 0, {}},
        {"friend info 7", aet_cb_friend_info_icon, 7, {0x5002f}},
        {"friend info 8", aet_cb_friend_info_icon, 8, {}},
        {"condition 6", aet_cb_condition_icon, 6, {0x500f2}},
        {"condition 5", aet_cb_condition_icon, 5, {0x500f3}},
        {"condition -2", aet_cb_condition_icon, uintptr_t(intptr_t(-2)), {0x500f4}},
        {"condition -3", aet_cb_condition_icon, minus3, {0x500f5}},
        {"friend condition -3 flagged", aet_cb_friend_condition_icon, (minus3 & 0xFFFF) | 1u << 16, {0x50109}},
        {"friend condition 3", aet_cb_friend_condition_icon, 3, {0x500f8}},
        {"national badges", aet_cb_badges_zen1, 0x4091, {0x50091, 0x5008b, 0x5008f, 0x5008e}},
        {"second badges skip national bits", aet_cb_badges_zen2, 0x0011, {}},
        {"event badges", aet_cb_badges_event, 0xFFFF, {0x50091, 0x5008e}},
        {"co-op badges", aet_cb_badges_coop, 0x1048, {0x50091, 0x5008b, 0x50092}},
        {"seconds 10", aet_cb_seconds, 605, {0x500e8, 0x500e9}},
        {"seconds below 0", aet_cb_seconds, uintptr_t(intptr_t(-60)), {0x500e8, 0x500e8}},
        {"seconds clamped to 99", aet_cb_seconds, 60 * 500, {0x500f1, 0x500f1}},
    };
    for (const Case& c : cases) EXPECT_EQ(ids(run(c.cb, c.user)), c.sprites) << c.what;
}

TEST_F(MsCallbacks, BadgesStackDownAndSecondsRightToLeft) {
    // 0x0091 has bits 0, 4 and 7 set: three badges at y 50, 62 and 74. The gaps between the bits
    // leave no gaps in the stack.
    const std::vector<Drawn> b = run(aet_cb_badges_zen1, 0x0091);
    ASSERT_EQ(b.size(), 3u);
    for (size_t i = 0; i < b.size(); ++i) {
        EXPECT_FLOAT_EQ(b[i].x, 100.0f);
        EXPECT_FLOAT_EQ(b[i].y, 50.0f + 12.0f * float(i));
    }
    // "42": the last digit at the node, the first 33 units to its left.
    const std::vector<Drawn> s = run(aet_cb_seconds, 42 * 60 + 59);
    // 42 * 60 + 59 frames is one frame short of 43 seconds; the part second is dropped, not
    // rounded up.
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].id, 0x500eau);
    EXPECT_FLOAT_EQ(s[0].x, 100.0f);
    EXPECT_EQ(s[1].id, 0x500ecu);
    EXPECT_FLOAT_EQ(s[1].x, 67.0f);
}

TEST_F(MsCallbacks, RuleKindIconByRule) {
    rule(1)[23] = 2;
    rule(2)[23] = 3;
    rule(3)[23] = 5;
    rule(4)[23] = 1;
    // Byte 4 is the rule's first stage id. Rule 4 is recognised through it together with byte 23.
    rule(4)[4] = 192;  // a squad stage
    bytes::put_u16le(rule(5) + 32, 1);  // conquest
    struct Case {
        intptr_t rule;
        std::vector<uint32_t> sprites;
    };
    // Rule 5 has byte 23 at 0 and gets its icon from the 16-bit value at byte 32. Rule 6 is all
    // zeros, and -1 and 16 check indices that must not produce an icon.
    const Case cases[] = {{1, {0x50080}}, {2, {0x50089}}, {3, {0x50083}}, {4, {0x50085}},
                          {5, {0x50072}}, {6, {}},        {-1, {}},       {16, {}}};
    for (const Case& c : cases) EXPECT_EQ(ids(run(aet_cb_rule_kind_icon, uintptr_t(c.rule))), c.sprites) << c.rule;
}

TEST_F(MsCallbacks, TextsByUserValue) {
    // Bytes 4 to 7 hold the rule's four stage entries. Byte 7 stays 0 here, which the clamped
    // entry case relies on: entry 9 becomes 3, reads byte 7 and names row 0.
    rule(2)[4] = 40;
    rule(2)[5] = 41;
    rule(2)[6] = 237;
    // The first member says whether the value counts. The unset one carries a 7 so that printing
    // it by mistake would show.
    const MsOptInt set{1, 42}, unset{0, 7};
    // Days count from 0: January has 31, so day 59 is 28 days after 1 February, the 29th in a leap
    // year.
    const MsDayDate leap{1, 59, 5}, first{1, 0, 1}, none{0, 10, 0};
    const MsEventTitle title_text{0, 0x120073, "夏祭り"};
    struct Case {
        const char* what;
        AetNodeDraw cb;
        uintptr_t user;
        const char* text;  // null: nothing drawn
    };
    // Some user values are pointers to the locals above, which outlive the loop. Hours are packed
    // as HHMM, opening in the low half and closing in the high half: 2330 and 100 print as 23:30
    // and 25:00, since the closing time falls on the next day. The -5 is cast through uint32_t, so
    // on a 64-bit build its upper half is zero and the low 32 bits carry the sign.
    const Case cases[] = {
        {"cpu auto", aet_cb_cpu_strength, 0, "AUTO"},
        {"cpu strong", aet_cb_cpu_strength, 3, "強"},
        {"cpu off", aet_cb_cpu_strength, 4, "OFF"},
        {"cpu unknown", aet_cb_cpu_strength, 5, nullptr},
        {"signed -5", aet_cb_signed_int, uintptr_t(uint32_t(-5)), "－5"},
        {"signed 12", aet_cb_signed_int, 12, "12"},
        {"opt set", aet_cb_opt_int, uintptr_t(&set), "42"},
        {"opt unset", aet_cb_opt_int, uintptr_t(&unset), "－"},
        {"day 59 of 2016", aet_cb_day_date, uintptr_t(&leap), "02/29 3rd"},
        {"day 0", aet_cb_day_date, uintptr_t(&first), "01/01 2nd"},
        {"day unset", aet_cb_day_date, uintptr_t(&none), "－"},
        {"hours past midnight", aet_cb_hours_text, 2330u | 100u << 16, "開催時間：23:30〜25:00"},
        {"attack rule clamped", aet_cb_attack_rule_text, 9, ms_attack_rule_text(2)},
        {"co-op rule clamped", aet_cb_coop_rule_text, 9, ms_coop_rule_text(3)},
        {"stage name", aet_cb_stage_name, ms_stage_value(2, 0), "廃墟都市"},
        {"stage name full", aet_cb_stage_name_full, ms_stage_value(2, 1), "雪原（夜）"},
        {"entry clamped to 3", aet_cb_stage_name, ms_stage_value(2, 9), "?"},  // byte 7: stage 0
        {"no stage id", aet_cb_stage_name, ms_stage_value(2, 2), nullptr},
        {"no rule", aet_cb_stage_name, ms_stage_value(0x8002, 0), nullptr},
        {"rule out of range", aet_cb_stage_name, ms_stage_value(20, 0), nullptr},
        {"title as text", aet_cb_event_title, uintptr_t(&title_text), "夏祭り"},
        {"part name of no item", aet_cb_part_name, 0, "-"},
    };
    for (const Case& c : cases) {
        g_texts.clear();
        run(c.cb, c.user);
        // Handled before the comparison below, which cannot take a null string.
        if (!c.text) {
            EXPECT_TRUE(g_texts.empty()) << c.what;
            continue;
        }
        // An ASSERT, because the next lines index the first entry.
        ASSERT_EQ(g_texts.size(), 1u) << c.what;
        EXPECT_EQ(g_texts[0].text, c.text) << c.what;
        EXPECT_EQ(g_texts[0].params.font, 3) << c.what;  // the node's own font
    }
}

TEST_F(MsCallbacks, OwnTextStyles) {
    // The balloon and the rush windows bring their own styles; a weapon name is green
    // unless flagged plain.
    run(aet_cb_balloon_text, 7);
    ASSERT_EQ(g_texts.size(), 1u);
    EXPECT_EQ(g_texts[0].text, "演習バトルを選択してください。");
    // The node asks for font 3 and size 12, so 10 and 13 can only come from the callback.
    EXPECT_EQ(g_texts[0].params.font, 10);
    EXPECT_FLOAT_EQ(g_texts[0].params.size, 13.0f);
    EXPECT_EQ(g_texts[0].params.color, 0xff000000u);

    g_texts.clear();
    run(aet_cb_weapon_name, 0);
    run(aet_cb_weapon_name, 1u << 16);
    ASSERT_EQ(g_texts.size(), 2u);
    EXPECT_EQ(g_texts[0].text, "-");
    EXPECT_EQ(g_texts[0].params.color, 0xff007f07u);
    // Bit 16 set means plain: the node's own colour from run() comes through.
    EXPECT_EQ(g_texts[1].params.color, 0xff112233u);

    uint8_t raw[888] = {};
    EventRecord e;
    e.id = 0x5003;
    // Times are packed with the hour in the high byte and the minute in the low one, so 13 << 8 |
    // 30 is 13:30.
    e.windows[0][0] = 12 << 8, e.windows[0][1] = 13 << 8 | 30;
    e.windows[2][0] = 1 << 8 | 5, e.windows[2][1] = 2 << 8;  // past midnight; window 2 unset
    event_record_write(e, raw, sizeof raw);
    const EventSlot slot(raw);
    g_texts.clear();
    run(aet_cb_rush_window_names, 0x5003);
    run(aet_cb_rush_window_hours, 0x5003);
    run(aet_cb_rush_window_hours, 0x1003);  // not a rush event
    // Three runs but two texts: the last id must add nothing, not even an empty string.
    ASSERT_EQ(g_texts.size(), 2u);
    // The unset middle window is skipped without renumbering, so the third keeps its name. Every
    // line ends in a newline, the last one included.
    EXPECT_EQ(g_texts[0].text, "1st\n3rd\n");
    EXPECT_EQ(g_texts[1].text, "12:00〜13:30\n25:05〜26:00\n");
    EXPECT_EQ(g_texts[1].params.font, 10);
    // run() passed alignment 0, so this value is the callback's own.
    EXPECT_EQ(g_texts[1].params.align, 8u);
    EXPECT_FLOAT_EQ(g_texts[1].params.spacing_y, 4.0f);
    EXPECT_EQ(g_texts[1].params.color, 0xffffffffu);
}

TEST_F(MsCallbacks, SubtitleIconsFollowTheTextAndStayCentred) {
    rule(3)[4] = 41;
    rule(3)[30] = 1;                     // rotates
    bytes::put_u32le(rule(3), 0x40);     // no requested weapons, no special orders
    rule(4)[4] = 41;
    bytes::put_u32le(rule(4), 0x80);     // special orders only: no icon
    // The icons are as wide as their sprites (none loaded here: no width), the text as the
    // printer measures it.
    const uint32_t icons[3] = {0x200d3, 0x200d0, 0x200d1};
    // The width is held at 0 or more, so a sprite that is not loaded cannot pull the sum below
    // zero.
    float icons_w = 0.0f;
    for (uint32_t id : icons) icons_w += float(std::max(0, spr_get_width(id)));
    const float text_w = printed_width("（夜）");
    {
        // Alignment 0x1 makes the node centred; the left version further down runs with 0.
        const std::vector<Drawn> d = run(aet_cb_stage_sub_icons, ms_stage_value(3, 0), 0x1);
        ASSERT_EQ(ids(d), (std::vector<uint32_t>{0x200d3, 0x200d0, 0x200d1}));
        ASSERT_EQ(g_texts.size(), 1u);
        EXPECT_FLOAT_EQ(g_texts[0].x, 100.0f - icons_w * 0.5f);  // centred text moved left by half the icons
        // The centred text ends at its half width right of it; the icons follow in order.
        float x = g_texts[0].x + text_w * 0.5f;
        for (size_t i = 0; i < d.size(); ++i) {
            EXPECT_FLOAT_EQ(d[i].x, x) << i;
            // Each icon starts where the one before it ended, with no space between.
            x += float(std::max(0, spr_get_width(icons[i])));
        }
    }
    g_texts.clear();
    {
        const std::vector<Drawn> d = run(aet_cb_stage_sub_icons_left, ms_stage_value(3, 0));
        ASSERT_EQ(d.size(), 3u);
        ASSERT_EQ(g_texts.size(), 1u);
        // Left-aligned text stays on the node; the icons just start at its right end and nothing
        // shifts to make room.
        EXPECT_FLOAT_EQ(g_texts[0].x, 100.0f);
        EXPECT_FLOAT_EQ(d[0].x, 100.0f + text_w);
    }
    g_texts.clear();
    // Without icons the subtitle is still printed, as the single text checked next shows.
    EXPECT_TRUE(run(aet_cb_stage_sub_icons_left, ms_stage_value(4, 0)).empty());
    EXPECT_EQ(g_texts.size(), 1u);
    g_texts.clear();
    // 0x8000 in the rule half means no rule, so neither icons nor text may appear.
    EXPECT_TRUE(run(aet_cb_stage_sub_icons, ms_stage_value(0x8000, 0)).empty());
    EXPECT_TRUE(g_texts.empty());
}

// The event's record from gen_param, its state from the schedule at the score clock's time,
// the player's class (none here: class 0) against the record's minimum.
TEST_F(MsCallbacks, EventInfoTextFromTheRecordAndItsState) {
    uint8_t raw[888] = {};
    EventRecord e;
    e.id = 0x1002;
    e.min_class = 13;  // B2
    e.open_time = 19 << 8, e.close_time = 1 << 8;
    // The number is noon on that day counted as if it were UTC; taking off 32400 seconds, nine
    // hours, turns game time into the UTC the clock hands out.
    e.start = 1797854400 - 32400;  // Mon 21 Dec 2026 12:00, game time
    // One day long, so the announced text runs from the 21st to the 22nd.
    e.end = e.start + 86400;
    event_record_write(e, raw, sizeof raw);
    const EventSlot slot(raw);
    ScopedImports<ScoreImports> clock(score_imports());
    // Static so that the lambda can read it without a capture; the loop moves the clock by
    // assigning to it.
    static int64_t now = 0;
    clock->now_utc = [](int64_t* out) {
        *out = now;
        return true;
    };
    struct Case {
        int64_t at;
        uintptr_t id;
        const char* text;
    };
    // Three hours after the start is 15:00 game time, still ahead of the 19:00 opening. Class 0 is
    // below the minimum of 13, so the class requirement is shown instead of the dates.
    const Case cases[] = {
        {e.start - 3 * 86400, 0x1002, "12月21日(月)〜12月22日(火)"},  // announced
        {e.start + 3 * 3600, 0x1002, "参加資格：クラスB2以上"},       // its first day, before its hours
        {e.start - 60 * 86400, 0x1002, nullptr},                      // not announced yet
        {e.start - 3 * 86400, 0x1003, nullptr},                       // no record
    };
    for (const Case& c : cases) {
        now = c.at;
        g_texts.clear();
        run(aet_cb_event_info_text, c.id);
        if (!c.text) {
            EXPECT_TRUE(g_texts.empty()) << c.at;
            continue;
        }
        ASSERT_EQ(g_texts.size(), 1u) << c.at;
        EXPECT_EQ(g_texts[0].text, c.text);
    }
}

TEST_F(MsCallbacks, RibbonsOnlyInANormalBattle) {
    const uint16_t counts[3] = {1, 0, 0};
    EXPECT_FALSE(run(aet_cb_ribbons, uintptr_t(counts)).empty());
    // Stays set for both runs below; the game flow reset in TearDown undoes it.
    game_flow().play_type = 7;  // not a normal battle
    EXPECT_TRUE(run(aet_cb_ribbons, uintptr_t(counts)).empty());
    EXPECT_TRUE(run(aet_cb_ribbons, 0).empty());
}

// One slot and one state object go through all the steps, so each step starts from what the last
// one left. The times fall to 0 and then jump to 12, after which the state has to be back at 0.
TEST(MsCountdownSlot, PlaysAndStopsInItsSlot) {
    // Without the frame layout the slot stays empty at every stage: nothing waits for it.
    AetSlot slot{};
    MsCountdownWarning m;
    const float times[] = {11.0f, 9.5f, 4.5f, 2.5f, 0.5f, 0.0f, 12.0f};
    for (float t : times) {
        countdown_warning_step(slot, m, t);
        EXPECT_EQ(slot.obj, nullptr) << t;
        EXPECT_EQ(slot.flags & AET_SLOT_DRAW, 0u) << t;
    }
    EXPECT_EQ(m.state, 0);
}

}  // namespace

// The equipment band names a part as customise does: its string by text id (table 5,
// item id - 1), the key only where the string table holds none.
TEST_F(MsCallbacks, PartNamesAreTheItemsDisplayNames) {
    ASSERT_TRUE(cstm_table_install(cstm_table_demo()));
    // A writable array, because mkdtemp replaces the six X characters in place.
    char tmpl[] = "/tmp/qvd_msnames_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    std::vector<std::vector<std::string>> tables(9);
    // Indices 0 to 121, so item 123, which looks for index 122, falls just past the end and gets
    // its key instead.
    tables[5].resize(122);
    tables[5][121] = "バスティオン 頭部";  // item 122; item 123 has no string
    const auto bytes = strtbl_write(tables);
    std::filesystem::create_directories(dir + "/opt/rom");
    {
        // The inner scope closes the stream, so the bytes are in the file before the loader opens
        // it.
        std::ofstream out(dir + "/opt/rom/string.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    fs_init(dir.c_str(), (dir + "/extend").c_str());
    // Kept in a variable and checked only after the working directory is restored and the
    // temporary one removed; an ASSERT here would return before both.
    const bool loaded = strtbl_load_at_startup();
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(loaded);
    // The fallback key has the item number padded to five digits: 123 becomes 00123. An item that
    // is no part gives the same dash as item 0.
    const struct {
        uintptr_t item;
        const char* text;
    } cases[] = {{122, "バスティオン 頭部"}, {123, "CSTM_ITEM_RP_BD_00123"}, {21, "-"}};  // 21: arms, no part
    for (const auto& c : cases) {
        g_texts.clear();
        run(aet_cb_part_name, c.item);
        ASSERT_EQ(g_texts.size(), 1u) << c.item;
        EXPECT_EQ(g_texts[0].text, c.text) << c.item;
    }
    // String and item tables are global, so both are let go here for the tests that follow.
    strtbl_free();
    cstm_table_release();
}
