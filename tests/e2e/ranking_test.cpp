// The attract's national ranking board in the running program: without ranking data (no
// title server, no venue file server) this period's page still shows, its rows reading
// "NO-ENTRY". Frames are captured headless and the row must match its font's outlines glyph
// by glyph.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "attract/rank_view_art.h"
#include "e2e/program.h"
#include "support/legibility.h"

namespace {

void keep(const Picture& pic, const std::string& name) {
    if (const char* dir = std::getenv("QVD_E2E_CAPTURES")) picture_write_ppm(std::string(dir) + "/" + name + ".ppm", pic);
}

// The list's strips scroll up the page: the name column over the whole list, one strip's
// height at a time, so a region holds one row's name.
constexpr int kNameX = int(RANK_ART_LEFT + 50 * RANK_ART_SCALE) - 6;
constexpr int kNameW = int(85 * RANK_ART_SCALE) + 12;
constexpr int kStripH = int(24 * RANK_ART_SCALE);
// Font 10 in an 8-unit cell scaled with the page; a scaled printer's smallest glyphs (the
// hyphen of "NO-ENTRY") land a little off its pixel grid, so the glyph bar is 0.85.
const TextLook kNameLook{10, 8, RANK_ART_SCALE, RANK_ART_SCALE, 0, 0.85f};

// Whether a strip of the frame shows `name` in the name column.
bool shows_row(const Picture& pic, const char* name) {
    for (int y = 0; y + kStripH <= pic.h; y += kStripH / 4)
        if (legibility_check(pic, {kNameX, y, kNameW, kStripH}, name, kNameLook).ok) return true;
    return false;
}

// The script's captures in order until one shows the row; false when none of them does.
bool wait_for_row(ScriptCaptures& shots, const char* name, Picture* pic) {
    while (shots.next(pic))
        if (shows_row(*pic, name)) return true;
    return false;
}

}  // namespace

TEST(RankingBoard, WithoutATitleServerTheRowsReadNoEntry) {
    Program p;
    // Captures two seconds of frames apart over the attract's first 150 seconds of frames.
    ScriptCaptures shots(p, "frame");
    const std::string script = "0 wait-mode attract 240\n" + shots.lines(120, 120, 75);
    ASSERT_TRUE(p.start({}, {p.input_script(script), {"QVD_TEST_STANDIN_FRAMES", "30"}}));
    ASSERT_TRUE(p.wait_for_log("system mode 4 (attract)", 600000)) << p.output();
    Picture pic;
    const bool shown = wait_for_row(shots, "NO-ENTRY", &pic);
    keep(pic, "ranking_no_entry");
    ASSERT_TRUE(shown) << p.output();
    p.signal(SIGTERM);
    const ProgramRun r = p.wait(60000);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.log;
}
