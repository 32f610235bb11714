// The kind registry: every battle form kind, once. Columns: kind id, name (the
// class is NetForm_<name>, its payload NfStruct_<name>, its handler on_<name>),
// the stated wire size in bytes (header and payload; for kinds 75, 76 and 101 the
// size when empty), reliable (1) or not (0), and the payload shape: F fixed
// fields (netform/fields.h), B bundle, V length-prefixed bytes.
// The stated sizes are checked by the tests against the measured ones; the codec
// itself derives every size from the field tables.
#pragma once

// Each user defines X with five parameters, expands the list and then undefines X, so a row adds
// the class, its forward declaration and its handler together. The virtual handlers are declared
// in row order: inserting or moving a row shifts every later handler, so new kinds go at the end.
// The shape letter is pasted into a macro name: F builds the payload struct from NF_FIELDS_<name>,
// which must exist, while B and V expand to nothing and need a hand-written struct that sets its
// own reliability. A // comment between rows would swallow the rows after it, because the
// backslashes join the lines first.
#define NF_KINDS(X) \
    X(  0, Header,                       11, 1, F) \
    X(  1, MatchReq,                     27, 1, F) \
    X(  2, MatchReqExt,                  43, 1, F) \
    X(  3, MatchResult,                  27, 1, F) \
    X(  4, RoomOpen,                     31, 1, F) \
    X(  5, RoomClose,                    19, 1, F) \
    X(  6, RoomRound,                    19, 1, F) \
    X(  7, PlayerInfo,                   51, 1, F) \
    X(  8, GsLaunch,                     15, 1, F) \
    X(  9, Ping,                         23, 1, F) \
    X( 10, QueryTime,                    19, 1, F) \
    X( 11, ResponseTime,                 23, 1, F) \
    X( 12, GameRule,                     75, 1, F) \
    X( 13, GameOption,                   75, 1, F) \
    X( 14, GameIn1,                     107, 1, F) \
    X( 15, GameInResponse,               23, 1, F) \
    X( 16, GameOut,                      15, 1, F) \
    X( 17, GsmMapVote,                   15, 1, F) \
    X( 18, GsmMapVoteResult,             15, 1, F) \
    X( 19, GsmSelectTeamReq,             15, 1, F) \
    X( 20, GsmSelectTeamSitu,            43, 1, F) \
    X( 21, GsmSelectTeamResult,          35, 1, F) \
    X( 22, StageInfo,                    59, 1, F) \
    X( 23, StageInfoResponse,            15, 1, F) \
    X( 24, Master,                       15, 1, F) \
    X( 25, Query,                        15, 1, F) \
    X( 26, Situation,                   207, 1, F) \
    X( 27, GameServerStatus,             27, 1, F) \
    X( 28, GameResult,                   15, 1, F) \
    X( 29, EntryPlayer,                 103, 1, F) \
    X( 30, LeavePlayer,                  15, 1, F) \
    X( 31, Player,                      107, 0, F) \
    X( 32, DownPlayer,                   15, 1, F) \
    X( 33, DeadPlayer,                   15, 1, F) \
    X( 34, RepairPlayer,                 23, 1, F) \
    X( 35, Punish,                       15, 1, F) \
    X( 36, DispatchBot,                  23, 1, F) \
    X( 37, Message,                      15, 1, F) \
    X( 38, Shot,                         55, 1, F) \
    X( 39, ShotHit,                      55, 1, F) \
    X( 40, Hit,                          19, 1, F) \
    X( 41, Bullet,                       55, 0, F) \
    X( 42, TouchItem,                    23, 1, F) \
    X( 43, ApplyItem,                    23, 1, F) \
    X( 44, SetItem,                      59, 1, F) \
    X( 45, ActivateItem,                 19, 1, F) \
    X( 46, ClearItem,                    15, 1, F) \
    X( 47, DamageItem,                   31, 1, F) \
    X( 48, ItemStatus,                   55, 1, F) \
    X( 49, UpdateItem,                   51, 1, F) \
    X( 50, RepairItem,                   27, 1, F) \
    X( 51, Scouter,                      47, 0, F) \
    X( 52, StartScouter,                 43, 1, F) \
    X( 53, SetMachine,                   71, 1, F) \
    X( 54, EnterMachine,                 19, 1, F) \
    X( 55, BoardMachine,                 19, 1, F) \
    X( 56, LeaveMachine,                 19, 1, F) \
    X( 57, DamageMachine,                31, 1, F) \
    X( 58, UpdateMachine,                75, 0, F) \
    X( 59, UpdateMachineSeat,            27, 0, F) \
    X( 60, MachineStatus,               219, 1, F) \
    X( 61, RepairMachine,                27, 1, F) \
    X( 62, ControlPoint,                 23, 1, F) \
    X( 63, LaserCannon,                  19, 1, F) \
    X( 64, DamageControlPoint,           31, 1, F) \
    X( 65, RepairPlant,                  27, 1, F) \
    X( 66, SetPlant,                     31, 1, F) \
    X( 67, DamagePlant,                  31, 1, F) \
    X( 68, UpdatePlant,                  23, 0, F) \
    X( 69, PlantStatus,                  27, 1, F) \
    X( 70, RepairEvent,                  27, 1, F) \
    X( 71, SharedParam,                  27, 1, F) \
    X( 72, AriseEvent,                   15, 1, F) \
    X( 73, AriseEvent4,                  19, 1, F) \
    X( 74, GameServerRequest,            15, 1, F) \
    X( 75, Multi,                        11, 1, B) \
    X( 76, UdpMulti,                     11, 0, B) \
    X( 77, MatchReqExt2,                 47, 1, F) \
    X( 78, GameIn2,                     111, 1, F) \
    X( 79, EntryPlayer2,                107, 1, F) \
    X( 80, DownPlayer2,                  27, 1, F) \
    X( 81, DeadPlayer2,                  25, 1, F) \
    X( 82, Ping2,                        27, 1, F) \
    X( 83, EntryPlayer3,                155, 1, F) \
    X( 84, MatchReqExt3,                 91, 1, F) \
    X( 85, GameIn3,                     163, 1, F) \
    X( 86, Shot2,                        59, 1, F) \
    X( 87, ShotHit2,                     59, 1, F) \
    X( 88, UpdateItem2,                  63, 0, F) \
    X( 89, MatchServerRequest,           19, 1, F) \
    X( 90, MatchServerInfo,              25, 1, F) \
    X( 91, MatchServerRoomInfo,          67, 1, F) \
    X( 92, MatchServerPlayerInfo,        71, 1, F) \
    X( 93, ItemStatus2,                  55, 1, F) \
    X( 94, NotifyLobby,                  19, 1, F) \
    X( 95, EnterLobby,                   51, 1, F) \
    X( 96, EnterLobbyExt,               119, 1, F) \
    X( 97, LeaveLobby,                   15, 1, F) \
    X( 98, MatchResult2,                 47, 1, F) \
    X( 99, MatchReqExt4,                111, 1, F) \
    X(100, MatchServerRoomInfo2,        107, 1, F) \
    X(101, Variable,                     13, 1, V) \
    X(102, ActivatePlant,                19, 1, F) \
    X(103, GameIn4,                     191, 1, F) \
    X(104, GameIn5,                     223, 1, F) \
    X(105, EntryPlayer4,                183, 1, F) \
    X(106, EntryPlayer5,                215, 1, F) \
    X(107, PlayerCustomInfo,             75, 1, F) \
    X(108, NotifyMachine,                35, 1, F) \
    X(109, SituationExt,                 47, 1, F) \
    X(110, EneTerm,                      31, 1, F) \
    X(111, EneReq,                       55, 1, F) \
    X(112, EneNotify,                    27, 1, F) \
    X(113, EneBoss,                      55, 0, F) \
    X(114, EneHopper,                    31, 1, F) \
    X(115, EneZako,                      47, 0, F) \
    X(116, EneDamage,                    27, 1, F) \
    X(117, EneObj,                       43, 1, F) \
    X(118, EneObjNotify,                 19, 1, F) \
    X(119, PlayerExt,                    43, 0, F) \
    X(120, SetMarker,                    51, 1, F) \
    X(121, UpdateMarker,                 63, 1, F) \
    X(122, MarkerStatus,                 67, 1, F) \
    X(123, TouchMarker,                  17, 1, F) \
    X(124, DamageMarker,                 31, 1, F) \
    X(125, AriseEventEx,                 27, 1, F) \
    X(126, SetHappening,                 19, 1, F) \
    X(127, NotifyHappening,              15, 1, F) \
    X(128, AetherCoin,                   43, 1, F) \
    X(129, TouchAetherCoin,              15, 1, F) \
    X(130, TeamAether,                   19, 1, F) \
    X(131, ConquestObject,               15, 1, F) \
    X(132, ShotDouble,                   83, 1, F) \
    X(133, ShotHitDouble,                87, 1, F)
