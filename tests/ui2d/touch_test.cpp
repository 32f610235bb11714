// Touch regions: hit tests at edges and boundaries, state bits over press, hold, tap and
// drag, the front-most rule, priorities, groups, and regions built from a layout.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/heap.h"
#include "base/task.h"
#include "support/gl_env_2d.h"
#include "render/screen.h"
#include "ui2d/aet.h"
#include "ui2d/aet_write.h"
#include "ui2d/touch.h"
#include "support/layout_art.h"

namespace {
class FakePanel : public TestTouchPanel {
public:
    TouchDeviceState& s = now;
    void press(float x, float y) { s = TouchDeviceState{1, 1, 0, 0, 0, x, y, {}}; }
    void hold(float x, float y) { s = TouchDeviceState{0, 1, 0, 0, 0, x, y, {}}; }
    void release(bool tap) { s = TouchDeviceState{0, 0, 1, uint8_t(tap), 0, s.x, s.y, {}}; }
    void idle() { s = TouchDeviceState{0, 0, 0, 0, 0, s.x, s.y, {}}; }
};

class TouchTest : public testing::Test {
protected:
    FakePanel panel;
    std::vector<TouchRegion*> slots = std::vector<TouchRegion*>(4, nullptr);
    void SetUp() override {
        if (screen_width() < 2) screen_init(0);
        task_system_init();
        panel.attach();
        touch_region_task_open();
        ASSERT_NE(find_task(TOUCH_TASK_ID), nullptr);
    }
    void TearDown() override {
        for (TouchRegion*& s : slots) touch_region_destroy(&s);
        TestTouchPanel::detach();
        close_all_tasks();
    }
    void step() {
        TaskInfo* t = find_task(TOUCH_TASK_ID);
        t->update(task_get_work(t));
    }
    std::vector<TouchRegion*> order() {
        std::vector<TouchRegion*> v;
        for (TouchRegion* r = touch_front_region(); r; r = r->next) v.push_back(r);
        return v;
    }
};
}  // namespace

TEST_F(TouchTest, HitTestEdgesAndShapes) {
    TouchRegion* r = nullptr;
    ASSERT_TRUE(touch_region_create_rect(&r, 10, 20, 30, 10, 0));
    TouchRegion* turned = nullptr;
    touch_region_create_rect(&turned, 100, 100, 20, 10, 1.57079633f);  // stands on (100,100) downwards to the left
    TouchRegion* disc = nullptr;
    touch_region_create_circle(&disc, 50, 50, 5);
    slots = {r, turned, disc, nullptr};
    struct Case {
        TouchRegion* region;
        float x, y;
        bool hit;
    } cases[] = {
        {r, 10, 20, true},      // corner
        {r, 40, 30, true},      // far corner
        {r, 25, 30, true},      // bottom edge
        {r, 40.01f, 25, false}, // just right
        {r, 9.99f, 25, false},
        {turned, 95, 110, true},   // rotated 90 degrees: x goes down, y goes left
        {turned, 105, 110, false},
        {turned, 95, 121, false},
        {disc, 55, 50, true},   // on the boundary
        {disc, 53, 54, true},   // 3-4-5 on the boundary
        {disc, 54, 54, false},
    };
    for (const Case& c : cases) EXPECT_EQ(touch_region_hit(c.region, c.x, c.y), c.hit) << c.x << "," << c.y;
    // Origin and drag offset move rectangles and circles; attribute 0x20 takes no hits.
    touch_region_set_origin(&disc, 100, 0);
    disc->offset[1] = 10;
    EXPECT_TRUE(touch_region_hit(disc, 150, 60));
    EXPECT_FALSE(touch_region_hit(disc, 50, 50));
    disc->attr |= TOUCH_ATTR_NO_HITS;
    EXPECT_FALSE(touch_region_hit(disc, 150, 60));
    float c[3];
    ASSERT_TRUE(touch_region_center(r, c));
    EXPECT_FLOAT_EQ(c[0], 25);
    EXPECT_FLOAT_EQ(c[1], 25);
}

