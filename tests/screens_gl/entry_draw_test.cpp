// The sub-monitor frame drawn from the entry art on a small target: key frames of the
// count-down at 12, 10, 5, 1 and 0 seconds and after the time was raised to 30 seconds,
// checked by their pixels (the seconds' digits, the count-down bar, the clock and the
// title), and the PIN keypad of the touch panel with no digit and with four (the decide key
// greyed until the fourth). QVD_SCREENS_CAPTURE=prefix writes each frame as
// prefix<name>.ppm. Counted with the screens tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/dbhd.h"
#include "base/mtxstack.h"
#include "card/pdata.h"
#include "core/genparam.h"
#include "render/gl_api.h"
#include "screens/entry_fixture.h"
#include "support/gl_env_2d.h"
#include "support/legibility.h"
#include "render/target.h"
#include "result/results/rslt_task.h"
#include "screens/entry/entry_sub.h"
#include "result/entry_sub_card.h"
#include "screens/entry/entry_sub_confirm.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "render/spr_queue.h"
#include "render/spr_write.h"
#include "ui2d/text_art.h"

void entry_use_root() { ui2d_use_root(); }
void entry_write_rom(const std::string& rel, const std::vector<uint8_t>& bytes) { ui2d_write_rom(rel, bytes); }

namespace {

class EntryDraw : public EntryTest {
protected:
    void SetUp() override {
        if (!ui2d_gl_ready()) return;
        ui2d_use_screen(8);  // the sub-monitor's 1024 x 600
        EntryTest::SetUp();
        mtx_init();
        spr_queue_clear();
        SprWriteBank bank = entry_art_sprite_bank();
        entry_art_add_mode_titles(bank, legibility_font);
        entry_art_add_labels(bank, legibility_font);  // romtool adds them last, as here
        entry_write_rom("rom/2d/spr_entry_test.bin", spr_write_bank(bank));
        ASSERT_TRUE(spr_set_bank_path(64, "rom/2d/spr_entry_test.bin"));
        DbhdEntries names;
        for (size_t i = 0; i < bank.sprites.size(); ++i)
            if (!bank.sprites[i].name.empty()) names.emplace_back(bank.sprites[i].name, int32_t(spr_make_id(64, int(i))));
        entry_write_rom("rom/2d/sprdb_entry.bin", dbhd_write_hashed(names, 2));
        ASSERT_TRUE(spr_db_load("rom/2d/sprdb_entry.bin"));
        ASSERT_TRUE(spr_load_bank(64));
        ASSERT_TRUE(aet_load_bank(18));  // after the names: the pictures resolve at load
        EntryStatus st{};
        st.mode = 0;
        st.time_left = 12 * 60;
        entry_sub_create(&st, &sub);
    }
    void TearDown() override {
        if (!ui2d_gl_ready()) return;
        if (sub) {
            entry_sub_exit(sub);
            entry_sub_destroy(sub);
        }
        aet_free_bank(18);
        aet_free_bank(12);
        aet_free_bank(11);
        entry_sub_modes_reset();
        EntryTest::TearDown();
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
        ui2d_use_screen(0);
    }
    void run_to(float seconds) {
        sub->status.time_left = int32_t(seconds * 60.0f);
        for (int i = 0; i < 12; ++i) entry_sub_update(sub);  // past the intros
    }
    void render(const char* name) {
        spr_queue_reset();
        entry_sub_draw(sub);
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        ASSERT_NE(rt, nullptr);
        ui2d_draw_layer0(rt);
        spr_render_layer(2);
        glFinish();
        capture(name);
    }
    static void capture(const char* name) { ui2d_capture("QVD_SCREENS_CAPTURE", name); }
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
    // True when digit d is shown at the place of the k-th digit from the right: every lit
    // cell of its glyph has its colour, every unlit one does not. The digits are sprites of
    // their own size at the node's place on the screen.
    static bool digit_shown(int k, int d) {
        const float x0 = float(entry_art_x(ENTRY_ART_DIGIT_X)) - 33.0f * float(k), y0 = float(entry_art_y(ENTRY_ART_DIGIT_Y));
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col) {
                const int x = int(x0) + 3 + col * 6 + 3, y = int(y0) + 1 + row * 6 + 3;
                const bool lit = near(rgb_at(x, y), entry_art_digit_colour(d));
                if (lit != entry_art_digit_lit(d, col, row)) return false;
            }
        return true;
    }
    EntrySubMonitor* sub = nullptr;
};

