// The layouts the customise screens use, written into a scratch file root and loaded: the
// widgets' common bank (the message window) and the demo customise bank. No GL needed.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/file.h"
#include "customize/cstm_demo_layout.h"
#include "hud/map_art.h"
#include "hud/overlay_art.h"
#include "ui2d/aet.h"
#include "ui2d/aet_write.h"

// One scratch root per test process, removed at exit.
struct CstmArtRoot {
    std::string path;
    CstmArtRoot() {
        char tmpl[] = "/tmp/qvd-cstm-XXXXXX";
        const char* made = mkdtemp(tmpl);
        path = made ? made : "/tmp";
    }
    ~CstmArtRoot() {
        std::error_code ec;
        if (path != "/tmp") std::filesystem::remove_all(path, ec);
    }
    void write(const std::string& rel, const std::vector<uint8_t>& bytes) const {
        const std::filesystem::path p = std::filesystem::path(path) / "opt" / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};

inline void cstm_art_load() {
    static CstmArtRoot root;
    fs_init(root.path.c_str(), root.path.c_str());
    aet_banks_reset();
    root.write("rom/2d/aet_common.bin", aet_write(overlay_art_layout_bank(map_art_layout_bank(aet_demo_scenes()))));
    root.write("rom/2d/aet_customize.bin", aet_write(cstm_demo_layout_scenes()));
    ASSERT_TRUE(aet_load_bank(2));
    ASSERT_TRUE(aet_load_bank(9));
}
