// The objectives' links and the helpers the objective files share.
#include "objective/objective_links.h"

#include "core/gamerule.h"
#include "gamenet/net_session.h"
#include "objective/objective_imports.h"
#include "objective/objective_internal.h"
#include "player/player.h"
#include "sound/sound.h"

namespace {
ObjectiveLinks g_links;
}

// Copies the whole set, so the caller's struct may go away afterwards; fields left unset overwrite
// earlier links too.
void objective_set_links(const ObjectiveLinks& links) { g_links = links; }
const ObjectiveLinks& objective_links() { return g_links; }

namespace objective_detail {


void send_form(AbstractNetForm& form, int player_id) { objective_imports().queue_form(form, player_id); }

// The HUD's core alarm (the team's alarm count and its own-or-enemy core flag) and the bots'
// note of it: nothing is raised until the HUD keeps the alarm.
void core_alarm(int) {}

// The network's id wins while a network task exists, even if a local player is present. Without
// the task the local player's index is used, and -1 means neither is there.
int my_player_id() {
    if (net_get_task()) return net_get_my_player_id();
    return has_local_player() ? get_local_player_index() : -1;
}

bool cutscene_playing() { return objective_imports().cutscene_playing(); }

// The byte is read as signed: 15 gives 1.5, while 0 and 0xF6 (-10, so -1.0) both fall back to 1.0.
// A caller can therefore multiply by the result without cancelling or reversing a value.
float rule_factor(uint8_t raw) {
    const float f = float(int8_t(raw)) * 0.1f;
    return f > 0.0f ? f : 1.0f;
}

bool friendly_fire_allowed() {
    GameRuleRecord r{};
    get_game_rule(&r);
    return (r.flags & 1u) != 0;
}

int battle_kind() {
    GameRuleRecord r{};
    get_game_rule(&r);
    return r.battle_kind;
}

void* loop_start(int cue, const Vec3& pos, float range, float level) {
    if (g_links.loop_start) return g_links.loop_start(cue, pos, range, level);
    return snd_se_play_at_held(cue, &pos, range, level, 0.0f);
}

void loop_move(void* handle, const Vec3& pos, float range, float level) {
    if (!handle) return;
    if (g_links.loop_move) return g_links.loop_move(handle, pos, range, level);
    snd_handle_set_position(&pos, range, static_cast<SoundRequest*>(handle), level, 0.0f);
}

// The handle is taken by reference and emptied at the end, so a second stop returns at the first
// test and a later loop_move with it does nothing.
void loop_stop(void*& handle) {
    if (!handle) return;
    if (g_links.loop_stop) {
        g_links.loop_stop(handle);
    } else {
        auto* h = static_cast<SoundRequest*>(handle);
        snd_handle_stop(&h);
        snd_handle_release(&h);
    }
    handle = nullptr;
}

void play_cue(int cue, const Vec3& pos) {
    if (g_links.play_cue) return g_links.play_cue(cue, pos);
    snd_se_play_at(cue, &pos, 150.0f, 1.0f, 0.0f, false);
}

int32_t clock_ms() { return objective_imports().clock_ms(); }

void screen_cue(int cue) {
    if (g_links.screen_cue) return g_links.screen_cue(cue);
    snd_se_request(cue, 1.0f, 2u, 0.0f, 0.0f);
}

}  // namespace objective_detail
