// The start-up check screen's step machine and its text lines.
#include "modes/startcheck.h"

#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "core/frametiming.h"
#include "core/genparam.h"
#include "base/heap.h"
#include "core/launch.h"
#include "modes/sysmode.h"
#include "card/defrag_day.h"
#include "core/syssvc.h"
#include "base/task.h"
#include "base/task_open.h"
#include "card/card_services.h"
#include "card/opsetting.h"
#include "hud/overlay_info.h"
#include "ui2d/touch_panel.h"
#include "render/render_core.h"
#include "render/screen.h"
#include "ui2d/txt.h"
#include "render/spr_shapes.h"

namespace {

// While this is null, call() answers through startcheck_default_answer. The steps reach the
// devices and services through call(), so a hook can replace them in one place.
ScHook g_hook = nullptr;
// Set at the end of startup_check_init and cleared by startup_check_exit, so the text and work
// getters see null once the check has gone.
StartupCheckWork* g_work = nullptr;

// Indexed by network item. Item 0 is polled by network_step under its own line, and
// connection_step prints the names from item 1 on.
const char* const kItemNames[5] = {"INITIALIZING", "ARC.HUB AUTH", "ARC.HUB UPLOAD", "ARC.HUB GAME SERVER",
                                   "LOCAL GAME SERVER"};
const char* const kDefragNames[4] = {"SKIP", "OK", "NG", "TIMEOUT"};
const char* const kModeNames[4] = {"SATELLITE", "SERVER", "TITLE SERVER", "LIVE"};
// Resident object sets, loaded in this order and freed in the reverse one.
const int kResidentSets[13] = {46, 556, 1745, 1344, 1345, 1346, 1518, 1568, 1569, 1563, 1562, 1735, 2160};
// The bits that fail the check. Of the three name-resolution bits 0x100 is inside the mask, while
// 0x800 and 0x1000 are not: flags of 0x1800 pass, 0x1900 fails.
constexpr uint32_t kNetFailMask = 0x5F3;

int call(int op, int a = 0, int b = 0) { return g_hook ? g_hook(op, a, b) : startcheck_default_answer(op, a, b); }
// Waits are counted in frames, because startup_check_update takes one off `wait` per call.
int one_second() { return int(nominal_fps); }
int two_seconds() { return int(nominal_fps * 2.0f); }
// Modes 0 and 1 get the card reader and touch panel checks; startup_check_update passes the others
// to device_step as skipped.
bool seat_mode() {
    int m = call(SCQ_STARTUP_MODE);
    return m == 0 || m == 1;
}

void add_line(StartupCheckWork* w, const char* text) {
    TextLineList* l = w->lines;
    if (!l) return;
    // With 24 lines present, rows 2 to 23 move up to 1 to 22 and the count drops to 23, so the new
    // text lands in the last row and the count returns to 24.
    if (l->count >= STARTCHECK_MAX_LINES) {
        // Scroll: the oldest check line goes, the heading stays.
        std::memmove(l->line[1], l->line[2], sizeof(l->line[0]) * (STARTCHECK_MAX_LINES - 2));
        l->count = STARTCHECK_MAX_LINES - 1;
    }
    // Text longer than 63 characters is cut, so a row stays terminated and append and status_at
    // can measure it.
    std::snprintf(l->line[l->count++], STARTCHECK_LINE_LEN, "%s", text);
}

// Continues the last line, which is how "OK" or "NG" ends up behind the text add_line wrote
// earlier. What does not fit in the row is cut.
void append(StartupCheckWork* w, const char* text) {
    TextLineList* l = w->lines;
    if (!l || l->count == 0) return;
    char* s = l->line[l->count - 1];
    size_t n = std::strlen(s);
    std::snprintf(s + n, STARTCHECK_LINE_LEN - n, "%s", text);
}

// Replaces the last line from column col to its end (padding a shorter line).
void status_at(StartupCheckWork* w, int col, const char* text) {
    TextLineList* l = w->lines;
    // The column limit keeps both the padding and the write inside the row. Padding overwrites the
    // old terminator, and the write below puts a new one behind the text.
    if (!l || l->count == 0 || col >= STARTCHECK_LINE_LEN - 1) return;
    char* s = l->line[l->count - 1];
    size_t n = std::strlen(s);
    while (n < size_t(col)) s[n++] = ' ';
    // Ending the row here also removes a longer old status: "OK" written over " 12 sec" leaves
    // nothing of it behind.
    std::snprintf(s + col, STARTCHECK_LINE_LEN - size_t(col), "%s", text);
}

void set_error(int code, bool with_detail, int detail) {
    // An error that is already pending keeps its code and its detail, and the later one is not
    // logged either.
    if (launch_block.error_code != 0) return;
    launch_block.error_code = code;
    if (with_detail) launch_block.error_detail = detail;
    log_print(11, "startup check: error %d\n", code);
}

// Joins the caller's own failure code with the network task's flags, if there is such a task, and
// the three name-resolution bits that 0x1900 lets through.
uint32_t network_flags(uint32_t code) {
    uint32_t f = code;
    if (call(SCQ_NET_TASK)) f |= uint32_t(call(SCQ_NET_FLAGS));
    f |= uint32_t(call(SCQ_NAME_FLAGS)) & 0x1900u;
    return f;
}

// Returns true after it has already set step 9, so the caller must choose its next step only on
// false. The detail is the whole flag word, not just the masked bits: 0x900 fails because of 0x100
// and is reported as 0x900.
bool net_flags_fail(StartupCheckWork* w, uint32_t flags) {
    if (!(flags & kNetFailMask)) return false;
    set_error(20, flags != 0, int(flags));
    w->step = 9;
    return true;
}

// Steps 3 and 4: one device with a ready/failed state.
void device_step(StartupCheckWork* w, bool skip, const char* line, int query, int err, bool detail, int next) {
    // A skipped device goes from 0 straight to 100 and prints no line. A checked one goes through
    // 1, 2 and 3, with a second's wait before the answer is read and another after it is shown.
    switch (w->sub_step) {
    case 0:
        w->sub_step = skip ? 100 : 1;
        break;
    case 1:
        add_line(w, line);
        w->sub_step = 2;
        w->wait = one_second();
        break;
    case 2: {
        if (w->wait > 0) break;
        // A device that is still pending leaves the sub-step alone, so it is asked again on the
        // next frame.
        int st = call(query);
        if (st == SC_DEV_READY) append(w, "OK");
        else if (st == SC_DEV_FAILED) append(w, "NG");
        else break;
        w->sub_step = 3;
        w->wait = one_second();
        break;
    }
    case 3:
        if (w->wait > 0) break;
        [[fallthrough]];
    // Both routes end here and the device is asked once more. The answer decides between `next`
    // and the error step, so a failure reported now counts whatever was printed before.
    case 100:
        w->sub_step = 100;
        w->step = next;
        if (call(query) == SC_DEV_FAILED) {
            set_error(err, detail, 1);
            w->step = 9;
        }
        break;
    default:
        break;
    }
}

// Deferral is switched off while the sets are requested and on again afterwards, and the last call
// finishes what is still pending. All of it happens within one frame. Without the extend image
// nothing is loaded, and extend_step deals with the missing image later.
void preload(StartupCheckWork* w) {
    if (call(SCQ_EXTEND_PRESENT)) {
        call(SC_OBJSET_DEFER, 0);
        for (int set : {19, 20, 23, 24}) call(SC_OBJSET_LOAD, set);
        call(SC_SCENE_COMMON_SETS, 1);
        for (int set : kResidentSets) call(SC_OBJSET_LOAD, set);
        for (int set : {43, 44, 42}) call(SC_OBJSET_LOAD, set);
        call(SC_OBJSET_DEFER, 1);
        call(SC_OBJSET_FINISH);
    }
    w->step = 2;
}

// Runs the storage tool and shows its countdown. The outcome is display only: "NG" and "TIMEOUT"
// set no error, and the check goes on to the card reader.
void storage_step(StartupCheckWork* w) {
    switch (w->sub_step) {
    case 0:
        w->sub_step = 1;
        break;
    case 1:
        add_line(w, "  CHECKING STORAGE ...  ");
        call(SC_DEFRAG_START);
        w->sub_step = 2;
        w->wait = one_second();
        break;
    case 2: {
        if (w->wait > 0) break;
        char t[16];
        std::snprintf(t, sizeof t, "%3d sec", call(SCQ_DEFRAG_REMAIN_S));
        // Column 23 is the last blank of the 24-character line, so the seconds and later the
        // result are written over the same place.
        status_at(w, 23, t);
        if (call(SCQ_DEFRAG_STATE) != 1) {
            int r = call(SCQ_DEFRAG_RESULT);
            // Any state but 1 counts as finished, also a tool that never started. The result is
            // clamped to the four names, so -1 shows "SKIP" and 7 shows "TIMEOUT".
            status_at(w, 23, kDefragNames[r < 0 ? 0 : (r > 3 ? 3 : r)]);
            w->sub_step = 3;
            w->wait = one_second();
        }
        break;
    }
    case 3:
        if (w->wait == 0) w->step = 3;
        break;
    default:
        break;
    }
}

// Waits for network item 0 and turns a failure into a code for the flag test. Even after "OK" the
// step can fail, because sub-step 100 adds the flags of the network task and the name resolution.
void network_step(StartupCheckWork* w) {
    switch (w->sub_step) {
    case 0:
        w->code = 0;
        w->sub_step = 1;
        break;
    case 1:
        add_line(w, "  CHECKING NETWORK ... ");
        w->item = 0;
        w->sub_step = 2;
        w->wait = one_second();
        break;
    case 2: {
        int st = call(SCQ_NET_ITEM, 0);
        // The result is shown when the item has settled and the second is over, whichever comes
        // later.
        if (st == 1 || w->wait > 0) break;
        if (st == 2) {
            append(w, "OK");
        } else {
            append(w, "NG");
            // Any state but 2 is a failure here, also 0. Both codes lie inside kNetFailMask, so
            // either one leads to error 20.
            w->code = call(SCQ_NET_SETTINGS_CHECKED) ? 0x400 : 0x80;
        }
        w->wait = one_second();
        w->sub_step = 100;
        break;
    }
    case 100:
        if (w->wait > 0) break;
        if (!net_flags_fail(w, network_flags(uint32_t(w->code)))) w->step = 6;
        break;
    default:
        break;
    }
}

// With the image present the check moves on to the connections. Without it, startup modes 1 and 2
// end with error 12, while the other modes install the image and then reboot instead of going on
// to step 7.
void extend_step(StartupCheckWork* w) {
    switch (w->sub_step) {
    case 0:
        add_line(w, "  CHECKING EXTEND IMAGE ... ");
        w->code = 0;
        w->sub_step = 1;
        w->wait = one_second();
        break;
    case 1: {
        if (w->wait > 0) break;
        if (call(SCQ_EXTEND_PRESENT)) {
            append(w, "OK");
            w->sub_step = 100;
            break;
        }
        append(w, "NG");
        int m = call(SCQ_STARTUP_MODE);
        if (m == 1 || m == 2) {
            w->code = 12;
            w->sub_step = 100;
        } else {
            w->sub_step = 2;
        }
        break;
    }
    case 2:
        add_line(w, "    INSTALLING EXTEND IMAGE ...  ");
        call(SC_EXTEND_INSTALL);
        w->sub_step = 3;
        [[fallthrough]];
    case 3: {
        // Without a network task the installation is not polled and the step stays here.
        if (!call(SCQ_NET_TASK)) break;
        switch (call(SCQ_INSTALL_PHASE)) {
        case SC_INSTALL_WAITING:
            status_at(w, 32, "WAITING");
            break;
        case SC_INSTALL_PROGRESS: {
            char t[16];
            // The progress comes in thousandths, so 457 is shown as "45.7%".
            std::snprintf(t, sizeof t, "%.1f%%", double(float(call(SCQ_INSTALL_PERMILLE)) * 0.1f));
            status_at(w, 32, t);
            break;
        }
        case SC_INSTALL_DONE:
            status_at(w, 32, "100.0%");
            w->wait = two_seconds();
            w->sub_step = 200;
            break;
        case SC_INSTALL_FAILED:
            w->code = call(SCQ_INSTALL_ERROR);
            status_at(w, 32, "NG");
            w->wait = two_seconds();
            w->sub_step = 100;
            break;
        default:
            break;
        }
        break;
    }
    case 100:
        if (w->wait > 0) break;
        if (w->code != 0) {
            // No detail is passed, so launch_block.error_detail keeps what it held.
            set_error(w->code, false, 0);
            w->step = 9;
        } else {
            w->step = 7;
        }
        break;
    case 200:
        if (w->wait > 0) break;
        add_line(w, "    REBOOT");
        w->sub_step = 201;
        w->wait = two_seconds();
        break;
    case 201:
        // The step never changes after this, so the reboot is asked for again on each frame until
        // it happens.
        if (w->wait == 0) call(SC_REBOOT);
        break;
    default:
        break;
    }
}

// Sub-steps 2 and 3 alternate, one line per item, until `item` reaches 5. An item that shows "NG"
// does not stop the loop or set an error itself; the flags read in sub-step 100 decide.
void connection_step(StartupCheckWork* w) {
    switch (w->sub_step) {
    case 0:
        add_line(w, "  CHECKING CONNECTION");
        w->code = 0;
        w->item = 1;
        w->sub_step = 1;
        w->wait = one_second();
        break;
    case 1:
        if (w->wait > 0) break;
        w->sub_step = 2;
        [[fallthrough]];
    case 2: {
        char t[STARTCHECK_LINE_LEN];
        int item = (w->item >= 0 && w->item < 5) ? w->item : 4;
        std::snprintf(t, sizeof t, "    %s ... ", kItemNames[item]);
        add_line(w, t);
        w->sub_step = 3;
        w->wait = one_second();
        break;
    }
    case 3: {
        int st = call(SCQ_NET_ITEM, w->item);
        if (st == 1 || w->wait > 0) break;
        if (st == 0) append(w, "NA");
        else if (st == 2) append(w, "OK");
        else if (st == 3) append(w, "NG");
        ++w->item;
        w->sub_step = w->item < 5 ? 2 : 4;
        w->wait = one_second();
        break;
    }
    case 4:
        w->sub_step = 100;
        [[fallthrough]];
    case 100:
        if (w->wait > 0) break;
        // The code passed is 0, so only the network task's flags and the name-resolution bits can
        // fail this step.
        if (!net_flags_fail(w, network_flags(0))) w->step = 8;
        break;
    default:
        break;
    }
}

// Shared by the good and the bad ending. The text stays for two seconds, then step 10 makes
// startup_check_update close the task.
void closing_step(StartupCheckWork* w, const char* text) {
    if (w->sub_step == 0) {
        add_line(w, text);
        log_print(12, "startup check: %s\n", text);
        w->wait = two_seconds();
        w->sub_step = 1;
    } else if (w->sub_step == 1 && w->wait == 0) {
        w->step = 10;
    }
}

void task_draw_line(void* w) { startup_check_draw(w); }

}  // namespace

