// The real program after start-up: every entry of every imports table is the real
// function (no entry left at its stand-in), and every table the tree declares is checked.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <csignal>
#include <filesystem>
#include <regex>
#include <string>

#include "e2e/program.h"

namespace {

// The imports tables the tree declares: one src/<sub>/<sub>_imports.h each (start-up's
// app/app_imports.h is the check of them, not a table).
int declared_tables() {
    int n = 0;
    for (const auto& d : std::filesystem::directory_iterator(test_source_dir() + "/src")) {
        if (!d.is_directory()) continue;
        const std::string sub = d.path().filename().string();
        if (sub == "app") continue;
        if (std::filesystem::exists(d.path() / (sub + "_imports.h"))) ++n;
    }
    return n;
}

}  // namespace

TEST(Imports, EveryEntryIsTheRealFunctionAfterStartUp) {
    Program p;
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.wait_for_log("main loop running", 60000)) << p.output();
    p.signal(SIGTERM);
    const ProgramRun r = p.wait(60000);
    EXPECT_EQ(r.exit_code, 0) << r.log;
    std::smatch m;
    const std::regex figures("qvd: imports: ([0-9]+) tables, ([0-9]+) entries, ([0-9]+) real, ([0-9]+) neutral");
    ASSERT_TRUE(std::regex_search(r.log, m, figures)) << r.log;
    const int tables = std::stoi(m[1]), entries = std::stoi(m[2]), real = std::stoi(m[3]), neutral = std::stoi(m[4]);
    EXPECT_EQ(tables, declared_tables());
    EXPECT_GT(entries, 0);
    EXPECT_EQ(real + neutral, entries);
    // The neutral answers (no call of their owner's yet) are named, each of them, and
    // counted apart from the real ones.
    const char* const kNeutral[] = {"hud.next_schedule",
                                    "testmenu.download_status", "testmenu.data_version_announced",
                                    // The stage objects' and part actions' questions no owner serves yet.
                                    "stage.refresh_markers", "stage.muted",
                                    "stage.bot_notice_aimed",
                                    "stage.turrets_held", "model.effect_row_type", "model.effect_switch",
                                    // The render core has no pack-buffer read of the scene yet.
                                    "render.gain_buffers_create", "render.gain_buffers_delete",
                                    "render.gain_read_scene", "render.gain_buffer_map", "render.gain_buffer_unmap"};
    EXPECT_EQ(neutral, int(std::size(kNeutral)));
    const size_t at = r.log.find("qvd: imports: neutral answers: ");
    ASSERT_NE(at, std::string::npos) << r.log;
    const std::string line = r.log.substr(at, r.log.find('\n', at) - at);
    for (const char* n : kNeutral) EXPECT_NE(line.find(n), std::string::npos) << n << "\n" << line;
    EXPECT_EQ(r.log.find("is not the real function"), std::string::npos) << r.log;
}
