// The co-operative credit in the running program: the demo general parameters' co-operative
// event in the cabinet's stored server parameters, the reader tool with the demo card, the
// stand-in title server for its check and the stand-in matching servers; the script takes
// the card to the mode select, picks the co-operative entry and joins on its information
// page. A first run meets the title server (a new server resets the stored parameters),
// then the parameters are stored and the credit runs.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "card/backup.h"
#include "card/carddump.h"
#include "card/cardfile.h"
#include "card/cardrec.h"
#include "card/genparam_backup.h"
#include "card/pdata.h"
#include "card/recmap.h"
#include "card/servparam.h"
#include "core/genparam.h"
#include "e2e/card_script.h"
#include "e2e/coop_script.h"
#include "e2e/credit_rows.h"
#include "e2e/program.h"
#include "e2e/solo_credit.h"
#include "kulib/kulib.h"
#include "platform/paths.h"
#include "result/event/sevs.h"
#include "result/event/sevs_art.h"
#include "result/results/rslt_art.h"
#include "result/results/rslt_general.h"
#include "score/score_box.h"
#include "screens/entry_art.h"
#include "screens/gameseq/gameseq_art.h"
#include "screens/gameseq/gsrw_art.h"
#include "screens/modeselect/ms_art.h"
#include "screens/modeselect/ms_coop_art.h"
#include "battle/gs_setting_art.h"
#include "screens/modeselect/ms_event_art.h"
#include "support/legibility.h"
#include "ui2d/text_art.h"

namespace fs = std::filesystem;

namespace {

constexpr uint16_t kCoopEvent = 0x2016;  // the demo parameters' co-operative event


// The demo card with the pilot's entries of two demo events on it (the card's first two event
// records: id, battles, the five best EP, side) and the event point balance: the running solo
// event 0x0011 (three battles, 120 + 90 + 60 EP) and the ended solo event 0x0014.
constexpr uint16_t kRunningSolo = 0x0011, kEndedSolo = 0x0014;
constexpr size_t kCardEvents = 1724, kCardEventPoint = 1776, kCardMaterials = 1048;
bool write_event_card(const std::string& from, const std::string& to) {
    CardFile f;
    CardRecord rec;
    if (!card_file_load(f, from) || f.blocks.size() != 1) return false;
    card_block_status(f.blocks[0], &rec);
    const uint16_t entries[2][7] = {{kRunningSolo, 3, 120, 90, 60, 0, 0}, {kEndedSolo, 2, 200, 150, 0, 0, 0}};
    for (size_t e = 0; e < 2; ++e)
        for (size_t k = 0; k < 7; ++k) bytes::put_u16le(rec.b + kCardEvents + 16 * e + 2 * k, entries[e][k]);
    bytes::put_u32le(rec.b + kCardEventPoint, 270);
    card_seal(rec, true, true);
    card_image_build(rec, f.blocks[0]);
    return card_file_save(f, to);
}

// The demo card's check, "use the card", its PIN (0472) and the game points.
std::string entry_script() { return card_entry_script("0472"); }

// The entry with events on the card: the event reports before the mode select, each captured
// twice; the next button ("t_01") takes the running report on to the ended event's page.
std::string event_script(const std::string& d) {
    const SevsArtRect next = sevs_art_px(SEVS_ART_NEXT_RECT);
    const std::string at = std::to_string(int(next.x + next.w / 2)) + " " + std::to_string(int(next.y + next.h / 2));
    return entry_script() +
           "330 wait-mode event 400\n"
           "480 capture " + d + "/report_0.ppm\n"
           "560 capture " + d + "/report_1.ppm\n"
           "600 touch " + at + "\n604 release\n"
           "780 capture " + d + "/end_0.ppm\n"
           "900 capture " + d + "/end_1.ppm\n"
           "1000 wait-mode select 1500\n"
           "1100 capture " + d + "/select.ppm\n";
}

// The sortie onto the pilot's core: the type page's next, a touch on each core and the sortie
// button, again every 200 frames until the battle takes the pilot.
std::string sortie_script() {
    std::string s = "1120 touch 387 430\n1124 release\n";  // "t_next": the type
    for (long f = 1200; f < 1900; f += 200)
        s += std::to_string(f) + " touch 511 96\n" + std::to_string(f + 4) + " release\n" + std::to_string(f + 10) +
             " touch 511 342\n" + std::to_string(f + 14) + " release\n" + std::to_string(f + 20) +
             " touch 387 430\n" + std::to_string(f + 24) + " release\n";
    return s;
}

// The mode select's event entry: its information page captured once its join is lit (the
// network battle is possible once the matching server's ping has answered), the join, the
// sortie, the battle and its results: the record list's next button ("t_01") takes them on
// to the event battle's page, captured as it runs.
std::string event_battle_script(const std::string& d) {
    std::string s = entry_script() +
                    "330 wait-mode select 400\n" + ms_touch(440, ms_art_entry_rect(4)) +  // "t_m_event"
                    "445 wait-mode event-join-lit 900\n"
                    "560 capture " + d + "/event_info.ppm\n" + ms_touch(600, ms_event_art_button(0)) +
                    "885 wait-mode game-loop 400\n" + sortie_script();
    s += "2000 capture " + d + "/event_fight.ppm\n"
         "2100 wait-mode result 600\n"
         "2160 capture " + d + "/event_list.ppm\n"
         "2200 touch 358 31\n2204 release\n";
    for (int k = 0; k < 8; ++k) s += std::to_string(2300 + 150 * k) + " capture " + d + "/event_battle_" + std::to_string(k) + ".ppm\n";
    return s;
}

// The white figures drawn in a region: their ink box, how many digits it spans (a digit
// advances its cell's 16 units and a gap of 6: at 9/16 size on the battle page, at the cells'
// own size on the reports' and the prize exchange's number nodes; a leading 1 inks only its
// cell's right side) and how many separate runs of inked rows (one for a figure that stands
// alone).
constexpr float kBattleDigitPitch = 22.0f * 9.0f / 16.0f, kReportDigitPitch = 22.0f;
struct Figure {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    int digits = 0, row_runs = 0;
    int height() const { return y1 < 0 ? 0 : y1 - y0 + 1; }
};
Figure figure_in(const Picture& pic, const TextRegion& r, float pitch) {
    Figure f;
    auto ink = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= pic.w || y >= pic.h) return false;
        const unsigned char* c = pic.at(x, y);
        return c[0] > 200 && c[1] > 200 && c[2] > 200;
    };
    std::vector<bool> row(size_t(std::max(r.h, 0)), false);
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
            if (ink(r.x + x, r.y + y)) {
                row[size_t(y)] = true;
                f.x0 = std::min(f.x0, r.x + x), f.x1 = std::max(f.x1, r.x + x);
                f.y0 = std::min(f.y0, r.y + y), f.y1 = std::max(f.y1, r.y + y);
            }
    // A digit's last column ends a few pixels past its pitch.
    if (f.x1 >= 0) f.digits = std::max(1, int(std::ceil(float(f.x1 - f.x0 + 1 - 3) / pitch)));
    for (size_t i = 0; i < row.size(); ++i) f.row_runs += row[i] && (i == 0 || !row[i - 1]);
    return f;
}

class CoopCredit : public testing::Test {
protected:
    Program p;
    Helper servers{p, "gnstand"};
    Helper title{p, "nsstand"};
    CardReaderTool reader{p};
    std::string card = p.dir() + "/demo.card";
    std::vector<uint16_t> dropped_events;  // demo events left out of the stored parameters
    std::function<void(uint8_t*)> edit_parameters;  // changes to the stored demo parameters
    // Cabinet 121 (address 127.0.0.131): a number no other test takes (the loop-back battle
    // binds 80..85), so the matching ping's fixed local port is free while other runs share the machine.
    std::string cabinet = "-p121";
    std::string record = p.dir() + "/nsrecord";  // the stand-in title server's requests
    std::string report = p.dir() + "/report.jsonl";  // the credit's battle report
    // Unpaced, an undrawn cabinet runs its frames far faster than the battle's clock (the
    // network's, in wall time): the boss rides its whole route in seconds. A raid whose
    // enemies' schedule must meet the boss's route runs paced.
    bool unpaced = true;
    // The stand-in title server's own events (its co-operative event and raid rule) instead
    // of the demo parameters stored on the cabinet.
    bool stand_in_events = false;

    void TearDown() override {
        reader.stop();
        title.stop();
        servers.stop();
    }

    // The stand-ins, the parameters, the reader with the demo card and the cabinet with its
    // script; the card goes in once the attract runs.
    void start(const std::string& script) {
        if (!fs::exists(card)) fs::copy_file(p.dir() + "/rom/card/demo.card", card);
        ASSERT_TRUE(servers.start(test_gnstand(), {"--match-port", "0", "--ping-port", "0", "--dist-port", "0", "--group",
                                                "1", "--echo-room", "1", "--lobby-attr", "42"}));
        ASSERT_TRUE(servers.wait_for_log("listening match=", 20000)) << servers.output();
        const std::string match = digits_after(servers.output(), "match="), ping = digits_after(servers.output(), "ping=");
        const std::string data = p.dir() + "/nsdata";
        fs::copy(test_source_dir() + "/tools/nsstand/data", data, fs::copy_options::recursive);
        fs::copy_file(test_source_dir() + "/data/demo/cardinfo_response.txt", data + "/cardinfo_response.txt",
                      fs::copy_options::overwrite_existing);
        fs::create_directories(record);
        std::vector<std::string> args = {"--port", "0", "--data", data, "--record", record};
        if (!stand_in_events) args.push_back("--no-event");
        ASSERT_TRUE(title.start(test_nsstand(), args));
        ASSERT_TRUE(title.wait_for_log("listening on 127.0.0.1:", 20000)) << title.output();
        const std::string port = digits_after(title.output(), "127.0.0.1:");
        // The frame bound is a hang guard only. The game server this cabinet hosts keeps the
        // wall clock (a guest in another process may join), so its entry wait lasts its 30-60
        // seconds however fast the frames come, and undrawn unpaced frames come at several
        // thousand a second: 150,000 ran out in the entry wait.
        // The reader tool starts only for the credit: the first run is a cabinet whose reader
        // is switched off, else its start-up check stops on the missing reader (error 23).
        auto run = [&](const std::pair<std::string, std::string>& input, bool reader_on) {
            return p.start({cabinet, "-log14"}, {{"QVD_TEST_UNPACED", unpaced ? "1" : ""},
                                        {"QVD_MAX_FRAMES", "5000000"},
                                        {"QVD_NS_STANDIN", "127.0.0.1:" + port},
                                        {"QVD_GN_MATCH_ADDRESS", "127.0.0.1:" + match},
                                        {"QVD_GN_PING_PORT", ping},
                                        {"QVD_TEST_NO_CARD_READER", reader_on ? "" : "1"},
                                        {"QVD_BATTLE_REPORT", reader_on ? report : ""},
                                        input});
        };
        ASSERT_TRUE(run({"QVD_TEST_INPUT", p.write_file("first.txt", "0 wait-mode attract 300\n")}, false));
        // The attend answer's parameters stored (with the server's address) before it ends.
        ASSERT_TRUE(p.wait_for_log("server parameters: rule template 0", 300000)) << p.output();
        ASSERT_TRUE(p.wait_for_log("system mode 4 (attract)", 300000)) << p.output();
        p.signal(SIGTERM);
        ASSERT_FALSE(p.wait(60000).timed_out);
        fs::remove(p.dir() + "/output.txt");  // the next run's log alone
        if (!stand_in_events) store_demo_parameters(p.storage_root(), dropped_events, edit_parameters);
        if (HasFatalFailure()) return;
        drop_serial_links(p.storage_root());
        ASSERT_TRUE(reader.start(card, {"--insert-at", "604800"})) << reader.output();
        ASSERT_TRUE(run(p.input_script(script), true));
        ASSERT_TRUE(p.wait_for_log("system mode 4 (attract)", 300000)) << p.output();
        ASSERT_TRUE(reader.control("insert"));
    }