// Passing null brings back the default answers.
void startcheck_set_hook(ScHook hook) { g_hook = hook; }

int startcheck_default_answer(int op, int a, int) {
    // Operations without a case fall to the final 0. Object set loads, the installation and the
    // reboot therefore do nothing by default, and the network flags read as clear.
    switch (op) {
    case SCQ_EXTEND_PRESENT: return 1;
    case SCQ_STARTUP_MODE: return operator_settings().startup_mode;
    case SCQ_CARD_READER_IN_USE: return (op_setting_flags() & 0x1) ? 1 : 0;   // a card reader is fitted
    case SCQ_CARD_READER: {
        const int r = card_reader_result();   // 2 ready, 8 failed, else still starting
        return r == 2 ? SC_DEV_READY : (r == 8 ? SC_DEV_FAILED : SC_DEV_PENDING);
    }
    case SCQ_TOUCH_PANEL:
        return tpdev_is_ready() ? SC_DEV_READY : (tpdev_is_unusable() ? SC_DEV_FAILED : SC_DEV_PENDING);
    case SCQ_NET_TASK: return 1;
    case SCQ_NET_ITEM: return a == 0 ? 2 : 0;
    case SCQ_INSTALL_PHASE: return SC_INSTALL_NONE;
    case SC_RESET_PARAMS: gen_param_apply_all(); return 0;
    case SC_DEFRAG_START: defrag_start(); return 0;
    case SCQ_DEFRAG_STATE: return defrag_state.state;
    // Whole seconds, rounded down: 2,900,000 microseconds give 2.
    case SCQ_DEFRAG_REMAIN_S: return int(defrag_state.remaining_us / 1000000u);
    case SCQ_DEFRAG_RESULT: return defrag_state.result;
    case SC_DEFRAG_STOP: defrag_stop(); return 0;
    default: return 0;
    }
}

