// The loading screen's rules: battle line, tips, voice names, ranking numbers.
#include <gtest/gtest.h>

#include <set>

#include "customize/gs_loading.h"

namespace {

// Checks the loading screen's choices as plain function calls, without a task or a card: a context
// goes in, and a voice slot, tip row, name or caption comes out. Tips take two steps, as
// gsld_tip_masks turns the context into an include and an exclude mask and gsld_pick_tip or
// gsld_tip_eligible applies them. Captions come from a table shared by the tests, with the message
// database behind it. Tests that install rows therefore clear them before they end.
TEST(LoadingRules, BattleLineByOrder) {
    struct Case {
        const char* name;
        GsldBattle b;
        int slot;
    };
    // Arguments are by position: co-op, kind 5/6, kind 2, solo, play type, flow flag 0x80.
    auto make = [](bool coop, bool k56, bool k2, bool solo, int pt, bool f80) {
        GsldBattle b;
        b.coop = coop;
        b.aether_battle = k56;
        b.front_line = k2;
        b.solo = solo;
        b.play_type = pt;
        b.flow_flag_80 = f80;
        return b;
    };
    // Several rows set more than one condition to fix which wins. Co-op with both kinds set gives
    // 8, kind 5/6 with kind 2 set gives 11, and kind 2 with solo, play type 4 and the flag set
    // gives 5. So co-op is decided first, then kind 5/6, then kind 2.
    const Case cases[] = {
        {"normal", make(false, false, false, false, 0, false), 1},
        {"flag 0x80", make(false, false, false, false, 0, true), 2},
        {"solo beats flag 0x80", make(false, false, false, true, 0, true), 3},
        {"play type 5", make(false, false, false, false, 5, false), 4},
        {"kind 2 first of the normal cases", make(false, false, true, true, 4, true), 5},
        {"play type 4", make(false, false, false, false, 4, false), 6},
        {"co-op first", make(true, true, true, false, 4, false), 8},
        {"co-op solo", make(true, false, false, true, 0, false), 9},
        {"kind 5/6 play type 5", make(false, true, false, false, 5, false), 14},
        {"kind 5/6 other", make(false, true, true, false, 0, false), 11},
    };
    for (const Case& c : cases) EXPECT_EQ(gsld_battle_slot(c.b), c.slot) << c.name;
}

TEST(LoadingRules, TipsWithoutACardAndByClass) {
    GsldTipContext none;
    uint32_t inc = 0, exc = 0;
    gsld_tip_masks(none, inc, exc);
    std::set<int> picked;
    // Feeding in each possible draw collects all the tips that can come up, since a draw landing
    // on a row that is not eligible is moved to another.
    for (int r = 0; r < GSLD_TIPS; ++r) picked.insert(gsld_pick_tip(r, inc, exc));
    EXPECT_EQ(picked, std::set<int>{0});  // row 1 needs both operator flags
    none.gp_purchase = true;
    gsld_tip_masks(none, inc, exc);
    picked.clear();
    for (int r = 0; r < GSLD_TIPS; ++r) picked.insert(gsld_pick_tip(r, inc, exc));
    EXPECT_EQ(picked, (std::set<int>{0, 1}));

    GsldTipContext veteran;
    veteran.usable_record = true;
    veteran.class_byte = 12;
    // The bunker condition is left at its default, so a pending stage alone does not bring row 33
    // in.
    veteran.stage_pending = true;
    veteran.stage_vehicles = true;
    gsld_tip_masks(veteran, inc, exc);
    EXPECT_FALSE(gsld_tip_eligible(3, inc, exc));   // the class tip is past
    EXPECT_FALSE(gsld_tip_eligible(2, inc, exc));   // beginner tips are out
    EXPECT_TRUE(gsld_tip_eligible(25, inc, exc));   // vehicles on this stage
    EXPECT_FALSE(gsld_tip_eligible(33, inc, exc));  // no bunkers
    EXPECT_EQ(gsld_pick_tip(0, 0x40, 0), 0);        // nothing eligible: row 0
}

TEST(LoadingRules, VoiceNamesOperatorsAndRanks) {
    char name[16];
    // The id is read byte by byte: 0x44 is 'D', 0x01 gives 001, 0x4F is 'O' and 0x15 gives 021.
    gsld_voice_name(0x44014F15, name);
    EXPECT_STREQ(name, "D001O021");
    EXPECT_EQ(gsld_operator_index(23), 0);
    EXPECT_EQ(gsld_operator_index(-1), 0);
    EXPECT_EQ(gsld_operator_index(22), 22);
    EXPECT_EQ(gsld_rank_shown(51), 50);
    // Ranks -2 to -5 map to reasons 0 to 3, so -3 gives 1. -1 is reason 4, and 0 or an unlisted
    // value such as -9 falls to 5.
    const int reasons[][2] = {{-2, 0}, {-3, 1}, {-4, 2}, {-5, 3}, {-1, 4}, {0, 5}, {-9, 5}};
    for (const auto& r : reasons) EXPECT_EQ(gsld_rank_reason(r[0]), r[1]) << r[0];
    // A smaller rank is better, so 5 after 9 is a rise and 5 after 2 a fall. A previous rank of 0
    // counts as a rise too.
    EXPECT_EQ(gsld_rank_arrow(5, 0), 1);
    EXPECT_EQ(gsld_rank_arrow(5, 9), 1);
    EXPECT_EQ(gsld_rank_arrow(5, 5), 0);
    EXPECT_EQ(gsld_rank_arrow(5, 2), -1);
}

}  // namespace

