// The two glyph program interpreters against hand-made programs.
#include <gtest/gtest.h>

#include "fit_test_util.h"

namespace {

const int32_t kWidths[15] = {40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180};

struct ProgRun {
    int32_t rc;
    GlyphOutline out;
    StemHints hints;
};

void run1(ProgRun& r, const std::vector<uint8_t>& p) { r.rc = fwj1_run_glyph(p.data(), p.size(), &r.hints, &r.out, kWidths); }
void runm(ProgRun& r, const std::vector<uint8_t>& p, int32_t a) {
    r.rc = fwjm_run_glyph(p.data(), p.size(), &r.hints, &r.out, kWidths, a);
}

// One operator after a move to (10, 20): the element it adds, font units.
struct OpCase {
    const char* name;
    const char* nibbles;  // the code and its values
    int32_t kind;
    Pt end, c1, c2;
};

TEST(FitInterp, Fwj1EachOperator) {
    // Values: 0A = 10, 14 = 20, 05 = 5, 7B = -5, 03 = 3, 8FF = 255 (long form).
    const OpCase cases[] = {
        {"move x", "30A", kElemMove, {20, 20}, {}, {}},
        {"move y", "47B", kElemMove, {10, 15}, {}, {}},
        {"line x", "5 8FF", kElemLine, {265, 20}, {}, {}},
        {"line y", "605", kElemLine, {10, 25}, {}, {}},
        {"move xy", "70A05", kElemMove, {20, 25}, {}, {}},
        {"line xy", "87B7B", kElemLine, {5, 15}, {}, {}},
        {"curve v-h", "9 05 03 05 0A", kElemCubic, {23, 30}, {10, 25}, {13, 30}},
        {"curve h-v", "A 05 03 05 7B", kElemCubic, {18, 20}, {15, 20}, {18, 25}},
        {"curve full", "B 05 05 03 03 0A 7B", kElemCubic, {28, 23}, {15, 25}, {18, 28}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgRun r;
        run1(r, nib((std::string("064 7 0A 14 ") + c.nibbles + " 2").c_str()));
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.out.advance, 100 * 64);
        const bool new_contour = c.kind == kElemMove;
        ASSERT_EQ(r.out.contours, new_contour ? 2 : 1);
        const int32_t i = 1;
        ASSERT_GE(r.out.elements.count(), 2);
        EXPECT_EQ(r.out.elements[i].kind, c.kind);
        EXPECT_EQ(end_of(r.out, i).x, c.end.x);
        EXPECT_EQ(end_of(r.out, i).y, c.end.y);
        if (c.kind == kElemCubic) {
            EXPECT_EQ(r.out.elements[i].pt[2] / 64, c.c1.x);
            EXPECT_EQ(r.out.elements[i].pt[3] / 64, c.c1.y);
            EXPECT_EQ(r.out.elements[i].pt[4] / 64, c.c2.x);
            EXPECT_EQ(r.out.elements[i].pt[5] / 64, c.c2.y);
        }
    }
}

TEST(FitInterp, VariableValuesAndAdvance) {
    const struct { const char* v; int32_t want; } cases[] = {
        {"3F", 63}, {"40", -64}, {"BFF", 1023}, {"C00", -1024}, {"00", 0}, {"7F", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        ProgRun r;
        run1(r, nib((std::string("7FF 3") + c.v + " 2").c_str()));
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(end_of(r.out, 0).x, c.want);
        EXPECT_EQ(r.out.advance, -1 * 64);  // 7FF: the 11-bit value -1
    }
    ProgRun empty;
    run1(empty, nib("3E8 2"));  // advance 1000 & 0x7FF = 1000, then the end code
    EXPECT_EQ(empty.rc, 0);
    EXPECT_EQ(empty.out.contours, 0);
    EXPECT_EQ(empty.out.advance, 1000 * 64);
}

TEST(FitInterp, ContoursCloseOnlyWhenOpen) {
    ProgRun r;  // square returning to its start: no closing line; triangle left open: one added
    run1(r, nib("064 7 0A 0A 5 14 6 14 5 6C 6 6C 7 32 00 5 14 8 76 14 2"));
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.out.contours, 2);
    EXPECT_EQ(r.out.contour_elements[0], 5);
    EXPECT_EQ(r.out.contour_elements[1], 4);
    EXPECT_EQ(r.out.elements[8].kind, kElemLine);
    EXPECT_EQ(end_of(r.out, 8).x, 60);
    EXPECT_EQ(end_of(r.out, 8).y, 10);
}

TEST(FitInterp, ContoursBeyondTheLimitDrawNothing) {
    std::string p = "064";
    for (int i = 0; i < 80; ++i) p += " 3 01 5 01 6 01";
    p += " 2";
    ProgRun r;
    run1(r, nib(p.c_str()));
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.out.contours, GlyphOutline::kMaxContours);
    EXPECT_EQ(r.out.total, GlyphOutline::kMaxContours * 4);
}