    // Every screen of the credit (the co-operative or event entry, its lobby and set-up, the
    // battle and its results) had its art: each test of these credits checks the log for it.
    ProgramRun finish(const std::string& last_line, int timeout_ms) {
        p.wait_for_log(last_line, timeout_ms);
        p.signal(SIGTERM);
        ProgramRun r = p.wait(60000);
        for (const std::string& line : missing_art_lines(r.log)) ADD_FAILURE() << line;
        return r;
    }

    // The demo card's record (copied in first when the run has none yet).
    bool read_card(CardRecord* out) {
        if (!fs::exists(card)) fs::copy_file(p.dir() + "/rom/card/demo.card", card);
        CardFile f;
        return card_file_load(f, card) && (card_block_status(f.blocks[0], out) & cardstat::VALID);
    }

    struct Gain {
        int gained = -1, level_before = -1, level_after = -1;  // union levels from 1
        int reward = 0;                                        // the tally's plain experience
    };
    static testing::AssertionResult read_gain(const std::string& log, Gain* g) {
        const size_t at = log.find("rslt: co-operative experience gained ");
        if (at == std::string::npos) return testing::AssertionFailure() << "no experience line\n" << log;
        if (std::sscanf(log.c_str() + at, "rslt: co-operative experience gained %d, level %d -> %d", &g->gained,
                        &g->level_before, &g->level_after) != 3)
            return testing::AssertionFailure() << log.substr(at, 80);
        g->reward = logged_battle_reward(log);
        return testing::AssertionSuccess();
    }

    // The last End the title server took carries the card's per-mode totals as the card holds
    // them after the credit.
    void expect_end_totals_match_card() {
        const std::string end = last_recorded_end(record);
        ASSERT_FALSE(end.empty()) << "no End recorded";
        CardFile f;
        ASSERT_TRUE(card_file_load(f, card));
        const std::vector<CardField> fields = card_file_fields(f);
        EXPECT_EQ(end_array(end, "total_playtime="), std::to_string(card_field_int(fields, "total_playtime"))) << end.substr(0, 2000);
        for (const char* name : {"total_round", "total_win", "total_lose", "total_point", "total_battletime"}) {
            std::string want = "{";
            for (int k = 0; k < 4; ++k) want += std::to_string(card_field_int(fields, std::string(name) + "[" + std::to_string(k) + "]")) + ",";
            EXPECT_EQ(end_array(end, std::string(name) + "={"), want + "}") << name;
        }
        EXPECT_GT(card_field_int(fields, "total_round[3]"), 0) << "the raid is not in the co-operative row";
        // And every other field of the stats it shares with the card.
        expect_end_carries_card(end, fields);
    }
    // The text of a field of a recorded request: "{...}" for an array (the key ends in "={"),
    // else the value up to the next separator.
    static std::string end_array(const std::string& text, const std::string& key) {
        size_t at = text.find(key);
        while (at != std::string::npos && at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_')) at = text.find(key, at + 1);
        if (at == std::string::npos) return "(missing " + key + ")";
        const size_t from = at + key.size() - (key.back() == '{' ? 1 : 0);
        const size_t to = key.back() == '{' ? text.find('}', from) + 1 : text.find_first_of("& \n,}", from);
        return text.substr(from, to - from);
    }

    // The battle report the raid wrote at its end: a line for each robot that took part (the
    // pilot's own, place 0, among them) and the battle's last, with the raid's winner (0 the
    // players' side, 1 the enemies').
    void expect_report_winner(int winner) {
        std::ifstream in(report);
        std::string line, last;
        int robots = 0;
        bool pilot = false;
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            if (line.find("\"place\":") != std::string::npos) ++robots, pilot |= line.find("\"place\":0,") != std::string::npos;
            last = line;
        }
        ASSERT_NE(last.find("\"battle\":"), std::string::npos) << "no battle line in the report: " << last;
        EXPECT_NE(last.find("\"winner\":" + std::to_string(winner) + ","), std::string::npos) << last;
        EXPECT_GT(robots, 0) << "no robot's line";
        EXPECT_TRUE(pilot) << "no line of the pilot's robot";
    }

    // The card written as the results end: the pilot's co-operative experience and level as
    // the results counted them; with `won` 0 or 1, the co-operative row's win or loss.
    void expect_card_counts(const CardRecord& before, const Gain& g, int won = -1) {
        CardRecord after;
        ASSERT_TRUE(read_card(&after));
        int level_before = -1, level_after = -1;
        const int32_t exp_before = card_coop_experience(before, &level_before), exp_after = card_coop_experience(after, &level_after);
        EXPECT_EQ(level_before, g.level_before - 1);
        EXPECT_EQ(level_after, g.level_after - 1);
        EXPECT_EQ(exp_after, expected_card_experience(exp_before, level_before, level_after, g.gained, g.reward));
        EXPECT_NE(std::memcmp(before.b, after.b, sizeof before.b), 0) << "the card holds nothing of this credit";
        // The co-operative battle's row of the play types' table: not counted, recorded in
        // the co-operative row (3) only, not rated.
        const std::vector<CardField> was = card_record_fields(before), now = card_record_fields(after);
        auto delta = [&](const std::string& n) { return card_field_int(now, n) - card_field_int(was, n); };
        EXPECT_EQ(delta("play_count"), 0) << "a co-operative battle is not a counted play";
        EXPECT_GE(delta("day_plays"), 1);
        EXPECT_EQ(delta("total_round[3]"), 1) << "the raid recorded in the co-operative row";
        for (int k = 0; k < 3; ++k) EXPECT_EQ(delta("total_round[" + std::to_string(k) + "]"), 0) << k;
        EXPECT_EQ(delta("rank_point"), 0) << "a co-operative battle is not rated";
        if (won >= 0) {
            EXPECT_EQ(delta("total_win[3]"), won) << "the raid's win in the co-operative row";
            EXPECT_EQ(delta("total_lose[3]"), 1 - won) << "the raid's loss in the co-operative row";
        }
    }
};

// The co-operative experience page once its counting is done, as a person reads it: the
// first of the captures coop_exp_K.ppm whose figures stand as in the next one (the experience
// counts up and the gauge fills for a while), with the page still shown; -1 if none.
int settled_experience_page(const std::string& d, Picture* exp) {
    auto figures_of = [](const Picture& pic) {  // the experience gained's places and the level's
        const RsltArtRect e = rslt_art_px({RSLT_ART_COOP_GETEXP_X, RSLT_ART_COOP_GETEXP_Y, 48, 0});
        const RsltArtRect l = rslt_art_px({RSLT_ART_COOP_LEVEL_X, RSLT_ART_COOP_NUMBERS_Y, 0, 0});
        const TextRegion boxes[2] = {{int(e.x) - 2, int(e.y) - 6, int(e.w) + RSLT_ART_COOP_DIGIT_W + 4, RSLT_ART_COOP_DIGIT_H + 12},
                                     {int(l.x) - RSLT_ART_COOP_DIGIT_W - 2, int(l.y) - 6, RSLT_ART_COOP_DIGIT_W + 4, RSLT_ART_COOP_DIGIT_H + 12}};
        std::vector<unsigned char> v;
        for (const TextRegion& b : boxes)
            for (int y = std::max(b.y, 0); y < b.y + b.h && y < pic.h; ++y)
                for (int x = std::max(b.x, 0); x < b.x + b.w && x < pic.w; ++x) v.push_back(pic.at(x, y)[0]);
        return v;
    };
    for (int k = 0; k + 1 < kCoopExpCaptures; ++k) {
        Picture a, b;
        if (!read_ppm(d + "/coop_exp_" + std::to_string(k) + ".ppm", &a) ||
            !read_ppm(d + "/coop_exp_" + std::to_string(k + 1) + ".ppm", &b))
            continue;
        if (label_legible(a, rslt_art_label("rslt_lbl_coop_gained")) && figures_of(a) == figures_of(b)) {
            *exp = a;
            return k;
        }
    }
    return -1;
}

// One figure's glyph at a place of the record (its sprite's box, screen pixels).
testing::AssertionResult digit_at(const Picture& exp, float x, float y, char c) {
    const char text[2] = {c, 0};
    return text_legible(exp, {int(x) - 2, int(y) - 6, RSLT_ART_COOP_DIGIT_W + 4, RSLT_ART_COOP_DIGIT_H + 12}, text, {10, 20});
}

// The record's battle time as a person reads it, "M:SS": the minutes (one figure after its
// pad), the colon between them and the seconds, for a battle of `seconds` under ten
// minutes; the orders' total under its own caption, its colon in place too.
void expect_times_read(const Picture& exp, int seconds) {
    float mx = 0, sx = 0, y = 0;
    for (const RsltArtCoopNode& n : rslt_art_coop_record_nodes) {
        const RsltArtRect at = rslt_art_px({n.x, n.y, 0, 0});
        if (std::string(n.name) == "batime_local_m_DM") mx = at.x, y = at.y;
        if (std::string(n.name) == "batime_local_s_DM") sx = at.x;
    }
    const float w = RSLT_ART_COOP_DIGIT_W;
    const int m = seconds / 60, s = seconds % 60;
    EXPECT_TRUE(digit_at(exp, mx + w, y, char('0' + m))) << "the battle time's minutes";
    EXPECT_TRUE(label_legible(exp, rslt_art_label("rslt_lbl_coop_colon_time"))) << "the battle time's colon";
    EXPECT_LT(mx + 2 * w, float(rslt_art_label("rslt_lbl_coop_colon_time").x + 2)) << "the colon after the minutes";
    EXPECT_GE(sx, float(rslt_art_label("rslt_lbl_coop_colon_time").x + rslt_art_label("rslt_lbl_coop_colon_time").label.w - 2))
        << "the seconds after the colon";
    EXPECT_TRUE(digit_at(exp, sx, y, char('0' + s / 10))) << "the battle time's tens of seconds";
    EXPECT_TRUE(digit_at(exp, sx + w, y, char('0' + s % 10))) << "the battle time's seconds";
    for (const char* colon : {"rslt_lbl_coop_colon_total", "rslt_lbl_coop_colon_first", "rslt_lbl_coop_colon_second"})
        EXPECT_TRUE(label_legible(exp, rslt_art_label(colon))) << colon;
    EXPECT_TRUE(label_legible(exp, rslt_art_label("rslt_lbl_coop_total"))) << "the orders' total's caption";
}

