// The demo set romtool writes with the build (the build folder's rom/) under a test's storage
// root, with what the robot previews and the custom data loader read loaded as start-up loads
// it: the object-set table, the robot data, the arms table, the scene objects' common files
// and the props' objects. A test sees the loads as the object sets' real reference counts.
#pragma once
#include <gtest/gtest.h>
#include "support/test_paths.h"
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "arms/armstable.h"
#include "base/file.h"
#include "render/objset.h"
#include "model/props.h"
#include "model/robact.h"
#include "model/robdata.h"
#include "model/scnobj.h"

struct CstmDemoRom {
    std::string root;  // a scratch root of our own, or the test's
    bool own = false;
    // A scratch root holding the demo set.
    CstmDemoRom() {
        char tmpl[] = "/tmp/qvd-cstm-rom-XXXXXX";
        const char* made = mkdtemp(tmpl);
        root = made ? made : "";
        own = !root.empty();
        link();
    }
    // The demo set's object sets, robot data, arms table and scene objects in the test's root.
    explicit CstmDemoRom(const std::string& test_root) : root(test_root) { link(); }
    ~CstmDemoRom() {
        std::error_code ec;
        if (own) std::filesystem::remove_all(root, ec);
    }
    void link() const {
        std::error_code ec;
        const std::string rom = root + "/opt/rom/";
        std::filesystem::create_directories(rom, ec);
        for (const char* e : {"objset", "rob_data.bin", "arms.bin", "oso"})
            if (!std::filesystem::exists(rom + e))
                std::filesystem::create_symlink(test_binary_dir() + "/rom/" + e, rom + e, ec);
    }
    // Points the file layer at the root (a scratch root only) and loads the demo set.
    void open() const {
        ASSERT_FALSE(root.empty());
        if (own) fs_init(root.c_str(), (root + "/extend").c_str());
        objset_init();
        ASSERT_GT(objset_count(), 0) << "the demo set's object sets (the demo_rom target)";
        ASSERT_TRUE(rob_data_load());
        arms_table_load();
        ASSERT_TRUE(arms_table_loaded());
        if (!oso_pool_ready()) oso_pool_init();
        rob_props_resolve_objects();
        ASSERT_TRUE(rob_act_pool_init());
    }
    static void close() {
        rob_act_pool_free();
        oso_pool_exit();
        rob_data_free();
        arms_table_clear();
        objset_term();
    }
    // Object sets with references (the sets something holds).
    static int sets_held() {
        int n = 0;
        for (int s = 0; s < objset_count(); ++s) n += objset_references(s) > 0;
        return n;
    }
};