TEST(FitInterp, StemsGhostsAndMasks) {
    // Two horizontal stems (standard width 2 = 60; ghost -21), one vertical (explicit -20),
    // then a mask selecting stems 0 and 2 before the first move.
    ProgRun r;
    run1(r, nib("064 0 02 14 2 64 F 6B 1 01 0A F 6C C A 7 0A 0A 5 0A 6 0A 2"));
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.hints.h_count, 2);
    EXPECT_EQ(r.hints.v_count, 1);
    EXPECT_EQ(r.hints.stems[0].pos, 20 * 64);
    EXPECT_EQ(r.hints.stems[0].width, 60 * 64);
    EXPECT_EQ(r.hints.stems[1].pos, (-28 - 21) * 64);
    EXPECT_EQ(r.hints.stems[1].width, -21 * 64);
    EXPECT_EQ(r.hints.stems[2].pos, 10 * 64);
    EXPECT_EQ(r.hints.stems[2].width, -20 * 64);
    ASSERT_EQ(r.hints.events.count(), 1);
    EXPECT_EQ(r.hints.events[0].contour, 0);
    EXPECT_EQ(r.hints.events[0].element, 0);
    EXPECT_EQ(r.hints.events[0].mask[0], 0xA0);

    // Declared vertical first, the stems are still listed horizontal first.
    ProgRun swapped;
    run1(swapped, nib("064 1 01 0A F 6C 0 02 14 2 64 F 6B C A 7 0A 0A 5 0A 6 0A 2"));
    ASSERT_EQ(swapped.rc, 0);
    ASSERT_EQ(swapped.hints.h_count, 2);
    ASSERT_EQ(swapped.hints.v_count, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(swapped.hints.stems[i].pos, r.hints.stems[i].pos) << i;
        EXPECT_EQ(swapped.hints.stems[i].width, r.hints.stems[i].width) << i;
    }

    ProgRun none;  // no stems: the mask is still one nibble long
    run1(none, nib("064 C 5 7 0A 0A 2"));
    ASSERT_EQ(none.rc, 0);
    ASSERT_EQ(none.hints.events.count(), 1);
    EXPECT_EQ(none.hints.events[0].mask[0], 0x50);
    EXPECT_EQ(end_of(none.out, 0).x, 10);
}

