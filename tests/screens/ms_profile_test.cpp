// The mode select's profile panel: which lines show and how they alternate, the friend
// list and its windows, and the equipment tab.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "card/pdata.h"
#include "customize/custom_data.h"
#include "screens/modeselect/ms_profile.h"

namespace {

using namespace msprof;

// Gives a record whose three modes already sit at their starting values, because
// ms_profile_set_modes derives them from the flags. Setting flags alone would leave the modes at
// their defaults, so tests of alternation start here.
MsProfileRecord with_flags(uint32_t flags) {
    MsProfileRecord r;
    r.flags = flags;
    ms_profile_set_modes(r);
    return r;
}

TEST(MsProfile, ModesAndAlternationByFlags) {
    // A mode of -1 means the line is not shown. For team_mode, 0 is picked when TEAM is set and 1
    // when only TITLE is; for cp_mode, 0 goes with CP and 1 with LEVEL. third_mode is 0 for EVENT,
    // 1 for UNION and 2 for RUSH.
    struct Case {
        uint32_t flags;
        int team, cp, third;          // at the start
        int team2, cp2, third2;       // after one alternation
        int third3;                   // after two
    };
    // The third line moves to the next mode whose flag is set and wraps round. With EVENT | RUSH
    // it goes 0, 2, 0, skipping the absent union line; with EVENT alone it comes back to 0 and so
    // counts as unchanged.
    const Case cases[] = {
        {0, -1, -1, -1, -1, -1, -1, -1},
        {TEAM | TITLE | CP | LEVEL, 0, 0, -1, 1, 1, -1, -1},
        {TITLE | LEVEL, 1, 1, -1, 1, 0, -1, -1},  // level only: 1 -> 0 even without CP
        {EVENT | UNION | RUSH, -1, -1, 0, -1, -1, 1, 2},
        {EVENT | RUSH, -1, -1, 0, -1, -1, 2, 0},
        {UNION | RUSH, -1, -1, 1, -1, -1, 2, 1},
        {EVENT, -1, -1, 0, -1, -1, 0, 0},
        {RUSH, -1, -1, 2, -1, -1, 2, 2},
    };
    for (const Case& c : cases) {
        MsProfileRecord r = with_flags(c.flags);
        EXPECT_EQ(r.team_mode, c.team) << c.flags;
        EXPECT_EQ(r.cp_mode, c.cp) << c.flags;
        EXPECT_EQ(r.third_mode, c.third) << c.flags;
        const bool changed = ms_profile_advance(r);
        EXPECT_EQ(r.team_mode, c.team2) << c.flags;
        EXPECT_EQ(r.cp_mode, c.cp2) << c.flags;
        EXPECT_EQ(r.third_mode, c.third2) << c.flags;
        // The return value must be true exactly when one of the three modes moved, since the tick
        // builds its mask of changed records from such changes.
        EXPECT_EQ(changed, c.team != c.team2 || c.cp != c.cp2 || c.third != c.third2) << c.flags;
        ms_profile_advance(r);
        EXPECT_EQ(r.third_mode, c.third3) << c.flags;
    }
}

TEST(MsProfile, TickAlternatesEveryThreeSecondsAndReportsChangedRecords) {
    MsFriendPanel p;
    p.records[1] = with_flags(TEAM | TITLE);
    p.records[OWN] = with_flags(EVENT | UNION);
    p.records[2] = with_flags(EVENT);  // nothing to alternate
    // Three seconds at 60 calls a second is 180 ticks: the first 179 report nothing and the 180th
    // alternates.
    for (int f = 0; f < 179; ++f) ASSERT_EQ(ms_profile_tick(p), 0) << f;
    // The result has one bit per record index. Record 2 has only EVENT, so its mode stays put and
    // bit 2 must be clear.
    EXPECT_EQ(ms_profile_tick(p), (1 << 1) | (1 << OWN));
    EXPECT_EQ(p.records[1].team_mode, 1);
    EXPECT_EQ(p.records[OWN].third_mode, 1);
    // The count starts again after an alternation, so the second one takes a full 180 ticks too.
    for (int f = 0; f < 179; ++f) ASSERT_EQ(ms_profile_tick(p), 0);
    EXPECT_EQ(ms_profile_tick(p), (1 << 1) | (1 << OWN));
}

TEST(MsProfile, OwnProfileFromItsSources) {
    MsOwnProfileSource s;
    // The largest value, 9, stands at indices 1 and 2; the lower index wins, hence loadout_type 1
    // below.
    const uint8_t firsts[4] = {3, 9, 9, 1};  // the first largest wins
    std::memcpy(s.type_first, firsts, 4);
    s.cls = 99;  // out of range: clamped
    s.cp = -20;
    std::strcpy(s.name, "PILOT");
    std::strcpy(s.title_text, "TITLE");
    s.regular_state = 2;
    s.regular_category = 3;
    s.regular_found = true;
    // The sum is 66535, which a 16-bit total would turn into 999, so the score has to be added up
    // in a wider type.
    const uint16_t pts[5] = {100, 200, 300, 400, 65535};
    std::memcpy(s.regular_points, pts, sizeof pts);
    s.coop_state = 1;
    const uint8_t cf[3] = {1, 1, 0};
    std::memcpy(s.coop_flags, cf, 3);
    s.coop_exp = 777;
    s.rush_state = 3;
    s.rush_found = true;
    // Both days must agree for the rush score to count; the second half of the test sets them
    // apart.
    s.rush_entry_day = s.rush_event_day = 12;
    // Windows 0 and 2 are flagged. The later one is used, giving score 70 and suffix 2, while
    // window 1's 60 is passed over.
    const uint8_t wf[3] = {1, 0, 1};
    std::memcpy(s.rush_window_flags, wf, 3);
    const uint16_t ws[3] = {50, 60, 70};
    std::memcpy(s.rush_window_scores, ws, sizeof ws);
    const MsProfileRecord r = ms_profile_fill_own(s);
    EXPECT_EQ(r.loadout_type, 1);
    EXPECT_EQ(r.cls, 45);
    EXPECT_EQ(r.flags, CP | TITLE | EVENT | SCRAMBLE | UNION | RUSH);  // level 0, no team text
    EXPECT_EQ(r.team_mode, 1);
    EXPECT_EQ(r.cp_mode, 0);
    EXPECT_EQ(r.third_mode, 0);
    EXPECT_EQ(r.event_score, 100 + 200 + 300 + 400 + 65535);  // no 16-bit wrap
    EXPECT_TRUE(r.union_set);
    EXPECT_EQ(r.union_exp, 777);
    EXPECT_TRUE(r.rush_set);
    EXPECT_EQ(r.rush_score, 70);  // the last window with its flag
    EXPECT_EQ(r.rush_suffix, 2);
    EXPECT_STREQ(r.name, "PILOT");

    // Union EXP needs two flags and the third clear; a rush entry of another day gives no
    // score; states 0 and -1 give no line.
    MsOwnProfileSource t = s;
    t.coop_flags[2] = 1;
    t.rush_entry_day = 11;
    // Dropping the event line also moves the starting third mode: with EVENT gone, union (1) is
    // the first one left.
    t.regular_state = 0;
    t.level = 5;
    const MsProfileRecord q = ms_profile_fill_own(t);
    EXPECT_FALSE(q.flags & EVENT);
    EXPECT_TRUE(q.flags & LEVEL);
    EXPECT_FALSE(q.union_set);
    EXPECT_FALSE(q.rush_set);
    // The rush line itself stays, as it depends on rush_state; only its score is withheld when the
    // days differ.
    EXPECT_TRUE(q.flags & RUSH);
    EXPECT_EQ(q.third_mode, 1);
}

TEST(MsProfile, LineTextsByModeForOwnAndFriend) {
    struct Case {
        uint32_t flags;
        int third;
        bool own;
        const char* ul;
        bool icon;
        const char* rp;
        int32_t rp_value;
    };
    const Case cases[] = {
        {EVENT | SCRAMBLE, 0, true, "スクランブルランク：", true, "イベントスコア：", 1234},
        {EVENT | SCRAMBLE, 0, false, "SR：", true, "Eスコア：", 1234},
        {EVENT, 0, true, "", false, "イベントスコア：", 1234},
        {UNION, 1, true, "ユニオンレベル：", false, "ユニオンEXP：", 55},
        {UNION, 1, false, "ユニオンLv：", false, "EXP：", 55},
        {RUSH, 2, true, "ラッシュチャレンジ：", false, "ラッシュスコア：", 66},
        {RUSH, 2, false, "RC：", false, "Rスコア：", 66},
        {0, -1, true, "", false, "", 0},
    };
    for (const Case& c : cases) {
        MsProfileRecord r;
        r.flags = c.flags;
        // The mode is set by hand here, not derived from the flags, so each row tests the text
        // choice alone.
        r.third_mode = c.third;
        r.event_score = 1234;
        r.union_exp = 55;
        r.union_level = 4;
        r.rush_score = 66;
        r.rush_day = 9;
        // Every record carries all three scores, so a label paired with the wrong value shows up
        // at once. The own flag changes only the wording: a friend's panel gets the shorter
        // labels.
        const MsProfileLines l = ms_profile_lines(r, c.own);
        EXPECT_STREQ(l.ul_label, c.ul) << c.third << c.own;
        EXPECT_EQ(l.rank_icon, c.icon);
        EXPECT_STREQ(l.rp_label, c.rp);
        EXPECT_EQ(l.rp_value, c.rp_value);
        if (c.third == 1) {
            EXPECT_EQ(l.ul_value, 5);  // shown plus 1
        }
        if (c.third == 2) {
            // Unlike the union level, the rush day is shown as stored, with nothing added.
            EXPECT_EQ(l.ul_value, 9);
        }
    }
    MsProfileRecord r;
    r.cp = -3;
    r.level = 7;
    r.cp_mode = 0;
    EXPECT_STREQ(ms_profile_lines(r, true).cp_label, "CP：");
    EXPECT_EQ(ms_profile_lines(r, true).cp_value, -3);
    r.cp_mode = 1;
    EXPECT_STREQ(ms_profile_lines(r, true).cp_label, "Lv：");
    EXPECT_EQ(ms_profile_lines(r, true).cp_value, 7);
    // With no CP or level line, cp_number tells the caller to draw no number at all.
    r.cp_mode = -1;
    EXPECT_FALSE(ms_profile_lines(r, true).cp_number);
}

// By default a plain friend with full details; the arguments turn it into a comrade, a player of
// another card or an entry lacking details. Key 0 marks an empty slot, so real entries need a
// non-zero key.
MsFriendEntry friend_entry(uint32_t key, uint8_t comrade = 0, uint8_t other = 0, uint8_t details = 1) {
    MsFriendEntry e;
    e.key = key;
    e.comrade = comrade;
    e.other_card = other;
    e.details = details;
    std::snprintf(e.name, sizeof e.name, "F%u", key);
    e.cls = 10;
    e.level = 3;
    e.cp = 900;
    e.loadout_type = 9;  // clamped
    std::strcpy(e.title, "T");
    e.nickname[0] = 5;
    // The first field is the event id, which the build test matches with its regular id 40 and
    // rush id 42. In the rush entry, 17 is the day and 7 the suffix, deliberately too large.
    e.events[2] = {40, 321, 0, 0};
    e.events[4] = {42, 88, 17, 7};
    return e;
}

TEST(MsFriendList, BuildFillsByWhatTheEntryCarries) {
    MsFriendPanel p;
    const MsFriendEntry entries[4] = {friend_entry(11), friend_entry(12, 0, 1), friend_entry(13, 1, 0, 0), {}};
    MsEventIds ids;
    ids.regular = 40;
    ids.rush = 42;
    int nickname_calls = 0;
    // Stands in for the nickname lookup and counts its calls, which shows for which entries the
    // build asks for a team name.
    MsNicknameFn nick = [&](const uint16_t*, char* out, int cap, uint32_t* colour) {
        ++nickname_calls;
        std::snprintf(out, size_t(cap), "TEAM");
        *colour = 0xff0000ff;
        return true;
    };
    EXPECT_EQ(ms_friend_build(p, entries, 4, ids, nick), 3);
    EXPECT_EQ(ms_friend_binding(entries[0]), 0);
    EXPECT_EQ(ms_friend_binding(entries[1]), 2);
    EXPECT_EQ(ms_friend_binding(entries[2]), 1);
    // Full details: every line.
    const MsProfileRecord& a = p.records[0];
    EXPECT_EQ(a.flags, TITLE | TEAM | CP | LEVEL | EVENT | RUSH);
    EXPECT_EQ(a.event_score, 321);
    EXPECT_EQ(a.rush_day, 17);
    EXPECT_EQ(a.rush_suffix, 2);  // a suffix byte beyond the three windows is clamped
    EXPECT_EQ(a.loadout_type, 3);
    EXPECT_EQ(a.team_colour, 0xff0000ffu);
    // Another card: the name only.
    EXPECT_EQ(p.records[1].flags, 0u);
    EXPECT_STREQ(p.records[1].name, "F12");
    EXPECT_TRUE(p.slots[1].other_card);
    // Details missing: title and team lines, no CP or events.
    EXPECT_EQ(p.records[2].flags, TITLE | TEAM);
    EXPECT_TRUE(p.slots[2].details_missing);
    EXPECT_EQ(p.slots[3].key, 0u);
    // Asked for entries 0 and 2 only: another card's player shows no team line and the empty slot
    // has nobody to look up.
    EXPECT_EQ(nickname_calls, 2);
    // A count beyond four or below zero is bounded.
    EXPECT_EQ(ms_friend_build(p, entries, 99, ids, nullptr), 3);
    EXPECT_EQ(ms_friend_build(p, entries, -1, ids, nullptr), 0);
    // A build with nothing to add still clears the slots that the earlier builds filled.
    EXPECT_EQ(p.slots[0].key, 0u);
}

TEST(MsFriendList, PanelStateAtTheStart) {
    struct Case {
        int32_t word;
        int32_t status[2];
        uint16_t display;
        int tab;
        bool available, loading;
    };
    // Loading follows the first status word only: {0, 3} is not loading, {2, 0} is. A display word
    // of 0x40 starts on the equipment tab although the friend panel is available.
    const Case cases[] = {
        {0, {0, 0}, 0, 1, false, false},      // no panel: the equipment tab
        {1, {0, 3}, 0, 0, true, false},
        {1, {0, 0}, 0x40, 1, true, false},
        {1, {2, 0}, 0, 0, true, true},
        {1, {3, 1}, 0, 0, true, true},
    };
    for (const Case& c : cases) {
        MsFriendPanel p;
        EXPECT_EQ(ms_panel_begin(p, c.word, c.status, c.display), c.tab);
        EXPECT_EQ(p.available, c.available);
        EXPECT_EQ(p.loading, c.loading);
    }
}

// A panel with one slot for each outcome of a touch: 0 a removable friend, 1 a comrade, 2 a friend
// can_add refuses (key 13), 3 empty. can_add captures this, so a fixture must be used in place and
// not copied.
struct WindowFixture {
    MsFriendPanel p;
    std::vector<uint32_t> asked;
    std::function<bool(uint32_t)> can_add = [this](uint32_t k) {
        asked.push_back(k);
        return k != 13;
    };
    WindowFixture() {
        const MsFriendEntry entries[4] = {friend_entry(11), friend_entry(12, 1), friend_entry(13), {}};
        p.available = true;
        ms_friend_build(p, entries, 4, {}, nullptr);
    }
    MsFriendWindowOut step(MsFriendWindowIn in) {
        // Forced on for every step, so a test of the unselecting state has to call
        // ms_friend_window_step directly.
        in.selecting = true;
        return ms_friend_window_step(p, in, can_add);
    }
    MsFriendWindowOut touch(int slot) {
        MsFriendWindowIn in;
        in.touched_slot = slot;
        return step(in);
    }
};

// Walks window_state through its whole cycle: 1 open and waiting for an answer, 2 answered while
// the buttons animate, 3 closing, then 0 again once the window reports closed.
TEST(MsFriendList, YesRemovesTheChosenFriendOnce) {
    WindowFixture f;
    MsFriendWindowOut o = f.touch(0);
    EXPECT_TRUE(o.open);
    EXPECT_EQ(o.cue, 0x100BE);
    EXPECT_EQ(f.p.window_kind, 0);
    EXPECT_EQ(f.p.window_state, 1);
    MsFriendWindowIn in;
    in.yes = true;
    o = f.step(in);
    // Yes only records the answer; the removal is held back until buttons_done arrives.
    EXPECT_EQ(f.p.window_state, 2);
    EXPECT_FALSE(o.remove);
    EXPECT_FALSE(f.step({}).remove);  // buttons still animating
    in = {};
    in.buttons_done = true;
    o = f.step(in);
    EXPECT_TRUE(o.remove);
    EXPECT_EQ(o.key, 11u);
    EXPECT_TRUE(o.close);
    EXPECT_EQ(f.p.window_state, 3);
    EXPECT_FALSE(f.step(in).remove);  // once only
    in.window_closed = true;
    f.step(in);
    EXPECT_EQ(f.p.window_state, 0);
}

TEST(MsFriendList, NoOkRefusalsAndTheEquipmentTabRemoveNobody) {
    // A comrade gets the OK window, never yes/no; "yes" there does nothing.
    WindowFixture c;
    EXPECT_TRUE(c.touch(1).open);
    EXPECT_EQ(c.p.window_kind, 1);
    // The comrade check comes before can_add, so the callback is not asked about a comrade.
    EXPECT_TRUE(c.asked.empty());
    MsFriendWindowIn in;
    in.yes = true;
    c.step(in);
    EXPECT_EQ(c.p.window_state, 1);
    in = {};
    in.ok = true;
    c.step(in);
    in = {};
    in.buttons_done = true;
    EXPECT_FALSE(c.step(in).remove);

    // No keeps the friend.
    WindowFixture n;
    n.touch(0);
    in = {};
    in.no = true;
    n.step(in);
    in = {};
    in.buttons_done = true;
    EXPECT_FALSE(n.step(in).remove);

    // A friend that cannot be taken off, and an empty slot, are refused.
    WindowFixture r;
    EXPECT_EQ(r.touch(2).cue, 0x100BF);
    EXPECT_EQ(r.touch(3).cue, 0x100BF);
    EXPECT_EQ(r.asked, std::vector<uint32_t>{13});  // the empty slot's key 0 is never asked
    EXPECT_EQ(r.p.window_state, 0);

    // Switching to the equipment tab closes the window without removing anyone.
    WindowFixture t;
    t.touch(0);
    in = {};
    in.tab = 1;
    // Yes arrives in the same step as the tab change, and the tab change must win: the window
    // closes, the choice is forgotten and no removal is reported.
    in.yes = true;
    MsFriendWindowOut o = t.step(in);
    EXPECT_TRUE(o.close);
    EXPECT_FALSE(o.remove);
    EXPECT_EQ(t.p.chosen, -1);
    EXPECT_EQ(t.p.window_state, 3);

    // Touches outside the selection state, inside the information window or without the
    // panel open nothing.
    WindowFixture g;
    MsFriendWindowIn q;
    q.touched_slot = 0;
    // Here and in the two calls after it, exactly one condition stands in the way of opening slot
    // 0, so each guard is tested by itself.
    EXPECT_FALSE(ms_friend_window_step(g.p, q, g.can_add).open);
    q.selecting = true;
    q.inside_info = true;
    EXPECT_FALSE(ms_friend_window_step(g.p, q, g.can_add).open);
    g.p.available = false;
    q.inside_info = false;
    EXPECT_FALSE(ms_friend_window_step(g.p, q, g.can_add).open);
}

TEST(MsEquipment, TypesWeaponsAndPartsFromTheCustomiseBlock) {
    CustomData cd;
    // Type t is unlocked by id t + 1, so 1 and 3 open types 0 and 2. Sub category c of type t has
    // id 5 + 4 * t + c, which makes the last one 14, for [2][1].
    const std::vector<uint32_t> owned_ids = {1, 3, 5 + 4 * 2 + 1};  // type 2's sub category
    auto owned = [&](uint32_t id) { return std::find(owned_ids.begin(), owned_ids.end(), id) != owned_ids.end(); };
    // Weapons are 16-bit values, four to a type: type 2, slot 3 is the eleventh index, 22 bytes
    // into ARMS.
    cd_set_u16(cd, cdoff::ARMS + 2 * (4 * 2 + 3), 0x1234);
    cd_set_u16(cd, cdoff::UNITS + 4 * 2, 0x0456);
    cd_set_u16(cd, cdoff::REQ_ARMS, 0x0777);
    MsEquipmentView v = ms_equipment_view(cd, true, owned);
    EXPECT_TRUE(v.unlocked[0]);
    EXPECT_FALSE(v.unlocked[1]);
    EXPECT_TRUE(v.unlocked[2]);
    EXPECT_FALSE(v.unlocked[3]);
    EXPECT_TRUE(v.category_owned[2][1]);
    EXPECT_FALSE(v.category_owned[2][0]);
    EXPECT_EQ(v.weapons[2][3], 0x1234);
    EXPECT_EQ(v.parts[2], 0x0456);
    EXPECT_EQ(v.requested, 0x0777);
    // The block still holds 0x0777, but with the flag false the view must report no requested
    // weapon and a zero value.
    v = ms_equipment_view(cd, false, owned);
    EXPECT_FALSE(v.has_requested);
    EXPECT_EQ(v.requested, 0);
}

}  // namespace
