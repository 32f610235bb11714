// Packed values inside the payloads of kinds 94..130: the lobby difficulty, the
// favourite soldier of an entry, the 16-bit unit fraction of a plant's action,
// the machine forms' cparam block and the byte block of NetForm_SituationExt.
// Pure functions over the forms; the subsystems that send and receive them call
// these instead of repeating the bit layout.
#pragma once
#include <cstddef>
#include <cstdint>

#include "netform/forms.h"

// ---- lobby and entry -----------------------------------------------------------

// The protocol version word that current senders write into NetForm_GameIn5.
constexpr uint32_t kNetProtocolVersion = 0x0E00E00E;

// Difficulty of a lobby entry from five bytes of the player record: sum below 15
// gives 0, 15..21 gives 1, 22 or more 2.
int8_t net_lobby_difficulty(const int8_t (&bytes)[5]);
// param8 of a NotifyLobby purpose 1: the smallest difficulty of the given
// members, starting from 2; kept within 0..2 whatever the entries hold.
uint8_t net_lobby_min_difficulty(const int8_t* difficulties, size_t count);
// favorite_soldier of the own player's GameIn5: the index of the first largest of
// four counters when it is above 100, else -1.
int8_t net_favorite_soldier(const uint8_t (&counters)[4]);

// ---- unit fraction (NetForm_ActivatePlant action) -------------------------------

// x <= 0 (or NaN) gives 0, x >= 1 gives 0xFFFF, else x * 65535 truncated.
uint16_t net_unit_fraction_to_u16(float x);
// 0 gives 0.0, 0xFFFF exactly 1.0, else v times the float nearest 1/65535.
float net_unit_fraction_from_u16(uint16_t v);
void net_activate_plant_set_action(NetForm_ActivatePlant& f, float x);
float net_activate_plant_action(const NetForm_ActivatePlant& f);

// ---- NetForm_NotifyMachine --------------------------------------------------------

enum class NetMachineUse : int32_t { release = 0, occupy = 1, consume = 2 };
// The cabinet's three requests: vital 0 and cparam as the machine code sends them.
void net_machine_occupy_request(NetForm_NotifyMachine& f, int32_t mcid);
void net_machine_release_request(NetForm_NotifyMachine& f, int32_t mcid);
void net_machine_use_report(NetForm_NotifyMachine& f, int32_t mcid, float used);
// What the game server reads from a request: byte 0 of cparam [3] (0..2 for the
// three requests; anything else is returned as it is) and, for a use report, the
// amount in cparam [2] as a float.
int net_machine_request(const NetForm_NotifyMachine& f);
float net_machine_consumed(const NetForm_NotifyMachine& f);

// T(y): truncated toward zero, 0 < y < 1 gives 1, low 16 bits kept (NaN 0).
uint16_t net_machine_trunc16(float y);
// The game server's state form of a kind-1 machine.
void net_machine_state(NetForm_NotifyMachine& f, int32_t mcid, float vital, bool occupied, float amount,
                       float recharge_seconds);
// A cabinet's view of a state form. False when byte 0 of cparam [0] is not 1.
struct NetMachineState {
    bool occupied = false;
    uint16_t amount = 0;
    uint16_t recharge = 0;  // 60ths of a second
};
bool net_machine_read_state(const NetForm_NotifyMachine& f, NetMachineState& out);

// The game server's pacing of state forms for one machine: feed each battle
// frame's step; true when a state form is due (then the memo is already updated
// as after sending).
struct NetMachineStateMemo {
    float since_last = 0.0f;
    bool occupied = false;
    float amount = 0.0f;
    float recharge = 0.0f;
};
bool net_machine_state_due(NetMachineStateMemo& memo, float dt, bool occupied, float amount, float recharge);

// ---- NetForm_SituationExt parameter block --------------------------------------

constexpr int kSituationExtBytes = 36;
// Byte k of the block is bits 8*(k%4).. of cparam [k/4]. Out-of-range k reads 0
// and writes nothing.
uint8_t net_situation_ext_byte(const NetForm_SituationExt& f, int k);
void net_situation_ext_set_byte(NetForm_SituationExt& f, int k, uint8_t v);
// 16-bit values: bytes k and k+1, low byte first.
uint16_t net_situation_ext_u16(const NetForm_SituationExt& f, int k);
void net_situation_ext_set_u16(NetForm_SituationExt& f, int k, uint16_t v);
// A 32-bit value or float pattern fills one whole entry (block bytes 4*i..4*i+3).
void net_situation_ext_set_float(NetForm_SituationExt& f, int entry, float v);
float net_situation_ext_float(const NetForm_SituationExt& f, int entry);
