// The notice feed and message logs: the marked-up lines (names from outside made inert),
// the notice kinds and flags, log capacity and scrolling, the radio channels and the
// centre announcement, on a virtual frame clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/test_players.h"
#include "base/objhandle.h"
#include "support/enemy_rows.h"
#include "hud/battle_hud.h"
#include "hud/feed.h"
#include "hud/hud_imports.h"
#include "support/scoped_imports.h"
#include "hud/feed_display.h"
#include "hud/feed_text.h"
#include "core/frame_clock.h"
#include "hud/msg_db.h"
#include "hud/overlay_env.h"
#include "player/player_work.h"
#include "support/test_players.h"

namespace {

// Players 0..3 on team 0 (friends of the local player 0), 4..7 on team 1.
using Players = TestPlayers;

// Voice handles passed to release_voice, in call order, so a test can check both which voice was
// let go and when.
std::vector<int> g_released;
void release_voice(int32_t v) { g_released.push_back(v); }
// A non-negative handle lasts 90 frames and -1 lasts none. The voice_busy checks build on this: 90
// + 30 with a voice, 0 without one.
int voice_len(int32_t v) { return v >= 0 ? 90 : 0; }

// Microseconds read by the frame clock through virtual_usec. Time moves only when tick() adds to
// it, so the countdowns can be checked to the exact frame.
uint32_t g_usec = 0;
uint32_t virtual_usec() { return g_usec; }

// Opens a coloured run as the feed writes it, with the colour as eight hex digits; the result is
// 18 characters, well inside b. The literal is split after \x1b because the following c is itself
// a hex digit and would be read as part of the escape.
std::string C(uint32_t argb) {
    char b[32];
    std::snprintf(b, sizeof b, "\x1b" "c#0x%08x\x1b?-1\x1d", argb);
    return b;
}
// Closes a run opened by C(). Expected lines are built as C(colour) + text + E.
const std::string E = "\x1b?0\x1d";

// Runs the feed without drawing: players, voice calls and time are all under the test's control.
// The HUD and feed work are shared by the whole process, so SetUp resets both before each test.
class Feed : public testing::Test {
protected:
    Players players;
    // A reference to the shared work, so assigning BattleHudWork{} to w resets the state the feed
    // functions see rather than a copy.
    BattleHudWork& w = battle_hud_work();
    ScopedImports<HudImports> imports{hud_imports()};

    void SetUp() override {
        g_usec = 0;
        frame_clock_set_source(virtual_usec);
        frame_clock_reset();
        const char* names[8] = {"Aki", "Ben", "Cho", "Dan", "Eve", "Fay", "Gus", "Hal"};
        for (int i = 0; i < 8; ++i) {
            players.records[i].id = i;
            players.records[i].team = i < 4 ? 0 : 1;
            std::snprintf(players.records[i].name, sizeof players.records[i].name, "%s", names[i]);
        }
        set_local_player(0);
        w = BattleHudWork{};
        w.flags = HUD_NOT_TUTORIAL;
        imports->voice_release = release_voice;
        imports->voice_length = voice_len;
        hud_feed_work() = HudFeedWork{};
        hud_feed_reset();
        // Cleared last, so whatever was released during the setup does not show up in a test's
        // list.
        g_released.clear();
    }
    void TearDown() override {
        aet_obj_release(&hud_feed_work().medal);
        // Takes the virtual clock out again, so that later tests in the same program do not run on
        // a g_usec that stands still.
        frame_clock_set_source(nullptr);
        frame_clock_reset();
        w = BattleHudWork{};
    }
    // Lines are stored oldest first, so the newest is at count - 1; an empty log gives an empty
    // string instead of reading index -1.
    static std::string newest(int log) {
        const HudLog& l = hud_feed_work().logs[log];
        return l.count ? l.lines[l.count - 1].text : "";
    }
    // One frame of the virtual clock: 1/60 s.
    static void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // A sixtieth of a second rounded up: 60 ticks make 1,000,020 microseconds, so the
            // clock never falls behind the frames counted.
            g_usec += 16667;
            frame_clock_step();
            // Must follow frame_clock_step(), because the countdowns subtract the frames_elapsed()
            // of the step just made.
            radio_step();
        }
    }
    static void radio_step();
};

