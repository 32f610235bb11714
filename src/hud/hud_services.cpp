// The installed HUD services, the null answers and the real services of what is built:
// the frame-step clock, the touch-panel device, the wipe, the team gauges of the battle HUD,
// its minimap and projection onto it.
#include "hud/hud_services.h"

#include "hud/battle_hud.h"
#include "hud/frame_clock.h"
#include "hud/map_hud.h"
#include "hud/touch_panel.h"
#include "hud/wipe.h"
#include "ui2d/aet_obj.h"
#include "ui2d/touch.h"

void NullHudServices::aet_obj_release(AetSlot& slot) {
    ::aet_obj_release(&slot.obj);
    slot.r0 = slot.r1 = slot.r2 = slot.r3 = 0;
    slot.flags = 0;
}

namespace {
MapHud* g_minimap = nullptr;

class RealHudServices : public NullHudServices {
public:
    float game_frame_step() override { return frame_clock().step; }
    int game_frame_ticks() override { return frames_elapsed(); }
    float game_speed() override { return frame_clock().speed; }
    bool tpdev_get_state(TouchDeviceState& out) override { return tpdev_device_state(out); }
    int tpdev_get_status() override { return ::tpdev_get_status(); }
    void wipe_start(int kind) override { ::wipe_start(kind); }
    bool wipe_is_active() override { return ::wipe_is_active(); }
    bool wipe_is_covered() override { return ::wipe_is_covered(); }
    bool wipe_cover(int kind) override { return ::wipe_cover(kind); }
    float hud_get_team_gauge(int team) override {
        return team == 0 || team == 1 ? battle_hud_work().team_gauge[team].gauge : 0.0f;
    }
    MapHud* hud_minimap() override { return g_minimap; }
    bool hud_minimap_project(const Vec3& world, float out[3]) override {
        const float w[3] = {world.x, world.y, world.z};
        return map_project_point(&g_minimap, w, out);
    }
};

NullHudServices g_null;
RealHudServices g_real;
HudServices* g_installed = &g_null;
}  // namespace

HudServices& hud_services() { return *g_installed; }
void install_hud_services(HudServices* s) { g_installed = s ? s : &g_null; }
HudServices& hud_services_null() { return g_null; }
HudServices* hud_services_real() { return &g_real; }
void hud_set_minimap(MapHud* map) { g_minimap = map; }
