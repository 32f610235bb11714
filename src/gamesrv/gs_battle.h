// The battle mode (mode 4) of the battle server: the battle clock and remaining
// time, the 24 member places with their last reports, the two teams, the battle
// end and the finish wait; the relay of the members' reports to the room, the
// control forms and the player reports. The shared field objects (control points,
// items, machines, plants, markers, happenings, coins, enemies) are the
// BattleField part (gs_field.h).
#pragma once
#include <cstdint>

#include "gamesrv/gs_battle_log.h"
#include "gamesrv/gs_field.h"
#include "gamesrv/gs_internal.h"

namespace gsm {

struct BattlePlayer {
    int place = -1;
    int conquest_index = -1;
    int bot_enemy_id = -1;
    float conquest_weight = 1.0f;
    int state = 0;  // 0 none, 1 joined, 2 playing, 3 finished
    int board_id = -1;
    int carried_marker = -1;
    int enemy_cost = 0;
    NetForm_Player last_player;
    NetForm_PlayerExt last_player_ext;
};

struct BattleTeam {
    float vital = 0.0f;
    int32_t points_held = 0;
    int32_t points_held_ordinary = 0;
    uint32_t downs = 0;
    int32_t aether_total = 0;
    int32_t aether_gate = 0;
    int32_t aether_award_time = 0;
};

class GsmBattle : public GameModeBase, public BattleField {
public:
    GsmBattle();
    ~GsmBattle() override;
    void update() override;
    uint32_t period_value() override { return 0; }
    void member_joined(int destination) override;
    void member_left(int place) override;
    int end_state() const override { return battle_phase; }
    bool excludes_slot(int slot) const override;
    bool kind3_close_condition() const override;

    void end_check();
    void send_battle_state(int destination);
    bool player_user_valid(const BattlePlayer& p) const;
    int player_team(const BattlePlayer& p) const;
    uint32_t player_spid(const BattlePlayer& p) const;
    bool player_is_bot(const BattlePlayer& p) const;
    void player_mark_remove(int place);
    void player_finish_check(BattlePlayer& p, bool kind5);

    // Relayed as they are (the server keeps no state for them).
    bool on_Shot(NetSource s, NetForm_Shot& f) override;
    bool on_ShotHit(NetSource s, NetForm_ShotHit& f) override;
    bool on_Hit(NetSource s, NetForm_Hit& f) override;
    bool on_Bullet(NetSource s, NetForm_Bullet& f) override;
    bool on_Scouter(NetSource s, NetForm_Scouter& f) override;
    bool on_Shot2(NetSource s, NetForm_Shot2& f) override;
    bool on_ShotHit2(NetSource s, NetForm_ShotHit2& f) override;
    bool on_ShotDouble(NetSource s, NetForm_ShotDouble& f) override;
    bool on_ShotHitDouble(NetSource s, NetForm_ShotHitDouble& f) override;
    // Control forms.
    bool on_StageInfo(NetSource s, NetForm_StageInfo& f) override;
    bool on_Query(NetSource s, NetForm_Query& f) override;
    bool on_GameResult(NetSource s, NetForm_GameResult& f) override;
    bool on_GameServerRequest(NetSource s, NetForm_GameServerRequest& f) override;
    bool on_SharedParam(NetSource s, NetForm_SharedParam& f) override;
    // Player reports.
    bool on_Player(NetSource s, NetForm_Player& f) override;
    bool on_PlayerExt(NetSource s, NetForm_PlayerExt& f) override;
    bool on_DownPlayer(NetSource s, NetForm_DownPlayer& f) override;
    bool on_DownPlayer2(NetSource s, NetForm_DownPlayer2& f) override;
    bool on_DeadPlayer(NetSource s, NetForm_DeadPlayer& f) override;
    bool on_DeadPlayer2(NetSource s, NetForm_DeadPlayer2& f) override;
    bool on_AriseEvent(NetSource s, NetForm_AriseEvent& f) override;
    bool on_AriseEvent4(NetSource s, NetForm_AriseEvent4& f) override;
    bool on_TeamAether(NetSource s, NetForm_TeamAether& f) override;

