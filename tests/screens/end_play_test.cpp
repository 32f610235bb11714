// The end-play overlay (GSQT) and the continue overlay (GSCT): when the end button is
// usable or greyed, which dialog text each play shows, the exchange of the unspent game
// points (once, and only after a confirmation), and the continue notice's purchase.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/rand.h"
#include "base/task.h"
#include "card/cardbuild.h"
#include "card/cardrec.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "card/prices.h"
#include "core/frametiming.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "modes/gamemode.h"
#include "core/gamesettings.h"
#include "support/test_card.h"
#include "fakes/tmp_root.h"
#include "hud/popup.h"
#include "input/input.h"
#include "kulib/credit.h"
#include "kulib/kulib.h"
#include "kulib/sysdata.h"
#include "platform/keys.h"
#include "card/opsetting.h"
#include "sound/sound.h"
#include "screens/gameseq/end_play.h"
#include "screens/gameseq/end_play_art.h"
#include "screens/modeselect/mode_select.h"
#include "hud/wipe.h"
#include "screens/screens_wipe.h"
#include "support/screen_probe.h"
#include "ui2d/touch.h"

namespace {

class OverlayCard : public TestCard {
public:
    OverlayCard() { pd.status |= pdstatus::SESSION; }  // a play's session is open
};

// The sound layer read back.
struct Env {
    ScreenProbe sound;
    int count(int32_t cue) { return sound.count(cue); }
};

class EndPlay : public ::testing::Test {
protected:
    TmpRoot root;
    OverlayCard card;
    Env env;
    uint32_t saved_op_flags = 0;

    void SetUp() override {
        frame_step_scale = 1;
        task_system_init();
        game_flow_reset();
        game_flow().flags = 0;
        card.loaded = true;
        ku_test_reset_all();
        plat_keys_clear();
        input_init();
        touch_region_task_open();
        popup_task_open();
        snd_bgm_set_volume(1.0f);
        saved_op_flags = operator_settings().flags;
        operator_settings().flags |= 0x8;  // game-point purchases allowed
        game_srand(5);
        save_record_init(save_slot_record());
        game_settings_reset();
    }
    void TearDown() override {
        close_all_tasks();
        popup_task_close();
        input_exit();
        ku_test_reset_all();
        operator_settings().flags = saved_op_flags;
        gp_set_exchange_off(false);
        game_flow_reset();
        save_record_init(save_slot_record());
        game_settings_reset();
    }
    // The player in play ended `n` national battles early today.
    static void ends_today(int n) {
        save_record_init(save_slot_record());
        for (int i = 0; i < n; ++i) save_slot_count_day_end();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) run_tasks();
    }
    // The cabinet's button of input bit 0x100 (Enter on the keyboard), held or let go.
    static void press(bool down) {
        PlatKeyEvent e;
        e.kind = down ? PlatKeyKind::KeyDown : PlatKeyKind::KeyUp;
        e.code = 13;
        plat_keys_inject(e);
        input_device_step();
        input_update();
    }
    // The coin credit on free play: every purchase is paid.
    void free_play_credit() {
        ASSERT_EQ(kuEepromInit(), KU_OK);
        ASSERT_EQ(kuSramInit(), KU_OK);
        KuSysCredit cr;
        ku_sysdata_default_credit(&cr);
        const uint8_t bytes[9] = {1, 1, 1, 1, 1, 2, 3, 5, 1};  // byte 2: free play
        std::memcpy(cr.bytes, bytes, 9);
        ASSERT_EQ(ku_sysdata_write(ku_sysdata_handle(KU_SYSDATA_CREDIT), &cr), KU_OK);
        ku_sysdata_default_backup(&bk);
        ASSERT_EQ(kuCreditInit(&bk.credit, bk.bookkeeping, bk.counters, 9, 9, 1), KU_OK);
    }
    KuSysBackup bk{};
    GsqtWork* open_gsqt(int mode, int play_type) {
        game_flow().mode = mode;
        game_flow().play_type = play_type;
        EXPECT_NE(gsqt_open(), nullptr);
        frames(2);  // init, then state 0 -> 1
        return gsqt_work();
    }
    // Answers the open dialog and lets its window close.
    void answer(GsqtWork* w, int result) {
        ASSERT_NE(w->dialog, nullptr);
        w->dialog->result = result;
        frames(1);
        PopupWindow* d = w->dialog;
        if (d) d->state = 4;
    }
};