void Feed::radio_step() {
    // The channel countdowns as the radio display counts them, without its layouts.
    HudFeedWork& f = hud_feed_work();
    // Idle channels are left alone, and the clamp keeps a step of several frames from taking a
    // countdown below zero.
    for (RadioChannel& c : f.radio)
        if (c.countdown > 0) c.countdown = std::max(0, c.countdown - frames_elapsed());
}

TEST_F(Feed, LinesByKindFlagsAndSide) {
    // A player name that carries a complete colour run of its own. Cleaning removes the \x1b and
    // \x1d bytes and keeps the printable rest, which gives the plain text in `inert`.
    const std::string hostile = std::string("Ev\x1b") + "c#0xFF00FF00\x1b?-1\x1dil\x1d";
    std::snprintf(players.records[5].name, sizeof players.records[5].name, "%s", hostile.c_str());
    const std::string inert = "Evc#0xFF00FF00?-1il";
    struct Row {
        const char* what;
        int log;
        std::function<void()> post;
        std::string expected;
    };
    // In the notice rows flag 0x01 puts the player's name before the word and 0x10 the subject;
    // 0x4000 colours the subject as a friend and 0x8000 as a foe, so 0x4010 is a friendly subject.
    // Player -1 still gets a run, but an empty one. In the event rows kind 2 prints player, word,
    // player, while kind 4 prints the object first and the player last.
    const Row rows[] = {
        {"notice, name, friend", FEED_LOG_NOTICE, [] { hud_post_notice(nullptr, "撃破", 0, 1, 0, 0, 0x01); },
         C(FEED_FRIEND) + "Ben" + E + C(FEED_NOTICE) + "撃破" + E},
        {"notice, name, foe", FEED_LOG_NOTICE, [] { hud_post_notice(nullptr, "撃破", 0, 4, 0, 0, 0x0001); },
         C(FEED_FOE) + "Eve" + E + C(FEED_NOTICE) + "撃破" + E},
        {"notice, name, nobody", FEED_LOG_NOTICE, [] { hud_post_notice(nullptr, "撃破", 0, -1, 0, 0, 0x01); },
         C(FEED_NOBODY) + E + C(FEED_NOTICE) + "撃破" + E},
        {"notice, kind 9 names", FEED_LOG_NOTICE, [] { hud_post_notice(nullptr, "参戦", 0, 2, 9, 0, 0); },
         C(FEED_FRIEND) + "Cho" + E + C(FEED_NOTICE) + "参戦" + E},
        {"notice, subject friend", FEED_LOG_NOTICE, [] { hud_post_notice("砲台", "を再始動", 0, 0, 10, 5, 0x4010); },
         C(FEED_FRIEND) + "砲台" + E + "を再始動"},
        {"notice, subject foe", FEED_LOG_NOTICE, [] { hud_post_notice("砲台", "を破壊", 0, 0, 10, 5, 0x8010); },
         C(FEED_FOE) + "砲台" + E + "を破壊"},
        {"notice, subject plain", FEED_LOG_NOTICE, [] { hud_post_notice("砲台", "を破壊", 0, 0, 10, 5, 0x10); },
         C(FEED_NOTICE) + "砲台" + E + "を破壊"},
        {"notice, word under a medal", FEED_LOG_NOTICE, [] { hud_post_notice(nullptr, "制圧", 0, 0, 0, 0, 0x800); },
         C(FEED_MEDAL_TEXT) + "制圧" + E},
        {"notice, word", FEED_LOG_NOTICE, [] { hud_post_notice(nullptr, "制圧", 0, 0, 0, 0, 0); },
         C(FEED_NOTICE) + "制圧" + E},
        {"notice, hostile name", FEED_LOG_NOTICE, [] { hud_post_notice(nullptr, "撃破", 0, 5, 0, 0, 0x01); },
         C(FEED_FOE) + inert + E + C(FEED_NOTICE) + "撃破" + E},
        {"event 1", FEED_LOG_EVENT, [] { hud_post_event_line("作戦開始", nullptr, 0, 0, 1, 0); }, "作戦開始"},
        {"event 2", FEED_LOG_EVENT, [] { hud_post_event_line("＞撃破＞", nullptr, 0, 4, 2, 0); },
         C(FEED_FRIEND) + "Aki" + E + "＞撃破＞" + C(FEED_FOE) + "Eve" + E},
        {"event 2, hostile target", FEED_LOG_EVENT, [] { hud_post_event_line("＞撃破＞", nullptr, 4, 5, 2, 0); },
         C(FEED_FOE) + "Eve" + E + "＞撃破＞" + C(FEED_FOE) + inert + E},
        {"event 3", FEED_LOG_EVENT, [] { hud_post_event_line("＞破壊＞", "Golem", 1, 0, 3, 0); },
         C(FEED_FOE) + "Ben" + E + "＞破壊＞" + C(FEED_FOE) + "Golem" + E},
        {"event 4, team 1 object", FEED_LOG_EVENT, [] { hud_post_event_line("＞撃破＞", "Drone", 1, -6, 4, 0); },
         C(FEED_FOE) + "Drone" + E + "＞撃破＞" + C(FEED_FRIEND) + "Ben" + E},
        {"event 4, no object name", FEED_LOG_EVENT, [] { hud_post_event_line("に合流", nullptr, 4, 0, 4, 0); },
         "に合流" + C(FEED_FOE) + "Eve" + E},
        {"event 5", FEED_LOG_EVENT, [] { hud_post_event_line("が自爆", nullptr, 3, 0, 5, 0); },
         C(FEED_FRIEND) + "Dan" + E + "が自爆"},
        {"chat", FEED_LOG_CHAT, [] { hud_post_chat_line(4, "援護する", -1); },
         C(FEED_FOE) + "Eve" + E + ":援護する"},
        {"chat, addressed", FEED_LOG_CHAT, [] { hud_post_chat_line(1, "援護する", 0); },
         C(FEED_FRIEND) + "Ben" + E + C(FEED_ADDRESSED) + ":援護する" + E},
        {"chat, hostile text", FEED_LOG_CHAT, [] { hud_post_chat_line(1, "a\x1b?-1\x1dz\x1b", -1); },
         C(FEED_FRIEND) + "Ben" + E + ":a?-1z"},
    };
    // The rows share their logs, so each one is checked against the newest line right after its
    // post and not against a line count.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        r.post();
        EXPECT_EQ(newest(r.log), r.expected);
    }
    // An enemy unit's handle (kind 11) takes its colour from the object's team: the stage's
    // enemy team in the enemy data.
    {
        // The local player is on team 0, so enemy team 1 makes the Drone a foe and team 0 a
        // friend. The handle stays the same in both posts; only the stage row changes the colour.
        EneStageRow row;
        row.enemy_team = 1;
        ScopedEnemyRows enemies(row);
        hud_post_event_line("＞撃破＞", "Drone", 1, int(obj_handle_make(OBJ_KIND_ENEMY, 5)), 4, 0);
        EXPECT_EQ(newest(FEED_LOG_EVENT), C(FEED_FOE) + "Drone" + E + "＞撃破＞" + C(FEED_FRIEND) + "Ben" + E);
        row.enemy_team = 0;
        enemies.set(row);
        hud_post_event_line("＞撃破＞", "Drone", 4, int(obj_handle_make(OBJ_KIND_ENEMY, 5)), 4, 0);
        EXPECT_EQ(newest(FEED_LOG_EVENT), C(FEED_FRIEND) + "Drone" + E + "＞撃破＞" + C(FEED_FOE) + "Eve" + E);
    }
    // A kind-4 object without a colour prints nothing.
    const int before = hud_feed_work().logs[FEED_LOG_EVENT].count;
    hud_post_event_line("＞撃破＞", "Drone", 1, 77, 4, 0);
    // The count can prove this only while the log has room, since a full log keeps its count when
    // a line is added. Nine event lines have been posted by now, fewer than HUDLOG_LINES.
    EXPECT_EQ(hud_feed_work().logs[FEED_LOG_EVENT].count, before);
}