TEST_F(EntryDraw, CountDownKeyFrames) {
    REQUIRE_GL_2D();
    struct Frame {
        const char* name;
        float seconds;
        int tens, ones;
        int stage;  // count-down bar, -1 none
    } frames[] = {
        {"sub_12s", 12, 1, 2, -1}, {"sub_10s", 9.99f, 0, 9, 0}, {"sub_05s", 4.99f, 0, 4, 1},
        {"sub_01s", 0.99f, 0, 0, 3}, {"sub_00s", 0, 0, 0, -1}, {"sub_raised_30s", 30, 3, 0, -1},
    };
    const int bx = entry_art_x(ENTRY_ART_BAR_X + ENTRY_ART_BAR_W / 2), by = entry_art_y(ENTRY_ART_BAR_Y + ENTRY_ART_BAR_H / 2);
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.name);
        if (f.seconds == 30) run_to(4.5f);  // stage 2, then raised
        run_to(f.seconds);
        render(f.name);
        EXPECT_TRUE(digit_shown(0, f.ones)) << std::hex << rgb_at(entry_art_x(ENTRY_ART_DIGIT_X) + 9, entry_art_y(ENTRY_ART_DIGIT_Y) + 4);
        EXPECT_TRUE(digit_shown(1, f.tens));
        const uint32_t bar = rgb_at(bx, by);
        if (f.stage < 0) EXPECT_TRUE(near(bar, ENTRY_ART_TIME)) << std::hex << bar;  // the time plate under it
        else EXPECT_TRUE(near(bar, entry_art_countdown_colour(f.stage))) << std::hex << bar;
        // The clock plate (the card check's) and the card check's title in the header.
        EXPECT_TRUE(near(rgb_at(entry_art_x(ENTRY_ART_CLOCK_X + 80), entry_art_y(ENTRY_ART_CLOCK_Y + 8)), ENTRY_ART_CLOCK));
        EXPECT_TRUE(label_legible(picture_from_gl(1024, 600), entry_art_mode_title(entry_title_sprite(0))));
    }
}

TEST_F(EntryDraw, NameEntryHasNoClockAndItsOwnTitle) {
    REQUIRE_GL_2D();
    sub->status.mode = 3;
    run_to(20);
    render("sub_name_entry");
    EXPECT_TRUE(near(rgb_at(entry_art_x(ENTRY_ART_CLOCK_X + 80), entry_art_y(ENTRY_ART_CLOCK_Y + 8)), ENTRY_ART_WAKU));
    EXPECT_TRUE(label_legible(picture_from_gl(1024, 600), entry_art_mode_title(entry_title_sprite(3))));
    EXPECT_TRUE(digit_shown(1, 2));
    EXPECT_TRUE(digit_shown(0, 0));
}

TEST_F(EntryDraw, PinKeypadDecideGreyedUntilTheFourthDigit) {
    REQUIRE_GL_2D();
    entry_write_rom(std::string("rom/2d/") + kAetBankNames[12], aet_write(entry_art_touch_layout_bank(12)));
    ASSERT_TRUE(aet_load_bank(12));
    entry_sub_confirm_register();
    sub->status.mode = 6;
    for (int i = 0; i < 4; ++i) sub->status.digits_entered[i] = -1;
    for (int k = 0; k < 10; ++k) sub->status.keypad_digits[k] = k;
    run_to(20);
    const int kx = entry_art_x(ENTRY_ART_PIN_KEY_X + 20), ky = entry_art_y(ENTRY_ART_PIN_KEY_Y + 4);
    const int dx = entry_art_x(ENTRY_ART_PIN_FN_X + 50), dy = entry_art_y(ENTRY_ART_PIN_DECIDE_Y + 20);
    struct Frame {
        const char* name;
        int digits;
        uint32_t decide;  // the decide key's colour
    } frames[] = {{"pin_0_digits", 0, 0xFF202020u}, {"pin_4_digits", 4, 0xFF40A040u}};
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.name);
        for (int i = 0; i < 4; ++i) sub->status.digits_entered[i] = i < f.digits ? 7 : -1;
        sub->status.four_digits = f.digits == 4;
        for (int i = 0; i < 12; ++i) entry_sub_update(sub);
        render(f.name);
        EXPECT_TRUE(near(rgb_at(kx, ky), ENTRY_ART_HEADER)) << std::hex << rgb_at(kx, ky);
        EXPECT_TRUE(near(rgb_at(dx, dy), f.decide)) << std::hex << rgb_at(dx, dy);
    }
}

}  // namespace

