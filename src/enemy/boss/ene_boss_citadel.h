// The citadel boss's motion: the body follows its route directly (no steps, no jumps) and
// stops at the route's end; two sphere areas on its model bound the hit test with a margin.
#pragma once
#include "enemy/boss/ene_boss_comp.h"
#include "enemy/boss/ene_boss_motion.h"

struct EneRoute;

namespace ene {

class EneBossMotionCitadel : public EneBossMotion {
public:
    // The route the body follows (null: it stands at the identity pose).
    void set_route_data(const EneRoute* r, const EneStepSet*) override { route_data = r; }
    bool pose_at(Mat4& out, float progress) override;
    void setup() override;
    void update(int mode, bool authority, double speed) override;
    void release() override {}
    void draw() override {}
    void debug_print() override;
    bool hit_test(const Vec3& point) override;
    bool hit_test_margin(const Vec3& point, float margin) override;

    const EneRoute* route_data = nullptr;
    BossAreaShape areas[2];
};

}  // namespace ene
