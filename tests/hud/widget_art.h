// The widgets' demo layouts (layout bank 2) written into the 2D test root and loaded;
// no GL needed. widget_art_draw_setup() also loads the common sprite bank with the
// widgets' cells (GL tests only).
#pragma once
#include <gtest/gtest.h>

#include "base/dbhd.h"
#include "hud/map_art.h"
#include "hud/overlay_art.h"
#include "support/gl_env_2d.h"
#include "ui2d/aet.h"
#include "ui2d/aet_write.h"
#include "ui2d/spr.h"
#include "ui2d/spr_bank_parse.h"
#include "ui2d/spr_queue.h"
#include "ui2d/spr_write.h"

inline void widget_art_load() {
    ui2d_use_root();
    aet_banks_reset();
    ui2d_write_rom("rom/2d/aet_common.bin", aet_write(overlay_art_layout_bank(map_art_layout_bank(aet_demo_scenes()))));
    ASSERT_TRUE(aet_load_bank(2));
}

inline void widget_art_draw_setup() {
    ui2d_use_root();
    spr_banks_reset();
    spr_queue_clear();
    SprWriteBank common = spr_demo_bank(2);
    overlay_art_add_sprites(common);
    ui2d_write_rom("rom/2d/spr_widgets.bin", spr_write_bank(common));
    ASSERT_TRUE(spr_set_bank_path(2, "rom/2d/spr_widgets.bin"));
    DbhdEntries names;
    for (size_t i = 0; i < common.sprites.size(); ++i)
        if (!common.sprites[i].name.empty()) names.emplace_back(common.sprites[i].name, int32_t(spr_make_id(2, int(i))));
    ui2d_write_rom("rom/2d/sprdb_widgets.bin", dbhd_write_hashed(names, 2));
    ASSERT_TRUE(spr_db_load("rom/2d/sprdb_widgets.bin"));
    ASSERT_TRUE(spr_load_bank(2));
    widget_art_load();  // the layouts resolve their pictures' names when they load
}