namespace {

// The check-card sub screen: no card shows the unusable panel with the "use" button covered;
// a checked card shows the pilot's panel with the "use" button active.
TEST_F(EntryDraw, CheckCardPanelsAndTheUseButton) {
    REQUIRE_GL_2D();
    entry_write_rom(std::string("rom/2d/") + kAetBankNames[11], aet_write(entry_art_touch_layout_bank(11)));
    ASSERT_TRUE(aet_load_bank(11));
    entry_sub_card_register();
    sub->status.mode = 0;
    const int px = entry_art_x(ENTRY_ART_CARD_PANEL_X + 80), py = entry_art_y(ENTRY_ART_CARD_PANEL_Y + 50);
    const int bx = entry_art_x(80), by = entry_art_y(ENTRY_ART_CARD_BUTTON_Y + 35);
    struct Frame {
        const char* name;
        uint8_t watch, detected;
        int32_t state;
        uint32_t panel, button;
    } frames[] = {{"check_card_none", 0, 0, 0, ENTRY_ART_TALK, ENTRY_ART_TIME},
                  {"check_card_pilot", 1, 1, 1, ENTRY_ART_MAIN, ENTRY_ART_OPERATOR}};
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.name);
        sub->status.card_watch_copy = f.watch;
        sub->status.card_detected = f.detected;
        sub->status.card_state = f.state;
        run_to(20);
        for (int i = 0; i < 60; ++i) entry_sub_update(sub);  // the old panel plays out
        render(f.name);
        EXPECT_TRUE(near(rgb_at(px, py), f.panel)) << std::hex << rgb_at(px, py);
        EXPECT_TRUE(near(rgb_at(bx, by), f.button)) << std::hex << rgb_at(bx, by);
    }
}

// The slots the card check plays out when their moment passes (the robot's loading plate
// once the robot is loaded, the update notice, the eject button): shown while they loop,
// gone once played out from "loop_end", as the screen plays them.
TEST_F(EntryDraw, CheckCardPlatesLeaveWhenPlayedOut) {
    REQUIRE_GL_2D();
    entry_write_rom(std::string("rom/2d/") + kAetBankNames[11], aet_write(entry_art_touch_layout_bank(11)));
    ASSERT_TRUE(aet_load_bank(11));
    sub->status.mode = -1;  // no screen of its own over the frame
    const struct {
        const char* comp;
        const char* label;  // its word, null: its plate's middle
        float x, y;
    } plates[] = {{"robo_loading", "entry_lbl_robo_loading", 0, 0}, {"card_eject", "entry_lbl_eject", 0, 0},
                  {"card_update_newc", nullptr, 20 + 30, 40 + 6}};
    for (const auto& p : plates) {
        SCOPED_TRACE(p.comp);
        AetObj* obj = nullptr;
        ASSERT_TRUE(aet_obj_setup_segment_loop(0xB0001, AET_OBJ_LOOP, &obj, p.comp, nullptr, "loop_st", "loop_st", "loop_end", 7.0f));
        const auto shown = [&](const char* name) {
            spr_queue_reset();
            aet_obj_draw(obj);
            spr_frame_swap();
            spr_queue_reset();
            ui2d_draw_layer0(rt_get(RT_SCREEN_2));
            spr_render_layer(2);
            glFinish();
            capture(name);
            if (p.label) return bool(label_legible(picture_from_gl(1024, 600), entry_art_label(p.label)));
            return !near(rgb_at(entry_art_x(p.x), entry_art_y(p.y)), 0xFF000000u);
        };
        for (int i = 0; i < 90; ++i) aet_obj_update(obj);  // intro, then loops
        EXPECT_TRUE(shown((std::string(p.comp) + "_loop").c_str()));
        ASSERT_TRUE(aet_obj_play_out(&obj, "loop_end", nullptr));
        for (int i = 0; i < 40; ++i) aet_obj_update(obj);
        EXPECT_TRUE(aet_obj_is_finished(&obj));
        EXPECT_FALSE(shown((std::string(p.comp) + "_out").c_str()));
        aet_obj_release(&obj);
    }
}

