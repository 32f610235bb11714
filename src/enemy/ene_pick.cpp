// Picking an enemy under the lock-on cursor: the nearest zako or enemy object near the
// camera whose screen position lies in front of the eye and within the cursor's circle,
// widened by the unit's own size on the screen.
#include <cmath>

#include "enemy/ene_hits.h"
#include "enemy/object/ene_obj.h"
#include "enemy/zako/zako.h"
#include "hud/tgif.h"

namespace {

constexpr float kReach = 200.0f;

// The size on screen of a sphere of radius r at `c` (pixels), and its screen point.
bool projected(const Vec3& c, float r, float screen[3], float& size) {
    float top[3];
    if (!tgif_project(c, screen) || !tgif_project(Vec3{c.x, c.y + r, c.z}, top)) return false;
    if (!(screen[2] < 0.0f)) return false;   // behind the eye
    size = std::hypot(top[0] - screen[0], top[1] - screen[1]);
    return std::isfinite(size) && std::isfinite(screen[0]) && std::isfinite(screen[1]);
}

struct Best {
    EnemyId id = ENEMY_ID_NONE;
    float distance = 0;
};

void consider(Best& best, EnemyId id, const Vec3& c, float r, float widen, const Vec3& eye, const float cursor[4]) {
    const Vec3 d = vec3_sub(c, eye);
    const float dist = std::sqrt(vec3_dot(d, d));
    if (!(dist <= kReach) || (best.id != ENEMY_ID_NONE && dist >= best.distance)) return;
    float s[3], size = 0;
    if (!projected(c, r, s, size)) return;
    const float reach = cursor[3] + widen * size;
    if (std::hypot(s[0] - cursor[0], s[1] - cursor[1]) > reach) return;
    best.id = id;
    best.distance = dist;
}

}  // namespace

EnemyId ene_pick_target_on_screen(const float cursor[4]) {
    if (!cursor) return ENEMY_ID_NONE;
    const Vec3 eye = tgif_camera_position();
    if (!std::isfinite(cursor[0]) || !std::isfinite(cursor[1]) || !(cursor[3] >= 0.0f)) return ENEMY_ID_NONE;
    Best best;
    if (ZakoList* zl = zako_list())
        for (const ZakoUnit& u : zl->units) {
            if (!zako_is_present(&u)) continue;
            consider(best, u.id, vec3_add(u.body.pos, u.hit_centre), u.hit_radius, 2.0f, eye, cursor);
        }
    if (EneObjList* ol = ene_obj_list())
        for (const EneObj& o : ol->objs) {
            if (!ene_obj_is_present(o)) continue;
            Vec3 c;
            ene_obj_hit_centre(o, c);
            consider(best, o.id, c, o.hit_radius, 1.0f, eye, cursor);
        }
    return best.id;
}
