// The payload fields of every fixed-size form kind, declared once: each entry is
// F(type, name, array bounds) in wire order. The struct members, the encoder, the
// decoder, the dump and the equality all derive from these lines. Types: i8 u8
// i16 u16 i32 u32 f32 (big-endian on the wire) and ch (text bytes, dumped as a
// quoted string). Bounds are empty, [n] or [a][b].
// A kind whose payload is "payload, [n]" is registered with its size only; its
// fields replace that line when its layout is built.
#pragma once

#define NF_FIELDS_Header(F)
#define NF_FIELDS_MatchReq(F) F(u8, payload, [16])  // payload not yet laid out
#define NF_FIELDS_MatchReqExt(F) F(u8, payload, [32])  // payload not yet laid out
#define NF_FIELDS_MatchResult(F) F(u8, payload, [16])  // payload not yet laid out
#define NF_FIELDS_RoomOpen(F) F(u8, payload, [20])  // payload not yet laid out
#define NF_FIELDS_RoomClose(F) F(u8, payload, [8])  // payload not yet laid out
#define NF_FIELDS_RoomRound(F) F(u8, payload, [8])  // payload not yet laid out
#define NF_FIELDS_PlayerInfo(F) F(u8, payload, [40])  // payload not yet laid out
#define NF_FIELDS_GsLaunch(F) F(u8, payload, [4])  // payload not yet laid out
#define NF_FIELDS_Ping(F) F(u8, payload, [12])  // payload not yet laid out
#define NF_FIELDS_QueryTime(F) F(u8, payload, [8])  // payload not yet laid out
#define NF_FIELDS_ResponseTime(F) F(u8, payload, [12])  // payload not yet laid out
#define NF_FIELDS_GameRule(F) F(u8, payload, [64])  // payload not yet laid out
#define NF_FIELDS_GameOption(F) F(u8, payload, [64])  // payload not yet laid out
#define NF_FIELDS_GameIn1(F) F(u8, payload, [96])  // payload not yet laid out
#define NF_FIELDS_GameInResponse(F) F(u8, payload, [12])  // payload not yet laid out
#define NF_FIELDS_GameOut(F) \
    F(i8, reason, ) F(i8, is_bot, ) F(i8, padding, [2])
#define NF_FIELDS_GsmMapVote(F) F(u8, payload, [4])  // payload not yet laid out
#define NF_FIELDS_GsmMapVoteResult(F) F(u8, payload, [4])  // payload not yet laid out
#define NF_FIELDS_GsmSelectTeamReq(F) F(u8, payload, [4])  // payload not yet laid out
#define NF_FIELDS_GsmSelectTeamSitu(F) F(u8, payload, [32])  // payload not yet laid out
#define NF_FIELDS_GsmSelectTeamResult(F) F(u8, payload, [24])  // payload not yet laid out
#define NF_FIELDS_StageInfo(F) F(u8, payload, [48])  // payload not yet laid out
#define NF_FIELDS_StageInfoResponse(F) F(u8, payload, [4])  // payload not yet laid out
#define NF_FIELDS_Master(F) F(u8, payload, [4])  // payload not yet laid out
#define NF_FIELDS_Query(F) F(u8, payload, [4])  // payload not yet laid out
#define NF_FIELDS_Situation(F) \
    F(u8, conquestobject_ratio, [32]) F(i8, conquestobject_team, [32]) F(i16, vital, [2]) F(f32, controlpoint_vital, [16]) F(f32, controlpoint_shield, [16])
