// Numbers, rank plates, counters and shapes: what they queue, and a few drawn and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "support/gl_env_2d.h"
#include "render/gl_api.h"
#include "render/screen.h"
#include "render/target.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_names.h"
#include "render/spr_queue.h"
#include "render/spr_shapes.h"
#include "render/spr_write.h"

namespace {
// Tests the shape helpers in two ways. Most cases queue a number, plate, counter, line or
// rectangle from a template record and then inspect the main half of the queue, with no drawing
// involved. The last two tests load a demo bank, hand the queue over to the render side, draw
// layer 0 and read pixels back. The queue is global, so it is cleared before a case and again at
// the end of a test.
constexpr uint32_t b2(int i) { return spr_make_id(2, i); }

// A flat copy of the fields the tests compare. rec points into the queue itself, so read it before
// the queue is next cleared or refilled.
struct Queued {
    uint32_t id;
    float x, y;
    int kind;
    const SprDraw* rec;
};
// Everything queued in the main half, lists in order.
std::vector<Queued> queued() {
    std::vector<Queued> out;
    for (int list = 0; list < SPR_LISTS; ++list) {
        int kind = 0;
        // A null node marks the end of a list. The result is therefore sorted by priority list
        // first and by queueing order within a list, which the expected sequences rely on.
        for (int i = 0; const SprDraw* r = spr_queue_node(false, list, i, &kind); ++i)
            out.push_back({r->sprite_id, r->pos[0], r->pos[1], kind, r});
    }
    return out;
}
std::vector<uint32_t> ids() {
    std::vector<uint32_t> v;
    for (const Queued& q : queued()) v.push_back(q.id);
    return v;
}
SprDraw tmpl_at(float x, float y) {
    SprDraw t;
    spr_draw_init(&t);
    t.pos[0] = x;
    t.pos[1] = y;
    return t;
}
// Ids are 100 plus the digit, so an expected id reads as its digit. Entry 10 is the colon, which
// also stands in for a minus sign.
const uint32_t kDigits[11] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110};
}  // namespace

TEST(SprShapes, NumberPlacesDigitsByAdvance) {
    // The expected x values follow from the start at 100. Centring 123 with an advance of 10 makes
    // it 30 wide, so it starts at 100 - 15 = 85. A negative advance places the last digit first
    // and returns a negative distance. In "5 x" the space and the letter draw nothing but still
    // advance, giving 30.
    struct Case {
        const char* name;
        int value;
        const char* format;
        float advance;
        bool matrix;
        std::vector<std::pair<uint32_t, float>> drawn;  // sprite, x
        int moved;
    } cases[] = {
        {"minus sign drawn as colon", -12, nullptr, 10, false, {{110, 100}, {101, 110}, {102, 120}}, 30},
        {"right to left", 123, nullptr, -10, false, {{103, 100}, {102, 90}, {101, 80}}, -30},
        {"centred format", 123, "\x02%d", 10, false, {{101, 85}, {102, 95}, {103, 105}}, 30},
        {"centred, empty rest", 7, "\x02", 10, false, {{107, 95}}, 10},
        {"printable gap", 5, "%d x", 10, false, {{105, 100}}, 30},
        {"matrix: translation and x scale", 12, nullptr, 10, true, {{101, 40}, {102, 60}}, 40},
    };
    for (const Case& c : cases) {
        spr_queue_clear();
        SprDraw t = tmpl_at(100, 60);
        if (c.matrix) {
            t.flags |= SPR_USE_MATRIX;
            // Column-major layout: element 0 is the x scale, 12 and 13 the translation. The matrix
            // replaces the template's (100, 60): digits start at x 40 and step by 10 x 2, so the
            // second lands at 60 and the distance is 40.
            for (float& m : t.matrix) m = 0;
            t.matrix[0] = 2.f;
            t.matrix[5] = t.matrix[10] = t.matrix[15] = 1.f;
            t.matrix[12] = 40.f;
            t.matrix[13] = 50.f;
        }
        EXPECT_EQ(spr_draw_number(&t, c.value, c.format, c.advance, kDigits), c.moved) << c.name;
        const auto q = queued();
        // Must stop the test on a mismatch, since the loop below indexes c.drawn by the queue's
        // size.
        ASSERT_EQ(q.size(), c.drawn.size()) << c.name;
        for (size_t i = 0; i < q.size(); ++i) {
            EXPECT_EQ(q[i].id, c.drawn[i].first) << c.name << " #" << i;
            EXPECT_FLOAT_EQ(q[i].x, c.drawn[i].second) << c.name << " #" << i;
            // The matrix is already worked into the position, so the queued record must not carry
            // the flag and have it applied twice.
            if (c.matrix) {
                EXPECT_FALSE(q[i].rec->flags & SPR_USE_MATRIX);
                EXPECT_FLOAT_EQ(q[i].y, 50.f);
            }
        }
    }
    spr_queue_clear();
}

