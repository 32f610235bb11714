// Lobby, matching and battle entry forms (kinds 94..107) and the reusable forms
// of kinds 120..133: their named resets, and the older generations that the
// receivers still accept, read as the current generation.
// A conversion builds the new form from its reset (hdr_flag 0x04), copies the
// header fields it names and the fields both generations share (text at most
// 31 characters and a terminator, the shorter old array filling the first
// entries), and leaves the rest zero.
#pragma once

#include "netform/forms.h"

// Named resets: pid -1, hdr_flag 0, time_stamp and src_spid 0, payload zeroed.
// Each returns the form it was given.
NetForm_EnterLobbyExt& netform_enter_lobby_ext_reset(NetForm_EnterLobbyExt& f);
NetForm_MatchResult2& netform_match_result2_reset(NetForm_MatchResult2& f);
NetForm_MatchReqExt4& netform_match_req_ext4_reset(NetForm_MatchReqExt4& f);
NetForm_MatchServerRoomInfo2& netform_match_server_room_info2_reset(NetForm_MatchServerRoomInfo2& f);
NetForm_GameIn4& netform_game_in4_reset(NetForm_GameIn4& f);
NetForm_GameIn5& netform_game_in5_reset(NetForm_GameIn5& f);
NetForm_EntryPlayer4& netform_entry_player4_reset(NetForm_EntryPlayer4& f);
NetForm_EntryPlayer5& netform_entry_player5_reset(NetForm_EntryPlayer5& f);
NetForm_UpdateMarker& netform_update_marker_reset(NetForm_UpdateMarker& f);
NetForm_MarkerStatus& netform_marker_status_reset(NetForm_MarkerStatus& f);
NetForm_ShotDouble& netform_shot_double_reset(NetForm_ShotDouble& f);
NetForm_ShotHitDouble& netform_shot_hit_double_reset(NetForm_ShotHitDouble& f);

// Kind 95 as the lobby server takes it: pid, time_stamp, src_spid, cli_spid,
// name and rank copied, hdr_flag 0x04.
void net_enter_lobby_to_ext(const NetForm_EnterLobby& in, NetForm_EnterLobbyExt& out);
// Kind 91 as the matching-server view keeps it: version [0..4] and dist_spid ..
// max_bot copied; version [5..6], difficulty and reserve32 0; header as built.
void net_room_info_to_v2(const NetForm_MatchServerRoomInfo& in, NetForm_MatchServerRoomInfo2& out);
// Kind 103 as the game server takes it: pid, time_stamp, src_spid copied,
// hdr_flag 0x04; chips, card_id and the fields new in kind 104 are 0
// (favorite_soldier 0, not -1).
void net_game_in4_to_5(const NetForm_GameIn4& in, NetForm_GameIn5& out);
// Kind 105 as the game-setting receiver takes it: the whole header copied,
// is_bot not 0 sets flag bit 0.
void net_entry_player4_to_5(const NetForm_EntryPlayer4& in, NetForm_EntryPlayer5& out);

// A text field copied at most 31 characters, terminator stored, rest zeroed.
void net_form_copy_text(char (&dst)[32], const char (&src)[32]);
void net_form_set_text(char (&dst)[32], const char* src);
