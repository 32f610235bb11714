// The system-mode manager's own screens: the error screen "MMIE" with its text
// table, the start-up notice "MMSW", the after-game screen "MMRT", the attract
// movie "MMNW" and the unused-game-points prompt "MMGP".
#include <cstdio>
#include <cstring>

#include "base/heap.h"
#include "base/log.h"
#include "base/task.h"
#include "card/card_services.h"
#include "card/opsetting.h"
#include "core/launch.h"
#include "modes/sysmode.h"
#include "hud/popup.h"
#include "input/input.h"
#include "kulib/kulib.h"
#include "render/render_core.h"
#include "render/screen.h"
#include "ui2d/txt.h"
#include "sound/movie_task.h"
#include "sound/sound.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "render/spr_queue.h"

// Supplies the small tasks that the mode manager puts on screen, each opened by a function that
// attaches its callbacks to a tagged task. The error screen turns the launch block's error code
// and detail into a table row and a finished text once, at init, and then only redraws it. The
// notice has no update and stays until it is closed from outside, while the after-game animation
// and the movie close themselves when they end. The game-points prompt keeps running beside the
// modes, watches the operator's keys and leaves an accepted answer for others to read.
extern const uint32_t TAG_MMSW = make_tag("MMSW");
// A const at namespace scope is local to its source file by default; extern with the initialiser
// makes these tags linkable from others.
extern const uint32_t TAG_MMRT = make_tag("MMRT");
extern const uint32_t TAG_MMNW = make_tag("MMNW");
extern const uint32_t TAG_MMIE = make_tag("MMIE");
extern const uint32_t TAG_MMGP = make_tag("MMGP");

