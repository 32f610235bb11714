// Named resets and older-generation conversions of kinds 94..107 and 120..133.
#include "netform/upgrade.h"

#include <cstring>

#define NF_RESET(fn, Name)                  \
    NetForm_##Name& fn(NetForm_##Name& f) { \
        f.clear();                          \
        return f;                           \
    }
NF_RESET(netform_enter_lobby_ext_reset, EnterLobbyExt)
NF_RESET(netform_match_result2_reset, MatchResult2)
NF_RESET(netform_match_req_ext4_reset, MatchReqExt4)
NF_RESET(netform_match_server_room_info2_reset, MatchServerRoomInfo2)
NF_RESET(netform_game_in4_reset, GameIn4)
NF_RESET(netform_game_in5_reset, GameIn5)
NF_RESET(netform_entry_player4_reset, EntryPlayer4)
NF_RESET(netform_entry_player5_reset, EntryPlayer5)
NF_RESET(netform_update_marker_reset, UpdateMarker)
NF_RESET(netform_marker_status_reset, MarkerStatus)
NF_RESET(netform_shot_double_reset, ShotDouble)
NF_RESET(netform_shot_hit_double_reset, ShotHitDouble)
#undef NF_RESET

void net_form_copy_text(char (&dst)[32], const char (&src)[32]) {
    size_t n = 0;
    while (n < 31 && src[n]) ++n;
    std::memset(dst, 0, sizeof dst);
    std::memcpy(dst, src, n);
}

void net_form_set_text(char (&dst)[32], const char* src) {
    std::memset(dst, 0, sizeof dst);
    if (!src) return;
    size_t n = 0;
    while (n < 31 && src[n]) ++n;
    std::memcpy(dst, src, n);
}

namespace {

template <class T, size_t N, size_t M>
void copy_array(T (&dst)[N], const T (&src)[M]) {
    static_assert(M <= N, "an older array is never longer");
    for (size_t i = 0; i < M; ++i) dst[i] = src[i];
}

template <class T, size_t N>
void copy_array(T (&dst)[N][N], const T (&src)[N][N]) {
    for (size_t i = 0; i < N; ++i) copy_array(dst[i], src[i]);
}

// A converted form starts from its construction: reset, then the reliable bit.
template <class F>
void start(F& out) {
    out.clear();
    out.hdr_flag = kNetFlagReliable;
}

template <class In, class Out>
void copy_ids(const In& in, Out& out) {
    out.pid = in.pid;
    out.time_stamp = in.time_stamp;
    out.src_spid = in.src_spid;
}

}  // namespace

void net_enter_lobby_to_ext(const NetForm_EnterLobby& in, NetForm_EnterLobbyExt& out) {
    start(out);
    copy_ids(in, out);
    out.cli_spid = in.cli_spid;
    net_form_copy_text(out.name, in.name);
    out.rank = in.rank;
}

void net_room_info_to_v2(const NetForm_MatchServerRoomInfo& in, NetForm_MatchServerRoomInfo2& out) {
    start(out);
    copy_array(out.version, in.version);
    out.dist_spid = in.dist_spid;
    out.room_spid = in.room_spid;
    out.gs_spid = in.gs_spid;
    out.elpased_time = in.elpased_time;
    out.room_attr = in.room_attr;
    out.event_id = in.event_id;
    out.flag = in.flag;
    out.gsid = in.gsid;
    out.max_player = in.max_player;
    out.max_client = in.max_client;
    out.stage = uint8_t(in.stage);  // the same byte, unsigned in the new kind
    out.num_client = in.num_client;
    out.num_alpha = in.num_alpha;
    out.num_bravo = in.num_bravo;
    out.num_round = in.num_round;
    out.battle_kind = in.battle_kind;
    out.state = in.state;
    out.rank_max = in.rank_max;
    out.rank_min = in.rank_min;
    out.max_bot = in.max_bot;
}

void net_game_in4_to_5(const NetForm_GameIn4& in, NetForm_GameIn5& out) {
    start(out);
    copy_ids(in, out);
    out.version = in.version;
    out.place_id = in.place_id;
    net_form_copy_text(out.name, in.name);
    copy_array(out.rob_parts, in.rob_parts);
    out.lan_id = in.lan_id;
    out.clan = in.clan;
    net_form_copy_text(out.clanname, in.clanname);
    copy_array(out.avatar, in.avatar);
    copy_array(out.emblem[0], in.emblem);
    copy_array(out.nickname, in.nickname);
    copy_array(out.arms, in.arms);
    out.flag = in.flag;
    out.rank = in.rank;
    out.satellite = in.satellite;
}

void net_entry_player4_to_5(const NetForm_EntryPlayer4& in, NetForm_EntryPlayer5& out) {
    start(out);
    out.reserved = in.reserved;
    copy_ids(in, out);
    out.hdr_flag = in.hdr_flag;
    net_form_copy_text(out.name, in.name);
    out.place_id = in.place_id;
    out.clan = in.clan;
    net_form_copy_text(out.clanname, in.clanname);
    copy_array(out.rob_parts, in.rob_parts);
    copy_array(out.avatar, in.avatar);
    copy_array(out.emblem[0], in.emblem);
    copy_array(out.nickname, in.nickname);
    copy_array(out.arms, in.arms);
    out.team = in.team;
    out.rank = in.rank;
    out.count = in.count;
    out.flag = in.is_bot != 0 ? 1 : 0;
}
