// Copies the demo outline fonts that romtool wrote into the test's file root, so that
// fonts load by name as the game loads them.
#pragma once
#include <fstream>
#include "support/test_paths.h"
#include <iterator>
#include <string>
#include <vector>

#include "support/gl_env_2d.h"
#include "ui2d/fonts/fit_cache.h"
#include "ui2d/fonts/fit_font.h"

inline bool ui2d_install_demo_fonts() {
    bool any = false;
    for (int i = 0; i < kFitFontNames; ++i) {
        const std::string name = std::string(fit_font_name(i)) + ".fit";
        std::ifstream in(test_binary_dir() + "/rom/fit/" + name, std::ios::binary);
        if (!in) continue;
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ui2d_write_rom("rom/fit/" + name, bytes);
        any = true;
    }
    // A draw before the files were here marked them missing for the process.
    if (any) fit_font_reset_failures();
    return any;
}
