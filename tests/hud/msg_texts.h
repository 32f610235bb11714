// String table 6 (the message texts) loaded once per test process from the writer's
// output, so that lines resolve to their texts.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/file.h"
#include "core/strtbl.h"
#include "hud/msg_db.h"

inline void msg_texts_load() {
    static bool done = false;
    if (done && strtbl_loaded()) return;
    char tmpl[] = "/tmp/qvd_msgtexts_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    std::vector<std::vector<std::string>> tables(9);
    tables[6] = msgdb_demo_texts();
    const auto bytes = strtbl_write(tables);
    std::filesystem::create_directories(dir + "/opt/rom");
    {
        std::ofstream out(dir + "/opt/rom/string.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    fs_init(dir.c_str(), (dir + "/extend").c_str());
    strtbl_load_at_startup();
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
    done = true;
}
