// Quick-message window.
#include "core/gamerule.h"
#include "hud/quick_msg.h"

#include <algorithm>
#include <string>

#include "core/gameflow.h"
#include "enemy/ene_data.h"
#include "hud/announce.h"
#include "hud/battle_hud.h"
#include "hud/chat_limits.h"
#include "hud/cmd_balloon.h"
#include "hud/cmdmenu.h"
#include "hud/cockpit_world.h"
#include "core/frame_clock.h"
#include "hud/hud_imports.h"
#include "hud/overlay_env.h"
#include "hud/tabs.h"
#include "sound/cue_ids.h"
#include "ui2d/touch.h"

namespace {
// Runs a panel of up to six message buttons out of one shared HudQuick. Init must come first: it
// picks the message set and creates the objects and touch regions that update, draw and exit use.
// Update opens and closes the panel, sends the message of a completed press and steps the
// animations; draw paints whatever still has flags set. The open state outlives a battle through
// g_left_open, which exit stores and the next init turns into a silent request to open.
HudQuick g_q;
// Filled on first use and not changed afterwards, so the c_str pointers handed out stay valid. The
// first index only tells set 0 from the rest, since sets 1 to 4 share their names.
std::string g_names[2][6][2];
bool g_left_open = false;

bool cutscene() { return game_cutscene_playing(); }
bool tutorial_chat_step() { return hud_imports().tutorial_step() == 583; }
// The target command menu (the HUD work's menu object, its first byte "open") keeps the
// window open while the pilot picks a command.
bool info_panel_active(const BattleHudWork* w) {
    const TargetMenu* m = static_cast<const TargetMenu*>(w->info_panel);
    return m && m->open;
}
}  // namespace

bool hud_quick_left_open() { return g_left_open; }
void hud_quick_reset() { g_left_open = false; }
HudQuick& hud_quick() { return g_q; }

// Set 0 has no sixth button, so button 5 gives null there and init leaves it disabled. Set 2,
// button 5, dark gives "btn_06s_black".
const char* hud_quick_button_name(int set, int button, bool dark) {
    if (button < 0 || button > 5 || (set == 0 && button == 5)) return nullptr;
    std::string& n = g_names[set == 0 ? 0 : 1][button][dark ? 1 : 0];
    if (n.empty()) {
        n = "btn_0" + std::to_string(button + 1) + (set == 0 ? "" : "s");
        if (dark) n += "_black";
    }
    return n.c_str();
}

// Only the sixth button depends on the set. The first button is swapped by battle: co-op is tested
// before kind 6, so co-op with the variant rule gives 33, and kind 6 outside co-op gives 34.
int hud_quick_message(int set, int button, int kind, bool coop, bool variant) {
    static const int kIds[5] = {31, 35, 37, 38, 39};
    static const int kSixth[5] = {-1, 42, 41, 40, 43};
    if (button < 0 || button > 5) return -1;
    int id = button < 5 ? kIds[button] : kSixth[std::clamp(set, 0, 4)];
    if (id == 31) id = coop ? (variant ? 33 : 32) : kind == 6 ? 34 : 31;
    else if (id == 35 && kind == 6) id = 36;
    return id;
}

void hud_quick_init(BattleHudWork* w) {
    // Must run before g_q is overwritten: it stores the open state and releases the old objects,
    // whose pointers would otherwise be lost. Exit leaves g_q.open alone, so a second call still
    // reads the same value.
    hud_quick_exit(w);
    g_q = HudQuick{};
    const int kind = w ? w->rule.battle_kind : 0;
    // Only a request is set here; the next update does the opening, with the opening sound
    // suppressed.
    if (!ckw::tutorial_running() && kind != 5 && g_left_open) {
        g_q.request = 1;
        g_q.silent = 1;
    }
    const uint32_t p = hud_scene_events();
    // Kind 6 wins, then the highest event bit: p = 6 has bits 4 and 2 set and picks set 2.
    g_q.message_set = kind == 6 ? 4 : (p & 8) ? 1 : (p & 4) ? 2 : (p & 2) ? 3 : 0;
    g_q.base = aet_obj_create();
    for (int i = 0; i < 6; ++i) {
        QuickButton& b = g_q.buttons[i];
        b.obj = aet_obj_create();
        b.dark = aet_obj_create();
        const char* name = hud_quick_button_name(g_q.message_set, i, false);
        // The region starts without hits until update opens the panel. A button with no name or no
        // region stays disabled, and update and draw skip it.
        if (name && touch_region_create(&b.region, QUICK_LAYOUT, name) && b.region) {
            b.region->group = 0x100;
            b.region->attr |= TOUCH_ATTR_NO_HITS;
            b.enabled = 1;
        } else if (b.region) {
            touch_region_destroy(&b.region);
        }
    }
}