namespace {

constexpr uint16_t M = ERR_ROW_MATCH_SUB, S = ERR_ROW_SHOW_SUB, C = ERR_ROW_CAUTION;

// Searched from the top, and the first fitting row wins. Rows with M also compare the sub-code, so
// state 15 needs -101, -102 or -112 to match at all. Rows with S carry code 0 because error_lookup
// replaces it with the sub-code. State 20 has a row for every value error_net_detail can return,
// so keep the two in step. The null text of the last row is never handed out, as the search stops
// at code 65535.
const ErrorTextRow kErrors[] = {
    {"Wrong Platform", 901, 2, 0, 0},
    {"Wrong System Platform", 902, 3, 0, 0},
    {"Wrong Region", 903, 4, 0, 0},
    {"Graphic Function Not Found", 905, 5, 0, 0},
    {"Sound Function Not Found", 906, 6, 0, 0},
    {"Not Enough System Memory", 907, 7, 0, 0},
    {"Not Enough SRAM", 908, 8, 0, 0},
    {"Not Enough Storage Device", 909, 9, 0, 0},
    {"Wrong Resolution Setting", 910, 10, 0, 0},
    {"Wrong Horizontal / Vertical Setting", 911, 11, 0, 0},
    {"Game Program Not Found on Storage Device", 913, 12, 0, 0},
    {"High CPU Temperature", 90, 13, 0, 0},
    {"Too High CPU Temperature", 91, 14, 0, 0},
    {"JVS I/O board is not connected to main board", 6401, 15, -101, M},
    {"JVS I/O board does not fulfill the game spec", 6402, 15, -102, M},
    {"USB Device Not Found", 951, 15, -112, M},
    {"Touch Panel Not Found", 5501, 22, 0, 0},
    {"IC Card R/W Not Found", 5101, 23, 0, 0},
    {"Bonus Adder error", 3005, 24, 0, 0},
    {"Network address error (DHCP)", 8001, 20, 26, M},
    {"Network setting error (SYSTEM)", 8002, 20, 27, M},
    {"Network type error (WAN)", 8005, 20, 28, M},
    {"Network timeout error (DHCP)", 8006, 20, 29, M},
    {"Network timeout error (DNS-WAN)", 8007, 20, 30, M},
    {"Network timeout error (DNS-LAN)", 8008, 20, 31, M},
    {"Cabinet ID error", 3001, 20, 36, M},
    {"Network error (GAME-LAN)", 8301, 20, 35, M},
    {"Startup Mode error", 3002, 20, 34, M},
    {"Network Initializing error (GAME-LAN)", 3003, 20, 33, M},
    {"Unknown Network error (GAME-LAN)", 3004, 20, 32, M},
    {"Network failed (GAME)", 8304, 20, 37, M},
    {"Network error (GAME-LAN)", 8301, 35, 0, 0},
    {"Startup Mode error", 3002, 34, 0, 0},
    {"Network Initializing error (GAME-LAN)", 3003, 33, 0, 0},
    {"Unknown Network error (GAME-LAN)", 3004, 32, 0, 0},
    {"Network failed (GAME)", 8304, 37, 0, 0},
    {"Main board Malfunctioning", 0, 21, 25, M | S},
    {"Low Battery", 0, 21, 27, M | S},
    {"ARC.Hub System error (TIMEOUT)", 8103, 21, 8103, M},
    {"ARC.Hub System Caution", 0, 21, 8106, M | S | C},
    {"ARC.Hub System error (REG)", 0, 21, 8111, M | S},
    {"ARC.Hub System error (MODE)", 0, 21, 8113, M | S},
    {"ARC.Hub System error (RTC)", 0, 21, 8114, M | S},
    {"RTC Access Failed", 0, 21, 801, M | S},
    {"FILE Access Failed", 0, 21, 802, M | S},
    {"Invalid Config", 0, 21, 803, M | S},
    {"Unknown Error", 800, 21, 800, M},
    {nullptr, 65535, 0, 0, 0},
};

const ErrorTextRow kDefaultError = {"Unknown Application Error", 1000, 0, 0, 0};

// The network-service glue keeps no status word of its link: the error screen derives the
// detail of code 20 from an empty word (8304 "Network failed (GAME)").
uint32_t net_status_word() { return 0; }

void clear_colour(float r, float g, float b, float a) {
    game_display.clear_color[0] = r;
    game_display.clear_color[1] = g;
    game_display.clear_color[2] = b;
    game_display.clear_color[3] = a;
}

// ---- MMIE ----
ErrorScreenWork* g_mmie = nullptr;

void mmie_init(void* w) {
    auto* e = static_cast<ErrorScreenWork*>(w);
    g_mmie = e;
    e->state = launch_block.error_code;
    e->detail = launch_block.error_detail;
    // For these states the launch block's detail is replaced by the I/O board's status. Before
    // input has started that is 0, which fits no row of state 15, so the screen shows the default
    // 1000.
    if (e->state >= 15 && e->state <= 17) e->detail = input_started() ? io_board_status() : 0;
    if (e->state == 20) e->detail = error_net_detail(net_status_word());
    // The result can be ignored: without a match the row is filled with the default, so its text
    // is never null below.
    error_lookup(&e->row, e->state, e->detail);
    // Four digits with leading zeros: state 13 gives "Error 0090", a blank line and "High CPU
    // Temperature".
    std::snprintf(e->text, sizeof e->text, "%s %04d\n\n%s", (e->row.flags & ERR_ROW_CAUTION) ? "Caution" : "Error",
                  int(e->row.code), e->row.text);
    log_print(11, "error screen: code %d detail %d shows %04d \"%s\"\n", e->state, e->detail, int(e->row.code),
              e->row.text);
    // The log receives the internal state, not the number on screen: 12 for the error shown as
    // 0913.
    kuLibSetErrorLog(e->state);
    snd_stop_all(true);
    clear_colour(0, 0, 0, 0);
}

void mmie_update(void* w) {
    auto* e = static_cast<ErrorScreenWork*>(w);
    ++e->frames;
    if (e->state == 20 && (e->detail == 28 || e->detail == 29) && sysmode_state().mode == SM_ERROR) {
        uint32_t net = net_status_word();
        if ((net & 0x700u) == 0x700u && recovery_keys()) close_child_tasks(find_task(SYSMODE_TASK_ID));
    }
}

void mmie_exit(void*) { g_mmie = nullptr; }

void mmie_draw(void* w) { error_screen_draw(static_cast<ErrorScreenWork*>(w)); }

// ---- MMSW ----
void mmsw_init(void*) {
    spr_load_bank(4);
    clear_colour(0, 0, 0, 1);
}
// The notice: sprite 0 of bank 4, centred on the screen.
void mmsw_draw(void*) {
    SprDraw r;
    spr_draw_init(&r);
    r.sprite_id = spr_make_id(4, 0);
    r.flags |= SPR_ALIGN_CC | SPR_NO_POS_SCALE | SPR_NO_SIZE_SCALE;
    r.pos[0] = screen_width() / 2;
    r.pos[1] = screen_height() / 2;
    spr_draw(&r);
}
// Pairs with the load in mmsw_init; nothing else here keeps bank 4 for this screen.
void mmsw_exit(void*) { spr_free_bank(4); }

// ---- MMRT ----
struct MmrtWork {
    AetObj* anim;  // the after-game layout animation
};
void mmrt_init(void* w) {
    spr_load_bank(4);
    aet_load_bank(3);
    // A layout that does not resolve leaves a finished object: the screen moves on.
    aet_obj_setup_id(&static_cast<MmrtWork*>(w)->anim, 0x30001, 7.0f);
}
void mmrt_update(void* w) {
    AetObj*& anim = static_cast<MmrtWork*>(w)->anim;
    if (anim) aet_obj_update(anim);
    // A missing object counts as finished, so the task cannot stay open with nothing to play.
    if (!anim || aet_obj_is_finished(&anim)) close_current_task();
}
void mmrt_draw(void* w) {
    if (AetObj* anim = static_cast<MmrtWork*>(w)->anim) aet_obj_draw(anim);
}
void mmrt_exit(void* w) {
    // The animation object goes first, while the layout and sprite banks it was set up with are
    // still loaded; the banks follow in reverse order of loading.
    aet_obj_release(&static_cast<MmrtWork*>(w)->anim);
    aet_free_bank(3);
    spr_free_bank(4);
}

// ---- MMNW ----
// The white behind the movie is the movie's own: the attract pages after it get back the
// screen colour they had (a movie that cannot play would otherwise leave them on white).
float g_mmnw_colour[4] = {0, 0, 0, 1};
void mmnw_init(void*) {
    // Has to run before clear_colour below, or the saved colour would be the movie's white and
    // mmnw_exit would put that back.
    std::memcpy(g_mmnw_colour, game_display.clear_color, sizeof g_mmnw_colour);
    movie_task_create();
    // The operator's attract sound setting mutes the movie by volume only; it still plays.
    movie_set_volume(opset_attract_sound() ? 0.85f : 0.0f);
    movie_play(5, false, true);
    clear_colour(1, 1, 1, 1);
}
void mmnw_update(void*) {
    // Also true if the movie never started, so a failed start ends the screen at its first update.
    // Closing the task leads to mmnw_exit, which restores the colour.
    if (!movie_is_playing()) {
        movie_stop();
        close_current_task();
    }
}
void mmnw_exit(void*) {
    movie_task_end();
    clear_colour(g_mmnw_colour[0], g_mmnw_colour[1], g_mmnw_colour[2], g_mmnw_colour[3]);
}

// ---- MMGP ----
struct MmgpWork {
    int32_t state;   // 0 idle, 1 information popup, 2 requested popup
    int32_t step;    // 0 open the window, 1 wait for its answer, 2 wait for it to close
    // 1 after a yes to the requested question. It outlives the next update only during card entry,
    // since mmgp_update clears it in every other mode.
    int32_t accepted;
    // Set by mmgp_request and used up by the next update, so it marks "asked for just now" and has
    // to be renewed.
    uint8_t request;
    // Read once when the prompt is triggered, so the text and the choice of kind rest on the same
    // number.
    int32_t amount;
    // 0 explains how to use the points, 1 asks whether to start with them, 2 says there are none.
    int32_t kind;
    // -1 until the window gives an answer; it stays negative if the window closes without one.
    int32_t answer;
    PopupWindow* window;
};
MmgpWork* g_mmgp = nullptr;
constexpr float kMmgpSeconds = 20.0f;

// The game points the previous play left unused, whole.
int unused_game_points() {
    float left = 0.0f;
    pdata_unused_game_points(&left);
    // Drops the fraction, so 12.9 points count as 12. The limit is the largest float below 2 to
    // the 31st; converting anything from that power upwards to int would be undefined.
    return left < 2147483520.0f ? int(left) : 2147483520;
}

// Taking the array by reference keeps its size, so sizeof out is 512 here and not the size of a
// pointer.
void mmgp_text(const MmgpWork& g, char (&out)[512]) {
    const char* tail = g.kind == 0 ? "未使用ＧＰを使ってゲームをしたい場合には、ＧＰ購入画面で\n"
                                     "再度、アクションボタン＋テストボタンを入力してください。"
                       : g.kind == 1 ? "未使用ＧＰを使ってゲームスタートしますか？"
                                     : "未使用ＧＰはないため未使用ＧＰによるゲームスタートはできません。";
    std::snprintf(out, sizeof out, "前回のゲームプレイ後の未使用ＧＰ量\n\n●未使用ＧＰ\t%dＧＰ\n\n%s", int(g.amount),
                  tail);
}

void mmgp_init(void* w) { g_mmgp = static_cast<MmgpWork*>(w); }
void mmgp_exit(void* w) {
    popup_close(&static_cast<MmgpWork*>(w)->window);
    g_mmgp = nullptr;
}

void mmgp_update(void* w) {
    auto* g = static_cast<MmgpWork*>(w);
    // Read and cleared on each update, whatever the prompt is doing. A request made while the
    // window is open is therefore spent and does not reopen it later.
    const bool requested = g->request != 0;
    g->request = 0;
    const int mode = sysmode_state().mode;
    bool allowed = false;
    // Waiting and attract modes allow the prompt but drop an earlier acceptance, so a yes from one
    // customer's start cannot carry over to the next. Card entry keeps it, and all remaining modes
    // clear it and open the prompt only on request.
    if (mode == SM_IDLE || mode == SM_ATTRACT || mode == SM_ATTRACT_ID) {
        allowed = true;
        g->accepted = 0;
    } else if (mode == SM_CARD_ENTRY) {
        allowed = true;
    } else {
        g->accepted = 0;
    }
    switch (g->state) {
    case 0:
        // The keys are needed even with a request pending, and any open popup holds the prompt
        // back.
        if (operator_gp_keys() && popup_window_count() == 0 && (requested || allowed)) {
            g->state = requested ? 2 : 1;
            g->step = 0;
            g->amount = unused_game_points();
        }
        break;
    case 1:
    case 2:
        if (g->step == 0) {
            // The information popup is always kind 0. A requested one depends on the amount: 150
            // points give the question, 0 gives the notice that none are left.
            g->kind = g->state == 1 ? 0 : g->amount > 0 ? 1 : 2;
            const uint32_t flags = g->kind == 1 ? 0x2206u : 0x2101u;
            char text[512];
            mmgp_text(*g, text);
            // Clears the previous prompt's answer, or an old yes could be left standing for this
            // window.
            g->answer = -1;
            if (popup_open(&g->window, 3, flags, kMmgpSeconds)) {
                popup_set_text(&g->window, text);
                popup_set_priority(&g->window, 25.0f);
                g->step = 1;
            } else {
                g->state = 0;   // no popup task: nothing to ask
            }
        } else if (g->step == 1) {
            if (popup_is_timed_out(&g->window)) popup_set_cursor(&g->window, 4);
            g->answer = popup_get_result(&g->window);
            // Leaves on an answer or on a window that closed without one. Step 2 then waits for
            // the window to be gone before anything is accepted.
            if (g->answer >= 0 || popup_is_closed(&g->window)) g->step = 2;
        } else if (popup_is_closed(&g->window)) {
            // All three conditions matter: a yes counts only in the requested prompt and only when
            // it really asked the question, not when it showed a notice.
            if (g->state == 2 && g->kind == 1 && g->answer == POPUP_ANSWER_YES) g->accepted = 1;
            popup_close(&g->window);
            g->state = 0;
            g->step = 0;
        }
        break;
    default:
        g->state = 0;
        break;
    }
}

}  // namespace