TEST_F(Feed, LongNamesAreCutBetweenCharactersAndRunsStayClosed) {
    // 50 three-byte characters: cut to 42 whole ones in the 128-byte field.
    std::string name;
    for (int i = 0; i < 50; ++i) name += "漢";
    std::snprintf(players.records[1].name, sizeof players.records[1].name, "%s", name.c_str());
    // The same long name serves as player and as object, so two fields cut to their limit have to
    // fit into one line together with their colour runs.
    hud_post_event_line(name.c_str(), name.c_str(), 1, 1, 3, 0);
    const std::string line = newest(FEED_LOG_EVENT);
    EXPECT_LT(line.size(), size_t(FEED_LINE));
    // Guards the substr below: with a shorter line the unsigned subtraction would wrap round to a
    // huge position.
    ASSERT_GE(line.size(), E.size());
    EXPECT_EQ(line.substr(line.size() - E.size()), E) << "the last run is closed";
    char cleaned[FEED_FIELD];
    // 42 characters take 126 bytes and leave room for the terminator; a 43rd would need 129 bytes,
    // more than the field holds.
    EXPECT_EQ(feed_clean_text(cleaned, name.c_str(), FEED_FIELD), 42 * 3);
    // Broken UTF-8 and control bytes never reach a field.
    EXPECT_EQ(feed_clean_text(cleaned, "a\xe6\xbc" "b\x7f\x01" "c\xff", FEED_FIELD), 3);
    // The bytes e6 bc begin a three-byte character that the b cuts short, 7f and 01 are control
    // bytes, and ff cannot occur in UTF-8. Only the three letters remain.
    EXPECT_STREQ(cleaned, "abc");
}

