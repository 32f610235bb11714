// HUD services for callers' tests: the null answers, writable answers for the queries a
// caller branches on, and a list of the command calls made (name and first arguments).
// Install with install_hud_services(&fake) and uninstall with null.
#pragma once
#include <string>
#include <vector>

#include "hud/hud_services.h"

// Queries hand back the public fields as the test last set them, while command overrides go
// through note(), which appends to calls in the order they arrive. Whatever is not overridden here
// falls through to NullHudServices.
class FakeHudServices : public NullHudServices {
public:
    // a, b and c follow the order of the note() call in each override. Numbers that were not
    // passed stay 0, so a 0 here can be a real argument or an unused slot.
    struct Call {
        std::string name;
        int a = 0, b = 0, c = 0;
    };
    std::vector<Call> calls;

    // Answers.
    bool wipe_active = false;
    // hud_strike_point returns this as it is, and copies strike_point out only when it is 1.
    int strike_answer = -1;
    Vec3 strike_point{};
    uint32_t flag_word = 0;
    int current_target = -1;
    MapHud* minimap = nullptr;

    bool wipe_is_active() override { return wipe_active; }
    int hud_strike_point(Vec3& out) override;
    uint32_t hud_flag_word() override { return flag_word; }
    int comm_current_target() override { return current_target; }
    MapHud* hud_minimap() override { return minimap; }

    void wipe_start(int kind) override { note("wipe_start", kind); }
    void tgif_set_target(int kind, int id, const TgifData&) override { note("tgif_set_target", kind, id); }
    void tgif_clear_target(int kind, int id) override { note("tgif_clear_target", kind, id); }
    void hud_post_event_message(int kind, int a, int b, int) override { note("hud_post_event_message", kind, a, b); }
    // The text is left out of the record, so data lands in a, pa in b and pb in c.
    void hud_kill_feed_line(const char*, int data, int pa, int pb, int, int) override {
        note("hud_kill_feed_line", data, pa, pb);
    }
    void hud_shot_notice_add(int variant, int arms, int player, int, Vec3) override {
        note("hud_shot_notice_add", variant, arms, player);
    }
    // The order is the reverse of hud_shot_notice_add: here a is the player and c the variant,
    // there a is the variant and c the player.
    void hud_shot_notice_time(int player, int arms, int variant) override {
        note("hud_shot_notice_time", player, arms, variant);
    }
    void hud_strike_warning_add(int owner, int, Vec3, int arms, int variant) override {
        note("hud_strike_warning_add", owner, arms, variant);
    }
    void hud_flash(int kind, int frames) override { note("hud_flash", kind, frames); }
    void comm_post_message(int a, int b, int message, int) override { note("comm_post_message", a, b, message); }
    void comm_post_remote(int player, int message) override { note("comm_post_remote", player, message); }
    void comm_post_local(int player, int message) override { note("comm_post_local", player, message); }
    void comm_send_message(int player, int row) override { note("comm_send_message", player, row); }

    int count(const std::string& name) const;

private:
    void note(const char* name, int a = 0, int b = 0, int c = 0) { calls.push_back({name, a, b, c}); }
};
