// Item sensing, the field of each sensor kind: its range and the test of a point (the
// swept beam of the infrared sensors and the large recon plane, cones of the search
// devices, spheres and columns of the others), and the scan the sensor kinds run.
#include <algorithm>
#include <cmath>

#include "core/gamerule.h"
#include "score/score_events.h"
#include "enemy/ene_hits.h"
#include "field/happening.h"
#include "field/item_internal.h"
#include "field/marker.h"
#include "gamenet/net_session.h"
#include "player/player.h"
#include "player/player_work.h"
#include "sound/sound.h"

using namespace item_detail;

namespace {

bool nonzero(float v) { return std::fabs(v) >= 0.00001f; }
Vec3 kd3(const ItemWork& it, int at) { return {it.kind_data[at], it.kind_data[at + 1], it.kind_data[at + 2]}; }
float dist_sq(const Vec3& a, const Vec3& b) {
    const Vec3 d = vec3_sub(a, b);
    return vec3_dot(d, d);
}
float flat_dist_sq(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}
bool infrared(const ItemWork& it) { return it.kind == 7 && it.def && it.def->arms_id >= 588 && it.def->arms_id <= 590; }

// The flattened cone of a search device: `opening` degrees in all (360 or more: no cone).
bool in_cone(const ItemWork& it, const Vec3& p, float opening) {
    if (opening >= 360.0f) return true;
    Vec3 to{p.x - it.pos.x, 0, p.z - it.pos.z}, d{it.dir.x, 0, it.dir.z};
    if (!(vec_normalize(to) > 1e-5f) || !(vec_normalize(d) > 1e-5f)) return false;
    return vec3_dot(to, d) > std::cos(opening * 0.5f * 3.14159265f / 180.0f);
}

}  // namespace

float item_sense_range(const ItemWork& it) {
    switch (it.kind) {
    case 7: return nonzero(param(it, 2)) ? param(it, 2) : 25.0f;
    case 9: return nonzero(param(it, 2)) ? param(it, 2) : 100.0f;
    case 14: case 34: return std::isfinite(it.kind_data[0]) ? it.kind_data[0] : 0.0f;
    case 19: return nonzero(param(it, 2)) ? param(it, 2) : 65.0f;
    case 26: return nonzero(param(it, 0)) ? param(it, 0) : 100.0f;
    case 32: return nonzero(param(it, 2)) ? param(it, 2) : 60.0f;
    default: return 0.0f;
    }
}

bool item_plane_cross(const Vec3& a, const Vec3& b, const Vec3& p, Vec3* cross, const Vec3& c1, const Vec3& c0,
                      const Vec3& q) {
    const float now = vec3_dot(a, vec3_sub(p, c1));
    const float before = vec3_dot(b, vec3_sub(q, c0));
    if (!(now * before <= 0.0f)) return false;  // NaN never crosses
    if (cross) *cross = vec3_sub(p, vec3_scale(a, now));
    return true;
}

bool item_in_sense_range(const Vec3& p, const ItemWork& it, const Vec3* second) {
    const float r = item_sense_range(it);
    const Vec3 q = second ? *second : p;
    Vec3 c{};
    switch (it.kind) {
    case 7:
        if (infrared(it)) {
            // Beam plane normals: kind_data[1..3] now, [4..6] the previous frame's.
            return item_plane_cross(kd3(it, 1), kd3(it, 4), p, &c, it.pos, it.prev_pos, q) && dist_sq(c, it.pos) <= r * r;
        }
        return dist_sq(p, it.pos) <= r * r;
    case 32:
        return dist_sq(p, it.pos) <= r * r;
    case 14:
        return flat_dist_sq(p, it.pos) <= r * r && in_cone(it, p, param(it, 0));
    case 34:
        return flat_dist_sq(p, it.pos) <= r * r && in_cone(it, p, param(it, 1));
    case 26: {
        // The plane across the path (its normal the path direction) swept from the previous
        // path point to the current one; the crossing within R of the vertical line there.
        const Vec3 n = kd3(it, 6), now = kd3(it, 0), before = kd3(it, 3);
        if (!item_plane_cross(n, n, p, &c, now, before, q)) return false;
        return flat_dist_sq(c, now) <= r * r;
    }
    default:
        return flat_dist_sq(p, it.pos) <= r * r;
    }
}

// No arms data carries a spotting time: every sensor spots for ten seconds.
float get_arms_spot_time(int) { return 10.0f; }

