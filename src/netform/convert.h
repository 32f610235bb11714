// Older generations of forms read as their current generation, and the packed
// bytes of NetForm_Player. The receivers that accept an old kind call these
// before handling it.
#pragma once
#include <cstdint>

#include "netform/forms.h"

// NetForm_Ping as the battle server takes it: a NetForm_Ping2 with average_rtt 0.
void net_ping_to_ping2(const NetForm_Ping& in, NetForm_Ping2& out);
// NetForm_Shot played as a NetForm_Shot2 (type from the flag bits).
void net_shot_to_shot2(const NetForm_Shot& in, NetForm_Shot2& out);
// NetForm_DownPlayer as the game server handles it: default header, shooter 0.
// False (and `out` untouched) when suspect is negative: the server skips it.
bool net_down_player_to_v2_server(const NetForm_DownPlayer& in, NetForm_DownPlayer2& out);
// NetForm_DownPlayer as the player code treats it: same header, shooter all ones.
void net_down_player_to_v2_client(const NetForm_DownPlayer& in, NetForm_DownPlayer2& out);
// NetForm_DeadPlayer as the game server handles it: pid, src_spid and time_stamp
// kept, hdr_flag 0x04, shooter 0.
void net_dead_player_to_v2_server(const NetForm_DeadPlayer& in, NetForm_DeadPlayer2& out);

// NetForm_Player packing.
constexpr int kArmsNone = 1011;
// Bit 30 of `flag`: the place has finished its battle (the game server's finish wait ends).
constexpr uint32_t kNetPlayerFinished = 0x40000000u;
// Arms id bits 0..7 in `arms`, bits 8..11 in bits 4..7 of `soldier` (its low four
// bits are kept).
void net_player_set_arms(NetForm_Player& p, int arms_id);
int net_player_arms(const NetForm_Player& p);
// `target_cpid`: control point id as a signed 6-bit value in bits 0..5, and a
// 2-bit value in bits 6..7.
void net_player_set_target_cp(NetForm_Player& p, int cpid, int bits2);
int net_player_target_cp(const NetForm_Player& p);
// A gauge as a fraction of its maximum in 1/255 steps.
uint8_t net_field_ratio(float value, float max);

// Named resets of the kinds that game code reuses: header defaults with
// hdr_flag 0, payload zeroed (the same as the form's clear()).
void netform_game_option_reset(NetForm_GameOption& f);
void netform_player_reset(NetForm_Player& f);
