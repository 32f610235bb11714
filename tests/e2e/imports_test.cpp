// The real program after start-up: every entry of every imports table is the real
// function (no entry left at its stand-in), and every table the tree declares is checked.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <string>

#include "e2e/program.h"

namespace {

// The imports tables the tree declares: one src/<sub>/<sub>_imports.h each.
int declared_tables() {
    int n = 0;
    for (const auto& d : std::filesystem::directory_iterator(std::string(QVD_SOURCE_DIR) + "/src")) {
        if (!d.is_directory()) continue;
        const std::string sub = d.path().filename().string();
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
    const std::regex figures("qvd: imports: ([0-9]+) tables, ([0-9]+) entries, ([0-9]+) real");
    ASSERT_TRUE(std::regex_search(r.log, m, figures)) << r.log;
    const int tables = std::stoi(m[1]), entries = std::stoi(m[2]), real = std::stoi(m[3]);
    EXPECT_EQ(tables, declared_tables());
    EXPECT_GT(entries, 0);
    EXPECT_EQ(real, entries);
    EXPECT_EQ(r.log.find("is not the real function"), std::string::npos) << r.log;
}
