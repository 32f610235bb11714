// Lists, input conventions, text helpers and the page protocol of the test menu.
#include "testmenu/tm_frame.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/task.h"
#include "core/frametiming.h"
#include "input/input.h"
#include "render/screen.h"
#include "ui2d/txt.h"

namespace {

constexpr uint32_t kColour = 0xffe0e0e0u;
constexpr uint32_t kDimmed = 0xff707070u;

const TmInputTable* g_input = nullptr;
std::string* g_capture = nullptr;
float g_ox = 0, g_oy = 0;   // the block origin of the last list drawn

float cw() { return txt_get_char_width(); }
float ch() { return txt_get_char_height(); }

// Rows past TM_MAX_ITEMS have no flags and can never be selected.
bool selectable(const TestMenuState* m, int i) {
    return i >= 0 && i < TM_MAX_ITEMS && !m->hidden[i] && !m->unselectable[i] && !m->dimmed[i];
}

// Rows of the list above row i that take space (hidden rows take none).
int rows_before(const TestMenuState* m, int i) {
    int rows = 0;
    // Uses the same rule as test_menu_draw_items, so the cursor and values line up with their
    // rows: with row 0 hidden and an advance of 2, row 2 sits 2 rows down.
    for (int k = 0; k < i && m->rows && m->rows[k].text; ++k)
        if (!(k < TM_MAX_ITEMS && m->hidden[k])) rows += m->rows[k].advance;
    return rows;
}

// Sets g_ox and g_oy, so it must run before any position in the list is worked out.
void origin_of(const TestMenuState* m) { test_text_block_origin(m->first_row, m->column, m->width); }

}  // namespace

// Clears all the row flags, so rows are hidden or dimmed after this call. The row table is kept by
// pointer and must outlive the list; `count` is held to 0..TM_MAX_ITEMS.
void tm_list_setup(TestMenuState* m, const TestMenuRow* rows, int count, int cursor, int first_row, int width) {
    std::memset(m, 0, sizeof *m);
    m->rows = rows;
    m->count = count < 0 ? 0 : (count > TM_MAX_ITEMS ? TM_MAX_ITEMS : count);
    m->cursor = cursor;
    m->first_row = int16_t(first_row);
    m->width = width;
}

void test_menu_draw_items(const TestMenuState* m) {
    if (!m || !m->rows) return;
    origin_of(m);
    int rows = 0;
    // Runs to the row with a null text, not to `count`, so the table must end with one.
    for (int i = 0; m->rows[i].text; ++i) {
        if (i < TM_MAX_ITEMS && m->hidden[i]) continue;
        txt_locate(g_ox + m->rows[i].column * cw(), g_oy + rows * ch());
        const bool dim = i < TM_MAX_ITEMS && m->dimmed[i];
        if (dim) txt_set_color(kDimmed);
        tm_printf("%s", m->rows[i].text);
        if (dim) txt_set_color(kColour);
        rows += m->rows[i].advance;
    }
}

void test_menu_draw_cursor(const TestMenuState* m) {
    if (!m || !m->rows || m->cursor < 0 || m->cursor >= m->count) return;
    origin_of(m);
    // Three characters left of the block, on the line the selected row was drawn on.
    txt_locate(g_ox - 3 * cw(), g_oy + rows_before(m, m->cursor) * ch());
    tm_printf("->");
}

// Moves over `step` selectable rows, wrapping at both ends; skipped rows do not use up the step.
// With 4 rows, 0 and 3 hidden, a step of +1 from row 2 passes 3 and 0 and stops on 1. The loop
// makes at most `count` moves, so a list with nothing selectable ends with the cursor where it
// was.
int test_menu_move_cursor(TestMenuState* m, int step) {
    if (!m || step == 0) return m ? m->cursor : 0;
    const int dir = step > 0 ? 1 : -1;
    int left = step > 0 ? step : -step;
    int c = m->cursor;
    for (int moves = 0; moves < m->count && left > 0; ++moves) {
        c += dir;
        if (c >= m->count) c = 0;
        if (c < 0) c = m->count > 0 ? m->count - 1 : 0;
        if (selectable(m, c)) {
            --left;
            m->cursor = c;
        }
    }
    return m->cursor;
}