TEST_F(EndPlay, ButtonAndDialogByModePlayTypeAndDailyLimit) {
    struct Case {
        const char* name;
        int mode, play_type, limit, used;
        bool main_page;
        bool enabled;  // touch enabled, filter not drawn
        int text_case; // after a request from the select or retry screen; -1 none opens
    };
    const Case cases[] = {
        {"select", SELECT, 1, 1, 0, false, true, 2},
        {"select main page", SELECT, 1, 1, 0, true, false, 2},
        {"retry", RETRY, 1, 1, 0, false, false, 2},
        {"customise", CUSTOMIZE, 8, 1, 0, false, true, 2},
        {"national", GAME_LOOP, 1, 1, 0, false, true, 0},
        {"national, end used", GAME_LOOP, 1, 1, 1, false, false, 0},
        {"second national, limit 2", GAME_LOOP, 2, 2, 1, false, true, 3},
        {"second national, limit 2 used", GAME_LOOP, 2, 2, 2, false, false, 3},
        {"no limit", GAME_LOOP, 1, 0, 7, false, true, 1},
        {"solo exercise", GAME_LOOP, 3, 1, 1, false, true, 1},
        {"in-store", GAME_LOOP, 4, 1, 0, false, true, 1},
        {"clan", GAME_LOOP, 5, 1, 0, false, true, 1},
        {"lobby", LOBBY, 1, 1, 0, false, false, -1},
        {"result", RESULT, 1, 1, 0, false, false, -1},
    };
    for (const Case& c : cases) {
        game_settings_block().forced_ends_per_day = uint8_t(c.limit);
        ends_today(c.used);
        if (c.main_page) {
            ASSERT_NE(gsms_open(), nullptr) << c.name;
        }
        GsqtWork* w = open_gsqt(c.mode, c.play_type);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(bool(w->touch_enabled), c.enabled) << c.name;
        EXPECT_EQ(bool(w->filter.flags & AET_SLOT_DRAW), !c.enabled) << c.name;
        EXPECT_TRUE(w->button.flags & AET_SLOT_DRAW) << c.name;
        EXPECT_TRUE(gsqt_request_from_select());
        frames(1);
        if (c.text_case < 0) {
            EXPECT_EQ(w->state, 1) << c.name;
            EXPECT_EQ(w->dialog, nullptr) << c.name;
            EXPECT_EQ(popup_window_count(), 0) << c.name;
        } else {
            EXPECT_EQ(w->state, 2) << c.name;
            EXPECT_EQ(w->text_case, c.text_case) << c.name;
            ASSERT_NE(w->dialog, nullptr) << c.name;
            const bool battle = c.mode == GAME_LOOP;
            EXPECT_EQ(w->dialog->style, battle ? 1 : 2) << c.name;
            EXPECT_EQ(w->dialog->options, 0x216u) << c.name;
            EXPECT_TRUE(gsqt_is_busy());
        }
        if (c.text_case == 3) {
            EXPECT_NE(std::string(w->text).find("１日2回"), std::string::npos) << w->text;
        }
        gsqt_close();
        if (c.main_page) gsms_close();
        frames(3);  // the dialog's window closes and gives the touch groups back
        EXPECT_EQ(gsqt_work(), nullptr);
        EXPECT_EQ(popup_window_count(), 0) << c.name;
    }
}

TEST_F(EndPlay, DialogTexts) {
    char t[768];
    gsqt_dialog_text(0, true, 1, t, sizeof t);
    EXPECT_NE(std::string(t).find("（残量に応じて、素材と交換されます）"), std::string::npos);
    EXPECT_NE(std::string(t).find("\x1b" "c#0xffff0000\x1b?-1\x1d※全国対戦中の強制終了は、１日１回です。\x1b?0\x1d"),
              std::string::npos);
    gsqt_dialog_text(3, false, 2, t, sizeof t);
    EXPECT_EQ(std::string(t).find("素材"), std::string::npos);
    EXPECT_NE(std::string(t).find("１日2回です。"), std::string::npos);
    gsqt_dialog_text(2, false, 1, t, sizeof t);
    EXPECT_EQ(std::string(t), "残りのＧＰは失われます。\nカスタマイズ中の場合、確定していない変更内容は失われます。");
    gsqt_dialog_text(9, true, 1, t, sizeof t);
    EXPECT_STREQ(t, "");
    const MaterialPair pairs[3] = {{2, 2}, {-1, 0}, {40, 1}};
    gsqt_material_lines(pairs, t, sizeof t);
    const std::string s = t;
    EXPECT_NE(s.find(" × 2\n"), std::string::npos);
    EXPECT_NE(s.find(" × 1\n"), std::string::npos);  // an index above 34 prints material 34's name
    char small[8];
    gsqt_material_lines(pairs, small, sizeof small);  // never overruns
    EXPECT_LT(std::strlen(small), sizeof small);
}

