// The debug mode menu and the shared pieces of the debug test screens.
#include "testmenu/dbg_menu.h"

#include "ui2d/debug_console.h"
#include "base/heap.h"
#include "base/task.h"
#include "base/task_open.h"
#include "input/input.h"
#include "render/render_core.h"
#include "testmenu/cardtest.h"
#include "testmenu/tm_frame.h"

// Shows the debug menu, opens the chosen test screen as a child task, and supplies the exit check
// and the opening logic that the screens share. Opening a screen puts its active parent to sleep,
// and the screen's exit callback wakes it again, so the menu rests while a screen runs. Rows are
// matched to openers by position, with the final row reserved for leaving the menu.
const char* const debug_menu_rows[DEBUG_MENU_ROWS] = {
    "OBJ TEST", "SPR TEST", "AVT TEST", "OSO TEST", "EFC TEST", "FLD TEST", "MOT TEST",
    "ASV TEST", "COL TEST", "SND TEST", "MOV TEST", "CAD TEST", "STG TEST", "FNT TEST",
    "MSG TEST", "EMB TEST", "HMP TEST", "NET TEST", "USR TEST", "EXIT",
};

namespace {

// Serves as both the task id and the unique id, which is why menu_task can look up by one and
// confirm with the other.
constexpr int kMenuId = 82;

struct MenuWork {
    int32_t cursor;
};

// The keys are packed eight to a byte: key 134 is bit 6 of byte 16.
bool key_pressed(const KeyboardRecord& k, int key) { return (k.pressed[key >> 3] >> (key & 7)) & 1; }

// A task that is closing no longer counts, even while its active flag is still set.
bool live(const TaskInfo* t) { return t && (t->flags & TASK_ACTIVE) && !(t->flags & TASK_CLOSING); }

TaskInfo* menu_task() {
    TaskInfo* t = find_task(kMenuId);
    return t && t->uid == kMenuId ? t : nullptr;
}

// Only the debug build opens the menu (QVD_DEBUG_SCREENS); the release build keeps its steps.
[[maybe_unused]] void menu_init(void* w) {
    static_cast<MenuWork*>(w)->cursor = 0;
    // Writes to the shared display settings, a mid grey of about 0.498 per channel, and does not
    // put the former colour back when the menu closes.
    game_display.clear_color[0] = game_display.clear_color[1] = game_display.clear_color[2] = 127.f / 255.f;
    game_display.clear_color[3] = 0.f;
}

using Opener = TaskInfo* (*)();
// Must keep the order of debug_menu_rows, since the cursor indexes both. The table is one shorter
// because the EXIT row has no opener.
const Opener kOpeners[DEBUG_MENU_ROWS - 1] = {
    obj_test_open, spr_test_open, avt_test_open, oso_test_open, efc_test_open, fld_test_open, mot_test_open,
    asv_test_open, col_test_open, snd_test_open, mov_test_open, cardtest_open, stg_test_open, fnt_test_open,
    msg_test_open, emb_test_open, hmp_test_open, net_test_open, usr_test_open,
};

[[maybe_unused]] void menu_update(void* w) {
    MenuWork* m = static_cast<MenuWork*>(w);
    TaskInfo* self = task_current();
    // Input is ignored while a child screen is live, so presses meant for it do not move the menu
    // as well.
    if (self && live(self->first_child)) return;  // a screen runs
    const PadState& pad = tm_sys_pad();
    if (pad.repeat & 0x20) --m->cursor;
    if (pad.repeat & 0x10) ++m->cursor;
    if (m->cursor < 0) m->cursor = 0;
    if (m->cursor > DEBUG_MENU_ROWS - 1) m->cursor = DEBUG_MENU_ROWS - 1;
    if (dbg_exit_pressed()) {
        // Leaves the cursor on EXIT, the same place as when the menu is closed by choosing that
        // row.
        m->cursor = DEBUG_MENU_ROWS - 1;
        close_current_task();
        return;
    }
    if (!(pad.pressed & 0x100)) return;
    // The EXIT row has to be handled before the table is used, as its index lies one past the last
    // opener.
    if (m->cursor == DEBUG_MENU_ROWS - 1) close_current_task();
    else kOpeners[m->cursor]();
}

[[maybe_unused]] void menu_draw(void* w) {
    const MenuWork* m = static_cast<MenuWork*>(w);
    con_locate_cell(3, 3);
    con_printf("[ DEBUG MODE MENU ]\n");
    con_locate_cell(3, 5);
    for (int i = 0; i < DEBUG_MENU_ROWS; ++i) con_printf("%s%s\n", i == m->cursor ? "> " : "  ", debug_menu_rows[i]);
}

// A screen with nothing to show: it waits for the exit request.
TaskInfo* bare(int32_t uid, int priority, int work_size = 0) {
    // The false selects the mode that refuses a second copy, so opening a bare screen that is
    // already live returns null.
    return dbg_screen_open({uid, priority, false, work_size, nullptr, dbg_screen_update_exit, dbg_screen_wake_parent,
                            nullptr});
}

}  // namespace

