// What other subsystems use of the battle HUD and overlays: one interface, a null
// version (the answers of "the HUD task is absent") and the real one the start-up
// installs. Callers use hud_services().x(...); tests install FakeHudServices
// (tests/fakes/fake_hud_services.h).
#pragma once
#include <cstdint>

#include "base/mat.h"

struct AetSlot;
struct AetNodeCall;
struct TouchDeviceState;
struct MapHud;
class AbstractNetForm;

using HudNodeCallback = bool (*)(AetNodeCall* call);

// Data of a target-info entry.
struct TgifData {
    int32_t team = -1;
    float scale = 1.0f;
    uint32_t flags = 0;
};

// The strike designation the weapons read: mode 0x4 while a point is chosen.
struct StrikeDesignation {
    uint32_t mode = 0;
    float radius = 0;
    int32_t arms = 0;
    uint8_t done = 0;
};

class HudServices {
public:
    virtual ~HudServices() = default;

    // Frame timing.
    virtual float game_frame_step() = 0;
    virtual int game_frame_ticks() = 0;
    virtual float game_speed() = 0;

    // Touch panel, layouts.
    virtual bool tpdev_get_state(TouchDeviceState& out) = 0;
    virtual int tpdev_get_status() = 0;
    virtual void aet_obj_release(AetSlot& slot) = 0;
    virtual HudNodeCallback hud_node_callback() = 0;

    // Popups (slot 0..17), wipe, closing notice.
    virtual int popup_open(int slot, int style, uint32_t flags, float seconds) = 0;
    virtual void popup_set_priority(int slot, int priority) = 0;
    virtual void popup_set_text(int slot, const char* text) = 0;
    virtual void popup_set_cursor(int slot, int cursor) = 0;
    virtual bool popup_is_timed_out(int slot) = 0;
    virtual int popup_get_result(int slot) = 0;
    virtual bool popup_is_closed(int slot) = 0;
    virtual void popup_release(int slot) = 0;
    virtual void wipe_start(int kind) = 0;
    virtual bool wipe_is_active() = 0;
    virtual bool wipe_is_covered() = 0;
    virtual bool wipe_cover(int kind) = 0;
    virtual bool closing_notice_check(bool flag) = 0;

    // Battle gauges and target info.
    virtual float battle_time_fraction() = 0;
    virtual float hud_get_team_gauge(int team) = 0;
    virtual void tgif_set_target(int kind, int id, const TgifData& data) = 0;
    virtual bool tgif_find(int kind, int id) = 0;
    virtual bool tgif_update_target(int kind, int id, const TgifData& data) = 0;
    virtual void tgif_clear_target(int kind, int id) = 0;

    // Feeds, notices, strikes, flags.
    virtual void hud_post_event_message(int kind, int a, int b, int c) = 0;
    virtual void hud_kill_feed_line(const char* text, int data, int player_a, int player_b, int style, int value) = 0;
    virtual void hud_shot_notice_add(int variant, int arms, int player, int owner, Vec3 point) = 0;
    virtual void hud_shot_notice_time(int player, int arms, int variant) = 0;
    virtual int hud_strike_point(Vec3& out) = 0;
    virtual StrikeDesignation& hud_strike_designation() = 0;
    virtual void hud_strike_warning_add(int owner, int owner_id, Vec3 point, int arms, int variant) = 0;
    virtual uint32_t hud_flag_word() = 0;
    virtual void hud_flash(int kind, int frames) = 0;
    virtual void overlay_display_word(int word) = 0;

    // Communication messages (rows 0..158).
    virtual void comm_post_message(int a, int b, int message, int player) = 0;
    virtual void comm_post_remote(int player, int message) = 0;
    virtual void comm_post_local(int player, int message) = 0;
    virtual int comm_current_target() = 0;
    virtual int comm_message_id(int value) = 0;
    virtual void comm_send_message(int player, int row) = 0;
    virtual void on_form(int source, const AbstractNetForm& form) = 0;

    // The battle HUD's minimap (null when there is none): the weapons and the strike
    // code hand it to the map's strike operations.
    virtual MapHud* hud_minimap() = 0;
    // Projects a world point onto the minimap; false without a minimap.
    virtual bool hud_minimap_project(const Vec3& world, float out[3]) = 0;
};

// Every answer of a HUD that is not there.
class NullHudServices : public HudServices {
public:
    float game_frame_step() override { return 1.0f; }
    int game_frame_ticks() override { return 1; }
    float game_speed() override { return 1.0f; }
    bool tpdev_get_state(TouchDeviceState&) override { return false; }
    int tpdev_get_status() override { return 0; }
    void aet_obj_release(AetSlot& slot) override;
    HudNodeCallback hud_node_callback() override { return nullptr; }
    int popup_open(int, int, uint32_t, float) override { return -1; }
    void popup_set_priority(int, int) override {}
    void popup_set_text(int, const char*) override {}
    void popup_set_cursor(int, int) override {}
    bool popup_is_timed_out(int) override { return true; }
    int popup_get_result(int) override { return -1; }
    bool popup_is_closed(int) override { return true; }
    void popup_release(int) override {}
    void wipe_start(int) override {}
    bool wipe_is_active() override { return false; }
    bool wipe_is_covered() override { return true; }
    bool wipe_cover(int) override { return false; }
    bool closing_notice_check(bool) override { return true; }
    float battle_time_fraction() override { return 0.0f; }
    float hud_get_team_gauge(int) override { return 0.0f; }
    void tgif_set_target(int, int, const TgifData&) override {}
    bool tgif_find(int, int) override { return false; }
    bool tgif_update_target(int, int, const TgifData&) override { return false; }
    void tgif_clear_target(int, int) override {}
    void hud_post_event_message(int, int, int, int) override {}
    void hud_kill_feed_line(const char*, int, int, int, int, int) override {}
    void hud_shot_notice_add(int, int, int, int, Vec3) override {}
    void hud_shot_notice_time(int, int, int) override {}
    int hud_strike_point(Vec3&) override { return -1; }
    StrikeDesignation& hud_strike_designation() override { return designation_; }
    void hud_strike_warning_add(int, int, Vec3, int, int) override {}
    uint32_t hud_flag_word() override { return 0; }
    void hud_flash(int, int) override {}
    void overlay_display_word(int) override {}
    void comm_post_message(int, int, int, int) override {}
    void comm_post_remote(int, int) override {}
    void comm_post_local(int, int) override {}
    int comm_current_target() override { return -1; }
    int comm_message_id(int) override { return -1; }
    void comm_send_message(int, int) override {}
    void on_form(int, const AbstractNetForm&) override {}
    MapHud* hud_minimap() override { return nullptr; }
    bool hud_minimap_project(const Vec3&, float[3]) override { return false; }

private:
    StrikeDesignation designation_{};
};

HudServices& hud_services();                // never null
void install_hud_services(HudServices* s);  // start-up; null restores the null one
HudServices& hud_services_null();
// The real services: the null answers, plus the minimap the battle HUD registers, the
// popups by slot number, the closing notice's reception answer, announcements and chat.
HudServices* hud_services_real();
// The battle HUD registers its minimap here (null when it has none).
void hud_set_minimap(MapHud* map);