const ErrorTextRow* error_table() { return kErrors; }

// A row without M fits any sub-code of its state. State 21 with 8106 returns true with code 8106
// in a caution row, while 21 with 9999 returns false and the default 1000. A null out only tests
// for a match.
bool error_lookup(ErrorTextRow* out, int state, int sub) {
    for (const ErrorTextRow* r = kErrors; r->code != 65535; ++r) {
        if (r->state != state) continue;
        if ((r->flags & ERR_ROW_MATCH_SUB) && r->sub != sub) continue;
        if (out) {
            *out = *r;
            if (r->flags & ERR_ROW_SHOW_SUB) out->code = uint16_t(sub);
        }
        return true;
    }
    if (out) *out = kDefaultError;
    return false;
}

int error_net_detail(uint32_t n) {
    struct Bit { uint32_t mask; int detail; };
    // The order is the priority when several bits are set: 0x210 gives 27, because 0x200 is tested
    // before 0x10. A word with none of these bits, zero included, gives 37.
    static const Bit kOrder[] = {{0x200, 27}, {0x400, 26}, {0x80, 29}, {0x2, 36},    {0x20, 35},  {0x40, 34},
                                 {0x10, 33},  {0x1, 32},   {0x100, 28}, {0x1000, 31}, {0x800, 30}};
    for (const Bit& b : kOrder)
        if (n & b.mask) return b.detail;
    return 37;
}