TEST_F(Feed, NoticeFlagsByKindAndValue) {
    struct Case {
        int kind, value;
        uint32_t flags, expected;
    };
    // 0x80 marks a positive value and 0x100 a negative one, both together with 0x10. Kind 6 adds
    // them by itself, so 12 gives 0x90 and -3 gives 0x110. Kind 8 also adds the name flag 0x01,
    // and with a value of 0 that is all it adds. Kind 9 adds only 0x01 whatever its value, and
    // kind 3 gets a sign only if the caller passed 0x10.
    const Case cases[] = {
        {6, kNoticeNoValue, 0, 0},                    // no value, no sign
        {6, 12, 0, 0x10 | 0x80},
        {6, -3, 0, 0x10 | 0x100},
        {8, 7, 0, 0x01 | 0x10 | 0x80},
        {8, 0, 0, 0x01},
        {9, 4, 0, 0x01},
        {3, 4, 0x10, 0x10 | 0x80},
        {3, 4, 0, 0},
    };
    for (const Case& c : cases) {
        hud_post_notice(nullptr, "x", 0, 0, c.kind, c.value, c.flags);
        const HudFeedWork& f = hud_feed_work();
        // write_index is the slot the next notice will take, so the one just written lies one
        // behind it. Adding 2 modulo 3 steps back without going negative: a write_index of 0 gives
        // slot 2.
        const NoticeRecord& r = f.ring[(f.write_index + 2) % 3];
        EXPECT_EQ(r.flags, c.expected) << c.kind << " " << c.value;
        // The "no value" marker is not stored as such; the record holds 0 and the missing sign
        // flags tell it from a real value.
        EXPECT_EQ(r.value, c.value == kNoticeNoValue ? 0 : c.value);
        EXPECT_EQ(r.fresh, 1);
    }
    // Copper wins over gold; the plate follows the same rule.
    EXPECT_STREQ(feed_plate_comp(0x200 | 0x800), "copper_base");
    EXPECT_STREQ(feed_plate_comp(0x1000), "green_base");
    // 0x10 selects no medal plate, so the plain one is used.
    EXPECT_STREQ(feed_plate_comp(0x10), "p_info");
}

