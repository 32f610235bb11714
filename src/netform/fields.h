// The payload fields of every fixed-size form kind, declared once: each entry is
// F(type, name, array bounds) in wire order. The struct members, the encoder, the
// decoder, the dump and the equality all derive from these lines. Types: i8 u8
// i16 u16 i32 u32 f32 (big-endian on the wire) and ch (text bytes, dumped as a
// quoted string). Bounds are empty, [n] or [a][b]. A field whose name is taken by
// the header or an operation of every form (pid, kind, dispatch) is spelled with a
// trailing "_" and dumps under its own name.
#pragma once

// An empty list is valid: expanding it with whatever F yields nothing, so this kind has no payload
// members and no payload bytes.
#define NF_FIELDS_Header(F)
#define NF_FIELDS_MatchReq(F) \
    F(u32, version, ) F(u32, user_id, ) F(u32, place_id, ) F(i8, mode, ) F(i8, padding, [3])
#define NF_FIELDS_MatchReqExt(F) \
    F(u32, version, [4]) F(i32, clan, ) F(u8, gsid, ) F(i8, max_player, ) F(i8, max_client, ) \
    F(i8, stage, [4]) F(i8, map_sel_mode, ) F(i8, join_target, ) F(i8, battle_kind, ) F(i8, flag, ) \
    F(i8, padding, [1])
#define NF_FIELDS_MatchResult(F) \
    F(i16, lobby_attr, ) F(i16, room_attr, ) F(u8, result, ) F(i8, max_player, ) F(i8, max_client, ) \
    F(i8, map_sel_mode, ) F(i8, stage, [4]) F(i8, join_target, ) F(i8, rank_max, ) F(i8, rank_min, ) \
    F(i8, flag, )
#define NF_FIELDS_RoomOpen(F) \
    F(u32, dist_spid, ) F(u32, lobby_spid, ) F(u32, room_spid, ) F(u32, gs_spid, ) F(u16, room_attr, ) \
    F(i8, padding, [2])
#define NF_FIELDS_RoomClose(F) \
    F(u32, dist_spid, ) F(u16, room_attr, ) F(i8, padding, [2])
#define NF_FIELDS_RoomRound(F) \
    F(u32, dist_spid, ) F(u16, room_attr, ) F(i8, padding, [2])
#define NF_FIELDS_PlayerInfo(F) \
    F(u32, spid, ) F(ch, name, [32]) F(i8, team, ) F(i8, padding, [3])
#define NF_FIELDS_GsLaunch(F) \
    F(u32, gs_spid, )
#define NF_FIELDS_Ping(F) \
    F(u32, timestamp, ) F(u32, synctime, ) F(u32, cli_spid, )
#define NF_FIELDS_QueryTime(F) \
    F(u32, cli_spid, ) F(u32, client_time, )
#define NF_FIELDS_ResponseTime(F) \
    F(u32, cli_spid, ) F(u32, client_time, ) F(u32, server_time, )
// The entries add up to 64 bytes, ordered so that each wider value starts on a multiple of its own
// size: bonus_flag at 32, aetherpoint_qualify at 36, reserve32 at 44. Inserting a single i8 in the
// middle would shift every later field on the wire.
#define NF_FIELDS_GameRule(F) \
    F(i32, time, ) F(u32, battle_start_time, ) F(i32, flag, ) F(i8, respawn_intvl, ) \
    F(i8, max_player, ) F(i8, max_client, ) F(i8, map_sel_mode, ) F(u8, stages, [4]) F(u8, stage, ) \
    F(i8, max_bot, ) F(i8, num_cli_end_anteroom, ) F(u8, battle_id, ) F(i8, join_target, ) \
    F(i8, battle_kind, ) F(i8, disp_info_dist_ratio, ) F(i8, lockon_dist_ratio, ) \
    F(i8, btl_time_start_ratio, ) F(i8, index, ) F(i8, bot_level, ) F(i8, difficulty, ) \
    F(i16, bonus_flag, ) F(u8, num_rematch, ) F(i8, num_cli_end_room, ) F(u16, aetherpoint_qualify, ) \
    F(i16, dis_flag, ) F(u16, cp_conquest_damage, ) F(u8, cp_player_damage_ratio, ) F(u8, padding, ) \
    F(i32, reserve32, [5])
// Adds up to 64 bytes, as GameRule does. The lone padding byte at offset 39 brings flexible_time
// to 40, so it counts as part of the layout and cannot be dropped.
#define NF_FIELDS_GameOption(F) \
    F(i32, normal_time, ) F(i32, anteroom_time, ) F(u8, aether_lifespan, ) F(i8, team, ) \
    F(i8, normal_close_time, ) F(i8, normal_close_vital, ) F(i8, anteroom_close_time, ) \
    F(i8, anteroom_close_vital, ) F(i8, start_intvl, ) F(i8, stage_repeat, ) F(i8, select_mode, ) \
    F(u8, zako_conquer_pw, ) F(i8, num_cli_diff_end_room, ) F(i8, max_cli_team_diff, ) \
    F(i8, damage_time, ) F(i8, select_team_time, ) F(i16, repair_limit, ) F(i32, flag, ) \
    F(i8, dcl_prob_ratio, ) F(u8, aetherpoint_from_cp, ) F(i16, gate_close_time, [3]) \
    F(u16, gate_bonus, ) F(u8, aetherpoint_from_dead, ) F(i8, padding, ) F(u32, flexible_time, ) \
    F(i32, reserve32, [5])
#define NF_FIELDS_GameIn1(F) \
    F(u32, version, ) F(ch, name, [32]) F(u32, rob_parts, [4]) F(u16, avatar, [4]) F(u16, arms, [4][4]) \
    F(i8, bot_flag, ) F(i8, rank, ) F(i8, padding, [2])
