// The demo credit of the project (data/demo/credit.input, the script tools/gallery.sh
// plays): the real program with the reader tool holding the demo card and the stand-in
// title server answering its check, the script file itself as the input, a 1-minute battle
// of 24 places, 23 of them bots, in the title server's rule template 0 (the cabinet takes
// the server's parameters when it first reaches it, so stored general parameters would not
// last; unpaced, the hosted game server keeps the frames' time, so the battle lasts its 3600
// frames). A long run (ctest -L soak).
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/version.h"
#include "e2e/program.h"
#include "e2e/solo_credit.h"
#include "customize/cstm_demo_layout.h"
#include "result/results/rslt_art.h"
#include "screens/entry_art.h"
#include "screens/gameseq/gameover_art.h"
#include "screens/gameseq/gameseq_art.h"
#include "screens/gameseq/gsrw_art.h"
#include "screens/modeselect/ms_art.h"
#include "screens/modeselect/ms_connect_art.h"
#include "support/legibility.h"
#include "ui2d/text_art.h"
#include "ui2d/txt.h"

namespace fs = std::filesystem;

namespace {

const std::string kScript = test_source_dir() + "/data/demo/credit.input";

// The pictures the script asks for, in its order.
std::vector<std::string> script_captures() {
    std::ifstream in(kScript);
    std::vector<std::string> names;
    static const std::regex capture(R"(^\d+ capture (\S+))");
    std::smatch m;
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, m, capture)) names.push_back(m[1]);
    return names;
}

// The extent of what a box window's featured cell draws over its plate around the cover's
// place (x, y: the cover's top left, 5 pixels of the cell around it): the plate's colour is
// taken right of the picture, under the rarity's line.
struct Extent {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1, count = 0;
    int w() const { return x1 < x0 ? 0 : x1 - x0 + 1; }
    int h() const { return y1 < y0 ? 0 : y1 - y0 + 1; }
};
Extent cell_picture(const Picture& pic, float fx, float fy) {
    const int x = int(fx), y = int(fy);
    const unsigned char* plate = pic.at(x + CSTM_DEMO_BOX_COVER_W + 2, y + CSTM_DEMO_BOX_COVER_H - 12);
    Extent e;
    for (int py = y - 5; py < y + CSTM_DEMO_BOX_COVER_H + 5; ++py)
        for (int px = x - 5; px < x + CSTM_DEMO_BOX_COVER_W + 5; ++px) {
            const unsigned char* c = pic.at(px, py);
            if (std::abs(c[0] - plate[0]) + std::abs(c[1] - plate[1]) + std::abs(c[2] - plate[2]) < 60) continue;
            e.x0 = std::min(e.x0, px), e.y0 = std::min(e.y0, py), e.x1 = std::max(e.x1, px), e.y1 = std::max(e.y1, py);
            ++e.count;
        }
    return e;
}

}  // namespace