TEST(FitInterp, FwjmEachOperator) {
    const int32_t a = 16;
    // Bytes: 0A = 10, 14 = 20, 1E = 30, 28 = 40.
    const OpCase cases[] = {
        {"move x", "3 28", kElemMove, {40, 20 - 0}, {}, {}},
        {"move y", "4 28", kElemMove, {10, 40 - a}, {}, {}},
        {"line x", "5 28", kElemLine, {40, 20 - 0}, {}, {}},
        {"line y", "6 28", kElemLine, {10, 40 - a}, {}, {}},
        {"move xy", "7 1E 28", kElemMove, {30, 40 - a}, {}, {}},
        {"line xy", "8 1E 28", kElemLine, {30, 40 - a}, {}, {}},
        {"curve 9", "9 14 1E 28 0A", kElemCubic, {10, 40 - a}, {10, 20 - a}, {30, 40 - a}},
        {"curve 10", "A 14 1E 28 0A", kElemCubic, {30, 10 - a}, {20, 20 - 0}, {30, 40 - a}},
        {"curve 11", "B 0A 14 1E 28 0A 14", kElemCubic, {10, 20 - a}, {10, 20 - a}, {30, 40 - a}},
        // n = 7: fields 7 bits each, 64 = zero; d = (+1, +2, -1, -2)
        {"packed 12", "C 0A 14 8309FBE", kElemCubic, {10, 20 - a}, {10, 20 - a}, {11, 22 - a}},
        // n = 6: 32 = zero; d = (+1, -1, 0, 0) -> 100001 011111 100000 100000
        {"packed 13", "D 0A 14 85 F8 20", kElemCubic, {11, 19 - a}, {10, 20 - a}, {11, 19 - a}},
        // n = 5: all fields 16 = zero: c1, c2 and end coincide
        {"packed 14", "E 0A 14 84 21 0", kElemCubic, {10, 20 - a}, {10, 20 - a}, {10, 20 - a}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgRun r;
        // Advance byte 100, then: move to (10, 20 - a) via code 7 with bytes 0A 14 + a.
        runm(r, nib((std::string("64 7 0A 24 ") + c.nibbles + " 2").c_str()), a);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.out.advance, 100 * 64);
        ASSERT_GE(r.out.elements.count(), 2);
        EXPECT_EQ(r.out.elements[1].kind, c.kind);
        EXPECT_EQ(end_of(r.out, 1).x, c.end.x);
        EXPECT_EQ(end_of(r.out, 1).y, c.end.y);
        if (c.kind == kElemCubic) {
            EXPECT_EQ(r.out.elements[1].pt[2] / 64, c.c1.x);
            EXPECT_EQ(r.out.elements[1].pt[3] / 64, c.c1.y);
            EXPECT_EQ(r.out.elements[1].pt[4] / 64, c.c2.x);
            EXPECT_EQ(r.out.elements[1].pt[5] / 64, c.c2.y);
        }
    }
}

TEST(FitInterp, FwjmStemsAndMask) {
    ProgRun r;  // one h stem at byte 30 (less a = 10) with width index 0; one v stem explicit 25
    runm(r, nib("64 0 01 1E 0 1 01 05 F 19 F C 2"), 10);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.hints.stems[0].pos, 20 * 64);
    EXPECT_EQ(r.hints.stems[0].width, 40 * 64);
    EXPECT_EQ(r.hints.stems[1].pos, 5 * 64);
    EXPECT_EQ(r.hints.stems[1].width, 25 * 64);
    ASSERT_EQ(r.hints.events.count(), 1);
    EXPECT_EQ(r.hints.events[0].mask[0], 0xC0);
}