#define NF_FIELDS_GameInResponse(F) \
    F(u32, cli_spid, ) F(u32, serial, ) F(u8, result, ) F(i8, flag, ) F(i8, padding, [2])
#define NF_FIELDS_GameOut(F) \
    F(i8, reason, ) F(i8, is_bot, ) F(i8, padding, [2])
#define NF_FIELDS_GsmMapVote(F) \
    F(u8, stage, ) F(i8, padding, [3])
#define NF_FIELDS_GsmMapVoteResult(F) \
    F(u8, stage, ) F(i8, padding, [3])
#define NF_FIELDS_GsmSelectTeamReq(F) \
    F(i8, team, ) F(i8, flag, ) F(i8, padding, [2])
// The byte entries take 24, 2, 1 and 1 bytes, which puts ready_flag at offset 28. The 24 team
// slots have the same bound as GsmSelectTeamResult, so the two need to change together.
#define NF_FIELDS_GsmSelectTeamSitu(F) \
    F(i8, team, [24]) F(i8, frame, [2]) F(i8, frame_not_decided, ) F(i8, padding, [1]) \
    F(u32, ready_flag, )
#define NF_FIELDS_GsmSelectTeamResult(F) \
    F(i8, team, [24])
// cp_attr has 16 entries, the same bound as controlpoint_vital and controlpoint_shield in
// Situation. Raising one alone would leave control points that one form can describe and the other
// cannot.
#define NF_FIELDS_StageInfo(F) \
    F(i8, nb_controlpoint, ) F(u8, cp_shield_intvl, ) F(u8, cp_laser_first, ) F(u8, cp_laser_intvl, ) \
    F(i8, cp_attr, [16]) F(i32, cp_vital, ) F(i32, cp_shield, ) F(f32, cp_conquer_speed, ) \
    F(f32, cp_conquer_multi_factor, ) F(i8, cp_conquer_multi_max, ) F(i8, cp_laser_impact, ) \
    F(i8, enemy_team, ) F(i8, nb_detector, ) F(i8, dt_attr, [8])
#define NF_FIELDS_StageInfoResponse(F) \
    F(i8, received, ) F(i8, padding, [3])
#define NF_FIELDS_Master(F) \
    F(i8, master, ) F(i8, padding, [1]) F(u16, flag, )
#define NF_FIELDS_Query(F) \
    F(u32, request, )
// Two pairs of parallel arrays: index i of conquestobject_ratio goes with index i of
// conquestobject_team, and controlpoint_vital pairs with controlpoint_shield in the same way. With
// the two vital values between them the payload is 196 bytes.
#define NF_FIELDS_Situation(F) \
    F(u8, conquestobject_ratio, [32]) F(i8, conquestobject_team, [32]) F(i16, vital, [2]) \
    F(f32, controlpoint_vital, [16]) F(f32, controlpoint_shield, [16])
#define NF_FIELDS_GameServerStatus(F) \
    F(u32, current_end, ) F(u32, wait_for_next, ) F(i8, current_mode, ) F(i8, next_mode, ) \
    F(i8, flag, ) F(i8, padding, ) F(i32, cparam, )
#define NF_FIELDS_GameResult(F) \
    F(i8, flag, ) F(i8, winner, ) F(i8, factor, ) F(u8, battle_id, )
#define NF_FIELDS_EntryPlayer(F) \
    F(ch, name, [32]) F(u32, rob_parts, [4]) F(u16, avatar, [4]) F(u16, arms, [4][4]) F(i8, team, ) \
    F(i8, rank, ) F(i8, is_bot, ) F(u8, count, )
#define NF_FIELDS_LeavePlayer(F) \
    F(i8, is_bot, ) F(u8, count, ) F(i8, padding, [2])
// A 96-byte payload in which some bytes are packed. soldier carries the top four bits of the arms
// id above its own low four, and target_cpid holds a signed 6-bit id plus two more bits, so use
// the net_player_ functions in convert.h rather than the raw members. The five i16 scores and the
// ten single bytes after them take 20 bytes together, which keeps damaged at offset 76.
#define NF_FIELDS_Player(F) \
    F(f32, pos, [3]) F(f32, rot, [3]) F(f32, vel, [3]) F(f32, dir, [3]) F(u32, flag, ) F(f32, vital, ) \
    F(i16, pts_battle, ) F(i16, pts_support, ) F(i16, pts_conquer, ) F(i16, pts_downed, ) \
    F(i16, pts_kill, ) F(i8, stat, ) F(i8, conquest_id, ) F(i8, aiming, ) F(i8, soldier, ) \
    F(i8, arms, ) F(i8, lockon, ) F(i8, damaged_parts, ) F(i8, target_cpid, ) F(u8, field_ratio, ) \
    F(u8, charge, ) F(u32, damaged, ) F(u32, prc_status, ) F(u32, recognized, ) F(u32, multilockon, ) \
    F(u32, aiming_target, )
// Same four bytes in the same order as DeadPlayer. kind_ is unsigned here and sits before
// condition; the second generation moves and widens it, so the two layouts cannot be read as each
// other.
#define NF_FIELDS_DownPlayer(F) \
    F(i8, factor, ) F(i8, suspect, ) F(u8, kind_, ) F(i8, condition, )
#define NF_FIELDS_DeadPlayer(F) \
    F(i8, factor, ) F(i8, suspect, ) F(u8, kind_, ) F(i8, condition, )
#define NF_FIELDS_RepairPlayer(F) \
    F(i8, target, ) F(i8, padding, [3]) F(u16, duration, ) F(i16, reserve, ) F(f32, vital_param, )
#define NF_FIELDS_Punish(F) \
    F(i8, target, ) F(i8, action, ) F(i8, point, ) F(i8, kind_, )
#define NF_FIELDS_DispatchBot(F) \
    F(u32, cli_spid, ) F(i32, bot_pid, ) F(i8, dispatch_, ) F(i8, team, ) F(i8, padding, [2])
