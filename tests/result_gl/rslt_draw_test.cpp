// Key frames of the General results page drawn from our art: the rematch offer over the
// record window, and the same page after 600 idle frames (cancel pressed by itself).
// QVD_RESULT_CAPTURE=prefix writes each frame as prefix<name>.ppm. Counted with the
// results tests.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "base/mtxstack.h"
#include "base/bytes.h"
#include "base/task.h"
#include "card/card_services.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "modes/gamemode.h"
#include "core/gamerule.h"
#include "core/genparam.h"
#include "customize/cstm_demo_layout.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "support/test_card.h"
#include "support/screen_probe.h"
#include "support/test_players.h"
#include "fakes/default_gen_param.h"
#include "score/score_env.h"
#include "hud/battle_hud.h"
#include "player/player.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "result/result_imports.h"
#include "score/material_lottery.h"
#include "result/results/rslt_art.h"
#include "result/results/rslt_coop_exp.h"
#include "result/results/rslt_coop_prize.h"
#include "result/results/rslt_frame.h"
#include "result/results/rslt_general.h"
#include "result/results/rslt_prize.h"
#include "result/results/rslt_prize_lottery.h"
#include "result/results/rslt_rank.h"
#include "hud/wipe.h"
#include "sound/snd_state.h"
#include "result/results/rslt_task.h"
#include "score/class_art.h"
#include "score/score.h"
#include "score/score_rank.h"
#include "score/score_record.h"
#include "screens/entry_art.h"
#include "screens/modeselect/ms_coop_art.h"
#include "screens/gameseq/gsrw.h"
#include "screens/gameseq/gsrw_art.h"
#include "hud/overlay_art.h"
#include "hud/tgif_art.h"
#include "screens/screens_imports.h"
#include "support/scoped_imports.h"
#include "ui2d/txt.h"
#include "support/gl_env_2d.h"
#include "support/legibility.h"
#include "ui2d/aet.h"
#include "ui2d/fonts/fit_cache.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_names.h"
#include "render/spr_queue.h"
#include "ui2d/touch.h"
#include "ui2d/spr_text.h"
#include "ui2d/text_art.h"
#include "ui2d/txt_fonts_util.h"
#include "result/results/rslt_info.h"

namespace {

// The score module's ranking of this frame (no score task runs here).
RankTable& g_table = const_cast<RankTable&>(score_rank_table());

// The player data with a customise set.
class CustomCard : public TestCard {
public:
    CustomData& custom = pd.custom;  // the player's set in the card module
};

class ResultsDraw : public ::testing::Test {
protected:
    CustomCard card;
    TestPlayers players;
    GameResultSummary outcome{};

    void SetUp() override {
        if (!ui2d_gl_ready()) return;
        ui2d_use_screen(8);  // the results and the record window draw on the 1024 x 600 screens
        load_default_gen_param();
        frame_step_scale = 1;
        ui2d_reset_2d();
        mtx_init();
        SprWriteBank bank64 = gsrw_art_sprite_bank(rslt_art_sprite_bank(entry_art_sprite_bank()));
        ASSERT_TRUE(cstm_demo_add_material_icons(bank64));  // as the rom's bank holds them
        ASSERT_TRUE(ui2d_install_sprite_bank(64, bank64, "rslt"));
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[18],
                       aet_write(rslt_art_cmn_layout_bank(entry_art_sub_layout_bank())));
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[10], aet_write(rslt_art_result_layout_bank()));
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[2], aet_write(gsrw_art_layout_bank({})));
        ASSERT_TRUE(aet_load_bank(18));
        ASSERT_TRUE(aet_load_bank(10));
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[23], aet_write(rslt_art_union_layout_bank()));
        ASSERT_TRUE(aet_load_bank(23));
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[22], aet_write(rslt_art_chip_layout_bank()));
        ASSERT_TRUE(aet_load_bank(22));
        ASSERT_TRUE(aet_load_bank(2));
        task_system_init();
        touch_region_task_open();
        game_flow_reset();
        GameFlowState& g = game_flow();
        g.play_type = 1;
        g.mode = g.next_mode = RESULT;
        g.notice_kind = 0;  // the room offers a rematch
        g.game_result = &outcome;
        outcome.winner = 255;
        battle_setup().rule.battle_kind = 0;
        battle_setup().rule.max_player = 8;
        card.loaded = true;
        for (int i = 0; i < 24; ++i) {
            PlayerWork& p = players.records[size_t(i)];
            p.id = i;
            p.team = i < 4 ? 0 : 1;
            p.entry.card_id = 500u + uint32_t(i);
        }
        set_local_player(0);
        g_table = RankTable();
        for (int t = 0; t < 2; ++t) {
            g_table.lists[t].count = 4;
            for (int i = 0; i < 4; ++i) g_table.lists[t].entries[i].player = int8_t(t * 4 + i);
        }
        // The wipe is opened and never stepped: it keeps covering, so the page stays in view.
        wipe_task_open();
        if (TaskInfo* t = find_task(kWipeTaskId)) t->update = nullptr;
        snd_setup_core(false);
        result_imports().leave_lobby = [] {};
        set_local_player(0);
        players.records[0].team = 0;
        battle_setup().active = 1;  // the results follow a started battle
    }
    void TearDown() override {
        if (!ui2d_gl_ready()) return;
        battle_hud_work().flags &= ~uint32_t(HUD_BATTLE_OVER);
        close_all_tasks();
        run_tasks();
        cardimpl::mission_table_install(nullptr);
        snd_teardown_core();
        result_imports() = result_imports_defaults();
        g_table = RankTable();
        game_flow().game_result = nullptr;
        game_flow_reset();
        battle_setup().active = 0;
        aet_banks_reset();
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
        ui2d_use_screen(0);
    }
    void render(const char* name) {
        spr_queue_reset();
        draw_tasks();
        present(name);
    }
    // What was queued, onto the screen and into the capture.
    static void present(const char* name) {
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        ASSERT_NE(rt, nullptr);
        ui2d_draw_layer0(rt);
        spr_render_layer(1);
        spr_render_layer(2);
        glFinish();
        ui2d_capture("QVD_RESULT_CAPTURE", name);
    }
    static uint32_t rgb_at(int x, int y) {
        unsigned char px[4] = {};
        ui2d_pixel(x, ui2d_view_height() - 1 - y, px);
        return 0xFF000000u | uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2];
    }
    static bool near(uint32_t a, uint32_t b, int tol = 24) {
        for (int s = 0; s < 24; s += 8)
            if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tol) return false;
        return true;
    }
    static uint32_t centre(RsltArtRect r) { return rgb_at(int(r.x + r.w / 2), int(r.y + r.h / 2)); }
    // A record window plate where the window's code places it; its colour between the
    // buttons at its top corners, above the name.
    static RsltArtRect plate(int side, int place) {
        float pos[2];
        gsrw_place_pos(side, place, pos);
        return {(side == 0 ? GSRW_ART_OWN_X : GSRW_ART_OTHER_X) + pos[0], GSRW_ART_Y + pos[1], GSRW_ART_W, GSRW_ART_H};
    }
    static uint32_t plate_colour(RsltArtRect r) { return rgb_at(int(r.x + r.w / 2), int(r.y + 12)); }
    RsltModeGeneral* page() {
        RsltWork* w = rslt_work();
        return w && w->mode == 0 ? static_cast<RsltModeGeneral*>(w->page) : nullptr;
    }
};

// The record window after a won battle: the medal plates at their holders' plates, the MVP
// plate, both result banners and the empty place of the own team.
TEST_F(ResultsDraw, RecordWindowMedalsBannersAndAnEmptyPlace) {
    REQUIRE_GL_2D();
    g_table.lists[0].count = 3;  // own team: players 0..2, place 3 empty
    for (int i = 0; i < 24; ++i)
        if (ScoreRecord* r = score_record(i)) r->team_place_bits = 0;
    score_record(1)->team_place_bits = 0x01;
    score_record(5)->team_place_bits = 0x04;
    outcome.winner = 0;
    ASSERT_NE(gsrw_open(0), nullptr);
    for (int i = 0; i < 3; ++i) run_tasks();
    render("gsrw_results");
    const float m = GSRW_ART_MEDAL_SIZE;
    // The medals sit in this team's plates' lower corner towards the list and the other
    // team's top-left corner: place 1 of each team.
    const RsltArtRect own1 = plate(0, 1), other1 = plate(1, 1), own0 = plate(0, 0);
    const int my = int(own1.y + own1.h - m / 2 - 4), other_my = int(other1.y + m / 2 + 4);
    const int own_mx = int(own1.x + own1.w - m / 2 - 4), other_mx = int(other1.x + m / 2 + 4);
    EXPECT_TRUE(near(rgb_at(own_mx, my), GSRW_ART_MEDAL)) << std::hex << rgb_at(own_mx, my);
    EXPECT_TRUE(near(rgb_at(other_mx, other_my), GSRW_ART_MEDAL)) << std::hex << rgb_at(other_mx, other_my);
    // Player 0's plate (place 0) carries no medal.
    const int my0 = int(own0.y + own0.h - m / 2 - 4);
    EXPECT_TRUE(near(rgb_at(int(own0.x + own0.w - m / 2 - 4), my0), GSRW_ART_GREEN));
    const int mvp_x = int(GSRW_ART_MVP_X + GSRW_ART_MVP_W / 2), mvp_y = int(GSRW_ART_MVP_Y + GSRW_ART_MVP_H / 2);
    EXPECT_TRUE(near(rgb_at(mvp_x, mvp_y), GSRW_ART_MVP)) << std::hex << rgb_at(mvp_x, mvp_y);
    // The winners' banner over this cabinet's plates, the losers' over the other team's.
    const int by = int(GSRW_ART_BANNER_Y + GSRW_ART_BANNER_H / 2);
    EXPECT_TRUE(near(rgb_at(int(GSRW_ART_OWN_X + 40), by), GSRW_ART_WIN)) << std::hex << rgb_at(int(GSRW_ART_OWN_X + 40), by);
    EXPECT_TRUE(near(rgb_at(int(GSRW_ART_OTHER_BANNER_X + 40), by), GSRW_ART_LOSE))
        << std::hex << rgb_at(int(GSRW_ART_OTHER_BANNER_X + 40), by);
    const RsltArtRect empty = plate(0, 3);
    EXPECT_TRUE(near(plate_colour(empty), GSRW_ART_EMPTY)) << std::hex << plate_colour(empty);
    for (int i = 0; i < 24; ++i)
        if (ScoreRecord* r = score_record(i)) r->team_place_bits = 0;
}