TEST(FitInterp, BadProgramsFail) {
    const struct { const char* name; bool fwjm; const char* nibbles; } cases[] = {
        {"fwj1 no end code", false, "064 7 0A 0A 5 0A"},
        {"fwj1 value cut short", false, "064 8 0A"},
        {"fwj1 stems cut short", false, "064 0 05 14 2"},
        {"fwj1 advance only", false, "06"},
        {"fwjm one byte", true, "64"},
        {"fwjm no end code", true, "64 7 0A 14"},
        {"fwjm curve cut short", true, "64 B 0A 14 1E"},
        {"fwjm mask cut short", true, "64 0 05 01 0 02 0 03 0 04 0 05 0 F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgRun r;
        if (c.fwjm) runm(r, nib(c.nibbles), 0); else run1(r, nib(c.nibbles));
        EXPECT_EQ(r.rc, kFitBadData);
        // Checking only, with no records, gives the same answer.
        const auto p = nib(c.nibbles);
        EXPECT_EQ(c.fwjm ? fwjm_run_glyph(p.data(), p.size(), nullptr, nullptr, kWidths, 0)
                         : fwj1_run_glyph(p.data(), p.size(), nullptr, nullptr, kWidths),
                  kFitBadData);
    }
}

TEST(FitInterp, EncoderRoundTrip) {
    FitSourceGlyph g;
    g.advance = 1000;
    g.hstems = {100, 60, 500, -21};
    g.vstems = {200, 77};
    add_rect(g, 100, 100, 900, 160);
    g.ops.push_back({'k', {}, {0x40}});
    g.ops.push_back({'m', {200, 300}, {}});
    g.ops.push_back({'c', {200, 500, 400, 700, 600, 700}, {}});
    g.ops.push_back({'l', {200, 300}, {}});
    std::string err;
    const auto prog = fit_encode_fwj1(g, kWidths, &err);
    ASSERT_FALSE(prog.empty()) << err;
    ProgRun r;
    r.rc = fwj1_run_glyph(prog.data() + 1, prog.size() - 1, &r.hints, &r.out, kWidths);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.out.advance, 1000 * 64);
    ASSERT_EQ(r.out.contours, 2);
    EXPECT_EQ(r.out.contour_elements[0], 5);  // move, three lines, the closing line
    EXPECT_EQ(r.out.contour_elements[1], 3);
    EXPECT_EQ(r.hints.h_count, 2);
    EXPECT_EQ(r.hints.stems[1].pos, (500 - 21) * 64);
    EXPECT_EQ(r.hints.stems[2].width, 77 * 64);
    ASSERT_EQ(r.hints.events.count(), 1);
    // A mask before a move is recorded at the end of the contour that move closes.
    EXPECT_EQ(r.hints.events[0].contour, 0);
    EXPECT_EQ(r.hints.events[0].element, 4);
    EXPECT_EQ(r.hints.events[0].mask[0], 0x40);
    EXPECT_EQ(r.out.elements[6].pt[2] / 64, 200);
    EXPECT_EQ(r.out.elements[6].pt[5] / 64, 700);

    g.ops.push_back({'l', {2500, 300}, {}});  // a long line goes in pieces
    const auto long_line = fit_encode_fwj1(g, kWidths, &err);
    ProgRun l;
    l.rc = fwj1_run_glyph(long_line.data() + 1, long_line.size() - 1, nullptr, &l.out, kWidths);
    ASSERT_EQ(l.rc, 0);
    EXPECT_EQ(end_of(l.out, l.out.elements.count() - 2).x, 2500);
    // A curve too long for the values is split; a stem beyond them drops the hints only.
    FitSourceGlyph wide;
    wide.advance = 1200;  // clamped to 1023
    wide.hstems = {0, 1135};
    wide.ops = {{'k', {}, {0x80}}, {'m', {0, 0}, {}}, {'c', {0, 1400, 1400, 1400, 1400, 0}, {}}};
    const auto wp = fit_encode_fwj1(wide, kWidths, &err);
    ProgRun wr;
    ASSERT_FALSE(wp.empty()) << err;
    wr.rc = fwj1_run_glyph(wp.data() + 1, wp.size() - 1, &wr.hints, &wr.out, kWidths);
    ASSERT_EQ(wr.rc, 0);
    EXPECT_EQ(wr.out.advance, 1023 * 64);
    EXPECT_EQ(wr.hints.h_count, 0);
    EXPECT_EQ(wr.hints.events.count(), 0);
    EXPECT_GT(wr.out.total, 3);
    EXPECT_EQ(end_of(wr.out, wr.out.total - 2).x, 1400);  // the last piece ends where the curve did
    g.ops.push_back({'m', {5000, 300}, {}});  // a move it cannot hold
    EXPECT_TRUE(fit_encode_fwj1(g, kWidths, &err).empty());
}

}  // namespace