#define NF_FIELDS_Message(F) \
    F(u16, mid, ) F(i8, target, ) F(i8, param, )
// arms is a single byte, so this generation can carry ids 0..255 only. net_shot_to_shot2 copies it
// into the 16-bit arms of Shot2 and turns the flag bits into type.
#define NF_FIELDS_Shot(F) \
    F(u8, arms, ) F(u8, flag, ) F(i8, target_kind, ) F(i8, shooter_kind, ) F(f32, p, [3]) \
    F(f32, v, [3]) F(u32, item, ) F(u32, target, ) F(f32, trip, ) F(u32, shooter, )
#define NF_FIELDS_ShotHit(F) \
    F(u8, arms, ) F(i8, factor, ) F(i8, target, ) F(i8, parts, ) F(i8, kind_, ) F(i8, count, ) \
    F(i8, shooter_kind, ) F(i8, padding, [1]) F(f32, damage, ) F(f32, p, [3]) F(f32, v, [3]) \
    F(f32, trip, ) F(u32, shooter, )
#define NF_FIELDS_Hit(F) \
    F(i8, factor, ) F(i8, target, ) F(i8, kind_, ) F(u8, padding, ) F(f32, damage, )
#define NF_FIELDS_Bullet(F) \
    F(u32, id, ) F(i8, kind_, ) F(i8, stat, ) F(i8, flag, ) F(i8, padding, [1]) F(f32, pos, [3]) \
    F(f32, vel, [3]) F(i32, cparam, [3])
// Byte for byte the same layout as ApplyItem, 12 bytes, so only the form kind tells the two apart.
#define NF_FIELDS_TouchItem(F) \
    F(u32, id, ) F(i32, target, ) F(i8, mode, ) F(i8, padding, [3])
#define NF_FIELDS_ApplyItem(F) \
    F(u32, id, ) F(i32, target, ) F(i8, mode, ) F(i8, padding, [3])
#define NF_FIELDS_SetItem(F) \
    F(u32, id, ) F(u32, serial, ) F(u32, time, ) F(f32, pos, [3]) F(f32, dir, [3]) F(f32, vital, ) \
    F(i8, stat, ) F(i8, revive_vital_ratio, ) F(u8, revive_charge_time, ) F(u8, revive_auto_intvl, ) \
    F(u8, conquer_pw, ) F(i8, padding, [3])
#define NF_FIELDS_ActivateItem(F) \
    F(u32, id, ) F(i8, is_expend, ) F(i8, count, ) F(i8, padding, [2])
#define NF_FIELDS_ClearItem(F) \
    F(u32, id, )
// DamageItem, DamageMachine, DamagePlant and DamageMarker share one 20-byte layout: target id at
// 0, damage at 4, vital at 8, factor at 12, arms at 14 and shooter at 16. Byte 13 is padding,
// except in DamageMachine, where it is dir.
#define NF_FIELDS_DamageItem(F) \
    F(u32, id, ) F(f32, damage, ) F(f32, vital, ) F(i8, factor, ) F(i8, padding, [1]) F(i16, arms, ) \
    F(u32, shooter, )
#define NF_FIELDS_ItemStatus(F) \
    F(u32, id, ) F(u32, time, ) F(f32, pos, [3]) F(f32, dir, [3]) F(f32, vital, ) F(i8, stat, ) \
    F(i8, target_kind, ) F(i16, target_parts, ) F(i32, target, )
#define NF_FIELDS_UpdateItem(F) \
    F(u32, id, ) F(f32, pos, [3]) F(f32, rot, [3]) F(f32, vital, ) F(i8, stat, ) F(i8, target_kind, ) \
    F(i16, target_parts, ) F(i32, target, )
// RepairItem, RepairMachine and RepairPlant have the same 16-byte layout, with repair_param ahead
// of vital_param. RepairEvent lists those two the other way round, so their offsets must not be
// carried over to it.
#define NF_FIELDS_RepairItem(F) \
    F(u32, id, ) F(u16, duration, ) F(i16, padding, ) F(f32, repair_param, ) F(f32, vital_param, )
// Not interchangeable with StartScouter although most names match: here pos and rot come first and
// vital last, while StartScouter begins with its small fields and has no found.
#define NF_FIELDS_Scouter(F) \
    F(f32, pos, [3]) F(f32, rot, [3]) F(u32, found, ) F(i8, stat, ) F(i8, padding, [3]) F(f32, vital, )
#define NF_FIELDS_StartScouter(F) \
    F(i8, kind_, ) F(i8, stat, ) F(i8, padding, [2]) F(f32, vital, ) F(f32, pos, [3]) F(f32, rot, [3])
#define NF_FIELDS_SetMachine(F) \
    F(i32, mcid, ) F(u32, serial, ) F(f32, pos, [3]) F(f32, rot, [3]) F(f32, vital, ) F(i8, nb_seat, ) \
    F(i8, team, ) F(i8, revive_vital_ratio, ) F(u8, revive_charge_time, ) F(u8, revive_auto_intvl, ) \
    F(u8, sflag, ) F(i8, padding, [2]) F(i32, cparam, [4])
#define NF_FIELDS_EnterMachine(F) \
    F(i32, mcid, ) F(i8, seat, ) F(u8, seq, ) F(u8, bullet, ) F(u8, flag, )
// pid_ is a payload value of one signed byte, separate from the pid in the form's header.
// UpdateMachineSeat and RepairEvent have a member of the same kind.
#define NF_FIELDS_BoardMachine(F) \
    F(i32, mcid, ) F(i8, seat, ) F(i8, pid_, ) F(u8, seq, ) F(i8, padding, [1])
#define NF_FIELDS_LeaveMachine(F) \
    F(i32, mcid, ) F(u8, bullet, ) F(i8, padding, [3])