// The record window after a won battle with the words romtool puts in its banks: the list's
// column headers over both teams' lists, each team's result word on its banner, this
// cabinet's team's tag, "MVP" on its plate, "＋" on a friend button where the plate stands,
// "NO-ENTRY" on the empty place's plate, and each medal holder's medal of its kind on its
// plate (the common bank's medal pictures).
TEST_F(ResultsDraw, RecordWindowReadsItsWordsAndShowsItsMedals) {
    REQUIRE_GL_2D();
    SprWriteBank common = spr_demo_bank(2);  // the medals, drawn by id
    gsrw_art_add_medals(common);
    ASSERT_TRUE(ui2d_install_sprite_bank(2, common, "common"));
    SprWriteBank bank = gsrw_art_sprite_bank(rslt_art_sprite_bank(entry_art_sprite_bank()));
    if (!rslt_art_add_labels(bank, legibility_font)) GTEST_SKIP() << "no demo fonts";
    ASSERT_TRUE(gsrw_art_add_labels(bank, legibility_font));
    ASSERT_TRUE(gsrw_art_add_words(bank, legibility_font));
    spr_free_bank(64);  // the fixture's bank has no words
    ASSERT_TRUE(ui2d_install_sprite_bank(64, bank, "rslt"));
    aet_free_bank(2);  // its pictures find the words' sprites by name as it loads
    ASSERT_TRUE(aet_load_bank(2));
    g_table.lists[0].count = 3;  // own team: players 0..2, place 3 empty
    for (int i = 0; i < 24; ++i)
        if (ScoreRecord* r = score_record(i)) r->team_place_bits = 0;
    score_record(1)->team_place_bits = 0x01;  // the own team's best of kind 0
    score_record(5)->team_place_bits = 0x04;  // the other team's best of kind 2
    outcome.winner = 0;
    ASSERT_NE(gsrw_open(0), nullptr);
    for (int i = 0; i < 3; ++i) run_tasks();
    render("gsrw_words");
    const Picture pic = picture_from_gl(ui2d_view_width(), ui2d_view_height());
    for (const TextArtPlaced& h : gsrw_art_headers()) {
        EXPECT_TRUE(label_legible(pic, h)) << h.label.text;
        TextArtPlaced lower = h;
        lower.y += GSRW_ART_INDEX_Y[1] - GSRW_ART_INDEX_Y[0];
        EXPECT_TRUE(label_legible(pic, lower)) << h.label.text << " over the other team's list";
    }
    for (const TextArtPlaced& b : gsrw_art_banners()) {
        const bool own = b.x < 512;
        if (b.label.sprite == (own ? "gsrw_lbl_rslt_win" : "gsrw_lbl_rslt_lose_r")) {
            EXPECT_TRUE(label_legible(pic, b)) << b.label.text;
        }
    }
    EXPECT_TRUE(label_legible(pic, gsrw_art_team_tag()));
    // A word where its composition stands: at place 0, or moved with the plate of `place`.
    auto word = [](const char* sprite, int side, int place) {
        for (const GsrwArtWord& w : gsrw_art_words())
            if (w.placed.label.sprite == sprite) {
                float pos[2];
                gsrw_place_pos(side, place, pos);
                TextArtPlaced p = w.placed;
                p.x += int(pos[0]), p.y += int(pos[1]);
                return p;
            }
        ADD_FAILURE() << sprite;
        return TextArtPlaced{};
    };
    EXPECT_TRUE(label_legible(pic, word("gsrw_lbl_mvp", 0, 0)));
    EXPECT_TRUE(label_legible(pic, word("gsrw_lbl_no_entry_b", 0, 3)));
    EXPECT_TRUE(label_legible(pic, word("gsrw_lbl_plus_b", 0, 1)));
    EXPECT_TRUE(label_legible(pic, word("gsrw_lbl_plus_r", 1, 2)));
    // The medals: the kind's ring round the gold disc, in this team's plate's lower corner
    // towards the list, in the other team's top-left corner (clear of its name).
    const float m = GSRW_ART_MEDAL_SIZE;
    const RsltArtRect own1 = plate(0, 1), other1 = plate(1, 1);
    const struct {
        int cx, my, kind;
    } medals[] = {{int(own1.x + own1.w - m / 2 - 4), int(own1.y + own1.h - m / 2 - 4), 0},
                  {int(other1.x + m / 2 + 4), int(other1.y + m / 2 + 4), 2}};
    for (const auto& c : medals) {
        const int my = c.my;
        SCOPED_TRACE(c.kind);
        EXPECT_TRUE(near(rgb_at(c.cx + 1, my + 1), GSRW_ART_MEDAL)) << std::hex << rgb_at(c.cx + 1, my + 1);
        EXPECT_TRUE(near(rgb_at(c.cx, my + 7), gsrw_art_medal_ring(c.kind))) << std::hex << rgb_at(c.cx, my + 7) << " the ring";
    }
    for (int i = 0; i < 24; ++i)
        if (ScoreRecord* r = score_record(i)) r->team_place_bits = 0;
}

// The team scramble's record window after the battle: each team's cards at its layout's
// regions in their colours (this cabinet's pilot's green among its team's, an empty place's
// plate where the team has no pilot), each team's list rows under its own header bar, and
// the scene's words (both bars' column names, the place numbers, the team tag, NO-ENTRY)
// reading where they stand.
TEST_F(ResultsDraw, RecordWindowTeamScrambleCardsAndListsAtTheirRegions) {
    REQUIRE_GL_2D();
    SprWriteBank bank = gsrw_art_sprite_bank(rslt_art_sprite_bank(entry_art_sprite_bank()));
    if (!rslt_art_add_labels(bank, legibility_font)) GTEST_SKIP() << "no demo fonts";
    ASSERT_TRUE(gsrw_art_add_labels(bank, legibility_font));
    ASSERT_TRUE(gsrw_art_add_words(bank, legibility_font));
    ASSERT_TRUE(gsrw_art_add_team_scramble_words(bank, legibility_font));
    spr_free_bank(64);
    ASSERT_TRUE(ui2d_install_sprite_bank(64, bank, "rslt"));
    aet_free_bank(2);
    ASSERT_TRUE(aet_load_bank(2));
    battle_setup().rule.battle_kind = kBattleKindTeamAether;
    g_table.lists[0].count = 3;  // own team: players 0..2, place 3 empty
    ASSERT_NE(gsrw_open(0), nullptr);
    for (int i = 0; i < 3; ++i) run_tasks();
    render("gsrw_team_scramble");
    const Picture pic = picture_from_gl(ui2d_view_width(), ui2d_view_height());
    // A card's plate colour in its bottom-right corner, clear of its words and buttons.
    auto card = [](int side, int k) {
        const GsrwArtRect c = gsrw_art_ts_card(side, k);
        return rgb_at(int(c.x + c.w - 10), int(c.y + c.h - 6));
    };
    const struct {
        int side, place;
        uint32_t colour;
    } cards[] = {{0, 0, GSRW_ART_GREEN}, {0, 1, GSRW_ART_BLUE}, {0, 2, GSRW_ART_BLUE}, {0, 3, GSRW_ART_EMPTY},
                 {1, 0, GSRW_ART_RED},   {1, 3, GSRW_ART_RED}};
    for (const auto& c : cards)
        EXPECT_TRUE(near(card(c.side, c.place), c.colour)) << c.side << " " << c.place << " " << std::hex << card(c.side, c.place);
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < (side == 0 ? 3 : 4); ++k) {
            const GsrwArtRect r = gsrw_art_ts_row(side, k);
            const uint32_t at = rgb_at(int(r.x + 250), int(r.y + r.h / 2));
            EXPECT_TRUE(near(at, side == 0 ? GSRW_ART_ROW_BLUE : GSRW_ART_ROW_RED)) << side << " row " << k << " " << std::hex << at;
        }
    for (const TextArtPlaced& l : gsrw_art_ts_labels()) EXPECT_TRUE(label_legible(pic, l)) << l.label.text << " at " << l.x << "," << l.y;
    for (const GsrwArtWords& w : gsrw_art_ts_moving_words())
        if (w.placed.label.text == "NO-ENTRY") {
            const GsrwArtRect c = gsrw_art_ts_card(0, 3);
            TextArtPlaced p = w.placed;
            p.x += int(c.x + c.w / 2), p.y += int(c.y + c.h / 2);
            EXPECT_TRUE(label_legible(pic, p)) << "the empty place's word";
        }
}

// In battle the other pilots of this cabinet's team carry a chat switch on their plates:
// "ON" while the pilot is heard, "OFF" once muted, and a press turns it over.
TEST_F(ResultsDraw, RecordWindowChatSwitchesReadOnAndOff) {
    REQUIRE_GL_2D();
    SprWriteBank bank = gsrw_art_sprite_bank(rslt_art_sprite_bank(entry_art_sprite_bank()));
    if (!rslt_art_add_labels(bank, legibility_font)) GTEST_SKIP() << "no demo fonts";
    ASSERT_TRUE(gsrw_art_add_words(bank, legibility_font));
    spr_free_bank(64);
    ASSERT_TRUE(ui2d_install_sprite_bank(64, bank, "rslt"));
    aet_free_bank(2);
    ASSERT_TRUE(aet_load_bank(2));
    g_table.lists[0].count = 3;  // own team: players 0..2
    PlayerWork* muted = get_player_work(2);
    ASSERT_NE(muted, nullptr);
    muted->flags3 |= GSRW_CHAT_MUTE;
    ASSERT_NE(gsrw_open(1), nullptr);
    for (int i = 0; i < 40; ++i) run_tasks();
    render("gsrw_chat");
    const Picture pic = picture_from_gl(ui2d_view_width(), ui2d_view_height());
    auto word = [](const char* sprite, int place) {
        for (const GsrwArtWord& w : gsrw_art_words())
            if (w.placed.label.sprite == sprite) {
                float pos[2];
                gsrw_place_pos(0, place, pos);
                TextArtPlaced p = w.placed;
                p.x += int(pos[0]), p.y += int(pos[1]);
                return p;
            }
        ADD_FAILURE() << sprite;
        return TextArtPlaced{};
    };
    EXPECT_TRUE(label_legible(pic, word("gsrw_lbl_chat_on", 1))) << "the heard pilot's switch";
    EXPECT_FALSE(label_legible(pic, word("gsrw_lbl_chat_off", 1)));
    EXPECT_TRUE(label_legible(pic, word("gsrw_lbl_chat_off", 2))) << "the muted pilot's switch";
    EXPECT_FALSE(label_legible(pic, word("gsrw_lbl_chat_on", 2)));
    muted->flags3 &= ~GSRW_CHAT_MUTE;
}

// In battle a pilot's plate opens the details window: its weapon rows' captions over their
// strips, under the pilot's name.
TEST_F(ResultsDraw, RecordWindowDetailsCaptionTheWeaponRows) {
    REQUIRE_GL_2D();
    SprWriteBank bank = gsrw_art_sprite_bank(rslt_art_sprite_bank(entry_art_sprite_bank()));
    if (!rslt_art_add_labels(bank, legibility_font)) GTEST_SKIP() << "no demo fonts";
    ASSERT_TRUE(gsrw_art_add_words(bank, legibility_font));
    spr_free_bank(64);
    ASSERT_TRUE(ui2d_install_sprite_bank(64, bank, "rslt"));
    aet_free_bank(2);
    ASSERT_TRUE(aet_load_bank(2));
    g_table.lists[0].count = 3;
    TaskInfo* t = gsrw_open(1);
    ASSERT_NE(t, nullptr);
    GsrwWork* w = static_cast<GsrwWork*>(t->work);
    run_tasks();
    ASSERT_NE(w->rows[1].table_region, nullptr);
    {
        ScreenTouch press;
        press = w->rows[1].table_region;
        run_tasks();
    }
    ASSERT_EQ(w->selected, 1);
    for (int i = 0; i < 40; ++i) run_tasks();
    render("gsrw_details");
    const Picture pic = picture_from_gl(ui2d_view_width(), ui2d_view_height());
    int captions = 0;
    for (const GsrwArtWord& word : gsrw_art_words())
        if (std::string(word.comp) == "win") {
            ++captions;
            EXPECT_TRUE(label_legible(pic, word.placed)) << word.placed.label.text;
        }
    EXPECT_EQ(captions, 5);
}

