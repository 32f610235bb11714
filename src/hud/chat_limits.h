// The chat send limits: every communication message of the pilot passes this gate before
// a form is queued, so a pilot cannot flood the other cabinets. The counters live in
// BattleHudWork::chat_limits. Main thread only.
#pragma once
#include <cstdint>

struct BattleHudWork;

enum ChatLimitWord : int {
    CHAT_SETUP = 0,         // set by the battle set-up
    CHAT_BURST_WINDOW = 1,  // 4 s; clears the burst count when it runs out
    CHAT_COOLDOWN = 2,      // 0.5 s
    CHAT_BURST_COUNT = 3,
    CHAT_HELP_WINDOW = 4,   // 5 s; clears the help count when it runs out
    CHAT_HELP_COUNT = 5,
    CHAT_HELP_TOTAL = 6,    // never cleared during a battle
    CHAT_LOCKOUT = 7,       // 10 s
};
constexpr int CHAT_KIND_HELP = 27;
constexpr int32_t CHAT_REFUSED_CUE = 65727;

// The four timers, by the frames of the step (each only while positive); the windows
// clear their counters when they run out.
void hud_chat_limits_step(BattleHudWork* w, int frames);
bool hud_chat_blocked(const BattleHudWork* w);
// The gate: false when blocked (the refusal cue plays and no counter changes) or when
// nothing was sent; what passes goes to comm_send_message.
bool hud_chat_send(int value, int addressee, BattleHudWork* w, int kind, int sender);