TEST(SprShapes, RankPlatesAndCounters) {
    // The number shown is value + 1, kept within 1 to 99, with tens before units. For 30 the plate
    // is 429 + class 7 = 436, then 440 and 438 spell 31 (437 + digit), and 392 closes it. Style b
    // counts its plates from 384 and its digits from 393, and has no closing sprite.
    struct Rank {
        int value;
        bool style_b, plate;
        int cls;
        std::vector<uint32_t> drawn;
    } ranks[] = {
        {0, false, true, 0, {b2(429), b2(438), b2(392)}},
        {30, false, true, 7, {b2(436), b2(440), b2(438), b2(392)}},
        {9, true, true, 3, {b2(387), b2(394), b2(393)}},
        {500, true, false, 7, {b2(402), b2(402)}},  // number capped at 99
        {-5, false, false, 0, {b2(438)}},           // at least 1
    };
    for (const Rank& r : ranks) {
        spr_queue_clear();
        const SprDraw t = tmpl_at(10, 10);
        EXPECT_EQ(spr_rank_class(r.value), r.cls) << r.value;
        EXPECT_TRUE(spr_draw_rank_icon(&t, r.value, r.style_b, r.plate));
        EXPECT_EQ(ids(), r.drawn) << r.value;
    }
    // Style 0 builds the count from pieces: 17 is a ten, a five and two ones. The ones use 4324
    // after larger pieces but 4326 when they stand alone, as for 3. Styles 1 and 2 queue a leading
    // sprite and then digits from 4314 up, so 25 gives 4319 before 4316.
    struct Counter {
        int style, count;
        std::vector<uint32_t> drawn;
    } counters[] = {
        {0, 0, {}},
        {0, 3, {b2(4326), b2(4326), b2(4326)}},
        {0, 5, {b2(4327)}},
        {0, 17, {b2(4325), b2(4327), b2(4324), b2(4324)}},
        {1, 25, {b2(4351), b2(4319), b2(4316)}},  // digits from the last to the first
        {2, 60, {b2(4337), b2(4314), b2(4320)}},
        {9, 1000, {b2(4335), b2(4323), b2(4323), b2(4323)}},  // style above 2 uses 2; capped at 999
    };
    for (const Counter& c : counters) {
        spr_queue_clear();
        const SprDraw t = tmpl_at(10, 10);
        spr_draw_counter(c.style, &t, c.count, 0);
        EXPECT_EQ(ids(), c.drawn) << c.style << "/" << c.count;
    }
    spr_queue_clear();
    SprCounterEntry e[SPR_COUNTER_ENTRIES];
    // Entries come out in reverse argument order: 120 takes one, 17 takes four (10 + 5 + 1 + 1)
    // and 3 takes three.
    ASSERT_EQ(spr_counter_layout(e, 3, 17, 120), 1 + 4 + 3);
    EXPECT_EQ(e[0].style, 2);
    EXPECT_EQ(e[0].column, 6);
    const int cols17[4] = {3, 2, 0, 8};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(e[1 + i].column, cols17[i]) << i;
    for (int i = 5; i < 8; ++i) EXPECT_EQ(e[i].column, 1) << i;
    EXPECT_EQ(spr_counter_layout(e, 4, 4, 4), 12);
    EXPECT_EQ(spr_counter_layout(e, 999, 999, 999), 3);
}