// The record window's frame around the plates: the team's glow around the table, the dark
// backing of the plates' columns between the plates, the empty place's lower part in the
// empty plates' grey, and this cabinet's team's tag above the table.
TEST_F(ResultsDraw, RecordWindowFrameAroundTheTableAndThePlates) {
    REQUIRE_GL_2D();
    g_table.lists[0].count = 3;  // own team: players 0..2, place 3 empty
    ASSERT_NE(gsrw_open(0), nullptr);
    for (int i = 0; i < 3; ++i) run_tasks();
    render("gsrw_frame");
    auto scaled = [](uint32_t c, float k) {
        return 0xFF000000u | uint32_t(float(c >> 16 & 0xFF) * k) << 16 | uint32_t(float(c >> 8 & 0xFF) * k) << 8 |
               uint32_t(float(c & 0xFF) * k);
    };
    const int mid = int(GSRW_ART_TABLE_Y + GSRW_ART_TABLE_H / 2);
    const uint32_t glow = rgb_at(int(GSRW_ART_TABLE_X + GSRW_ART_TABLE_W) + 5, mid);  // right of the table
    EXPECT_TRUE(near(glow, scaled(GSRW_ART_BLUE, 0.6f))) << std::hex << glow;
    // Under place 0's plate, above place 2's: the column's backing.
    const RsltArtRect own0 = plate(0, 0);
    const uint32_t back = rgb_at(int(own0.x + own0.w / 2), int(own0.y + own0.h + 12));
    EXPECT_TRUE(near(back, scaled(GSRW_ART_TABLE, 0.7f), 12)) << std::hex << back;
    const RsltArtRect empty = plate(0, 3);
    const uint32_t lower = rgb_at(int(empty.x + empty.w / 2), int(empty.y + empty.h + 12));
    EXPECT_TRUE(near(lower, GSRW_ART_EMPTY)) << std::hex << lower;
    const TextArtPlaced& tag = gsrw_art_team_tag();
    const uint32_t t = rgb_at(tag.x + 3, tag.y + tag.label.h / 2);
    EXPECT_TRUE(near(t, GSRW_ART_BLUE)) << std::hex << t;
}

// The co-operative results: the frame's dark blue backdrop (layout 0x170003) behind the
// record window of the co-operative kind (0x20064), whose table stands where the normal one does.
TEST_F(ResultsDraw, CoopResultsDrawTheirBackdropAndTheirRecordWindow) {
    REQUIRE_GL_2D();
    game_flow().play_type = 7;
    ASSERT_NE(rslt_task_create(), nullptr);
    for (int i = 0; i < 3; ++i) run_tasks();
    render("coop_general");
    const uint32_t back = rgb_at(600, 40);  // above the table, clear of the record window
    EXPECT_TRUE(near(back, RSLT_ART_WINDOW)) << std::hex << back;
    const uint32_t table = rgb_at(int(GSRW_ART_TABLE_X + GSRW_ART_TABLE_W / 2), 450);
    EXPECT_TRUE(near(table, GSRW_ART_TABLE, 12)) << std::hex << table;
    game_flow().play_type = 1;
}

// A co-operative raid below its final level does not go on: the first page puts its red
// plate in the top bar with its words, and no rematch offer.
TEST_F(ResultsDraw, RoomThatDoesNotGoOnShowsTheRedPlateWords) {
    REQUIRE_GL_2D();
    SprWriteBank bank64 = gsrw_art_sprite_bank(rslt_art_sprite_bank(entry_art_sprite_bank()));
    if (!rslt_art_add_error_plates(bank64, legibility_font)) GTEST_SKIP() << "no demo fonts";
    spr_free_bank(64);  // the fixture's bank has no plates
    ASSERT_TRUE(ui2d_install_sprite_bank(64, bank64, "rslt"));
    game_flow().play_type = 7;
    game_flow().notice_kind = 14;
    ASSERT_NE(rslt_task_create(), nullptr);
    for (int f = 0; f < 90; ++f) run_tasks();
    render("coop_red_plate");
    const Picture pic = picture_from_gl(ui2d_view_width(), ui2d_view_height());
    EXPECT_TRUE(label_legible(pic, rslt_art_error_plate(rslt_error_icon_sprite(14))));
    // In the top bar beside the next button, above the record window's team tag (from y 38)
    // and the plates: under the right column it covered the last red plates.
    const RsltArtRect plate = rslt_art_px(RSLT_ART_ERROR_RECT), next = rslt_art_px(RSLT_ART_NEXT_RECT);
    EXPECT_GE(plate.x, next.x + next.w) << "over the next button";
    EXPECT_LE(plate.y + plate.h, 38.0f) << "over the record window";
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->rematch_btn.state, -1) << "no rematch offer";
    game_flow().play_type = 1;
    game_flow().notice_kind = 0;
}

// The results' header names the page: a battle's in the card entry's frame (its title
// sprite among the frame's titles of bank 64), a co-operative battle's in the co-operative
// frame (layout 0x170001 and sprite bank 135 as romtool writes them).
TEST_F(ResultsDraw, HeadersCarryTheirTitles) {
    REQUIRE_GL_2D();
    SprWriteBank bank64 = gsrw_art_sprite_bank(rslt_art_sprite_bank(entry_art_sprite_bank()));
    ASSERT_TRUE(entry_art_add_mode_titles(bank64, legibility_font));
    spr_free_bank(64);  // the fixture's bank has no titles
    ASSERT_TRUE(ui2d_install_sprite_bank(64, bank64, "rslt"));
    SprWriteBank coop;
    ASSERT_TRUE(ms_coop_art_sprite_bank(coop, legibility_font));
    ASSERT_TRUE(ui2d_install_sprite_bank(MS_COOP_SPRITE_BANK, coop, "coop"));
    aet_free_bank(23);
    ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[23], aet_write(ms_coop_art_layout_bank(rslt_art_union_layout_bank())));
    ASSERT_TRUE(aet_load_bank(23));
    for (const int play_type : {1, 7}) {
        SCOPED_TRACE(play_type);
        game_flow().play_type = play_type;
        ASSERT_NE(rslt_task_create(), nullptr);
        for (int i = 0; i < 3; ++i) run_tasks();
        render(play_type == 7 ? "coop_header" : "header");
        const Picture pic = picture_from_gl(ui2d_view_width(), ui2d_view_height());
        if (play_type == 7) {
            const MsArtRect r = ms_art_px(MS_COOP_TITLE_RECT);
            const TextRegion title{int(r.x), int(r.y), int(r.w), int(r.h)};
            EXPECT_TRUE(text_legible(pic, title, ms_coop_art_result_title(), {10, 24}));
        } else {
            EXPECT_TRUE(label_legible(pic, entry_art_mode_title(ENTRY_ART_TITLE_RESULT)));
        }
        close_all_tasks();
        run_tasks();
    }
    game_flow().play_type = 1;
}

// The top bar shared by the frame's title, the record window and the next button: the
// own team's banner and the MVP plate stay off the title's word, the next button off both
// the word and the team tag under it.
TEST(ResultsTopBar, TitleBannersNextButtonAndTeamTagDoNotOverlap) {
    struct Box {
        float x, y, w, h;
    };
    auto of = [](const TextArtPlaced& p) { return Box{float(p.x), float(p.y), float(p.label.w), float(p.label.h)}; };
    auto overlap = [](Box a, Box b) { return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h; };
    const Box title = of(entry_art_mode_title(ENTRY_ART_TITLE_RESULT));
    const RsltArtRect n = rslt_art_px(RSLT_ART_NEXT_RECT);
    const Box next{n.x, n.y, n.w, n.h}, tag = of(gsrw_art_team_tag());
    const Box mvp{GSRW_ART_MVP_X, GSRW_ART_MVP_Y, GSRW_ART_MVP_W, GSRW_ART_MVP_H};
    EXPECT_FALSE(overlap(next, title));
    EXPECT_FALSE(overlap(next, tag));
    EXPECT_FALSE(overlap(mvp, title));
    for (const TextArtPlaced& b : gsrw_art_banners()) {
        EXPECT_FALSE(overlap(of(b), title)) << b.label.sprite;
        EXPECT_FALSE(overlap(of(b), tag)) << b.label.sprite;
    }
}

// The record window of a full 24-robot battle through the text printer: every name lies
// inside its own plate, plates in the side columns and the results list between them, so
// each name also reads on its list row (nothing of a plate lies over the list), and the
// twelfth place's plate is still on the screen.
TEST_F(ResultsDraw, RecordWindowPlatesHoldTheirNamesBesideTheList) {
    REQUIRE_GL_2D();
    if (!ui2d_install_demo_fonts()) GTEST_SKIP() << "no demo fonts";
    // An earlier case's window printed before the fonts were there.
    txt_font_release_all();
    fit_font_reset_failures();
    txt_layers_init();
    aet_set_text_draw(spr_draw_node_text);  // as start-up does
    battle_setup().rule.max_player = 24;
    for (int t = 0; t < 2; ++t) {
        g_table.lists[t].count = 12;
        for (int i = 0; i < 12; ++i) g_table.lists[t].entries[i].player = int8_t(t * 12 + i);
    }
    char names[24][16];
    for (int i = 0; i < 24; ++i) {
        PlayerWork& p = players.records[size_t(i)];
        p.team = i < 12 ? 0 : 1;
        // Wide names: full-width letters take a whole cell.
        std::snprintf(names[i], sizeof names[i], i == 0 ? "ＰＩＬＯＴ" : "RIVAL%02d", i);
        std::snprintf(p.name, sizeof p.name, "%s", names[i]);
    }
    ASSERT_NE(gsrw_open(0), nullptr);
    for (int i = 0; i < 3; ++i) run_tasks();
    render("gsrw_full");
    const Picture pic = picture_from_gl(ui2d_view_width(), ui2d_view_height());
    for (int i = 0; i < 24; ++i) {
        const int side = i < 12 ? 0 : 1, place = i % 12;
        const RsltArtRect r = plate(side, place);
        EXPECT_LE(r.y + r.h, float(ui2d_view_height())) << "place " << place;
        EXPECT_TRUE(text_legible(pic, {int(r.x), int(r.y), int(r.w), int(r.h)}, names[i], {10, GSRW_ART_NAME_CELL}))
            << "plate of " << names[i];
        const int row = (side == 0 ? 93 : 343) + 18 * place;
        EXPECT_TRUE(text_legible(pic, {326, row - 4, 150, 20}, names[i], {10, 10})) << "list row of " << names[i];
    }
    aet_set_text_draw(nullptr);
    txt_font_release_all();
}