void hud_quick_update(BattleHudWork* w) {
    if (!w) return;
    const bool busy = cutscene();
    // At least one frame is counted, so the timer moves even when no elapsed frame is reported.
    const int fe = std::max(1, frames_elapsed());
    if (g_q.timer > 0) g_q.timer = std::max(0, g_q.timer - fe);
    const bool chat_tab = hud_tabs().chat_open != 0;
    if (!g_q.open) {
        if (chat_tab || g_q.request) {
            g_q.open = 1;
            g_q.timer = seconds_to_frames(10.0f);
            g_q.request = 0;
        }
    } else if (info_panel_active(w)) {
        g_q.timer = seconds_to_frames(10.0f);
    } else if ((ckw::tutorial_running() && !tutorial_chat_step()) || !chat_tab) {
        // Reached only while the target command menu is closed; an open menu holds the panel even
        // if the chat tab has gone.
        g_q.open = 0;
    }
    w->quick_msg.mode = g_q.open;
    const bool lockout = w->chat_limits[CHAT_LOCKOUT] > 0;
    const bool coop = is_coop_battle(), variant = ene_is_variant_rule();
    for (int i = 0; i < 6; ++i) {
        QuickButton& b = g_q.buttons[i];
        if (!b.enabled) continue;
        if (b.region) {
            if (g_q.open && !busy)
                b.region->attr &= ~TOUCH_ATTR_NO_HITS;
            else
                b.region->attr |= TOUCH_ATTR_NO_HITS;
        }
        // During the lock-out the region still takes hits, but a completed press sends nothing.
        if (g_q.open && !busy && hud_region_completed(b.region) && !lockout) {
            const int id = hud_quick_message(g_q.message_set, i, w->rule.battle_kind, coop, variant);
            if (id >= 0) hud_menu_send(w, 0, -1, id);
        }
        // The dark variant while the lock-out runs.
        if (g_q.open && lockout && b.dark_state == 0) {
            // dark_state lets the loop start once instead of restarting every frame.
            aet_obj_setup_segment_loop(QUICK_LAYOUT, 0, &b.dark, hud_quick_button_name(g_q.message_set, i, true), "on",
                                       nullptr, "on", "off", g_q.depth);
            b.dark_state = 1;
        } else if (b.dark_state == 1 && (!lockout || !g_q.open)) {
            hud_play_segment(&b.dark, "off", nullptr);
            b.dark_state = 0;
        }
        if (g_q.open && b.state == 0) {
            aet_obj_setup_segment(QUICK_LAYOUT, 0, &b.obj, hud_quick_button_name(g_q.message_set, i, false), "on", nullptr,
                                  g_q.depth);
            b.state = 2;
        } else if (!g_q.open && b.state == 2) {
            hud_play_segment(&b.obj, "off", nullptr);
            b.state = 0;
        }
        // Stepped while the panel is closed too, because the "off" segments play after closing.
        aet_obj_update(b.obj);
        aet_obj_update(b.dark);
    }
    if (g_q.open && g_q.base_state == 0) {
        // The silent mark covers a single opening; later ones sound again.
        if (!g_q.silent) hud_cue(kCueWindowOpen, 2);
        g_q.silent = 0;
        aet_obj_setup_segment_loop(QUICK_LAYOUT, 0, &g_q.base, g_q.message_set ? "base_cate2" : "base_cate", "on", nullptr,
                                   "on", "off", g_q.depth);
        g_q.base_state = 2;
    } else if (!g_q.open && g_q.base_state == 2) {
        hud_cue(kCueWindowClose, 2);
        hud_play_segment(&g_q.base, "off", nullptr);
        g_q.base_state = 0;
    }
    aet_obj_update(g_q.base);
}

void hud_quick_draw(BattleHudWork*) {
    if (cutscene()) return;
    if (g_q.base && g_q.base->flags) aet_obj_draw(g_q.base);
    for (QuickButton& b : g_q.buttons) {
        if (!b.enabled) continue;
        if (b.obj && b.obj->flags) aet_obj_draw(b.obj);
        if (b.dark && b.dark->flags) aet_obj_draw(b.dark);
    }
}

void hud_quick_exit(BattleHudWork* w) {
    // The window's state for the next battle; in free-for-all battles a kept bit stays.
    const bool free_for_all = w && w->rule.battle_kind == kBattleKindSolo;
    if (!free_for_all || g_q.open == 1) g_left_open = g_q.open == 1;
    aet_obj_release(&g_q.base);
    // Disabled buttons are included, since init creates both objects for them as well.
    for (QuickButton& b : g_q.buttons) {
        aet_obj_release(&b.obj);
        aet_obj_release(&b.dark);
        touch_region_destroy(&b.region);
    }
}

