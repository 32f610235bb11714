// MOVE STICK ADJUSTMENT ("TCAA"), TOUCH PANEL ADJUSTMENT ("TINP") and POINTER
// ADJUSTMENT ("TMOU"): calibrations kept in the operator setting record.
#include <cstring>
#include <type_traits>

#include "base/heap.h"
#include "base/task.h"
#include "card/backup.h"
#include "card/opsetting.h"
#include "input/input.h"
#include "render/screen.h"
#include "ui2d/txt.h"
#include "testmenu/testmenu.h"
#include "testmenu/testmenu_imports.h"
#include "testmenu/tm_frame.h"
#include "testmenu/tm_pages.h"
#include "ui2d/tpcalib.h"

namespace {

// Runs three calibration pages of the test menu, each as a task page with its own zeroed work
// block and init, update, exit and draw callbacks. Update reads the test inputs and moves a small
// state machine, where mode 0 is the page's menu, and draw only shows what update left in the work
// block. The pages differ in where an edit lives: the stick page copies its work values into the
// operator setting record each frame, the pointer page edits that record in place, and the touch
// page changes the live panel calibration and encodes it into the record on EXIT. In all three,
// init keeps a copy of the starting values and EXIT commits the backup only if they differ.
const TestMenuRow kAdjustMain[] = {
    {0, 2, "MANUAL ADJUSTMENT"}, {0, 2, "DEFAULT SETTING"}, {0, 2, "EXIT"}, {0, 0, nullptr}};
// The stick and pointer pages list all three rows and hide COMPLETED until the reset is done, then
// hide NO instead. The touch page lists only the first two and draws a separate finished list.
const TestMenuRow kConfirm[] = {{0, 2, "YES (RESET)"}, {0, 2, "NO (CANCEL)"}, {0, 2, "COMPLETED"}, {0, 0, nullptr}};

// ---- MOVE STICK ADJUSTMENT ----

struct StickWork {
    TestMenuState main, confirm;
    // Copy of the record's values at opening, compared on EXIT to decide whether a backup write is
    // needed.
    uint16_t at_open[8];
    uint16_t cal[8];   // X min, centre, max, Y min, centre, max, 2 spare
    // mode: 0 menu, 1 manual adjustment, 2 default setting. sub is the step inside a mode: 0 to 2
    // in manual adjustment, and 0, 3 and 4 in default setting, so whoever enters a mode must set
    // it to 0.
    int32_t mode, pending, sub;
    uint16_t centre_x, centre_y;
    uint8_t leave;
};
// Init clears the block with memset, which is only valid while the struct stays trivially
// copyable. The same holds for the other two work blocks.
static_assert(std::is_trivially_copyable_v<StickWork>);

// Both bounds are inclusive and must themselves lie in 0..0xFFFF, or the cast back to 16 bits
// would wrap.
uint16_t clamp16(int v, int lo, int hi) { return uint16_t(v < lo ? lo : (v > hi ? hi : v)); }

void stick_adjust_init(void* p) {
    StickWork* w = static_cast<StickWork*>(p);
    std::memset(w, 0, sizeof *w);
    tm_list_setup(&w->main, kAdjustMain, 3, 2, 13, 15);
    std::memcpy(w->at_open, operator_settings().stick_cal, sizeof w->at_open);
    std::memcpy(w->cal, w->at_open, sizeof w->cal);
    w->pending = -1;
}

// The menu switches mode directly, so the new mode's case first runs on the next frame and needs a
// decide of its own. Whatever the mode, the frame ends by writing cal to the record.
void stick_adjust_update(void* p) {
    StickWork* w = static_cast<StickWork*>(p);
    if (w->pending >= 0) {
        w->mode = w->pending;
        w->pending = -1;
    }
    const PadState& s = tm_sys_pad();
    const uint16_t rx = s.axis[0], ry = s.axis[1];
    switch (w->mode) {
    case 0:
        test_menu_move_cursor(&w->main, test_input_direction());
        if (test_input_decide()) {
            if (w->main.cursor == 0) {
                w->mode = 1;
                w->sub = 0;
            } else if (w->main.cursor == 1) {
                w->mode = 2;
                w->sub = 0;
            } else {
                w->leave = 1;
            }
        }
        break;
    case 1:
        // Full range while the stick is still to be released. This falls straight through to step
        // 1 in the same frame.
        if (w->sub == 0) {
            w->cal[0] = w->cal[3] = 0;
            w->cal[1] = w->cal[4] = 0x8000;
            w->cal[2] = w->cal[5] = 0xFFFF;
            w->sub = 1;
        }
        if (w->sub == 1) {
            if (test_input_decide()) {
                // Holding the centre within 0x6000..0xA000 leaves room for the 0x4000 minimum
                // travel on both sides: the lowest forced minimum is 0x2000 and the highest forced
                // maximum is 0xE000, so the 16-bit values can't wrap.
                const uint16_t cx = clamp16(rx, 0x6000, 0xA000), cy = clamp16(ry, 0x6000, 0xA000);
                // Minimum and maximum start at the centre, so step 2 can only widen them from
                // there.
                w->cal[0] = w->cal[1] = w->cal[2] = cx;
                w->cal[3] = w->cal[4] = w->cal[5] = cy;
                w->centre_x = cx;
                w->centre_y = cy;
                w->sub = 2;
            }
        } else if (w->sub == 2) {
            if (rx < w->cal[0]) w->cal[0] = rx;
            if (rx > w->cal[2]) w->cal[2] = rx;
            if (ry < w->cal[3]) w->cal[3] = ry;
            if (ry > w->cal[5]) w->cal[5] = ry;
            if (test_input_decide()) {
                // Each axis must reach at least 0x4000 either side of its centre, even if the
                // stick was hardly moved. With centre 0x8000, a recorded minimum of 0x5000 becomes
                // 0x4000, while a maximum of 0xF000 is already far enough and stays.
                for (int a = 0; a < 2; ++a) {
                    // a = 0 picks the X triple at cal[0..2], a = 1 the Y triple at cal[3..5].
                    uint16_t* c = w->cal + 3 * a;
                    if (c[0] > c[1] - 0x4000) c[0] = uint16_t(c[1] - 0x4000);
                    if (c[2] < c[1] + 0x4000) c[2] = uint16_t(c[1] + 0x4000);
                }
                w->mode = 0;
            }
        }
        break;
    case 2:
        if (w->sub == 0) {
            tm_list_setup(&w->confirm, kConfirm, 3, 1, 13, 10);
            w->confirm.hidden[2] = 1;
            w->sub = 3;
        } else if (w->sub == 3) {
            test_menu_move_cursor(&w->confirm, test_input_direction());
            if (test_input_decide()) {
                if (w->confirm.cursor == 0) {
                    // The defaults are built in a scratch record and only the stick part is taken,
                    // so the other operator settings keep their values.
                    OperatorSetting d{};
                    op_setting_init_defaults(&d);
                    std::memcpy(w->cal, d.stick_cal, sizeof w->cal);
                    w->confirm.hidden[1] = 1;
                    w->confirm.hidden[2] = 0;
                    w->sub = 4;
                } else {
                    w->mode = 0;
                }
            }
        } else if (w->sub == 4 && test_input_decide()) {
            w->mode = 0;
        }
        break;
    default: w->mode = 0; break;
    }
    // Done every frame, so the record follows the work values even in the middle of an adjustment.
    // The seal must come after the copy, and both before the commit below, so that the backup gets
    // the final values.
    OperatorSetting& op = operator_settings();
    std::memcpy(op.stick_cal, w->cal, sizeof w->cal);
    op_setting_seal(&op);
    if (w->leave) {
        // Returning from an adjustment to the menu does not write the backup; only EXIT does, and
        // only when a value changed.
        if (std::memcmp(w->cal, w->at_open, sizeof w->cal) != 0) backup_commit();
        close_current_task();
    }
}

// Hands the six calibration values to the input code in the order X minimum, centre, maximum, then
// Y; the two spare words are not passed on. The parent screen is woken after that.
void stick_adjust_exit(void* p) {
    StickWork* w = static_cast<StickWork*>(p);
    const StickCalibration c{w->cal[0], w->cal[1], w->cal[2], w->cal[3], w->cal[4], w->cal[5]};
    input_apply_stick_calibration(&c);
    dbg_screen_wake_parent(p);
}

void stick_adjust_draw(void* p) {
    StickWork* w = static_cast<StickWork*>(p);
    const PadState& s = tm_sys_pad();
    test_text_reset();
    test_draw_title("MOVE STICK ADJUSTMENT");
    if (w->mode == 0) {
        test_menu_draw_items(&w->main);
        test_menu_draw_cursor(&w->main);
        test_draw_footer_select();
    } else if (w->mode == 1) {
        test_draw_centred("- MANUAL ADJUSTMENT -", 0, 10);
        test_text_block_origin(13, 0, 15);
        tm_set_tab(5);
        tm_printf("X %02XH \r(%02XH - %02XH - %02XH)\n", s.axis[0] >> 8, w->cal[0] >> 8, w->cal[1] >> 8,
                  w->cal[2] >> 8);
        // Y is shown flipped, so the stored maximum is printed as the lower bound and the stored
        // minimum as the upper. Stored 0xFFFF prints 00 and stored 0 prints FF. The centre is
        // subtracted from 0x10000 instead of inverted, so that 0x8000 prints 80 and not 7F.
        tm_printf("Y %02XH \r(%02XH - %02XH - %02XH)\n", ((0x10000 - s.axis[1]) >> 8) & 0xFF,
                  (w->cal[5] >> 8) ^ 0xFF, ((0x10000 - w->cal[4]) >> 8) & 0xFF, (w->cal[3] >> 8) ^ 0xFF);
        tm_set_tab(0);
        if (w->sub <= 1) {
            test_draw_centred("ムーブスティックから手を離してください。", 0, 20);
            test_draw_footer_continue();
        } else {
            test_draw_centred("ムーブスティックを前後左右に\nいっぱいに動かしてください。", 0, 20);
            test_draw_footer_exit();
        }
    } else {
        test_draw_centred("- DEFAULT SETTING -", 0, 10);
        test_menu_draw_items(&w->confirm);
        if (w->sub == 4) {
            test_draw_footer_exit();
        } else {
            test_menu_draw_cursor(&w->confirm);
            test_draw_footer_select();
        }
    }
}

// ---- TOUCH PANEL ADJUSTMENT ----

const float kTargets[TPC_POINT_MAX][2] = {{0.5f, 0.5f}, {0.25f, 0.25f}, {0.75f, 0.05f}, {0.95f, 0.75f}, {0.05f, 0.95f}};

struct TouchWork {
    // mode is 0 menu, 1 manual, 2 default setting. In manual mode step goes 0 start, 1 collecting,
    // 2 applying, 3 trying out the result; in default setting it is 4 for the question and 5 when
    // done. points counts the targets touched so far, and frames drives the blinking cross.
    int32_t mode, step, points, frames;
    // Last raw position read. It is kept when a read fails, so the cross in step 3 still has a
    // place to be drawn.
    float raw_x, raw_y, raw_z;
    float char_w, char_h;
    // at_open is the live calibration when the page opened, for the comparison on EXIT. saved is
    // the one in force when manual adjustment began, for an abort; the two differ if a calibration
    // was already changed during this visit.
    TPCalibrationData collected, at_open, saved;
    TestMenuState main, confirm;
};
static_assert(std::is_trivially_copyable_v<TouchWork>);

void touch_adjust_init(void* p) {
    TouchWork* w = static_cast<TouchWork*>(p);
    std::memset(w, 0, sizeof *w);
    tpc_get_live(&w->at_open);
    tm_list_setup(&w->main, kAdjustMain, 3, 2, 13, 15);
}

// Live calibration changes take effect at once, but the settings record is touched only on EXIT.
// Manual mode collects one raw and screen pair per target, then fits and applies them in a frame
// of its own.
void touch_adjust_update(void* p) {
    TouchWork* w = static_cast<TouchWork*>(p);
    ++w->frames;
    switch (w->mode) {
    case 0:
        test_menu_move_cursor(&w->main, test_input_direction());
        if (!test_input_decide()) break;
        if (w->main.cursor == 0) {
            w->mode = 1;
            w->step = 0;
            w->points = 0;
            // The old calibration must be copied before the live one is cleared, as an abort puts
            // this copy back. The screen maximum is renewed here too, since the targets are
            // fractions of it.
            tpc_get_live(&w->saved);
            tpc_clear_live();
            tpc_clear_screen_max();
            tpc_update_screen_max();
            w->char_w = txt_get_char_width();
            w->char_h = txt_get_char_height();
            TPCalibrationData d;
            tpc_default_data(&d);
            tpc_set_live(&d);
        } else if (w->main.cursor == 1) {
            w->mode = 2;
            w->step = 4;
            tm_list_setup(&w->confirm, kConfirm, 2, 1, 13, 13);
        } else {
            // The work block is still read after this call, for the comparison with at_open.
            close_current_task();
            TPCalibrationData now;
            tpc_get_live(&now);
            // The live calibration is encoded into its 40-byte record form and stored in the
            // settings before the commit; an unchanged calibration skips both.
            if (std::memcmp(&now, &w->at_open, sizeof now) != 0) {
                uint8_t rec[40];
                tpc_encode(now, rec);
                op_setting_set_touch_calibration(rec);
                backup_commit();
            }
        }
        break;
    case 1: {
        const TestmenuImports& L = testmenu_imports();
        TestMenuTouch t{};
        const bool have = L.touch_state(&t);
        if (have) {
            w->raw_x = t.raw_x;
            w->raw_y = t.raw_y;
        }
        if (w->step == 0) {
            w->step = 1;
        } else if (w->step == 1) {
            // Only the frame in which a touch begins counts, so a finger held down can't fill
            // several points. The bound on points also keeps the index inside the target and point
            // arrays.
            if (have && t.began && w->points < TPC_POINT_MAX) {
                float mx, my;
                tpc_get_screen_max(&mx, &my);
                const int n = w->points++;
                // Each point holds an X pair and a Y pair, raw value first and screen position
                // second. If the screen maximum were 1000 by 500, the second target at (0.25,
                // 0.25) would pair the raw reading with 250 and 125. Raw readings of 0..4095 fit
                // in int16_t.
                w->collected.point[n] = {{int16_t(int(w->raw_x)), int16_t(int(kTargets[n][0] * mx))},
                                         {int16_t(int(w->raw_y)), int16_t(int(kTargets[n][1] * my))}};
                if (w->points >= TPC_POINT_MAX) w->step = 2;
            }
        } else if (w->step == 2) {
            // The collected points have to be live before the calibration is finished, as the
            // finishing call takes no argument.
            tpc_set_live(&w->collected);
            tpc_finish_calibration();
            tpc_dump_to_log();
            w->step = 3;
        } else if (w->step == 3) {
            if (test_input_decide()) w->mode = 0;
            break;
        }
        // An abort works until the result has been applied. The frame that applies it has already
        // moved to step 3, so from then on the new calibration stays and a decide just returns to
        // the menu.
        if (w->step <= 2 && test_input_exit_combination()) {
            tpc_set_live(&w->saved);
            w->mode = 0;
        }
        break;
    }
    case 2:
        if (w->step == 4) {
            test_menu_move_cursor(&w->confirm, test_input_direction());
            if (test_input_decide()) {
                if (w->confirm.cursor == 0) {
                    // Only the live calibration is reset here; the record gets it when the
                    // operator leaves through EXIT.
                    TPCalibrationData d;
                    tpc_default_data(&d);
                    tpc_set_live(&d);
                    w->step = 5;
                } else {
                    w->mode = 0;
                }
            }
        } else if (test_input_decide()) {
            w->mode = 0;
        }
        break;
    default: w->mode = 0; break;
    }
}

void touch_adjust_draw(void* p) {
    TouchWork* w = static_cast<TouchWork*>(p);
    test_text_reset();
    test_draw_title("TOUCH PANEL ADJUSTMENT");
    if (w->mode == 0) {
        test_menu_draw_items(&w->main);
        test_menu_draw_cursor(&w->main);
        test_draw_footer_select();
    } else if (w->mode == 1) {
        test_draw_centred("- MANUAL ADJUSTMENT -", 0, 10);
        float mx, my;
        tpc_get_screen_max(&mx, &my);
        const float cw = txt_get_char_width(), ch = txt_get_char_height();
        // The cross is shown for 15 frames and hidden for the next 15. It marks the next target to
        // touch, as points is also the index of the first one not yet collected.
        if (w->step == 1 && w->points < TPC_POINT_MAX && (w->frames / 15) % 2 == 0) {
            txt_locate(kTargets[w->points][0] * mx - cw * 0.5f, kTargets[w->points][1] * my - ch * 0.5f);
            tm_printf("+");
        } else if (w->step == 3) {
            // With the new calibration in force, the last raw position is converted and marked, so
            // the operator can see whether the cross lands under the finger. Half a character is
            // taken off each way to centre the glyph on the spot.
            const float raw[2] = {w->raw_x, w->raw_y};
            float at[2];
            tpc_raw_to_screen(at, raw);
            txt_locate(at[0] - cw * 0.5f, at[1] - ch * 0.5f);
            tm_printf("+");
        }
        if (w->step != 3) {
            // The count is what remains, so it reaches 0 in the frame between the last touch and
            // the result.
            test_draw_centred_printf(0, 16, "画面上の \"+\" マークをタッチしてください。\n残り%d回", TPC_POINT_MAX - w->points);
            test_draw_footer_text("PRESS TEST AND SERVICE BUTTON TO ABORT");
        } else {
            test_draw_centred("完了しました。", 0, 16);
            test_draw_footer_exit();
        }
    } else {
        test_draw_centred("- DEFAULT SETTING -", 0, 10);
        if (w->step == 4) {
            test_menu_draw_items(&w->confirm);
            test_menu_draw_cursor(&w->confirm);
            test_draw_footer_select();
        } else {
            static const TestMenuRow kDone[] = {{0, 2, "YES (RESET)"}, {0, 2, "COMPLETED"}, {0, 0, nullptr}};
            // Rebuilt on each draw because the finished list takes no input and needs no state
            // between frames.
            TestMenuState done;
            tm_list_setup(&done, kDone, 2, 0, 13, 13);
            test_menu_draw_items(&done);
            test_draw_footer_exit();
        }
    }
}

// ---- POINTER ADJUSTMENT ----

const TestMenuRow kPointerMain[] = {{0, 2, "ADJUST HORIZONTAL SPEED"}, {0, 2, "ADJUST VERTICAL SPEED"},
                                    {0, 2, "ADJUST SPEED LIMIT"},      {0, 2, "DEFAULT SETTING"},
                                    {0, 2, "EXIT"},                    {0, 0, nullptr}};
// The edits take effect in the record as they are made, so SET only goes back to the menu and does
// not apply anything.
const TestMenuRow kSpeedRows[] = {
    {0, 2, "SPEED DOWN"}, {0, 2, "SPEED UP"}, {0, 2, "DEFAULT"}, {0, 2, "SET"}, {0, 0, nullptr}};

struct PointerWork {
    TestMenuState main, speed, confirm;
    // The four floats of the record at opening, in the order that speeds() exposes them.
    float at_open[4];
    // mode: 0 menu, 1 horizontal speed, 2 vertical speed, 3 speed limit, 4 default setting.
    // pending holds the mode to enter on the next frame, or -1 for none. sub is used by mode 4
    // only: 0 asking, 1 done.
    int32_t mode, pending, sub;
    uint8_t leave;
};
static_assert(std::is_trivially_copyable_v<PointerWork>);

// Views four neighbouring floats of the record as an array, with index 3 being pointer_extra. The
// assertion pins that one 12 bytes after the first; moving or inserting fields there would make
// the indexing reach the wrong settings.
float* speeds(OperatorSetting& op) {
    static_assert(offsetof(OperatorSetting, pointer_extra) == offsetof(OperatorSetting, pointer_speed_x) + 12);
    return &op.pointer_speed_x;
}

void pointer_adjust_init(void* p) {
    PointerWork* w = static_cast<PointerWork*>(p);
    std::memset(w, 0, sizeof *w);
    std::memcpy(w->at_open, speeds(operator_settings()), sizeof w->at_open);
    tm_list_setup(&w->main, kPointerMain, 5, 4, 13, 16);
    w->pending = -1;
}

// v points into the operator setting record itself, so there is no working copy and no cancel: a
// changed value stays until it is edited again or reset. The default values are rebuilt each frame
// in a scratch record.
void pointer_adjust_update(void* p) {
    PointerWork* w = static_cast<PointerWork*>(p);
    OperatorSetting& op = operator_settings();
    float* v = speeds(op);
    OperatorSetting d{};
    op_setting_init_defaults(&d);
    const float* dv = speeds(d);
    // The mode change waits one frame so that the list it needs is set up here before that mode
    // first runs or is drawn.
    if (w->pending >= 0) {
        w->mode = w->pending;
        w->pending = -1;
        if (w->mode >= 1 && w->mode <= 3) tm_list_setup(&w->speed, kSpeedRows, 4, 3, 16, 8);
        if (w->mode == 4) {
            tm_list_setup(&w->confirm, kConfirm, 3, 1, 13, 10);
            w->confirm.hidden[2] = 1;
            w->sub = 0;
        }
    }
    switch (w->mode) {
    case 0:
        test_menu_move_cursor(&w->main, test_input_direction());
        if (test_input_decide()) {
            if (w->main.cursor == 4) w->leave = 1;
            else w->pending = w->main.cursor + 1;
        }
        break;
    case 1:
    case 2:
    case 3: {
        test_menu_move_cursor(&w->speed, test_input_direction());
        if (!test_input_decide()) break;
        const int i = w->mode - 1;
        // The two speeds range from 0.01 to 4.00, the limit from 1.00 to 3.00.
        const float lo = w->mode == 3 ? 1.f : 0.01f, hi = w->mode == 3 ? 3.f : 4.f;
        switch (w->speed.cursor) {
        case 0: v[i] -= 0.01f; break;
        case 1: v[i] += 0.01f; break;
        case 2: v[i] = dv[i]; break;
        default: w->mode = 0; break;
        }
        // The limits are applied after every decide, including DEFAULT and SET. A speed of 0.01
        // stepped down is put back to 0.01, and 4.00 stepped up stays 4.00. A stored value outside
        // the range is corrected at the first decide, not when the screen opens.
        if (!(v[i] >= lo)) v[i] = lo;   // NaN comes back inside too
        if (v[i] > hi) v[i] = hi;
        break;
    }
    case 4:
        if (w->sub == 0) {
            test_menu_move_cursor(&w->confirm, test_input_direction());
            if (test_input_decide()) {
                if (w->confirm.cursor == 0) {
                    // Resets the fourth value as well, which none of the three speed screens can
                    // change.
                    for (int i = 0; i < 4; ++i) v[i] = dv[i];
                    w->confirm.hidden[1] = 1;
                    w->confirm.hidden[2] = 0;
                    w->sub = 1;
                } else {
                    w->mode = 0;
                }
            }
        } else if (test_input_decide()) {
            w->mode = 0;
        }
        break;
    default: w->mode = 0; break;
    }
    // The values are edited in place, so the record is sealed again each frame, and before any
    // commit.
    op_setting_seal(&op);
    // The touch panel reads its calibration from the settings record: nothing to reload.
    if (w->leave) {
        // The comparison is by bytes, so a speed stepped down and up again may still count as
        // changed if rounding leaves a different last bit.
        if (std::memcmp(v, w->at_open, sizeof w->at_open) != 0) backup_commit();
        close_current_task();
    }
}

void pointer_adjust_draw(void* p) {
    PointerWork* w = static_cast<PointerWork*>(p);
    test_text_reset();
    test_draw_title("POINTER ADJUSTMENT");
    if (w->mode == 0) {
        test_menu_draw_items(&w->main);
        test_menu_draw_cursor(&w->main);
        test_draw_footer_select();
    } else if (w->mode <= 3) {
        static const char* const kTitles[] = {"- ADJUST HORIZONTAL SPEED -", "- ADJUST VERTICAL SPEED -",
                                              "- ADJUST SPEED LIMIT-"};
        test_draw_centred(kTitles[w->mode - 1], 0, 10);
        // Reads the value from the record, not from the work block, so it shows an edit as soon as
        // update has made it.
        test_draw_centred_printf(0, 13, "\x02%.2f", double(speeds(operator_settings())[w->mode - 1]));
        test_menu_draw_items(&w->speed);
        test_menu_draw_cursor(&w->speed);
        test_draw_footer_select();
    } else {
        test_draw_centred("- DEFAULT SETTING -", 0, 10);
        test_menu_draw_items(&w->confirm);
        if (w->sub == 1) test_draw_footer_exit();
        else {
            test_menu_draw_cursor(&w->confirm);
            test_draw_footer_select();
        }
    }
}

}  // namespace

// This page has an exit function of its own because the input code must be given the new
// calibration; the other two only need to wake the parent screen.
TaskInfo* stick_adjust_open() {
    return tm_open_page(make_tag('T', 'C', 'A', 'A'), sizeof(StickWork), stick_adjust_init, stick_adjust_update, stick_adjust_exit,
                        stick_adjust_draw);
}
TaskInfo* touch_adjust_open() {
    return tm_open_page(make_tag('T', 'I', 'N', 'P'), sizeof(TouchWork), touch_adjust_init, touch_adjust_update,
                        dbg_screen_wake_parent, touch_adjust_draw);
}
TaskInfo* pointer_adjust_open() {
    return tm_open_page(make_tag('T', 'M', 'O', 'U'), sizeof(PointerWork), pointer_adjust_init, pointer_adjust_update,
                        dbg_screen_wake_parent, pointer_adjust_draw);
}