TEST_F(TouchTest, TapHoldRepeatAndDragOut) {
    ASSERT_TRUE(touch_region_create_rect(&slots[0], 10, 10, 20, 20, 0));
    TouchRegion* r = slots[0];
    panel.press(15, 15);
    step();
    EXPECT_EQ(r->state, TOUCH_ON | TOUCH_ENTERED | TOUCH_PRESSED | TOUCH_HELD | TOUCH_HELD_INSIDE);
    panel.release(true);
    step();
    EXPECT_EQ(r->state, TOUCH_ON | TOUCH_TAPPED | TOUCH_RELEASED);
    panel.idle();
    step();
    EXPECT_EQ(r->state, TOUCH_LEFT);  // no touch, no hit: the pointer counts as gone
    // A long hold repeats on updates 22, 25, 28 ... counted from the press, also off the region.
    panel.press(15, 15);
    std::vector<int> repeats;
    for (int u = 1; u <= 30; ++u) {
        if (u > 1) panel.hold(u >= 10 ? 60.f : 15.f, 15);
        step();
        if (r->state & TOUCH_REPEAT) repeats.push_back(u);
        if (u == 10) {
            EXPECT_TRUE(r->state & TOUCH_LEFT);
            EXPECT_TRUE(r->state & TOUCH_HELD);
            EXPECT_TRUE(r->state & TOUCH_DRAGGING);
            EXPECT_FALSE(r->state & TOUCH_HELD_INSIDE);  // dragged out
        }
    }
    EXPECT_EQ(repeats, (std::vector<int>{22, 25, 28}));
    panel.hold(15, 15);  // back inside: held-inside stays lost
    step();
    EXPECT_TRUE(r->state & TOUCH_HELD);
    EXPECT_TRUE(r->state & TOUCH_ENTERED);
    EXPECT_FALSE(r->state & TOUCH_HELD_INSIDE);
}

TEST_F(TouchTest, FrontMostHitPressBringsForwardAndPriorities) {
    touch_region_create_rect(&slots[0], 0, 0, 50, 50, 0);    // back (made first)
    touch_region_create_rect(&slots[1], 25, 25, 50, 50, 0);  // front
    TouchRegion *a = slots[0], *b = slots[1];
    ASSERT_EQ(order(), (std::vector<TouchRegion*>{b, a}));
    panel.press(30, 30);  // both cover it: the front one gets the hit
    step();
    EXPECT_TRUE(b->state & TOUCH_ON);
    EXPECT_FALSE(a->state & TOUCH_ON);
    panel.release(false);
    step();
    panel.idle();
    step();
    a->attr |= TOUCH_ATTR_NO_FRONT;
    panel.press(10, 10);
    step();
    EXPECT_TRUE(a->state & TOUCH_PRESSED);
    EXPECT_EQ(order(), (std::vector<TouchRegion*>{b, a}));  // 0x40: stays behind
    panel.release(false);
    step();
    a->attr &= ~uint32_t(TOUCH_ATTR_NO_FRONT);
    panel.press(10, 10);
    step();
    EXPECT_EQ(order(), (std::vector<TouchRegion*>{a, b}));
    panel.release(false);
    step();

    // Priorities: prioritised regions by descending group in front, the rest in former order.
    touch_region_create_rect(&slots[2], 200, 200, 5, 5, 0);
    touch_region_create_rect(&slots[3], 210, 200, 5, 5, 0);
    TouchRegion *c = slots[2], *d = slots[3];
    a->group = 0x100;
    c->group = 0x300;
    d->attr |= TOUCH_ATTR_PRIORITY;  // group 0x10, prioritised by attribute
    panel.idle();
    step();
    EXPECT_EQ(order(), (std::vector<TouchRegion*>{c, a, d, b}));
}

TEST_F(TouchTest, GroupsDraggingAndLimits) {
    touch_region_create_rect(&slots[0], 10, 10, 20, 20, 0);
    TouchRegion* r = slots[0];
    panel.press(15, 15);
    step();
    ASSERT_TRUE(touch_restrict_groups(0));
    panel.hold(16, 15);
    step();
    EXPECT_TRUE(r->state & TOUCH_GROUP_OFF);
    EXPECT_FALSE(r->state & TOUCH_ON);
    EXPECT_TRUE(r->state & TOUCH_HELD);  // held bits still follow the button
    EXPECT_FALSE(touch_group_enabled(0x10));
    panel.release(false);
    step();
    EXPECT_TRUE(touch_group_enabled(0x10));

    // Dragging in x and y, the centre kept inside a circle of radius 10 around (20, 20).
    r->attr = TOUCH_ATTR_DRAG_XY | TOUCH_ATTR_LIMIT;
    r->limit.type = 1;
    r->limit.params[0] = r->limit.params[1] = 20;
    r->limit.params[2] = 10;
    panel.press(20, 20);
    step();
    panel.hold(24, 23);
    step();
    EXPECT_FLOAT_EQ(r->offset[0], 4);
    EXPECT_FLOAT_EQ(r->offset[1], 3);
    panel.hold(50, 20);  // 30 pixels right: held at the circle's edge
    step();
    float c[3];
    touch_region_center(r, c);
    EXPECT_NEAR(c[0], 30, 1e-4);
    EXPECT_NEAR(c[1], 20, 1e-4);
    float m[3];
    ASSERT_TRUE(touch_region_get_motion(&slots[0], m));
    EXPECT_FLOAT_EQ(m[0], 26);
}