TEST_F(Feed, FourthNoticeTakesTheOldestRecordAndItsLine) {
    const char* words[4] = {"一", "二", "三", "四"};
    int32_t ids[4];
    for (int i = 0; i < 4; ++i) {
        hud_post_notice(nullptr, words[i], 0, 0, 0, 0, 0);
        // Each id is read straight after its post, because the fourth notice overwrites slot 0 and
        // with it the first id.
        ids[i] = hud_feed_work().ring[i % 3].line_id;
    }
    const HudFeedWork& f = hud_feed_work();
    EXPECT_EQ(f.write_index, 1);
    EXPECT_EQ(f.ring[0].line_id, ids[3]);
    const HudLog& log = f.logs[FEED_LOG_NOTICE];
    ASSERT_EQ(log.count, 3);
    EXPECT_EQ(msglog_find(&log, ids[0]), -1) << "the oldest line left with its record";
    // Three lines are left, oldest first, so the newest is at index 2.
    EXPECT_EQ(msglog_find(&log, ids[3]), 2);
}

TEST_F(Feed, LogKeepsItsNewestLinesAndDropsExpiredOnes) {
    HudLog log;
    msglog_init(&log);
    // Four lines more than the log holds, numbered from 0, so 0 to 3 are pushed out and "4"
    // becomes the first.
    for (int i = 0; i < HUDLOG_LINES + 4; ++i) msglog_add_line(&log, std::to_string(i).c_str());
    ASSERT_EQ(log.count, HUDLOG_LINES);
    EXPECT_STREQ(log.lines[0].text, "4") << "the oldest lines left";
    // The five newest, oldest first; all of them when fewer.
    std::string shown;
    // The log itself remembers where the walk stands: msglog_first_line places it,
    // msglog_next_line moves it on, and a null pointer ends the loop.
    for (const char* l = msglog_first_line(&log, 5); l; l = msglog_next_line(&log)) shown += std::string(l) + ",";
    EXPECT_EQ(shown, "15,16,17,18,19,");
    HudLog small;
    msglog_init(&small);
    msglog_add_line(&small, "a");
    msglog_add_line(&small, "b");
    shown.clear();
    for (const char* l = msglog_first_line(&small, 5); l; l = msglog_next_line(&small)) shown += l;
    EXPECT_EQ(shown, "ab");
    // Ten seconds of frames: lines added later live longer.
    msglog_step(&small, HUDLOG_LINE_FRAMES - 60);
    msglog_add_line(&small, "c");
    // "a" and "b" have now lived all their HUDLOG_LINE_FRAMES and go, while "c" has used up only
    // 60 of them.
    msglog_step(&small, 60);
    ASSERT_EQ(small.count, 1);
    EXPECT_STREQ(small.lines[0].text, "c");
    EXPECT_EQ(msglog_first_line(nullptr, 5), nullptr);
}

