// Small helpers the bot core's files share.
#pragma once
#include <cstdint>

struct BotWork;
struct BotPlayerEntry;
struct PlayerWork;

namespace botc {
int battle_kind();
bool coop();              // play type 7 or battle kind 3
float dist2(const float a[3], const float b[3]);
float dist2_xz(const float a[3], const float b[3]);
const BotPlayerEntry* entry_of(int player);   // null outside 0..23
const PlayerWork* player(int index);          // null when none
bool in_play(int index);                      // second flag word bit 21
// Logs once per bot that its team block has no members (the divisions are skipped).
bool team_has_members(BotWork* w, int32_t members);
}  // namespace botc
