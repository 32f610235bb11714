/*
 * Forwards plain-int questions to the player records, turning a missing local player into -1 or
 * false.
 */
#include "player/player_queries.h"

#include "base/mat.h"
#include "player/player.h"

int player_team_of(int id) { return get_player_team(id); }

int player_master_index() { return get_master_player(); }

int player_local_index() {
    return has_local_player() ? get_local_player_index() : -1;
}

bool player_own_robot_point(float out[3]) {
    if (!has_local_player()) return false;
    Mat4 m;
    if (!get_player_bone2_matrix(get_local_player_index(), m)) return false;
    // The translation sits in the fourth column of a row-major matrix.
    out[0] = m.m[3], out[1] = m.m[7], out[2] = m.m[11];
    return true;
}

bool player_entered_targetable_at(int id, Vec3* pos) {
    Vec3 at;
    // A local takes the position, so a failed lookup cannot touch the caller's.
    if (!pos || !player_has_entered(id) || !is_player_targetable(id) || !get_player_position(id, at))
        return false;
    *pos = at;
    return true;
}