TEST(SprShapes, LinesRectsAndScreenShapes) {
    spr_queue_clear();
    // The points are 3 apart in x and 4 in y, so the bar's length is exactly 5.
    const float a[2] = {10, 20}, b[2] = {13, 24};
    spr_draw_line(2, 0xFF00FF00u, a, b, 40);  // priority clamped to 31
    spr_draw_line(2, 0xFF00FF00u, a, a, 3);   // equal points: a bar of length 0
    spr_draw_line(1e-6f, 0xFF00FF00u, a, b, 3);  // too thin: nothing
    const float size[2] = {30, 10}, flat[2] = {30, 0};
    spr_draw_rect(a, size, 0xFFFF0000u, -3);
    spr_draw_rect(a, flat, 0xFFFF0000u, 3);  // no height: nothing
    auto q = queued();
    ASSERT_EQ(q.size(), 3u);
    // Lists in order: the rect (0), the short bar (3), the long bar (31).
    EXPECT_EQ(q[0].kind, SPR_KIND_RECT);
    // A rectangle is stored by its centre, 10 + 30 / 2 = 25, with u0 to v1 holding the corners
    // relative to it: -15 is half the width, 5 half the height.
    EXPECT_FLOAT_EQ(q[0].x, 25.f);
    EXPECT_FLOAT_EQ(q[0].y, 25.f);
    EXPECT_FLOAT_EQ(q[0].rec->u0, -15.f);
    EXPECT_FLOAT_EQ(q[0].rec->v1, 5.f);
    EXPECT_EQ(q[1].kind, SPR_KIND_BAR);
    EXPECT_FLOAT_EQ(q[1].rec->scale[0], 0.f);
    EXPECT_EQ(q[2].kind, SPR_KIND_BAR);
    EXPECT_FLOAT_EQ(q[2].rec->scale[0], 5.f);
    EXPECT_FLOAT_EQ(q[2].rec->scale[1], 2.f);
    EXPECT_FLOAT_EQ(q[2].rec->rot[2], std::atan2(4.f, 3.f));
    EXPECT_FLOAT_EQ(q[2].rec->priority, 31.f);

    spr_queue_clear();
    spr_draw_spinner(17, 5, 100, 80);  // 17 / 5 = 3: the first bar at 90 degrees
    q = queued();
    ASSERT_EQ(q.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(q[i].rec->rot[2], float(90 - 30 * i) * 3.14159265f / 180.f, 1e-5f) << i;
        // Each bar is 40 darker than the one before: bar 6 is at 15, and from bar 7 on the value
        // would be negative, so it stays at 0.
        const int grey = std::max(0, 0xFF - 0x28 * i);
        EXPECT_EQ(q[i].rec->color, 0x80000000u | uint32_t(grey) * 0x010101u) << i;
    }

    spr_queue_clear();
    const float w = screen_width(), h = screen_height();
    spr_draw_letterbox(1.f);
    q = queued();
    ASSERT_EQ(q.size(), 2u);
    // The two bars share equally what the picture leaves over. A 320 x 240 screen would keep about
    // 131.25 rows and get bars of about 54.4.
    const float bar = (h - w * 0.41015622f) / 2.f;
    EXPECT_FLOAT_EQ(q[0].rec->scale[1], bar);
    EXPECT_FLOAT_EQ(q[1].y, h - bar);
    EXPECT_FLOAT_EQ(q[0].rec->priority, 23.f);
    // What is left between the bars is W x 0.41015622 high.
    EXPECT_NEAR(q[1].y - bar, w * 0.41015622f, 1e-3f);
    spr_queue_clear();
    spr_draw_letterbox(0.f);
    EXPECT_TRUE(queued().empty());
    spr_queue_clear();
}

