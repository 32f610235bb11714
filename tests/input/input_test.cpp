#include <gtest/gtest.h>

#include <cstring>

#include "input/input.h"
#include "input/pad_state.h"
#include "kulib/credit.h"
#include "kulib/kulib.h"
#include "kulib/sysdata.h"
#include "platform/board.h"
#include "platform/keys.h"
#include "fakes/tmp_root.h"

namespace {

struct Input : ::testing::Test {
    TmpRoot root;
    void SetUp() override {
        ku_test_reset_all();
        plat_keys_clear();
        plat_keys_inject_joystick(-1, {});
        input_init();
    }
    void TearDown() override {
        input_exit();
        ku_test_reset_all();
    }
    static void key(int code, bool down) {
        PlatKeyEvent e;
        e.kind = down ? PlatKeyKind::KeyDown : PlatKeyKind::KeyUp;
        e.code = code;
        plat_keys_inject(e);
    }
    static void special(int code, bool down) {
        PlatKeyEvent e;
        e.kind = down ? PlatKeyKind::SpecialDown : PlatKeyKind::SpecialUp;
        e.code = code;
        plat_keys_inject(e);
    }
    static void frame() {
        input_device_step();
        input_update();
    }
};

TEST_F(Input, KeyEdgesAndRepeatsFromInjectedEvents) {
    special(kSpecialDown, true);
    frame();
    const PadState& p = input_sys_pad();
    EXPECT_EQ(p.held & 0x10, 0x10u);
    EXPECT_EQ(p.pressed & 0x10, 0x10u);
    EXPECT_EQ(p.repeat & 0x10, 0x10u) << "a press fires at once";
    EXPECT_EQ(input_state().repeat, 0x1000000u);
    EXPECT_EQ(key_bitmap()[kKeyDown], 1);
    // Held: no new press; the next repeat after the delay, then every interval.
    const InputSettings& s = input_settings();
    int fired_at[4] = {};
    int fired = 0;
    for (int f = 1; f <= s.repeat_delay + 3 * s.repeat_interval && fired < 4; ++f) {
        frame();
        EXPECT_EQ(p.pressed & 0x10, 0u);
        if (p.repeat & 0x10) fired_at[fired++] = f;
    }
    ASSERT_GE(fired, 3);
    EXPECT_EQ(fired_at[0], s.repeat_delay);
    EXPECT_EQ(fired_at[1] - fired_at[0], s.repeat_interval);
    EXPECT_EQ(fired_at[2] - fired_at[1], s.repeat_interval);
    special(kSpecialDown, false);
    frame();
    EXPECT_EQ(p.held & 0x10, 0u);
    EXPECT_EQ(p.released & 0x10, 0x10u);
    EXPECT_EQ(p.repeat & 0x10, 0u);
    frame();
    EXPECT_EQ(p.released & 0x10, 0u);
}

TEST_F(Input, TapAndDoublePress) {
    // Enter pressed twice quickly: a tap each time and a double press on the second.
    key(13, true);
    frame();
    key(13, false);
    frame();
    EXPECT_EQ(input_sys_pad().tap & 0x100, 0x100u);
    frame();
    key(13, true);
    frame();
    EXPECT_EQ(input_sys_pad().double_tap & 0x100, 0x100u);
    EXPECT_EQ(input_switch_words()[1] & 0x100, 0x100u) << "pressed word of the combined record";
    EXPECT_EQ(input_switch_words()[4] & 0x100, 0x100u) << "double-tap word";
    key(13, false);
    // A long hold is no tap.
    key(' ', true);
    for (int i = 0; i < 40; ++i) frame();
    key(' ', false);
    frame();
    EXPECT_EQ(input_sys_pad().tap & 0x400, 0u);
}

TEST_F(Input, KeyboardRecordTypedCharactersAndStuckShift) {
    PlatKeyEvent e;
    e.kind = PlatKeyKind::KeyDown;
    e.code = 'Q';
    e.modifiers = 1;
    plat_keys_inject(e);
    frame();
    KeyboardRecord& kb = input_keyboard();
    EXPECT_EQ(kb.typed, 'Q');
    EXPECT_EQ(kb.modifiers, 1);
    EXPECT_EQ(key_bitmap()[256], 1) << "the byte after the bitmap carries the modifiers";
    EXPECT_EQ(key_bitmap()[int('q')], 1);
    EXPECT_TRUE(kb.pressed['q' >> 3] & (1 << ('q' & 7)));
    frame();
    EXPECT_EQ(kb.typed, 0) << "typed only in its frame";
    // Shift let go first: the lower-case release still clears the key.
    e.kind = PlatKeyKind::KeyUp;
    e.code = 'q';
    e.modifiers = 0;
    plat_keys_inject(e);
    frame();
    EXPECT_EQ(key_bitmap()[int('q')], 0);
    EXPECT_EQ(input_sys_pad().held & 0x4000, 0u) << "L1 released with it";
    // Function keys: F1..F12 at 129..140; F9 is the capture trigger.
    special(9, true);
    frame();
    EXPECT_EQ(key_bitmap()[137], 1);
    EXPECT_EQ(debug_key_state().trigger & kDbgCapture, kDbgCapture);
    frame();
    EXPECT_EQ(debug_key_state().trigger, 0u);
    EXPECT_EQ(debug_key_state().hold & kDbgCapture, kDbgCapture);
    special(9, false);
    special(500, true);   // out of range: no key
    frame();
    EXPECT_EQ(input_key_index_special(500), -1);
    // Keyboard control disabled: keys do nothing.
    kb.mode = 1;
    key('1', true);
    frame();
    EXPECT_EQ(input_sys_pad().held & 1, 0u);
    kb.mode = 0;
}

TEST_F(Input, CabinetSwitchesSticksAndCoins) {
    KuSysBackup bk;
    ku_sysdata_default_backup(&bk);
    ASSERT_EQ(kuCreditInit(&bk.credit, bk.bookkeeping, bk.counters, 24, 9, 1), KU_OK);
    key('5', true);   // coin chute 1
    key('j', true);   // JUMP
    key('z', true);   // A
    key('9', true);   // TEST
    key('w', true);   // stick forward
    frame();
    EXPECT_EQ(input_event_word() & 1, 1u) << "coin flag";
    EXPECT_EQ(input_current_credits(), 1);
    EXPECT_EQ(input_credit_costs()[1], 1);
    frame();
    EXPECT_EQ(input_event_word() & 1, 0u) << "cleared at the next input step";
    const InputBanks& b = input_banks();
    EXPECT_EQ(b.second[0].sw & 0x100, 0x100u);
    EXPECT_EQ(b.third[0].sw & 0x100, 0x100u);
    EXPECT_EQ(input_left_pad().held & 0x4, 0x4u) << "TEST on the left control";
    EXPECT_EQ(sys_switch_word(), 1);
    EXPECT_EQ(board_push_switches().held, 1u);
    EXPECT_EQ(board_switches() & 3, 1u);
    EXPECT_FLOAT_EQ(b.second[0].axis[1], 1.0f);
    EXPECT_EQ(input_sys_pad().axis[1], 0xFFFF);
    key('w', false);
    key('9', false);
    frame();
    EXPECT_FLOAT_EQ(b.second[0].axis[1], 0.0f);
    EXPECT_EQ(board_push_switches().held, 0u);
    // A joystick feeds the same panel.
    PlatJoyState j;
    j.present = true;
    j.buttons = 1u << 7;   // START
    j.axes[0] = 30000;     // right
    plat_keys_inject_joystick(0, j);
    frame();
    EXPECT_EQ(input_sys_pad().held & 0x41, 0x41u);
    EXPECT_GT(b.combined[0].axis[0], 0.5f);
    plat_keys_inject_joystick(-1, {});
}

TEST_F(Input, MousePointerTouchAndDoubleClick) {
    input_set_mouse_reference(100, 100);
    input_mouse_motion(356, 36);
    EXPECT_FLOAT_EQ(input_keyboard().mouse_fx, 1.0f);
    EXPECT_FLOAT_EQ(input_keyboard().mouse_fy, -0.5f);
    input_mouse_button(0, 0, 40, 50);
    frame();
    EXPECT_EQ(input_switch_words()[0] & 0x100, 0x100u);
    EXPECT_EQ(input_banks().pointer.raw[0], 40);
    EXPECT_EQ(input_touch().word & 0x600, 0x600u) << "touching and began";
    EXPECT_TRUE(input_state().touch.touching);
    input_mouse_button(0, 1, 40, 50);
    frame();
    EXPECT_EQ(input_touch().word, 0x800u);
    input_mouse_button(0, 0, 40, 50);
    frame();
    EXPECT_EQ(input_keyboard().mouse_double & 1, 1);
    input_mouse_button(7, 0, 0, 0);   // no such button: ignored
    // A touch record handed in replaces the panel's reading for one frame.
    TouchRecord t{0x200 | 0x400, 300, 200};
    touch_input(&t);
    frame();
    EXPECT_EQ(input_touch().x, 300);
    EXPECT_EQ(input_touch().word, 0x600u);
}

TEST_F(Input, OutputsLampsAndIoBoardStatus) {
    EXPECT_EQ(io_board_status(), 0);
    board_test_inject_jvs_fault(-101);
    EXPECT_EQ(io_board_status(), -101);
    board_test_inject_jvs_fault(0);
    io_output_word() = 0x80 | 0x40;
    EXPECT_EQ(cabinet_output_word(), 0xC0u);
    EXPECT_EQ(input_post_step(), 0);
    EXPECT_EQ(board_jvs_outputs(), 0xC0u);
    EXPECT_EQ(board_led_set(1 | 4), KU_OK);
    EXPECT_EQ(board_led_state(), 3u);
    EXPECT_EQ(board_led_set(2), KU_OK);
    EXPECT_EQ(board_led_state(), 2u);
    input_exit();
    EXPECT_EQ(input_post_step(), KU_ERR_NOT_INIT);
    EXPECT_EQ(board_led_set(1), KU_ERR_NOT_INIT);
    input_init();
}

TEST_F(Input, StickCalibrationDeadZone) {
    StickCalibration c{0x2700, 0x8000, 0xC880, 0x2A00, 0x8000, 0xC640};
    input_apply_stick_calibration(&c);
    EXPECT_FLOAT_EQ(input_stick_convert(0, 0x8000), 0.0f);
    EXPECT_FLOAT_EQ(input_stick_convert(0, 0x2700 + 2080), -1.0f);
    EXPECT_FLOAT_EQ(input_stick_convert(0, 0x2700), -1.0f) << "beyond the dead zone clamps";
    EXPECT_FLOAT_EQ(input_stick_convert(0, 0xC880 - 2080), 1.0f);
    EXPECT_NEAR(input_stick_convert(1, 0x8000 + (0xC640 - 2080 - 0x8000) / 2), 0.5f, 0.001f);
    StickCalibration bad{0x9000, 0x8000, 0x7000, 0, 0x8000, 0xFFFF};
    input_apply_stick_calibration(&bad);
    EXPECT_FLOAT_EQ(input_stick_convert(0, 0x2700 + 2080), -1.0f) << "a reversed calibration is not taken";
}

TEST(PadState, CommandButtonsMapToPadBits) {
    const std::pair<int, int> rows[] = {{0, 0},   {1, 2},   {2, 1},   {3, 3},   {5, 5},   {6, 4},   {7, 7},
                                        {8, 6},   {9, 8},   {10, 9},  {16, 15}, {17, 16}, {19, 18}, {20, 19},
                                        {21, 20}, {25, 25}, {26, 24}, {27, 27}, {28, 26}};
    for (const auto& r : rows) EXPECT_EQ(pad_bits_from_command(1u << r.first), 1u << r.second) << r.first;
    for (int dropped : {4, 22, 23, 24, 29, 30, 31}) EXPECT_EQ(pad_bits_from_command(1u << dropped), 0u) << dropped;
    // Several buttons at once map as each alone.
    for (uint32_t in : {0xFFFFFFFFu, 0x80000001u, 0x0E400012u, 0u}) {
        uint32_t each = 0;
        for (int b = 0; b < 32; ++b)
            if (in & (1u << b)) each |= pad_bits_from_command(1u << b);
        EXPECT_EQ(pad_bits_from_command(in), each) << std::hex << in;
    }
    PadState pad{};
    BotCommand cmd{};
    cmd.buttons = 1u << 1;
    cmd.axis[2] = -5;
    cmd.value[0] = 0.25f;
    pad_state_from_command(&pad, &cmd);
    EXPECT_EQ(pad.held, 1u << 2);
    EXPECT_EQ(pad.pressed, 1u << 2);
    EXPECT_EQ(pad.toggled, 1u << 2);
    EXPECT_EQ(int16_t(pad.axis[2]), -5);
    EXPECT_FLOAT_EQ(pad.value[0], 0.25f);
    pad_state_step(&pad);
    cmd.buttons = 0;
    pad_state_from_command(&pad, &cmd);
    EXPECT_EQ(pad.released, 1u << 2);
    EXPECT_EQ(pad.pressed, 0u);
    EXPECT_EQ(pad.toggled, 1u << 2) << "toggled flips only on presses";
}

// Idle frames between presses: the double-press window keeps counting through them, and a
// button let go and left idle starts its hold and repeat afresh.
TEST(PadState, IdleFramesKeepTheWindowAndClearTheCounters) {
    const InputSettings& s = input_settings();
    auto step = [](PadState& pad, uint32_t held) {
        pad_state_set(&pad, held);
        pad_state_step(&pad);
    };
    for (int idle : {0, 3, int(s.double_window) - 2, int(s.double_window) - 1, int(s.double_window) + 5}) {
        PadState pad{};
        step(pad, 1);
        step(pad, 0);
        for (int i = 0; i < idle; ++i) step(pad, 0);
        step(pad, 1);
        // The press is 2 + idle frames after the first: within the window while the count
        // stays at or under it.
        const bool within = idle + 2 <= int(s.double_window);
        EXPECT_EQ(pad.double_tap & 1u, within ? 1u : 0u) << idle;
        EXPECT_EQ(pad.repeat & 1u, 1u) << idle;
        EXPECT_EQ(pad.hold_count[0], 1) << idle;
    }
    PadState pad{};
    for (int i = 0; i < int(s.repeat_delay) + 10; ++i) step(pad, 1);
    ASSERT_EQ(pad.rep_state[0], 2);
    step(pad, 0);
    EXPECT_EQ(pad.tap & 1u, 1u);
    for (int i = 0; i < 50; ++i) step(pad, 0);
    EXPECT_EQ(pad.tap | pad.repeat | pad.double_tap, 0u);
    EXPECT_EQ(pad.hold_count[0] | pad.rep_state[0] | pad.rep_count[0] | pad.dt_count[0] | pad.dt_state[0], 0);
    step(pad, 1);
    EXPECT_EQ(pad.repeat & 1u, 1u);
    for (int i = 1; i < int(s.repeat_delay); ++i) {
        step(pad, 1);
        EXPECT_EQ(pad.repeat & 1u, 0u) << i;
    }
    step(pad, 1);
    EXPECT_EQ(pad.repeat & 1u, 1u) << "the first repeat after the delay";
}

// The per-button timing written out in full, every button every step: what the stepping
// of a pad must keep while it passes over resting buttons.
void step_every_button(PadState* pad) {
    const InputSettings& s = input_settings();
    pad->repeat = pad->tap = pad->double_tap = 0;
    for (int b = 0; b < 32; ++b) {
        const uint32_t m = 1u << b;
        const bool held = pad->held & m;
        if (held) {
            if (pad->hold_count[b] < 0xFFFF) ++pad->hold_count[b];
        } else {
            if ((pad->released & m) && pad->hold_count[b] <= s.tap_max) pad->tap |= m;
            pad->hold_count[b] = 0;
        }
        if (pad->dt_state[b] == 1) {
            if (++pad->dt_count[b] > s.double_window) pad->dt_state[b] = 0;
            else if (pad->pressed & m) pad->double_tap |= m, pad->dt_state[b] = 0;
        } else {
            pad->dt_count[b] = 0;
            if (pad->pressed & m) pad->dt_state[b] = 1;
        }
        if (!held) {
            pad->rep_state[b] = pad->rep_count[b] = 0;
        } else if (pad->rep_state[b] == 0) {
            pad->rep_state[b] = 1, pad->rep_count[b] = 0, pad->repeat |= m;
        } else {
            if (pad->rep_count[b] < 0xFF) ++pad->rep_count[b];
            if (pad->rep_count[b] >= (pad->rep_state[b] == 1 ? s.repeat_delay : s.repeat_interval))
                pad->repeat |= m, pad->rep_state[b] = 2, pad->rep_count[b] = 0;
        }
    }
}

TEST(PadState, SteppingPassesOverRestingButtonsWithTheSameRecord) {
    // Seeded walks of held bits over a few buttons (taps, holds past the repeat delay,
    // double presses, rests), with now and then two sets between steps, a pad copied
    // with counters left from elsewhere, or one at rest with a double-press window open.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    for (int run = 0; run < 40; ++run) {
        PadState a{};
        if (run % 4 == 1) {
            for (int b = 0; b < 32; b += 3) a.hold_count[b] = uint16_t(next() % 40), a.rep_count[b] = uint8_t(next() % 30);
            a.rep_state[7] = 2, a.dt_count[9] = 3, a.dt_state[30] = 2;
        } else if (run % 4 == 2) {
            a.dt_state[5] = 1, a.dt_count[5] = 14, a.dt_state[12] = 1;   // a window open from its first frame
        } else if (run % 4 == 3) {
            a.dt_state[20] = 1;   // nothing else set: the pad is not at rest
        }
        PadState b = a;
        const uint32_t buttons = 0x80000013u | (1u << (run % 31));
        uint32_t held = 0;
        for (int step = 0; step < 400; ++step) {
            const uint32_t r = next();
            if (r % 5 == 0) held = uint32_t(next()) * 2654435761u & buttons;
            else if (r % 7 == 0) held = 0;
            const int sets = r % 23 == 0 ? 2 : 1;
            for (int k = 0; k < sets; ++k) {
                const uint32_t h = k + 1 < sets ? held ^ buttons : held;
                pad_state_set(&a, h);
                pad_state_set(&b, h);
            }
            pad_state_step(&a);
            step_every_button(&b);
            ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "run " << run << " step " << step;
        }
    }
}

}  // namespace