// The raid's outcome word in the experience page's record.
testing::AssertionResult outcome_reads(const Picture& exp, const char* word) {
    for (const RsltArtCoopNode& n : rslt_art_coop_record_nodes)
        if (std::string(n.name) == "shohai_DM") {
            const RsltArtRect r = rslt_art_px({n.x, n.y, 22, 0});
            return text_legible(exp, {int(r.x) - 6, int(r.y) - 6, int(r.w) + 12, RSLT_ART_COOP_DIGIT_H + 12}, word, {10, 20});
        }
    return testing::AssertionFailure() << "no outcome node in the record";
}

// The record's core break grade: how much of the enemies' core the raid broke (S an emptied
// core .. E a whole one).
testing::AssertionResult grade_reads(const Picture& exp, const char* grade) {
    for (const RsltArtCoopNode& n : rslt_art_coop_record_nodes)
        if (std::string(n.name) == "bossbreak_DM") {
            const RsltArtRect r = rslt_art_px({n.x, n.y, 0, 0});
            return text_legible(exp, {int(r.x) - 2, int(r.y) - 6, RSLT_ART_COOP_DIGIT_W + 4, RSLT_ART_COOP_DIGIT_H + 12}, grade,
                                {10, 20});
        }
    return testing::AssertionFailure() << "no core break node in the record";
}

testing::AssertionResult legible(const std::string& capture, const MsArtRect& design, const char* text, int size) {
    Picture pic;
    if (!read_ppm(capture, &pic)) return testing::AssertionFailure() << "no capture " << capture;
    const MsArtRect r = ms_art_px(design);
    return text_legible(pic, {int(r.x) - 2, int(r.y) - 2, int(r.w) + 4, int(r.h) + 4}, text, {10, float(size)});
}

// Who holds each place of a raid, read from the log line by line: the game server gives a
// place to a bot (team 0, for the raid's length) or to an enemy robot (until its host reports
// it gone or its spawn times out), and this cabinet holds an enemy robot it runs in its
// player record of that place from its entry into play to its retirement. No place is given
// while someone holds it; each failure names the line.
struct RaidPlaces {
    std::vector<int> bots, enemies;  // places given, in order
    std::vector<std::string> faults;
};
RaidPlaces raid_places(const std::string& log) {
    RaidPlaces out;
    std::map<int, std::string> server, cabinet;  // place -> holder
    auto after = [](const std::string& line, const char* key) {
        const size_t at = line.find(key);
        return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + std::strlen(key));
    };
    auto id_of = [](const std::string& line) {
        const size_t at = line.find("0x");
        return at == std::string::npos ? std::string() : line.substr(at, 10);
    };
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        int place = -1;
        if (line.rfind("gamesrv: bot in place ", 0) == 0) {
            place = after(line, "in place ");
            out.bots.push_back(place);
            if (server.count(place)) out.faults.push_back(line + ": the server's place is " + server[place] + "'s");
            if (cabinet.count(place)) out.faults.push_back(line + ": enemy robot " + cabinet[place] + " still in play there");
            server[place] = "a bot";
        } else if (line.rfind("gamesrv: enemy robot 0x", 0) == 0 && line.find(" in place ") != std::string::npos) {
            place = after(line, " in place ");
            out.enemies.push_back(place);
            if (server.count(place)) out.faults.push_back(line + ": the server's place is " + server[place] + "'s");
            if (cabinet.count(place)) out.faults.push_back(line + ": enemy robot " + cabinet[place] + " still in play there");
            server[place] = id_of(line);
        } else if (line.rfind("gamesrv: enemy robot 0x", 0) == 0 && (place = after(line, " left place ")) >= 0) {
            server.erase(place);
        } else if ((place = after(line, "gamesrv: the enemy robot's place ")) >= 0) {
            server.erase(place);
        } else if (line.rfind("enemy: robot 0x", 0) == 0 && (place = after(line, ") in play in place ")) >= 0) {
            if (server.count(place) && server[place] != id_of(line))
                out.faults.push_back(line + ": the server gave the place to " + server[place]);
            cabinet[place] = id_of(line);
        } else if (line.rfind("enemy: robot 0x", 0) == 0 && (place = after(line, " retired here, leaving place ")) >= 0) {
            cabinet.erase(place);
        }
    }
    return out;
}

// Every robot of a raid in a place of its own (raid_places), as each raid soak checks it;
// how many enemy robots came varies from run to run (the spawner's picks are not seeded).
void expect_places_of_their_own(const std::string& log) {
    const RaidPlaces places = raid_places(log);
    EXPECT_EQ(std::count(places.bots.begin(), places.bots.end(), 0), 0) << "a bot in the pilot's place";
    EXPECT_EQ(std::count(places.enemies.begin(), places.enemies.end(), 0), 0) << "an enemy robot in the pilot's place";
    for (const std::string& f : places.faults) ADD_FAILURE() << f;
    std::printf("bots in places");
    for (int b : places.bots) std::printf(" %d", b);
    std::printf("; enemy robots in places");
    for (int e : places.enemies) std::printf(" %d", e);
    std::printf("\n");
}

// The largest game-point package (1,300 points for five credits): its points, one a second
// from the sortie on, outlast a raid played to its clock and its results. The smallest (260)
// ran out in a five-minute raid: the continue notice ended the play in the battle, and its
// results skipped the record list and went to the game over.
CardEntryOptions large_package() {
    CardEntryOptions large;
    large.game_point_x = 832;  // "t_circle_gp_btn_l"
    large.coins = 5;
    return large;
}

}  // namespace

// The demo card's pilot picks the co-operative entry of the mode select: its information
// page shows the event, its rules and the three buttons with their words, and the join goes
// through the lobby (matched alone, the game server hosted here) to the event's raid on the
// demo stage with bots beside the pilot. A long run (two boots and a battle's start).
TEST_F(CoopCredit, SoakTheCoopEntryShowsItsInformationPageAndTheJoinStartsTheRaid) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    const std::string d = p.dir();
    start(coop_script(d));
    if (HasFatalFailure()) return;
    ProgramRun r = finish("window: frame captured (" + d + "/sortie.ppm)", 600000);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_TRUE(in_order(r.log, {"system mode 8 (game)", "game::change_mode(7 SELECT)",
                                 "mode select: entry 6 chosen (play type 7, event 0x2016)",
                                 "game::change_mode(10 LOBBY)", "game::change_mode(12 GAME_SETTING)",
                                 "gamesrv: the room's rule from station 0x10000001: 8 places, 4 pilots, 3 bots, stage 0, 300 s",
                                 "gamesrv: mode 4 (battle) begins", "game::change_mode(14 GAME_LOOP)"}))
        << r.log;
    const std::string info = d + "/coop_info.ppm";
    const int label = int(ms_coop_art_button(0).h * MS_ART_SY) * 3 / 5;
    for (int b = 0; b < 3; ++b)
        EXPECT_TRUE(legible(info, ms_coop_art_button(b), ms_coop_art_label(b), label)) << ms_coop_art_label(b);
    EXPECT_TRUE(legible(info, {MS_COOP_NAME_X, MS_COOP_NAME_Y, 132, 10}, "デモ・協力戦", int(MS_COOP_TEXT_CELL)));
    EXPECT_TRUE(legible(info, {MS_COOP_INFO_X, ms_coop_art_info_y(0), 50, 10}, "インフォメーション", int(MS_COOP_TEXT_CELL)));
    EXPECT_TRUE(legible(info, {MS_COOP_RULE_X, MS_COOP_RULE_Y, 40, 10}, "味方と協力して", int(MS_COOP_TEXT_CELL)));
    // The entry class by its name (the demo event's lowest class, the first: D5).
    EXPECT_TRUE(legible(info, {MS_COOP_INFO_X, ms_coop_art_info_y(3), 40, 10}, "参加資格", int(MS_COOP_TEXT_CELL)));
    EXPECT_TRUE(legible(info, {MS_COOP_VALUE_X, ms_coop_art_info_y(3), 60, 10}, "クラスD5以上", int(MS_COOP_TEXT_CELL)));
    // The running event's status on its plate, and the operator's picture in her place (hair,
    // face and uniform where the drawing has them).
    Picture pic;
    ASSERT_TRUE(read_ppm(info, &pic));
    {  // the plate's left edge falls between two pixels: its word a little soft
        const MsArtRect s = ms_art_px(MS_COOP_STATUS_RECT);
        EXPECT_TRUE(text_legible(pic, {int(s.x) - 2, int(s.y) - 2, int(s.w) + 4, int(s.h) + 4}, ms_coop_art_word(4),
                                 {10, float(MS_COOP_WORD_SIZE), 1, 1, 0, 0.85f}))
            << ms_coop_art_word(4);
    }
    const MsArtRect op = MS_COOP_OPERATOR_RECT;
    const EntryArtBox her = entry_art_operator_box(op.x, op.y, op.w, op.h, MS_ART_SX, MS_ART_SY);
    const struct {
        float u, v;
        uint32_t colour;
    } marks[] = {{GSLD_ART_FACE_U, GSLD_ART_HAIR_V, GSLD_ART_HAIR},
                 {GSLD_ART_FACE_U, GSLD_ART_FACE_V, GSLD_ART_SKIN},
                 {GSLD_ART_UNIFORM_U, GSLD_ART_UNIFORM_V, GSLD_ART_UNIFORM}};
    for (const auto& m : marks) {
        const int x = int(her.x + m.u * her.w / 100), y = int(her.y + m.v * her.h / 190);
        const unsigned char* c = pic.at(x, y);
        const int r = int(m.colour >> 16 & 0xFF), g = int(m.colour >> 8 & 0xFF), b = int(m.colour & 0xFF);
        EXPECT_TRUE(std::abs(c[0] - r) <= 32 && std::abs(c[1] - g) <= 32 && std::abs(c[2] - b) <= 32)
            << "the operator at " << x << "," << y << ": " << int(c[0]) << " " << int(c[1]) << " " << int(c[2]);
    }
}