TEST(SprShapes, DrawnNumberLineAndOutline) {
    REQUIRE_GL_2D();
    ui2d_use_root();
    spr_banks_reset();
    spr_queue_clear();
    ui2d_write_rom("rom/2d/spr_title.bin", spr_write_bank(spr_demo_common()));
    ASSERT_TRUE(spr_load_bank(4));
    RenderTarget* rt = rt_get(RT_SCREEN_2);
    ASSERT_NE(rt, nullptr);

    uint32_t digits[11];
    for (int d = 0; d < 10; ++d) digits[d] = spr_make_id(4, 4 + d);
    digits[10] = spr_make_id(4, 0);
    SprDraw t = tmpl_at(50, 50);
    t.program = 0;
    // Replaces the default flags, so (50, 50) is the top-left corner of the first digit. The 4
    // then starts at x 50 and the 2 at 66, which the probes below depend on.
    t.flags = SPR_ALIGN_LT;
    EXPECT_EQ(spr_draw_number(&t, 42, nullptr, 16, digits), 32);
    const float from[2] = {20, 200}, to[2] = {120, 200};
    spr_draw_line(4, 0xFF00FF00u, from, to, 5);
    // The half puts the one-pixel outline on pixel centres. On whole coordinates it would run
    // between two pixels, and which one lights up would depend on rasterisation.
    const float corner[2] = {200.5f, 150.5f}, size[2] = {40, 30};
    spr_draw_rect(corner, size, 0xFFFF0000u, 5);
    // Swap first: it hands the records to the render side, and the reset then empties the main
    // side. The other way round there would be nothing to draw.
    spr_frame_swap();
    spr_queue_reset();

    ui2d_draw_layer0(rt);
    if (const char* out = std::getenv("QVD_SHAPES_CAPTURE")) {  // a frame to look at by hand
        std::vector<unsigned char> img(320 * 240 * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 320, 240, GL_RGB, GL_UNSIGNED_BYTE, img.data());
        if (std::FILE* f = std::fopen(out, "wb")) {
            std::fprintf(f, "P6 320 240 255\n");
            // GL returns the bottom row first while a PPM starts at the top, so rows are written
            // in reverse.
            for (int y = 239; y >= 0; --y) std::fwrite(img.data() + y * 320 * 3, 1, 320 * 3, f);
            std::fclose(f);
        }
    }

    struct Probe {
        int x, y;
        unsigned char r, g, b;
    } probes[] = {
        {52, 58, 255, 255, 255},  // the 4's upper left stroke
        {58, 53, 0, 0, 0},        // the 4 has no top bar
        {74, 53, 255, 255, 255},  // the 2's top bar
        {68, 58, 0, 0, 0},        // the 2 has no upper left stroke
        {70, 200, 0, 255, 0},     // on the line
        {70, 204, 0, 0, 0},       // beside it
        {200, 165, 255, 0, 0},    // the outline's left side
        {220, 165, 0, 0, 0},      // inside it: not filled
    };
    for (const Probe& p : probes) {
        unsigned char px[4] = {};
        // Probes count y downwards and the read-back counts it upwards, hence 239 - y.
        ui2d_pixel(p.x, 239 - p.y, px);
        EXPECT_NEAR(px[0], p.r, 8) << p.x << "," << p.y;
        EXPECT_NEAR(px[1], p.g, 8) << p.x << "," << p.y;
        EXPECT_NEAR(px[2], p.b, 8) << p.x << "," << p.y;
    }
    rt_set_current(nullptr);
    spr_queue_clear();
    spr_banks_reset();
}

// The demo data's bank 2 carries the white texel, so full-screen fills (and the boxes and
// panels of the text printer) show on the demo program's screen.
TEST(SprShapes, DemoBankFillsTheScreenThroughTheWhiteTexel) {
    REQUIRE_GL_2D();
    ui2d_use_root();
    spr_banks_reset();
    spr_queue_clear();
    // Taking the bank from the texel's id keeps the file written and the bank loaded in step with
    // the fill.
    const int bank = spr_id_bank(SPR_WHITE_TEXEL);
    ui2d_write_rom(std::string("rom/2d/") + kSprBankNames[bank], spr_write_bank(spr_demo_bank(bank)));
    ASSERT_TRUE(spr_load_bank(bank));
    RenderTarget* rt = rt_get(RT_SCREEN_2);
    ASSERT_NE(rt, nullptr);
    spr_draw_fullscreen(0xFFFF0000u, 5);
    spr_frame_swap();
    spr_queue_reset();
    ui2d_draw_layer0(rt);
    // The centre and four points one pixel in from the corners, so a fill that is shifted or too
    // small shows up.
    const int probes[][2] = {{1, 1}, {160, 120}, {318, 238}, {318, 1}, {1, 238}};
    for (const auto& p : probes) {
        unsigned char px[4] = {};
        ui2d_pixel(p[0], 239 - p[1], px);
        EXPECT_NEAR(px[0], 255, 8) << p[0] << "," << p[1];
        EXPECT_NEAR(px[1], 0, 8) << p[0] << "," << p[1];
        EXPECT_NEAR(px[2], 0, 8) << p[0] << "," << p[1];
    }
    rt_set_current(nullptr);
    spr_queue_clear();
    spr_banks_reset();
}
