// The solo credit's shared script and fixtures (see solo_credit.h).
#include "e2e/solo_credit.h"

#include <cstdint>
#include <cstdlib>
#include <regex>

#include "base/bytes.h"
#include "card/backup.h"
#include "card/genparam_backup.h"
#include "core/genparam.h"
#include "customize/cstm_demo_layout.h"
#include "kulib/kulib.h"
#include "platform/paths.h"
#include "result/results/rslt_art.h"
#include "screens/entry_art.h"
#include "customize/gs_loading.h"
#include "screens/modeselect/ms_art.h"
#include "screens/gameseq/gameseq_art.h"
#include "support/legibility.h"
#include "ui2d/text_art.h"

testing::AssertionResult in_order(const std::string& log, const std::vector<std::string>& steps) {
    size_t last = 0;
    for (const std::string& step : steps) {
        const size_t at = log.find(step, last);
        if (at == std::string::npos) return testing::AssertionFailure() << "missing after the step before: " << step;
        last = at + step.size();
    }
    return testing::AssertionSuccess();
}

void close_cabinet_backup() {
    EXPECT_EQ(backup_commit(), 0);
    backup_shutdown();
    ku_test_reset_all();
    std::vector<uint8_t> defaults(GEN_PARAM_SIZE);
    gen_param_build_defaults(defaults.data());
    gen_param_load(defaults.data());
}

void store_battle_time(const std::string& storage_root, int seconds) {
    ku_test_reset_all();
    plat_set_storage_root(storage_root);
    ASSERT_GE(backup_setup(), 0);
    std::vector<uint8_t> block(GEN_PARAM_SIZE);
    gen_param_build_defaults(block.data());
    // Every rule template: the pilot's class picks the credit's (a card's pilot need not get
    // template 0).
    for (int t = 0; t < GP_RULE_COUNT; ++t) {
        uint8_t* rule = block.data() + GP_RULE_OFS + size_t(t) * GP_RULE_SIZE;
        bytes::put_u16le(rule + 8, uint16_t(seconds));
        rule[4] = 0;  // the demo data's stage
    }
    ASSERT_TRUE(gen_param_backup_store(block.data()));
    close_cabinet_backup();
}

void expect_sortie_plates_show_the_starting_set(const Picture& type_page) {
    // The starting set's assault weapons, top to bottom, then the requested weapon below.
    static const char* const kNames[5] = {"デモ突撃銃", "デモ短剣", "デモ重機関銃", "デモ擲弾", "デモサブマシンガン"};
    for (int s = 0; s < 5; ++s) {
        // The plates' name nodes (design units 214, 44 + 34 per slot; the requested one's at
        // 180), 3.2 x 2 on the screen.
        const int y = int(2.0f * (s < 4 ? SORTIE_ART_WEAPON_RECT.y + 16 + 34.0f * float(s) : 180.0f));
        const TextRegion at{int(214 * SORTIE_ART_SX) - 4, y - 4, 220, 22};
        EXPECT_TRUE(text_legible(type_page, at, kNames[s], {10, 10})) << "weapon plate " << s;
    }
}

void expect_exercise_panel_reads(const Picture& pic) {
    // The demo rule is of none of the kinds: the info panel's own rule plate names it.
    EXPECT_TRUE(label_legible(pic, ms_art_label("ms_lbl_ex_normal"))) << "the solo panel's rule row";
    // The CPU's strength right of the caption on the CPU plate (its node at 46, 3 from the
    // plate, 3.2 x 2 on the screen); the closed in-store panel's cover keeps its own hidden.
    for (int p = 0; p < 2; ++p) {
        const MsArtRect cpu = ms_art_ex_cpuset(p);
        const TextRegion at{int((cpu.x + 46) * 3.2f) - 4, int((cpu.y + 3) * 2.0f) - 6, 80, 26};
        const Legibility l = legibility_check(pic, at, "AUTO", {10, 14});
        if (p == 0) EXPECT_TRUE(l.ok) << "the solo panel's CPU strength: " << l.why;
        else EXPECT_FALSE(l.ok) << "the closed in-store panel shows its CPU strength";
    }
}