// The co-operative page's in-store battle: its notice's yes makes the credit a group play, and
// the credit gathers in the sortie lobby: its title, the in-store balloon, the line on the
// operation's difficulty and the pilot's panel with its name in the first place.
TEST_F(CoopCredit, SoakTheInStoreCoopGathersInTheSortieLobby) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    const std::string d = p.dir();
    start(card_entry_script("0472") + "330 wait-mode select 400\n" + ms_touch(440, ms_art_entry_rect(6)) +
          "445 wait-mode coop-join-lit 900\n" + ms_touch(450, ms_coop_art_button(1)) +
          "530 touch 384 328\n534 release\n"  // the notice's yes
          "535 wait-mode lobby 900\n536 wait-mode lobby-start-offered 900\n"
          "570 capture " + d + "/store_lobby.ppm\n");
    if (HasFatalFailure()) return;
    ProgramRun r = finish("window: frame captured (" + d + "/store_lobby.ppm)", 600000);
    ASSERT_FALSE(r.timed_out);
    EXPECT_TRUE(in_order(r.log, {"mode select: entry 6 chosen (play type 7, event 0x2016, in the store)",
                                 "game::change_mode(10 LOBBY)"}))
        << r.log;
    Picture lobby;
    ASSERT_TRUE(read_ppm(d + "/store_lobby.ppm", &lobby));
    EXPECT_TRUE(label_legible(lobby, gset_art_title(17)));
    // The balloon of the in-store lobbies is the operator's strip's, under the screen.
    EXPECT_TRUE(text_legible(lobby, {int(ENTRY_ART_BALLOON_X) + 2, int(ENTRY_ART_BALLOON_Y) + 6, int(ENTRY_ART_BALLOON_W) - 4, 16},
                             "店内プレイヤーのエントリー受付中です。", {10, 13}));
    // The line over the screens' backdrop (its mark's thin strokes lost in the backdrop's lines).
    EXPECT_TRUE(text_legible(lobby, {440, 154, 590, 24}, "作戦難度は作戦適性の低い参加者に合わせて調整されます。", {10, 16}));
    EXPECT_TRUE(label_legible(lobby, text_art_find_placed(gset_art_labels(), "gset_lbl_LV_normal"))) << "the difficulty";
    const GsetArtRect own = gset_art_lobby_place(0, true);
    const int cx = int((own.x + own.w / 2) * GSET_ART_SX), cy = int((own.y + own.h / 2) * GSET_ART_SY);
    EXPECT_TRUE(text_legible(lobby, {cx + int(GSET_ART_NAME_LEFT * GSET_ART_SX), cy - 14,
                                     int((GSET_ART_NAME_RIGHT - GSET_ART_NAME_LEFT) * GSET_ART_SX), 16},
                             "DEMO PILOT", {10, 10}));
}

// The raid through the boss's phases: the enemy manager runs the event's schedule on this
// cabinet (the master): the opening and the main phase, zako waves brought into play here and
// shot down by the bots, the boss set up with its six parts once the control points run
// (their field objects attached and their hit points shared out over its core). The bots
// break the two open sub-cores and the boss goes down (should it rise again, the two held
// back open and fall in turn, and it goes down again). In a down the bots make for its
// entry, board it and fire on its core: when they empty it the battle ends before its clock,
// the players' side (team 0) winning by the enemies' defeat, else the raid is won on its
// clock. The results show the raid's record (the win by defeat or on time) and the card is
// written when they end.
TEST_F(CoopCredit, SoakTheRaidTakesTheBossThroughItsDownsToTheResults) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    const std::string d = p.dir();
    CardRecord before;
    ASSERT_TRUE(read_card(&before));
    start(raid_script(d, large_package()));
    if (HasFatalFailure()) return;
    ProgramRun r = finish("window: frame captured (" + d + "/after.ppm)", 1800000);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_EQ(r.log.find("game points: none left"), std::string::npos) << "the package ran out before the raid's end";
    // The boss goes down once two sub-cores are lost, and again (after it rose) once the other
    // two are; in a down its riders' rounds wear down the enemies' core. The raid is the
    // players' win: by the boss's fall (factor 0) when that core is emptied, else on the clock
    // (factor 1). Which one depends on how many rounds the bots have left for the core.
    const bool second_down = r.log.find("enemy: boss active -> down (flagged) (downs 1") != std::string::npos;
    const int downs = second_down ? 2 : 1;
    const bool fell = r.log.find("battle: over (result factor 0, winner 0)") != std::string::npos;
    std::vector<std::string> steps = {"mode select: the co-operative page's join lit",
                                      "gamesrv: the stage information from station 0x10000001 puts the enemies on team 1",
                                      "enemy: boss parts built: 6, hit points divided by 106.2",
                                      "enemy: co-operative battle: group set 0, level 0, stage mode 0, enemy team 1, boss set up",
                                      "game::change_mode(14 GAME_LOOP)", "(opening phase, kind 0) runs", "(main phase, kind 0) runs",
                                      "enemy: boss waiting to appear -> active", "enemy: boss active -> down (flagged) (downs 0"};
    if (second_down)
        steps.insert(steps.end(), {"enemy: boss down (flagged) -> active (downs 1", "enemy: boss active -> down (flagged) (downs 1"});
    steps.insert(steps.end(), {"game::change_mode(18 RESULT)",
                               fell ? "battle: over (result factor 0, winner 0)" : "battle: over (result factor 1, winner 0)",
                               "rslt: page 0 opens", "rslt: page 8 opens", "game::change_mode(7 SELECT)"});
    EXPECT_TRUE(in_order(r.log, steps)) << r.log;
    std::printf("the boss went down %d time(s); the raid was won %s\n", downs, fell ? "by its fall" : "on the clock");
    // Robots board the boss in its downs; what their rounds take of its core is printed.
    EXPECT_NE(r.log.find(" boards the boss (downs "), std::string::npos) << r.log;
    // Riders aboard together are set apart, none on another's spot (there each would stand in
    // the other's line of fire); a rider downed on the boss leaves its spot to the next.
    struct Set {
        int player, down;
        float x, z;
    };
    std::vector<Set> set, aboard;
    std::istringstream lines(r.log);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("enemy: player ");
        if (at == std::string::npos) continue;
        Set s{};
        float y = 0;
        if (std::sscanf(line.c_str() + at, "enemy: player %d rides the boss no more", &s.player) == 1 &&
            line.find(" rides the boss no more") != std::string::npos) {
            std::erase_if(aboard, [&](const Set& o) { return o.player == s.player; });
        } else if (std::sscanf(line.c_str() + at, "enemy: player %d boards the boss (downs %d), set at (%f, %f, %f)", &s.player,
                               &s.down, &s.x, &y, &s.z) == 5) {
            std::erase_if(aboard, [&](const Set& o) { return o.down != s.down; });  // the riders of a past down stepped off
            for (const Set& o : aboard) EXPECT_GT(std::hypot(s.x - o.x, s.z - o.z), 2.5f) << line;
            aboard.push_back(s);
            set.push_back(s);
        }
    }
    EXPECT_FALSE(set.empty()) << "no boarding names where its rider is set";
    const size_t core_hit = r.log.find("enemy: boss core first hit in down ");
    EXPECT_NE(core_hit, std::string::npos) << "no hit on the boss's core";
    std::printf("%s\n", core_hit == std::string::npos ? "no hit on the boss's core"
                                                    : r.log.substr(core_hit, r.log.find('\n', core_hit) - core_hit).c_str());
    // Won on the clock: the riders' rounds still took some of the enemies' core, as the boss
    // record last logged it ("enemy: boss A -> B (downs D, vital V/M, core C)").
    const size_t state_line = r.log.rfind(", vital ");
    const size_t core_at = state_line == std::string::npos ? state_line : r.log.find(", core ", state_line);
    if (!fell && core_at != std::string::npos) {
        EXPECT_LT(std::atof(r.log.c_str() + core_at + 7), 1.0f) << "the riders' rounds never reached the enemies' core";
    }
    // Each down follows the loss of two sub-cores (all four fall for a second down), each
    // credited to a player.
    int subcores = 0;
    for (int k = 0; k < 4; ++k)
        subcores += r.log.find("enemy: boss part 5/" + std::to_string(k) + " destroyed (last hit by ") != std::string::npos;
    EXPECT_EQ(subcores, 2 * downs);
    // The zako on the enemies' side, the players' bots on the other.
    EXPECT_NE(r.log.find(", team 1) spawned here at point"), std::string::npos) << r.log;
    // The bots' shots meet the zako (a zako has a body once its model is made). How many go
    // down in the raid's five minutes varies from run to run (none to a few); each one down
    // while the boss stands active costs the boss life.
    EXPECT_NE(r.log.find(" first hit by player "), std::string::npos) << r.log;
    size_t downed = 0;
    for (size_t at = r.log.find("enemy: zako 0x"); at != std::string::npos; at = r.log.find("enemy: zako 0x", at + 1))
        downed += r.log.compare(at + 22, 7, " downed") == 0;
    const size_t last = r.log.rfind("downed; boss vital ");
    std::printf("zako downed in the raid: %zu; %s\n", downed,
                last == std::string::npos ? "the boss untouched" : r.log.substr(last, r.log.find('\n', last) - last).c_str());
    // A part that falls is credited to the player who brought it down.
    for (size_t at = r.log.find(" destroyed (last hit by "); at != std::string::npos;
         at = r.log.find(" destroyed (last hit by ", at + 1))
        EXPECT_NE(r.log.compare(at + 24, 2, "-1"), 0) << r.log.substr(at, 60);
    EXPECT_EQ(r.log.find(", team 0) spawned"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("gamesrv: bot in place 1 (team 1)"), std::string::npos) << r.log;
    // The raid is a co-operative event below its final level: the room does not go on, and the
    // first page says so on its red plate beside the record window.
    const size_t follow = r.log.find("rslt: the battle's follow-up kind ");
    ASSERT_NE(follow, std::string::npos) << r.log;
    const int kind = std::atoi(r.log.c_str() + follow + 34);
    EXPECT_EQ(kind, 14) << r.log.substr(follow, 80);
    // Why: the pilot's union level (its first, or the one this raid's experience brings) is
    // far below the room's cap (the rule's 128 levels), and the easy raid is not under a new
    // pilot's grade band.
    Gain g;
    ASSERT_TRUE(read_gain(r.log, &g));
    EXPECT_NE(r.log.find("game: co-operative event at level " + std::to_string(g.level_after - 1) +
                         " of cap 127, difficulty 0 against band 0"),
              std::string::npos)
        << r.log;
    EXPECT_NE(r.log.find("rslt: the battle's follow-up kind 14 (the room does not go on)"), std::string::npos);
    Picture list;
    ASSERT_TRUE(read_ppm(d + "/result_0.ppm", &list));
    EXPECT_TRUE(label_legible(list, rslt_art_error_plate(rslt_error_icon_sprite(kind)))) << "the red plate's words";
    // The header's title on its plate, between the outcome banner and the next button.
    const MsArtRect title = ms_art_px(MS_COOP_TITLE_RECT);
    const int next_x = int(rslt_art_px(RSLT_ART_NEXT_RECT).x);
    EXPECT_TRUE(text_legible(list, {int(title.x), int(title.y), next_x - int(title.x), int(title.h) + 4}, ms_coop_art_result_title(),
                             {10, 24}))
        << "the record list's title";
    // The raid's experience: the rule's own experience row (its template's head) rates the
    // battle's points, so a raid played to its end gains some.
    EXPECT_GT(g.gained, 0);
    Picture exp;
    const int settled = settled_experience_page(d, &exp);
    ASSERT_GE(settled, 0) << "the experience page's figures never stood still while it showed";
    std::printf("the experience page settled by capture %d\n", settled);
    auto some_digit = [&](int x, int y) {
        for (char c = '0'; c <= '9'; ++c) {
            const char text[2] = {c, 0};
            if (text_legible(exp, {x, y, RSLT_ART_COOP_DIGIT_W + 4, RSLT_ART_COOP_DIGIT_H + 12}, text, {10, 20})) return true;
        }
        return false;
    };
    for (int k = 0; k < 5; ++k) {
        const RsltArtRect at = rslt_art_px({RSLT_ART_COOP_GETEXP_X + 12.0f * float(k), RSLT_ART_COOP_GETEXP_Y, 0, 0});
        EXPECT_TRUE(some_digit(int(at.x) - 2, int(at.y) - 6)) << "experience place " << k;
    }
    const RsltArtRect lv = rslt_art_px({RSLT_ART_COOP_LEVEL_X, RSLT_ART_COOP_NUMBERS_Y, 0, 0});
    EXPECT_TRUE(some_digit(int(lv.x) - RSLT_ART_COOP_DIGIT_W - 2, int(lv.y) - 6)) << "the level";
    // The record's figures under their captions, all below the top bar and the player plate:
    // the pilot downed no zako (its count 0) and the raid's outcome word.
    for (const char* caption : {"rslt_lbl_coop_difficulty", "rslt_lbl_coop_outcome", "rslt_lbl_coop_score",
                                "rslt_lbl_coop_time", "rslt_lbl_coop_aces", "rslt_lbl_coop_zako",
                                "rslt_lbl_coop_first_order", "rslt_lbl_coop_second_order", "rslt_lbl_coop_gained",
                                "rslt_lbl_coop_level", "rslt_lbl_coop_exp", "rslt_lbl_coop_slash", "rslt_lbl_coop_suitable"}) {
        const TextArtPlaced& c = rslt_art_label(caption);
        EXPECT_GE(c.y, int(40 * RSLT_ART_SY)) << caption;
        EXPECT_TRUE(label_legible(exp, c)) << caption;
    }
    EXPECT_TRUE(label_legible(exp, rslt_art_label("rslt_lbl_coop_heading"))) << "the band above the record";
    // Each time's colon between its minutes and its seconds (the battle's, the orders' total
    // and the two orders').
    for (const char* colon : {"rslt_lbl_coop_colon_time", "rslt_lbl_coop_colon_total", "rslt_lbl_coop_colon_first",
                              "rslt_lbl_coop_colon_second"})
        EXPECT_TRUE(label_legible(exp, rslt_art_label(colon))) << colon;
    RsltArtCoopNode kills{};
    for (const RsltArtCoopNode& n : rslt_art_coop_record_nodes) {
        EXPECT_GE(n.y, 40.0f) << n.name;
        if (std::string(n.name) == "kill_zako_DM") kills = n;
    }
    const RsltArtRect zako = rslt_art_px({kills.x, kills.y, 0, 0});
    EXPECT_TRUE(text_legible(exp, {int(zako.x) - 2, int(zako.y) - 6, RSLT_ART_COOP_DIGIT_W + 4, RSLT_ART_COOP_DIGIT_H + 12},
                             "0", {10, 20}))
        << "the pilot's zako";
    // Won by the enemies' defeat (完勝), or on the clock (勝利).
    EXPECT_TRUE(outcome_reads(exp, fell ? "完勝" : "勝利")) << "the raid's outcome";
    EXPECT_FALSE(outcome_reads(exp, fell ? "勝利" : "完勝")) << "the raid's outcome";
    // The boss's fall empties the enemies' core: the best core break grade. On the clock
    // some of it stands, so not S.
    if (fell) {
        EXPECT_TRUE(grade_reads(exp, "S")) << "the core break grade of an emptied core";
    }
    EXPECT_FALSE(grade_reads(exp, fell ? "E" : "S")) << "the core break grade";
    // After the prize page the unlock panel's first supply window (the first of the new
    // robots' parts) says what was supplied, its OK button worded.
    Picture supply;
    ASSERT_TRUE(read_ppm(d + "/after_prize_1.ppm", &supply));
    EXPECT_TRUE(label_legible(supply, rslt_art_label("rslt_lbl_supply_ok"))) << "the supply window's OK";
    const RsltArtRect w = RSLT_ART_SUPPLY_WINDOW_RECT;
    const RsltArtRect line = rslt_art_px({w.x, w.y + 70, w.w, 16});
    EXPECT_TRUE(text_legible(supply, {int(line.x), int(line.y), int(line.w), int(line.h)}, "機体パーツが支給されました！", {10, 10}))
        << "the supply window's words";
    // Under the part's name its description by the part's type (the demo's バスティオン is the
    // heavy frame).
    const RsltArtRect desc = rslt_art_px({w.x + 8, w.y + 28, 180, 0});
    EXPECT_TRUE(text_legible(supply, {int(desc.x) - 4, int(desc.y) - 4, int(desc.w), 20}, "装甲を重視した重量型機体パーツ。", {10, 10}))
        << "the supplied part's description";
    expect_card_counts(before, g, 1);
    expect_places_of_their_own(r.log);
    expect_report_winner(0);
}

