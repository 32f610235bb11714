// Player services for callers' tests: 24 writable records, the local and master
// index and the battle kind, with the real id and team rules; command-type calls are
// listed in `calls` for a test to inspect. Install with install_player_services(&fake)
// and uninstall with null.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "player/player_services_null.h"
#include "player/player_work.h"

class FakePlayerServices : public NullPlayerServices {
public:
    std::array<PlayerWork, kPlayerCount> records{};
    PlayerIdContext ctx;
    int (*enemy_team)(PlayerId) = nullptr;
    std::vector<std::string> calls;

    PlayerWork* get_player_work(PlayerId id) override;
    int get_local_player_index() override { return has_local_player() ? ctx.local_index : 0; }
    bool has_local_player() override { return ctx.local_index >= 0 && ctx.local_index < kPlayerCount; }
    void set_local_player(int index) override { ctx.local_index = (index >= 0 && index < kPlayerCount) ? index : -1; }
    bool is_local_player(PlayerId id) override;
    bool is_player_controlled_here(PlayerId id) override;
    int get_master_player() override { return ctx.master_index; }
    void set_master_player(int index) override { ctx.master_index = (index >= 0 && index < kPlayerCount) ? index : -1; }
    int battle_kind() override { return ctx.battle_kind; }
    int get_player_team(PlayerId id) override { return resolve_player_team(id, ctx, records.data(), enemy_team); }
    int get_player_team2(PlayerId id) override;
    bool is_same_team(PlayerId a, PlayerId b) override {
        return resolve_same_team(a, b, ctx, records.data(), enemy_team);
    }
    bool is_other_team(PlayerId a, PlayerId b) override {
        return resolve_other_team(a, b, ctx, records.data(), enemy_team);
    }
    int player_set_team(int index, int team) override;
    bool is_player_down(PlayerId id) override;
    bool is_player_targetable(PlayerId id) override;
    bool get_player_position(PlayerId id, Vec3& out) override;
    float get_player_life_ratio(PlayerId id) override;

    bool send_game_in(PlayerId player) override;
    bool player_set_detected(PlayerId detector, PlayerId target, int slot, float seconds, bool strong,
                             bool notify) override;
    bool player_set_detected_by(bool notify, PlayerId target, PlayerId detector) override;
    void start_player_reaction(PlayerId id, bool strong, bool add_only) override;
    void player_apply_damage(PlayerId target, float damage, float reaction, float extra, const DamageRecord& record,
                             const Vec3& pos, int part) override;
    void player_apply_repair(PlayerId source, PlayerId target, float amount, bool flag) override;
    void player_add_recoil(PlayerId id, float yaw_kick, float pitch_kick) override;
    void player_play_comm_sound(PlayerId who) override;

    // How many times a command-type call was made.
    int count(const std::string& name) const;

private:
    void note(const char* name, PlayerId a = 0, PlayerId b = 0);
};