TEST_F(ResultsDraw, RematchOfferThenCancelledAfterSixHundredIdleFrames) {
    REQUIRE_GL_2D();
    ASSERT_NE(rslt_task_create(), nullptr);
    for (int i = 0; i < 3; ++i) run_tasks();
    render("offer_locked");
    // While the one-second lock runs both buttons wait under their grey covers.
    EXPECT_TRUE(near(centre(rslt_art_px(RSLT_ART_REMATCH_RECT)), RSLT_ART_COVER)) << std::hex << centre(rslt_art_px(RSLT_ART_REMATCH_RECT));
    EXPECT_TRUE(near(centre(rslt_art_px(RSLT_ART_CANCEL_RECT)), RSLT_ART_COVER)) << std::hex << centre(rslt_art_px(RSLT_ART_CANCEL_RECT));

    for (int i = 0; i < 70; ++i) run_tasks();
    render("offer");
    EXPECT_TRUE(near(centre(rslt_art_px(RSLT_ART_REMATCH_RECT)), RSLT_ART_REMATCH)) << std::hex << centre(rslt_art_px(RSLT_ART_REMATCH_RECT));
    EXPECT_TRUE(near(centre(rslt_art_px(RSLT_ART_CANCEL_RECT)), RSLT_ART_CANCEL)) << std::hex << centre(rslt_art_px(RSLT_ART_CANCEL_RECT));
    // The rematch window around them and the countdown plate with its two digits (9 seconds
    // left after 73 frames: "08", the second digit lit somewhere in its cell).
    EXPECT_TRUE(near(rgb_at(int(rslt_art_px(RSLT_ART_WINDOW_RECT).x + 4), int(rslt_art_px(RSLT_ART_WINDOW_RECT).y + rslt_art_px(RSLT_ART_WINDOW_RECT).h - 8)), RSLT_ART_WINDOW));
    bool digit = false;
    const RsltArtRect tim = rslt_art_px(RSLT_ART_TIME_RECT);
    for (int y = int(tim.y); y < int(tim.y + tim.h) && !digit; ++y)
        for (int x = int(tim.x); x < int(tim.x + tim.w); ++x)
            if (near(rgb_at(x, y), entry_art_digit_colour(8), 8)) digit = true;
    EXPECT_TRUE(digit);
    // The record window: this cabinet's player on the green plate, its team mates blue, the
    // rivals red; place 2 of the own team one plate pair lower (its lower edge clear of the
    // rematch window).
    EXPECT_TRUE(near(plate_colour(plate(0, 0)), GSRW_ART_GREEN)) << std::hex << plate_colour(plate(0, 0));
    EXPECT_TRUE(near(plate_colour(plate(1, 0)), GSRW_ART_RED)) << std::hex << plate_colour(plate(1, 0));
    const RsltArtRect mate = plate(0, 2);
    const uint32_t low = rgb_at(int(mate.x + mate.w / 2), int(mate.y + mate.h - 8));
    EXPECT_TRUE(near(low, GSRW_ART_BLUE)) << std::hex << low;

    // Left alone: after ten seconds the cancel button presses itself and the rematch
    // button retires; the page then retires everything and wipes.
    ASSERT_NE(page(), nullptr);
    for (int i = 73; i < 600; ++i) run_tasks();
    EXPECT_EQ(page()->state, 0);
    for (int i = 0; i < 3; ++i) run_tasks();
    ASSERT_NE(page(), nullptr);
    EXPECT_GE(page()->cancel_btn.state, 2);
    EXPECT_EQ(page()->rematch_btn.state, 4);
    render("idle600");
    EXPECT_FALSE(near(centre(rslt_art_px(RSLT_ART_REMATCH_RECT)), RSLT_ART_REMATCH)) << std::hex << centre(rslt_art_px(RSLT_ART_REMATCH_RECT));
    for (int i = 0; i < 120; ++i) run_tasks();
    EXPECT_EQ(page()->state, 4);  // wiping: the buttons and the rematch window are gone
    render("idle600_wipe");
    EXPECT_FALSE(near(rgb_at(int(rslt_art_px(RSLT_ART_WINDOW_RECT).x + 4), int(rslt_art_px(RSLT_ART_WINDOW_RECT).y + rslt_art_px(RSLT_ART_WINDOW_RECT).h - 8)), RSLT_ART_WINDOW));
    EXPECT_FALSE(near(centre(rslt_art_px(RSLT_ART_CANCEL_RECT)), RSLT_ART_CANCEL)) << std::hex << centre(rslt_art_px(RSLT_ART_CANCEL_RECT));
    EXPECT_FALSE(near(centre(rslt_art_px(RSLT_ART_NEXT_RECT)), RSLT_ART_NEXT)) << std::hex << centre(rslt_art_px(RSLT_ART_NEXT_RECT));
}

TEST_F(ResultsDraw, ClassDropBelowAnEquippedWeaponShowsTheWeaponChangeNote) {
    REQUIRE_GL_2D();
    ASSERT_TRUE(cstm_table_install(cstm_table_demo()));
    CustomCondition& c = const_cast<CustomItem*>(cstm_get_item(3024))->cond;
    c.use = 0x400;  // usable from class 3
    c.level = 3;
    cd_set_u16(card.custom, cdoff::ARMS, 3024);
    pdata_current().stats.b[rsltstats::CLASS] = 10;
    players.records[0].rank = 10;
    ScoreRecord* r = score_record(-2);
    ASSERT_NE(r, nullptr);
    std::memset(r->result, 0, sizeof r->result);
    r->mission_done = 0;
    const int32_t total = -10;
    std::memcpy(r->result + 36, &total, 4);
    r->result[45] = 1;  // the class is set to 2
    r->result[48] = 2;
    rslt_rank_reset_battle_guard();
    auto w = std::make_unique<RsltWork>();
    w->mode = 1;
    rslt_frame_setup(w.get());
    RsltModeRank page;
    page.begin(w.get());
    for (int i = 0; i < 3000 && !page.committed; ++i) {
        if (w->limit_frames > 0) --w->limit_frames;
        if (w->lock_frames > 0) --w->lock_frames;
        page.update(w.get());
        rslt_frame_update(w.get());
    }
    ASSERT_TRUE(page.committed);
    EXPECT_EQ(page.weapon_change, 1);
    EXPECT_NE(cd_arms(card.custom, 0, 0), 3024);
    for (int i = 0; i < 2; ++i) rslt_frame_update(w.get());
    spr_queue_reset();
    rslt_frame_draw(w.get());
    page.draw(w.get());
    present("class_drop_weapon_change");
    EXPECT_TRUE(near(centre(rslt_art_px(RSLT_ART_DWEP_RECT)), RSLT_ART_ERROR)) << std::hex << centre(rslt_art_px(RSLT_ART_DWEP_RECT));
    page.end(w.get());
    cstm_table_release();
}

}  // namespace

// The class page: the exemption plate under the gauge; then the class-check mission's progress
// page with two of its three lines achieved (medals by grade) and three badges one after another.
TEST_F(ResultsDraw, ClassPageExemptionPlateAndMissionProgress) {
    REQUIRE_GL_2D();
    ScoreRecord* r = score_record(-2);
    ASSERT_NE(r, nullptr);
    std::memset(r->result, 0, sizeof r->result);
    r->mission_done = 0;
    pdata_current().stats.b[rsltstats::CLASS] = 8;
    pdata_current().stats.b[rsltstats::FLAGS] = 0x80;  // exempt from a drop
    players.records[0].rank = 8;
    battle_setup().rule.flags = 0;
    rslt_rank_reset_battle_guard();
    auto draw = [&](RsltWork* w, RsltModeRank& page, const char* name) {
        spr_queue_reset();
        page.draw(w);
        present(name);
    };
    {
        auto w = std::make_unique<RsltWork>();
        w->mode = 1;
        RsltModeRank page;
        page.begin(w.get());
        for (int i = 0; i < 20; ++i) page.update(w.get());
        draw(w.get(), page, "class_exempt");
        EXPECT_TRUE(near(centre(rslt_art_px(RSLT_ART_EXEMPT_RECT)), RSLT_ART_PLATE)) << std::hex << centre(rslt_art_px(RSLT_ART_EXEMPT_RECT));
        page.end(w.get());
    }
    pdata_current().stats.b[rsltstats::FLAGS] = 0;
    pdata_current().stats.b[pdstats::MISSION] = 9;
    MissionRow row;
    row.seconds = 600;
    install_mission_row(9, row);
    r->mission_id = 9;
    r->missions[0] = {1, 5, 2, 1, 5};  // achieved, grade 2
    r->missions[1] = {2, 5, 1, 0, 1};  // not achieved
    r->missions[2] = {3, 5, 1, 1, 9};  // achieved, grade 1
    auto w = std::make_unique<RsltWork>();
    w->mode = 1;
    RsltModeRank page;
    page.begin(w.get());
    ASSERT_EQ(page.sub_page, 5);
    int frames = 0;
    for (; frames < 400 && page.badges_shown < 3; ++frames) page.update(w.get());
    for (int i = 0; i < 70; ++i) page.update(w.get());  // the last badge has played in
    draw(w.get(), page, "class_mission_progress");
    auto medal = [](int line) {
        const RsltArtRect l = rslt_art_px(rslt_art_mission_line(line));
        return rgb_at(int(l.x + 8), int(l.y + l.h / 2));
    };
    EXPECT_TRUE(near(medal(0), RSLT_ART_NEXT)) << std::hex << medal(0);
    EXPECT_FALSE(near(medal(1), RSLT_ART_NEXT) || near(medal(1), RSLT_ART_PLATE)) << std::hex << medal(1);
    EXPECT_TRUE(near(medal(2), RSLT_ART_PLATE)) << std::hex << medal(2);
    for (int b = 0; b < 4; ++b) {
        const uint32_t c = centre(rslt_art_px(rslt_art_mission_badge(b)));
        EXPECT_EQ(near(c, RSLT_ART_END), b < 3) << b << " " << std::hex << c;
    }
    for (int i = 0; i < 3; ++i) r->missions[i] = MissionCondition{};
    r->mission_id = 0;
    page.end(w.get());
}

// The class page's texts through the text printer, as the running program draws them: the
// pilot's name on the player plate where its node puts it, beside the page's gauge.
TEST_F(ResultsDraw, ClassPageReadsThePilotsName) {
    REQUIRE_GL_2D();
    if (!ui2d_install_demo_fonts()) GTEST_SKIP() << "no demo fonts";
    txt_layers_init();
    aet_set_text_draw(spr_draw_node_text);  // as start-up does
    std::memcpy(pdata_current().name, "HARROW 7", 9);
    ScoreRecord* r = score_record(-2);
    ASSERT_NE(r, nullptr);
    std::memset(r->result, 0, sizeof r->result);
    pdata_current().stats.b[rsltstats::CLASS] = 8;
    players.records[0].rank = 8;
    battle_setup().rule.flags = 0;
    rslt_rank_reset_battle_guard();
    auto w = std::make_unique<RsltWork>();
    w->mode = 1;
    rslt_frame_setup(w.get());  // the frame holds the player plate
    RsltModeRank page;
    page.begin(w.get());
    for (int i = 0; i < 20; ++i) {
        rslt_frame_update(w.get());
        page.update(w.get());
    }
    spr_queue_reset();
    // The page and the frame's player plate (the frame's other parts come from the card
    // entry's sub-screen art, drawn over the plate in the demo set).
    page.draw(w.get());
    aet_obj_draw(w->frame.slots[4].obj);
    present("class_texts");
    const Picture pic = picture_from_gl(ui2d_view_width(), ui2d_view_height());
    // The name node of the plate's design.
    EXPECT_TRUE(text_legible(pic, {int(RSLT_ART_PLATE_NAME.x * RSLT_ART_SX) - 4, int(RSLT_ART_PLATE_NAME.y * RSLT_ART_SY) - 4, 240, 18},
                             "HARROW 7", {10, 10}));
    // The breakdown: no points lost, so the gain's plate with its figure (the ones' digit, a
    // blank leading place before it).
    EXPECT_TRUE(text_legible(pic, {int(82 * RSLT_ART_SX) - 3, int(63 * RSLT_ART_SY) - 3, 16, 18}, "0", {10, 10}));
    page.end(w.get());
    rslt_frame_release(w.get());
    aet_set_text_draw(nullptr);
    txt_font_release_all();
}