// The stand-ins alone open the co-operative entry: the title server's own co-operative event
// (0x2022) and its raid's rule, no parameters stored on the cabinet. Its join plays the raid
// to its results; the card counts it as every raid: not counted, the co-operative row, the
// union experience against the level table, the End with the card's totals.
TEST_F(CoopCredit, SoakTheStandInsOwnCoopEventPlaysItsRaidToTheResults) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    cabinet = "-p128";  // not the other raids' number: this one may run beside them
    unpaced = false;    // the raid keeps the wall clock: paced, a loaded machine's slow raid stays inside the frame bound
    stand_in_events = true;
    const std::string d = p.dir();
    CardRecord before;
    ASSERT_TRUE(read_card(&before));
    start(raid_script(d, large_package()));
    if (HasFatalFailure()) return;
    ProgramRun r = finish("window: frame captured (" + d + "/after.ppm)", 1800000);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_EQ(r.log.find("game points: none left"), std::string::npos) << "the package ran out before the raid's end";
    EXPECT_TRUE(in_order(r.log, {"mode select: entry 6 chosen (play type 7, event 0x2022)", "game::change_mode(14 GAME_LOOP)",
                                 "game::change_mode(18 RESULT)", "battle: over", "rslt: page 8 opens",
                                 "game::change_mode(7 SELECT)"}))
        << r.log;
    Picture info;
    ASSERT_TRUE(read_ppm(d + "/select.ppm", &info));
    EXPECT_TRUE(label_legible(info, ms_art_label("ms_lbl_coop_now"))) << "the co-operative event running";
    Gain g;
    ASSERT_TRUE(read_gain(r.log, &g));
    expect_card_counts(before, g);
    expect_places_of_their_own(r.log);
    expect_end_totals_match_card();
    // The co-operative row of the play types' table, and the credit's Ends.
    CardRecord after;
    ASSERT_TRUE(read_card(&after));
    const std::vector<CardField> now = card_record_fields(after);
    expect_credit_row(credit_row(7), card_record_fields(before), now, 1, r.log);
    expect_credit_ends(recorded_ends(record), 1, 1, card_record_fields(before), now);
}

// A raid nobody fights: no bots beside the idle pilot and a one-minute clock. The boss comes
// and is never downed, so the clock ends the raid, and a raid run out on its clock is the
// players' win (the enemies' defeat is the other way to win; the players lose only when their
// side's core is emptied). The record reads 勝利, not the defeat's 完勝; the card is written.
TEST_F(CoopCredit, SoakTheRaidRunOutOnItsClockIsWonWithoutTheBossDefeated) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    cabinet = "-p125";  // not the other raids' number: this one may run beside them
    edit_parameters = [](uint8_t* block) {
        uint8_t* rule = demo_event_rule(block, 0x2016);
        bytes::put_u16le(rule + 8, 60);  // battle time, seconds
        rule[24] = 0;                    // no bots
    };
    const std::string d = p.dir();
    CardRecord before;
    ASSERT_TRUE(read_card(&before));
    start(raid_script(d));
    if (HasFatalFailure()) return;
    ProgramRun r = finish("window: frame captured (" + d + "/after.ppm)", 900000);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_TRUE(in_order(r.log, {"game::change_mode(14 GAME_LOOP)", "(main phase, kind 0) runs",
                                 "enemy: boss waiting to appear -> active", "game::change_mode(18 RESULT)",
                                 "battle: over (result factor 1, winner 0)", "rslt: page 0 opens", "rslt: page 8 opens",
                                 "game::change_mode(7 SELECT)"}))
        << r.log;
    EXPECT_EQ(r.log.find("gamesrv: bot in place"), std::string::npos) << "a bot came in";
    EXPECT_EQ(r.log.find("enemy: boss active -> down"), std::string::npos) << "the boss went down";
    Gain g;
    ASSERT_TRUE(read_gain(r.log, &g));
    Picture exp;
    ASSERT_GE(settled_experience_page(d, &exp), 0) << "the experience page's figures never stood still while it showed";
    EXPECT_TRUE(outcome_reads(exp, "勝利")) << "the raid's outcome";
    EXPECT_FALSE(outcome_reads(exp, "完勝")) << "the raid's outcome";
    // Nobody reached the enemies' core: the lowest core break grade.
    EXPECT_TRUE(grade_reads(exp, "E")) << "the core break grade of a whole core";
    EXPECT_FALSE(grade_reads(exp, "S")) << "the core break grade of a whole core";
    expect_times_read(exp, 60);
    expect_card_counts(before, g, 1);
    expect_places_of_their_own(r.log);
    expect_report_winner(0);
    expect_end_totals_match_card();
    // The results' prize page plays its items' rank cues: each one is in the sound data.
    EXPECT_EQ(r.log.find("refused (no such cue"), std::string::npos) << r.log;
}

