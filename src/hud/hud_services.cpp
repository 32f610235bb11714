// The installed HUD services, the null answers and the real services of what is built:
// the battle HUD's minimap and projection onto it, the popup notices (by slot number),
// the closing notice's national-reception answer, event announcements and chat.
#include "hud/hud_services.h"

#include "hud/closing_notice.h"
#include "hud/map_hud.h"
#include "hud/msg_comm.h"
#include "hud/popup.h"
#include "ui2d/aet_obj.h"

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

class RealHudServices : public NullHudServices {
public:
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