// The class page's player plate holds the pilot, each at its node: the name over the title,
// the level and the plate's figure, the class icon in its class's colour, and the grade
// band's word (bands by the five grades' sum: below 15, below 22, the rest).
TEST_F(ResultsDraw, ClassPagePlateShowsThePilotsNameTitleLevelClassAndGrade) {
    REQUIRE_GL_2D();
    if (!ui2d_install_demo_fonts()) GTEST_SKIP() << "no demo fonts";
    SprWriteBank bank64 = gsrw_art_sprite_bank(rslt_art_sprite_bank(entry_art_sprite_bank()));
    // The demo set holds the words at the ids the plate draws.
    ASSERT_TRUE(spr_db_load((test_binary_dir() + "/rom/2d/sprdb.bin").c_str())) << "no demo set in the build folder";
    for (uint32_t id : RSLT_ART_GRADE_SPRITES) EXPECT_EQ(uint32_t(spr_find_id(rslt_art_grade_sprite_name(id).c_str())), id) << std::hex << id;
    // Here the words in the page's own bank, in place of the set-up's.
    for (uint32_t id : RSLT_ART_GRADE_SPRITES) ASSERT_LT(size_t(id & 0xFFFF), bank64.sprites.size());
    for (uint32_t id : RSLT_ART_GRADE_SPRITES) bank64.sprites[id & 0xFFFF] = SprWriteSprite{"", 0, 0, 0, 0, 0};
    ASSERT_TRUE(rslt_art_add_grade_words(bank64, legibility_font));
    spr_free_bank(64);
    ASSERT_TRUE(ui2d_install_sprite_bank(64, bank64, "rslt"));
    SprWriteBank bank2;
    ASSERT_TRUE(class_art_add_sprites(bank2, legibility_font));
    ASSERT_TRUE(ui2d_install_sprite_bank(2, bank2, "cls"));
    txt_layers_init();
    aet_set_text_draw(spr_draw_node_text);  // as start-up does
    std::memcpy(pdata_current().name, "HARROW 7", 9);
    std::memcpy(pdata_current().nick, "エース候補", sizeof "エース候補");
    ScoreRecord* r = score_record(-2);
    ASSERT_NE(r, nullptr);
    std::memset(r->result, 0, sizeof r->result);
    PlayerStats& st = pdata_current().stats;
    st.b[rsltstats::CLASS] = 8;
    bytes::put_u16le(st.b + rsltstats::LEVEL, 11);  // shown as Lv.12
    bytes::put_u32le(st.b + rsltstats::PLATE_VALUE, 345);
    players.records[0].rank = 8;
    battle_setup().rule.flags = 0;
    const int sums[3] = {0, 16, 25};
    for (int band = 0; band < 3; ++band) {
        SCOPED_TRACE(band);
        for (int i = 0; i < 5; ++i) st.b[rsltstats::GRADES + i] = uint8_t(sums[band] / 5 + (i < sums[band] % 5 ? 1 : 0));
        rslt_rank_reset_battle_guard();
        auto w = std::make_unique<RsltWork>();
        w->mode = 1;
        rslt_frame_setup(w.get());
        rslt_plate_setup(&w->frame);
        spr_queue_reset();
        aet_obj_draw(w->frame.slots[4].obj);
        present(("class_plate" + std::to_string(band)).c_str());
        const Picture pic = picture_from_gl(ui2d_view_width(), ui2d_view_height());
        auto at = [](RsltArtPoint p) { return RsltArtPoint{p.x * RSLT_ART_SX, p.y * RSLT_ART_SY}; };
        const RsltArtPoint name = at(RSLT_ART_PLATE_NAME), level = at(RSLT_ART_PLATE_LEVEL), grade = at(RSLT_ART_PLATE_GRADE);
        EXPECT_TRUE(text_legible(pic, {int(name.x) - 4, int(name.y) - 4, 240, 18}, "HARROW 7", {10, 10}));
        EXPECT_TRUE(text_legible(pic, {int(name.x) - 4, int(name.y + 12 * RSLT_ART_SY) - 4, 240, 18}, "エース候補", {10, 10}));
        EXPECT_TRUE(text_legible(pic, {int(level.x) - 4, int(level.y) - 6, 120, 22}, "12", {10, 11}));
        EXPECT_TRUE(text_legible(pic, {int(level.x) - 4, int(level.y + 16 * RSLT_ART_SY) - 4, 120, 18}, "345", {10, 10}));
        EXPECT_TRUE(text_legible(pic, {int(grade.x) - 48, int(grade.y) - 24, 128, 56}, rslt_art_grade_word(band),
                                 {TEXT_ART_LABEL_FONT, 22}));
        for (int other = 0; other < 3; ++other) {
            if (other == band) continue;
            EXPECT_FALSE(text_legible(pic, {int(grade.x) - 48, int(grade.y) - 24, 128, 56}, rslt_art_grade_word(other),
                                      {TEXT_ART_LABEL_FONT, 22}));
        }
        // The class icon: its class's colour fills much of its square.
        const RsltArtPoint icon = at(RSLT_ART_PLATE_CLASS);
        int filled = 0;
        for (int y = 0; y < CLASS_ART_ICON; ++y)
            for (int x = 0; x < CLASS_ART_ICON; ++x) filled += near(rgb_at(int(icon.x) + x, int(icon.y) + y), class_art_colour(8)) ? 1 : 0;
        EXPECT_GT(filled, CLASS_ART_ICON * CLASS_ART_ICON / 4);
        rslt_frame_release(w.get());
    }
    aet_set_text_draw(nullptr);
    txt_font_release_all();
}

// The class page's gauge after a gain of 29 from 0: the bar filled to the points' share of
// the class's range inside its rim, the up face with its arrow at the gauge's right end.
TEST_F(ResultsDraw, ClassPageGaugeFillsToThePointsInItsRimWithTheUpFace) {
    REQUIRE_GL_2D();
    ScoreRecord* r = score_record(-2);
    ASSERT_NE(r, nullptr);
    std::memset(r->result, 0, sizeof r->result);
    bytes::put_u32le(r->result + 36, 29);  // the change
    bytes::put_u32le(r->result + 68, 0);   // the points before
    pdata_current().stats.b[rsltstats::CLASS] = 8;
    bytes::put_u32le(pdata_current().stats.b + rsltstats::CLASS_POINTS, 29);
    players.records[0].rank = 8;
    battle_setup().rule.flags = 0;
    rslt_rank_reset_battle_guard();
    auto w = std::make_unique<RsltWork>();
    w->mode = 1;
    RsltModeRank page;
    page.begin(w.get());
    int frames = 0;
    for (; frames < 900 && (frames < 30 || page.moving || page.shown_points != page.target_points); ++frames) page.update(w.get());
    for (int i = 0; i < 20; ++i) page.update(w.get());  // the face plays in
    ASSERT_EQ(page.shown_points, 29);
    ASSERT_GT(page.target_ratio, 0.05f);
    ASSERT_LT(page.target_ratio, 0.95f);
    spr_queue_reset();
    page.draw(w.get());
    present("class_gauge");
    const RsltArtRect g = rslt_art_px(RSLT_ART_GAUGE_RECT);
    const int y = int(g.y + g.h / 2), edge = int(g.x + g.w * page.target_ratio);
    EXPECT_TRUE(near(rgb_at(edge - 6, y), RSLT_ART_GAUGE)) << std::hex << rgb_at(edge - 6, y);
    EXPECT_TRUE(near(rgb_at(edge + 6, y), RSLT_ART_GAUGE_BG)) << std::hex << rgb_at(edge + 6, y);
    EXPECT_TRUE(near(rgb_at(int(g.x + g.w / 2), int(g.y) - 1), RSLT_ART_PLATE)) << "the rim above the track";
    EXPECT_TRUE(near(rgb_at(int(g.x + g.w / 2), int(g.y + g.h)), RSLT_ART_PLATE)) << "the rim below it";
    const RsltArtRect face = rslt_art_px(RSLT_ART_GAUGE_FACE_RECT);
    EXPECT_TRUE(near(rgb_at(int(face.x) + 2, int(face.y) + 2), RSLT_ART_NEXT)) << std::hex << rgb_at(int(face.x) + 2, int(face.y) + 2);
    page.end(w.get());
}

