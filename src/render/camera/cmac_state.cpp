// The camera-control task's work block and the answers others read of it (cmac_state.h).
#include "render/camera/cmac_state.h"

#include <cmath>
#include <cstring>

#include "base/mat.h"
#include "base/task.h"

namespace {
Vec3 v3(const float* p) { return {p[0], p[1], p[2]}; }
void put(float* o, const Vec3& v) {
    o[0] = v.x;
    o[1] = v.y;
    o[2] = v.z;
}
Vec3 mul(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float len(Vec3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
}  // namespace

// Looks the task up afresh on each call, so callers should not keep the pointer past the task's
// life. A task still waiting for its set-up counts as running.
CmacWork* cmac_work() {
    TaskInfo* t = find_task_by_uid(int(kCmacTaskTag));
    if (!t || !(t->flags & (TASK_ACTIVE | TASK_INIT_PENDING))) return nullptr;
    return static_cast<CmacWork*>(t->work);
}

// Restarts the timing only; direction and priority stay. A duration of zero or less becomes 30.
void camera_shake_reset(CameraShake* s, int duration) {
    s->amplitude = 1.f;
    s->elapsed = 0;
    s->total = 0;
    s->duration = duration > 0 ? duration : 30;
}

bool cmac_in_turret_view() {
    const CmacWork* w = cmac_work();
    return w && w->state == 8;
}

float cmac_zoom_factor() {
    const CmacWork* w = cmac_work();
    return (w && w->state == 0) ? w->zoom : 0.f;
}

bool camera_shake_request(int kind, int priority, const float v[3], int duration) {
    CmacWork* w = cmac_work();
    if (!w || w->state != 0) return false;
    // Kind 0 passes whatever its priority, so it can still a running shake; other kinds need a
    // strictly higher one.
    if ((w->camera_flags & 0x10u) && kind != 0 && priority <= w->shake.priority) return false;
    w->shake.priority = priority;
    const Vec3 in = v ? v3(v) : Vec3{0, 0, 0};
    Vec3 d{0, 0, 0};
    Mat4 R;
    mat_identity(R);
    mat_rot_yxz(R, w->angles[0], w->angles[1], w->angles[2]);
    switch (kind) {
    // A null vector counts as zero here and gives (0, -0.15, 0).
    case 1: d = {in.x * 0.3f, (in.y - 0.5f) * 0.3f, in.z * 0.3f}; break;
    case 2: {
        // Into camera space (the transpose), stretched sideways, back into the world.
        const float* m = R.m;
        Vec3 c{m[0] * in.x + m[4] * in.y + m[8] * in.z, m[1] * in.x + m[5] * in.y + m[9] * in.z,
               m[2] * in.x + m[6] * in.y + m[10] * in.z};
        // Only the direction is stretched: (1, 0, 1) becomes (5, 0, 1), is normalized to about
        // (0.98, 0, 0.20), and then takes back the input's length.
        c.x *= 5.f;
        vec_normalize(c);
        mat_transform_dir(R, c, d);
        d = mul(d, len(in));
        d.y -= 0.5f;
        break;
    }
    case 3: mat_transform_dir(R, in, d); break;
    // Kind 0 and unlisted kinds zero the direction but leave the shake bit as it was.
    default:
        std::memset(w->shake.direction, 0, sizeof w->shake.direction);
        camera_shake_reset(&w->shake, duration);
        return true;
    }
    put(w->shake.direction, d);
    camera_shake_reset(&w->shake, duration);
    w->camera_flags |= 0x10u;
    return true;
}