#define NF_FIELDS_DamageMachine(F) \
    F(i32, mcid, ) F(f32, damage, ) F(f32, vital, ) F(i8, factor, ) F(u8, dir, ) F(i16, arms, ) \
    F(u32, shooter, )
#define NF_FIELDS_UpdateMachine(F) \
    F(i32, mcid, ) F(f32, pos, [3]) F(f32, rot, [3]) F(f32, spd, [3]) F(f32, vital, ) F(i8, team, ) \
    F(u8, cflag, ) F(i8, padding, [2]) F(i32, cparam, [4])
#define NF_FIELDS_UpdateMachineSeat(F) \
    F(i32, mcid, ) F(i8, seat, ) F(i8, pid_, ) F(i8, padding, [2]) F(f32, rot, [2])
// Holds the fields of UpdateMachine in the same order, with seat put in after mcid and seat_rot
// added at the end. seat[i] and the two floats of seat_rot[i] share an index, so both first bounds
// must stay 16. The seat angles alone take 16 * 2 * 4 = 128 of the 208 bytes.
#define NF_FIELDS_MachineStatus(F) \
    F(i32, mcid, ) F(i8, seat, [16]) F(f32, pos, [3]) F(f32, rot, [3]) F(f32, spd, [3]) F(f32, vital, ) \
    F(i8, team, ) F(u8, cflag, ) F(i8, padding, [2]) F(i32, cparam, [4]) F(f32, seat_rot, [16][2])
#define NF_FIELDS_RepairMachine(F) \
    F(i32, mcid, ) F(u16, duration, ) F(i16, padding, ) F(f32, repair_param, ) F(f32, vital_param, )
#define NF_FIELDS_ControlPoint(F) \
    F(i8, cpid, ) F(i8, attacked, ) F(i8, padding, [2]) F(f32, vital, ) F(f32, shield, )
#define NF_FIELDS_LaserCannon(F) \
    F(i8, cpid, ) F(u8, intvl, ) F(u8, impact, ) F(i8, team, ) F(u32, time, )
// Unlike the other damage forms, the small fields come first: the id is one byte, so cpid, factor
// and arms fill the first four bytes and damage starts at offset 4. Shield damage is reported
// apart from damage.
#define NF_FIELDS_DamageControlPoint(F) \
    F(i8, cpid, ) F(i8, factor, ) F(i16, arms, ) F(f32, damage, ) F(f32, shield_damage, ) \
    F(f32, vital, ) F(u32, shooter, )
#define NF_FIELDS_RepairPlant(F) \
    F(i32, pltid, ) F(u16, duration, ) F(i16, padding, ) F(f32, repair_param, ) F(f32, vital_param, )
#define NF_FIELDS_SetPlant(F) \
    F(i32, pltid, ) F(u32, set_time, ) F(f32, vital, ) F(i8, team, ) F(i8, revive_vital_ratio, ) \
    F(u8, revive_charge_time, ) F(u8, revive_auto_intvl, ) F(i8, type, ) F(i8, padding, [3])
#define NF_FIELDS_DamagePlant(F) \
    F(i32, pltid, ) F(f32, damage, ) F(f32, vital, ) F(i8, factor, ) F(i8, padding, [1]) F(i16, arms, ) \
    F(u32, shooter, )
// PlantStatus is this form with set_time inserted at offset 4, which moves vital and all that
// follows by four bytes.
#define NF_FIELDS_UpdatePlant(F) \
    F(i32, pltid, ) F(f32, vital, ) F(i8, team, ) F(u8, flag, ) F(i16, action, )
#define NF_FIELDS_PlantStatus(F) \
    F(i32, pltid, ) F(u32, set_time, ) F(f32, vital, ) F(i8, team, ) F(u8, flag, ) F(i16, action, )
#define NF_FIELDS_RepairEvent(F) \
    F(i8, pid_, ) F(i8, sequence, ) F(i8, kind_, ) F(u8, duration, ) F(u32, target, ) \
    F(f32, vital_param, ) F(f32, repair_param, )
#define NF_FIELDS_SharedParam(F) \
    F(u32, pause, ) F(u32, flag, ) F(u32, padding, [2])
#define NF_FIELDS_AriseEvent(F) \
    F(i8, factor, ) F(i8, subject, ) F(i8, object, ) F(i8, param, )
// Widens param to 32 bits. The byte at offset 3, which was param in AriseEvent, is optparam here,
// so a value outside -128..127 needs this form or AriseEventEx.
#define NF_FIELDS_AriseEvent4(F) \
    F(i8, factor, ) F(i8, subject, ) F(i8, object, ) F(i8, optparam, ) F(i32, param, )
#define NF_FIELDS_GameServerRequest(F) \
    F(i8, request, ) F(i8, param8, ) F(i16, param16, )
// Follows MatchReqExt up to flag, with stage now unsigned. rank takes the old padding byte at
// offset 31, which lets ignore_room start at 32, and the total grows from 32 to 36 bytes.
#define NF_FIELDS_MatchReqExt2(F) \
    F(u32, version, [4]) F(i32, clan, ) F(u8, gsid, ) F(i8, max_player, ) F(i8, max_client, ) \
    F(u8, stage, [4]) F(i8, map_sel_mode, ) F(i8, join_target, ) F(i8, battle_kind, ) F(i8, flag, ) \
    F(i8, rank, ) F(i16, ignore_room, ) F(i8, padding, [2])
// Adds place_id straight after version, not at the end, so name moves from offset 4 to 8 and a
// GameIn1 payload is not a prefix of this one.
#define NF_FIELDS_GameIn2(F) \
    F(u32, version, ) F(u32, place_id, ) F(ch, name, [32]) F(u32, rob_parts, [4]) F(u16, avatar, [4]) \
    F(u16, arms, [4][4]) F(i8, bot_flag, ) F(i8, rank, ) F(i8, padding, [2])
