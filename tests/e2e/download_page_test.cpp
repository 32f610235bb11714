// The board's download status page in the running program: on the venue's server cabinet
// (its role by default) with debug flag 17 the network session task's information display
// draws it near the top over whatever screen is up; without the flag nothing is there.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "e2e/program.h"
#include "support/legibility.h"

TEST(DownloadPage, DebugFlag17ShowsTheFetchersStatusOnTheServerCabinet) {
    struct Case {
        bool flag;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag ? "+df=17" : "no flag");
        Program p;
        const std::string shot = p.dir() + "/attract.ppm";
        std::vector<std::string> args;
        if (c.flag) args.push_back("+df=17");
        ASSERT_TRUE(p.start(args, {p.input_script("0 wait-mode attract 300\n"
                                                  "60 capture " + shot + "\n"),
                                   {"QVD_TEST_UNPACED", "1"}}));
        ASSERT_TRUE(p.wait_for_log("window: frame captured (" + shot + ")", 300000)) << p.output();
        p.signal(SIGTERM);
        ProgramRun r = p.wait(60000);
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, 0) << r.log;
        Picture pic;
        ASSERT_TRUE(read_ppm(shot, &pic)) << r.log;
        // The printer's font 10 in 12-pixel cells from 350, 50, a line a cell; each value at
        // the tab column 16 cells on, so no label is drawn over (the regions end before it).
        const TextLook look{10, 12};
        const Legibility title = legibility_check(pic, {346, 46, 280, 20}, "--- GFETCHER INFO ---", look);
        const Legibility seq = legibility_check(pic, {346, 58, 180, 20}, "DOWNLOAD SEQ", look);
        const Legibility status = legibility_check(pic, {346, 70, 180, 20}, "GFETCHER STATUS", look);
        EXPECT_EQ(title.ok, c.flag) << title.why;
        EXPECT_EQ(seq.ok, c.flag) << seq.why;
        EXPECT_EQ(status.ok, c.flag) << status.why;
    }
}
