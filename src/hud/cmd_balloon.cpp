// Communication balloon and target command menu.
#include "hud/cmd_balloon.h"

#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "base/log_levels.h"
#include "core/gameflow.h"
#include "core/launch.h"
#include "hud/battle_hud.h"
#include "hud/chat_limits.h"
#include "hud/cmdmenu.h"
#include "hud/feed.h"
#include "core/frame_clock.h"
#include "hud/hud_imports.h"
#include "hud/overlay_env.h"
#include "objective/aether.h"
#include "player/player.h"
#include "player/player_work.h"
#include "ui2d/aet_obj.h"
#include "ui2d/touch.h"

namespace {
// State 0 is idle, 1 a stored request, 2 an open menu and 3 a menu just closed. target_menu_update
// moves it along, and hud_menu_state hands out a reference to this same object.
HudMenuState g_menu;

int own() {
    return has_local_player() ? get_local_player_index() : -2;
}
bool cutscene() { return game_cutscene_playing(); }
// The own robot is out of sight while it warps (state 4) and is not yet on the field (the
// record's second flag word, bit 21).
bool own_hidden() {
    const PlayerWork* p = has_local_player() ? get_player_work(get_local_player_index()) : nullptr;
    return p && p->state == 4 && !(p->flags2 & pflag2::IN_HITS);
}
void tutorial(uint32_t flag) { hud_imports().tutorial_note(flag, -2); }
// The info_panel field stores the menu pointer. Returning a reference lets the create and release
// calls write straight into the work record.
TargetMenu*& menu_of(BattleHudWork* w) { return reinterpret_cast<TargetMenu*&>(w->info_panel); }

void close_menu(BattleHudWork* w) {
    TargetMenu*& m = menu_of(w);
    if (m && m->open) tgtmenu_confirm(&m, 1);
    g_menu.state = 3;
}
}  // namespace

bool hud_chat_off() { return false; }

// A player without a position counts as not near. The limit itself is included: offsets of 3, 4
// and 0 make 5, which is within 5.
bool hud_players_within(int a, int b, float limit) {
    Vec3 pa{}, pb{};
    if (!get_player_position(a, pa) || !get_player_position(b, pb)) return false;
    const float dx = pa.x - pb.x, dy = pa.y - pb.y, dz = pa.z - pb.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz) <= limit;
}
HudMenuState& hud_menu_state() { return g_menu; }

// Decides whether the target goes out as the command's value or as its addressee; what does not
// apply stays -1. Kind 2 on target 5 with command 2 gives value 5, while command 30 gives
// addressee 5. Either output pointer may be null.
void hud_menu_command_args(int kind, int target, int c, int marker, int map_key, int* value, int* addressee) {
    int v = -1, a = -1;
    switch (kind) {
    case 0: case 4: case 18: case 29: case 30: break;
    case 2: case 3: case 6: case 7: case 8: case 21:
        if (c == 30) a = target;
        else v = target;
        break;
    case 9: case 10: case 11: case 12: case 13: case 20: v = target; break;
    case 14: case 15: case 16: case 17: v = marker; break;
    case 19:
        // These four commands name nobody, so both results stay -1.
        if (!(c == 138 || c == 140 || c == 141 || c == 143)) a = target;
        break;
    case 1: case 5: a = target; break;
    case 22: case 23: case 24: case 25: case 26: case 27: v = marker; break;
    case 28: v = map_key; break;
    default: break;
    }
    if (value) *value = v;
    if (addressee) *addressee = a;
}

// The map key of a device menu's target: the low 16 bits of the transfer gate's handle, -1
// without such a gate.
static int map_key_of(int kind, int target) {
    if (kind != 28) return -1;
    const AetherObj* g = aether_gate_at(aether_gate_index(target));
    // Masking the handle to 16 bits keeps a valid key from 0 to 65535, so it cannot be confused
    // with -1.
    return g && g->get_handle() != -1 ? int(uint32_t(g->get_handle()) & 0xFFFFu) : -1;
}

bool hud_menu_send(BattleHudWork* w, int kind, int target, int c) {
    const int marker = -1, key = map_key_of(kind, target);
    int value = -1, addressee = -1;
    hud_menu_command_args(kind, target, c, marker, key, &value, &addressee);
    const bool sent = hud_chat_send(value, addressee, w, c, own());
    // The cue and the tutorial notes depend on the menu kind and command, not on the send result,
    // which is passed back to the caller.
    switch (kind) {
    case 2: case 3: case 6: case 7: case 8: case 21:
        if (c == 2 || c == 3 || c == 5) {
            if (target >= 0 && target < 24) {
                hud_cue(67300, 2);  // no team's detection is known: the spotting cue plays
                tutorial(0x4000);
            }
        }
        break;
    case 1: case 5:
        if (c == 24) tutorial(0x2000);
        break;
    case 0: case 4: case 22: case 23: case 24: case 25: case 26: case 27: case 18: case 29: case 30: case 9: case 10: case 11: case 12: case 13: case 20: case 14:
    case 15: case 16: case 17: case 19: case 28:
        break;
    default:
        if (c == 71) tutorial(0x1000);
        break;
    }
    return sent;
}

bool target_menu_request(BattleHudWork* w, int target, float x, int kind, float y) {
    if (!w || launch_block.quiet_level >= 2 || hud_chat_off()) return false;
    const TargetMenu* m = menu_of(w);
    // An open menu gives way to a request for another kind or target. The same kind and target is
    // refused, so repeating a request does not reopen the menu and renew its time.
    if (g_menu.state == 2 && m && m->open) {
        if (m->selection >= 0 && g_menu.done) return false;
        if (g_menu.kind == kind && g_menu.target == target) return false;
    }
    g_menu.kind = kind;
    g_menu.target = target;
    g_menu.x = x;
    g_menu.y = y;
    // Only stored here; the next target_menu_update opens the menu. A second request before then
    // replaces the first.
    g_menu.state = 1;
    return true;
}