// place_id goes in after name, growing the payload from 92 to 96 bytes. From rob_parts on, each
// offset is four higher than in EntryPlayer.
#define NF_FIELDS_EntryPlayer2(F) \
    F(ch, name, [32]) F(u32, place_id, ) F(u32, rob_parts, [4]) F(u16, avatar, [4]) \
    F(u16, arms, [4][4]) F(i8, team, ) F(i8, rank, ) F(i8, is_bot, ) F(u8, count, )
// condition moves up to offset 2 and kind_ becomes an i32 at offset 4. The old unsigned byte is
// zero-extended on conversion, so 200 stays 200 and does not turn into -56.
#define NF_FIELDS_DownPlayer2(F) \
    F(i8, factor, ) F(i8, suspect, ) F(i8, condition, ) F(u8, devolved_aether, ) F(i32, kind_, ) \
    F(u32, shooter, ) F(u8, gained_aether, ) F(i8, padding, [3])
// The fields are packed with no alignment: three bytes and three of padding put kind_ at offset 6,
// and the total is 14 bytes. A compiler would normally place such an i32 member at 8, so the
// payload has to be coded field by field and not copied as a block.
#define NF_FIELDS_DeadPlayer2(F) \
    F(i8, factor, ) F(i8, suspect, ) F(i8, condition, ) F(i8, padding, [3]) F(i32, kind_, ) \
    F(u32, shooter, )
// The first 12 bytes are laid out as in Ping, and average_rtt follows. net_ping_to_ping2 sets it
// to 0, since the old form has nothing to take it from.
#define NF_FIELDS_Ping2(F) \
    F(u32, timestamp, ) F(u32, synctime, ) F(u32, cli_spid, ) F(u32, average_rtt, )
// avatar grows to five entries, or 10 bytes, so the u16 padding after it is needed to return to a
// multiple of four. Without it emblem and everything after would start two bytes early.
#define NF_FIELDS_EntryPlayer3(F) \
    F(ch, name, [32]) F(u32, place_id, ) F(u32, clan, ) F(ch, clanname, [32]) F(u32, rob_parts, [4]) \
    F(u16, avatar, [5]) F(u16, padding, ) F(u16, emblem, [2]) F(u16, nickname, [2]) \
    F(u16, arms, [4][4]) F(i8, team, ) F(i8, rank, ) F(i8, is_bot, ) F(u8, count, )
// stage is a single value here, where MatchReqExt2 has four. The total is 80 bytes, with
// prog_version at offset 76.
#define NF_FIELDS_MatchReqExt3(F) \
    F(u32, version, [4]) F(u32, lan_id, ) F(ch, name, [32]) F(u32, clan, ) F(u8, gsid, ) \
    F(i8, max_player, ) F(i8, max_client, ) F(i8, stage, ) F(i8, max_bot, ) F(i8, bot_level, ) \
    F(i8, difficulty, ) F(i8, map_sel_mode, ) F(i8, join_target, ) F(i8, battle_kind, ) F(i8, flag, ) \
    F(i8, rank, ) F(i16, req_room_attr, ) F(u16, event_id, ) F(i8, team, ) \
    F(i8, num_cli_end_anteroom, ) F(i8, satellite, ) F(i8, flag_ext, ) F(u32, prog_version, )
// Bytes 0..55 are laid out as in GameIn2; lan_id, clan and clanname then come in before avatar.
// The second filler is named padding2 because members of one struct cannot share a name.
#define NF_FIELDS_GameIn3(F) \
    F(u32, version, ) F(u32, place_id, ) F(ch, name, [32]) F(u32, rob_parts, [4]) F(u32, lan_id, ) \
    F(u32, clan, ) F(ch, clanname, [32]) F(u16, avatar, [5]) F(i16, padding, ) F(u16, emblem, [2]) \
    F(u16, nickname, [2]) F(u16, arms, [4][4]) F(u8, flag, ) F(i8, rank, ) F(i8, satellite, ) \
    F(i8, padding2, [1])
// The three padding bytes bring p to offset 8, where Shot has it at 4. From p on, the order and
// types match Shot, which is why the conversion copies those members one to one.
#define NF_FIELDS_Shot2(F) \
    F(u16, arms, ) F(u8, type, ) F(u8, individual, ) F(i8, charge, ) F(i8, padding, [3]) F(f32, p, [3]) \
    F(f32, v, [3]) F(u32, item, ) F(u32, target, ) F(f32, trip, ) F(u32, shooter, )
// target is now a u32 where ShotHit had one signed byte, and kind_ and shooter_kind are gone.
// count moves up to offset 3, so that target starts at 4.
#define NF_FIELDS_ShotHit2(F) \
    F(u16, arms, ) F(i8, factor, ) F(i8, count, ) F(u32, target, ) F(i8, parts, ) F(u8, individual, ) \
    F(i8, charge, ) F(i8, padding, [1]) F(f32, damage, ) F(f32, p, [3]) F(f32, v, [3]) F(f32, trip, ) \
    F(u32, shooter, )
// The three cparam floats and the narrower target_parts make this 52 bytes against 40 for
// UpdateItem. conquest_id and target_parts share the two bytes that were a single i16.
#define NF_FIELDS_UpdateItem2(F) \
    F(u32, id, ) F(f32, pos, [3]) F(f32, rot, [3]) F(f32, cparam, [3]) F(f32, vital, ) F(i8, stat, ) \
    F(u8, flag, ) F(i8, conquest_id, ) F(u8, target_parts, ) F(i32, target, )
#define NF_FIELDS_MatchServerRequest(F) \
    F(u8, request, ) F(i8, flag, ) F(i16, param16, ) F(i32, param32, )
#define NF_FIELDS_MatchServerInfo(F) \
    F(u16, num_all_room, ) F(u16, num_event_room, ) F(u16, num_clan_room, ) F(u16, num_all_user, ) \
    F(u16, num_event_user, ) F(u16, num_clan_user, ) F(i8, padding, [2])
