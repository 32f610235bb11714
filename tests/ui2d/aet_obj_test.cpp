// Layout-animation objects: the node tree, playback over ranges and segments, and a
// set-up that cannot resolve its layout.
#include <gtest/gtest.h>

#include "base/heap.h"
#include "support/gl_env_2d.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "ui2d/aet_write.h"

namespace {

// An id carries the bank in its upper 16 bits and the scene's place in the bank in the lower 16,
// so this one is 0x00030000.
constexpr uint32_t kDemo = aet_make_id(3, 0);
// The demo data holds two scenes, 0 and 1, so the scene that SetUp pushes onto the list gets
// number 2. A third demo scene would shift it.
constexpr uint32_t kShort = aet_make_id(3, 2);  // frames 0..59, after the demo scenes

// Gives each test a freshly loaded bank 3 and one object slot, obj. Tests fill the slot through a
// set-up call and step it with run(); TearDown empties it, so a test that makes objects elsewhere
// must free them itself.
class AetObjTest : public testing::Test {
protected:
    void SetUp() override {
        ui2d_use_root();
        // A load returns true only when the bank was not loaded yet, so banks left by another test
        // would fail the assertion at the end of SetUp.
        aet_banks_reset();
        auto scenes = aet_demo_scenes();
        AetWScene s;
        s.name = "short";
        s.end = 60;
        AetWLayer l;
        l.name = "only";
        l.kind = 2;
        l.flags = 2;
        l.has_keys = false;
        l.item = 0;
        l.markers = {{10, "a"}, {20, "b"}};
        // The hit region test works from these values. The 40 x 20 picture at scale 2 covers 80 x
        // 40, and its corner lies at 100 - 20 * 2 = 60 and 50 - 10 * 2 = 30.
        AetWLayer circle;
        circle.name = "t_circle_ok";
        circle.item = 0;
        circle.keys.pos_x = AetWTrack::constant(100);
        circle.keys.pos_y = AetWTrack::constant(50);
        circle.keys.anchor_x = AetWTrack::constant(20);
        circle.keys.anchor_y = AetWTrack::constant(10);
        circle.keys.scale_x = circle.keys.scale_y = AetWTrack::constant(2);
        // The anchor (5, 0) puts the corner 5 left of the position; turned by 90 degrees that
        // offset becomes 5 up, so the corner lands at (10, 5).
        AetWLayer turned;
        turned.name = "turned";
        turned.item = 0;
        turned.keys.pos_x = turned.keys.pos_y = AetWTrack::constant(10);
        turned.keys.anchor_x = AetWTrack::constant(5);
        turned.keys.rot_z = AetWTrack{{0, 90, 0, 60, 180, 0}};  // read at time 0
        // Differs from "turned" only in its name and its picture, so a different answer for its
        // hit region can be put down to the picture.
        AetWLayer drawn = turned;
        drawn.name = "drawn";
        drawn.item = 1;
        s.comps = {AetWComp{{l, circle, turned, drawn}}};
        // Both pictures are 40 x 20. The first has no sources and serves as a bare region; the
        // second names a sprite.
        s.pictures = {{40, 20, 1, {}}, {40, 20, 1, {"square"}}};
        s.sounds = {"beep"};
        scenes.push_back(s);
        ui2d_write_rom("rom/2d/aet_title.bin", aet_write(scenes));
        ASSERT_TRUE(aet_load_bank(3));
    }
    void TearDown() override {
        // The nodes point at layer records, so the object goes before the banks are reset. Tests
        // that never fill obj get here with a null slot, which release has to accept.
        aet_obj_release(&obj);
        aet_banks_reset();
    }
    // One update stands for one frame. The first update after a set-up only holds the start frame,
    // so run(n) on a fresh object moves the head n - 1 frames at speed 1.
    void run(int frames) {
        for (int i = 0; i < frames; ++i) aet_obj_update(obj);
    }
    AetObj* obj = nullptr;
};

// Freeing an object that was set up and played gives back every block it took: its nodes
// and their play records too, whether freed or released.
TEST_F(AetObjTest, FreeAndReleaseGiveBackTheNodes) {
    // Sums the live blocks of heaps 0 to 4, so a leak shows up whichever of them the object or its
    // nodes came from. A heap that gives no statistics adds nothing.
    auto blocks = [] {
        int32_t n = 0;
        for (int heap = 0; heap < 5; ++heap) {
            MemStats st;
            if (mem_heap_stats(&st, heap)) n += st.block_count;
        }
        return n;
    };
    for (bool release : {false, true}) {
        const int32_t before = blocks();
        AetObj* o = nullptr;
        ASSERT_TRUE(aet_obj_setup_id_default(&o, kDemo));
        for (int i = 0; i < 5; ++i) aet_obj_update(o);
        // More than one new block must exist here. Otherwise the equality below would say nothing
        // about the nodes, which are allocated apart from the object.
        ASSERT_GT(blocks(), before + 1);
        // Release takes the address of the slot, free takes the object itself.
        if (release) aet_obj_release(&o);
        else aet_obj_free(o);
        EXPECT_EQ(blocks(), before) << (release ? "released" : "freed");
    }
}

TEST_F(AetObjTest, NodeTreeBottomLayerFirstWithNestedLayersAfterTheirNode) {
    ASSERT_TRUE(aet_obj_setup_id_default(&obj, kDemo));
    ASSERT_EQ(obj->node_count, 6);
    // This is the reverse of the file order at both levels: the file lists bars, panel,
    // p_touch_start, and inside the panel disc, square, counter.
    const char* order[] = {"p_touch_start", "panel", "counter", "square", "disc", "bars"};
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(obj->nodes[i].layer->name, order[i]) << i;
    AetNode* n = obj->nodes;
    EXPECT_EQ(n[0].next, &n[1]);
    // The panel's children fill places 2 to 4, so its next sibling is node 5. Walking by next
    // stays on one level; walking by index visits the whole tree.
    EXPECT_EQ(n[1].next, &n[5]);
    EXPECT_EQ(n[1].first_child, &n[2]);
    EXPECT_EQ(n[2].next, &n[3]);
    EXPECT_EQ(n[4].next, nullptr);
    EXPECT_EQ(n[3].parent, &n[1]);
    EXPECT_EQ(n[2].params.align, 128u);  // the counter's parameter string was parsed
    // Hiding the panel hides its whole subtree and nothing else.
    ASSERT_TRUE(aet_node_set_visible_by_name("panel", &obj, false));
    // Nodes 1 to 4 are the panel and its three children. Each carries the hidden flag itself, so a
    // reader need not climb to the parent.
    for (int i = 0; i < 6; ++i) EXPECT_EQ((n[i].flags & AET_NODE_HIDDEN) != 0, i >= 1 && i <= 4) << i;
    EXPECT_FALSE(aet_node_set_visible_by_name("nothing", &obj, true));
}

struct PlayCase {
    const char* what;
    uint32_t flags;
    // A negative from plays the fresh object from its set-up. Otherwise the head is placed at from
    // once the first update has been spent.
    float speed, from;
    int updates;
    float head;
    uint32_t state;  // AT_END | FINISHED after the last update
};

TEST_F(AetObjTest, PlaybackOverTheRange) {
    // The range of the 60 frame scene is 0 to 59, and a loop wraps by that length of 59: 58.5 + 2
    // = 60.5 becomes 1.5, and backwards 0.5 - 1 = -0.5 becomes 58.5. Without the loop flag the
    // head is clamped to the end it reached.
    const PlayCase cases[] = {
        {"fresh object holds its start frame once", 0, 1, -1, 1, 0, 0},
        {"then advances", 0, 1, -1, 2, 1, 0},
        {"plays 0..59 and holds", 0, 1, -1, 60, 59, AET_OBJ_AT_END | AET_OBJ_FINISHED},
        {"held end stays finished", 0, 1, -1, 70, 59, AET_OBJ_AT_END | AET_OBJ_FINISHED},
        {"loop keeps the overshoot", AET_OBJ_LOOP, 2, 58.5f, 1, 1.5f, AET_OBJ_AT_END},
        {"loop end flag lasts one update", AET_OBJ_LOOP, 2, 58.5f, 2, 3.5f, 0},
        {"backwards loop wraps to the end", AET_OBJ_LOOP | AET_OBJ_BACKWARDS, 1, 0.5f, 1, 58.5f, AET_OBJ_AT_END},
        {"backwards holds at the start", AET_OBJ_BACKWARDS, 1, 0.5f, 1, 0, AET_OBJ_AT_END | AET_OBJ_FINISHED},
        {"paused does not move", AET_OBJ_PAUSED, 1, 5, 3, 5, 0},
    };
    for (const PlayCase& c : cases) {
        SCOPED_TRACE(c.what);
        AetSetup s;
        aet_setup_init(&s);
        s.layout_id = kShort;
        s.flags = c.flags;
        s.speed = c.speed;
        // Every case sets up the same slot without releasing it first, so a set-up also has to
        // replace an object that has already played.
        ASSERT_TRUE(aet_obj_setup(&s, &obj));
        if (c.from >= 0) {
            run(1);  // past the hold
            aet_obj_set_frame(&obj, c.from);
        }
        run(c.updates);
        EXPECT_FLOAT_EQ(obj->head, c.head);
        EXPECT_EQ(obj->flags & (AET_OBJ_AT_END | AET_OBJ_FINISHED), c.state);
        // Being finished follows the FINISHED flag alone. A looping object that has just wrapped
        // has AT_END set and still counts as running.
        EXPECT_EQ(aet_obj_is_finished(&obj), (c.state & AET_OBJ_FINISHED) != 0);
    }
}

TEST_F(AetObjTest, SegmentsMarkersAndRestart) {
    ASSERT_TRUE(aet_obj_setup_id_default(&obj, kDemo));
    obj->flags |= AET_OBJ_LOOP;
    // The first pair of names is the segment to play now, the second the one to loop into. With no
    // first pair the whole scene stays in range, 0 to 119.
    ASSERT_TRUE(aet_obj_set_segment_loop(&obj, nullptr, nullptr, "st_in", "st_out"));
    EXPECT_FLOAT_EQ(obj->end, 119);
    run(1);
    obj->speed = 2;
    // At speed 2 the next update reaches 120.5, which is 1.5 past the end at 119. The queued
    // segment starts at 30, so the head lands on 31.5.
    aet_obj_set_frame(&obj, 118.5f);
    run(1);  // the loop takes the queued segment and carries the overshoot
    EXPECT_FLOAT_EQ(obj->start, 30);
    EXPECT_FLOAT_EQ(obj->end, 90);
    EXPECT_FLOAT_EQ(obj->head, 31.5f);
    // Unlike a plain loop, the change to a queued segment does not report the end.
    EXPECT_EQ(obj->flags & AET_OBJ_AT_END, 0u);
    ASSERT_TRUE(aet_obj_set_segment(&obj, "st_in", "unknown"));  // an unknown end stays at the scene's
    EXPECT_FLOAT_EQ(obj->start, 30);
    EXPECT_FLOAT_EQ(obj->end, 119);
    obj->flags |= AET_OBJ_BACKWARDS;
    aet_obj_set_frame(&obj, 100);
    ASSERT_TRUE(aet_obj_restart(&obj));
    EXPECT_FLOAT_EQ(obj->head, 30);  // the start, also backwards
    // Finishing also clears the visible flag, whereas an object that merely plays to its end is
    // finished but keeps its last frame.
    ASSERT_TRUE(aet_obj_finish(&obj));
    EXPECT_TRUE(aet_obj_is_finished(&obj));
    EXPECT_EQ(obj->flags & AET_OBJ_VISIBLE, 0u);
}

TEST_F(AetObjTest, NestedNodeStatePlaysWhileTheObjectIsPaused) {
    ASSERT_TRUE(aet_obj_setup_id_default(&obj, kDemo));
    run(1);
    // Gives the nested layer a head of its own, separate from the object's. It has no holding
    // update: three updates take it from 10 to 13.
    ASSERT_TRUE(aet_node_set_frame(&obj, "square", 10));
    aet_obj_pause(&obj);
    run(3);
    EXPECT_FLOAT_EQ(obj->head, 0);
    AetNode* sq = aet_node_tree_find(obj->nodes, obj->node_count, "square");
    ASSERT_NE(sq->play, nullptr);
    EXPECT_FLOAT_EQ(sq->play->head, 13);
    // Pausing the node stops its head but keeps its play record, so the pointer read above is
    // still good.
    ASSERT_TRUE(aet_node_pause(&obj, "square"));
    run(1);
    EXPECT_FLOAT_EQ(sq->play->head, 13);
}

TEST_F(AetObjTest, FailedSetUpIsFinishedSoTheScreenCanLeave) {
    // The failure is reported on stderr; capturing it keeps the expected message out of the test
    // output.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(aet_obj_setup_id_default(&obj, aet_make_id(9, 0)));
    testing::internal::GetCapturedStderr();
    ASSERT_NE(obj, nullptr);
    EXPECT_TRUE(obj->failed);
    // A failed set-up still leaves an object in the slot. It is active and finished at once and
    // has no nodes, so code that waits for the end of playback does not hang, and updates must
    // cope with the empty tree.
    EXPECT_TRUE(aet_obj_is_active(&obj));
    run(5);
    EXPECT_TRUE(aet_obj_is_finished(&obj));
    EXPECT_EQ(obj->node_count, 0);
    // A later good set-up on the same slot recovers.
    ASSERT_TRUE(aet_obj_setup_id_default(&obj, kDemo));
    // The failed mark belongs to the last set-up, not to the slot, so a good one clears it and
    // playback counts as unfinished again.
    EXPECT_FALSE(obj->failed);
    EXPECT_FALSE(aet_obj_is_finished(&obj));
}

// A screen that asks every frame for a layout that does not resolve names each layout once,
// with why, until the banks change; then once again.
TEST_F(AetObjTest, AFailingLayoutIsNamedOnceUntilTheBanksChange) {
    struct Case {
        uint32_t id;
        const char* line;
    };
    // The two reasons need separate ids: bank 9 is never loaded, while bank 3 is loaded but has no
    // scene 200, which is C8 in the printed id.
    const Case cases[] = {
        {aet_make_id(9, 0), "aet : layout 00090000 could not be set up (its bank is not loaded)"},
        {aet_make_id(3, 200), "aet : layout 000300C8 could not be set up (its bank has no such scene)"},
    };
    auto count = [](const std::string& text, const char* what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    testing::internal::CaptureStderr();
    // The two ids alternate, so remembering only the last failing layout would not be enough: each
    // ask would look new and be logged again.
    for (int frame = 0; frame < 40; ++frame)
        for (const Case& c : cases) EXPECT_FALSE(aet_obj_setup_id_default(&obj, c.id));
    std::string err = testing::internal::GetCapturedStderr();
    for (const Case& c : cases) EXPECT_EQ(count(err, c.line), 1u) << err;
    // Catches further lines with any other id or reason, which the two exact counts would miss.
    EXPECT_EQ(count(err, "could not be set up"), 2u) << err;
    // Another bank comes and goes: what resolves may have changed, so each is told again once.
    testing::internal::CaptureStderr();
    ui2d_write_rom("rom/2d/aet_title.bin", aet_write(aet_demo_scenes()));
    // SetUp took the only reference, so this free really unloads the bank and the load after it
    // counts as new. Bank 9 is not touched, yet its message has to come back too.
    aet_free_bank(3);
    ASSERT_TRUE(aet_load_bank(3));
    for (int frame = 0; frame < 40; ++frame)
        for (const Case& c : cases) EXPECT_FALSE(aet_obj_setup_id_default(&obj, c.id));
    err = testing::internal::GetCapturedStderr();
    for (const Case& c : cases) EXPECT_EQ(count(err, c.line), 1u) << err;
    // The asks went on quietly and still fail safely.
    ASSERT_NE(obj, nullptr);
    EXPECT_TRUE(obj->failed);
    EXPECT_TRUE(aet_obj_is_finished(&obj));
}

// A screen that asks for a missing composition every frame logs it once, then at every
// power-of-ten count, not once a frame.
TEST_F(AetObjTest, AMissingCompositionIsLoggedOnceThenCounted) {
    testing::internal::CaptureStderr();
    // Of 25 asks the 1st and the 10th are logged, which makes two lines; the next would come at
    // the 100th.
    for (int i = 0; i < 25; ++i) EXPECT_FALSE(aet_obj_setup_comp(kDemo, 0, &obj, "no_such_comp_here", 1.0f));
    const std::string err = testing::internal::GetCapturedStderr();
    size_t lines = 0;
    for (size_t at = err.find("\"no_such_comp_here\""); at != std::string::npos; at = err.find("\"no_such_comp_here\"", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << err;
    EXPECT_NE(err.find("(10 times)"), std::string::npos) << err;
    ASSERT_NE(obj, nullptr);
    EXPECT_TRUE(obj->failed);
}

TEST_F(AetObjTest, HitRegionsFromRegionLayers) {
    struct Case {
        uint32_t id;
        const char* layer;
        bool ok;
        int kind;
        // For kind 0 these are the corner x and y, the width, the height and the turn in radians.
        // For kind 1 they are the centre x and y and the radius, and the last two stay 0. The
        // circle's radius of 30 is the mean of its half sizes 40 and 20.
        float v[5];
    };
    const Case cases[] = {
        {kDemo, "p_touch_start", true, 0, {220, 300, 200, 60, 0}},
        {kShort, "t_circle_ok", true, 1, {100, 50, 30, 0, 0}},        // 80 x 40 at (60, 30)
        {kShort, "turned", true, 0, {10, 5, 40, 20, 1.5707963f}},      // the corner turns with the layer
        {kShort, "drawn", false, 0, {}},                               // has a picture source
        {kShort, "only", false, 0, {}},                                // a sound layer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        const AetLayer* l = aet_find_comp_layer(c.id, c.layer);
        // A missing layer must fail here, or it could be mistaken for a layer that is refused as a
        // region.
        ASSERT_NE(l, nullptr);
        AetRegion r;
        ASSERT_EQ(aet_region_from_layer(l, &r), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(r.kind, c.kind);
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(r.v[i], c.v[i], 1e-4f) << i;
    }
}

TEST_F(AetObjTest, SetUpTableRowsAndTheirPriorities) {
    // Priority carries from row to row: 7 drops to 6, the second row keeps 6, and the fifth sets
    // 10 outright although it also asks for a step up. In the marker list, places 2 and 3 are the
    // queued segment and 4 and 5 the reset segment.
    const AetSetupRow table[] = {
        {kDemo, nullptr, {}, AET_ROW_PRIO_DOWN},                       // 7 - 1, and for the rows after it
        {kShort, nullptr, {}, AET_ROW_LOOP | AET_ROW_PAUSE},           // still 6
        {kDemo, nullptr, {}, AET_ROW_SKIP},                            // left alone
        {kDemo, nullptr, {}, AET_ROW_CREATE_ONLY},                     // created, not set up
        {kDemo, nullptr, {nullptr, nullptr, "st_in", "st_out", "st_in", nullptr}, AET_ROW_PRIO_UP | AET_ROW_PRIO_10},
        {kDemo, "panel", {}, AET_ROW_HIDE},                            // 10 stays
        {0xFFFFFFFFu, nullptr, {}, 0},
        {kDemo, nullptr, {}, 0},                                       // after the end: untouched
    };
    AetSlot slots[8] = {};
    // The result is 8 although the end row is at index 6, so it does not count the objects that
    // were set up.
    EXPECT_EQ(aet_obj_setup_table(table, slots, 8, 7), 8);
    struct Expect {
        bool obj, setup;
        float priority;
        // Only bits that must be set; a bit that must be clear needs its own check, as the hidden
        // row gets below.
        uint32_t flags_on;
    } want[] = {
        {true, true, 6, AET_OBJ_VISIBLE},
        {true, true, 6, AET_OBJ_LOOP | AET_OBJ_PAUSED | AET_OBJ_VISIBLE},
        {false, false, 0, 0},
        {true, false, 0, 0},
        {true, true, 10, AET_OBJ_VISIBLE},
        {true, true, 10, 0},
        {false, false, 0, 0},
        {false, false, 0, 0},
    };
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(slots[i].obj != nullptr, want[i].obj);
        if (!want[i].obj) continue;
        EXPECT_EQ(slots[i].flags, 3u);
        // The slot's own flags are the same for a created and a set-up object, so only this call
        // tells the two apart.
        EXPECT_EQ(aet_obj_is_active(&slots[i].obj), want[i].setup);
        if (!want[i].setup) continue;
        EXPECT_FLOAT_EQ(slots[i].obj->priority, want[i].priority);
        EXPECT_EQ(slots[i].obj->flags & want[i].flags_on, want[i].flags_on);
    }
    EXPECT_EQ(slots[5].obj->flags & AET_OBJ_VISIBLE, 0u);
    EXPECT_STREQ(slots[5].obj->selected->name, "panel");
    EXPECT_STREQ(slots[4].obj->queued_start->name, "st_in");
    EXPECT_STREQ(slots[4].obj->reset_start->name, "st_in");
    EXPECT_EQ(slots[4].obj->reset_end, nullptr);
    // Resetting the segment plays the reset markers, no longer looping.
    ASSERT_TRUE(aet_obj_reset_segment(&slots[4].obj));
    // The reset start marker st_in lies at 30. With no reset end marker the segment runs to the
    // scene's last frame, 119.
    EXPECT_FLOAT_EQ(slots[4].obj->start, 30);
    EXPECT_FLOAT_EQ(slots[4].obj->end, 119);
    // These slots are local and TearDown knows nothing of them. The count of 8 includes the slots
    // that were empty all along.
    EXPECT_EQ(aet_obj_free_array(slots, 8), 8);
    for (const AetSlot& s : slots) EXPECT_EQ(s.obj, nullptr);
    EXPECT_EQ(aet_obj_setup_table(nullptr, slots, 8, 7), 0);
}

TEST_F(AetObjTest, ParamsRoundTripKeepsThePlayState) {
    ASSERT_TRUE(aet_obj_setup_id_default(&obj, kDemo));
    run(3);
    AetParam p;
    ASSERT_TRUE(aet_obj_get_params(&p, &obj));
    EXPECT_EQ(p.obj, obj);
    // The low 12 flag bits are masked out on the way out as well as on the way in, so copying
    // parameters between objects cannot carry them over.
    EXPECT_EQ(p.flags & 0xFFFu, 0u);
    // Three updates make the head 2, since the first one only holds frame 0.
    EXPECT_FLOAT_EQ(p.head, 2);
    EXPECT_FLOAT_EQ(p.end, 119);
    EXPECT_FLOAT_EQ(p.rate, 60);
    const uint32_t low = obj->flags & 0xFFFu;
    p.flags = 0xFFFu | AET_OBJ_FLIP_H;  // low bits are not taken
    p.pos[0] = 12;
    p.head = 40;
    p.priority = 3;
    ASSERT_TRUE(aet_obj_set_params(&p, &obj));
    // The bits above the low 12 are replaced as a whole, not merged: only the flip bit that was
    // passed in remains there.
    EXPECT_EQ(obj->flags, low | AET_OBJ_FLIP_H);
    EXPECT_FLOAT_EQ(obj->pos[0], 12);
    EXPECT_FLOAT_EQ(obj->head, 40);
    EXPECT_FLOAT_EQ(obj->priority, 3);
    AetObj* none = nullptr;
    EXPECT_FALSE(aet_obj_get_params(&p, &none));
}

// Needs no bank, so it does without the fixture. A null object refuses every change and is
// inactive but finished, so waiting on an empty slot ends at once.
TEST(AetObjEmptySlot, OperationsRefuseAnEmptySlot) {
    AetObj* none = nullptr;
    EXPECT_FALSE(aet_obj_set_frame(&none, 1));
    EXPECT_FALSE(aet_obj_pause(&none));
    EXPECT_FALSE(aet_obj_set_comp(&none, "x"));
    EXPECT_FALSE(aet_node_pause(&none, "x"));
    EXPECT_FALSE(aet_obj_is_active(&none));
    EXPECT_TRUE(aet_obj_is_finished(&none));
}

}  // namespace