#define NF_FIELDS_GameServerStatus(F) F(u8, payload, [16])  // payload not yet laid out
#define NF_FIELDS_GameResult(F) F(u8, payload, [4])  // payload not yet laid out
#define NF_FIELDS_EntryPlayer(F) F(u8, payload, [92])  // payload not yet laid out
#define NF_FIELDS_LeavePlayer(F) F(u8, payload, [4])  // payload not yet laid out
#define NF_FIELDS_Player(F) \
    F(f32, pos, [3]) F(f32, rot, [3]) F(f32, vel, [3]) F(f32, dir, [3]) F(u32, flag, ) F(f32, vital, ) \
    F(i16, pts_battle, ) F(i16, pts_support, ) F(i16, pts_conquer, ) F(i16, pts_downed, ) F(i16, pts_kill, ) \
    F(i8, stat, ) F(i8, conquest_id, ) F(i8, aiming, ) F(i8, soldier, ) F(i8, arms, ) F(i8, lockon, ) \
    F(i8, damaged_parts, ) F(i8, target_cpid, ) F(u8, field_ratio, ) F(u8, charge, ) F(u32, damaged, ) \
    F(u32, prc_status, ) F(u32, recognized, ) F(u32, multilockon, ) F(u32, aiming_target, )
#define NF_FIELDS_DownPlayer(F) F(u8, payload, [4])  // payload not yet laid out
#define NF_FIELDS_DeadPlayer(F) F(u8, payload, [4])  // payload not yet laid out
#define NF_FIELDS_RepairPlayer(F) F(u8, payload, [12])  // payload not yet laid out
#define NF_FIELDS_Punish(F) F(u8, payload, [4])  // payload not yet laid out
#define NF_FIELDS_DispatchBot(F) F(u8, payload, [12])  // payload not yet laid out
#define NF_FIELDS_Message(F) F(u8, payload, [4])  // payload not yet laid out
#define NF_FIELDS_Shot(F) F(u8, payload, [44])  // payload not yet laid out
#define NF_FIELDS_ShotHit(F) F(u8, payload, [44])  // payload not yet laid out
#define NF_FIELDS_Hit(F) F(u8, payload, [8])  // payload not yet laid out
#define NF_FIELDS_Bullet(F) F(u8, payload, [44])  // payload not yet laid out
#define NF_FIELDS_TouchItem(F) F(u8, payload, [12])  // payload not yet laid out
#define NF_FIELDS_ApplyItem(F) F(u8, payload, [12])  // payload not yet laid out
#define NF_FIELDS_SetItem(F) F(u8, payload, [48])  // payload not yet laid out
#define NF_FIELDS_ActivateItem(F) F(u8, payload, [8])  // payload not yet laid out
#define NF_FIELDS_ClearItem(F) F(u8, payload, [4])  // payload not yet laid out
#define NF_FIELDS_DamageItem(F) F(u8, payload, [20])  // payload not yet laid out
#define NF_FIELDS_ItemStatus(F) F(u8, payload, [44])  // payload not yet laid out
#define NF_FIELDS_UpdateItem(F) F(u8, payload, [40])  // payload not yet laid out
#define NF_FIELDS_RepairItem(F) F(u8, payload, [16])  // payload not yet laid out
#define NF_FIELDS_Scouter(F) F(u8, payload, [36])  // payload not yet laid out
#define NF_FIELDS_StartScouter(F) F(u8, payload, [32])  // payload not yet laid out
#define NF_FIELDS_SetMachine(F) F(u8, payload, [60])  // payload not yet laid out
#define NF_FIELDS_EnterMachine(F) F(u8, payload, [8])  // payload not yet laid out
#define NF_FIELDS_BoardMachine(F) F(u8, payload, [8])  // payload not yet laid out
#define NF_FIELDS_LeaveMachine(F) F(u8, payload, [8])  // payload not yet laid out
#define NF_FIELDS_DamageMachine(F) F(u8, payload, [20])  // payload not yet laid out
#define NF_FIELDS_UpdateMachine(F) F(u8, payload, [64])  // payload not yet laid out
#define NF_FIELDS_UpdateMachineSeat(F) F(u8, payload, [16])  // payload not yet laid out
#define NF_FIELDS_MachineStatus(F) F(u8, payload, [208])  // payload not yet laid out
#define NF_FIELDS_RepairMachine(F) F(u8, payload, [16])  // payload not yet laid out
#define NF_FIELDS_ControlPoint(F) F(u8, payload, [12])  // payload not yet laid out
#define NF_FIELDS_LaserCannon(F) F(u8, payload, [8])  // payload not yet laid out
#define NF_FIELDS_DamageControlPoint(F) F(u8, payload, [20])  // payload not yet laid out
#define NF_FIELDS_RepairPlant(F) F(u8, payload, [16])  // payload not yet laid out
#define NF_FIELDS_SetPlant(F) F(u8, payload, [20])  // payload not yet laid out
#define NF_FIELDS_DamagePlant(F) F(u8, payload, [20])  // payload not yet laid out
#define NF_FIELDS_UpdatePlant(F) F(u8, payload, [12])  // payload not yet laid out
#define NF_FIELDS_PlantStatus(F) F(u8, payload, [16])  // payload not yet laid out
#define NF_FIELDS_RepairEvent(F) F(u8, payload, [16])  // payload not yet laid out
#define NF_FIELDS_SharedParam(F) F(u8, payload, [16])  // payload not yet laid out
#define NF_FIELDS_AriseEvent(F) F(u8, payload, [4])  // payload not yet laid out
#define NF_FIELDS_AriseEvent4(F) F(u8, payload, [8])  // payload not yet laid out
#define NF_FIELDS_GameServerRequest(F) F(u8, payload, [4])  // payload not yet laid out
#define NF_FIELDS_MatchReqExt2(F) F(u8, payload, [36])  // payload not yet laid out
#define NF_FIELDS_GameIn2(F) F(u8, payload, [100])  // payload not yet laid out
#define NF_FIELDS_EntryPlayer2(F) F(u8, payload, [96])  // payload not yet laid out
#define NF_FIELDS_DownPlayer2(F) F(u8, payload, [16])  // payload not yet laid out
#define NF_FIELDS_DeadPlayer2(F) F(u8, payload, [14])  // payload not yet laid out
#define NF_FIELDS_Ping2(F) F(u8, payload, [16])  // payload not yet laid out
#define NF_FIELDS_EntryPlayer3(F) F(u8, payload, [144])  // payload not yet laid out
#define NF_FIELDS_MatchReqExt3(F) F(u8, payload, [80])  // payload not yet laid out
#define NF_FIELDS_GameIn3(F) F(u8, payload, [152])  // payload not yet laid out
#define NF_FIELDS_Shot2(F) F(u8, payload, [48])  // payload not yet laid out
#define NF_FIELDS_ShotHit2(F) F(u8, payload, [48])  // payload not yet laid out
#define NF_FIELDS_UpdateItem2(F) F(u8, payload, [52])  // payload not yet laid out
#define NF_FIELDS_MatchServerRequest(F) F(u8, payload, [8])  // payload not yet laid out
#define NF_FIELDS_MatchServerInfo(F) F(u8, payload, [14])  // payload not yet laid out
#define NF_FIELDS_MatchServerRoomInfo(F) F(u8, payload, [56])  // payload not yet laid out
#define NF_FIELDS_MatchServerPlayerInfo(F) F(u8, payload, [60])  // payload not yet laid out
#define NF_FIELDS_ItemStatus2(F) F(u8, payload, [44])  // payload not yet laid out
#define NF_FIELDS_NotifyLobby(F) F(u8, payload, [8])  // payload not yet laid out
#define NF_FIELDS_EnterLobby(F) F(u8, payload, [40])  // payload not yet laid out
#define NF_FIELDS_EnterLobbyExt(F) F(u8, payload, [108])  // payload not yet laid out
#define NF_FIELDS_LeaveLobby(F) F(u8, payload, [4])  // payload not yet laid out
#define NF_FIELDS_MatchResult2(F) F(u8, payload, [36])  // payload not yet laid out
#define NF_FIELDS_MatchReqExt4(F) F(u8, payload, [100])  // payload not yet laid out
#define NF_FIELDS_MatchServerRoomInfo2(F) F(u8, payload, [96])  // payload not yet laid out
#define NF_FIELDS_ActivatePlant(F) F(u8, payload, [8])  // payload not yet laid out
#define NF_FIELDS_GameIn4(F) F(u8, payload, [180])  // payload not yet laid out
#define NF_FIELDS_GameIn5(F) F(u8, payload, [212])  // payload not yet laid out
#define NF_FIELDS_EntryPlayer4(F) F(u8, payload, [172])  // payload not yet laid out
#define NF_FIELDS_EntryPlayer5(F) F(u8, payload, [204])  // payload not yet laid out
#define NF_FIELDS_PlayerCustomInfo(F) F(u8, payload, [64])  // payload not yet laid out
#define NF_FIELDS_NotifyMachine(F) F(u8, payload, [24])  // payload not yet laid out
#define NF_FIELDS_SituationExt(F) F(u8, payload, [36])  // payload not yet laid out
#define NF_FIELDS_EneTerm(F) F(u8, payload, [20])  // payload not yet laid out
#define NF_FIELDS_EneReq(F) F(u8, payload, [44])  // payload not yet laid out
#define NF_FIELDS_EneNotify(F) F(u8, payload, [16])  // payload not yet laid out
#define NF_FIELDS_EneBoss(F) F(u8, payload, [44])  // payload not yet laid out
#define NF_FIELDS_EneHopper(F) F(u8, payload, [20])  // payload not yet laid out
#define NF_FIELDS_EneZako(F) F(u8, payload, [36])  // payload not yet laid out
#define NF_FIELDS_EneDamage(F) F(u8, payload, [16])  // payload not yet laid out
#define NF_FIELDS_EneObj(F) F(u8, payload, [32])  // payload not yet laid out
#define NF_FIELDS_EneObjNotify(F) F(u8, payload, [8])  // payload not yet laid out
#define NF_FIELDS_PlayerExt(F) \
    F(u16, kill_bot, ) F(u16, pts_core_damage, ) F(u16, have_aether, ) F(u16, deposited_aether, ) \
    F(i8, flag, ) F(i8, add_conquer, ) F(u8, count, ) F(i8, padding8, ) F(i16, mvp_point, [6]) \
    F(i16, kill_acquire_rate, ) F(i8, padding, [6])
