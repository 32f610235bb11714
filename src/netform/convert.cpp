// Generation conversions and NetForm_Player packing.
#include "netform/convert.h"

#include <cmath>

void net_ping_to_ping2(const NetForm_Ping& in, NetForm_Ping2& out) {
    out.clear();
    out.pid = in.pid;
    out.src_spid = in.src_spid;
    out.time_stamp = in.time_stamp;
    // The incoming hdr_flag is not carried over: the converted ping is given kNetFlagReliable
    // whatever the old form held.
    out.hdr_flag = kNetFlagReliable;
    out.timestamp = in.timestamp;
    out.synctime = in.synctime;
    out.cli_spid = in.cli_spid;
    out.average_rtt = 0;
}

void net_shot_to_shot2(const NetForm_Shot& in, NetForm_Shot2& out) {
    out.clear();
    out.reserved = in.reserved;
    out.pid = in.pid;
    out.hdr_flag = in.hdr_flag;
    out.src_spid = in.src_spid;
    out.time_stamp = in.time_stamp;
    out.arms = in.arms;
    uint8_t type = 0;
    if (in.flag & 0x01) type = 1;
    if (in.flag & 0x02) type |= 2;
    // This bit sets both low bits of type, so it gives 3 alone or with the others. Flags 0x01 and
    // 0x02 together also give 3, and with none of the three bits type stays 0.
    if (in.flag & 0x04) type |= 3;
    out.type = type;
    out.individual = 0;
    out.charge = 0;
    for (int i = 0; i < 3; ++i) {
        out.p[i] = in.p[i];
        out.v[i] = in.v[i];
    }
    out.item = in.item;
    out.target = in.target;
    out.trip = in.trip;
    out.shooter = in.shooter;
}

namespace {
// Holds only what the server and client conversions have in common. They differ in header and
// shooter, so each caller fills those itself.
template <class Out>
void copy_down_fields(const NfStruct_DownPlayer& in, Out& out) {
    out.factor = in.factor;
    out.suspect = in.suspect;
    out.condition = in.condition;
    out.kind_ = int32_t(uint32_t(in.kind_));  // zero-extended byte
}
}  // namespace

bool net_down_player_to_v2_server(const NetForm_DownPlayer& in, NetForm_DownPlayer2& out) {
    if (in.suspect < 0) return false;
    out = NetForm_DownPlayer2();
    copy_down_fields(in, out);
    out.shooter = 0;
    out.devolved_aether = 0;
    out.gained_aether = 0;
    return true;
}

void net_down_player_to_v2_client(const NetForm_DownPlayer& in, NetForm_DownPlayer2& out) {
    out = NetForm_DownPlayer2();
    out.reserved = in.reserved;
    out.pid = in.pid;
    out.hdr_flag = in.hdr_flag;
    out.src_spid = in.src_spid;
    out.time_stamp = in.time_stamp;
    copy_down_fields(in, out);
    out.shooter = 0xFFFFFFFFu;
}

void net_dead_player_to_v2_server(const NetForm_DeadPlayer& in, NetForm_DeadPlayer2& out) {
    out = NetForm_DeadPlayer2();
    out.pid = in.pid;
    out.src_spid = in.src_spid;
    out.time_stamp = in.time_stamp;
    out.hdr_flag = kNetFlagReliable;
    out.factor = in.factor;
    out.suspect = in.suspect;
    out.condition = in.condition;
    out.kind_ = int32_t(uint32_t(in.kind_));
    out.shooter = 0;
}

void net_player_set_arms(NetForm_Player& p, int arms_id) {
    // Ids wrap to 12 bits. kArmsNone, 1011 or 0x3F3, stores 0xF3 in arms and 3 in the high half of
    // soldier; net_player_arms rebuilds it as 0xF3 | (0x30 << 4).
    unsigned a = unsigned(arms_id) & 0xFFFu;
    p.arms = int8_t(uint8_t(a & 0xFFu));
    p.soldier = int8_t(uint8_t((uint8_t(p.soldier) & 0x0Fu) | ((a >> 8) << 4)));
}

int net_player_arms(const NetForm_Player& p) {
    return int(uint8_t(p.arms)) | (int(uint8_t(p.soldier) & 0xF0u) << 4);
}

void net_player_set_target_cp(NetForm_Player& p, int cpid, int bits2) {
    p.target_cpid = int8_t(uint8_t((unsigned(cpid) & 0x3Fu) | ((unsigned(bits2) & 3u) << 6)));
}

int net_player_target_cp(const NetForm_Player& p) {
    // Masking drops the 2-bit value, then 32..63 map to -32..-1: cpid -1 is stored as 63 and reads
    // back as 63 - 64.
    int v = uint8_t(p.target_cpid) & 0x3F;
    return v >= 32 ? v - 64 : v;
}

uint8_t net_field_ratio(float value, float max) {
    // Written as a negated comparison so that a NaN maximum also returns 0; the test on r does the
    // same for a NaN value.
    if (!(max > 0.0f)) return 0;
    float r = value / max;
    if (!(r > 0.0f)) return 0;
    if (r >= 1.0f) return 255;
    // Truncates, so half a gauge gives 127 and a positive ratio below 1/255 gives 0.
    return uint8_t(int(r * 255.0f));
}

void netform_game_option_reset(NetForm_GameOption& f) { f.clear(); }
void netform_player_reset(NetForm_Player& f) { f.clear(); }
