// The information board in the running program: on the attract screen its battlefield
// panel names the stage that the demo set's rule plays, legibly, where its layout puts it.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/genparam.h"
#include "e2e/program.h"
#include "stage/scene.h"
#include "support/legibility.h"

namespace {

bool capture(Program& p, const std::string& path, Picture* out) {
    const size_t before = count_of(p.output(), "window: frame captured");
    p.signal(SIGUSR1);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (count_of(p.output(), "window: frame captured") == before) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the file is written before the line
    return picture_read(path, out);
}

// What the board's upper battlefield row shows first with the built-in general parameters
// and the demo scene table: the name and subtitle of the first stage of class position 1's
// stage set.
std::string demo_stage_line() {
    std::vector<uint8_t> gp(GEN_PARAM_SIZE);
    gen_param_build_defaults(gp.data());
    const int8_t set = int8_t(gp[GP_RANK_RULE_OFS + 1]);
    const int stage = gp[GP_RULE_OFS + size_t(set < 0 || set > 15 ? 0 : set) * GP_RULE_SIZE + 4];
    std::ifstream in(test_binary_dir() + "/rom/scene_data.bin", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<ScnRow> rows;
    std::string err;
    if (!scn_table_parse(bytes.data(), bytes.size(), rows, err) || stage >= int(rows.size())) return "";
    const ScnRow& r = rows[size_t(stage)];
    return r.subtitle.empty() ? r.name : r.name + " " + r.subtitle;
}

TEST(InformationBoard, AttractShowsTheStageOfTheBattlefieldRow) {
    const std::string line = demo_stage_line();
    if (line.empty()) GTEST_SKIP() << "the demo rule's stage has no row in the demo scene table";
    Program p;
    const std::string cap = p.dir() + "/frame.ppm";
    ASSERT_TRUE(p.start({}, {{"QVD_TEST_CAPTURE", cap}, {"QVD_TEST_STANDIN_FRAMES", "60"}}));
    ASSERT_TRUE(p.wait_for_log("system mode 4 (attract)", 180000)) << p.output();
    // The board's battlefield panel spans x 32..208, y 8..48; its row is drawn from (36, 12)
    // in font 10 at 12 pixels.
    const TextRegion row{34, 10, 172, 20};
    Picture pic;
    bool read = false;
    for (int i = 0; i < 20 && !read; ++i) {
        read = capture(p, cap, &pic) && legibility_check(pic, row, line.c_str(), {10, 12}).ok;
        if (!read) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    EXPECT_TRUE(read) << text_legible(pic, row, line.c_str(), {10, 12}).message();
}

}  // namespace