const char* startup_mode_name(int mode) { return (mode >= 0 && mode < 4) ? kModeNames[mode] : "?"; }

void startup_check_open() {
    TaskInfo* t = open_task_with(int(sizeof(StartupCheckWork)), STARTCHECK_TASK_ID, STARTCHECK_TASK_ID, 6,
                                 {startup_check_init, startup_check_update, startup_check_exit, task_draw_line},
                                 "startup check", LOG_STAMP | LOG_SEV_ERROR);
    // If the task cannot be opened, boot_update finds no live check and leaves the boot mode as if
    // the check had ended.
    if (!t) return;
}

void startup_check_init(void* work) {
    auto* w = static_cast<StartupCheckWork*>(work);
    std::memset(w, 0, sizeof *w);
    // Step 0 lets five updates pass before the preload, which blocks for a frame.
    w->wait = 5;
    w->lines = static_cast<TextLineList*>(mem_alloc_tagged(sizeof(TextLineList), make_tag("STCK")));
    // The check also runs without this buffer: the line helpers and the draw return early on null,
    // and the steps still reach their result.
    if (w->lines) std::memset(w->lines, 0, sizeof(TextLineList));
    else log_print(11, "startup check: no memory for the text lines\n");
    add_line(w, "SYSTEM STARTUP");
    for (float& c : game_display.clear_color) c = 0.f;
    g_work = w;
}

