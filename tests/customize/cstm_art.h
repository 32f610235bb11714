// The layouts the customise screens use, written into the 2D test root and loaded: the
// widgets' common bank (the message window) and the demo customise bank. No GL needed.
#pragma once
#include <gtest/gtest.h>

#include "customize/cstm_demo_layout.h"
#include "hud/map_art.h"
#include "hud/overlay_art.h"
#include "support/gl_env_2d.h"
#include "ui2d/aet.h"
#include "ui2d/aet_write.h"

inline void cstm_art_load() {
    ui2d_use_root();
    aet_banks_reset();
    ui2d_write_rom("rom/2d/aet_common.bin", aet_write(overlay_art_layout_bank(map_art_layout_bank(aet_demo_scenes()))));
    ui2d_write_rom("rom/2d/aet_customize.bin", aet_write(cstm_demo_layout_scenes()));
    ASSERT_TRUE(aet_load_bank(2));
    ASSERT_TRUE(aet_load_bank(9));
}
