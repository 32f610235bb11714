// Host hooks: on the cabinet that hosts the battle server, its own stage, field
// and enemy systems write their authoritative state into the battle mode through
// these (also the take-over seeding pass replays the cabinet's state with them).
// Each does nothing unless a battle server runs and its battle mode is current.
#pragma once

class NetForm_StageInfo;
class NetForm_Situation;
class NetForm_ConquestObject;
class NetForm_ControlPoint;
class NetForm_ItemStatus;
class NetForm_SetItem;
class NetForm_SetMarker;
class NetForm_MarkerStatus;
class NetForm_SetPlant;
class NetForm_PlantStatus;
class NetForm_SetHappening;
class NetForm_NotifyHappening;
class NetForm_SetMachine;
class NetForm_MachineStatus;
class NetForm_BoardMachine;
class NetForm_SituationExt;
class NetForm_EneTerm;
class NetForm_EneBoss;
class NetForm_EneNotify;
class NetForm_EneZako;
class NetForm_EneObj;
class NetForm_Player;

void host_stage_situation(const NetForm_StageInfo& stage_info, const NetForm_Situation& situation);
void host_conquest_object(const NetForm_ConquestObject& form);
void host_control_point(const NetForm_ControlPoint& form);
void host_item(const NetForm_ItemStatus& status, const NetForm_SetItem& set);
void host_marker(const NetForm_SetMarker& set, const NetForm_MarkerStatus& status);
void host_plant(const NetForm_SetPlant& set, const NetForm_PlantStatus& status);
void host_set_happening(const NetForm_SetHappening& form);
void host_notify_happening(const NetForm_NotifyHappening& form);
void host_machine(const NetForm_SetMachine& set, const NetForm_MachineStatus& status);
void host_board(const NetForm_BoardMachine& form);
void host_situation_ext(const NetForm_SituationExt& form);
void host_term(const NetForm_EneTerm& form);
void host_boss(const NetForm_EneBoss& form);
// A hosted enemy-side bot: its notice (pid = host place, bot_pid, eneid, cp) and its report.
void host_bot(const NetForm_EneNotify& notice, const NetForm_Player& player);
void host_notice(const NetForm_EneNotify& notice, const NetForm_EneZako& zako);
void host_enemy_object(const NetForm_EneObj& form);