TEST_F(EndPlay, ConfirmedEndExchangesOnceAndEndsThePlay) {
    card.pd.game_points = 400;  // two materials
    const int materials = material_total(card.pd);
    GsqtWork* w = open_gsqt(CUSTOMIZE, 8);
    gsqt_request_from_select();
    frames(1);
    ASSERT_EQ(w->state, 2);
    answer(w, POPUP_ANSWER_YES);
    EXPECT_EQ(w->state, 3);
    EXPECT_TRUE(game_flow().flags & 0x20000);
    EXPECT_TRUE(card.pd.status & 0x8);
    EXPECT_FALSE(card.pd.status & pdstatus::SESSION);
    frames(1);  // the dialog has closed: the exchange
    ASSERT_EQ(w->state, 5);
    EXPECT_EQ(card.pd.game_points, 0.0f) << "the points left are given up";
    EXPECT_EQ(material_total(card.pd), materials + 2) << "two materials reach the counters";
    ASSERT_NE(w->dialog, nullptr) << "the materials notice";
    EXPECT_EQ(w->dialog->style, 5);
    EXPECT_EQ(w->dialog->options, 0x2001u);
    EXPECT_FLOAT_EQ(w->dialog->seconds, 5.0f);
    // The materials notice times out: its cursor goes to OK; then it is answered and closes.
    w->dialog->time_left = 0;
    w->dialog->selected = -1;
    frames(1);
    EXPECT_EQ(w->dialog->selected, 0);
    EXPECT_EQ(w->state, 5);
    answer(w, POPUP_ANSWER_OK);
    frames(1);
    EXPECT_EQ(w->state, 1);
    EXPECT_TRUE(game_flow().flags & 0x4000);
    EXPECT_FALSE(game_flow().flags & 0x8000);
    EXPECT_FLOAT_EQ(snd_music_volume_factor(), 1.0f) << "the music back up";
    // The end is requested: nothing opens again and nothing more is exchanged.
    const int added = material_total(card.pd);
    card.pd.game_points = 400;
    gsqt_request_from_select();
    gsqt_request_notice(1);
    frames(5);
    EXPECT_EQ(w->state, 1);
    EXPECT_EQ(card.pd.game_points, 400.0f);
    EXPECT_EQ(material_total(card.pd), added);
    EXPECT_EQ(popup_window_count(), 0);
}

TEST_F(EndPlay, AConfirmedNationalEndUsesTodaysAllowance) {
    // play type 3 (solo exercise) ends without counting; 1 (national) counts and greys the
    // button of the next national battle with the allowance of one.
    const struct {
        int play_type;
        int ends_after;
    } cases[] = {{3, 0}, {1, 1}};
    for (const auto& c : cases) {
        ends_today(0);
        game_flow().flags = 0;
        card.pd.status = 0;
        GsqtWork* w = open_gsqt(GAME_LOOP, c.play_type);
        ASSERT_TRUE(w->touch_enabled) << c.play_type;
        gsqt_request_from_select();
        frames(1);
        answer(w, POPUP_ANSWER_YES);
        EXPECT_EQ(save_slot_day_ends(), c.ends_after) << c.play_type;
        gsqt_close();
        frames(1);
    }
    game_flow().flags = 0;
    card.pd.status = 0;
    GsqtWork* w = open_gsqt(GAME_LOOP, 2);
    EXPECT_FALSE(w->touch_enabled) << "the day's one forced end is used";
}

TEST_F(EndPlay, ExchangeOffOrTooFewPointsEndsWithoutMaterials) {
    // After a battle that started, fewer than 100 points buy no material (before one, a
    // single point does).
    battle_setup().active = 1;
    for (int variant = 0; variant < 2; ++variant) {
        gp_set_exchange_off(variant == 0);
        card.pd.game_points = variant == 0 ? 900 : 50;
        card.pd.game_points = 50;
        const int materials = material_total(card.pd);
        game_flow().flags = 0;
        card.pd.status = 0;
        GsqtWork* w = open_gsqt(SELECT, 1);
        gsqt_request_from_select();
        frames(1);
        answer(w, POPUP_ANSWER_YES);
        frames(1);
        EXPECT_EQ(w->state, 1) << variant;
        EXPECT_EQ(card.pd.game_points, 0.0f) << variant;
        EXPECT_EQ(material_total(card.pd), materials) << variant;
        EXPECT_EQ(w->dialog, nullptr) << variant << ": no materials notice";
        EXPECT_TRUE(game_flow().flags & 0x4000) << variant;
        gsqt_close();
        frames(1);
    }
    battle_setup().active = 0;
}