// With a checked card (state 1) the "use" button carries the first-win marks: the daily bonus
// still to be had shows its "off" mark, the weekly one already taken its "on" mark; without a
// bonus kind in the general parameters both show "on".
TEST_F(EntryDraw, CheckCardFirstWinMarks) {
    REQUIRE_GL_2D();
    entry_write_rom(std::string("rom/2d/") + kAetBankNames[11], aet_write(entry_art_touch_layout_bank(11)));
    ASSERT_TRUE(aet_load_bank(11));
    entry_sub_card_register();
    card.loaded = true;
    card.pd.stats.b[rsltstats::FIRST_WIN] = 0;
    card.pd.stats.b[rsltstats::FIRST_WIN + 1] = 1;
    const int y = entry_art_y(ENTRY_ART_FIRST_WIN_Y + 5), day_x = entry_art_x(ENTRY_ART_FIRST_WIN_X + 7),
              week_x = entry_art_x(ENTRY_ART_FIRST_WIN_X + 28 + 3);  // left of its word
    const uint32_t red = 0xFFFF2020u, yellow = 0xFFFFE000u;
    const struct {
        const char* name;
        uint8_t gen[4];
        uint32_t day, week;
    } frames[] = {{"first_win_offered", {30, 2, 31, 1}, yellow, red}, {"first_win_none", {28, 2, 31, 0}, red, red}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.name);
        std::memcpy(gen_param_live() + 0x68, f.gen, 4);
        sub->status.mode = -1;  // leave and come back: the row is built again
        run_to(2);
        sub->status.mode = 0;
        sub->status.card_watch_copy = 1;
        sub->status.card_detected = 1;
        sub->status.card_state = 1;
        run_to(20);
        for (int i = 0; i < 60; ++i) entry_sub_update(sub);
        render(f.name);
        EXPECT_TRUE(near(rgb_at(day_x, y), f.day)) << std::hex << rgb_at(day_x, y);
        EXPECT_TRUE(near(rgb_at(week_x, y), f.week)) << std::hex << rgb_at(week_x, y);
        // Nothing of the marks past the button's right edge (the region t_c_use, 20..110).
        const int past = entry_art_x(110) + 2;
        EXPECT_FALSE(near(rgb_at(past, y), red) || near(rgb_at(past, y), yellow)) << std::hex << rgb_at(past, y);
    }
    std::memset(gen_param_live() + 0x68, 0, 4);
}

}  // namespace

namespace {

// The buttons carry their words where the layouts put them, legible at the printer's look:
// the PIN keypad's function keys (greyed on their covers until four digits are in) and the
// check card's choices (a card read: use and update, and the pilot panel's captions; no card:
// play without). With a card read the no-card button keeps its word faintly, not a blank
// plate and not the open choice's bright word.
TEST_F(EntryDraw, ButtonsCarryTheirWords) {
    REQUIRE_GL_2D();
    for (int bank : {11, 12}) {
        entry_write_rom(std::string("rom/2d/") + kAetBankNames[bank], aet_write(entry_art_touch_layout_bank(bank)));
        ASSERT_TRUE(aet_load_bank(bank));
    }
    entry_sub_confirm_register();
    entry_sub_card_register();
    const struct {
        const char* name;
        int mode, card_state, digits;
        std::vector<const char*> labels;
        std::vector<const char*> faint = {};
    } frames[] = {
        {"words_pin", 6, 0, 0, {"entry_lbl_pin_correct_off", "entry_lbl_pin_decide_off", "entry_lbl_pin_cancel"}},
        {"words_pin_4", 6, 0, 4, {"entry_lbl_pin_correct", "entry_lbl_pin_decide", "entry_lbl_pin_cancel"}},
        {"words_card_read", 0, 1, 0,
         {"entry_lbl_use", "entry_lbl_update", "entry_lbl_pilot_class", "entry_lbl_pilot_rank", "entry_lbl_pilot_score"},
         {"entry_lbl_nouse"}},
        {"words_no_card", 0, 0, 0, {"entry_lbl_nouse"}},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(f.name);
        sub->status.mode = -1;  // leave and come back: the screen is built again
        run_to(2);
        sub->status.mode = f.mode;
        for (int k = 0; k < 10; ++k) sub->status.keypad_digits[k] = k;
        for (int i = 0; i < 4; ++i) sub->status.digits_entered[i] = i < f.digits ? 7 : -1;
        sub->status.four_digits = f.digits == 4;
        sub->status.card_watch_copy = f.card_state ? 1 : 0;
        sub->status.card_detected = f.card_state ? 1 : 0;
        sub->status.card_state = f.card_state;
        run_to(20);
        for (int i = 0; i < 60; ++i) entry_sub_update(sub);
        render(f.name);
        const Picture pic = picture_from_gl(1024, 600);
        for (const char* l : f.labels) EXPECT_TRUE(label_legible(pic, entry_art_label(l)));
        for (const char* l : f.faint) {
            // Over the plate's face: some of the word's pixels lighter, none near the ink's white.
            const TextArtPlaced& p = entry_art_label(l);
            int inked = 0, bright = 0;
            for (int y = p.y; y < p.y + p.label.h; ++y)
                for (int x = p.x; x < p.x + p.label.w; ++x) {
                    const unsigned char* c = pic.at(x, y);
                    const int lift = (c[0] + c[1] + c[2]) - int((ENTRY_ART_OPERATOR >> 16 & 0xFF) + (ENTRY_ART_OPERATOR >> 8 & 0xFF) + (ENTRY_ART_OPERATOR & 0xFF));
                    if (lift > 60) ++inked;
                    if (c[0] > 200 && c[1] > 220 && c[2] > 200) ++bright;
                }
            EXPECT_GT(inked, p.label.w * p.label.h / 100) << l << ": no word on the plate";
            EXPECT_EQ(bright, 0) << l << ": the word at full ink";
        }
    }
}

}  // namespace