// The dump takes its names from these entries, so respelling one, such as elpased_time, changes
// the dump and each use of the member but leaves the wire as it is.
#define NF_FIELDS_MatchServerRoomInfo(F) \
    F(u32, version, [5]) F(u32, dist_spid, ) F(u32, room_spid, ) F(u32, gs_spid, ) \
    F(u32, elpased_time, ) F(u16, room_attr, ) F(u16, event_id, ) F(u16, flag, ) F(i8, gsid, ) \
    F(i8, max_player, ) F(i8, max_client, ) F(i8, stage, ) F(i8, num_client, ) F(i8, num_alpha, ) \
    F(i8, num_bravo, ) F(i8, num_round, ) F(i8, battle_kind, ) F(i8, state, ) F(i8, rank_max, ) \
    F(i8, rank_min, ) F(i8, max_bot, ) F(i8, paddding, [1])
#define NF_FIELDS_MatchServerPlayerInfo(F) \
    F(ch, name, [32]) F(u32, spid, ) F(u32, user_id, ) F(u32, place_id, ) F(u32, lan_id, ) \
    F(u32, clan, ) F(u16, room_attr, ) F(i8, match_mode, ) F(i8, rank, ) F(i8, team, ) \
    F(i8, satellite, ) F(i8, flag, ) F(i8, padding, [1])
// As long as ItemStatus, 44 bytes, so length cannot tell them apart. target_parts shrinks to the
// low byte of the old big-endian i16: a value of 5, once sent as 00 05 at offsets 38 and 39, now
// is padding 0 followed by 5.
#define NF_FIELDS_ItemStatus2(F) \
    F(u32, id, ) F(u32, time, ) F(f32, pos, [3]) F(f32, dir, [3]) F(f32, vital, ) F(i8, stat, ) \
    F(i8, flag, ) F(i8, padding, ) F(u8, target_parts, ) F(i32, target, )
// Has no padding entries, so param16 starts at offset 1 and param32 at offset 3, for 8 bytes in
// all. A compiler would normally space these members out, so the struct's size is no guide to the
// wire length.
#define NF_FIELDS_NotifyLobby(F) \
    F(u8, purpose, ) F(u16, param16, ) F(u32, param32, ) F(u8, param8, )
#define NF_FIELDS_EnterLobby(F) \
    F(u32, cli_spid, ) F(ch, name, [32]) F(i8, rank, ) F(i8, padding, [3])
#define NF_FIELDS_EnterLobbyExt(F) \
    F(u32, cli_spid, ) F(u32, place_id, ) F(u32, card_id, ) F(u32, clan, ) F(ch, clanname, [32]) \
    F(ch, name, [32]) F(u16, avatar, [6]) F(u16, nickname, [2]) F(i8, rank, ) F(i8, scrm_rank, ) \
    F(i8, team_scrm_rank, ) F(i8, difficulty, ) F(i32, level, ) F(u16, ribbon_gold, ) F(i16, padding, )
#define NF_FIELDS_LeaveLobby(F) \
    F(u32, cli_spid, )
// Keeps the first 16 bytes of MatchResult in shape: the four stage bytes at offset 8 become stage,
// max_bot, bot_level and difficulty. New values are added after flag, so the older offsets stay
// put.
#define NF_FIELDS_MatchResult2(F) \
    F(i16, lobby_attr, ) F(i16, room_attr, ) F(u8, result, ) F(i8, max_player, ) F(i8, max_client, ) \
    F(i8, map_sel_mode, ) F(u8, stage, ) F(i8, max_bot, ) F(i8, bot_level, ) F(i8, difficulty, ) \
    F(i8, join_target, ) F(i8, rank_max, ) F(i8, rank_min, ) F(i8, flag, ) F(u32, gs_version, ) \
    F(u32, flexible_time, ) F(i32, reserve32, [3])
// Reorders rather than extends MatchReqExt3: name comes first, version grows to six words, and
// flag is 16 bits wide. Both stage and the four-entry stages are present. The payload is 100
// bytes.
#define NF_FIELDS_MatchReqExt4(F) \
    F(ch, name, [32]) F(u32, version, [6]) F(u32, lan_id, ) F(u32, clan, ) F(u16, event_id, ) \
    F(u16, flag, ) F(i16, req_room_attr, ) F(u8, gsid, ) F(i8, max_player, ) F(i8, max_client, ) \
    F(u8, stage, ) F(i8, max_bot, ) F(i8, bot_level, ) F(i8, difficulty, ) F(i8, map_sel_mode, ) \
    F(i8, battle_kind, ) F(i8, rank, ) F(i8, team, ) F(i8, num_cli_end_anteroom, ) F(i8, satellite, ) \
    F(u8, event_modified, ) F(u8, stages, [4]) F(i32, match_flag, ) F(i8, scrm_rank, ) \
    F(i8, select_mode, ) F(i8, padding, [2]) F(i32, reserve, )
// Two more version words push each later field back by eight bytes. difficulty takes over the old
// final padding byte, and 32 reserved bytes bring the total to 96.
#define NF_FIELDS_MatchServerRoomInfo2(F) \
    F(u32, version, [7]) F(u32, dist_spid, ) F(u32, room_spid, ) F(u32, gs_spid, ) \
    F(u32, elpased_time, ) F(u16, room_attr, ) F(u16, event_id, ) F(u16, flag, ) F(i8, gsid, ) \
    F(i8, max_player, ) F(i8, max_client, ) F(u8, stage, ) F(i8, num_client, ) F(i8, num_alpha, ) \
    F(i8, num_bravo, ) F(i8, num_round, ) F(i8, battle_kind, ) F(i8, state, ) F(i8, rank_max, ) \
    F(i8, rank_min, ) F(i8, max_bot, ) F(i8, difficulty, ) F(i32, reserve32, [8])