// Places the text position 24 characters into the block on the given row, ready for the caller to
// print a value.
void test_menu_locate_value(const TestMenuState* m, int row) {
    if (!m) return;
    origin_of(m);
    txt_locate(g_ox + 24 * cw(), g_oy + rows_before(m, row) * ch());
}

// ---- input ----

void tm_set_input(const TmInputTable* table) { g_input = table; }
// Each device falls back on its own, so a table may replace just some of them.
const PadState& tm_sys_pad() { return g_input && g_input->sys ? *g_input->sys : input_sys_pad(); }
const PadState& tm_right_pad() { return g_input && g_input->right ? *g_input->right : input_right_pad(); }
const PadState& tm_left_pad() { return g_input && g_input->left ? *g_input->left : input_left_pad(); }
const PushSwitches& tm_push() { return g_input && g_input->push ? *g_input->push : board_push_switches(); }

// Later tests override earlier ones: if the system pad says -1 and the left pad +1 in the same
// frame, the result is +1. Repeat is read from the system pad alone.
static int direction(bool with_repeat) {
    const PadState& s = tm_sys_pad();
    int d = 0;
    if (s.pressed & 0x20) d = -1;
    else if (s.pressed & 0x10) d = 1;
    if (with_repeat) {
        if (s.repeat & 0x20) d = -1;
        else if (s.repeat & 0x10) d = 1;
    }
    if (tm_right_pad().pressed & 0x400) d = -1;
    if (tm_right_pad().pressed & 0x200) d = 1;
    if (tm_left_pad().pressed & 0x200) d = 1;
    if (s.pressed & 0x2) d = 1;
    if (tm_push().pressed & 0x2) d = 1;
    return d;
}
int test_input_direction() { return direction(true); }
int test_input_menu_direction() { return direction(false); }

// True in the frame of a press on any of the devices; test_input_decide_held below looks at the
// same bits while they are down.
bool test_input_decide() {
    return (tm_sys_pad().pressed & (0x100 | 0x4)) || (tm_right_pad().pressed & 0x100) ||
           (tm_left_pad().pressed & 0x100) || (tm_push().pressed & 0x1);
}
bool test_input_decide_held() {
    return (tm_sys_pad().held & (0x100 | 0x4)) || (tm_right_pad().held & 0x100) || (tm_left_pad().held & 0x100) ||
           (tm_push().held & 0x1);
}
bool tm_service_held() { return (tm_sys_pad().held & 0x2) || (tm_push().held & 0x2); }
bool tm_test_held() { return (tm_sys_pad().held & 0x4) || (tm_push().held & 0x1); }

// Works in either order: one button pressed while the other is held. The right and left pads
// accept only 0x100 pressed while 0x200 is held.
bool test_input_exit_combination() {
    const bool test_pressed = (tm_sys_pad().pressed & 0x4) || (tm_push().pressed & 0x1);
    const bool service_pressed = (tm_sys_pad().pressed & 0x2) || (tm_push().pressed & 0x2);
    return (test_pressed && tm_service_held()) || (service_pressed && tm_test_held()) ||
           ((tm_right_pad().pressed & 0x100) && (tm_right_pad().held & 0x200)) ||
           ((tm_left_pad().pressed & 0x100) && (tm_left_pad().held & 0x200));
}

// A decide press wins over the repeat bits, so it gives +1 even while 0x80 is repeating.
int test_input_value_step() {
    if (test_input_decide()) return 1;
    const uint32_t r = tm_sys_pad().repeat;
    if (r & 0x80) return -1;
    if (r & 0x40) return 1;
    return 0;
}
// One bit of the mask is enough, not all of them.
bool test_input_sys_held(uint32_t bits) { return (tm_sys_pad().held & bits) != 0; }
uint32_t test_input_sys_repeat() { return tm_sys_pad().repeat; }

// ---- text ----

void tm_text_capture(std::string* out) { g_capture = out; }

// Text beyond 511 bytes is cut. A capture string receives the same text that goes to the screen,
// appended, so its owner clears it between uses.
void tm_printf(const char* format, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    if (g_capture) *g_capture += buf;
    txt_print(buf);
}

void tm_set_tab(int characters) { txt_set_tab(float(characters)); }

