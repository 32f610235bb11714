// The helpers the objective files share.
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "gamenet/net_session.h"
#include "objective/objective_imports.h"
#include "objective/objective_internal.h"
#include "player/player.h"
#include "stgobj/stgobj.h"

namespace objective_detail {

bool object_matrix(int32_t object, Mat4& out) {
    if (object == 0 || object == -1) return false;
    const int32_t owner = stgobj_owner_by_link(object);
    return owner != -1 && stgobj_get_object_matrix(owner, &out) != 0;
}

void send_form(AbstractNetForm& form, int player_id) { objective_imports().queue_form(form, player_id); }

int my_player_id() {
    if (net_get_task()) return net_get_my_player_id();
    return has_local_player() ? get_local_player_index() : -1;
}

bool cutscene_playing() { return game_cutscene_playing(); }

float rule_factor(uint8_t raw) {
    const float f = float(int8_t(raw)) * 0.1f;
    return f > 0.0f ? f : 1.0f;
}

// The rule's fields read in place: a copy of the whole record is some 500 instructions, and
// the control points ask for the kind many times a frame.
bool friendly_fire_allowed() { return (battle_setup().rule.flags & 1u) != 0; }

int battle_kind() { return battle_setup().rule.battle_kind; }

void* loop_start(int cue, const Vec3& pos, float range, float level) {
    return objective_imports().loop_start(cue, pos, range, level);
}

void loop_move(void* handle, const Vec3& pos, float range, float level) {
    if (handle) objective_imports().loop_move(handle, pos, range, level);
}

void loop_stop(void*& handle) {
    if (!handle) return;
    objective_imports().loop_stop(handle);
    handle = nullptr;
}

void play_cue(int cue, const Vec3& pos) { objective_imports().play_cue(cue, pos); }

int32_t clock_ms() { return objective_imports().clock_ms(); }

void screen_cue(int cue) { objective_imports().screen_cue(cue); }

}  // namespace objective_detail