#define NF_FIELDS_ActivatePlant(F) \
    F(i32, pltid, ) F(u8, flag, ) F(i8, padding, ) F(i16, action, )
// Matches GameIn3 through arms, then inserts 16 one-byte chips at offset 148 and appends three
// reserved words, going from 152 to 180 bytes.
#define NF_FIELDS_GameIn4(F) \
    F(u32, version, ) F(u32, place_id, ) F(ch, name, [32]) F(u32, rob_parts, [4]) F(u32, lan_id, ) \
    F(u32, clan, ) F(ch, clanname, [32]) F(u16, avatar, [5]) F(i16, padding, ) F(u16, emblem, [2]) \
    F(u16, nickname, [2]) F(u16, arms, [4][4]) F(u8, chip, [16]) F(u8, flag, ) F(i8, rank, ) \
    F(i8, satellite, ) F(i8, padding2, [1]) F(i32, reserve, [3])
// chip widens to u16, so its 16 entries now take 32 bytes, and emblem becomes two pairs. The sixth
// avatar entry fills the room that padding had in GameIn4. card_id comes before clan, so offsets
// differ from 60 on.
#define NF_FIELDS_GameIn5(F) \
    F(u32, version, ) F(u32, place_id, ) F(ch, name, [32]) F(u32, rob_parts, [4]) F(u32, lan_id, ) \
    F(u32, card_id, ) F(u32, clan, ) F(ch, clanname, [32]) F(u16, avatar, [6]) F(u16, emblem, [2][2]) \
    F(u16, nickname, [2]) F(u16, arms, [4][4]) F(u16, chip, [16]) F(u8, flag, ) F(i8, rank, ) \
    F(i8, satellite, ) F(i8, voice_pitch, ) F(i32, general, ) F(i16, req_arms, ) F(i8, scrm_rank, ) \
    F(i8, team_scrm_rank, ) F(u8, advance_round, ) F(i8, favorite_soldier, ) F(u16, ribbon, [3]) \
    F(i32, reserve, [1])
// Extends EntryPlayer3 with chip before team and reserve at the end. It carries the same one-byte
// chip array as GameIn4.
#define NF_FIELDS_EntryPlayer4(F) \
    F(ch, name, [32]) F(u32, place_id, ) F(u32, clan, ) F(ch, clanname, [32]) F(u32, rob_parts, [4]) \
    F(u16, avatar, [5]) F(u16, padding, ) F(u16, emblem, [2]) F(u16, nickname, [2]) \
    F(u16, arms, [4][4]) F(u8, chip, [16]) F(i8, team, ) F(i8, rank, ) F(i8, is_bot, ) F(u8, count, ) \
    F(i32, reserve, [3])
// The byte after rank is flag here and no longer is_bot, so code that handles several generations
// must not read it as the same member. chip, emblem and avatar have the wider shapes of GameIn5.
#define NF_FIELDS_EntryPlayer5(F) \
    F(ch, name, [32]) F(u32, place_id, ) F(u32, card_id, ) F(u32, clan, ) F(ch, clanname, [32]) \
    F(u32, rob_parts, [4]) F(u16, avatar, [6]) F(u16, emblem, [2][2]) F(u16, nickname, [2]) \
    F(u16, arms, [4][4]) F(u16, chip, [16]) F(i8, team, ) F(i8, rank, ) F(i8, flag, ) F(u8, count, ) \
    F(i32, general, ) F(i16, req_arms, ) F(i8, voice_pitch, ) F(i8, scrm_rank, ) \
    F(i8, team_scrm_rank, ) F(u8, advance_round, ) F(u16, ribbon, [3]) F(i32, reserve, [1])
// Its arrays have the element types and bounds used in GameIn4, but arms comes before rob_parts.
// Chips from GameIn5 are 16-bit and would lose their high byte here.
#define NF_FIELDS_PlayerCustomInfo(F) \
    F(u16, arms, [4][4]) F(u32, rob_parts, [4]) F(u8, chip, [16])
#define NF_FIELDS_NotifyMachine(F) \
    F(i32, mcid, ) F(f32, vital, ) F(i32, cparam, [4])
#define NF_FIELDS_SituationExt(F) \
    F(i32, cparam, [9])
#define NF_FIELDS_EneTerm(F) \
    F(i8, cpid, ) F(u8, flag, ) F(u8, term, ) F(u8, kind_, ) F(u32, start, ) F(u32, finished, ) \
    F(i16, time, ) F(i8, conquered, ) F(u8, obj_total, ) F(u8, obj_downed, ) F(u8, sub_kind, ) \
    F(u8, obj_effective, ) F(i8, expression, )
// eneid and cp are parallel arrays of eight. num is a signed byte read from the wire, so a reader
// has to check it against 0..8 before using it as a loop limit.
#define NF_FIELDS_EneReq(F) \
    F(i32, eneid, [8]) F(i8, cp, [8]) F(i8, num, ) F(i8, kind_, ) F(i8, max_cost, ) F(u8, count, )
#define NF_FIELDS_EneNotify(F) \
    F(u32, cli_spid, ) F(i32, bot_pid, ) F(i8, kind_, ) F(i8, team, ) F(i8, cp, ) F(u8, count, ) \
    F(i32, eneid, )
// active_term and latest_objcnt start at offsets 33 and 37, as they are bytes and need no
// alignment. The two padding bytes round the total up to 44.
#define NF_FIELDS_EneBoss(F) \
    F(f32, vital, ) F(f32, progress, ) F(f32, ap_ratio, ) F(i32, stat, ) F(u32, flag, ) \
    F(u16, kill_enemy, [4]) F(u8, count_core_damage, ) F(u8, down_count, ) F(i8, cur_cost, ) \
    F(u8, latest_term, ) F(u8, latest_count, ) F(u8, active_term, [4]) F(u8, latest_objcnt, [4]) \
    F(u8, revbomb_ang, ) F(i8, padding, [2])