TEST_F(TouchTest, PointerStartsCentredAndStaysOnScreen) {
    float p[2];
    ASSERT_TRUE(touch_get_position(p));
    EXPECT_FLOAT_EQ(p[0], screen_width() / 2);
    EXPECT_FLOAT_EQ(p[1], screen_height() / 2);
    panel.press(-50, 5000);  // a touch may report anything while held
    step();
    touch_get_position(p);
    EXPECT_FLOAT_EQ(p[0], -50);
    panel.release(false);
    step();
    touch_get_position(p);
    EXPECT_FLOAT_EQ(p[0], 0);
    EXPECT_FLOAT_EQ(p[1], screen_height() - 1);
}

TEST_F(TouchTest, RegionsFromLayoutAndWithoutTask) {
    ui2d_use_root();
    aet_banks_reset();
    AetWScene s;
    s.name = "touch";
    auto pic = [](const char* name, float x, float y) {
        AetWLayer l;
        l.name = name;
        l.item = 0;
        l.keys.pos_x = AetWTrack::constant(x);
        l.keys.pos_y = AetWTrack::constant(y);
        return l;
    };
    AetWLayer buttons;
    buttons.name = "buttons";
    buttons.kind = 3;
    buttons.item = 0;
    buttons.has_keys = false;
    AetWLayer region;
    region.name = "region";
    region.kind = 3;
    region.item = 1;
    region.has_keys = false;
    s.comps = {AetWComp{{pic("t_circle_a", 10, 10), pic("box", 100, 10), pic("t_circle_b", 200, 10)}},
               AetWComp{{buttons}}, AetWComp{{region}}};
    s.pictures = {{40, 20, 1, {}}};
    ui2d_write_rom("rom/2d/aet_title.bin", aet_write({s}));
    ASSERT_TRUE(aet_load_bank(3));
    EXPECT_EQ(touch_region_create(&slots[0], aet_make_id(3, 0), "buttons"), 3);
    ASSERT_EQ(slots[0]->shapes.size(), 3u);
    // Reverse depth-first order: t_circle_b, box, t_circle_a.
    EXPECT_EQ(slots[0]->shapes[0].type, 1);
    EXPECT_FLOAT_EQ(slots[0]->shapes[0].params[0], 220);
    EXPECT_EQ(slots[0]->shapes[1].type, 0);
    EXPECT_FLOAT_EQ(slots[0]->shapes[1].params[0], 100);
    EXPECT_EQ(slots[0]->shapes[2].type, 1);
    EXPECT_EQ(slots[0]->shapes[2].serial, 2);
    EXPECT_TRUE(touch_region_hit(slots[0], 105, 15));
    EXPECT_EQ(touch_region_create(&slots[1], aet_make_id(3, 0), "t_circle_a"), 1);
    EXPECT_EQ(touch_region_create(&slots[2], aet_make_id(3, 0), "missing"), 0);
    EXPECT_NE(slots[2], nullptr);  // the region stays, empty
    // Reading a layout leaves no block behind: the temporary instance goes with its node array.
    MemStats before, after;
    ASSERT_NE(mem_heap_stats(&before, 0), nullptr);
    TouchRegion* scratch = nullptr;
    EXPECT_EQ(touch_region_create(&scratch, aet_make_id(3, 0), "buttons"), 3);
    EXPECT_TRUE(touch_region_destroy(&scratch));
    mem_heap_stats(&after, 0);
    EXPECT_EQ(after.block_count, before.block_count);
    EXPECT_EQ(after.used, before.used);
    aet_banks_reset();

    // Without the task nothing is made, but a region is still freed.
    close_all_tasks();
    EXPECT_EQ(touch_region_create_rect(&slots[3], 0, 0, 1, 1, 0), nullptr);
    EXPECT_EQ(slots[3], nullptr);
    EXPECT_FALSE(touch_get_position(nullptr));
    EXPECT_FALSE(touch_enable_buttons(true));
    float m[3] = {1, 1, 1};
    EXPECT_TRUE(touch_get_motion(m));
    EXPECT_TRUE(touch_region_destroy(&slots[0]));
    EXPECT_EQ(slots[0], nullptr);
}
