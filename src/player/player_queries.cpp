#include "player/player_queries.h"

#include "base/mat.h"
#include "player/player_services.h"

int player_team_of(int id) { return player_services().get_player_team(id); }

int player_master_index() { return player_services().get_master_player(); }

int player_local_index() {
    PlayerServices& ps = player_services();
    return ps.has_local_player() ? ps.get_local_player_index() : -1;
}

bool player_own_robot_point(float out[3]) {
    PlayerServices& ps = player_services();
    if (!ps.has_local_player()) return false;
    Mat4 m;
    if (!ps.get_player_bone2_matrix(ps.get_local_player_index(), m)) return false;
    out[0] = m.m[3], out[1] = m.m[7], out[2] = m.m[11];
    return true;
}

bool player_entered_targetable_at(int id, Vec3* pos) {
    PlayerServices& ps = player_services();
    Vec3 at;
    if (!pos || !ps.player_has_entered(id) || !ps.is_player_targetable(id) || !ps.get_player_position(id, at))
        return false;
    *pos = at;
    return true;
}