#define NF_FIELDS_EneHopper(F) \
    F(i32, eneid, ) F(f32, rot, [3]) F(i8, flag, ) F(i8, padding, [3])
// rot has two entries, not the three of EneHopper, so a shared copy loop must take its bound from
// the form in hand.
#define NF_FIELDS_EneZako(F) \
    F(i32, eneid, ) F(f32, pos, [3]) F(f32, rot, [2]) F(f32, vital, ) F(u32, flag, ) \
    F(i8, conquest_id, ) F(i8, padding, [3])
#define NF_FIELDS_EneDamage(F) \
    F(i32, eneid, ) F(f32, damage, ) F(f32, vital, ) F(u32, shooter, )
#define NF_FIELDS_EneObj(F) \
    F(i32, eneid, ) F(u8, objcnt, ) F(u8, term, ) F(i8, flag, ) F(i8, padding, ) F(f32, vital_max, ) \
    F(f32, vital, ) F(i32, cparam, [4])
#define NF_FIELDS_EneObjNotify(F) \
    F(i32, eneid, ) F(u8, objcnt, ) F(u8, term, ) F(i8, kind_, ) F(i8, padding, )
// Two fillers, padding8 and padding, keep separate names. The first brings mvp_point to offset 12,
// and the last six bytes round the payload up to 32.
#define NF_FIELDS_PlayerExt(F) \
    F(u16, kill_bot, ) F(u16, pts_core_damage, ) F(u16, have_aether, ) F(u16, deposited_aether, ) \
    F(i8, flag, ) F(i8, add_conquer, ) F(u8, count, ) F(i8, padding8, ) F(i16, mvp_point, [6]) \
    F(i16, kill_acquire_rate, ) F(i8, padding, [6])
#define NF_FIELDS_SetMarker(F) \
    F(u32, id, ) F(u32, time, ) F(f32, pos, [3]) F(f32, dir, [3]) F(f32, vital, ) F(i8, stat, ) \
    F(i8, padding, [3])
#define NF_FIELDS_UpdateMarker(F) \
    F(u32, id, ) F(u32, time, ) F(f32, pos, [3]) F(f32, dir, [3]) F(f32, vital, ) F(i8, stat, ) \
    F(i8, team, ) F(i8, flag, ) F(i8, locater, ) F(i32, carrier, ) F(i32, parent, ) F(i16, parts, ) \
    F(i8, padding, [2])
// UpdateMarker with occupied inserted between carrier and parent, so parent is at offset 48 here
// and at 44 there. The other fields before it line up.
#define NF_FIELDS_MarkerStatus(F) \
    F(u32, id, ) F(u32, time, ) F(f32, pos, [3]) F(f32, dir, [3]) F(f32, vital, ) F(i8, stat, ) \
    F(i8, team, ) F(i8, flag, ) F(i8, locater, ) F(i32, carrier, ) F(u32, occupied, ) F(i32, parent, ) \
    F(i16, parts, ) F(i8, padding, [2])
// Only 6 bytes on the wire. A struct holding a u32 and two bytes is normally rounded up to 8, so
// its size cannot serve as the payload length.
#define NF_FIELDS_TouchMarker(F) \
    F(u32, id, ) F(i8, sw, ) F(i8, stat, )
#define NF_FIELDS_DamageMarker(F) \
    F(u32, id, ) F(f32, damage, ) F(f32, vital, ) F(i8, factor, ) F(i8, padding, [1]) F(i16, arms, ) \
    F(u32, shooter, )
// subject and object widen to 32 bits and optparam becomes three bytes, which fill the gap after
// factor so that subject starts at offset 4.
#define NF_FIELDS_AriseEventEx(F) \
    F(i8, factor, ) F(i8, optparam, [3]) F(i32, subject, ) F(i32, object, ) F(i32, param, )
#define NF_FIELDS_SetHappening(F) \
    F(i8, id, ) F(i8, type, ) F(i8, kind_, ) F(u8, time, ) F(u16, start, ) F(u8, param, ) \
    F(i8, padding, )
#define NF_FIELDS_NotifyHappening(F) \
    F(i8, id, ) F(i8, type, ) F(i8, param, ) F(i8, parent, )
#define NF_FIELDS_AetherCoin(F) \
    F(u32, start_time, ) F(f32, pos, [3]) F(f32, dir, [3]) F(u16, count, ) F(u8, type, ) F(u8, req, )
#define NF_FIELDS_TouchAetherCoin(F) \
    F(i32, id, )
#define NF_FIELDS_TeamAether(F) \
    F(i8, kind_, ) F(i8, current_gate, ) F(i16, gate_bonus, ) F(i16, point, [2])
#define NF_FIELDS_ConquestObject(F) \
    F(u8, ratio, ) F(i8, conquest_id, ) F(i8, padding, [2])
// Two shots in one form: index 0 or 1 picks the shot in individual, p, v, item and trip, while
// shooter and arms are sent once. That takes 72 bytes against 96 for two Shot2 payloads, and there
// is no target, type or charge.
#define NF_FIELDS_ShotDouble(F) \
    F(u32, shooter, ) F(u16, arms, ) F(u8, individual, [2]) F(f32, p, [2][3]) F(f32, v, [2][3]) \
    F(u32, item, [2]) F(f32, trip, [2])
// Uses the same paired index as ShotDouble, but damage, target and parts are single values that
// cover both hits. shooter comes last here and first in ShotDouble.
#define NF_FIELDS_ShotHitDouble(F) \
    F(u16, arms, ) F(i8, factor, ) F(i8, parts, ) F(u32, target, ) F(u8, individual, [2]) \
    F(i8, padding, [2]) F(f32, damage, ) F(f32, p, [2][3]) F(f32, v, [2][3]) F(f32, trip, [2]) F(u32, shooter, )
