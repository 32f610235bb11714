// The installed HUD services, the null answers and the real services of what is built:
// the battle HUD's minimap and projection onto it.
#include "hud/hud_services.h"

#include "hud/map_hud.h"
#include "ui2d/aet_obj.h"

void NullHudServices::aet_obj_release(AetSlot& slot) {
    ::aet_obj_release(&slot.obj);
    slot.r0 = slot.r1 = slot.r2 = slot.r3 = 0;
    slot.flags = 0;
}

namespace {
MapHud* g_minimap = nullptr;

class RealHudServices : public NullHudServices {
public:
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