// The chip development panel from our art: a gain that reaches the chip's need fills the gauge
// and shows the completion banner; a smaller gain stops the gauge at its share of the need; the
// lit bonuses (the win and the daily bonus here) show their plates, the others do not. The
// window reads its title, the points over the need and the gain, each figure where its node
// stands (the window once held no word or figure at all).
TEST_F(ResultsDraw, ChipDevelopmentGaugeAndCompletion) {
    REQUIRE_GL_2D();
    SprWriteBank words = gsrw_art_sprite_bank(rslt_art_sprite_bank(entry_art_sprite_bank()));
    if (!rslt_art_add_labels(words, legibility_font)) GTEST_SKIP() << "no demo fonts";
    spr_free_bank(64);  // the fixture's bank has no words
    ASSERT_TRUE(ui2d_install_sprite_bank(64, words, "rslt"));
    aet_free_bank(22);  // its pictures find the words' sprites by name as it loads
    ASSERT_TRUE(aet_load_bank(22));
    SprWriteBank figures = spr_demo_bank(CSTM_DEMO_CHIP_BANK);  // the figures, drawn by id
    ASSERT_TRUE(rslt_art_add_chip_figures(figures, legibility_font));
    ASSERT_TRUE(ui2d_install_sprite_bank(CSTM_DEMO_CHIP_BANK, figures, "chip"));
    CustomTableImage t;
    for (uint32_t id : {100u, 101u}) {
        CustomItem it;
        it.id = id;
        it.kind_word = CSTM_KIND_CHIP;
        it.cond.key_value = 100;  // points needed
        it.own_index = uint16_t(id - 90);
        std::snprintf(it.name, sizeof it.name, "CHIP_%u", id);
        t.items.push_back(it);
    }
    ASSERT_TRUE(cstm_table_install(t));
    ScoreRecord* own = score_record(-2);
    ASSERT_NE(own, nullptr);
    own->daily_bonus = 1;
    battle_hud_work().winner_team = 0;  // this cabinet's side won
    battle_hud_work().flags |= HUD_BATTLE_OVER;
    struct Case {
        const char* name;
        int points, gain;
        bool complete;
        float ratio;
        const char *shown, *gain_text;  // the figures shown once the count has run
    } cases[] = {{"completed", 60, 50, true, 1.0f, "100", "+50"}, {"part of the need", 10, 20, false, 0.3f, "30", "+20"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PlayerStats& st = pdata_current().stats;
        st.b[980] = uint8_t(k.points), st.b[981] = 0;
        st.b[982] = 100, st.b[983] = 0;
        st.b[984] = 101, st.b[985] = 0;
        st.b[986] = st.b[987] = 0;
        own->chip_points = k.gain;
        RsltChipDevelopInfo p;
        p.begin();
        p.state = 1;
        int f = 0;
        for (; f < 600 && p.step < 4; ++f) p.update();
        for (int i = 0; i < 40; ++i) p.update();  // the banner and the plates have played in
        ASSERT_GE(p.step, 4);
        spr_queue_reset();
        p.draw();
        present(k.complete ? "chip_complete" : "chip_part");
        const RsltArtRect g = rslt_art_px(RSLT_ART_CHIP_GAUGE_RECT);
        const int filled = int(g.x + g.w * k.ratio - 20), empty = int(g.x + g.w * k.ratio + 20);
        EXPECT_TRUE(near(rgb_at(filled, int(g.y + g.h / 2)), RSLT_ART_GAUGE)) << std::hex << rgb_at(filled, int(g.y + 8));
        if (!k.complete) {
            EXPECT_TRUE(near(rgb_at(empty, int(g.y + g.h / 2)), RSLT_ART_GAUGE_BG)) << std::hex << rgb_at(empty, int(g.y + 8));
        }
        EXPECT_EQ(near(centre(rslt_art_px(RSLT_ART_CHIP_COMPLETE_RECT)), RSLT_ART_END), k.complete)
            << std::hex << centre(rslt_art_px(RSLT_ART_CHIP_COMPLETE_RECT));
        for (int b = 0; b < 6; ++b) {
            const bool lit = b == 1 || b == 5;
            EXPECT_EQ(near(centre(rslt_art_px(rslt_art_chip_bonus(b))), RSLT_ART_PLATE), lit) << b << std::hex << centre(rslt_art_px(rslt_art_chip_bonus(b)));
        }
        const Picture pic = picture_from_gl(ui2d_view_width(), ui2d_view_height());
        for (const char* w : {"rslt_lbl_chip_title", "rslt_lbl_chip_points", "rslt_lbl_chip_gain", "rslt_lbl_chip_ok",
                              "rslt_lbl_chip_bonus_win", "rslt_lbl_chip_bonus_daily"})
            EXPECT_TRUE(label_legible(pic, rslt_art_label(w))) << w;
        EXPECT_EQ(bool(label_legible(pic, rslt_art_label("rslt_lbl_chip_complete"))), k.complete);
        EXPECT_FALSE(label_legible(pic, rslt_art_label("rslt_lbl_chip_bonus_score"))) << "an unlit bonus's word";
        // A figure a cell: the points right-aligned before the slash, the need after it, the
        // gain's last figure at its first node from the right.
        auto figure = [&](char c, float design_x, float design_y) {
            const char text[2] = {c, 0};
            const int x = int(design_x * RSLT_ART_SX), y = int(design_y * RSLT_ART_SY);
            return text_legible(pic, {x - 2, y - 2, RSLT_ART_CHIP_DIGIT_W + 4, 24}, text, {10, 16});
        };
        const std::string points = k.shown, need = "100", gain = k.gain_text;
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_TRUE(figure(points[i], RSLT_ART_CHIP_SLASH_X - RSLT_ART_CHIP_DIGIT_PITCH * float(points.size() - i), RSLT_ART_CHIP_FIGURES_Y))
                << "points " << points;
        for (size_t i = 0; i < need.size(); ++i)
            EXPECT_TRUE(figure(need[i], RSLT_ART_CHIP_SLASH_X + RSLT_ART_CHIP_DIGIT_PITCH * float(i + 1), RSLT_ART_CHIP_FIGURES_Y))
                << "need";
        for (size_t i = 0; i < gain.size(); ++i)
            EXPECT_TRUE(figure(gain[i], RSLT_ART_CHIP_GAIN_X + RSLT_ART_CHIP_DIGIT_PITCH * float(5 - gain.size() + i), RSLT_ART_CHIP_GAIN_Y))
                << "gain " << gain;
        p.end();
    }
    own->daily_bonus = 0;
    own->chip_points = 0;
    cstm_table_release();
}

// The ranking-battle panel from our art: a total that rises from 500 to 700 among the event's
// class thresholds (1000, 800, 600, 400, 200) leaves the gauge at 0.8 of its width. The panel
// gets there on its own (the operator plays in to "loop_st"), not by the hold running out.
TEST_F(ResultsDraw, RankingGaugeAfterTheChange) {
    REQUIRE_GL_2D();
    uint8_t* e = gen_param_live() + GP_EVENT_OFS;
    bytes::put_u16le(e, 0x5001);
    bytes::put_u16le(e + 28, 22 << 8);  // slot 0: 22:00 .. 01:00
    bytes::put_u16le(e + 30, 1 << 8);
    const uint32_t t[5] = {1000, 800, 600, 400, 200};
    for (int i = 0; i < 5; ++i) bytes::put_u32le(e + 48 + 4 * i, t[i]);
    ScoreRecord* own = score_record(-2);
    ASSERT_NE(own, nullptr);
    uint8_t* b = own->result;  // the ranking fields of the result block
    bytes::put_u16le(b + 344, 0x5001);
    b[379] = 1;  // in the slot
    bytes::put_u32le(b + 372, 500);
    bytes::put_u32le(b + 368, 700);
    bytes::put_u32le(b + 364, 200);
    ScopedImports<ScreensImports> clock(screens_imports());
    clock->local_time = [] {
        std::tm c{};
        c.tm_hour = 23;
        c.tm_min = 30;
        return c;
    };
    RsltRankingBattleInfo p;
    p.begin();
    p.state = 1;
    for (int f = 0; f < 900 && p.step < 6; ++f) p.update();
    ASSERT_EQ(p.step, 6);
    EXPECT_FLOAT_EQ(p.shown_ratio, 0.8f);
    spr_queue_reset();
    p.draw();
    present("ranking_gauge");
    const RsltArtRect g = rslt_art_px(RSLT_ART_RANKING_GAUGE_RECT);
    const int y = int(g.y + g.h / 2), edge = int(g.x + g.w * 0.8f);
    EXPECT_TRUE(near(rgb_at(edge - 6, y), RSLT_ART_GAUGE)) << std::hex << rgb_at(edge - 6, y);
    EXPECT_TRUE(near(rgb_at(edge + 6, y), RSLT_ART_GAUGE_BG)) << std::hex << rgb_at(edge + 6, y);
    p.end();
    std::memset(own->result, 0, sizeof own->result);
    std::memset(e, 0, 68);  // no ranking event for the tests after this one
}

// The supply window from our art: each kind shows its own window (supplied items, a granted
// weapon, a level reward) with the OK button, over the cover.
TEST_F(ResultsDraw, SupplyWindowByKind) {
    REQUIRE_GL_2D();
    const uint32_t rims[3] = {RSLT_ART_NEXT, RSLT_ART_REMATCH, RSLT_ART_PLATE};
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        RsltUnlockInfo p;
        p.begin();
        p.open_supply(kind);
        for (int f = 0; f < 30; ++f) p.supply_update();
        EXPECT_EQ(p.supply_state, 2) << "open, waiting for OK";
        spr_queue_reset();
        p.draw();
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        ASSERT_NE(rt, nullptr);
        ui2d_draw_layer0(rt);
        spr_render_layer(1);
        spr_render_layer(2);
        glFinish();
        const std::string name = "supply_" + std::to_string(kind);
        ui2d_capture("QVD_RESULT_CAPTURE", name.c_str());
        const RsltArtRect w = rslt_art_px(RSLT_ART_SUPPLY_WINDOW_RECT);
        const uint32_t inside = rgb_at(int(w.x + w.w / 2), int(w.y + w.h - 6)), rim = rgb_at(int(w.x + 2), int(w.y + w.h / 2));
        EXPECT_TRUE(near(inside, RSLT_ART_WINDOW)) << std::hex << inside;
        EXPECT_TRUE(near(rim, rims[kind])) << std::hex << rim;
        EXPECT_TRUE(near(centre(rslt_art_px(RSLT_ART_SUPPLY_OK_RECT)), RSLT_ART_NEXT)) << std::hex << centre(rslt_art_px(RSLT_ART_SUPPLY_OK_RECT));
        EXPECT_TRUE(near(rgb_at(10, 10), RSLT_ART_COVER)) << std::hex << rgb_at(10, 10);
        p.end();
    }
}

// The seed award window from our art: after the reveal every box shows in its grade's colour
// where the window placed it, five in one row, seven in rows of four and three.
TEST_F(ResultsDraw, SeedWindowBoxesAfterTheReveal) {
    REQUIRE_GL_2D();
    const uint32_t grade_colour[7] = {RSLT_ART_PLATE, RSLT_ART_NEXT, RSLT_ART_REMATCH, RSLT_ART_GAUGE,
                                      RSLT_ART_END,   RSLT_ART_CANCEL, RSLT_ART_ERROR};
    for (int n : {5, 7}) {
        SCOPED_TRACE(n);
        SeedAwardWindow w;
        seed_window_construct(&w);
        seed_window_begin(&w);
        SeedAwardList list;
        list.count = n;
        for (int i = 0; i < n; ++i) {
            list.e[i].seed = int16_t(29 + i % 4);
            list.e[i].quantity = 1;
            list.e[i].grade_word = uint32_t(seed_grade(29 + i % 4) - 1);
        }
        seed_window_show_list(&w, list, 0);
        ASSERT_EQ(w.state, 1);
        for (int f = 0; f < 120; ++f) seed_window_update(&w);
        for (int i = 0; i < n; ++i) EXPECT_TRUE(w.boxes[i].added) << i;
        spr_queue_reset();
        seed_window_draw(&w);
        present(n == 5 ? "seed_window_5" : "seed_window_7");
        std::vector<float> rows;
        for (int i = 0; i < n; ++i) {
            const SeedBox& b = w.boxes[i];
            EXPECT_TRUE(near(rgb_at(int(b.x), int(b.y)), grade_colour[b.grade]))
                << i << " " << std::hex << rgb_at(int(b.x), int(b.y));
            if (std::find(rows.begin(), rows.end(), b.y) == rows.end()) rows.push_back(b.y);
        }
        EXPECT_EQ(rows.size(), n > 5 ? 2u : 1u);
        if (n == 7) {
            EXPECT_EQ(w.boxes[3].y, w.boxes[0].y);
            EXPECT_LT(w.boxes[0].y, w.boxes[4].y);
        }
        seed_window_end(&w);
    }
}

TEST_F(ResultsDraw, PlayBonusFramesTakeTurnsInTheWindow) {
    REQUIRE_GL_2D();
    ScoreRecord* own = score_record(-2);
    ASSERT_NE(own, nullptr);
    own->play_bonus = 1;
    own->play_bonus_count = 2;
    own->play_bonus_ids[0] = 2;  // three materials
    own->play_bonus_ids[1] = 3;  // a notice
    RsltPlayBonusInfo p;
    p.begin();
    ASSERT_TRUE(p.enabled);
    p.state = 1;
    auto frames = [&](int n) {
        for (int f = 0; f < n; ++f) p.update();
    };
    auto draw = [&](const char* name) {
        spr_queue_reset();
        p.draw();
        present(name);
    };
    const RsltArtRect w = rslt_art_px(RSLT_ART_BONUS_WINDOW_RECT), f = rslt_art_px(RSLT_ART_BONUS_FRAME_RECT),
                      ok = rslt_art_px(RSLT_ART_BONUS_OK_RECT);
    // A frame corner the node sprites (icons, digits) leave free.
    const int fx = int(f.x + 2), fy = int(f.y + f.h - 4);
    frames(40);
    draw("play_bonus_materials");
    EXPECT_TRUE(near(rgb_at(int(w.x + 6), int(w.y + w.h - 30)), RSLT_ART_WINDOW)) << std::hex << rgb_at(int(w.x + 6), int(w.y + w.h - 30));
    EXPECT_TRUE(near(rgb_at(fx, fy), RSLT_ART_GAUGE)) << std::hex << rgb_at(fx, fy);
    EXPECT_TRUE(near(centre(ok), RSLT_ART_NEXT)) << std::hex << centre(ok);
    frames(600);  // the hold runs out: the materials are taken, the notice comes in
    EXPECT_EQ(p.shows, 2);
    frames(40);
    draw("play_bonus_notice");
    EXPECT_TRUE(near(rgb_at(fx, fy), RSLT_ART_PLATE)) << std::hex << rgb_at(fx, fy);
    p.end();
    own->play_bonus = 0;
    own->play_bonus_count = 0;
}