#define NF_FIELDS_SetMarker(F) F(u8, payload, [40])  // payload not yet laid out
#define NF_FIELDS_UpdateMarker(F) F(u8, payload, [52])  // payload not yet laid out
#define NF_FIELDS_MarkerStatus(F) F(u8, payload, [56])  // payload not yet laid out
#define NF_FIELDS_TouchMarker(F) F(u8, payload, [6])  // payload not yet laid out
#define NF_FIELDS_DamageMarker(F) F(u8, payload, [20])  // payload not yet laid out
#define NF_FIELDS_AriseEventEx(F) F(u8, payload, [16])  // payload not yet laid out
#define NF_FIELDS_SetHappening(F) F(u8, payload, [8])  // payload not yet laid out
#define NF_FIELDS_NotifyHappening(F) F(u8, payload, [4])  // payload not yet laid out
#define NF_FIELDS_AetherCoin(F) F(u8, payload, [32])  // payload not yet laid out
#define NF_FIELDS_TouchAetherCoin(F) F(u8, payload, [4])  // payload not yet laid out
#define NF_FIELDS_TeamAether(F) F(u8, payload, [8])  // payload not yet laid out
#define NF_FIELDS_ConquestObject(F) \
    F(u8, ratio, ) F(i8, conquest_id, ) F(i8, padding, [2])
#define NF_FIELDS_ShotDouble(F) \
    F(u32, shooter, ) F(u16, arms, ) F(u8, individual, [2]) F(f32, p, [2][3]) F(f32, v, [2][3]) \
    F(u32, item, [2]) F(f32, trip, [2])
#define NF_FIELDS_ShotHitDouble(F) \
    F(u16, arms, ) F(i8, factor, ) F(i8, parts, ) F(u32, target, ) F(u8, individual, [2]) \
    F(i8, padding, [2]) F(f32, damage, ) F(f32, p, [2][3]) F(f32, v, [2][3]) F(f32, trip, [2]) F(u32, shooter, )
