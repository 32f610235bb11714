// The footer's class-band counters: one counter or several, the details window and the
// maxed marks, read from our footer layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/file.h"
#include "result/results/rslt_art.h"
#include "result/results/rslt_frame.h"
#include "rslt_fixture.h"
#include "screens/entry_art.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "render/spr_names.h"

namespace {

// Drives the results task against a real layout bank and checks which compositions and flags the
// footer ends up with. Setup writes a generated bank into a temporary root and loads it, so a test
// only has to store the class-band counters, call start() and read the slots of the work's myrank.
// The counters must be stored before start(), because its one step of the tasks builds the footer
// from them. The tests after the fixture call the alias markup and ribbon mark functions directly
// and need neither task nor bank.
class Footer : public ResultsFixture {
protected:
    std::string root;
    void SetUp() override {
        ResultsFixture::SetUp();
        // mkdtemp replaces the six X in place, so the template has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/qvd-result-XXXXXX";
        root = mkdtemp(tmpl);
        fs_init(root.c_str(), (root + "/extend").c_str());
        const std::filesystem::path p = std::filesystem::path(root) / "opt/rom/2d" / kAetBankNames[18];
        std::filesystem::create_directories(p.parent_path());
        const std::vector<uint8_t> bytes = aet_write(rslt_art_cmn_layout_bank(entry_art_sub_layout_bank()));
        // The stream is a temporary, so the file is closed at the end of this statement and is
        // complete on disk before the load below reads it.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        aet_banks_reset();
        ASSERT_TRUE(aet_load_bank(18));
    }
    // The base class goes first because it closes and runs down the tasks that show the bank.
    // Pending writes are flushed before the directory is removed, and the error_code overload
    // keeps a failed removal from throwing.
    void TearDown() override {
        ResultsFixture::TearDown();
        aet_banks_reset();
        fs_flush_pending(fs_state());
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // Each counter is 16 bits wide, low byte first: 300 (0x012C) is stored as 0x2C, then 0x01.
    void bands(int b0, int b1, int b2, int b3, int b4) {
        const int v[5] = {b0, b1, b2, b3, b4};
        for (int i = 0; i < 5; ++i) {
            stats().b[rsltstats::BANDS + 2 * i] = uint8_t(v[i]);
            stats().b[rsltstats::BANDS + 2 * i + 1] = uint8_t(v[i] >> 8);
        }
    }
    // Gives an empty string for a slot without an object, one not set up or one with no
    // composition selected, so a test can compare a hidden part without touching a null pointer.
    static std::string comp(const AetSlot& s) {
        return s.obj && (s.obj->flags & AET_OBJ_SETUP) && s.obj->selected ? s.obj->selected->name : "";
    }
    RsltWork* start() {
        EXPECT_NE(rslt_task_create(), nullptr);
        RsltWork* w = rslt_work();
        w->next_mode = 1;  // straight to a page off the General one
        run_tasks();
        return w;
    }
};

// Slot 3 has its mark selected although the counter is not maxed; the visible flag alone decides
// whether it shows.
TEST_F(Footer, OneCounterShowsNoDetails) {
    bands(0, 0, 7, 0, 0);
    stats().b[rsltstats::CLASS] = 27;  // band 2
    RsltWork* w = start();
    EXPECT_EQ(w->myrank.band_count, 1);
    EXPECT_EQ(comp(w->myrank.slots[0]), "my_rank_A");
    EXPECT_EQ(comp(w->myrank.slots[3]), "icon_max_A");
    EXPECT_EQ(comp(w->myrank.slots[1]), "");
    EXPECT_EQ(comp(w->myrank.slots[2]), "");
    EXPECT_FALSE(w->myrank.slots[3].obj->flags & AET_OBJ_VISIBLE);
}

// Bands 0, 2 and 4 are not zero, which makes three counters. Mask 0x3 is bit 0 for band 4 and bit
// 1 for band 2, shown by slots 4 and 5; band 0 with 3 leaves slot 6 hidden. A count of limit + 5
// is maxed just like the limit itself.
TEST_F(Footer, SeveralCountersWithTheDetailsWindowAndMaxedMarks) {
    const int limit = rslt_band_limit();
    bands(3, 0, limit, 0, limit + 5);  // bands 4 and 2 are maxed: numbered 01 and 02 from band 4 down
    stats().b[rsltstats::CLASS] = 40;  // band 4
    RsltWork* w = start();
    EXPECT_EQ(w->myrank.band_count, 3);
    EXPECT_EQ(comp(w->myrank.slots[0]), "my_rank_B");
    EXPECT_EQ(comp(w->myrank.slots[1]), "my_rank_btn");
    EXPECT_EQ(comp(w->myrank.slots[2]), "my_rank_window");
    EXPECT_EQ(w->myrank.maxed_mask, 0x3);
    EXPECT_TRUE(w->myrank.slots[3].obj->flags & AET_OBJ_VISIBLE);  // the player's own band is maxed
    EXPECT_TRUE(w->myrank.slots[4].obj->flags & AET_OBJ_VISIBLE);
    EXPECT_TRUE(w->myrank.slots[5].obj->flags & AET_OBJ_VISIBLE);
    EXPECT_FALSE(w->myrank.slots[6].obj->flags & AET_OBJ_VISIBLE);
    // A touch of "t_syousai" opens the details, the next one closes them.
    TouchRegion* details = w->myrank.details_region;
    ASSERT_NE(details, nullptr);
    ScreenTouch target;
    target = details;
    run_tasks();
    EXPECT_EQ(w->myrank.details_open, 1);
    run_tasks();
    EXPECT_EQ(w->myrank.details_open, 0);
    EXPECT_EQ(sound.count(0x100BE), 2);
}

}  // namespace

TEST(ResultsFrame, AliasMarkupKeepsOnlyOurCodes) {
    char out[160];
    // The literals are split after the escapes because c is a hex digit: written together, "\x1bc"
    // would be read as one longer escape. The control bytes are dropped from the alias, while the
    // text between them stays as plain characters.
    const char alias[] = "Ace\x1b" "c#0xff0000\x1d" "Pilot";
    ASSERT_GT(rslt_alias_markup(0xFF112233u, alias, sizeof alias, out, sizeof out), 0);
    EXPECT_STREQ(out, "\x1b" "c#0xff112233\x1b?-1\x1d" "Acec#0xff0000Pilot\x1b?0\x1d");
    EXPECT_EQ(rslt_alias_markup(0, "", 1, out, sizeof out), 0);
    EXPECT_STREQ(out, "");
    char unterminated[4] = {'a', 'b', 'c', 'd'};
    ASSERT_GT(rslt_alias_markup(0, unterminated, sizeof unterminated, out, sizeof out), 0);
    EXPECT_NE(std::strstr(out, "abcd\x1b?0"), nullptr) << "read no further than the buffer";
}

// The player plate's ribbon marks: count 2 first, units as big single marks, a five or ten with
// the extra units beside it, one icon from 20 on, never more than the plate's 12 slots.
TEST(PlateRibbons, MarksByTable) {
    // The table fixes the order counts[2], counts[1], counts[0]: in {120, 60, 0} the 60 gives
    // effect_50 ahead of effect_100 for the 120. A count of 7 is a five and two extra units, while
    // 25 is a single effect_20.
    struct Case {
        int counts[3];
        std::vector<std::string> comps;
    } cases[] = {
        {{0, 0, 0}, {}},
        {{0, 0, 3}, {"effect_1_big", "effect_1_big", "effect_1_big"}},
        {{0, 0, 7}, {"effect_5", "effect_1", "effect_1_1"}},
        {{1, 0, 25}, {"effect_20", "effect_1_big"}},
        {{120, 60, 0}, {"effect_50", "effect_100"}},
        {{4, 4, 4}, std::vector<std::string>(12, "effect_1_big")},
        {{4, 4, 4000}, {"effect_100", "effect_1_big", "effect_1_big", "effect_1_big", "effect_1_big", "effect_1_big",
                        "effect_1_big", "effect_1_big", "effect_1_big"}},
    };
    for (const Case& c : cases) {
        RsltRibbonMark marks[RSLT_RIBBON_SLOTS];
        const int n = rslt_ribbon_marks(c.counts, marks);
        std::vector<std::string> got;
        for (int i = 0; i < n; ++i) got.push_back(marks[i].comp);
        EXPECT_EQ(got, c.comps) << c.counts[0] << " " << c.counts[1] << " " << c.counts[2];
    }
}