TEST_F(EndPlay, CancelTimeOutAndLostUsabilityChangeNothing) {
    const int materials = material_total(card.pd);
    card.pd.game_points = 700;
    GsqtWork* w = open_gsqt(GAME_LOOP, 1);
    gsqt_request_from_retry();
    frames(1);
    ASSERT_EQ(w->state, 2);
    EXPECT_FLOAT_EQ(snd_music_volume_factor(), 0.5f) << "the music ducked under the dialog";
    // The overlay's own countdown ticks at 5..0 seconds left, once each.
    frames(600);
    EXPECT_EQ(env.count(0x100E1), 6);
    EXPECT_EQ(w->state, 2);
    answer(w, POPUP_ANSWER_NO);
    frames(1);
    EXPECT_EQ(w->state, 1);
    EXPECT_FLOAT_EQ(card.pd.game_points, 700);
    EXPECT_EQ(material_total(card.pd), materials);
    EXPECT_FALSE(game_flow().flags & (0x4000 | 0x20000));
    EXPECT_FALSE(card.pd.status & 0x8);
    EXPECT_FLOAT_EQ(snd_music_volume_factor(), 1.0f);
    frames(3);  // the dialog's window closes and gives the touch groups back

    // A wipe starting while the dialog is open closes it as a cancel.
    gsqt_request_from_retry();
    frames(1);
    ASSERT_EQ(w->state, 2);
    screens_wipe_open();
    wipe_start(0);
    frames(1);
    EXPECT_EQ(w->state, 4);
    EXPECT_EQ(w->dialog, nullptr);
    frames(1);
    EXPECT_EQ(w->state, 1);
    EXPECT_FLOAT_EQ(card.pd.game_points, 700);

    // The notice cannot open: the overlay does not hang.
    popup_task_close();
    gsqt_request_from_retry();
    frames(3);
    EXPECT_EQ(w->state, 1);
    EXPECT_FLOAT_EQ(card.pd.game_points, 700);
}

TEST_F(EndPlay, TouchOnTheButtonOpensTheDialogOnlyWhileEnabled) {
    ScreenTouch pressed;
    for (int mode : {RETRY, SELECT}) {
        GsqtWork* w = open_gsqt(mode, 1);
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->end_region, nullptr);
        pressed = w->end_region;
        frames(1);
        pressed = nullptr;
        EXPECT_EQ(w->state, mode == SELECT ? 2 : 1) << mode;  // greyed on the retry screen
        gsqt_close();
        frames(1);
    }
}

// While greyed on a screen with its own end button (the mode select's main page), the
// overlay's button takes no hits.
TEST_F(EndPlay, GreyedButtonLetsTheTouchThroughToTheScreensOwnButton) {
    GsqtWork* w = open_gsqt(SELECT, 1);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->end_region, nullptr);
    // Without the layout bank the region has no shape yet: the art's rectangle.
    if (w->end_region->shapes.empty()) {
        const EndPlayArtRect& r = END_PLAY_ART_PX;
        ASSERT_NE(touch_region_create_rect(&w->end_region, r.x, r.y, r.w, r.h, 0), nullptr);
    }
    const float at[2] = {END_PLAY_ART_PX.x + END_PLAY_ART_PX.w / 2, END_PLAY_ART_PX.y + END_PLAY_ART_PX.h / 2};
    struct Case {
        bool main_page, hits;
    };
    for (const Case& c : {Case{true, false}, Case{false, true}, Case{true, false}}) {
        if (c.main_page) {
            ASSERT_NE(gsms_open(), nullptr);
        } else {
            gsms_close();
        }
        frames(2);
        EXPECT_EQ(touch_region_hit(w->end_region, at[0], at[1]), c.hits) << "main page " << c.main_page;
    }
}