// A raid nobody defends: no bots beside the idle pilot, a 15-minute clock, paced. The enemies'
// appearances come one after another; the first that fails (a plant nobody destroys standing
// to its appearance's end, or named robots holding their point to its end) costs the players
// their core: the boss's gun strikes it with the appearance's penalty (a plant appearance's
// 109,080, a named robots' 82,500, three times that on the core, whose life the demo rule sets
// at 80,000). With the players' gauge empty the raid is lost (factor 0, the enemies' side
// the winner) before its clock: the record reads a loss and the card counts a co-operative loss.
TEST_F(CoopCredit, SoakTheRaidNobodyDefendsIsLostWhenItsCoreIsEmptied) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    cabinet = "-p126";  // not the other raids' number: this one may run beside them
    unpaced = false;    // the named robots' appearance comes while the boss is on its route
    edit_parameters = [](uint8_t* block) {
        uint8_t* rule = demo_event_rule(block, 0x2016);
        rule[24] = 0;                     // no bots
        bytes::put_u16le(rule + 8, 900);  // battle time, seconds
    };
    const std::string d = p.dir();
    CardRecord before;
    ASSERT_TRUE(read_card(&before));
    CardFile before_file;
    ASSERT_TRUE(card_file_load(before_file, card));
    const std::vector<CardField> was = card_file_fields(before_file);
    start(raid_script(d, large_package()));
    if (HasFatalFailure()) return;
    ProgramRun r = finish("window: frame captured (" + d + "/after.ppm)", 1800000);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_TRUE(in_order(r.log, {"game::change_mode(14 GAME_LOOP)", "(main phase, kind 0) runs", "(appearance, kind ",
                                 "enemy: a failed appearance costs the players' core ",
                                 "game::change_mode(18 RESULT)", "battle: over (result factor 0, winner 1)", "rslt: page 0 opens",
                                 "rslt: page 8 opens", "game::change_mode(7 SELECT)"}))
        << r.log;
    EXPECT_EQ(r.log.find("gamesrv: bot in place"), std::string::npos) << "a bot came in";
    EXPECT_EQ(r.log.find("enemy: boss active -> down"), std::string::npos) << "the boss went down";
    EXPECT_EQ(r.log.find("game points: none left"), std::string::npos) << "the package ran out before the raid's end";
    // The record list's header: the lost raid's 完敗 on its banner plate in the corner and
    // the title on its own plate beside it, each legible where its layout puts it (the
    // banner once covered half of the title).
    Picture list;
    ASSERT_TRUE(read_ppm(d + "/result_0.ppm", &list));
    const TextArtPlaced& banner = text_art_find_placed(gsrw_art_banners(), "gsrw_lbl_rslt_lose_s");
    ASSERT_EQ(banner.label.sprite, "gsrw_lbl_rslt_lose_s");
    EXPECT_TRUE(label_legible(list, banner)) << "完敗 on the record list's banner";
    const MsArtRect title = ms_art_px(MS_COOP_TITLE_RECT);
    const int next_x = int(rslt_art_px(RSLT_ART_NEXT_RECT).x);
    EXPECT_TRUE(text_legible(list, {int(title.x), int(title.y), next_x - int(title.x), int(title.h) + 4}, ms_coop_art_result_title(),
                             {10, 24}))
        << "the record list's title";
    EXPECT_LE(float(banner.x + banner.label.w), title.x) << "the banner's plate reaches into the title's";
    Gain g;
    ASSERT_TRUE(read_gain(r.log, &g));
    Picture exp;
    ASSERT_GE(settled_experience_page(d, &exp), 0) << "the experience page's figures never stood still while it showed";
    EXPECT_TRUE(outcome_reads(exp, "敗北") || outcome_reads(exp, "完敗")) << "the raid's outcome";
    EXPECT_FALSE(outcome_reads(exp, "勝利")) << "the raid's outcome";
    EXPECT_FALSE(outcome_reads(exp, "完勝")) << "the raid's outcome";
    // The boss never went down, so its riders never reached the enemies' core: a lost raid
    // breaks none of it.
    EXPECT_TRUE(grade_reads(exp, "E")) << "the core break grade of a lost raid";
    EXPECT_FALSE(grade_reads(exp, "S")) << "the core break grade of a lost raid";
    expect_card_counts(before, g, 0);
    expect_places_of_their_own(r.log);
    expect_report_winner(1);
    // The card's co-operative row (index 3) counts the round and the loss, not a win.
    CardFile after_file;
    ASSERT_TRUE(card_file_load(after_file, card));
    const std::vector<CardField> now = card_file_fields(after_file);
    for (auto [name, more] : {std::pair{"total_round[3]", 1}, {"total_lose[3]", 1}, {"total_win[3]", 0}})
        EXPECT_EQ(card_field_int(now, name), card_field_int(was, name) + more) << name;
    expect_end_totals_match_card();
}

// A raid with its bots, paced, whose enemies may send their special robot when the opening
// phase ends, as the bots come in, and named robots in an appearance: each robot holds a
// place of its own, on the server and on the cabinet that runs the enemy robot.
TEST_F(CoopCredit, SoakTheRaidsBotsAndEnemyRobotsHoldPlacesOfTheirOwn) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    cabinet = "-p133";  // a number no other test takes: this one may run beside them
    unpaced = false;    // the opening phase lasts its time, so its robot comes as the bots do
    edit_parameters = [](uint8_t* block) {
        bytes::put_u16le(demo_event_rule(block, 0x2016) + 8, 150);  // battle time, seconds
    };
    const std::string d = p.dir();
    start(raid_script(d, large_package()));
    if (HasFatalFailure()) return;
    ProgramRun r = finish("window: frame captured (" + d + "/after.ppm)", 1800000);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_TRUE(in_order(r.log, {"game::change_mode(14 GAME_LOOP)", "(opening phase, kind 0) ends",
                                 "game::change_mode(18 RESULT)", "rslt: page 8 opens"}))
        << r.log;
    EXPECT_EQ(raid_places(r.log).bots.size(), 3u) << "the rule's three bots";
    expect_places_of_their_own(r.log);
}

// An event credit's reports: the demo card holds the pilot's entries of the running solo
// event and of the ended one, so after the game points the EVENT mode shows the running
// event's interim report (the operator's words, the event's information, the pilot's EP
// and the next button) and then the ended event's final results, whose result records never
// came, so its notice says so; then the mode select.
class EventCredit : public CoopCredit {};

TEST_F(EventCredit, SoakTheEventModeShowsTheRunningReportAndTheFinalResults) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    const std::string d = p.dir();
    ASSERT_TRUE(write_event_card(p.dir() + "/rom/card/demo.card", card));
    start(event_script(d));
    if (HasFatalFailure()) return;
    ProgramRun r = finish("window: frame captured (" + d + "/select.ppm)", 900000);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_TRUE(in_order(r.log, {"game::change_mode(3 EVENT)", "game::change_mode(7 SELECT)"}))
        << r.log;
    // The interim report: its title on the title plate, the operator's words in her balloon,
    // the event's name and information at their nodes, the pilot's name on the plate and the
    // next button's word.
    Picture report;
    ASSERT_TRUE(read_ppm(d + "/report_1.ppm", &report));
    auto at = [](float x, float y, float w, float h) {
        const SevsArtRect r = sevs_art_px({x, y, w, h});
        return TextRegion{int(r.x) - 4, int(r.y) - 4, int(r.w) + 8, int(r.h) + 8};
    };
    EXPECT_TRUE(label_legible(report, sevs_art_titles()[2])) << "the title";
    EXPECT_TRUE(text_legible(report, at(64, 48, 170, 8), "開催中イベントの途中経過です。", {13, 13, 1, 1, 0, 0.9f, 0xFF000000u}))
        << "the operator's words";
    EXPECT_TRUE(text_legible(report, at(84, 78, 150, 6), "デモ・ソロイベント", {10, 10})) << "the event's name";
    EXPECT_TRUE(text_legible(report, at(84, 164, 150, 6), "期間中のバトルでイベントポイントを集めよう！", {10, 10}))
        << "the event's information";
    EXPECT_TRUE(text_legible(report, at(74, 198, 80, 6), "DEMO PILOT", {10, 10})) << "the pilot";
    EXPECT_TRUE(label_legible(report, sevs_art_labels().front())) << "the next button";
    // The pilot's EP: the total (270) on its row, the best three (120, 90, 60) and two dashes
    // side by side below it, each figure whole and apart from the others (rows of their own
    // ran into each other); the days left stand whole on their plate.
    const SevsArtRect panel = SEVS_ART_PANEL_RECT;
    const SevsArtRect total_at = sevs_art_px({panel.x, panel.y + SEVS_ART_SCORE_DY - 3, panel.w, 24});
    const Figure total = figure_in(report, {int(total_at.x), int(total_at.y), int(total_at.w), int(total_at.h)}, kReportDigitPitch);
    EXPECT_EQ(total.digits, 3) << "the EP total";
    EXPECT_EQ(total.row_runs, 1) << "the EP total";
    EXPECT_GE(total.height(), 24) << "the EP total";
    const int best_digits[5][2] = {{2, 3}, {2, 2}, {2, 2}, {1, 1}, {1, 1}};  // 120's 1 inks its cell's right
    int last_right = -1;
    for (int i = 0; i < 5; ++i) {
        const SevsArtRect c = sevs_art_px({panel.x + SEVS_ART_BEST_PITCH * float(i), panel.y + SEVS_ART_BEST_DY - 3,
                                           SEVS_ART_BEST_PITCH, 24});
        const Figure b = figure_in(report, {int(c.x), int(c.y), int(c.w), int(c.h)}, kReportDigitPitch);
        EXPECT_GE(b.digits, best_digits[i][0]) << "best EP " << i;
        EXPECT_LE(b.digits, best_digits[i][1]) << "best EP " << i;
        EXPECT_TRUE(b.x0 > c.x && b.x1 < c.x + c.w) << "best EP " << i << " inside its column";
        EXPECT_EQ(b.row_runs, 1) << "best EP " << i;
        if (i < 3) EXPECT_GE(b.height(), 24) << "best EP " << i;
        else EXPECT_LE(b.height(), 6) << "best EP " << i << ": a dash";
        EXPECT_GT(b.y0, total.y1 + 8) << "best EP " << i << " under the total";
        EXPECT_GT(b.x0, last_right + 8) << "best EP " << i << " apart from the one before";
        last_right = b.x1;
    }
    const SevsArtRect plate = sevs_art_px(SEVS_ART_DAYS_RECT);
    const Figure days = figure_in(report, {int(plate.x) - 8, int(plate.y) - 3, int(plate.w) + 16, int(plate.h) + 12}, kReportDigitPitch);
    EXPECT_GE(days.digits, 1) << "the days left";
    EXPECT_EQ(days.row_runs, 1) << "the days left";
    EXPECT_GE(days.height(), 24) << "the days left";
    EXPECT_TRUE(days.x0 >= plate.x && days.x1 < plate.x + plate.w && days.y0 >= plate.y && days.y1 < plate.y + plate.h)
        << "the days left on their plate: " << days.x0 << "," << days.y0 << " .. " << days.x1 << "," << days.y1;
    // The ended event's final results: no result record came, so the notice says the result
    // is not judged this time.
    Picture end;
    ASSERT_TRUE(read_ppm(d + "/end_1.ppm", &end));
    EXPECT_TRUE(text_legible(end, {272, 130, 500, 24}, "サーバーから正しく結果を取得できませんでした。", {10, 12}))
        << "the notice";
    // Back at the mode select, the event's entry reads: the frame's title and time plates
    // stand above the entries.
    Picture select;
    ASSERT_TRUE(read_ppm(d + "/select.ppm", &select));
    for (const char* entry : {"ms_lbl_event", "ms_lbl_cpu", "ms_lbl_coop"})
        EXPECT_TRUE(label_legible(select, ms_art_label(entry))) << entry;
}