    // Field objects: items, machines, control points, plants, markers,
    // happenings, coins (gs_arbit_*.cpp) and the enemy side (gs_enemy.cpp).
    bool on_TouchItem(NetSource s, NetForm_TouchItem& f) override;
    bool on_SetItem(NetSource s, NetForm_SetItem& f) override;
    bool on_ActivateItem(NetSource s, NetForm_ActivateItem& f) override;
    bool on_ClearItem(NetSource s, NetForm_ClearItem& f) override;
    bool on_DamageItem(NetSource s, NetForm_DamageItem& f) override;
    bool on_UpdateItem(NetSource s, NetForm_UpdateItem& f) override;
    bool on_UpdateItem2(NetSource s, NetForm_UpdateItem2& f) override;
    bool on_RepairItem(NetSource s, NetForm_RepairItem& f) override;
    bool on_SetMachine(NetSource s, NetForm_SetMachine& f) override;
    bool on_EnterMachine(NetSource s, NetForm_EnterMachine& f) override;
    bool on_BoardMachine(NetSource s, NetForm_BoardMachine& f) override;
    bool on_LeaveMachine(NetSource s, NetForm_LeaveMachine& f) override;
    bool on_DamageMachine(NetSource s, NetForm_DamageMachine& f) override;
    bool on_UpdateMachine(NetSource s, NetForm_UpdateMachine& f) override;
    bool on_UpdateMachineSeat(NetSource s, NetForm_UpdateMachineSeat& f) override;
    bool on_RepairMachine(NetSource s, NetForm_RepairMachine& f) override;
    bool on_NotifyMachine(NetSource s, NetForm_NotifyMachine& f) override;
    bool on_DamageControlPoint(NetSource s, NetForm_DamageControlPoint& f) override;
    bool on_SetPlant(NetSource s, NetForm_SetPlant& f) override;
    bool on_DamagePlant(NetSource s, NetForm_DamagePlant& f) override;
    bool on_UpdatePlant(NetSource s, NetForm_UpdatePlant& f) override;
    bool on_ActivatePlant(NetSource s, NetForm_ActivatePlant& f) override;
    bool on_RepairPlant(NetSource s, NetForm_RepairPlant& f) override;
    bool on_RepairEvent(NetSource s, NetForm_RepairEvent& f) override;
    bool on_SetMarker(NetSource s, NetForm_SetMarker& f) override;
    bool on_UpdateMarker(NetSource s, NetForm_UpdateMarker& f) override;
    bool on_TouchMarker(NetSource s, NetForm_TouchMarker& f) override;
    bool on_DamageMarker(NetSource s, NetForm_DamageMarker& f) override;
    bool on_SetHappening(NetSource s, NetForm_SetHappening& f) override;
    bool on_NotifyHappening(NetSource s, NetForm_NotifyHappening& f) override;
    bool on_AetherCoin(NetSource s, NetForm_AetherCoin& f) override;
    bool on_TouchAetherCoin(NetSource s, NetForm_TouchAetherCoin& f) override;
    bool on_EneTerm(NetSource s, NetForm_EneTerm& f) override;
    bool on_EneReq(NetSource s, NetForm_EneReq& f) override;
    bool on_EneNotify(NetSource s, NetForm_EneNotify& f) override;
    bool on_EneBoss(NetSource s, NetForm_EneBoss& f) override;
    bool on_EneZako(NetSource s, NetForm_EneZako& f) override;
    bool on_EneHopper(NetSource s, NetForm_EneHopper& f) override;
    bool on_EneDamage(NetSource s, NetForm_EneDamage& f) override;
    bool on_EneObj(NetSource s, NetForm_EneObj& f) override;
    bool on_EneObjNotify(NetSource s, NetForm_EneObjNotify& f) override;
    // The form's pid is an occupied slot held by the delivering station.
    // The hosting cabinet's own replay (host hooks) passes both checks.
    bool from_owner(NetSource s, const AbstractNetForm& f) const {
        return host_call ? place_valid(f.pid) : owner_check(s, f);
    }
    // The delivering station entered the room.
    bool from_room_member(NetSource s, const AbstractNetForm& f) const { return host_call || from_member(s, f); }
    bool host_call = false;
    // The form comes from the master's own station, naming the master.
    bool from_master(NetSource s, const AbstractNetForm& f) const;

    bool down_bookkeeping(const NetForm_DownPlayer2& f);
    bool death_bookkeeping(const NetForm_DeadPlayer2& f);
    void send_arise_event(const AbstractNetForm& from, int factor, int subject, int object, int param);

    BattlePlayer players[kSlots];
    BattleTeam teams[2];
    bool stage_info_taken = false;
    NetForm_StageInfo stage_info;
    int32_t battle_phase = 1;  // 1 waiting, 2 running, 3 ended, 4 finished
    NetTimer second_timer, finish_timer, cp_send_timer, team_resend_timer, frame_timer;
    uint32_t frame_us = 0;
    float frame_ms = 0, frame_sec = 0, ms_fraction = 0;
    int32_t elapsed_ms = 0, step_ms = 0;
    int32_t remaining_ms = 0;
    NetForm_GameResult result;
    NetForm_GameResult received_result;
    bool arise42_seen = false, arise43_seen = false;
    BattleLog battle_log;
    NetForm_SharedParam shared_param;
    // The last "timeout wait battle finish" line and room-close reason (diagnostics).
    char finish_line[160] = {};
    char close_reason[256] = {};

private:
    void player_step();
    void per_second_check();
    void finish_wait();
    void room_close_check();
    bool owner_check(NetSource s, const AbstractNetForm& f) const;
    bool from_member(NetSource s, const AbstractNetForm& f) const;
};

GsmBattle* gs_battle_mode();  // the current battle mode or null

// Relay of a received form to the room: a copy with the server mark, the client's
// pid, src_spid and time_stamp, into the room bundle its reliable bit names.
bool relay_to_clients(const AbstractNetForm& form);

// Hooks of the enemy side (battle kind 3) the user table calls.
void battle_bot_confirmed(int eneid, int count, int flag);
void battle_take_kind3_replay(const NetForm_EneNotify& notify, const NetForm_Player& player);
void gs_store_player_form_at(int place, const NetForm_Player& form);

}  // namespace gsm
