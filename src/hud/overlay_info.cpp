// The information overlay: coin lockout and lamps, credit and GP panel, volume window.
#include "hud/overlay_info.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/task.h"
#include "core/sysmode.h"
#include "hud/closing_notice.h"
#include "hud/lifecycle.h"
#include "hud/overlay_env.h"
#include "input/input.h"
#include "ui2d/aet_obj.h"

namespace {

struct Pattern {
    int channel;
    int frames_per_step;  // 0 steady
    int steps[7];
    int step_count;
    int colour;           // default colour
};
const Pattern kPatterns[17] = {
    {3, 0, {}, 0, 0},  {3, 0, {}, 0, 0},  {0, 20, {4, 2}, 2, 0},  {1, 20, {1, 2}, 2, 0},
    {2, 0, {}, 0, 6},  {2, 15, {6, 6, 0}, 3, 0},  {2, 0, {}, 0, 4},  {4, 0, {}, 0, 2},
    {3, 0, {}, 0, 2},  {2, 15, {4, 2, 1, 6, 3, 5, 7}, 7, 0},  {3, 0, {}, 0, 7},  {3, 0, {}, 0, 2},
    {3, 0, {}, 0, 2},  {3, 15, {4, 2, 1, 6, 3, 5, 7}, 7, 0},  {3, 30, {2, 3}, 2, 0},  {3, 0, {}, 0, 2},
    {4, 0, {}, 0, 2},
};
// Colour bit (blue, green, red) to output bits, per lamp.
const uint32_t kLampBits[3][3] = {{INFO_OUT_LEFT_BLUE, INFO_OUT_LEFT_GREEN, INFO_OUT_LEFT_RED},
                                  {INFO_OUT_RIGHT_BLUE, INFO_OUT_RIGHT_GREEN, INFO_OUT_RIGHT_RED},
                                  {INFO_OUT_GRIP_BLUE, INFO_OUT_GRIP_GREEN, INFO_OUT_GRIP_RED}};

struct Channel {
    int colour, frames, elapsed, pattern;
};
struct Sequencer {
    Channel ch[5];
};

struct Overlay {
    bool open = false;
    int mode = 0;
    uint32_t ticks = 0;
    uint32_t out_bits = 0, published = 0;
    uint32_t lamp_state = 0;  // bit 0 lamp 1, bit 1 lamp 2 as last sent (bit 7: sent at all)
    Sequencer seq[3] = {};
    int flash_colour = 0, flash_timer = 0;
    uint8_t panel = 1, bonus = 0, bonus_request = 0, mark = 0;
    int request = 0, current_request = 0;
    int gp_warning = -1;  // loop handle
    bool warning_on = false, warning_shown = false;
    AetObj* credit[14] = {};
    char credit_text[32] = {};
    char gp_text[16] = {};
    // Volume.
    bool volume_open = false, volume_changed = false;
    int volume = 30, idle = 0;
    int hold_frames = 0, repeat_interval = 0, next_repeat = 0;
};
Overlay g;
OverlayLinks g_links;

template <class T, class F>
T ask(const F& f, T fallback) {
    return f ? f() : fallback;
}

int frames_of(float s) { return std::max(1, hud_frames(s)); }

int sequencer_colour(Sequencer& s, int ticks) {
    int colour = 0;
    bool decided = false;
    for (Channel& c : s.ch) {
        if (c.frames > 0 && c.elapsed >= c.frames) c.frames = 0;
        if (c.frames <= 0 || decided) continue;
        decided = true;
        const Pattern& p = kPatterns[c.pattern];
        if (c.pattern == 0)
            colour = 0;
        else if (p.frames_per_step > 0 && p.step_count > 0)
            colour = p.steps[(c.elapsed / p.frames_per_step) % p.step_count];
        else
            colour = c.colour;
    }
    for (Channel& c : s.ch)
        if (c.frames > 0) c.elapsed += ticks;
    return colour;
}

void lamp_requests(int ticks) {
    info_lamp_request(-1, 16, 4, 1);  // the grip lamp held green
    const uint32_t b = ask<uint32_t>(g_links.stick_buttons, 0u);
    if (g.flash_timer <= 0 && (b & 0x700)) {
        g.flash_colour = (b & 0x300) ? 7 : 1;
        g.flash_timer = frames_of(0.4f);
    }
    if (g.flash_timer > 0) {
        g.flash_timer -= ticks;
        info_lamp_request(g.flash_colour, 1, 4, 1);
    }
    for (int l = 0; l < 3; ++l) {
        const int colour = sequencer_colour(g.seq[l], ticks);
        for (int bit = 0; bit < 3; ++bit)
            if (colour & (1 << bit)) g.out_bits |= kLampBits[l][bit];
    }
}

void board_lamps() {
    const uint32_t fps = uint32_t(hud_frame_rate());
    const uint32_t period2 = std::max(1u, uint32_t(fps * 0.2f)), on2 = uint32_t(fps * 0.1f);
    const bool lamp2 = g.ticks % period2 < on2;
    bool lamp1 = false;
    if (ask<int>(g_links.touch_idle_frames, 0) > int(fps)) {
        static const char kPattern[] = "1100110011001100";
        const uint32_t step = std::max(1u, uint32_t(fps * 0.125f));
        lamp1 = kPattern[(g.ticks / step) % 16] == '1';
    }
    auto send = [](uint32_t cmd) {
        if (g_links.board_led)
            g_links.board_led(cmd);
        else
            board_led_set(cmd);
    };
    const bool first = !(g.lamp_state & 0x80);
    if (first || lamp1 != bool(g.lamp_state & 1)) send(lamp1 ? 1 : 2);
    if (first || lamp2 != bool(g.lamp_state & 2)) send(lamp2 ? 4 : 8);
    g.lamp_state = 0x80 | (lamp1 ? 1u : 0u) | (lamp2 ? 2u : 0u);
}

void credit_panel() {
    const int points = ask<int>(g_links.game_points, -1);
    bool shown = g.mode == 8 || (g.mode == 7 && points > 0);
    if (!g.panel) shown = false;
    // The GP warning: its loop runs while 0 < points <= 30.
    const bool warn = shown && points > 0 && points <= 30;
    if (warn && !g.warning_on) g.gp_warning = hud_cue_loop_start(INFO_GP_WARNING_CUE);
    if (!warn && g.warning_on) hud_cue_loop_stop(g.gp_warning);
    g.warning_on = warn;
    if (shown && !aet_obj_is_active(&g.credit[0])) {
        hud_loop_in(&g.credit[0], INFO_CREDIT_LAYOUT, "st_credit", 24.0f);
        aet_obj_setup_segment(INFO_CREDIT_LAYOUT, 0, &g.credit[8], "base", nullptr, "loop_st", 24.0f);
        aet_node_set_callback("gp_DM", &g.credit[8], aet_node_text_callback, uintptr_t(g.gp_text));
        aet_obj_setup_comp(INFO_CREDIT_LAYOUT, 0, &g.credit[9], "txt", 24.0f);
        aet_node_set_callback("credit_DM", &g.credit[9], aet_node_text_callback, uintptr_t(g.credit_text));
    } else if (!shown && aet_obj_is_active(&g.credit[0])) {
        for (AetObj*& o : g.credit) aet_obj_stop(&o);
    }
    std::snprintf(g.gp_text, sizeof g.gp_text, "%04d", std::clamp(points, 0, 9999));
    // The base stands at "loop_st"; while the warning runs it plays on to the end.
    if (shown && warn != g.warning_shown) {
        if (warn)
            aet_obj_set_segment(&g.credit[8], "loop_st", nullptr);
        else
            aet_obj_set_segment(&g.credit[8], nullptr, "loop_st");
    }
    g.warning_shown = shown && warn;
    const int credits = std::clamp(g_links.credits ? g_links.credits() : int(input_current_credits()), 0, 99);
    const int cpc = ask<int>(g_links.coins_per_credit, 1);
    if (cpc == 1)
        std::snprintf(g.credit_text, sizeof g.credit_text, "%d", credits);
    else
        std::snprintf(g.credit_text, sizeof g.credit_text, "%d %d:%d", credits, std::clamp(ask<int>(g_links.coins, 0), 0, 99),
                      std::clamp(cpc, 0, 99));
    for (AetObj* o : g.credit) aet_obj_update(o);
}

void volume_window() {
    if (!g.volume_open) return;
    if (++g.idle >= hud_frames(5.0f)) info_volume_close();
}

void task_init(void*) { info_overlay_init(); }
void task_update(void*) { info_overlay_update(); }
void task_exit(void*) { info_overlay_exit(); }
void task_draw(void*) { info_overlay_draw(); }

}  // namespace