const ErrorScreenWork* error_screen_work() { return g_mmie; }

// The code and its title, then the row's text, in 16-pixel cells, each line centred on the
// point 48 pixels above the screen's centre.
void error_screen_draw(const ErrorScreenWork* e) {
    if (!e) return;
    txt_reset(10);
    txt_set_size(16, 16);
    txt_set_color(0xFFFFFFFFu);
    txt_locate(float(0x18000), float(163792));
    txt_set_flags(TXT_CENTRE);
    txt_print(e->text);
    // The centring flag is taken off again so that text printed later does not inherit it.
    txt_set_flags(0);
}

// The work pointer is published by mmie_init, not here, so error_screen_work stays null until the
// new task's init has run. If no task could be opened, nothing is shown.
void mmie_open() {
    TaskInfo* t = open_tagged_task(TAG_MMIE, 6, int(sizeof(ErrorScreenWork)));
    if (!t) return;
    t->init = mmie_init;
    t->update = mmie_update;
    t->exit = mmie_exit;
    t->draw = mmie_draw;
}

void mmsw_open() {
    // Work size 0: the callbacks keep nothing between frames and ignore their argument.
    TaskInfo* t = open_tagged_task(TAG_MMSW, 6, 0);
    if (!t) return;
    t->init = mmsw_init;
    t->exit = mmsw_exit;
    t->draw = mmsw_draw;
}