// An event battle from the mode select: the demo card's pilot picks the event entry, whose
// information page shows the running solo event with its join and back buttons; the join
// goes through the lobby to the event's two-minute battle, and its results show the event
// battle's page with this battle's figures.
TEST_F(EventCredit, SoakAnEventBattleFromTheModeSelectShowsItsResultsPage) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    const std::string d = p.dir();
    start(event_battle_script(d));
    if (HasFatalFailure()) return;
    ProgramRun r = finish("window: frame captured (" + d + "/event_battle_7.ppm)", 1800000);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_TRUE(in_order(r.log, {"mode select: the event page's join lit", "mode select: entry 4 chosen (play type 6, event 0x0011)",
                                 "game::change_mode(14 GAME_LOOP)", "game::change_mode(18 RESULT)", "rslt: page 3 opens",
                                 "sevs: event 0011 battle: "}))
        << r.log;
    // The information page: the event's name, its state and information, the two buttons' words.
    Picture info;
    ASSERT_TRUE(read_ppm(d + "/event_info.ppm", &info));
    EXPECT_TRUE(label_legible(info, ms_event_art_title())) << "the title";
    for (size_t k = 0; k < 2; ++k) EXPECT_TRUE(label_legible(info, ms_event_art_labels()[k])) << ms_event_art_labels()[k].label.text;
    EXPECT_TRUE(label_legible(info, ms_event_art_labels()[2 + 2])) << "the running event's state";
    auto design = [](float x, float y, float w, float h) {
        const MsArtRect r = ms_art_px({x, y, w, h});
        return TextRegion{int(r.x) - 2, int(r.y) - 2, int(r.w) + 4, int(r.h) + 12};
    };
    const int cell = int(MS_EVENT_TEXT_CELL);
    EXPECT_TRUE(text_legible(info, design(MS_EVENT_NAME_X, MS_EVENT_NAME_Y, 120, 8), "デモ・ソロイベント", {10, float(cell)}));
    EXPECT_TRUE(text_legible(info, design(MS_EVENT_VALUE_X, ms_event_art_info_y(0), 180, 8),
                             "期間中のバトルでイベントポイントを集めよう！", {10, float(cell)}));
    EXPECT_TRUE(text_legible(info, design(MS_EVENT_VALUE_X, ms_event_art_info_y(5), 60, 8), "4人vs4人", {10, float(cell)}));
    // The event battle's page with the figures the results took from this battle: found in
    // the captures as it runs (the panels after it follow), its title, captions and plates
    // legible, the time, the outcome word, the place, the points and the EP gained as logged.
    const size_t at = r.log.find("sevs: event 0011 battle: ");
    int mm = -1, ss = -1, outcome = -1, place = -1, points = -1, ep = -1, perf = 0;
    ASSERT_EQ(std::sscanf(r.log.c_str() + at, "sevs: event 0011 battle: time %d:%d, outcome %d, place %d, points %d, EP gained %d, grade %*c, performance %d",
                          &mm, &ss, &outcome, &place, &points, &ep, &perf), 7)
        << r.log.substr(at, 160);
    EXPECT_GE(place, 1) << "the pilot's place in the battle's ranking (counted from 1)";
    Picture page;
    int shown = -1;
    for (int k = 0; k < 8 && shown < 0; ++k)
        if (read_ppm(d + "/event_battle_" + std::to_string(k) + ".ppm", &page) && label_legible(page, sevs_art_titles()[0]))
            shown = k;
    ASSERT_GE(shown, 0) << "no capture shows the event battle's page";
    std::printf("the event battle's page in capture %d: %s\n", shown, r.log.substr(at, r.log.find('\n', at) - at).c_str());
    // Captions, the practice plate (a battle the cabinet hosts is a mock battle) and the
    // performance plate of this battle's value.
    const std::vector<TextArtPlaced>& words = sevs_art_battle_labels();
    for (size_t k = 0; k < 6; ++k) EXPECT_TRUE(label_legible(page, words[k])) << words[k].label.text;
    const int perf_plate = perf <= -10 ? 3 : perf <= 49 ? 2 : perf <= 109 ? 1 : 0;
    EXPECT_TRUE(label_legible(page, words[6 + 8 + size_t(perf_plate)])) << words[6 + 8 + size_t(perf_plate)].label.text;
    ASSERT_TRUE(outcome >= 0 && outcome <= 4);
    EXPECT_TRUE(label_legible(page, sevs_art_outcome_words()[size_t(outcome)])) << "the outcome";
    char time_text[16];
    std::snprintf(time_text, sizeof time_text, "%02d:%02d", mm, ss);
    const SevsArtRect time_at = sevs_art_px({SEVS_ART_TIME_X, SEVS_ART_BATTLE_ROW_Y, 34, 16});
    EXPECT_TRUE(text_legible(page, {int(time_at.x) - 4, int(time_at.y), int(time_at.w) + 8, int(time_at.h)}, time_text, {10, 24, 1, 1, 0, 0.85f}))
        << "the time " << time_text;
    auto digit_count = [](int v) { return v <= 0 ? 1 : int(std::to_string(v).size()); };
    const struct {
        const char* what;
        SevsArtRect box;  // right of its caption, up to the last digit's right edge
        int value;
    } figures[] = {{"the place", {150, SEVS_ART_BATTLE_ROW_Y, SEVS_ART_PLACE_X + 5 - 150, 16}, place},
                   {"the points", {208, SEVS_ART_BATTLE_ROW_Y, SEVS_ART_POINTS_X + 5 - 208, 16}, points},
                   {"the EP gained", {44, SEVS_ART_GETEP_RECT.y, SEVS_ART_GETEP_X + 5 - 44, 16}, ep}};
    for (const auto& f : figures) {
        const SevsArtRect box = sevs_art_px(f.box);
        const Figure fig = figure_in(page, {int(box.x), int(box.y), int(box.w), int(box.h)}, kBattleDigitPitch);
        EXPECT_EQ(fig.digits, digit_count(f.value)) << f.what << " " << f.value;
        EXPECT_GE(fig.height(), 16) << f.what;  // whole in its row
    }
}

namespace {

// The card's event entries (slot, id, battles, the five best EP) and its EP balance.
struct CardEvent {
    uint16_t id, battles, best[5];
};
bool write_events_card(const std::string& from, const std::string& to, const std::vector<CardEvent>& events,
                       uint32_t balance) {
    CardFile f;
    CardRecord rec;
    if (!card_file_load(f, from) || f.blocks.size() != 1) return false;
    card_block_status(f.blocks[0], &rec);
    for (size_t e = 0; e < events.size() && e < 6; ++e) {
        uint8_t* at = rec.b + kCardEvents + 16 * e;
        bytes::put_u16le(at, events[e].id);
        bytes::put_u16le(at + 2, events[e].battles);
        for (size_t k = 0; k < 5; ++k) bytes::put_u16le(at + 4 + 2 * k, events[e].best[k]);
    }
    bytes::put_u32le(rec.b + kCardEventPoint, balance);
    card_seal(rec, true, true);
    card_image_build(rec, f.blocks[0]);
    return card_file_save(f, to);
}

// A touch on a design rectangle of the event pages, at its centre.
std::string touch_sevs(long frame, const SevsArtRect& design) {
    const SevsArtRect r = sevs_art_px(design);
    return std::to_string(frame) + " touch " + std::to_string(int(r.x + r.w / 2)) + " " + std::to_string(int(r.y + r.h / 2)) +
           "\n" + std::to_string(frame + 4) + " release\n";
}
SevsArtRect prize_button(int kind) { return sevs_art_prize_button(kind); }

// The card's ended solo event, its ranking event and the running team event: the final
// results, the prize exchange (two material picks, steel then energy, each confirmed with
// OK, then the next button), the ranking's final results and the team's report, then the
// mode select, its end button and the dialog's yes: game over, the card written.
std::string prize_script(const std::string& d) {
    std::string s = entry_script() +
                    "330 wait-mode event-end-result 400\n"
                    "480 capture " + d + "/end.ppm\n" +
                    "490 wait-mode event-prize-pick 900\n"
                    "500 capture " + d + "/prize_0.ppm\n" + touch_sevs(510, prize_button(2)) +
                    "520 wait-mode event-prize-drawn 300\n"
                    "580 capture " + d + "/prize_1.ppm\n" + touch_sevs(590, SEVS_ART_OK_RECT) +
                    "600 wait-mode event-prize-pick 600\n"
                    "610 capture " + d + "/prize_2.ppm\n" + touch_sevs(620, prize_button(3)) +
                    "630 wait-mode event-prize-drawn 300\n"
                    "690 capture " + d + "/prize_3.ppm\n" + touch_sevs(700, SEVS_ART_OK_RECT) +
                    "710 wait-mode event-prize-pick 600\n"
                    "720 capture " + d + "/prize_4.ppm\n" + touch_sevs(730, SEVS_ART_NEXT_RECT) +
                    "740 wait-mode event-ranking-result 600\n"
                    "890 capture " + d + "/ranking.ppm\n"
                    "900 wait-mode event-team-report 1200\n"
                    "1050 capture " + d + "/team.ppm\n" + touch_sevs(1060, SEVS_ART_NEXT_RECT) +
                    "1070 wait-mode select 1200\n"
                    "1170 capture " + d + "/select.ppm\n"
                    "1180 touch 547 444\n1184 release\n"  // "t_m_end"
                    "1250 touch 352 348\n1254 release\n"  // the dialog's yes
                    "1255 wait-mode attract 300\n"
                    "1320 capture " + d + "/attract.ppm\n";
    return s;
}

}  // namespace