bool debug_menu_built() { return QVD_DEBUG_SCREENS != 0; }

void debug_menu_open() {
#if QVD_DEBUG_SCREENS
    TaskInfo* t = open_task(sizeof(MenuWork), kMenuId, kMenuId, 6);
    // The callbacks are set only on a task that was really opened and is active.
    if (t && (t->flags & TASK_ACTIVE)) {
        t->init = menu_init;
        t->update = menu_update;
        t->exit = nullptr;
        t->draw = menu_draw;
    }
#endif
}

bool debug_menu_is_open() {
    const TaskInfo* t = menu_task();
    // A menu still waiting for its init also counts as open, so polling right after
    // debug_menu_open does not report it closed.
    return t && (t->flags & (TASK_ACTIVE | TASK_INIT_PENDING)) && !(t->flags & TASK_CLOSING);
}

int debug_menu_cursor() {
    TaskInfo* t = menu_task();
    return t && t->work ? static_cast<MenuWork*>(t->work)->cursor : -1;
}

bool dbg_exit_pressed() {
    const PadState& dbg = input_dbg_pad();
    if ((dbg.pressed & 0x1) && ((dbg.held & 0x8) || (input_sys_pad2().held & 0x1))) return true;
    const KeyboardRecord& k = input_keyboard();
    return key_pressed(k, 134) && (k.modifiers & 0x1);
}

void dbg_screen_exit(void* work) {
    close_current_child_tasks();
    dbg_screen_wake_parent(work);
}

void dbg_screen_update_exit(void*) {
    if (dbg_exit_pressed()) close_current_task();
}

// Opens a screen under the current task and returns null if it is refused or cannot be opened.
// Without reopen, a live task with the same unique id blocks it; one that is already closing does
// not.
TaskInfo* dbg_screen_open(const DbgScreenSpec& s) {
    if (!s.reopen) {
        for (TaskInfo* t = task_head(); t; t = t->next)
            if (t->uid == s.uid) {
                if (live(t)) return nullptr;
                break;
            }
    }
    TaskInfo* t = open_task_with(s.work_size, TASK_TID_TAGGED, s.uid, s.priority, {s.init, s.update, s.exit, s.draw});
    if (!t) return nullptr;
    if (t->parent && (t->parent->flags & TASK_ACTIVE)) {
        // The count is the largest possible, so the parent in effect sleeps until the screen's
        // exit callback wakes it. A screen whose exit skips dbg_screen_wake_parent would leave the
        // menu asleep.
        t->parent->sleep_count = 0xFFFFFFFFu;
        t->parent->flags |= TASK_SLEEPING;
    }
    if (s.reopen) {
        // Delays the new screen by one frame, as reopen may be replacing a screen with the same
        // id.
        t->sleep_count = 1;
        t->flags |= TASK_SLEEPING;
    }
    return t;
}

// Screens without behaviour of their own.
TaskInfo* obj_test_open() { return bare(int32_t(make_tag("OBJT")), 6); }
TaskInfo* spr_test_open() { return bare(int32_t(make_tag("SPRT")), 6); }
// Uses a plain number as its unique id, which must differ from the menu's 82 and from the other
// screens.
TaskInfo* oso_test_open() { return bare(84, 4); }
TaskInfo* efc_test_open() { return bare(85, 4); }
TaskInfo* fld_test_open() { return bare(int32_t(make_tag("FLDT")), 6); }
TaskInfo* mot_test_open() { return bare(int32_t(make_tag("MOTT")), 6); }
TaskInfo* asv_test_open() { return bare(int32_t(make_tag("ASVT")), 6); }
TaskInfo* stg_test_open() { return bare(int32_t(make_tag("STGT")), 6); }
TaskInfo* hmp_test_open() { return bare(int32_t(make_tag("HMPT")), 6, 0); }