void info_overlay_set_links(const OverlayLinks& links) { g_links = links; }
void info_overlay_links_reset() { g_links = OverlayLinks{}; }

void info_overlay_open() {
    hud_task_open_now(INFO_OVERLAY_TASK, 7, task_init, task_update, task_exit, task_draw);
}
void info_overlay_task_open() { info_overlay_open(); }
void info_overlay_close() {
    if (g.open) info_overlay_exit();
}

void info_overlay_init() {
    info_overlay_exit();
    g = Overlay{};
    g.open = true;
    for (AetObj*& o : g.credit) o = aet_obj_create();
}

void info_overlay_exit() {
    if (!g.open) return;
    hud_cue_loop_stop(g.gp_warning);
    for (AetObj*& o : g.credit) aet_obj_release(&o);
    // Lamps and the coin acceptance the overlay set are taken back.
    uint32_t& w = g_links.output_word ? g_links.output_word() : cabinet_output_word();
    w &= ~g.published;
    g.published = 0;
    g.open = false;
}

void info_overlay_update() {
    if (!g.open) return;
    g.mode = g_links.system_mode ? g_links.system_mode() : sysmode_state().mode;
    const int ticks = hud_frames_elapsed();
    g.ticks += uint32_t(ticks);
    g.current_request = g.request;
    g.request = 0;
    g.mark = 0;
    g.out_bits = 0;
    bool coin = closing_notice_allows_play();
    const int credits = g_links.credits ? g_links.credits() : int(input_current_credits());
    if (ask<bool>(g_links.error_pending, false)) coin = false;
    if (credits >= ask<int>(g_links.credit_max, 99)) coin = false;
    if (ask<int>(g_links.credit_mode, 0) == 1) coin = false;
    if (g.mode == 8 && !ask<bool>(g_links.purchase_allowed, true)) coin = false;
    if (g.mode != 8) {
        const int limit = ask<int>(g_links.purchase_limit_credits, 0);
        if (limit > 0 && credits >= limit) coin = false;
    }
    if (coin) g.out_bits |= INFO_OUT_COIN;
    board_lamps();
    credit_panel();
    lamp_requests(ticks);
    volume_window();
    if (g.mode == 13 || ask<bool>(g_links.suppress, false)) g.out_bits = 0;
    uint32_t& w = g_links.output_word ? g_links.output_word() : cabinet_output_word();
    w = (w & ~(g.published & ~g.out_bits)) | g.out_bits;
    g.published = g.out_bits;
}