void startup_check_update(void* work) {
    auto* w = static_cast<StartupCheckWork*>(work);
    // Kept so that the end of the function can tell whether a handler moved to another step.
    const int step0 = w->step;
    switch (w->step) {
    case 0:
        if (w->wait > 0) break;
        w->step = 1;
        [[fallthrough]];
    case 1:
        preload(w);
        break;
    case 2: storage_step(w); break;
    case 3: device_step(w, !seat_mode() || !call(SCQ_CARD_READER_IN_USE), "  CHECKING IC CARD R/W ... ",
                        SCQ_CARD_READER, 23, false, 4); break;
    case 4: device_step(w, !seat_mode(), "  CHECKING TOUCH PANEL ... ", SCQ_TOUCH_PANEL, 22, true, 5); break;
    case 5: network_step(w); break;
    case 6: extend_step(w); break;
    case 7: connection_step(w); break;
    case 8: closing_step(w, "COMPLETE."); break;
    case 9: closing_step(w, "ERROR."); break;
    default: close_current_task(); break;
    }
    // Counted down after the handler, so a wait of 60 set in one update reads 0 sixty updates
    // later.
    if (w->wait > 0) --w->wait;
    // Resetting here means a handler just writes `step` and the next one starts at sub-step 0. A
    // step that set its own starting sub-step for its successor would lose it.
    if (w->step != step0) w->sub_step = 0;
}