TEST_F(Feed, RadioChannelsReplaceByLevelAndCountDownFiveSeconds) {
    // Two notice rows of different levels.
    int low = -1, high = -1;
    // The rows are looked up by priority instead of being fixed here, so the test does not depend
    // on where they stand in the table. The search stops once it has one of level 2 and one of
    // level 8.
    for (int row = 218; row < 418 && (low < 0 || high < 0); ++row) {
        ChatNotice n{};
        if (!msgdb_get_chat_notice(row, &n)) continue;
        if (n.priority == 2 && low < 0) low = row;
        if (n.priority == 8 && high < 0) high = row;
    }
    ASSERT_GE(low, 0);
    ASSERT_GE(high, 0);
    HudFeedWork& f = hud_feed_work();
    // Friends go to channel 0, the other side to channel 1.
    ASSERT_TRUE(hud_post_radio(high, 1, "攻撃する", 0, 11));
    EXPECT_EQ(f.radio[0].speaker, 1);
    EXPECT_EQ(f.radio[0].countdown, 300);
    // The voice's own 90 frames plus a pause of 30.
    EXPECT_EQ(f.voice_busy, 90 + 30);
    // A low level is enough here, since channel 1 is still free; levels are compared within a
    // channel only.
    ASSERT_TRUE(hud_post_radio(low, 4, "了解", 0, 12));
    EXPECT_EQ(f.radio[1].speaker, 4);
    // A lower level on the busy channel is dropped with its voice.
    EXPECT_FALSE(hud_post_radio(low, 2, "援護", 0, 13));
    EXPECT_EQ(f.radio[0].speaker, 1);
    // The post takes charge of the voice even when it refuses the line, so the caller must not
    // release 13 again.
    EXPECT_EQ(g_released, std::vector<int>{13});
    // The other channel's speaker is not shown twice (a cut-in sends everything to 1).
    w.flags |= HUD_CUT_IN;
    // Level 8 would beat the level 2 line on channel 1, so the refusal comes only from speaker 1
    // already showing on channel 0.
    EXPECT_FALSE(hud_post_radio(high, 1, "再度", 0, 14));
    w.flags &= ~HUD_CUT_IN;
    EXPECT_EQ(g_released, (std::vector<int>{13, 14}));
    // A level as high takes the channel and releases the shown voice.
    tick(120);
    EXPECT_EQ(f.radio[0].countdown, 180);
    ASSERT_TRUE(hud_post_radio(high, 3, "前進", 0, 15));
    EXPECT_EQ(f.radio[0].speaker, 3);
    // The voice let go is 11, that of the line being replaced; the new line's 15 stays in use.
    EXPECT_EQ(g_released, (std::vector<int>{13, 14, 11}));
    EXPECT_EQ(f.radio[0].countdown, 300);
    // 299 of the 300 frames leave exactly one, which pins the end of the countdown to the 300th
    // frame and not one earlier or later.
    tick(299);
    EXPECT_EQ(f.radio[0].countdown, 1);
    tick(1);
    EXPECT_EQ(f.radio[0].countdown, 0);
    // Names and texts from outside are cleaned into their fields.
    std::snprintf(players.records[2].name, sizeof players.records[2].name, "X\x1b" "cY");
    f.radio[0].active = 0;
    ASSERT_TRUE(hud_post_radio(high, 2, "t\x1d", 0, -1));
    EXPECT_STREQ(f.radio[0].name, "XcY");
    EXPECT_STREQ(f.radio[0].text, "t");
    // Refused without the radio flag, or for an unknown message.
    w.flags = 0;
    EXPECT_FALSE(hud_post_radio(high, 1, "x", 0, -1));
    // The flag is put back so that the next refusal is due to the message row alone.
    w.flags = HUD_NOT_TUTORIAL;
    EXPECT_FALSE(hud_post_radio(5, 1, "x", 0, -1));
}

// An enemy's radio line is named after the named unit of the marker code it carries, which
// is also its icon.
TEST_F(Feed, AnEnemysRadioLineCarriesTheNameOfItsUnit) {
    int row = -1;
    for (int r = 218; r < 418 && row < 0; ++r)
        if (msgdb_get_chat_notice(r, nullptr)) row = r;
    ASSERT_GE(row, 0);
    const struct {
        int marker;
        const char* name;
    } rows[] = {{2, "【エース機】ミレト"}, {8, "特殊強化機兵"}, {15, "カルデン"}, {17, "Q/i－LU"}, {40, "強化機兵"}};
    for (const auto& r : rows) {
        // Starts each marker from an empty feed; otherwise the previous marker's line, also spoken
        // by -10, would still hold its channel.
        hud_feed_work() = HudFeedWork{};
        hud_feed_reset();
        ASSERT_TRUE(hud_post_radio(row, -10, "接近中", r.marker, -1)) << r.marker;
        const RadioChannel* c = nullptr;
        // Both channels are searched, so the test does not rely on which side an enemy speaker is
        // sent to. The loop variable is a reference, so c points into the feed work and stays
        // valid after the loop.
        for (const RadioChannel& ch : hud_feed_work().radio)
            if (ch.active && ch.speaker == -10) c = &ch;
        ASSERT_NE(c, nullptr) << r.marker;
        EXPECT_STREQ(c->name, r.name) << r.marker;
        EXPECT_EQ(c->icon, r.marker);
    }
}