void info_overlay_draw() {
    if (!g.open || !g.panel) return;
    for (AetObj* o : g.credit)
        if (o && o->flags) aet_obj_draw(o);
}

bool info_overlay_exists() { return g.open; }
bool info_overlay_is_busy() { return false; }
void info_overlay_set_panel(uint8_t b) { g.panel = b; }
void info_overlay_set_bonus(uint8_t b) { g.bonus = b; }
uint8_t info_overlay_get_bonus() { return g.bonus; }
void info_overlay_flash_gp_button() {
    if (g.open) aet_obj_setup_comp(INFO_CREDIT_LAYOUT, 0, &g.credit[12], "button_ef", 24.0f);
}
void info_overlay_show_bonus(bool with_value, int value) {
    g.bonus_request = 1;
    if (with_value && g.open) {
        (void)value;
        aet_obj_setup_comp(INFO_CREDIT_LAYOUT, 0, &g.credit[3], "bonus_get", 24.0f);
    }
}
void info_overlay_touch() { g.mark = 1; }
void info_overlay_post_request() { g.request = 2; }

int info_lamp_request(int colour, int pattern, uint32_t lamps, int frames) {
    if (!g.open) return 0;
    pattern = std::clamp(pattern, 0, 16);
    const Pattern& p = kPatterns[pattern];
    if (colour < 0) colour = p.colour;
    colour = std::clamp(colour, 0, 7);
    const int ch = std::clamp(p.channel, 0, 4);
    int n = 0;
    for (int l = 0; l < 3; ++l) {
        if (!(lamps & (1u << l))) continue;
        Channel& c = g.seq[l].ch[ch];
        c.colour = colour;
        c.pattern = pattern;
        if (c.frames > 0 && c.elapsed < c.frames && frames >= 1) {
            c.frames = frames + c.elapsed;
        } else {
            c.elapsed = 0;
            c.frames = frames;
        }
        ++n;
    }
    return n;
}

bool info_volume_open() {
    if (!g.open || !ask<bool>(g_links.volume_allowed, false)) return false;
    int v = ask<int>(g_links.stored_volume, 255);
    g.volume = v == 255 ? 30 : std::clamp(v, 0, 70);
    g.volume_open = true;
    g.idle = 0;
    g.hold_frames = 0;
    hud_cue(0x100CE);
    return true;
}
void info_volume_close() { g.volume_open = false; }
int info_volume_get() { return g.open ? g.volume : -1; }
bool info_volume_changed() {
    const bool c = g.volume_changed;
    g.volume_changed = false;
    return c;
}

bool volume_set(int volume) {
    if (volume == 255) volume = 30;
    volume = std::clamp(volume, 0, 70);
    const bool changed = volume != g.volume;
    g.volume = volume;
    g.volume_changed = g.volume_changed || changed;
    if (g_links.apply_volume) g_links.apply_volume(float(volume) * 0.01f);
    return changed;
}

void info_volume_buttons(bool plus, bool minus) {
    if (!g.volume_open) return;
    if (!plus && !minus) {
        g.hold_frames = 0;
        return;
    }
    g.idle = 0;
    const int step = plus ? 1 : -1;
    if (g.hold_frames == 0) {
        volume_set(g.volume + step);
        g.repeat_interval = frames_of(0.5f);
        g.next_repeat = g.repeat_interval;
    } else if (g.hold_frames >= g.next_repeat) {
        volume_set(g.volume + step);
        g.repeat_interval = std::max(frames_of(0.05f), int(float(g.repeat_interval) * 0.6f));
        g.next_repeat = g.hold_frames + g.repeat_interval;
    }
    g.hold_frames += hud_frames_elapsed();
}

uint32_t info_overlay_output_bits() { return g.published; }
const char* info_overlay_credit_text() { return g.credit_text; }
bool info_overlay_gp_warning() { return g.warning_on; }
