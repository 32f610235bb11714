// The sub-monitor customise screen as the main side sees it. A stand-in until the
// sub-monitor frame is built: it keeps the copied state block, reports its list flags as
// always ready, and draws the art of the layout the running main mode names.
#pragma once
#include <cstdint>

#include "customize/cstm_task.h"

struct AetObj;

struct CustomizeSubImpl {
    CustomizeShared shared;
    uint8_t list_flags[3];  // 0 category window open, 1 no press animation, 2 no back animation
    int32_t shown_mode;     // the mode whose art is set up, -2 none
    AetObj* art[2];
};

CustomizeSubImpl* customize_sub_create(const CustomizeShared& shared);
void customize_sub_update(CustomizeSubImpl* sub);
void customize_sub_draw(CustomizeSubImpl* sub);
void customize_sub_exit(CustomizeSubImpl** sub);
