// The behaviour library's shared helpers: random numbers, the bot's own records, players
// and control points as the library reads them.
#include <atomic>

#include "base/log.h"
#include "base/rand.h"
#include "bot/behave/bot_behave_internal.h"
#include "bot/bot_internal.h"
#include "bot/bot_stage.h"
#include "bot/bot_team.h"
#include "objective/ctpt_query.h"
#include "player/player.h"

namespace bbh {

// Gives the behaviour code guarded reads of the bot's own records, the players and the control
// points, along with random numbers scaled from game_rand. A player, point or variable index
// outside its range gets a neutral answer (0, -1, false or null) before the underlying query is
// made, with players limited to 0..23 and points to cp_count(). Readers that fill an out array
// report success in their result, so callers must test it before using the array.
float rand_fraction() { return float(game_rand()) / 32767.0f; }
// The product is formed in 64 bits so a large n cannot overflow. Dividing by 32768 keeps a draw of
// 32767 below n: for n = 6 it gives 196602 / 32768 = 5.
int rand_pick(int n) { return n < 1 ? 0 : int(int64_t(game_rand()) * n / 32768); }
float rand_between(float a, float b) {
    if (std::fabs(a - b) < 1e-5f) return a;
    return a + rand_fraction() * (b - a);
}
// Both ends can come up, and they may be passed in either order. For 180..360 the span is 181, so
// a draw of 16384 gives 180 + 90 = 270.
int32_t rand_int_between(int32_t a, int32_t b) {
    if (a > b) std::swap(a, b);
    const int64_t span = int64_t(b) - a + 1;
    return int32_t(a + int64_t(game_rand()) * span / 32768);
}

// Without a self record a shared default one stands in, so callers can read fields without a null
// test.
const BotSelfState& self_of(const BotActionContext& c) {
    static const BotSelfState kNone;
    return c.self ? *c.self : kNone;
}
BotWork* work_of(const BotActionContext& c) { return c.self ? c.self->work : nullptr; }
int team_of(const BotActionContext& c) { return self_of(c).team; }
bool coop() { return botc::coop(); }
int battle_kind() { return botc::battle_kind(); }
bool team_coop_flag(int team) {
    const BotTeamBlock* b = bot_team_block(team);
    return b && b->side_flag;
}
bool boss_side(const BotActionContext& c) {
    const BotWork* w = work_of(c);
    return w && w->d.boss_side;
}
// The variable's value serves as the entry count, so a value of 70 is reported as 64. The cast is
// unchecked: var must name a variable whose entry points to BotKnowEntry records.
const BotKnowEntry* list_of(const BotActionContext& c, int var, int* count) {
    *count = 0;
    if (!c.view || var < 0 || var >= BOT_VAR_COUNT) return nullptr;
    const BotCondVar& v = c.view->var[var];
    if (!v.entry || v.value <= 0) return nullptr;
    *count = v.value > 64 ? 64 : v.value;
    return static_cast<const BotKnowEntry*>(v.entry);
}
int var_value(const BotActionContext& c, int var) {
    return c.view && var >= 0 && var < BOT_VAR_COUNT ? c.view->var[var].value : 0;
}
const void* var_entry(const BotActionContext& c, int var) {
    return c.view && var >= 0 && var < BOT_VAR_COUNT ? c.view->var[var].entry : nullptr;
}

bool player_position(int player, float out[3]) {
    if (player < 0 || player > 23) return false;
    Vec3 p;
    if (!get_player_position(player, p)) return false;
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
    return true;
}
bool player_bone(int player, int bone, float out[3]) {
    if (player < 0 || player > 23) return false;
    Mat4 m;
    const bool ok = bone == 0 ? get_player_bone0_matrix(player, m)
                              : get_player_bone2_matrix(player, m);
    if (!ok) return player_position(player, out);
    out[0] = m.m[3], out[1] = m.m[7], out[2] = m.m[11];
    // One test covers three coordinates, because a NaN or an infinity in one of them makes the sum
    // non-finite.
    if (!std::isfinite(out[0] + out[1] + out[2])) return player_position(player, out);
    return true;
}
bool player_facing(int player, float out[3]) {
    Vec3 r;
    if (player < 0 || player > 23 || !get_player_rotation(player, r)) return false;
    const float a[3] = {r.x, r.y, r.z};
    bot_facing(a, out);
    return true;
}
float player_life(int player) {
    if (player < 0 || player > 23) return 0.0f;
    return fin(get_player_life_ratio(player));
}
bool player_targetable(int player) { return player >= 0 && player <= 23 && is_player_targetable(player); }
int player_team(int player) { return player >= 0 && player <= 23 ? get_player_team(player) : -1; }
bool player_same_side(int a, int b) { return a >= 0 && a <= 23 && b >= 0 && b <= 23 && is_same_team(a, b); }
bool player_is_human(int player) {
    if (player < 0 || player > 23) return false;
    return is_local_player(player) || !is_player_bot(player);
}

int cp_count() {
    const int n = bot_cp_count();
    return n < 0 ? 0 : n > BOT_MAX_POINTS ? BOT_MAX_POINTS : n;
}
bool cp_position(int point, float out[3]) { return point >= 0 && point < cp_count() && bot_cp_position(point, out); }
int cp_team(int point) { return point >= 0 && point < cp_count() ? bot_cp_owner(point) : -1; }
uint32_t cp_flags(int point) { return point >= 0 && point < cp_count() ? bot_cp_flags(point) : 0u; }
bool core_position(int team, float out[3]) {
    if (team != 0 && team != 1) return false;
    const int core = ctpt_get_core(team);
    if (core < 0) return false;
    Vec3 p;
    if (ctpt_get_point_position(core, p)) {
        out[0] = p.x, out[1] = p.y, out[2] = p.z;
        return true;
    }
    return cp_position(core, out);
}
bool front_point(float out[3]) {
    copy3(out, bot_team_data().front_pos);
    return true;
}

void refuse_kind(const char* what, int kind) {
    // One counter serves every caller and kind, so the process logs its first eight refusals and
    // then stays quiet.
    static std::atomic<int> logged{0};
    if (logged.fetch_add(1) < 8) log_print(4, "bot: %s of target kind %d refused (no such kind)\n", what, kind);
}

}  // namespace bbh
