// INPUT TEST ("TINP") and OUTPUT TEST ("TOUT").
#include <cstring>
#include <type_traits>

#include "base/heap.h"
#include "base/task.h"
#include "input/input.h"
#include "render/screen.h"
#include "ui2d/txt.h"
#include "testmenu/testmenu.h"
#include "testmenu/testmenu_imports.h"
#include "testmenu/tm_frame.h"
#include "testmenu/tm_pages.h"

namespace {

// ---- INPUT TEST ----

struct InputWork {
    // Position and opacity of the "x" marker that follows the right grip; an alpha near 0 also
    // means that the next update puts it back in the centre.
    float x, y, alpha;
    // Frames left at full opacity before the fade starts.
    int32_t hold;
    // The text size is used for drawing, while width and height are used for centring the marker
    // and keeping it on the screen.
    float size, width, height;
};
// The init function clears the struct with memset, which is valid only while it stays trivially
// copyable.
static_assert(std::is_trivially_copyable_v<InputWork>);

void input_test_init(void* p) {
    InputWork* w = static_cast<InputWork*>(p);
    std::memset(w, 0, sizeof *w);
    w->size = 12;
    w->width = 8;
    w->height = 12;
}

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// A grip channel as the page reads it: its displacement from the centre 0x8000 that every
// pad axis of the input layer rests at, so a grip at rest reads 0 and keeps the marker still.
int grip(uint16_t raw) { return int(raw) - 0x8000; }

void input_test_update(void* p) {
    InputWork* w = static_cast<InputWork*>(p);
    const float sw = screen_width(), sh = screen_height();
    // Checked before the grip is read, so a faded marker starts its next movement from the centre.
    // The zeroed work block makes the first update take this path too. On a 1280 wide screen x
    // becomes 640 - 4 = 636.
    if (w->alpha < 1e-5f) {
        w->x = sw * 0.5f - w->width * 0.5f;
        w->y = sh * 0.5f - w->height * 0.5f;
    }
    const PadState& r = tm_right_pad();
    if (grip(r.axis[6]) != 0 || grip(r.axis[7]) != 0) {
        // The grip acts as a speed: a value of 0.5 moves the marker 30 units per frame. Y is
        // subtracted because screen rows grow downwards, and the clamp keeps the whole marker
        // inside the screen.
        w->x = clampf(w->x + r.value[6] * 60.f, 0.f, sw - 1 - w->width);
        w->y = clampf(w->y - r.value[7] * 60.f, 0.f, sh - 1 - w->height);
        w->alpha = 1;
        // Movement restarts a three second hold, followed by a two second fade. At 60 frames per
        // second that is 180 frames, then steps of 1/120.
        w->hold = int(tm_frame_rate() * 3);
    } else if (w->hold > 0) {
        --w->hold;
    } else {
        const int fade = int(tm_frame_rate() * 2);
        // A frame count of 0 would divide by zero, so the marker then disappears in one step.
        w->alpha -= fade > 0 ? 1.f / float(fade) : 1.f;
        if (w->alpha < 0) w->alpha = 0;
    }
    // A single TEST or SERVICE press must not close this page, since both buttons are themselves
    // shown on it; hence the combination.
    if (test_input_exit_combination()) close_current_task();
}

void input_test_draw(void* p) {
    InputWork* w = static_cast<InputWork*>(p);
    const PadState& r = tm_right_pad();
    const PadState& l = tm_left_pad();
    const PadState& s = tm_sys_pad();
    test_text_reset();
    test_draw_title("INPUT TEST");
    test_text_block_origin(10, 0, 26);
    tm_set_tab(26);
    tm_printf("R GRIP X                     \r%2d\n\n", grip(r.axis[6]));
    // Negated like the marker's movement, so the number and the marker agree on which way is up.
    tm_printf("R GRIP Y                     \r%2d\n\n", -grip(r.axis[7]));
    tm_printf("A BUTTON                     \r%3s\n\n", test_on_off_text(r.held & 0x100));
    tm_printf("B BUTTON                     \r%3s\n\n", test_on_off_text(r.held & 0x200));
    tm_printf("C BUTTON                     \r%3s\n\n", test_on_off_text(r.held & 0x400));
    tm_printf("MOVE STICK X                 \r%02xH\n\n", unsigned(s.axis[0] >> 8) & 0xFF);
    // The axis is negated in 16 bits before its high byte is shown: the centre 0x8000 stays 80H,
    // and 0x0100 becomes 0xFF00, shown as FFH.
    tm_printf("MOVE STICK Y                 \r%02xH\n\n", unsigned(uint16_t(-int(s.axis[1])) >> 8) & 0xFF);
    tm_printf("JUMP BUTTON                  \r%3s\n\n", test_on_off_text(l.held & 0x100));
    tm_printf("DASH BUTTON                  \r%3s\n\n", test_on_off_text(l.held & 0x200));
    tm_printf("ACTION BUTTON                \r%3s\n\n", test_on_off_text(l.held & 0x400));
    const TestmenuImports& links = testmenu_imports();
    // Cabinets without a touch panel get no such row, and the rows below move up.
    if (links.touch_present()) {
        TestMenuTouch t{};
        const bool touching = links.touch_state(&t) && t.touching;
        tm_printf("TOUCH PANEL                  \r%3s\n\n", test_on_off_text(touching));
    }
    tm_printf("CARD IN                      \r%3s\n\n", test_on_off_text(l.held & 0x8000));
    tm_printf("SERVICE BUTTON               \r%3s\n\n", test_on_off_text(tm_service_held()));
    tm_printf("TEST BUTTON                  \r%3s\n\n", test_on_off_text(tm_test_held()));
    tm_set_tab(0);
    test_draw_footer_text("PRESS TEST AND SERVICE BUTTON TO EXIT");
    txt_set_size(w->size, w->size);
    txt_locate(w->x, w->y);
    txt_set_color(0xffffffffu);
    txt_set_alpha(w->alpha);
    tm_printf("x");
    // The marker may be faded or invisible, so full opacity is restored for whatever prints next.
    txt_set_alpha(1);
}

// ---- OUTPUT TEST ----

const TestMenuRow kOutputRows[] = {
    {0, 2, "COIN LOCKOUT"},     {0, 2, "CARD LOCK"},        {0, 2, "L GRIP LAMP R"},
    {0, 2, "L GRIP LAMP G"},    {0, 2, "L GRIP LAMP B"},    {0, 2, "L CABINET LAMP R"},
    {0, 2, "L CABINET LAMP G"}, {0, 2, "L CABINET LAMP B"}, {0, 2, "R CABINET LAMP R"},
    {0, 2, "R CABINET LAMP G"}, {0, 2, "R CABINET LAMP B"}, {0, 2, "EXIT"},
    {0, 0, nullptr},
};
// Indexed by row: entry i is the output bit of kOutputRows[i]. Rows and bits must be reordered
// together, and EXIT has no entry.
const uint32_t kOutputBits[11] = {0x80, 0x40, 0x08, 0x20, 0x04, 0x200, 0x100, 0x400, 0x800, 0x1000, 0x2000};
// Index of the EXIT row and also the number of switchable outputs, so it bounds the loops over
// kOutputBits.
constexpr int O_EXIT = 11;

struct OutputWork {
    uint32_t bits;
    TestMenuState list;
    uint8_t toggles[12];
};
static_assert(std::is_trivially_copyable_v<OutputWork>);

void output_test_init(void* p) {
    OutputWork* w = static_cast<OutputWork*>(p);
    std::memset(w, 0, sizeof *w);
    // The cursor starts on EXIT, so a decide carried over from the menu cannot switch an output
    // on.
    tm_list_setup(&w->list, kOutputRows, 12, O_EXIT, 10, 26);
}

void output_test_update(void* p) {
    OutputWork* w = static_cast<OutputWork*>(p);
    test_menu_move_cursor(&w->list, test_input_direction());
    if (test_input_decide()) {
        if (w->list.cursor == O_EXIT) {
            // Cleared before the word is built below, so the closing frame itself writes 0 and no
            // lamp or lock stays on after EXIT.
            std::memset(w->toggles, 0, sizeof w->toggles);
            close_current_task();
        } else if (w->list.cursor >= 0 && w->list.cursor < O_EXIT) {
            w->toggles[w->list.cursor] ^= 1;
        }
    }
    // The word is rebuilt from the toggles on each update: COIN LOCKOUT and L GRIP LAMP R together
    // give 0x80 | 0x08 = 0x88.
    uint32_t bits = 0;
    for (int i = 0; i < O_EXIT; ++i)
        if (w->toggles[i]) bits |= kOutputBits[i];
    w->bits = bits;
    io_output_word() = bits;
}

void output_test_draw(void* p) {
    OutputWork* w = static_cast<OutputWork*>(p);
    test_text_reset();
    test_draw_title("OUTPUT TEST");
    test_draw_footer_select();
    w->list.rows = kOutputRows;
    w->list.first_row = 10;
    w->list.width = 26;
    test_menu_draw_items(&w->list);
    test_menu_draw_cursor(&w->list);
    for (int i = 0; i < O_EXIT; ++i) {
        if (w->list.hidden[i]) continue;
        test_menu_locate_value(&w->list, i);
        // Shows the word last sent to the outputs rather than the toggles, so the text matches
        // what update wrote.
        tm_printf("%s\n", (w->bits & kOutputBits[i]) ? "ON" : "OFF");
    }
}

void output_test_exit(void* p) { dbg_screen_wake_parent(p); }

}  // namespace

TaskInfo* input_test_open() {
    return tm_open_page(make_tag('T', 'I', 'N', 'P'), sizeof(InputWork), input_test_init, input_test_update,
                        dbg_screen_wake_parent, input_test_draw);
}
TaskInfo* output_test_open() {
    return tm_open_page(make_tag('T', 'O', 'U', 'T'), sizeof(OutputWork), output_test_init, output_test_update,
                        output_test_exit, output_test_draw);
}