TEST_F(EndPlay, HideOnceAndRequestRules) {
    GsqtWork* w = open_gsqt(SELECT, 1);
    ASSERT_TRUE(w->touch_enabled);
    gsqt_hide_once();
    frames(1);
    EXPECT_FALSE(w->touch_enabled);
    EXPECT_TRUE(w->filter.flags & AET_SLOT_DRAW);
    frames(1);
    EXPECT_TRUE(w->touch_enabled);
    EXPECT_FALSE(w->filter.flags & AET_SLOT_DRAW);
    // A hidden button takes no request either.
    gsqt_hide_once();
    gsqt_request_from_select();
    frames(1);
    EXPECT_EQ(w->state, 1);
    // A notice request after a confirmed end is ignored.
    game_flow().flags |= 0x20000;
    EXPECT_TRUE(gsqt_request_notice(1));
    frames(1);
    EXPECT_EQ(w->state, 1);
    game_flow().flags &= ~0x20000u;
    // A notice request is a one-button notice of style 4 (style byte set), card note when usable.
    card.card_present = true;
    EXPECT_TRUE(gsqt_request_notice(1));
    EXPECT_EQ(w->state, 2);
    ASSERT_NE(w->dialog, nullptr);
    EXPECT_EQ(w->dialog->style, 4);
    EXPECT_EQ(w->dialog->options, 0x191u);
    EXPECT_EQ(w->text_case, 2);
    gsqt_close();
    frames(1);
    EXPECT_FALSE(gsqt_request_from_select());
    EXPECT_FALSE(gsqt_hide_once());
    EXPECT_FALSE(gsqt_is_busy());
}

TEST_F(EndPlay, ContinueNoticeSellsOnlyWithEnoughCredit) {
    card.pd.continue_countdown = 900;
    card.pd.continue_result = 0;
    card.pd.continue_open = true;
    ASSERT_NE(gsct_open(), nullptr);
    frames(1);  // init
    GsctWork* w = gsct_work();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->notice, nullptr);
    EXPECT_EQ(w->notice->style, 0);
    EXPECT_EQ(w->notice->options, 0x28u);
    EXPECT_FLOAT_EQ(w->notice->seconds, 20.0f);
    EXPECT_FLOAT_EQ(snd_music_volume_factor(), 0.5f);
    frames(1);
    EXPECT_EQ(w->state, 1);
    EXPECT_TRUE(card.pd.per_play & pdplay::CONTINUE_PENDING);
    // Short of credit: refused, the notice opens again.
    w->notice->result = POPUP_ANSWER_GP;
    w->notice->state = 2;
    frames(1);
    EXPECT_EQ(env.count(0x100CC), 1);
    EXPECT_EQ(w->state, 1);
    EXPECT_EQ(w->notice->result, -1);
    EXPECT_EQ(w->notice->state, 1);
    EXPECT_FALSE(card.pd.play_request & 0x2);
    // Purchases switched off: refused as well.
    free_play_credit();
    operator_settings().flags &= ~0x8u;
    w->notice->result = POPUP_ANSWER_GP;
    frames(1);
    EXPECT_EQ(env.count(0x100CC), 2);
    // The game-point code restarts its countdown: the notice follows.
    card.pd.continue_countdown = 990;
    frames(1);
    EXPECT_NEAR(w->notice->time_left, 990, 1);
    // A touch asks the game-point code to hurry: its countdown drops to whole seconds,
    // and the notice follows.
    press(true);
    frames(1);
    EXPECT_TRUE(card.pd.per_play & pdplay::HURRY);
    EXPECT_EQ(card.pd.continue_countdown, 960);
    EXPECT_NEAR(w->notice->time_left, 960, 1);
    press(false);
    // Enough credit: the purchase is requested.
    operator_settings().flags |= 0x8;
    w->notice->result = POPUP_ANSWER_GP;
    frames(1);
    EXPECT_EQ(env.count(0x100CB), 1);
    EXPECT_EQ(w->state, 2);
    EXPECT_TRUE(card.pd.play_request & 0x2);
    w->notice->state = 4;
    card.pd.continue_result = 2;  // the purchase went through
    frames(1);
    EXPECT_EQ(w->state, 3);
    frames(1);
    EXPECT_FALSE(card.pd.per_play & pdplay::CONTINUE_PENDING);
    gsct_close();
    frames(1);
    EXPECT_EQ(gsct_work(), nullptr);
    EXPECT_FLOAT_EQ(snd_music_volume_factor(), 1.0f);
}

TEST_F(EndPlay, ContinueCountdownRunningOutClosesTheNotice) {
    card.pd.continue_countdown = 2;
    gsct_open();
    frames(2);
    GsctWork* w = gsct_work();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->state, 1);
    card.pd.continue_countdown = 0;
    frames(1);
    EXPECT_EQ(w->state, 3);
    EXPECT_EQ(w->notice, nullptr);
}

}  // namespace