// Page draws start with this, so size and colour left by earlier text do not carry over.
void test_text_reset() {
    txt_reset(10);
    txt_set_size(12, 12);
    txt_set_color(kColour);
}

void test_text_dim(bool on) { txt_set_color(on ? kDimmed : kColour); }

void test_text_block_origin(int first_row, int column, int width) {
    g_oy = first_row * ch();
    // A positive width centres the block: on a screen 640 wide with characters 12 wide, width 10
    // and column 0 start at 260. With width 0 the column counts from the left edge. The origin is
    // kept for the list functions.
    g_ox = width > 0 ? screen_width() * 0.5f - width * cw() * 0.5f + column * cw() : column * cw();
    txt_locate(g_ox, g_oy);
}

void test_draw_title(const char* text) {
    txt_locate(screen_width() * 0.5f, 4 * ch());
    tm_printf("\x02%s\n", text);
}

// `dx` is an offset in characters from the middle of the screen and `row` a text row; both may be
// fractions.
static void locate_centre(float dx, float row) { txt_locate(screen_width() * 0.5f + dx * cw(), row * ch()); }

void test_draw_centred(const char* text, float dx, float row) {
    locate_centre(dx, row);
    txt_set_flags(TXT_CENTRE);
    tm_printf("%s", text);
    // Centring is switched off again, or the next left-aligned text would be centred too.
    txt_set_flags(0);
}

void test_draw_centred_printf(float dx, float row, const char* format, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    // Passed on as finished text and printed through "%s", so a percent sign in it is not read as
    // a format.
    test_draw_centred(buf, dx, row);
}

// Five text rows above the bottom edge, whatever the screen height.
static void footer_locate() { txt_locate(screen_width() * 0.5f, screen_height() - 5 * ch()); }

void test_draw_footer_text(const char* text) {
    footer_locate();
    txt_set_flags(TXT_CENTRE);
    tm_printf("%s", text);
    txt_set_flags(0);
}
void test_draw_footer_select() {
    footer_locate();
    tm_printf("\x02SELECT WITH SERVICE BUTTON\n\x02  AND PRESS TEST BUTTON   \n");
}
void test_draw_footer_exit() {
    footer_locate();
    tm_printf("\x02PRESS TEST BUTTON TO EXIT\n");
}
void test_draw_footer_continue() {
    footer_locate();
    tm_printf("\x02PRESS TEST BUTTON TO CONTINUE\n");
}
const char* test_on_off_text(bool on) { return on ? "ON" : "OFF"; }

// ---- pages ----

TaskInfo* tm_open_page(uint32_t tag, int work_size, TmFunc init, TmFunc update, TmFunc exit, TmFunc draw) {
    // Taken before the new task is opened; this is the task put to sleep below.
    TaskInfo* parent = task_current();
    TaskInfo* t = open_task(work_size, TASK_TID_TAGGED, int32_t(tag), 6);
    if (!t) return nullptr;
    t->flags |= TASK_SCREEN;
    // Callbacks are set and the parent is paused only for an active task, so a page that failed to
    // open leaves the menu running.
    if (t->flags & TASK_ACTIVE) {
        t->init = init;
        t->update = update;
        t->exit = exit;
        t->draw = draw;
        // The page starts asleep with a count of 1, while its parent gets the highest count and
        // relies on the page's exit callback to wake it.
        t->sleep_count = 1;
        t->flags |= TASK_SLEEPING;
        if (parent) {
            parent->flags |= TASK_SLEEPING;
            parent->sleep_count = 0xFFFFFFFFu;
        }
    }
    return t;
}

// Must run as the page's own exit callback, since it finds the parent through the current task. It
// undoes both the sleep count and the flag set by tm_open_page; without a parent it does nothing.
void dbg_screen_wake_parent(void*) {
    TaskInfo* t = task_current();
    if (!t || !t->parent) return;
    t->parent->sleep_count = 0;
    t->parent->flags &= ~TASK_SLEEPING;
}

// A rate of 0 or less becomes 60, so callers can divide by the result.
float tm_frame_rate() { return nominal_fps > 0 ? nominal_fps : 60.0f; }
// Rounds down: one second at 59.94 frames per second is 59 frames.
int tm_frames(float seconds) { return int(tm_frame_rate() * seconds); }