TEST(DemoCredit, SoakTheDemoCreditPlaysEveryStageInOrderAndWritesTheCard) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    const std::vector<std::string> pictures = script_captures();
    ASSERT_GE(pictures.size(), 15u) << kScript;
    Program p;
    Helper title{p, "nsstand"};
    CardReaderTool reader{p};
    const std::string card = p.dir() + "/demo.card";
    fs::copy_file(p.dir() + "/rom/card/demo.card", card);
    std::ifstream before_in(card, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(before_in)), std::istreambuf_iterator<char>());

    const std::string data = p.dir() + "/nsdata";
    fs::copy(test_source_dir() + "/tools/nsstand/data", data, fs::copy_options::recursive);
    fs::copy_file(test_source_dir() + "/data/demo/cardinfo_response.txt", data + "/cardinfo_response.txt",
                  fs::copy_options::overwrite_existing);
    ASSERT_TRUE(title.start(test_nsstand(), {"--port", "0", "--data", data, "--rule0", "60", "--trade", "1:3021",
                                            "--trade", "2:3", "--trade", "2:4", "--trade", "2:5"}));
    ASSERT_TRUE(title.wait_for_log("listening on 127.0.0.1:", 20000)) << title.output();
    const std::string out = title.output();
    const size_t at = out.find("127.0.0.1:") + 10;
    const std::string port = out.substr(at, out.find('\n', at) - at);
    ASSERT_TRUE(reader.start(card, {"--insert-at", "604800"})) << reader.output();
    ASSERT_TRUE(p.start({"-log14"}, {{"QVD_TEST_UNPACED", "1"},
                                     {"QVD_MAX_FRAMES", "40000"},
                                     {"QVD_NS_STANDIN", "127.0.0.1:" + port},
                                     {"QVD_TEST_INPUT", kScript}}));
    // The card goes in once the attract's picture is taken, as the gallery does.
    ASSERT_TRUE(p.wait_for_log("window: frame captured (04_attract.ppm)", 300000)) << p.output();
    ASSERT_TRUE(reader.control("insert"));
    p.wait_for_log("window: frame captured (" + pictures.back() + ")", 600000);
    p.signal(SIGTERM);
    ProgramRun r = p.wait(60000);
    reader.stop();
    title.stop();
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    EXPECT_EQ(r.log.find("not entered within"), std::string::npos) << r.log;
    EXPECT_TRUE(in_order(r.log, {"system mode 1 (startup notice)", "system mode 3 (idle)",
                                 "system mode 4 (attract)", "system mode 7 (card entry)",
                                 "card entry: mode 0 (entry check card)", "card entry: mode 6 (entry password)",
                                 "card entry: mode 1 (entry game point)", "system mode 8 (game)",
                                 "game::change_mode(7 SELECT)", "game::change_mode(8 CUSTOMIZE)",
                                 "game::change_mode(7 SELECT)", "game::change_mode(10 LOBBY)",
                                 "game::change_mode(12 GAME_SETTING)", "game::change_mode(11 LOADING)",
                                 // the robots' parts come in with the battle's data
                                 "battle set-up: loading the pilot's robot", "battle set-up: loading the starting robot",
                                 "game::change_mode(13 GAME_START)", "game::change_mode(14 GAME_LOOP)",
                                 "game::change_mode(18 RESULT)", "game::change_mode(7 SELECT)",
                                 "gsqt: the end dialog opens", "game::change_mode(26 GAME_RECORD)",
                                 "game::change_mode(17 GAMEOVER)", "game::change_mode(27 GAME_EXIT)",
                                 "system mode 3 (idle)", "system mode 4 (attract)"}))
        << r.log;
    EXPECT_EQ(r.log.find("wrong PIN"), std::string::npos) << r.log;
    // Every voice and piece of music the credit plays is in the demo set.
    // The card check's, the mode select's and the shared frame's compositions are all in the demo art.
    for (const char* layout : {"000B0001", "00040001", "00120001"}) {
        const size_t at = r.log.find(std::string("aet : layout ") + layout + " has no composition");
        EXPECT_EQ(at, std::string::npos) << r.log.substr(at, r.log.find('\n', at) - at);
    }
    static const std::regex missing_sound(R"(media: (rom/adx/\S+): cannot open)");
    for (std::sregex_iterator it(r.log.begin(), r.log.end(), missing_sound), end; it != end; ++it)
        ADD_FAILURE() << "missing " << (*it)[1];
    // Nor does any screen of the credit miss a file of the demo set, a composition of a
    // layout or a sprite's picture.
    for (const std::string& line : missing_art_lines(r.log)) ADD_FAILURE() << line;
    // The game-over screen plays its animation (the script waits for it and takes its picture
    // 100 frames on, before GAME_EXIT): the title and the card play's words.
    Picture game_over;
    ASSERT_TRUE(read_ppm(p.dir() + "/24_game_over.ppm", &game_over));
    for (const char* word : {"gover_lbl_title", "gover_lbl_card"})
        EXPECT_TRUE(label_legible(game_over, gameover_art_label(word))) << word;
    EXPECT_FALSE(label_legible(game_over, gameover_art_label("gover_lbl_nocard"))) << "the cardless play's words";
    // The battle: the pilot and the 23 bots that fill both teams, ended by its clock.
    EXPECT_NE(r.log.find("battle: over (result factor 1, "), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("), 24 robots took part"), std::string::npos) << r.log;
    // Every picture the script asks for, in its order.
    std::vector<std::string> captured;
    for (const std::string& name : pictures) {
        EXPECT_TRUE(fs::exists(p.dir() + "/" + name)) << name;
        captured.push_back("window: frame captured (" + name + ")");
    }
    EXPECT_TRUE(in_order(r.log, captured)) << r.log;
    // The card check shows the game's version on its plate at the bottom left.
    Picture check;
    ASSERT_TRUE(read_ppm(p.dir() + "/05_card_check.ppm", &check));
    EXPECT_TRUE(text_legible(check, {int(ENTRY_ART_VERSION_X * 3.2f), int(ENTRY_ART_CLOCK_Y * 2.0f), 200, 30},
                             version_game_text(), {TEXT_ART_LABEL_FONT, 14}));
    // The rematch question's buttons say what they do.
    Picture question;
    ASSERT_TRUE(read_ppm(p.dir() + "/19_results.ppm", &question));
    for (const char* word : {"rslt_lbl_rematch", "rslt_lbl_cancel"}) EXPECT_TRUE(label_legible(question, rslt_art_label(word)));
    // The record list, once its rematch question is answered, shows the battle's own tally
    // under its column headers (above the pilot's team and between the teams).
    Picture list;
    ASSERT_TRUE(read_ppm(p.dir() + "/20_results_list.ppm", &list));
    expect_results_show_the_tally(r.log, list);
    for (const TextArtPlaced& h : gsrw_art_headers()) {
        TextArtPlaced lower = h;
        lower.y += GSRW_ART_INDEX_Y[1] - GSRW_ART_INDEX_Y[0];
        EXPECT_TRUE(label_legible(list, h)) << h.label.text;
        EXPECT_TRUE(label_legible(list, lower)) << h.label.text << " (second bar)";
    }
    // Each team's result banner says how its battle ended.
    bool worded[2] = {};
    for (const TextArtPlaced& b : gsrw_art_banners()) worded[b.x > 512] = worded[b.x > 512] || label_legible(list, b);
    EXPECT_TRUE(worded[0]) << "the pilot's team's banner";
    EXPECT_TRUE(worded[1]) << "the other team's banner";
    // The solo battle's lobby: the connection window over the background movie, its title
    // and the message of the moment (connecting, or connected once the room is joined).
    Picture lobby;
    ASSERT_TRUE(read_ppm(p.dir() + "/13_lobby.ppm", &lobby));
    EXPECT_TRUE(label_legible(lobby, ms_connect_art_label("msc_lbl_title")));
    const bool connecting = label_legible(lobby, ms_connect_art_label("msc_lbl_connect")) &&
                            label_legible(lobby, ms_connect_art_label("msc_lbl_connect2"));
    const bool connected = label_legible(lobby, ms_connect_art_label("msc_lbl_success")) &&
                           label_legible(lobby, ms_connect_art_label("msc_lbl_success2"));
    EXPECT_NE(connecting, connected) << "connecting " << connecting << ", connected " << connected;
    // The exercise page: the solo panel's title, its CPU caption and the options' "off" words
    // on their plates; the loading screen's ranking column carries its title.
    Picture exercise;
    ASSERT_TRUE(read_ppm(p.dir() + "/13a_exercise.ppm", &exercise));
    for (const char* word : {"ms_lbl_ex_title_K", "ms_lbl_ex_cpu", "ms_lbl_ex_yousei_off", "ms_lbl_ex_tokusyu_off"})
        EXPECT_TRUE(label_legible(exercise, ms_art_label(word))) << word;
    // Each panel's title line: the demo stage's subtitle reads whole, then its rule's
    // "no orders" badge, a gap clear of the words, its plate ending inside the panel (it ran
    // into the subtitle's last letter, and past the right panel's edge).
    for (int panel = 0; panel < 2; ++panel) {
        SCOPED_TRACE(panel);
        const MsArtRect r = ms_art_ex_panel(panel);
        const char* sub = "A field of boxes";
        FitFont* f = legibility_font(txt_font_file(TEXT_ART_LABEL_FONT));
        ASSERT_NE(f, nullptr);
        const float tw = float(text_art_width(f, sub, int(MS_ART_EX_SUB_CELL)));
        const float icons = float(MS_ART_BADGE_W + MS_ART_BADGE_GAP), node = (r.x + MS_ART_EX_SUB_X) * MS_ART_SX;
        const int left = int(node - icons / 2), y = int((r.y + MS_ART_EX_STAGE_Y) * MS_ART_SY);
        EXPECT_TRUE(text_legible(exercise, {left - 4, y - 4, int(tw) + 8, int(MS_ART_EX_SUB_CELL) + 8}, sub,
                                 {TEXT_ART_LABEL_FONT, MS_ART_EX_SUB_CELL}));
        int first = -1, last = -1;
        const int mid = y + int(MS_ART_EX_SUB_CELL) / 2;
        const int panel_end = int((r.x + r.w) * MS_ART_SX);
        for (int x = left; x < std::min(exercise.w, panel_end + 24); ++x) {
            const unsigned char* c = exercise.at(x, mid);
            const bool plate = std::abs(c[0] - int(MS_ART_RULE_BADGE >> 16 & 0xFF)) < 24 &&
                               std::abs(c[1] - int(MS_ART_RULE_BADGE >> 8 & 0xFF)) < 24 && std::abs(c[2] - int(MS_ART_RULE_BADGE & 0xFF)) < 24;
            if (plate && first < 0) first = x;
            if (plate) last = x;
        }
        ASSERT_GE(first, 0) << "no badge plate on the title line";
        EXPECT_GE(first, left + int(tw) + 3) << "the badge against the subtitle";
        EXPECT_LT(last, panel_end) << "the badge past the panel";
    }
    // The mode select's title in the frame's header, both times; the time plate's caption
    // left of the select time's figures, which read.
    for (const char* name : {"/08_mode_select.ppm", "/22_mode_select_again.ppm"}) {
        Picture select;
        ASSERT_TRUE(read_ppm(p.dir() + name, &select));
        EXPECT_TRUE(label_legible(select, entry_art_mode_title(ENTRY_ART_TITLE_SELECT))) << name;
        EXPECT_TRUE(label_legible(select, entry_art_label(ENTRY_ART_TIME_LABEL))) << name;
        EXPECT_GE(select_time_read(select), 1) << name << ": the select time";
        // The national and clan battles, closed at this hour under their dark covers, say
        // that their rules give no orders: the badge's words stand out of its plate through
        // the cover (drawn at its node's scale, resampled, so counted as strokes well lighter
        // than the plate rather than matched glyph by glyph; dark red words on the dark
        // cover had none).
        for (int entry : {1, 5}) {
            const MsArtRect k = ms_art_rule_node_rect(entry);
            const float scale = k.w / 16;
            const int bx = int((k.x + 20) * MS_ART_SX), by = int(k.y * MS_ART_SY);
            const int bw = int(MS_ART_BADGE_W * scale), bh = int(MS_ART_BADGE_H * scale);
            std::map<int, int> lum;
            auto luma = [&](int x, int y) {
                const unsigned char* c = select.at(x, y);
                return (299 * c[0] + 587 * c[1] + 114 * c[2]) / 1000;
            };
            for (int y = by + 2; y < by + bh - 2; ++y)
                for (int x = bx + 2; x < bx + bw - 2; ++x) ++lum[luma(x, y)];
            int plate = 0, most = 0;
            for (const auto& [l, n] : lum)
                if (n > most) most = n, plate = l;
            int strokes = 0;
            for (const auto& [l, n] : lum) strokes += l >= plate + 40 ? n : 0;
            EXPECT_GE(strokes, 60) << name << ": entry " << entry << "'s no-orders badge (plate luma " << plate << ")";
        }
    }
    // The volume button in the top-left corner of every screen is its speaker icon: the
    // speaker's body lighter than the plate around it, inside the plate's lighter edge (dimmed
    // alike by its filter during a play).
    for (const char* name : {"/03_idle.ppm", "/05_card_check.ppm", "/08_mode_select.ppm", "/15_loading.ppm", "/19_results.ppm"}) {
        Picture pic;
        ASSERT_TRUE(read_ppm(p.dir() + name, &pic));
        auto lum = [&](int x, int y) {
            const unsigned char* c = pic.at(x, y);
            return (int(c[0]) + int(c[1]) + int(c[2])) / 3;
        };
        const int speaker = lum(4 + 6, 4 + 12), plate = lum(4 + 6, 4 + 20), edge = lum(4, 4 + 12);
        EXPECT_GT(speaker - plate, 60) << name << ": the speaker " << speaker << " on the plate " << plate;
        EXPECT_GT(edge - plate, 15) << name << ": the edge " << edge << " round the plate " << plate;
    }
    // The sortie pages' cover reaches the screen's bottom edge beside the touch panel's tabs
    // (an empty grey view and the field showed there).
    for (const char* name : {"/16_sortie_type.ppm", "/17_sortie_map.ppm"}) {
        Picture pic;
        ASSERT_TRUE(read_ppm(p.dir() + name, &pic));
        for (const auto& [x, y] : {std::pair{800, 540}, std::pair{600, 490}, std::pair{300, 495}}) {
            const unsigned char* c = pic.at(x, y);
            const uint32_t want = SORTIE_ART_COVER;
            EXPECT_TRUE(std::abs(int(c[0]) - int(want >> 16 & 0xFF)) < 24 && std::abs(int(c[1]) - int(want >> 8 & 0xFF)) < 24 &&
                        std::abs(int(c[2]) - int(want & 0xFF)) < 24)
                << name << " at " << x << "," << y << ": " << int(c[0]) << " " << int(c[1]) << " " << int(c[2]);
        }
    }
    // The robot screen's operator shows whole in her corner (our picture of her: hair, face
    // and uniform at their places), clear of the end-play button in the screen's bottom-right
    // corner.
    Picture robot;
    ASSERT_TRUE(read_ppm(p.dir() + "/10_customise_robot.ppm", &robot));
    const CstmDemoRect op = CSTM_DEMO_OPERATOR_RECT;
    const struct {
        float u, v;
        uint32_t colour;
    } her[] = {{GSLD_ART_FACE_U, GSLD_ART_HAIR_V, GSLD_ART_HAIR},
               {GSLD_ART_FACE_U, GSLD_ART_FACE_V, GSLD_ART_SKIN},
               {GSLD_ART_UNIFORM_U, GSLD_ART_UNIFORM_V, GSLD_ART_UNIFORM}};
    for (const auto& h : her) {
        const int x = int(op.x + h.u * op.w / 100), y = int(op.y + h.v * op.h / 190);
        const unsigned char* c = robot.at(x, y);
        const int r = int(h.colour >> 16 & 0xFF), g = int(h.colour >> 8 & 0xFF), b = int(h.colour & 0xFF);
        EXPECT_TRUE(std::abs(c[0] - r) <= 24 && std::abs(c[1] - g) <= 24 && std::abs(c[2] - b) <= 24)
            << x << "," << y << ": " << int(c[0]) << " " << int(c[1]) << " " << int(c[2]);
    }
    // The fitted chip in the first slot (the demo robot's Heavy Frame, two stars) carries its
    // rarity stars inside its square, under its icon, none hanging under it or beside it.
    {
        float cx = 0, cy = 0;
        ASSERT_TRUE(cstm_demo_region_centre(6, "t_chip_01", &cx, &cy));
        auto gold = [&](int x0, int y0, int x1, int y1) {
            int n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const unsigned char* c = robot.at(x, y);
                    n += c[0] > 90 && c[1] * 10 > c[0] * 7 && c[0] > c[1] && c[2] < c[0] / 2;
                }
            return n;
        };
        const int x = int(cx), y = int(cy);
        EXPECT_GE(gold(x - 14, y, x + 14, y + 14), 8) << "the stars in the slot's lower half";
        EXPECT_EQ(gold(x - 20, y + 15, x + 30, y + 28), 0) << "stars under the slot";
        EXPECT_EQ(gold(x + 15, y - 14, x + 45, y + 15), 0) << "stars beside the slot";
    }
    // The chip gauge's figures read on their line above its bar, not under it.
    EXPECT_TRUE(text_legible(robot, {int(CSTM_DEMO_CHIP_GAUGE_X) + 4, int(CSTM_DEMO_CHIP_GAUGE_Y - CSTM_DEMO_GAUGE_LINE) - 2, 80, 18},
                             "チップ容量", {10, 12}))
        << "the chip gauge's caption";
    // Its bar stands for the capacity (the demo robot's 12.0) on the scale of the greatest
    // (25.5): green to a little under half the trough, the trough's cover beyond.
    {
        const int y = int(CSTM_DEMO_CHIP_GAUGE_Y) + 4;
        auto green = [&](float share) {
            const unsigned char* c = robot.at(int(CSTM_DEMO_CHIP_GAUGE_X + 128 * share), y);
            return c[1] > 150 && c[0] < 100 && c[2] < 130;
        };
        EXPECT_TRUE(green(0.1f) && green(0.4f)) << "the capacity's part of the bar";
        EXPECT_FALSE(green(0.55f) || green(0.9f)) << "the room above the capacity";
    }
    // The Token mode, opened by the title server's exchange offer: its tabs and its exchange
    // button read over the list's panel.
    Picture token;
    ASSERT_TRUE(read_ppm(p.dir() + "/12_customise_token.ppm", &token));
    for (const char* w : {"btn_tab01", "btn_tab02", "btn_tab03", "btn_koukan", "btn_yaji_L", "btn_yaji_R"}) {
        TextArtPlaced word;
        ASSERT_TRUE(cstm_demo_label(10, w, &word)) << w;
        EXPECT_TRUE(label_legible(token, word)) << w;
    }
    // Its row, selected: the offered weapon by its name, its cost band with the lowest rank's
    // token badge (the demo card holds five, the weapon costs three), and the exchange
    // button uncovered (its plate light, not under the cover).
    float rx = 0, ry = 0;
    ASSERT_TRUE(cstm_demo_region_centre(10, "t_btn_01", &rx, &ry));
    EXPECT_TRUE(text_legible(token, {int(rx) - 195, int(ry) - 21, 260, 42}, "デモ長距離銃", {10, CSTM_DEMO_TEXT_CELL}));
    int badge = 0;
    for (int y = int(ry) - 21; y < int(ry) + 21; ++y)
        for (int x = int(rx) + 40; x < int(rx) + 195; ++x) {
            const unsigned char* c = token.at(x, y);
            badge += std::abs(c[0] - 0x60) <= 16 && std::abs(c[1] - 0xA0) <= 16 && std::abs(c[2] - 0xE0) <= 16;
        }
    EXPECT_GE(badge, 40) << "the cost band's token badge";
    TextArtPlaced koukan;
    ASSERT_TRUE(cstm_demo_label(10, "btn_koukan", &koukan));
    {
        const unsigned char* c = token.at(int(koukan.x) + 4, int(koukan.y) + 4);
        EXPECT_TRUE(c[0] > 160 && c[1] > 160 && c[2] > 160) << "the exchange button's plate: " << int(c[0]) << " " << int(c[1]) << " " << int(c[2]);
    }
    // The selected weapon's detail window over it, left of the list: the window's title, the
    // weapon's name, its genre row and its four figures' titles with its weight, the page switch
    // (the figures shown, it offers the overview) and the toggle's face (the detail shown).
    for (const char* w : {"win_base_shop", "win_shop_arms1", "btn_page_gaiyo"}) {
        TextArtPlaced word;
        ASSERT_TRUE(cstm_demo_label(10, w, &word)) << w;
        EXPECT_TRUE(label_legible(token, word)) << w;
    }
    const CstmDemoRect toggle = CSTM_DEMO_TOKEN_TOGGLE_RECT;
    EXPECT_TRUE(text_legible(token, {int(toggle.x), int(toggle.y), int(toggle.w), int(toggle.h)}, "詳細を隠す",
                             {TEXT_ART_LABEL_FONT, 18}));
    const struct {
        const char* node;
        const char* text;
    } figures[] = {{"name_DM", "デモ長距離銃"}, {"genre_tit_DM", "射撃方式"}, {"genre_DM", "単射"},
                   {"para_tit_01_DM", "威力"},  {"para_tit_02_DM", "装弾数"},
                   {"para_tit_03_DM", "連射速度"}, {"para_tit_04_DM", "所持数"}, {"weight_DM", "600"}};
    for (const auto& f : figures) {
        float fx = 0, fy = 0;
        ASSERT_TRUE(cstm_demo_window_node(10, "win_base_shop", f.node, &fx, &fy) ||
                    cstm_demo_window_node(10, "win_shop_arms1", f.node, &fx, &fy))
            << f.node;
        EXPECT_TRUE(text_legible(token, {int(fx) - 4, int(fy) - 4, 180, 26}, f.text, {10, CSTM_DEMO_WINDOW_TEXT_CELL}))
            << f.node;
    }
    // The weapon itself (the demo piece, a grey bar) where its viewport stands it, under the
    // window, clear of the list.
    const CstmDemoRect wr = CSTM_DEMO_TOKEN_WEAPON_RECT;
    int piece = 0;
    for (int y = int(wr.y); y < int(wr.y + wr.h); ++y)
        for (int x = int(wr.x); x < int(wr.x + wr.w); ++x) {
            const unsigned char* c = token.at(x, y);
            piece += c[0] > 120 && std::abs(c[0] - c[1]) < 14 && std::abs(c[1] - c[2]) < 14;
        }
    EXPECT_GE(piece, 1500) << "the weapon's grey in its place";
    // The paint screen's main emblems (the list of "no emblem" and the demo card's mark, a
    // white cross), all drawn in one frame: each cell shows its own, the cross whole inside its
    // cell and nothing in the empty entry's; the card wears no emblem, so the panel's preview
    // is empty (each emblem drawn once and its canvas given back showed the frame's last
    // picture in all three); the cursor entry's name reads under the fee notice.
    {
        Picture paint;
        ASSERT_TRUE(read_ppm(p.dir() + "/11a_customise_paint_emblem.ppm", &paint));
        auto white = [&](int x, int y) {
            const unsigned char* c = paint.at(x, y);
            return c[0] > 200 && c[1] > 200 && c[2] > 200;
        };
        int inside[2] = {}, outside[2] = {};
        for (int k = 0; k < 2; ++k) {
            float cx = 0, cy = 0;
            ASSERT_TRUE(cstm_demo_region_centre(5, k == 0 ? "t_color_A1" : "t_color_A2", &cx, &cy));
            const int x0 = int(cx) - 26, y0 = int(cy) - 24;  // the 52 x 48 cell
            for (int y = y0 - 4; y < y0 + 52; ++y)
                for (int x = x0 - 2; x < x0 + 54; ++x) {
                    const bool in = x >= x0 && x < x0 + 52 && y >= y0 && y < y0 + 48;
                    (in ? inside : outside)[k] += white(x, y);
                }
        }
        EXPECT_EQ(inside[0] + outside[0], 0) << "the empty entry's cell";
        EXPECT_GE(inside[1], 100) << "the cross in its cell";
        EXPECT_EQ(outside[1], 0) << "the cross whole inside its cell";
        int preview = 0;
        for (int y = 64; y < 160; ++y)
            for (int x = 880; x < 990; ++x) preview += white(x, y);
        EXPECT_EQ(preview, 0) << "the preview of the card's empty emblem";
        EXPECT_TRUE(text_legible(paint, {712, 108, 268, 34}, "装備なし", {10, 16}));
    }
    EXPECT_TRUE(in_order(r.log, {"cstm: mode 3 (paint)", "cstm: mode 5 (token)", "cstm: mode 0 (menu)"})) << r.log;
    // The box tab, a box of each kind selected in turn: its window's title and the box's name,
    // the two featured items' names in their cells and in the table, and each cell's picture
    // at its cover's place and the size the cell gives it (the 40 x 32 swatch in the middle,
    // the 64-pixel emblem, the character's bust within the cover).
    const struct {
        const char* capture;
        const char* comp;
        const char* box;
        const char* items[2];
    } boxes[] = {{"12b_token_colour_box.ppm", "win_color", "カラーボックス", {"カラー040", "カラー052"}},
                 {"12c_token_emblem_box.ppm", "win_emblem", "エンブレムボックス", {"エンブレム074", "エンブレム075"}},
                 {"12d_token_character_box.ppm", "win_ava", "アバターボックス", {"ヘア01", "フェイス01"}}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.comp);
        Picture box;
        ASSERT_TRUE(read_ppm(p.dir() + "/" + b.capture, &box));
        TextArtPlaced title;
        ASSERT_TRUE(cstm_demo_label(10, b.comp, &title));
        EXPECT_TRUE(label_legible(box, title));
        const TextLook look{10, CSTM_DEMO_WINDOW_TEXT_CELL};
        float x = 0, y = 0;
        ASSERT_TRUE(cstm_demo_window_node(10, b.comp, "txt01_DM", &x, &y));
        EXPECT_TRUE(text_legible(box, {int(x) - 4, int(y) - 4, 240, 26}, b.box, look));
        ASSERT_TRUE(cstm_demo_window_node(10, b.comp, "txt05_DM", &x, &y));
        for (int line = 0; line < 2; ++line) {
            const int top = int(y + CSTM_DEMO_TOKEN_BOX_LINE * float(line)) - 4;
            EXPECT_TRUE(text_legible(box, {int(x) - 4, top, 240, 26}, b.items[0], look) ||
                        text_legible(box, {int(x) - 4, top, 240, 26}, b.items[1], look))
                << "table line " << line;
        }
        int named[2] = {-1, -1};
        for (int n = 0; n < 2; ++n) {
            ASSERT_TRUE(cstm_demo_window_node(10, b.comp, n == 0 ? "name01_DM" : "name02_DM", &x, &y));
            for (int i = 0; i < 2; ++i)
                if (text_legible(box, {int(x) - 4, int(y) - 4, 270, 26}, b.items[i], look)) named[n] = i;
            ASSERT_TRUE(cstm_demo_window_node(10, b.comp, n == 0 ? "image01_black_DM" : "image02_black_DM", &x, &y));
            const Extent e = cell_picture(box, x, y);
            const int cx = int(x), cy = int(y);
            if (b.comp == std::string("win_color")) {
                EXPECT_NEAR(e.w(), 40, 3) << "cell " << n + 1;
                EXPECT_NEAR(e.h(), 32, 3) << "cell " << n + 1;
                EXPECT_NEAR(e.x0 - cx, (CSTM_DEMO_BOX_COVER_W - 40) / 2, 3) << "cell " << n + 1;
            } else {
                // Within the cover's place, and most of it.
                EXPECT_TRUE(e.x0 >= cx && e.y0 >= cy && e.x1 < cx + CSTM_DEMO_BOX_COVER_W && e.y1 < cy + CSTM_DEMO_BOX_COVER_H)
                    << "cell " << n + 1 << ": " << e.x0 - cx << "," << e.y0 - cy << " " << e.w() << " x " << e.h();
                EXPECT_GE(e.h(), CSTM_DEMO_BOX_COVER_H * 2 / 3) << "cell " << n + 1;
                EXPECT_GE(e.w(), CSTM_DEMO_BOX_COVER_W * 3 / 8) << "cell " << n + 1;  // the bust is narrow
            }
        }
        EXPECT_TRUE(named[0] >= 0 && named[1] >= 0 && named[0] != named[1]) << named[0] << " " << named[1];
        // Two colours, two emblems: the cells' pictures differ (the demo's two character items
        // draw the same hair).
        if (b.comp == std::string("win_ava")) continue;
        ASSERT_TRUE(cstm_demo_window_node(10, b.comp, "image01_black_DM", &x, &y));
        float x2 = 0, y2 = 0;
        ASSERT_TRUE(cstm_demo_window_node(10, b.comp, "image02_black_DM", &x2, &y2));
        int differ = 0;
        for (int py = 0; py < CSTM_DEMO_BOX_COVER_H; ++py)
            for (int px = 0; px < CSTM_DEMO_BOX_COVER_W; ++px) {
                const unsigned char *a = box.at(int(x) + px, int(y) + py), *c = box.at(int(x2) + px, int(y2) + py);
                differ += std::abs(a[0] - c[0]) + std::abs(a[1] - c[1]) + std::abs(a[2] - c[2]) > 60;
            }
        EXPECT_GE(differ, 100) << "the two featured pictures";
    }
    // The class points page names its figures.
    Picture points;
    ASSERT_TRUE(read_ppm(p.dir() + "/21_results_next.ppm", &points));
    for (const char* caption : {"rslt_lbl_outcome", "rslt_lbl_order", "rslt_lbl_score", "rslt_lbl_class", "rslt_lbl_time",
                                "rslt_lbl_class_points"})
        EXPECT_TRUE(label_legible(points, rslt_art_label(caption))) << caption;
    // The class badge reads as one name beside the points ("D5", no gap between its letter and
    // its number), and the class marks' plate names the class.
    {
        const float bx = 60 * RSLT_ART_SX, by = 90 * RSLT_ART_SY;
        EXPECT_TRUE(text_legible(points, {int(bx) - 40, int(by) - 8, 120, 40}, "D5", {TEXT_ART_LABEL_FONT, 20}))
            << "the class badge";
        EXPECT_TRUE(label_legible(points, rslt_art_class_mark(0))) << "the class marks' plate";
    }
    // The breakdown's plate names what its figure is: the points gained or lost, one of them.
    int breakdowns = 0;
    for (const char* word : {"rslt_lbl_cp_gain", "rslt_lbl_cp_loss", "rslt_lbl_cp_half"})
        breakdowns += label_legible(points, rslt_art_label(word)) ? 1 : 0;
    EXPECT_EQ(breakdowns, 1);
    // The pilot's plate over the page: the card's name over its title, the grade band's word
    // (the demo card has no grades yet: the first band), and the pilot's avatar at the plate's
    // left (the demo avatars' skin on the head, under the eyes).
    const float nx = RSLT_ART_PLATE_NAME.x * RSLT_ART_SX, ny = RSLT_ART_PLATE_NAME.y * RSLT_ART_SY;
    EXPECT_TRUE(text_legible(points, {int(nx) - 4, int(ny) - 4, 240, 18}, "DEMO PILOT", {10, 10}));
    EXPECT_TRUE(text_legible(points, {int(nx) - 4, int(ny + 12 * RSLT_ART_SY) - 4, 240, 18}, "新人パイロット", {10, 10}));
    const float gx = RSLT_ART_PLATE_GRADE.x * RSLT_ART_SX, gy = RSLT_ART_PLATE_GRADE.y * RSLT_ART_SY;
    EXPECT_TRUE(text_legible(points, {int(gx) - 48, int(gy) - 24, 128, 56}, rslt_art_grade_word(0), {TEXT_ART_LABEL_FONT, 22}));
    {
        constexpr float kAv = RSLT_ART_PLATE_AVATAR_PX / 256;
        const int x = int(RSLT_ART_PLATE_AVATAR.x * RSLT_ART_SX + 128 * kAv), y = int(RSLT_ART_PLATE_AVATAR.y * RSLT_ART_SY + 120 * kAv);
        const unsigned char* c = points.at(x, y);
        EXPECT_TRUE(std::abs(c[0] - 0xE0) <= 24 && std::abs(c[1] - 0xB0) <= 24 && std::abs(c[2] - 0x90) <= 24)
            << "the avatar's face at " << x << "," << y << ": " << int(c[0]) << " " << int(c[1]) << " " << int(c[2]);
    }
    // The operator's balloon says what the page is.
    EXPECT_TRUE(text_legible(points,
                             {int(ENTRY_ART_BALLOON_X), int(ENTRY_ART_BALLOON_Y), int(ENTRY_ART_BALLOON_W), 28},
                             "今回のバトルの結果です。クラスポイントを確認してね！", {13, 13}));
    // Under its outcome caption, the battle's outcome (the log's result factor 1: a plain win
    // or loss) in its word: one of the two, not both.
    const bool win_shown = label_legible(points, rslt_art_outcome_plate(0xC0293));
    const bool loss_shown = label_legible(points, rslt_art_outcome_plate(0xC0294));
    EXPECT_NE(win_shown, loss_shown) << "win " << win_shown << ", loss " << loss_shown;
    // Right of the figures, the evaluation stamps: each line's plate holds one grade's word
    // (可 also reads inside 不可) under the caption of what it grades.
    for (int line = 1; line <= 3; ++line) {
        EXPECT_TRUE(label_legible(points, rslt_art_label(("rslt_lbl_stamp_caption" + std::to_string(line)).c_str())))
            << "evaluation stamp " << line << "'s caption";
        bool read[4];
        for (int g = 0; g < 4; ++g)
            read[g] = label_legible(points, rslt_art_label(("rslt_lbl_" + std::string(RSLT_ART_STAMP_GRADES[g]) +
                                                            std::to_string(line)).c_str()));
        EXPECT_EQ(int(read[0]) + int(read[1]) + int(read[2] && !read[3]) + int(read[3]), 1) << "evaluation stamp " << line;
    }
    // The card read, written with the credit's result, given back once.
    const std::string rl = reader.output();
    EXPECT_TRUE(in_order(rl, {"READ block 0: ok", "WRITE block 0: ok", "WRITE block 0: ok", "EJECT: card out"})) << rl;
    EXPECT_EQ(count_of(rl, "EJECT"), 1u) << rl;
    EXPECT_EQ(r.log.find("card write failed"), std::string::npos) << r.log;
    std::ifstream after_in(card, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(after_in)), std::istreambuf_iterator<char>());
    EXPECT_NE(after, before) << "the card holds no result";
}
