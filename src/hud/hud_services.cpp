// The installed HUD services, the null answers and the real services of what is built:
// the frame-step clock, the touch-panel device, the wipe, the team gauges of the battle HUD,
// its minimap and projection onto it, the popup notices (by slot number), the closing
// notice's national-reception answer, event announcements and chat.
#include "hud/hud_services.h"

#include "hud/battle_hud.h"
#include "hud/closing_notice.h"
#include "hud/frame_clock.h"
#include "hud/map_hud.h"
#include "hud/msg_comm.h"
#include "hud/popup.h"
#include "hud/tgif.h"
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

// Popup windows opened through the services, by slot number 0..17.
constexpr int kPopupSlots = 18;
PopupWindow* g_popups[kPopupSlots] = {};
// A slot whose window has gone (closed by itself, or its owner screen ended) reads empty.
PopupWindow** popup_slot(int slot) {
    if (slot < 0 || slot >= kPopupSlots) return nullptr;
    if (g_popups[slot] && !popup_exists(g_popups[slot])) g_popups[slot] = nullptr;
    return &g_popups[slot];
}

// A small owner record as a target-info description: team, life ratio and flags (the
// control points' and cores' flags are their variant flags as well).
TargetInfoDesc desc_of(int kind, const TgifData& data) {
    TargetInfoDesc d;
    tgif_desc_init(&d);
    d.team = data.team;
    d.life = data.scale;
    d.display_flags = data.flags;
    d.item_sprite = -1;
    if (kind == TGIF_CONTROL_POINT || kind == TGIF_CORE) d.variant = data.flags;
    return d;
}

class RealHudServices : public NullHudServices {
public:
    void tgif_set_target(int kind, int id, const TgifData& data) override {
        const TargetInfoDesc d = desc_of(kind, data);
        ::tgif_set_target(kind, id, &d);
    }
    bool tgif_find(int kind, int id) override { return tgif_running() && ::tgif_find(kind, id) != nullptr; }
    bool tgif_update_target(int kind, int id, const TgifData& data) override {
        const TargetInfoDesc d = desc_of(kind, data);
        return ::tgif_update_target(&d, kind, id);
    }
    void tgif_clear_target(int kind, int id) override { ::tgif_clear_target(kind, id); }
    int popup_open(int slot, int style, uint32_t flags, float seconds) override {
        PopupWindow** p = popup_slot(slot);
        return p && ::popup_open(p, style, flags, seconds) ? slot : -1;
    }
    void popup_set_priority(int slot, int priority) override {
        if (PopupWindow** p = popup_slot(slot)) ::popup_set_priority(p, float(priority));
    }
    void popup_set_text(int slot, const char* text) override {
        if (PopupWindow** p = popup_slot(slot)) ::popup_set_text(p, text);
    }
    void popup_set_cursor(int slot, int cursor) override {
        if (PopupWindow** p = popup_slot(slot)) ::popup_set_cursor(p, cursor);
    }
    bool popup_is_timed_out(int slot) override {
        PopupWindow** p = popup_slot(slot);
        return !p || !*p || ::popup_is_timed_out(p);
    }
    int popup_get_result(int slot) override {
        PopupWindow** p = popup_slot(slot);
        return p ? ::popup_get_result(p) : -1;
    }
    bool popup_is_closed(int slot) override {
        PopupWindow** p = popup_slot(slot);
        return !p || ::popup_is_closed(p);
    }
    void popup_release(int slot) override {
        if (PopupWindow** p = popup_slot(slot)) ::popup_close(p);
    }
    bool closing_notice_check(bool flag) override { return closing_notice_national_closed(flag); }
    void hud_post_event_message(int kind, int a, int b, int c) override { ::hud_post_event_message(kind, a, b, c); }
    void comm_post_message(int a, int b, int message, int player) override { ::comm_post_message(a, b, message, player); }
    void on_form(int, const AbstractNetForm& form) override { comm_receive_message_form(form); }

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
