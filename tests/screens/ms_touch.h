// The mode select on its demo layouts: the menu bank (4) and the frame's bank (18) written
// into the suite's root as romtool writes them; the finger that touches their regions.
#pragma once
#include <string>

#include "screens/entry_fixture.h"
#include "screens/modeselect/ms_art.h"
#include "screens/ms_finger.h"
#include "ui2d/aet.h"
#include "render/spr_names.h"

inline void ms_art_load() {
    entry_art_load();
    entry_write_rom(std::string("rom/2d/") + kAetBankNames[4], aet_write(ms_art_layout_bank()));
    entry_use_root();  // the file layer sees the new files
}
