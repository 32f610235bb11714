// The widgets' demo layouts (layout bank 2) written into the 2D test root and loaded;
// no GL needed. widget_art_draw_setup() also loads the common sprite bank with the
// widgets' cells (GL tests only).
#pragma once
#include <gtest/gtest.h>

#include "base/dbhd.h"
#include "hud/map_art.h"
#include "hud/overlay_art.h"
#include "hud/overlay_labels.h"
#include "support/legibility.h"
#include "support/gl_env_2d.h"
#include "ui2d/aet.h"
#include "ui2d/aet_write.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_queue.h"
#include "render/spr_write.h"

// The common layout bank with the windows' button words, and the words where it puts them.
inline std::vector<TextArtPlaced>& widget_art_labels() {
    static std::vector<TextArtPlaced> labels;
    return labels;
}
inline std::vector<AetWScene> widget_art_scenes() {
    std::vector<AetWScene> scenes = overlay_art_layout_bank(map_art_layout_bank(aet_demo_scenes()));
    widget_art_labels() = overlay_art_label_buttons(scenes);
    return scenes;
}
inline const TextArtPlaced* widget_art_label(const std::string& sprite) {
    for (const TextArtPlaced& p : widget_art_labels())
        if (p.label.sprite == sprite) return &p;
    return nullptr;
}

inline void widget_art_load() {
    ui2d_use_root();
    aet_banks_reset();
    ui2d_write_rom("rom/2d/aet_common.bin", aet_write(widget_art_scenes()));
    ASSERT_TRUE(aet_load_bank(2));
}

inline void widget_art_draw_setup() {
    ui2d_use_root();
    spr_banks_reset();
    spr_queue_clear();
    SprWriteBank common = spr_demo_bank(2);
    overlay_art_add_sprites(common);
    overlay_art_add_text_cell(common);
    widget_art_scenes();
    overlay_art_add_labels(common, widget_art_labels(), legibility_font);  // last, as romtool adds them
    ASSERT_TRUE(ui2d_install_sprite_bank(2, common, "widgets"));
    widget_art_load();  // the layouts resolve their pictures' names when they load
}