TEST_F(Feed, AnnouncementKeepsTheHigherPriority) {
    HudFeedWork& f = hud_feed_work();
    ASSERT_TRUE(hud_post_announcement(0, "開始", 5, 1, 21, 52));
    EXPECT_EQ(f.announcement.countdown, 240);
    EXPECT_EQ(f.announcement.flag, 1);
    // Priority 4 loses to the 5 being shown, and as with the radio the refused line's voice is
    // released at once.
    EXPECT_FALSE(hud_post_announcement(0, "低い", 4, 0, 22));
    EXPECT_EQ(g_released, std::vector<int>{22});
    ASSERT_TRUE(hud_post_announcement(0, "同じ", 5, 0, -1));
    // An equal priority replaces the text, so voice 21 of the first announcement is released after
    // the refused 22.
    EXPECT_EQ(g_released, (std::vector<int>{22, 21}));
    EXPECT_STREQ(f.announcement.text, "同じ");
    // The new announcement has no voice (-1), so the busy time of the replaced one does not
    // linger, and no pause is added either.
    EXPECT_EQ(f.voice_busy, 0);
}

TEST_F(Feed, BalloonOnlyForTheOwnAndMasterPlayer) {
    // The balloon asks the real player records whether the own player is in the battle.
    TestPlayers real;
    player_system().set_local_player(0);
    EXPECT_FALSE(hud_request_comm_balloon(-2, nullptr, 5, 9)) << "the own player has not entered";
    real.records[0].state = 5;
    real.records[0].flags = pflag::OWN | pflag::HERE | pflag::ENTERED;
    // The player has entered by now, so it is the message of -1 that is refused.
    EXPECT_FALSE(hud_request_comm_balloon(0, nullptr, -1, 0));
    EXPECT_FALSE(hud_request_comm_balloon(3, nullptr, 5, 0)) << "not this cabinet's player";
    EXPECT_TRUE(hud_request_comm_balloon(-2, nullptr, 5, 9));
    EXPECT_FALSE(hud_request_comm_balloon(0, nullptr, 6, 0)) << "one balloon at a time";
    // Frees the balloon by hand, so that the last refusal can come only from the battle being
    // over.
    hud_feed_work().balloon.active = 0;
    w.flags |= HUD_BATTLE_OVER;
    EXPECT_FALSE(hud_request_comm_balloon(0, nullptr, 6, 0));
}

// These two suites call plain functions on flags and values, so they need neither the players nor
// the clock of the Feed fixture.
TEST(FeedEffects, EffectIndexPicksTheComposition) {
    struct Case {
        uint32_t flags;
        const char* comp;
    };
    const uint32_t combo = 1u << 5, critical = 1u << 6, counter = 1u << 20, sneak = 1u << 16, brave = 1u << 21;
    // The bits are judged as a combination: combo alone has its own composition, combo with
    // critical becomes the double one, and four effects together give "ef_qua2". Counter with
    // sneak has no composition at all.
    const Case cases[] = {
        {combo, "ef_combo"},
        {combo | critical, "ef_double"},
        {combo | critical | counter | brave, "ef_qua2"},
        {counter | sneak, nullptr},
        {1u << 23, "ef_regain"},
        {0, nullptr},
    };
    for (const Case& c : cases) {
        const char* got = feed_effect_comp(feed_effect_index(c.flags));
        if (c.comp) EXPECT_STREQ(got, c.comp) << std::hex << c.flags;
        else EXPECT_EQ(got, nullptr) << std::hex << c.flags;
    }
    // The pair does have an index of its own, 40; it is the lookup of the composition that returns
    // null for it.
    EXPECT_EQ(feed_effect_index(counter | sneak), 40);
}

TEST(FeedValue, PointsAfterTheNotice) {
    char out[FEED_LINE];
    // Each of the two flags adds its own bracketed part, and both parts show the same value with
    // an explicit plus sign.
    feed_compose_value(out, 0x02 | 0x08, 5);
    EXPECT_STREQ(out, "[戦闘  +5pt][貢献  +5pt]");
    // Bit 19 picks the "np" form without brackets; a negative value brings its own minus sign.
    feed_compose_value(out, 1u << 19, -12);
    EXPECT_STREQ(out, " -12np");
}

}  // namespace
