#include "fake_player_services.h"

#include <algorithm>
#include <string>

PlayerWork* FakePlayerServices::get_player_work(PlayerId id) {
    const int i = resolve_player_index(id, ctx);
    return i < 0 ? nullptr : &records[size_t(i)];
}

bool FakePlayerServices::is_local_player(PlayerId id) {
    if (id == -2 || id == -3) return true;
    return id >= 0 && id < kPlayerCount && id == ctx.local_index;
}

bool FakePlayerServices::is_player_controlled_here(PlayerId id) {
    if (id == -4 || id == -5 || id == -6) return ctx.master_index >= 0 && ctx.master_index == ctx.local_index;
    const PlayerWork* w = get_player_work(id);
    return w && (w->flags & pflag::HERE);
}

int FakePlayerServices::get_player_team2(PlayerId id) {
    if (id == -5 || id == -11) return 0;
    if (id == -6 || id == -12) return 1;
    const PlayerWork* w = get_player_work(id);
    return w ? w->team2 : -1;
}

int FakePlayerServices::player_set_team(int index, int team) {
    if (index < 0 || index >= kPlayerCount) return -1;
    PlayerWork& w = records[size_t(index)];
    const int old = w.team;
    if (ctx.battle_kind == kBattleKindSolo) {
        w.team = index == ctx.local_index ? 0 : 1;
        w.team2 = index;
    } else {
        w.team = w.team2 = team;
    }
    if (w.entry.valid) w.entry.team = w.team;
    note("player_set_team", index, team);
    return old;
}

bool FakePlayerServices::is_player_down(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    return w && (w->state == 6 || w->state == 7);
}

bool FakePlayerServices::is_player_targetable(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    return w && (w->flags2 & pflag2::IN_HITS);
}

bool FakePlayerServices::get_player_position(PlayerId id, Vec3& out) {
    const PlayerWork* w = get_player_work(id);
    if (!w) return false;
    out = w->pos;
    return true;
}

float FakePlayerServices::get_player_life_ratio(PlayerId id) {
    const PlayerWork* w = get_player_work(id);
    if (!w || (w->out_flags & 4) || w->life_max <= 0.0f) return 0.0f;
    return w->life / w->life_max;
}

bool FakePlayerServices::send_game_in(PlayerId player) {
    note("send_game_in", player);
    return true;
}

bool FakePlayerServices::player_set_detected(PlayerId detector, PlayerId target, int, float, bool, bool) {
    note("player_set_detected", detector, target);
    return get_player_work(target) != nullptr;
}

bool FakePlayerServices::player_set_detected_by(bool, PlayerId target, PlayerId detector) {
    note("player_set_detected_by", target, detector);
    return get_player_work(target) != nullptr;
}

void FakePlayerServices::start_player_reaction(PlayerId id, bool, bool) { note("start_player_reaction", id); }

void FakePlayerServices::player_apply_damage(PlayerId target, float damage, float, float, const DamageRecord&,
                                             const Vec3&, int) {
    note("player_apply_damage", target);
    if (PlayerWork* w = get_player_work(target)) w->life -= damage;
}

void FakePlayerServices::player_apply_repair(PlayerId source, PlayerId target, float, bool) {
    note("player_apply_repair", source, target);
}

void FakePlayerServices::player_add_recoil(PlayerId id, float, float) { note("player_add_recoil", id); }

void FakePlayerServices::player_play_comm_sound(PlayerId who) { note("player_play_comm_sound", who); }

int FakePlayerServices::count(const std::string& name) const {
    return int(std::count_if(calls.begin(), calls.end(),
                             [&](const std::string& c) { return c.compare(0, name.size() + 1, name + "(") == 0; }));
}

void FakePlayerServices::note(const char* name, PlayerId a, PlayerId b) {
    calls.push_back(std::string(name) + "(" + std::to_string(a) + "," + std::to_string(b) + ")");
}
