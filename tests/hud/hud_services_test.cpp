// The HUD seam: the null answers (the HUD task absent) for good and bad arguments, the
// real services' minimap, and the fake's record of command calls.
#include <gtest/gtest.h>

#include "fake_hud_services.h"
#include "fake_map_world.h"
#include "hud/hud_services.h"
#include "hud/map_hud.h"
#include "ui2d/aet_obj.h"
#include "ui2d/touch.h"

namespace {

TEST(HudServices, NullAnswersWhateverTheArguments) {
    HudServices& h = hud_services_null();
    EXPECT_EQ(&hud_services(), &h);  // nothing installed in this test binary
    EXPECT_EQ(h.game_frame_step(), 1.0f);
    EXPECT_EQ(h.game_frame_ticks(), 1);
    EXPECT_EQ(h.game_speed(), 1.0f);
    TouchDeviceState st{};
    st.x = 7;
    EXPECT_FALSE(h.tpdev_get_state(st));
    EXPECT_EQ(st.x, 7);  // left as it was
    EXPECT_EQ(h.tpdev_get_status(), 0);
    EXPECT_EQ(h.hud_node_callback(), nullptr);
    for (int slot : {0, 17, 18, -1}) {
        EXPECT_EQ(h.popup_open(slot, 0, 0, 1.0f), -1);
        EXPECT_TRUE(h.popup_is_timed_out(slot));
        EXPECT_EQ(h.popup_get_result(slot), -1);
        EXPECT_TRUE(h.popup_is_closed(slot));
    }
    EXPECT_FALSE(h.wipe_is_active());
    EXPECT_TRUE(h.wipe_is_covered());
    EXPECT_FALSE(h.wipe_cover(1));
    EXPECT_TRUE(h.closing_notice_check(false));
    EXPECT_EQ(h.battle_time_fraction(), 0.0f);
    EXPECT_EQ(h.hud_get_team_gauge(2), 0.0f);
    for (int kind : {0, -1, 99}) EXPECT_FALSE(h.tgif_find(kind, 24));
    EXPECT_FALSE(h.tgif_update_target(0, 0, TgifData{}));
    Vec3 p{1, 2, 3};
    EXPECT_EQ(h.hud_strike_point(p), -1);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(h.hud_strike_designation().mode, 0u);
    EXPECT_EQ(h.hud_flag_word(), 0u);
    EXPECT_EQ(h.comm_current_target(), -1);
    for (int v : {0, 158, 159, -1}) EXPECT_EQ(h.comm_message_id(v), -1);
    EXPECT_EQ(h.hud_minimap(), nullptr);
    float out[3] = {5, 5, 5};
    EXPECT_FALSE(h.hud_minimap_project(Vec3{0, 0, 0}, out));
    EXPECT_EQ(out[0], 5);
    AetSlot slot{};
    ASSERT_TRUE(aet_obj_ensure(&slot.obj));
    slot.flags = 3;
    h.aet_obj_release(slot);  // frees the object and clears the slot
    EXPECT_EQ(slot.obj, nullptr);
    EXPECT_EQ(slot.flags, 0u);
}

TEST(HudServices, RealServicesProjectOntoTheRegisteredMinimap) {
    FakeMapWorld world;
    install_map_world(&world);
    HudServices& h = *hud_services_real();
    float out[3] = {};
    EXPECT_FALSE(h.hud_minimap_project(Vec3{0, 0, 0}, out));
    MapHud* map = nullptr;
    ASSERT_TRUE(map_create(&map));
    hud_set_minimap(map);
    EXPECT_EQ(h.hud_minimap(), map);
    map->scroll_x = map->offset_x;
    map->scroll_z = map->offset_z;
    ASSERT_TRUE(h.hud_minimap_project(Vec3{0, 0, 0}, out));
    EXPECT_FLOAT_EQ(out[0], map->centre_x);
    EXPECT_FLOAT_EQ(out[1], map->centre_y);
    hud_set_minimap(nullptr);
    map_release(map);
    map_destroy(map);
    install_map_world(nullptr);
}

TEST(HudServices, FakeRecordsCommands) {
    FakeHudServices fake;
    install_hud_services(&fake);
    hud_services().comm_send_message(3, 42);
    hud_services().hud_flash(1, 30);
    hud_services().comm_send_message(4, 7);
    EXPECT_EQ(fake.count("comm_send_message"), 2);
    ASSERT_EQ(fake.calls.size(), 3u);
    EXPECT_EQ(fake.calls[0].a, 3);
    EXPECT_EQ(fake.calls[0].b, 42);
    fake.strike_answer = 1;
    fake.strike_point = {4, 5, 6};
    Vec3 p{};
    EXPECT_EQ(hud_services().hud_strike_point(p), 1);
    EXPECT_EQ(p.z, 6);
    install_hud_services(nullptr);
    EXPECT_EQ(&hud_services(), &hud_services_null());
}

}  // namespace