void expect_equipment_shows_the_starting_set(const Picture& pic) {
    // The equipment tab's first type (assault) on the first slot: its four weapons, one a row
    // from 20 left and 14 above the slot's centre, 7 apart, dark at the item cell.
    const MsArtRect r = ms_art_slot_rect(0);
    const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    static const char* const kNames[4] = {"デモ突撃銃", "デモ短剣", "デモ重機関銃", "デモ擲弾"};
    TextLook look{10, MS_ART_ITEM_CELL};
    look.colour = MS_ART_WEAPON_INK;
    for (int k = 0; k < 4; ++k) {
        const TextRegion at{int((cx - 20) * MS_ART_SX) - 4, int((cy - 14 + 7 * float(k)) * MS_ART_SY) - 4, 140, 20};
        EXPECT_TRUE(text_legible(pic, at, kNames[k], look)) << "the equipment box's assault weapon " << k;
    }
}

void expect_loading_caption_reads(const Picture& pic) {
    // The operator's line under the tip panel: her greeting, or the solo battle's line once
    // the greeting has played (the caption node at 128 and GSLD_ART_CAPTION_Y, 3.2 x 2.5).
    // The regions hold each line and some slack, no more: the screen opens under a wipe.
    const int x = int(128 * GSLD_ART_SX) - 8, y = int(GSLD_ART_CAPTION_Y * GSLD_ART_SY) - 8;
    const Legibility greeting =
        legibility_check(pic, {x, y, 370, 34}, gsld_voice_line(uint32_t(GSLD_DEFAULT_GREETING)), {10, 16});
    const Legibility solo = legibility_check(pic, {x, y, 290, 34}, "演習バトルの準備をしています。", {10, 16});
    EXPECT_TRUE(greeting.ok || solo.ok) << "the loading screen's caption: " << greeting.why << " / " << solo.why;
    if (const char* dir = std::getenv("QVD_E2E_CAPTURES")) picture_write_ppm(std::string(dir) + "/game_setting.ppm", pic);
}

