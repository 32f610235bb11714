// The sub-monitor customise screen as the main side sees it. Its frame is still partly a
// stand-in: it keeps the copied state block, runs the sub mode of the main mode (the menu
// so far), reports its list flags as always ready, and for main modes without a sub mode
// draws the art of the layout the running main mode names.
#pragma once
#include <cstdint>

#include "customize/cstm_task.h"

struct AetObj;
class CustomizeSubModeBase;

struct CustomizeSubImpl {
    CustomizeSubModeBase* mode;  // null when the main mode has none
    int32_t last_mode_id;        // -1 before the first update
    uint8_t mode_changed;        // 1 in the update that saw a new main mode
    int32_t balloon_index;       // balloon text asked for by the sub mode and its windows
    CustomizeShared shared;
    uint8_t list_flags[3];  // 0 category window open, 1 no press animation, 2 no back animation
    int32_t shown_mode;     // the mode whose art is set up, -2 none
    AetObj* art[2];
};

CustomizeSubImpl* customize_sub_create(const CustomizeShared& shared);
void customize_sub_update(CustomizeSubImpl* sub);
void customize_sub_draw(CustomizeSubImpl* sub);
void customize_sub_exit(CustomizeSubImpl** sub);