void startup_check_exit(void* work) {
    auto* w = static_cast<StartupCheckWork*>(work);
    if (w->lines) mem_free(w->lines);
    w->lines = nullptr;
    if (g_work == w) g_work = nullptr;
    call(SC_RESET_PARAMS);
    // The task can be closed while the storage tool is still running, so a running tool is stopped
    // here.
    if (call(SCQ_DEFRAG_STATE) == 1) call(SC_DEFRAG_STOP);
}

void startup_check_draw(void* work) {
    auto* w = static_cast<StartupCheckWork*>(work);
    if (!w->lines) return;
    txt_reset(10);
    txt_set_size(12, 12);
    txt_set_color(0xFFE0E0E0u);
    txt_locate(32, 48);
    for (int i = 0; i < w->lines->count; ++i) txt_printf("%s\n\n", w->lines->line[i]);
    // No spinner before step 2: the preload holds up the frame, and its object sets are not there
    // yet.
    if (w->step != 0 && w->step != 1)
        spr_draw_spinner(int((launch_block.tick_count / 3u) * 2u), 11.f, screen_width() * 0.5f, screen_height() - 80.f);
    version_banner_draw();
    const OperatorSetting& op = operator_settings();
    option_user_draw(startup_mode_name(op.startup_mode), op.startup_mode, op.satellite_id);
}

const StartupCheckWork* startup_check_work() { return g_work; }

int startup_check_text(char* out, int room) {
    // A null buffer or no room returns 0 without writing; otherwise the buffer holds at least an
    // empty string.
    if (!out || room <= 0) return 0;
    out[0] = 0;
    if (!g_work || !g_work->lines) return 0;
    int n = 0;
    for (int i = 0; i < g_work->lines->count && n < room - 1; ++i) {
        int k = std::snprintf(out + n, size_t(room - n), "%s\n\n", g_work->lines->line[i]);
        if (k < 0) break;
        n += k;
        // snprintf returns the length it wanted, not what it wrote. With room for 10, the heading
        // with its two line breaks gives 16, and n is brought back to 9, the real length.
        if (n >= room) n = room - 1;
    }
    return n;
}

// Called when the mode manager ends, long after the check itself has closed, so the sets stay
// loaded across the modes. The groups go in the opposite order to preload, while kResidentSets is
// walked front to back in both.
void startup_free_resident_objsets() {
    for (int set : {42, 44, 43}) call(SC_OBJSET_FREE, set);
    call(SC_SCENE_COMMON_SETS, 0);
    for (int set : kResidentSets) call(SC_OBJSET_FREE, set);
    for (int set : {24, 23, 20, 1, 19}) call(SC_OBJSET_FREE, set);
}