testing::AssertionResult ranking_column_shows(const Picture& pic, const std::vector<RankingPanelShown>& panels) {
    const auto captions = gsld_art_panel_captions();
    const int n = int(panels.size()) + 1;  // the title at region n, the panels under it
    std::string faults;
    for (int i = 0; i < int(panels.size()); ++i) {
        const RankingPanelShown& p = panels[size_t(i)];
        const float top = GSLD_ART_RANK_Y0 - GSLD_ART_RANK_PITCH * float(n - 1 - i);
        bool named = false;
        for (const auto& [comp, caption] : captions) {
            if (comp != p.comp) continue;
            TextArtPlaced at = caption;
            at.x += int((GSLD_ART_RANK_X + GSLD_ART_RANK_W / 2) * GSLD_ART_SX);
            at.y += int((top + GSLD_ART_RANK_H / 2) * GSLD_ART_SY);
            named = label_legible(pic, at);
        }
        if (!named) faults += std::string(p.comp) + ": its name does not read; ";
        // The words on the panel's middle line: the word from the figures' start, the total
        // 88 units on (the panel's nodes), in the label font at 14.
        const int y = int((top + GSLD_ART_RANK_WORD_DY) * GSLD_ART_SY) - 4;
        const float figures = GSLD_ART_RANK_X + GSLD_ART_RANK_FIGURES_X;
        const TextLook look{TEXT_ART_LABEL_FONT, 14};
        for (const char* word : {"NO RANK", "NO DATA"}) {
            const Legibility l = legibility_check(pic, {int(figures * GSLD_ART_SX) - 4, y, 120, 22}, word, look);
            if (l.ok != (std::string(word) == p.word)) faults += std::string(p.comp) + ": " + word + (l.ok ? " shown; " : ": " + l.why + "; ");
        }
        // A ranked row's place carries its unit right after the digits.
        const TextLook sprite{TEXT_ART_LABEL_FONT, 14, 1, 1, 0.0f, 0.8f};
        if (!*p.word) {
            const Legibility u = legibility_check(pic, {int((figures + GSLD_ART_RANK_UNIT_X) * GSLD_ART_SX) - 4, y, 40, 22}, "位", sprite);
            if (!u.ok) faults += std::string(p.comp) + ": the rank's unit: " + u.why + "; ";
        }
        // The figures are a sprite each, set 2 pixels closer than the font sets them (so a
        // little off the pixel grid the font would put them on); the no-data dashes are small.
        const TextLook figure{TEXT_ART_LABEL_FONT, 14, 1, 1, p.total == "---" ? 0.0f : -2.0f, p.total == "---" ? 0.85f : 0.8f};
        const Legibility t = legibility_check(pic, {int((figures + 88) * GSLD_ART_SX) - 4, y, 110, 22}, p.total.c_str(), figure);
        if (!t.ok) faults += std::string(p.comp) + ": " + p.total + ": " + t.why + "; ";
    }
    if (faults.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << faults;
}

testing::AssertionResult rematch_question_legible(const Picture& pic) {
    for (const char* line : {"rslt_lbl_rematch_q1", "rslt_lbl_rematch_q2"}) {
        testing::AssertionResult r = label_legible(pic, rslt_art_label(line));
        if (!r) return r;
    }
    return testing::AssertionSuccess();
}

int select_time_read(const Picture& pic) {
    // The ones at the node, the tens 33 pixels left; each figure in its 20 x 32 cell.
    const int x = entry_art_x(ENTRY_ART_DIGIT_X), y = entry_art_y(ENTRY_ART_DIGIT_Y);
    int value = 0;
    for (int place = 1; place >= 0; --place) {
        int found = -1;
        for (int d = 0; d <= 9 && found < 0; ++d) {
            const char text[2] = {char('0' + d), 0};
            if (legibility_check(pic, {x - 33 * place - 3, y - 3, MS_ART_SECONDS_W + 6, MS_ART_SECONDS_H + 6}, text,
                                 {10, float(MS_ART_SECONDS_SIZE), MS_ART_SECONDS_SCALE_X, 1, 0, 0.85f})
                    .ok)
                found = d;
        }
        if (found < 0) return -1;
        value = value * 10 + found;
    }
    return value;
}

int rematch_countdown_read(const Picture& pic) {
    // The two 24 x 32 digits, 26 apart, centred on the plate; each a 3 x 5 grid of 6-pixel cells from (3, 1).
    const RsltArtRect plate = rslt_art_px(RSLT_ART_TIME_RECT);
    const int x0 = int(plate.x + plate.w / 2) - 25, y0 = int(plate.y + plate.h / 2) - 16;
    auto lit = [&](int x, int y) {
        const unsigned char* p = pic.at(x, y);
        const uint32_t c = entry_art_digit_colour(0);
        return std::abs(p[0] - int(c >> 16 & 0xFF)) < 40 && std::abs(p[1] - int(c >> 8 & 0xFF)) < 40 && std::abs(p[2] - int(c & 0xFF)) < 40;
    };
    int value = 0;
    for (int i = 0; i < 2; ++i) {
        int found = -1;
        for (int d = 0; d <= 9 && found < 0; ++d) {
            bool match = true;
            for (int row = 0; row < 5 && match; ++row)
                for (int col = 0; col < 3 && match; ++col)
                    match = lit(x0 + 26 * i + 3 + 6 * col + 3, y0 + 1 + 6 * row + 3) == entry_art_digit_lit(d, col, row);
            if (match) found = d;
        }
        if (found < 0) return -1;
        value = value * 10 + found;
    }
    return value;
}

// The results list's name column (font 10 at size 10), both teams of twelve.
int legible_rows(const Picture& pic, const char* name) {
    int rows = 0;
    for (int team = 0; team < 2; ++team)
        for (int place = 0; place < 12; ++place) {
            const int y = (team == 0 ? 93 : 343) + 18 * place;
            if (legibility_check(pic, {326, y - 4, 150, 20}, name, {10, 10}).ok) ++rows;
        }
    return rows;
}

std::vector<TallyRow> battle_tally(const std::string& log) {
    static const std::regex line(
        R"re(battle: team (\d) place (\d+): player (\d+) "([^"]*)"( \(the pilot\))?, score (-?\d+), kills (\d+), downed (\d+))re");
    std::vector<TallyRow> rows;
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) {
        const std::smatch& m = *it;
        TallyRow r;
        r.team = std::stoi(m[1]), r.place = std::stoi(m[2]), r.player = std::stoi(m[3]);
        r.name = m[4], r.pilot = m[5].matched;
        r.score = std::stoi(m[6]), r.kills = std::stoi(m[7]), r.downed = std::stoi(m[8]);
        rows.push_back(r);
    }
    return rows;
}

testing::AssertionResult results_row_shows(const Picture& pic, const TallyRow& row, int own_team) {
    if (row.team < 0 || row.team > 1 || row.place < 1 || row.place > 12)
        return testing::AssertionFailure() << "no list row for team " << row.team << " place " << row.place;
    // The list's columns from its text base (291): the name at +40, kills +320, downs +350,
    // the score +380; a team's rows 18 pixels apart from its first, the pilot's team on top.
    const int y = (row.team == own_team ? 93 : 343) + 18 * (row.place - 1);
    const std::string name = (row.pilot ? "" : "【CPU】") + row.name;
    const struct {
        const char* what;
        TextRegion at;
        std::string text;
    } cells[] = {{"name", {326, y - 4, 150, 20}, name},
                 {"kills", {606, y - 4, 32, 20}, std::to_string(row.kills)},
                 {"downs", {636, y - 4, 32, 20}, std::to_string(row.downed)},
                 {"score", {666, y - 4, 46, 20}, std::to_string(row.score)}};
    for (const auto& c : cells) {
        const Legibility l = legibility_check(pic, c.at, c.text.c_str(), {10, 10});
        if (!l.ok)
            return testing::AssertionFailure() << "team " << row.team << " place " << row.place << " (" << row.name
                                               << "): the " << c.what << " \"" << c.text << "\" is not shown: " << l.why;
    }
    return testing::AssertionSuccess();
}

void expect_results_show_the_tally(const std::string& log, const Picture& results) {
    const std::vector<TallyRow> rows = battle_tally(log);
    bool first[2] = {false, false}, pilot = false, scored = false;
    int own_team = 0;
    for (const TallyRow& r : rows)
        if (r.pilot) own_team = r.team;
    for (const TallyRow& r : rows) {
        if (r.place == 1) first[r.team] = true, scored |= r.score > 0;
        pilot |= r.pilot;
        EXPECT_TRUE(results_row_shows(results, r, own_team));
        // The row's ground past its score: the pilot's team in its own blue (as its plates on
        // the left), the other team in red.
        const int y = (r.team == own_team ? 93 : 343) + 18 * (r.place - 1) + 8;
        if (results.w > 706 && results.h > y) {
            const unsigned char* c = results.at(704, y);
            if (r.team == own_team) EXPECT_GT(c[2], c[0] + 16) << "team " << r.team << " place " << r.place << " is not blue";
            else EXPECT_GT(c[0], c[2] + 16) << "team " << r.team << " place " << r.place << " is not red";
        }
    }
    EXPECT_TRUE(first[0] && first[1] && pilot) << "the battle's end names each team's first and the pilot\n" << log;
    EXPECT_TRUE(scored) << "nobody scored in the battle";
}

namespace {

// The point page: a touch on each core, then the sortie button; again every 200 frames, as
// the control points come with the battle's start and the sortie screen opens with the
// pilot's entry, before them. The pilot's side is drawn per run: the core of the other team
// is not a choice, so the pilot's own core is taken. The map window (640 x 280 at 192, 80
// on the sub-monitor) shows the 512-pixel map at 280 / 512; the cores stand at (0, -+90) m
// on the ground, 2.5 map pixels per metre from pixel 255, the window's centre showing pixel
// 256: x = 512 + 0.547 * -1, y = 220 + 0.547 * (-1 -+ 225). The nearest other circle is
// 82 px away.
std::string sortie_touches(long shift) {
    std::string s;
    auto at = [shift](long f) { return std::to_string(f + shift); };
    for (long f = 930; f < 1630; f += 200)
        s += at(f) + " touch 511 96\n" + at(f + 4) + " release\n" +       // team 0's core
             at(f + 10) + " touch 511 342\n" + at(f + 14) + " release\n" +  // team 1's core
             at(f + 20) + " touch 387 430\n" + at(f + 24) + " release\n";   // the sortie button
    return s;
}

}  // namespace

std::string solo_credit_script(const std::string& d, long base, bool answer_rematch) {
    const long s = base - 520;  // the lines' frames as written from a mode select at frame 520
    auto at = [s](long f) { return std::to_string(f + s); };
    return at(620) + " touch 266 172\n" +       // "t_m_cpu": the solo battle
           at(624) + " release\n" +
           at(745) + " capture " + d + "/exercise.ppm\n" +
           at(760) + " touch 262 280\n" +      // "t_kojin": its start
           at(764) + " release\n" +
           at(765) + " wait-mode lobby 60\n" +
           at(766) + " wait-mode game-setting 120\n" +
           at(767) + " wait-mode loading 120\n" +
           at(768) + " capture " + d + "/game_setting.ppm\n" +  // the screen opened with the game setting (its wipe still uncovering it)
           at(768) + " wait-mode game-start 120\n" +
           at(769) + " wait-mode game-loop 120\n" +
           at(840) + " capture " + d + "/sortie_type.ppm\n" +
           at(850) + " touch 387 430\n" +     // "t_next": the type
           at(854) + " release\n" +
           at(920) + " capture " + d + "/sortie_map.ppm\n" +
           sortie_touches(s) +
           at(1640) + " capture " + d + "/battle.ppm\n" +
           at(1641) + " wait-mode result 600\n" +
           (answer_rematch ? at(1696) + " capture " + d + "/rematch.ppm\n" +
                                 at(1700) + " touch 605 326\n" +  // "t_03": no rematch
                                 at(1704) + " release\n" + at(1780) + " capture " + d + "/result.ppm\n"
                           : at(1740) + " capture " + d + "/result.ppm\n") +
           at(answer_rematch ? 1781 : 1741) + " wait-mode select 600\n" +
           at(1840) + " capture " + d + "/select.ppm\n" +
           at(1850) + " touch 547 444\n" +    // "t_m_end"
           at(1854) + " release\n" +
           at(1920) + " capture " + d + "/end_dialog.ppm\n" +
           at(1930) + " touch 352 348\n" +    // the dialog's yes
           at(1934) + " release\n" +
           at(1935) + " wait-mode attract 120\n" +
           at(2000) + " capture " + d + "/attract.ppm\n";
}

std::string customise_script(const std::string& d, long base) {
    auto at = [base](long f) { return std::to_string(base + f); };
    float mx = 0, my = 0;
    cstm_demo_region_centre(8, "t_menu", &mx, &my);  // the menu's last button: leave as it is
    return at(100) + " touch 266 408\n" +     // "t_m_custom"
           at(104) + " release\n" +
           at(105) + " wait-mode customize 120\n" +
           at(200) + " capture " + d + "/customise.ppm\n" +
           at(210) + " touch " + std::to_string(int(mx)) + " " + std::to_string(int(my)) + "\n" +
           at(214) + " release\n" +
           at(kCustomiseScriptLength) + " wait-mode select 240\n";
}