TEST_F(ResultsDraw, PrizeBoxesAfterTheReveal) {
    REQUIRE_GL_2D();
    auto work = std::make_unique<RsltWork>();
    *work = RsltWork{};
    work->mode = 2;
    auto page = std::make_unique<RsltModePrize>();
    page->begin(work.get());
    const int earned = page->plan.final_count;
    ASSERT_GT(earned, 0);
    ASSERT_LT(earned, PRIZE_CELLS);
    for (int i = 0; i < PRIZE_CELLS; ++i) {
        const RsltArtRect r = rslt_art_px(rslt_art_prize_cell(i));
        EXPECT_EQ(page->cells[i].cx, int(r.x + r.w / 2)) << i;
    }
    for (int f = 0; f < 3000 && page->cells[PRIZE_CELLS - 1].state != 2; ++f) {
        if (work->limit_frames > 0) --work->limit_frames;
        page->update(work.get());
    }
    ASSERT_EQ(page->cells[PRIZE_CELLS - 1].state, 2) << "revealed";
    for (int f = 0; f < 60; ++f) page->update(work.get());  // the opened boxes land
    spr_queue_reset();
    page->draw(work.get());
    present("prize_reveal");

    for (int i = 0; i < PRIZE_CELLS; ++i) {
        const PrizeCell& c = page->cells[i];
        const uint32_t want = i < earned ? RSLT_ART_NEXT : RSLT_ART_COVER;
        EXPECT_EQ(c.state, i < earned ? 3 : 2) << i;
        // The box's lower right corner: the node sprites (icon, grade, wish mark) sit elsewhere.
        const int x = c.cx + 13, y = c.cy + 13;
        EXPECT_TRUE(near(rgb_at(x, y), want)) << i << " " << std::hex << rgb_at(x, y);
        // An opened box shows its material's icon in its upper part (below the family's mark).
        const RsltArtRect box = rslt_art_px(RSLT_ART_PRIZE_BOX_RECT);
        const int ix = c.cx + 6, iy = c.cy - int(box.h / 2) + int(RSLT_ART_PRIZE_ICON_TOP) + 20;
        if (i < earned) {
            EXPECT_TRUE(near(rgb_at(ix, iy), cstm_demo_material_icon_colour(c.material), 8))
                << i << " material " << c.material << " " << std::hex << rgb_at(ix, iy);
        }
    }
    page->end(work.get());
}

// A prize's icon is its material's own picture, not a cell of the entry's art: one material
// of each family and a seed, drawn at a point as the prize boxes draw them.
TEST_F(ResultsDraw, PrizeIconsAreTheMaterialsOwn) {
    REQUIRE_GL_2D();
    for (const int m : {1, 7, 14, 20, 30}) {
        SCOPED_TRACE(m);
        SprDraw d;
        spr_draw_init(&d);
        d.pos[0] = 200, d.pos[1] = 150;
        d.priority = 7;
        EXPECT_TRUE(material_icon_cb(&d, uintptr_t(m)));
        present("prize_icon");
        const uint32_t want = cstm_demo_material_icon_colour(m);
        int hits = 0;
        for (int y = 120; y < 220; ++y)
            for (int x = 170; x < 270; ++x) hits += near(rgb_at(x, y), want, 6);
        EXPECT_GT(hits, 400) << std::hex << want;  // most of a 32-pixel square
        EXPECT_LT(hits, 1100) << "one icon, at its own size";
    }
}

// The prize page in the printer's words: its title over the boxes and, once the counters
// have run, the plates of both bonuses that gave boxes; the scan bonus's plate stays away
// while no scan bonus is in force.
TEST_F(ResultsDraw, PrizePageReadsItsTitleAndItsBonuses) {
    REQUIRE_GL_2D();
    if (!ui2d_install_demo_fonts()) GTEST_SKIP() << "no demo fonts";
    SprWriteBank bank = gsrw_art_sprite_bank(rslt_art_sprite_bank(entry_art_sprite_bank()));
    ASSERT_TRUE(rslt_art_add_labels(bank, legibility_font));
    spr_free_bank(64);  // the fixture's bank has no words
    ASSERT_TRUE(ui2d_install_sprite_bank(64, bank, "rslt"));
    aet_free_bank(10);  // its pictures find the words' sprites by name as it loads
    ASSERT_TRUE(aet_load_bank(10));
    auto work = std::make_unique<RsltWork>();
    *work = RsltWork{};
    work->mode = 2;
    auto page = std::make_unique<RsltModePrize>();
    page->begin(work.get());
    ASSERT_EQ(page->plan.scan, 0);
    page->plan.bonus_boxes = std::max(page->plan.bonus_boxes, 1);
    page->plan.score_boxes = std::max(page->plan.score_boxes, 1);
    for (int f = 0; f < 3000 && page->cells[PRIZE_CELLS - 1].state != 2; ++f) {
        if (work->limit_frames > 0) --work->limit_frames;
        page->update(work.get());
    }
    for (int f = 0; f < 60; ++f) page->update(work.get());
    spr_queue_reset();
    page->draw(work.get());
    present("prize_words");
    const Picture pic = picture_from_gl(ui2d_view_width(), ui2d_view_height());
    for (const char* word : {"rslt_lbl_prize_title", "rslt_lbl_prize_winlose", "rslt_lbl_prize_score", "rslt_lbl_prize_left"})
        EXPECT_TRUE(label_legible(pic, rslt_art_label(word))) << word;
    const RsltArtRect scan = rslt_art_px(RSLT_ART_PRIZE_SCAN_RECT);
    EXPECT_FALSE(near(rgb_at(int(scan.x + scan.w - 8), int(scan.y + scan.h / 2)), RSLT_ART_WINDOW)) << "no scan plate";
    page->end(work.get());
}

// A first prize page (a player of class 0) opens the help window over the boxes: its title
// reads on the window's light band and its text below, in the printer's words.
TEST_F(ResultsDraw, FirstPrizePageHelpWindowReadsItsWords) {
    REQUIRE_GL_2D();
    if (!ui2d_install_demo_fonts()) GTEST_SKIP() << "no demo fonts";
    txt_font_release_all();
    fit_font_reset_failures();
    txt_layers_init();
    aet_set_text_draw(spr_draw_node_text);
    // The window is the common bank's (the HUD's cells); the results' banks were read already.
    SprWriteBank common = spr_demo_bank(2);
    tgif_art_add_sprites(common);
    overlay_art_add_text_cell(common);  // the cell the window's text nodes show
    ASSERT_TRUE(ui2d_install_sprite_bank(2, common, "common"));
    ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[2], aet_write(tgif_art_layout_bank(gsrw_art_layout_bank({}))));
    aet_free_bank(2);
    ASSERT_TRUE(aet_load_bank(2));
    auto work = std::make_unique<RsltWork>();
    *work = RsltWork{};
    work->mode = 2;
    auto page = std::make_unique<RsltModePrize>();
    page->begin(work.get());
    for (int f = 0; f < 600 && page->sub != 2; ++f) page->update(work.get());
    ASSERT_EQ(page->sub, 2) << "the help of a class-0 player";
    for (int f = 0; f < 30; ++f) page->update(work.get());
    spr_queue_reset();
    page->draw(work.get());
    present("prize_help");
    const Picture pic = picture_from_gl(ui2d_view_width(), ui2d_view_height());
    const int x = int(kInfoArtWindowX), y = int(kInfoArtWindowY), w = int(kInfoArtWindowW);
    EXPECT_TRUE(text_legible(pic, {x, y, w, 32}, "カスタマイズ素材", {10, 20})) << "the title on its band";
    EXPECT_TRUE(text_legible(pic, {x, y + 32, w, 22}, "作戦の報酬として、素材が支給されます", {10, 14})) << "the text under it";
    page->end(work.get());
    aet_set_text_draw(nullptr);
    txt_font_release_all();
}

TEST_F(ResultsDraw, CoopPrizeAfterTheRevealAndTheStampedCard) {
    REQUIRE_GL_2D();
    outcome.winner = 0;  // the own team wins: four boxes, the union chance
    battle_setup().rule.flags = 0x400;
    battle_setup().rule.difficulty = 2;
    pdata_current().stats.b[STAMP_PROGRESS_BYTE] = 2;
    // In the battle from start to end: the full bonus boxes.
    if (ScoreRecord* r = score_record(-2)) bytes::put_f32le(r->result + 20, 1.0f);
    auto work = std::make_unique<RsltWork>();
    *work = RsltWork{};
    work->mode = 9;
    auto page = std::make_unique<RsltModeCoopPrize>();
    page->begin(work.get());
    const int earned = page->plan.remaining;
    ASSERT_EQ(earned, 4);
    ASSERT_EQ(page->plan.union_stamps, 3);
    for (int i = 0; i < COOP_PRIZE_CELLS; ++i) {
        const RsltArtRect r = rslt_art_px(rslt_art_coop_cell(i));
        EXPECT_EQ(page->cells[i].cx, int(r.x + r.w / 2)) << i;
        page->cells[i].cube = 0;
    }
    page->cells[0].cube = 2;
    auto step = [&] {
        if (work->limit_frames > 0) --work->limit_frames;
        if (work->lock_frames > 0) --work->lock_frames;
        page->update(work.get());
        rslt_button_update(&work->frame.next, work.get());
    };
    auto capture = [&](const char* name) {
        spr_queue_reset();
        page->draw(work.get());
        present(name);
    };
    for (int f = 0; f < 3000 && page->page < 4; ++f) step();
    ASSERT_EQ(page->page, 4) << "revealed";
    capture("coop_prize_reveal");  // the cube's first stamp is on its way
    for (int i = 0; i < COOP_PRIZE_CELLS; ++i) {
        const CoopPrizeCell& c = page->cells[i];
        EXPECT_EQ(c.state, i < earned ? 3 : 2) << i;
        const uint32_t want = i < earned ? RSLT_ART_NEXT : RSLT_ART_COVER;
        // The box's lower right corner, clear of the stamp on its way over the first box.
        EXPECT_TRUE(near(rgb_at(c.cx + 40, c.cy + 26), want)) << i << " " << std::hex << rgb_at(c.cx + 40, c.cy + 26);
    }
    const CoopPrizeCell& c0 = page->cells[0];
    EXPECT_TRUE(near(rgb_at(c0.cx + 35, c0.cy - 22), RSLT_ART_END)) << "the kind-2 cube " << std::hex
                                                                    << rgb_at(c0.cx + 35, c0.cy - 22);
    for (int f = 0; f < 3000 && page->page <= 4; ++f) step();
    ASSERT_GT(page->page, 4);
    capture("coop_prize_card");
    EXPECT_TRUE(near(rgb_at(c0.cx - 38, c0.cy - 24), RSLT_ART_REMATCH)) << "the cube's mark " << std::hex
                                                                        << rgb_at(c0.cx - 38, c0.cy - 24);
    // Two slots from earlier plays, two from the cube, three from the union chance.
    EXPECT_EQ(page->card.card_slot, 7);
    for (int s = 0; s < 10; ++s) {
        const RsltArtRect r = rslt_art_px(rslt_art_coop_slot(s));
        const int x = int(r.x + r.w / 2), y = int(r.y + r.h / 2);
        EXPECT_TRUE(near(rgb_at(x, y), s < 7 ? RSLT_ART_END : RSLT_ART_WINDOW)) << s << " " << std::hex << rgb_at(x, y);
    }
    const RsltArtRect b = rslt_art_px(RSLT_ART_COOP_BANNER_RECT);
    EXPECT_TRUE(near(rgb_at(int(b.x + 4), int(b.y + 4)), RSLT_ART_REMATCH)) << "the union chance banner";
    page->end(work.get());
    battle_setup().rule.flags = 0;
    battle_setup().rule.difficulty = 0;
}