#include <cstring>
#include <string>
#include <vector>

#include "hud/msg_db.h"
#include "customize/voice_caption.h"

namespace {

TEST(LoadingRules, EveryTipHasItsTwoLineBody) {
    for (int row = 0; row < GSLD_TIPS; ++row) {
        const std::string body = gsld_tip_body(row);
        EXPECT_FALSE(body.empty()) << row;
        EXPECT_NE(body.find('\n'), std::string::npos) << row;  // two lines
        // Every marked phrase is closed again.
        size_t open = 0, close = 0;
        // The search goes on one character past each hit so that it moves forward. The two marks
        // differ right after the '?', so neither count takes in the other.
        for (size_t at = body.find("\x1b?-1"); at != std::string::npos; at = body.find("\x1b?-1", at + 1)) ++open;
        for (size_t at = body.find("\x1b?0"); at != std::string::npos; at = body.find("\x1b?0", at + 1)) ++close;
        EXPECT_GE(open, 1u) << row;
        EXPECT_EQ(open, close) << row;
    }
    // The first index past either end gives an empty string and not null, so a caller can use the
    // result as text.
    EXPECT_STREQ(gsld_tip_body(-1), "");
    EXPECT_STREQ(gsld_tip_body(GSLD_TIPS), "");
}

TEST(LoadingRules, CaptionRecordsByVoice) {
    const VoiceCaption rows[] = {{0x44014F15, 0x01000002}, {0x44014F15, 0x01000009}, {0x44014F06, 0}};
    voice_caption_install(rows, 3);
    ASSERT_NE(voice_caption_find(0x44014F15), nullptr);
    EXPECT_EQ(voice_caption_find(0x44014F15)->text_id, 0x01000002u);  // the first row of a voice
    EXPECT_EQ(voice_caption_find(0x12345678), nullptr);
    EXPECT_EQ(voice_caption_text(0x12345678), nullptr);  // no record: no caption
    EXPECT_EQ(voice_caption_text(0x44014F06), nullptr);  // no text id
    // The table's size is bounded; an empty install clears it.
    std::vector<VoiceCaption> many(VOICE_CAPTION_MAX + 5, VoiceCaption{7, 1});
    // The marker is the last entry, beyond the bound. Finding 7 but not 8 shows that a table too
    // long is cut short and not refused.
    many.back().voice = 8;
    voice_caption_install(many.data(), int(many.size()));
    EXPECT_EQ(voice_caption_find(8), nullptr);
    EXPECT_NE(voice_caption_find(7), nullptr);
    voice_caption_install(nullptr, 0);
    EXPECT_EQ(voice_caption_find(0x44014F15), nullptr);
}

// A voice of the message database's lines is captioned with that line's text; a voice the
// database does not speak has none, and an installed row comes first.
TEST(LoadingRules, CaptionsOfMessageLines) {
    // An installed row would win over the message database, so the table is emptied to let the
    // lookup reach it.
    voice_caption_install(nullptr, 0);
    const MsgGroup& sys = msgdb_system_group();
    const MsgRow* row = nullptr;
    for (int k = 0; k < sys.row_count && !row; ++k)
        if (sys.sets[0][k].count > 1) row = &sys.sets[0][k];
    ASSERT_NE(row, nullptr);
    const MsgLine& line = row->lines[1];
    const VoiceCaption* c = voice_caption_find(line.voice_id);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->voice, line.voice_id);
    EXPECT_EQ(c->text_id, line.text_id);
    EXPECT_EQ(voice_caption_find(row->id + 9), nullptr);  // past the row's lines
    EXPECT_EQ(voice_caption_find(0x12345678), nullptr);
    const VoiceCaption own[] = {{line.voice_id, 0x01000007}};
    voice_caption_install(own, 1);
    EXPECT_EQ(voice_caption_find(line.voice_id)->text_id, 0x01000007u);
    voice_caption_install(nullptr, 0);
}

}  // namespace
