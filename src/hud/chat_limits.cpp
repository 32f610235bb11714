// The chat send limits: cool-down, bursts, help calls and the lock-out.
#include "hud/chat_limits.h"

#include <algorithm>

#include "hud/battle_hud.h"
#include "hud/msg_comm.h"
#include "hud/overlay_env.h"
#include "player/player.h"

namespace {
int frames_of(float s) { return int(60.0f * s); }

// Stops at 0 however large the step is, so callers can test for 0 to see that a timer ran out.
void count_down(int32_t& v, int frames) {
    if (v > 0) v = std::max(0, v - frames);
}
}  // namespace

// The outer tests let a count be cleared only in the step where its window reaches 0. Each send
// starts the window again, so a burst is a chain of messages with gaps under 4 s, not a fixed 4 s
// span. The record must not be null here.
void hud_chat_limits_step(BattleHudWork* w, int frames) {
    int32_t* c = w->chat_limits;
    if (c[CHAT_BURST_WINDOW] > 0) {
        count_down(c[CHAT_BURST_WINDOW], frames);
        if (c[CHAT_BURST_WINDOW] == 0) c[CHAT_BURST_COUNT] = 0;
    }
    count_down(c[CHAT_COOLDOWN], frames);
    if (c[CHAT_HELP_WINDOW] > 0) {
        count_down(c[CHAT_HELP_WINDOW], frames);
        if (c[CHAT_HELP_WINDOW] == 0) c[CHAT_HELP_COUNT] = 0;
    }
    count_down(c[CHAT_LOCKOUT], frames);
}

bool hud_chat_blocked(const BattleHudWork* w) { return w->chat_limits[CHAT_COOLDOWN] > 0 || w->chat_limits[CHAT_LOCKOUT] > 0; }

bool hud_chat_send(int value, int addressee, BattleHudWork* w, int kind, int sender) {
    if (!w) return false;
    if (hud_chat_blocked(w)) {
        hud_cue(CHAT_REFUSED_CUE, 2);
        return false;
    }
    int32_t* c = w->chat_limits;
    bool sent = false;
    auto send = [&](bool flag) {
        comm_notify_bots(addressee, kind, sender, value);
        sent = comm_send_message(kind, sender, addressee, value, false, flag);
    };
    // From the eighth help call on, only a sender controlled here still gets through, with the
    // last argument set. The counters below move even when nothing is sent.
    if (kind == CHAT_KIND_HELP && c[CHAT_HELP_TOTAL] >= 7) {
        if (is_player_controlled_here(sender)) send(true);
    } else {
        send(false);
    }
    c[CHAT_COOLDOWN] = frames_of(0.5f);
    c[CHAT_BURST_COUNT] = std::min(c[CHAT_BURST_COUNT] + 1, 65535);
    c[CHAT_BURST_WINDOW] = frames_of(4.0f);
    // The fourth message of a chain is still sent and then starts the lock-out. That outlasts the
    // 4 s window, so the count is back at 0 when sending opens again.
    if (c[CHAT_BURST_COUNT] > 3) c[CHAT_LOCKOUT] = frames_of(10.0f);
    if (kind == CHAT_KIND_HELP) {
        c[CHAT_HELP_TOTAL] = std::min(c[CHAT_HELP_TOTAL] + 1, 65535);
        c[CHAT_HELP_COUNT] = std::min(c[CHAT_HELP_COUNT] + 1, 65535);
        c[CHAT_HELP_WINDOW] = frames_of(5.0f);
        // Stricter for help calls: the second one inside the 5 s window locks.
        if (c[CHAT_HELP_COUNT] > 1) c[CHAT_LOCKOUT] = frames_of(10.0f);
    }
    const int own = has_local_player() ? get_local_player_index() : -1;
    // A sender of -2 is taken as the local player. The gesture doesn't depend on whether the
    // message was sent.
    if (own >= 0 && (sender == -2 || sender == own)) {
        int gesture = -1;
        switch (kind) {
        case 24: gesture = 1; break;
        case 29: gesture = 2; break;
        case 30: gesture = 0; break;
        case 32: gesture = 4; break;
        case 74: gesture = 3; break;
        default: break;
        }
        if (gesture >= 0) player_play_gesture(own, gesture);
    }
    return sent;
}