namespace {

constexpr uint32_t kHiddenBit = 0x2;  // flags2 bit 1: the robot is hidden

bool is_local_owner(int owner) {
    if (owner >= -6 && owner <= -4) return false;
    if (owner == -2) return true;
    return owner >= 0 && has_local_player() && owner == get_local_player_index();
}

// The happening's silent pass mutes the sensors' cues.
bool cues_silenced() {
    const HappeningTaskWork* h = happening_task_work();
    return h && h->active != 0 && (h->flags & 0x2) != 0;
}

// Whether this cabinet sees the sensor's side: in battle kind 5 only the owner's cabinet,
// otherwise a cabinet whose own player is of the owner's team (0 or 1).
bool shares_side(int owner) {
    if (rule_battle_kind() == kBattleKindSolo) return is_local_owner(owner);
    if (!has_local_player()) return false;
    const int mine = team_of(get_local_player_index()), theirs = team_of(owner);
    return (mine == 0 || mine == 1) && mine == theirs;
}

struct ItemScan {
    const ItemWork* sensor;
    int kind;
    int team;
    float seconds;
};

bool scan_item(ItemWork& other, void* user) {
    const ItemScan& s = *static_cast<const ItemScan*>(user);
    if (&other == s.sensor || other.kind != s.kind || (other.flags & IF_DEAD) || !other.def) return true;
    if (other.owner >= 0 && team_of(other.owner) == s.team) return true;
    if (s.kind == 4 && other.def->arms_id != 561) return true;
    if (s.kind == 13 && other.def->arms_id != 703) return true;
    Vec3 p = other.pos;
    if (s.kind == 26) {
        if (!other.fx_model) return true;  // not flying: nothing to see
        p = {other.kind_data[0], other.kind_data[1], other.kind_data[2]};
    }
    if (item_in_sense_range(p, *s.sensor, nullptr)) item_set_mark(other.key, s.sensor->owner, s.seconds);
    return true;
}

}  // namespace

int item_sense(ItemWork& it) {
    if ((it.flags & IF_DEAD) || !it.def) return 0;
    const int owner = it.owner;
    const bool mine = is_local_owner(owner);
    const bool control = owner >= 0 && controlled_here(owner);
    const float t = get_arms_spot_time(it.def->arms_id);
    const int event = (it.kind == 7 || it.kind == 14 || it.kind == 19 || it.kind == 26 || it.kind == 32) ? 23 : 22;
    const bool silent = cues_silenced();
    const int detect_cue = silent ? -1 : infrared(it) ? 66914 : 65900;
    const int alarm_cue = silent ? -1 : 65901;
    const bool alarm = it.kind == 7 && !infrared(it) && mine;
    const int owner_team = owner >= 0 ? team_of(owner) : -1;

    // Robots.
    uint32_t found = 0;
    for (int i = 0; i < 24; ++i) {
        const PlayerWork* w = get_player_work(i);
        if (!w || !(w->flags & pflag::ENTERED) || (w->flags2 & kHiddenBit) || !(w->flags2 & pflag2::IN_HITS)) continue;
        if (i == owner || (owner >= 0 && team_of(i) == owner_team)) continue;
        if (item_in_sense_range(w->pos, it, &w->prev_pos)) found |= 1u << i;
    }
    const uint32_t fresh = found & ~it.detected_mask;
    it.detected_mask = found;
    bool cue = false;
    int count = 0;
    for (int i = 0; i < 24; ++i) {
        if (!(found & (1u << i))) continue;
        ++count;
        if (owner >= 0) player_set_detected(owner, i, -1, t, true, false);
        if (!(fresh & (1u << i)) || !control) continue;
        net_send_arise_event(owner, event, owner & 0xFF, i, int(std::lround(t)));
        count_score_scouter_detection(owner, i, false);
        if (mine) cue = true;
    }

    // Sounds.
    if (control) {
        if (alarm) {
            if (!found || alarm_cue < 0) {
                if (it.snd[2]) snd_handle_release(&it.snd[2]), it.snd[2] = nullptr;
            } else if (!it.snd[2]) {
                it.snd[2] = snd_se_play_at_held(alarm_cue, &it.pos, 80.0f, 1.0f, 0.0f);
            }
        } else if (cue && detect_cue >= 0) {
            play_cue(detect_cue, it.pos);
        }
    }

    // Items, on the cabinets of the sensor's side.
    if (shares_side(owner)) {
        for (int kind : {9, 4, 13, 7, 14, 19, 26, 27, 32, 34, 33}) {
            ItemScan s{&it, kind, owner_team, t};
            item_for_each(scan_item, &s);
        }
    }

    // Markers.
    MarkerRef m = nullptr;
    for (bool more = marker_first(m); more && m; more = marker_next(m)) {
        const int team = marker_team_of(m);
        if (team == -1 || team == owner_team) continue;
        if (item_in_sense_range(m->pos, it, &m->last_pos)) marker_set_player_view(owner, m->key, t);
    }

    // Enemies (bosses and enemy objects); their list gives no velocity, so the point is
    // tested on its own.
    FieldEnemyTarget list[64];
    const int n = item_enemy_targets(list, 64);
    for (int i = 0; i < n; ++i)
        if ((list[i].type == 1 || list[i].type == 4) && item_in_sense_range(list[i].pos, it, nullptr))
            ene_set_detected(EnemyId(list[i].handle), owner, false, t);
    return count;
}