// The EVENT mode's other pages and the prize exchange: the card holds the pilot's entries of
// the ended solo event, the ended ranking event and the running team event, and 270 EP.
// The ended event's final results lead on to its prize exchange, where two material picks
// (120 EP each) are paid and drawn; the ranking event's final results and the team event's
// report follow; the credit ends at the mode select and the card is written with the EP
// left and the materials drawn.
TEST_F(EventCredit, SoakThePrizeExchangePaysWithTheEventPointsAndTheCardKeepsThePrizes) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    const std::string d = p.dir();
    ASSERT_TRUE(write_events_card(p.dir() + "/rom/card/demo.card", card,
                                  {{kEndedSolo, 2, {200, 150, 0, 0, 0}}, {0x5015, 1, {0, 0, 0, 0, 0}}, {0x1012, 2, {80, 40, 0, 0, 0}}},
                                  270));
    CardRecord before;
    {
        CardFile f;
        ASSERT_TRUE(card_file_load(f, card));
        card_block_status(f.blocks[0], &before);
    }
    start(prize_script(d));
    if (HasFatalFailure()) return;
    ProgramRun r = finish("window: frame captured (" + d + "/attract.ppm)", 900000);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_TRUE(in_order(r.log, {"game::change_mode(3 EVENT)", "mode event-end-result entered",
                                 "sevs: event 0014: the prize exchange follows its final results (270 EP)",
                                 "sevs: prize exchange: kind 2 for 120 EP drew item ", "sevs: prize exchange: kind 3 for 120 EP drew item ",
                                 "mode event-ranking-result entered", "mode event-team-report entered",
                                 "game::change_mode(7 SELECT)", "game::change_mode(26 GAME_RECORD)", "game::change_mode(17 GAMEOVER)"}))
        << r.log;
    // The materials each pick drew, as logged.
    std::vector<std::vector<int>> drawn;
    for (size_t at = r.log.find("sevs: prize exchange: kind "); at != std::string::npos;
         at = r.log.find("sevs: prize exchange: kind ", at + 1)) {
        const size_t items = r.log.find("drew item ", at) + 10;
        std::vector<int> ids;
        for (size_t p = items; p < r.log.size() && std::isdigit(static_cast<unsigned char>(r.log[p]));) {
            ids.push_back(std::atoi(r.log.c_str() + p));
            while (p < r.log.size() && std::isdigit(static_cast<unsigned char>(r.log[p]))) ++p;
            if (r.log[p] == ' ') ++p;
        }
        drawn.push_back(ids);
    }
    ASSERT_EQ(drawn.size(), 2u) << r.log;
    // The page as it opens, after each pick and after the second: the five prizes' words on
    // their buttons and the row's captions, the points left (270, 150, 30) and the tries left.
    const std::vector<TextArtPlaced>& words = sevs_art_prize_labels();
    const SevsArtRect row = SEVS_ART_PRIZE_ROW_RECT;
    // A prize the points cannot pay for is dimmed: the words of those that can are checked.
    const struct {
        const char* capture;
        int points_digits[2];  // a leading 1 inks only its cell's right side
        const char* tries;
        size_t first_payable;  // the prices: avatar part 300, paint 200, materials 120
    } pages[] = {{"prize_0", {3, 3}, "5", 1}, {"prize_2", {2, 3}, "4", 2}, {"prize_4", {2, 2}, "3", 5}};
    for (const auto& pg : pages) {
        SCOPED_TRACE(pg.capture);
        Picture pic;
        ASSERT_TRUE(read_ppm(d + "/" + pg.capture + ".ppm", &pic));
        for (size_t k = pg.first_payable; k < 8; ++k) EXPECT_TRUE(label_legible(pic, words[k])) << words[k].label.text;
        const SevsArtRect ep = sevs_art_px({row.x + 34, row.y, SEVS_ART_PRIZE_EP_X + 6 - row.x - 34, row.h});
        const Figure points = figure_in(pic, {int(ep.x), int(ep.y), int(ep.w), int(ep.h)}, kReportDigitPitch);
        EXPECT_GE(points.digits, pg.points_digits[0]) << "the points left";
        EXPECT_LE(points.digits, pg.points_digits[1]) << "the points left";
        EXPECT_EQ(points.row_runs, 1) << "the points left";
        const SevsArtRect tries = sevs_art_px({SEVS_ART_PRIZE_TRIES_X, row.y, 16, row.h});
        EXPECT_TRUE(text_legible(pic, {int(tries.x) - 4, int(tries.y), int(tries.w) + 8, int(tries.h)}, pg.tries, {10, 10}))
            << "the tries left";
        // The pick's seconds left (20 when a pick opens, counting down as it waits).
        const SevsArtRect time = sevs_art_px({SEVS_ART_PRIZE_TIME_X, row.y, 16, row.h});
        bool seconds = false;
        for (int v = 0; v <= 20 && !seconds; ++v) {
            char text[12];
            std::snprintf(text, sizeof text, "%d", v);
            seconds = text_legible(pic, {int(time.x) - 4, int(time.y), int(time.w) + 16, int(time.h)}, text, {10, 16});
        }
        EXPECT_TRUE(seconds) << "the pick's time";
    }
    // Each pick's three materials by name on their cells, the OK button's word beside them.
    for (size_t pick = 0; pick < 2; ++pick) {
        SCOPED_TRACE(pick);
        Picture pic;
        ASSERT_TRUE(read_ppm(d + (pick == 0 ? "/prize_1.ppm" : "/prize_3.ppm"), &pic));
        ASSERT_EQ(drawn[pick].size(), 3u);
        EXPECT_TRUE(label_legible(pic, words[8])) << "OK";
        const SevsArtRect cell = sevs_art_px(SEVS_ART_PRIZE_CELL_RECT);
        for (int i = 0; i < 3; ++i) {
            const MaterialDesc* m = material_descriptor(drawn[pick][size_t(i)]);
            ASSERT_TRUE(m && m->name) << drawn[pick][size_t(i)];
            const int dx = int(std::trunc((float(i) - 1.0f) * (652.0f / 3.0f) + 0.5f));
            const SevsArtRect name = sevs_art_px(SEVS_ART_PRIZE_NAME_RECT);  // the cell's name strip
            EXPECT_TRUE(text_legible(pic, {int(name.x) + dx - 4, int(name.y) - 4, int(name.w) + 8, int(name.h) + 8}, m->name, {10, 10}))
                << m->name << " on cell " << i << " (" << cell.x + float(dx) << ")";
        }
    }
    // The card: the points paid (two picks of 120 out of 270) and each material drawn (the
    // ended event's settlement may add its own reward beside them).
    CardFile f;
    ASSERT_TRUE(card_file_load(f, card));
    CardRecord after;
    ASSERT_TRUE(card_block_status(f.blocks[0], &after) & cardstat::VALID);
    EXPECT_EQ(bytes::get_u32le(after.b + kCardEventPoint), 30u);
    int counted[32] = {};
    for (const std::vector<int>& ids : drawn)
        for (int id : ids)
            if (id >= 0 && id < 32) ++counted[id];
    for (int id = 0; id < 32; ++id)
        EXPECT_GE(bytes::get_u16le(after.b + kCardMaterials + 2 * size_t(id)),
                  bytes::get_u16le(before.b + kCardMaterials + 2 * size_t(id)) + counted[id])
            << "material " << id;
    // The ranking event's final results: no result record came, so its notice says so.
    Picture ranking;
    ASSERT_TRUE(read_ppm(d + "/ranking.ppm", &ranking));
    EXPECT_TRUE(text_legible(ranking, {272, 130, 500, 24}, "サーバーから正しく結果を取得できませんでした。", {10, 12}))
        << "the notice";
    // The team event's report: its title and name, the pilot and the next button.
    Picture team;
    ASSERT_TRUE(read_ppm(d + "/team.ppm", &team));
    EXPECT_TRUE(label_legible(team, sevs_art_titles()[2])) << "the title";
    const SevsArtRect name = sevs_art_px({84, 78, 150, 6});
    EXPECT_TRUE(text_legible(team, {int(name.x) - 4, int(name.y) - 4, int(name.w) + 8, int(name.h) + 8}, "デモ・チームイベント", {10, 10}))
        << "the event's name";
    EXPECT_TRUE(label_legible(team, sevs_art_labels().front())) << "the next button";
}

// A scramble event battle from the mode select: with the solo and team events left out of
// the parameters the mode select's event entry offers the running scramble event, whose
// battle sets every pilot against all the others (battle kind 5); its results show the
// scramble's page with this battle's figures.
TEST_F(EventCredit, SoakAScrambleEventBattleShowsTheScrambleResults) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    const std::string d = p.dir();
    dropped_events = {kRunningSolo, 0x1012};
    std::string s = entry_script() +
                    "330 wait-mode select 400\n" + ms_touch(440, ms_art_entry_rect(4)) +  // "t_m_event"
                    "445 wait-mode event-join-lit 900\n"
                    "560 capture " + d + "/scramble_info.ppm\n" + ms_touch(600, ms_event_art_button(0)) +
                    "885 wait-mode game-loop 400\n" + sortie_script() +
                    "2000 capture " + d + "/scramble_fight.ppm\n"
                    "2100 wait-mode result 600\n"
                    "2160 capture " + d + "/scramble_list.ppm\n"
                    "2200 touch 358 31\n2204 release\n"
                    "2210 wait-mode event-scramble-result 300\n";
    for (int k = 0; k < 4; ++k) s += std::to_string(2300 + 150 * k) + " capture " + d + "/scramble_" + std::to_string(k) + ".ppm\n";
    start(s);
    if (HasFatalFailure()) return;
    ProgramRun r = finish("window: frame captured (" + d + "/scramble_3.ppm)", 1800000);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_TRUE(in_order(r.log, {"mode select: entry 4 chosen (play type 6, event 0x3013)", "game::change_mode(14 GAME_LOOP)",
                                 "game::change_mode(18 RESULT)", "rslt: page 5 opens", "sevs: event 3013 scramble (battle kind 5): "}))
        << r.log;
    // The record window of the scramble, before the scramble's page: every pilot for himself,
    // so the list is the overall ranking with its headers and place numbers, this cabinet's
    // pilot on its own large card, the rivals on cards of their own with their words.
    Picture list;
    ASSERT_TRUE(read_ppm(d + "/scramble_list.ppm", &list));
    for (const TextArtPlaced& l : gsrw_art_sc_labels())
        if (l.label.text != "8" && l.label.text != "9" && l.label.text != "10") {  // the battle has seven pilots
            EXPECT_TRUE(label_legible(list, l)) << l.label.text;
        }
    const float own_x = GSRW_ART_SC_OWN_X + 10 + 114, own_y = GSRW_ART_SC_OWN_Y + GSRW_ART_SC_OWN_INSET + 34;
    EXPECT_TRUE(text_legible(list, {int(own_x) - 4, int(own_y) - 4, 110, 22}, "DEMO PILOT", {10, 12})) << "the own card's name";
    int worded = 0;
    for (int k = 0; k < GSRW_ART_SC_CARDS; ++k) {
        const GsrwArtRect c = gsrw_art_sc_card(k);
        TextArtPlaced caption = gsrw_art_sc_moving_words().front().placed;  // "スコア"
        caption.x += int(c.x + c.w / 2);
        caption.y += int(c.y + c.h / 2);
        worded += label_legible(list, caption) ? 1 : 0;
    }
    EXPECT_EQ(worded, 6) << "the six rivals' cards";
    Picture info;
    ASSERT_TRUE(read_ppm(d + "/scramble_info.ppm", &info));
    const MsArtRect n = ms_art_px({MS_EVENT_NAME_X, MS_EVENT_NAME_Y, 120, 8});
    EXPECT_TRUE(text_legible(info, {int(n.x) - 2, int(n.y) - 2, int(n.w) + 4, int(n.h) + 12}, "デモ・スクランブル",
                             {10, float(MS_EVENT_TEXT_CELL)}))
        << "the information page's event";
    for (const TextArtPlaced& w : ms_event_art_item_words()) EXPECT_TRUE(label_legible(info, w)) << "the items' strip: " << w.label.text;
    const MsArtRect balloon = ms_art_px({60, 44, 180, 28});  // the event frame's balloon
    EXPECT_TRUE(text_legible(info, {int(balloon.x), int(balloon.y), int(balloon.w), int(balloon.h)}, "イベントに関する情報です。",
                             {10, 13, 1, 1, 0, 0.9f, 0xFF000000u}))
        << "the operator's balloon";
    // The scramble's page, found in the captures as it runs: its title, the operator's words,
    // the event's name, the practice plate (a battle this cabinet hosts), the EP gained's
    // caption and the next button.
    Picture page;
    int shown = -1;
    for (int k = 0; k < 4 && shown < 0; ++k)
        if (read_ppm(d + "/scramble_" + std::to_string(k) + ".ppm", &page) && label_legible(page, sevs_art_titles()[0])) shown = k;
    ASSERT_GE(shown, 0) << "no capture shows the scramble's page";
    auto at = [](float x, float y, float w, float h) {
        const SevsArtRect r = sevs_art_px({x, y, w, h});
        return TextRegion{int(r.x) - 4, int(r.y) - 4, int(r.w) + 8, int(r.h) + 8};
    };
    EXPECT_TRUE(text_legible(page, at(64, 48, 170, 8), "今回のイベントバトルの成績です。", {13, 13, 1, 1, 0, 0.9f, 0xFF000000u}))
        << "the operator's words";
    EXPECT_TRUE(text_legible(page, at(84, 78, 150, 6), "デモ・スクランブル", {10, 10})) << "the event's name";
    const std::vector<TextArtPlaced>& words = sevs_art_battle_labels();
    EXPECT_TRUE(label_legible(page, words[5])) << "the practice plate";
    EXPECT_TRUE(label_legible(page, words[4])) << "the EP gained's caption";
    EXPECT_TRUE(label_legible(page, sevs_art_labels().front())) << "the next button";
}