void target_menu_update(BattleHudWork* w) {
    if (!w) return;
    TouchDeviceState t{};
    const bool have = hud_imports().touch_state(t);
    // Without touch input no choice could be made, so a waiting request is dropped as well.
    if (!have) g_menu.state = 0;
    // Counts at least one frame, so the countdown still moves when no elapsed frame is reported.
    const int fe = std::max(1, frames_elapsed());
    if (g_menu.countdown > 0) g_menu.countdown = std::max(0, g_menu.countdown - fe);
    TargetMenu*& m = menu_of(w);
    if (!m) tgtmenu_create(&m);
    switch (g_menu.state) {
    case 1:
        // A menu still open for an earlier target is closed before the new one opens in the same
        // object.
        if (m && m->open) tgtmenu_confirm(&m, 1);
        if (m) tgtmenu_open(g_menu.kind, g_menu.x, m, g_menu.y, g_menu.target);
        g_menu.state = 2;
        g_menu.countdown = seconds_to_frames(5.0f);
        g_menu.done = 0;
        break;
    case 3:
        g_menu.state = 0;
        break;
    case 2: {
        if (!m) {
            g_menu.state = 3;
            break;
        }
        if (cutscene()) {
            close_menu(w);
            break;
        }
        // Holding a touch keeps renewing the five seconds, so the time limit starts to run at
        // release.
        if (t.held) g_menu.countdown = seconds_to_frames(5.0f);
        if (hud_chat_blocked(w)) tgtmenu_disable_all(&m);
        // A release is a touch held at the last update and gone now, which is why was_touching is
        // stored after the switch.
        const bool released = g_menu.was_touching && !t.held;
        if (released) {
            if (hud_chat_blocked(w)) {
                hud_cue(CHAT_REFUSED_CUE, 2);
                g_menu.done = 1;
            } else {
                const int c = tgtmenu_chosen_row(&m);
                if (c < 0) {
                    // Letting go without a chosen row sends nothing and leaves the menu open until
                    // the countdown ends or a later release picks a row.
                    g_menu.done = 1;
                } else {
                    if (hud_menu_send(w, g_menu.kind, g_menu.target, c))
                        log_print(LOG_SEV_NOTICE, "hud: command %d sent from menu %d on %d\n", c, g_menu.kind,
                                  g_menu.target);
                    close_menu(w);
                }
            }
        } else if (g_menu.done || t.pressed || !t.held) {
            if (g_menu.countdown <= 0) close_menu(w);
        }
        break;
    }
    default:
        break;
    }
    g_menu.was_touching = have && t.held;
    if (m) tgtmenu_update(m);
}

void comm_balloon_update(BattleHudWork* w) {
    if (!w) return;
    CommBalloon& b = hud_feed_work().balloon;
    HudPopupArea& area = w->popup_area;
    const int fe = std::max(1, frames_elapsed());
    if (b.countdown > 0) b.countdown = std::max(0, b.countdown - fe);
    AetObj** slot = &area.slot.obj;
    switch (b.active) {
    case 1:
        // The first update starts the animation and moves on to state 2 at once, so the balloon
        // can be drawn in the same pass.
        if (aet_obj_setup_segment_loop(COMM_BALLOON_LAYOUT, 0, slot, "pop_up", nullptr, "loop_st", "loop_st", "loop_end", 11.0f))
            (*slot)->flags |= AET_OBJ_LOOP;
        b.countdown = seconds_to_frames(5.0f);
        b.active = 2;
        break;
    case 2:
        // A speaker who leaves the battle ends the balloon early: the zeroed countdown starts the
        // closing animation just below.
        if (b.speaker >= 0 && b.speaker < 24 && !is_player_in_battle(b.speaker)) b.countdown = 0;
        if (b.countdown < 1) {
            hud_play_out(slot);
            b.active = 3;
        }
        break;
    case 3:
        if (hud_obj_done(slot)) b.active = 0;
        break;
    default:
        break;
    }
    area.words[0] = b.active;
    bool draw = false;
    if (b.active == 1 || b.active == 2) {
        // A negative value, speaker -2 or the own player passes without a distance check; other
        // speakers must be within 150 units.
        const bool near = b.value < 0 || b.speaker == -2 || b.speaker == own() ||
                          hud_players_within(b.speaker, own(), 150.0f);
        draw = near && !(w->flags & HUD_BATTLE_OVER) && !cutscene() &&
               !own_hidden();
    }
    // Bit 0 is rewritten on every update and the other bits are kept. Bit 1 is only read here and
    // decides whether the animation advances.
    area.slot.flags = (area.slot.flags & ~1u) | (draw ? 1u : 0u);
    if ((area.slot.flags & 2u) && *slot) aet_obj_update(*slot);
}

void hud_cmd_init(BattleHudWork* w) {
    g_menu = HudMenuState{};
    // A menu already stored in the record is kept; creating another would overwrite the pointer to
    // it.
    if (w && !w->info_panel) tgtmenu_create(&menu_of(w));
}
void hud_cmd_exit(BattleHudWork* w) {
    if (w && w->info_panel) tgtmenu_release(&menu_of(w));
    // Clearing the state also drops a waiting request, so it cannot open a menu in the next
    // battle.
    g_menu = HudMenuState{};
}
void hud_cmd_draw(BattleHudWork* w) {
    if (w && w->info_panel) tgtmenu_draw(menu_of(w));
}