void mmrt_open() {
    TaskInfo* t = open_tagged_task(TAG_MMRT, 6, int(sizeof(MmrtWork)));
    if (!t) return;
    t->flags |= TASK_PROTECTED;
    t->init = mmrt_init;
    t->update = mmrt_update;
    t->exit = mmrt_exit;
    t->draw = mmrt_draw;
}

void mmnw_open() {
    TaskInfo* t = open_tagged_task(TAG_MMNW, 6, 0);
    if (!t) return;
    t->init = mmnw_init;
    t->update = mmnw_update;
    t->exit = mmnw_exit;
}

void sysmode_open_screens_mmgp() {
    TaskInfo* t = open_tagged_task(TAG_MMGP, 6, int(sizeof(MmgpWork)));
    if (!t) return;
    t->flags |= TASK_PROTECTED;
    t->init = mmgp_init;
    t->update = mmgp_update;
    t->exit = mmgp_exit;
}

bool mmgp_request() {
    // Both tests are needed: the pointer is null until the task's init has run, and the tag check
    // rejects a task that is no longer alive.
    if (!g_mmgp || !tagged_task_alive(TAG_MMGP)) return false;
    g_mmgp->request = 1;
    return true;
}

// Gives 0 without a live prompt, so a caller cannot tell "not accepted" from "no prompt".
int mmgp_flags() { return (g_mmgp && tagged_task_alive(TAG_MMGP)) ? g_mmgp->accepted : 0; }
// One call covers one update of the prompt, so the purchase screen has to call it again on each
// frame it is shown; otherwise the keys bring up the information popup or nothing, depending on
// the mode.
bool unused_gp_mark_purchase() { return mmgp_request(); }
bool unused_gp_start_requested() { return mmgp_flags() != 0; }
