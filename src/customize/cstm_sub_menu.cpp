// The sub-monitor menu mode and the sub-mode factory.
#include <cstdio>
#include <ctime>
#include <new>

#include "base/localtime.h"
#include "customize/cstm_sub.h"
#include "customize/cstm_sub_mode.h"

namespace {

constexpr uint32_t kMenuLayout = 0x90008;
constexpr uint32_t kClockLayout = 0x90003;
constexpr float kDepth = 7.0f;

#define LOOP_ROW(name) {kMenuLayout, name, {nullptr, "loop_st", "loop_st", "loop_end", nullptr, nullptr}, AET_ROW_LOOP}
#define COVER_ROW(name) {kMenuLayout, name, {nullptr, "loop_st", "loop_st", nullptr, nullptr, nullptr}, AET_ROW_LOOP}
#define PLACEHOLDER_ROW {kMenuLayout, nullptr, {}, AET_ROW_CREATE_ONLY}
// Row order fixes the slot numbers that update computes: 0 the base, 1 the clock, 2..6 the item
// buttons, 7 the back button, 8..12 the covers and 13..17 the cover texts. Placeholders hold
// 13..16 so that item 4, the token button, finds its button at 6, its cover at 12 and its text at
// 17.
const AetSetupRow kRows[CustomizeSubModeMenu::kSlots] = {
    COVER_ROW("base"),
    {kClockLayout, "time_server", {}, AET_ROW_LOOP},
    LOOP_ROW("btn_kitai"), LOOP_ROW("btn_shop"), LOOP_ROW("btn_color"),
    LOOP_ROW("btn_chara"), LOOP_ROW("btn_token"), LOOP_ROW("btn_menu"),
    COVER_ROW("btn_kitai_black"), COVER_ROW("btn_shop_black"), COVER_ROW("btn_color_black"),
    COVER_ROW("btn_chara_black"), COVER_ROW("btn_token_black"),
    PLACEHOLDER_ROW, PLACEHOLDER_ROW, PLACEHOLDER_ROW, PLACEHOLDER_ROW,
    COVER_ROW("btn_token_black_txt"),
};
#undef LOOP_ROW
#undef COVER_ROW
#undef PLACEHOLDER_ROW

// The game's time (UTC+9, the network service's clock while it has one) as "%H:%M:%S" in
// place of the clock node's picture.
bool node_draw_server_time(SprDraw* s, uintptr_t) {
    std::tm tm{};
    // The dashes stay when the time cannot be read. A formatted time takes eight characters and
    // the terminator, well inside the buffer.
    char text[16] = "--:--:--";
    if (time_get_local(&tm)) std::strftime(text, sizeof text, "%H:%M:%S", &tm);
    return aet_node_text_callback(s, reinterpret_cast<uintptr_t>(text));
}

// The step lives in the slot's float r0, which holds small integers exactly.
int step_of(const AetSlot& s) { return int(s.r0); }
void set_step(AetSlot& s, int v) { s.r0 = float(v); }


}  // namespace

void CustomizeSubModeMenu::begin(CustomizeSubImpl& sub) {
    aet_obj_setup_table(kRows, slots, kSlots, kDepth);
    aet_node_set_callback("time_server_DM", &slots[1].obj, node_draw_server_time, 0);
    sub.balloon_index = 0;
}

void CustomizeSubModeMenu::update(CustomizeSubImpl& sub) {
    const CustomizeShared& sh = sub.shared;
    const bool chosen = sh.events[0] & 1u;
    const bool leave = sh.events[0] & 4u;
    for (int item = 0; item < 5; ++item) {
        AetSlot& s = slots[2 + item];
        if (chosen && sh.menu_cursor == item) aet_obj_set_segment_loop(&s.obj, "loop_end", nullptr, "loop_st", "loop_end");
    }
    AetSlot& back = slots[7];
    // Step 0 waits for the leave event, step 1 plays the tail without looping until it finishes,
    // then the idle loop returns. Step 2 has no case, so the tail plays once per mode object.
    switch (step_of(back)) {
    case 0:
        if (leave && back.obj) {
            aet_obj_set_segment(&back.obj, "loop_end", nullptr);  // the "decided" tail
            back.obj->flags &= ~AET_OBJ_LOOP;
            set_step(back, 1);
        }
        break;
    case 1:
        if (!back.obj || aet_obj_is_finished(&back.obj)) {
            aet_obj_set_segment_loop(&back.obj, "loop_st", "loop_end", "loop_st", "loop_end");
            if (back.obj) back.obj->flags |= AET_OBJ_LOOP;
            set_step(back, 2);
        }
        break;
    default: break;
    }
    // A null enabled list (the main menu not run yet) counts every item as enabled.
    for (int i = 0; i < 5; ++i) {
        // Evaluated every frame, so a cover follows a change of the enabled list at once. The
        // cover and its text share one flag.
        const bool off = sh.menu_enabled && sh.menu_enabled[i] == 0;
        aet_obj_set_visible(&slots[8 + i].obj, off);
        aet_obj_set_visible(&slots[13 + i].obj, off);
    }
    for (AetSlot& s : slots)
        if (s.obj) aet_obj_update(s.obj);
}

void CustomizeSubModeMenu::end(CustomizeSubImpl&) { aet_obj_free_array(slots, kSlots); }

void CustomizeSubModeMenu::draw(CustomizeSubImpl&) { aet_obj_draw_array(slots, kSlots); }

void create_customize_sub_mode(CustomizeSubImpl* sub) {
    if (!sub) return;
    // The old pointer is overwritten, not deleted, so an earlier mode must be ended and released
    // before this call.
    sub->mode = nullptr;
    switch (sub->shared.mode_id) {
    case 0: sub->mode = new (std::nothrow) CustomizeSubModeMenu(); break;
    case 1: sub->mode = new (std::nothrow) CustomizeSubModeRobot(); break;
    case 2: sub->mode = new (std::nothrow) CustomizeSubModeShop(); break;
    case 3: sub->mode = new (std::nothrow) CustomizeSubModePaint(); break;
    case 4: sub->mode = new (std::nothrow) CustomizeSubModeAvatar(); break;
    case 5: sub->mode = new (std::nothrow) CustomizeSubModeToken(); break;
    case 6: sub->mode = new (std::nothrow) CustomizeSubModeChip(); break;
    default: break;  // the test drive (7) and unknown ids have none
    }
    // A failed allocation leaves mode null just like an id without a sub mode, so users of
    // sub->mode must accept null.
    if (sub->mode) sub->mode->begin(*sub);
}