// The co-operative experience page begun on a fresh work and run to its settled phase.
static std::pair<std::unique_ptr<RsltWork>, std::unique_ptr<RsltModeCoopExp>> settled_coop_exp_page() {
    auto work = std::make_unique<RsltWork>();
    *work = RsltWork{};
    work->mode = 8;
    auto page = std::make_unique<RsltModeCoopExp>();
    page->begin(work.get());
    for (int f = 0; f < 3000 && page->phase < 8; ++f) {
        if (work->limit_frames > 0) --work->limit_frames;
        page->update(work.get());
    }
    return {std::move(work), std::move(page)};
}

TEST_F(ResultsDraw, CoopExperienceAfterThreeLevelUps) {
    REQUIRE_GL_2D();
    // Level index 2 with 100 into it, to index 5 with 40 into it.
    ScoreRecord* r = score_record(-2);
    ASSERT_NE(r, nullptr);
    auto put32 = [&](int o, int64_t v) {
        for (int i = 0; i < 4; ++i) r->result[o + i] = uint8_t(uint32_t(v) >> (8 * i));
    };
    // The record holds the experience into each level and the gain (840 = 270 + 300 + 330 less
    // the 100 already into level 2, plus the 40 into level 5).
    put32(140, coop_exp_need(2) + coop_exp_need(3) + coop_exp_need(4) - 100 + 40);
    put32(144, 40);
    put32(148, 100);
    put32(152, 5);
    put32(156, 2);
    battle_setup().rule.flags = 0;  // no practice mark
    set_rule_coop_max_level(score_env().rule_byte60, 999);
    SprWriteBank glyphs;
    ASSERT_TRUE(rslt_art_add_coop_glyphs(glyphs, legibility_font));
    ASSERT_TRUE(ui2d_install_sprite_bank(135, glyphs, "coop"));
    auto [work, page] = settled_coop_exp_page();
    ASSERT_EQ(page->run.level, 5);
    spr_queue_reset();
    page->draw(work.get());
    present("coop_exp_levels");
    const Picture pic = picture_from_gl(ui2d_view_width(), ui2d_view_height());
    // The figures in the page's own glyphs at their nodes: the level after (index 5 shows
    // 6), 40 of the 360 into it, the experience gained (840, its leading places in the fixed style's zero), the
    // record's difficulty and outcome words.
    auto at = [&](float x, float y, float w, const char* text) {
        const RsltArtRect r = rslt_art_px({x, y, w, 0});
        return text_legible(pic, {int(r.x) - 6, int(r.y) - 6, int(r.w) + 12, RSLT_ART_COOP_DIGIT_H + 12}, text, {10, 20});
    };
    // Right-aligned figures: each digit in its glyph's cell, counted back from the node.
    auto ending = [&](float node_x, const std::string& digits) {
        const RsltArtRect n = rslt_art_px({node_x, RSLT_ART_COOP_NUMBERS_Y, 0, 0});
        testing::AssertionResult all = testing::AssertionSuccess();
        for (size_t i = 0; i < digits.size() && all; ++i) {
            const int x = int(n.x) - RSLT_ART_COOP_DIGIT_W * int(digits.size() - i);
            all = text_legible(pic, {x - 2, int(n.y) - 6, RSLT_ART_COOP_DIGIT_W + 4, RSLT_ART_COOP_DIGIT_H + 12},
                               digits.substr(i, 1).c_str(), {10, 20});
        }
        return all;
    };
    EXPECT_TRUE(ending(RSLT_ART_COOP_LEVEL_X, "6"));
    EXPECT_TRUE(ending(RSLT_ART_COOP_INTO_X, "40"));   // into the level
    EXPECT_TRUE(ending(RSLT_ART_COOP_NEED_X, "360"));  // the level's need
    // The pad in front of a short figure (the level's ":6", "   40" of five places) is blank:
    // no glyph ink in the cell before the figure's first digit.
    auto ink_before = [&](float node_x, int digits) {
        const RsltArtRect n = rslt_art_px({node_x, RSLT_ART_COOP_NUMBERS_Y, 0, 0});
        const int x0 = int(n.x) - RSLT_ART_COOP_DIGIT_W * (digits + 1), y0 = int(n.y);
        int ink = 0;
        for (int y = y0; y < y0 + RSLT_ART_COOP_DIGIT_H; ++y)
            for (int x = x0 + 2; x < x0 + RSLT_ART_COOP_DIGIT_W - 2; ++x) {
                if (x < 0 || y < 0 || x >= pic.w || y >= pic.h) continue;
                const unsigned char* c = pic.at(x, y);
                ink += c[0] > 230 && c[1] > 230 && c[2] > 230;
            }
        return ink;
    };
    EXPECT_EQ(ink_before(RSLT_ART_COOP_LEVEL_X, 1), 0) << "the level's pad";
    EXPECT_EQ(ink_before(RSLT_ART_COOP_INTO_X, 2), 0) << "the experience's pad";
    const char* const gained[5] = {"0", "0", "8", "4", "0"};
    for (int k = 0; k < 5; ++k)
        EXPECT_TRUE(at(RSLT_ART_COOP_GETEXP_X + 12.0f * float(k), RSLT_ART_COOP_GETEXP_Y, 6, gained[k])) << "place " << k;
    // The record's figures at their nodes, clear of the results' top bar and the player plate
    // (design y 40): the difficulty and outcome words, the kill counts (none here: 0) and the
    // order phases that did not happen (their "none" mark).
    auto node_at = [&](const char* name) {
        for (const RsltArtCoopNode& n : rslt_art_coop_record_nodes)
            if (std::strcmp(n.name, name) == 0) return n;
        return RsltArtCoopNode{name, -1000, -1000};
    };
    const struct {
        const char* node;
        float w;
        const char* text;
    } kRecord[] = {{"nando_DM", 22, "初級"}, {"shohai_DM", 22, "敗北"}, {"kill_ace_DM", 6, "0"}, {"kill_zako_DM", 6, "0"}};
    for (const auto& c : kRecord) {
        const RsltArtCoopNode n = node_at(c.node);
        EXPECT_GE(n.y, 40.0f) << c.node << " under the top bar";
        EXPECT_TRUE(at(n.x, n.y, c.w, c.text)) << c.node;
    }
    const RsltArtRect rec = rslt_art_px(RSLT_ART_COOP_RECORD_RECT), g = rslt_art_px(RSLT_ART_COOP_EXP_GAUGE_RECT);
    EXPECT_TRUE(near(rgb_at(int(rec.x + rec.w - 4), int(rec.y + rec.h - 4)), RSLT_ART_WINDOW)) << "the record";
    const RsltArtRect mark = rslt_art_px(RSLT_ART_COOP_PRACTICE_RECT);
    EXPECT_FALSE(near(rgb_at(int(mark.x + mark.w / 2), int(mark.y + mark.h / 2)), RSLT_ART_ERROR))
        << "no practice mark outside practice battles";
    // 40 of the 360 the sixth level needs: the bar's first ninth.
    const int gy = int(g.y + g.h / 2);
    EXPECT_TRUE(near(rgb_at(int(g.x + 4), gy), RSLT_ART_GAUGE)) << std::hex << rgb_at(int(g.x + 4), gy);
    EXPECT_TRUE(near(rgb_at(int(g.x + g.w * 0.5f), gy), RSLT_ART_PLATE)) << std::hex << rgb_at(int(g.x + g.w * 0.5f), gy);
    page->end(work.get());
    std::memset(r->result, 0, sizeof r->result);
}

// A raid's experience page as the running program reaches it: 128 gained from 100 into the
// first level (to the second), every place of the figure in its cell (the leading ones in
// the fixed style's zero), and the outcome word by who won and how: the win by the enemies'
// defeat (the result's decisive flag) reads 完勝.
TEST_F(ResultsDraw, CoopExperienceFigurePlacesAndTheOutcomeWord) {
    REQUIRE_GL_2D();
    ScoreRecord* r = score_record(-2);
    ASSERT_NE(r, nullptr);
    auto put32 = [&](int o, int64_t v) {
        for (int i = 0; i < 4; ++i) r->result[o + i] = uint8_t(uint32_t(v) >> (8 * i));
    };
    put32(140, 128);  // 100 into level 0, 128 gained: 18 into level 1
    put32(144, 18);
    put32(148, 100);
    put32(152, 1);
    put32(156, 0);
    battle_setup().rule.flags = 0;
    set_rule_coop_max_level(score_env().rule_byte60, 128);
    SprWriteBank glyphs;
    if (!rslt_art_add_coop_glyphs(glyphs, legibility_font)) GTEST_SKIP() << "no demo fonts";
    ASSERT_TRUE(ui2d_install_sprite_bank(135, glyphs, "coop"));
    RsltArtCoopNode outcome_node{};
    for (const RsltArtCoopNode& n : rslt_art_coop_record_nodes)
        if (std::strcmp(n.name, "shohai_DM") == 0) outcome_node = n;
    const struct {
        int winner, decisive;
        const char* word;
    } kOutcomes[] = {{0, 1, "完勝"}, {0, 0, "勝利"}, {1, 1, "完敗"}, {1, 0, "敗北"}};
    for (const auto& c : kOutcomes) {
        SCOPED_TRACE(c.word);
        outcome.winner = uint8_t(c.winner);
        outcome.factor = c.decisive ? 0 : 1;
        outcome.flag2 = uint8_t(c.decisive);
        outcome.valid = 1;
        auto [work, page] = settled_coop_exp_page();
        ASSERT_EQ(page->run.level, 1);
        spr_queue_reset();
        page->draw(work.get());
        present("coop_exp_outcome");
        const Picture pic = picture_from_gl(ui2d_view_width(), ui2d_view_height());
        const char* const gained[5] = {"0", "0", "1", "2", "8"};
        for (int k = 0; k < 5; ++k) {
            const RsltArtRect at = rslt_art_px({RSLT_ART_COOP_GETEXP_X + 12.0f * float(k), RSLT_ART_COOP_GETEXP_Y, 0, 0});
            EXPECT_TRUE(text_legible(pic, {int(at.x) - 2, int(at.y) - 6, RSLT_ART_COOP_DIGIT_W + 4, RSLT_ART_COOP_DIGIT_H + 12},
                                     gained[k], {10, 20}))
                << "place " << k;
        }
        const RsltArtRect won = rslt_art_px({outcome_node.x, outcome_node.y, 22, 0});
        EXPECT_TRUE(text_legible(pic, {int(won.x) - 6, int(won.y) - 6, int(won.w) + 12, RSLT_ART_COOP_DIGIT_H + 12}, c.word,
                                 {10, 20}));
        page->end(work.get());
    }
    std::memset(r->result, 0, sizeof r->result);
}

// The text art cuts a line wider than its box off at both ends (the red plate's words lost
// their first and last pixels and no longer read): each of the results' words fits its box.
TEST(ResultsArt, EveryWordFitsItsBox) {
    FitFont* f = legibility_font(txt_font_file(TEXT_ART_LABEL_FONT));
    if (!f) GTEST_SKIP() << "no demo fonts";
    std::vector<TextArtPlaced> all = rslt_art_labels();
    for (uint32_t id : RSLT_ART_OUTCOME_SPRITES) all.push_back(rslt_art_outcome_plate(id));
    for (uint32_t id = RSLT_ART_ERROR_ICON_FIRST; id <= RSLT_ART_ERROR_ICON_LAST; ++id) all.push_back(rslt_art_error_plate(id));
    for (const TextArtPlaced& p : all)
        EXPECT_LE(text_art_width(f, p.label.text.c_str(), p.label.size), p.label.w) << p.label.sprite << " " << p.label.text;
}
