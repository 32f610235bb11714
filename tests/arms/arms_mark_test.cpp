// The marking weapons: a hit leaves a timed link of the shooter on the target, the hit that
// completes the marks lifts the slot to level 3 and flags its bullet; which targets can be
// marked. Also the slots' part-action questions and the hit descriptor.
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "arms_stage.h"
#include "arms/arms_special.h"
#include "arms/arms_held.h"
#include "arms/atob.h"
#include "arms/bullet.h"
#include "core/battlesetup.h"
#include "field/machine.h"
#include "model/robact.h"
#include "base/mtxstack.h"
#include "model/robdata_write.h"
#include "model/scnobj.h"

namespace {

constexpr int kMark = 30, kGun = 31;

// Marks are kind-1 entries of the link task on the target, any source.
int marks_on(uint32_t target) { return atob_count(1, int32_t(target), -1); }
void clear_marks(uint32_t target) {
    for (;;) {
        const AtobList* l = atob_find(int32_t(target));
        const AtobEntry* e = l ? l->first : nullptr;
        while (e && e->kind != 1) e = e->next;
        if (!e) return;
        atob_remove(int32_t(target), e->source_key, 1);
    }
}

ArmsRecord marker_gun() {
    ArmsRecord r = weapon(1, 10, 1, 60, 0, 95);
    r.params[0] = 3;    // marks needed
    r.params[2] = 1.5f; // seconds a mark lasts
    return r;
}

// Without the link task (`with_links` false) the rule still runs and records nothing.
class ArmsMark : public ArmsStage {
protected:
    bool with_links = true;
    const uint32_t robot3 = obj_handle_make(OBJ_KIND_PLAYER, 3);
    void SetUp() override {
        ArmsStage::SetUp();
        if (with_links) atob_open();
        install_table({{kMark, marker_gun()}, {kGun, weapon(1, 10, 1, 60, 0)}});
        players.records[3].flags2 |= 0x200000u;  // player 3 can be marked
    }
    // One shot straight at player 3's robot; the slot's level after it.
    int shoot(ArmsUnit& u) {
        bullet_pool_reset(*pool);
        u.current->shot_timer = 0;
        arms_unit_fire_at(u, true, {0, 0, -1}, TargetSet{});
        arms_fire_shot(u);
        return u.current->charge_level;
    }
};

TEST_F(ArmsMark, HitsMarkUntilTheLastOneCompletesTheMarks) {
    ArmsUnit& u = make_unit({kMark});
    const uint32_t target = obj_handle_make(OBJ_KIND_PLAYER, 3);
    EXPECT_EQ(shoot(u), 2);
    EXPECT_EQ(atob_count(1, int32_t(target), int32_t(u.owner_id)), 1);
    const AtobList* marks = atob_find(int32_t(target));
    ASSERT_TRUE(marks && marks->first);
    EXPECT_FLOAT_EQ(marks->first->time_left, 1.5f * 60.0f);
    EXPECT_EQ(marks->first->id, kMark);
    ASSERT_EQ(pool->live, 1);
    EXPECT_FALSE(pool->head[0]->d.flags & 0x200000u);
    EXPECT_EQ(shoot(u), 2);
    EXPECT_EQ(atob_count(1, int32_t(target), int32_t(u.owner_id)), 2);
    // Two marks held and three needed: this hit completes them.
    EXPECT_EQ(shoot(u), 3);
    EXPECT_EQ(atob_count(1, int32_t(target), int32_t(u.owner_id)), 0);
    ASSERT_EQ(pool->live, 1);
    EXPECT_TRUE(pool->head[0]->d.flags & 0x200000u);
    EXPECT_EQ(pool->head[0]->d.spare, target);
    // The marks start again.
    EXPECT_EQ(shoot(u), 2);
}

TEST_F(ArmsMark, OnlyMarkableRobotsAreMarked) {
    struct Case {
        const char* what;
        bool markable_bit, same_team, in_reaction;
        int level;
    } cases[] = {
        {"enemy robot", true, false, false, 2},
        {"not markable", false, false, false, 0},
        {"team mate", true, true, false, 0},
        {"in a reaction", true, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_marks(robot3);
        PlayerWork& w = players.records[3];
        w.flags2 = c.markable_bit ? (w.flags2 | 0x200000u) : (w.flags2 & ~0x200000u);
        w.team = c.same_team ? 0 : 1;
        w.flags |= pflag::HERE;
        w.reaction_timer2 = c.in_reaction ? 5 : 0;
        ArmsUnit& u = make_unit({kMark});
        u.current->charge_level = 3;  // left from an earlier completion
        EXPECT_EQ(shoot(u), c.level);
        EXPECT_EQ(marks_on(robot3), c.level ? 1 : 0);
        arms_unit_destroy(&unit);
    }
}

TEST_F(ArmsMark, OtherWeaponsAndMissesLeaveNoMark) {
    ArmsUnit& gun = make_unit({kGun});
    gun.current->charge_level = 1;
    shoot(gun);
    EXPECT_EQ(gun.current->charge_level, 1);  // not a marking weapon: untouched
    EXPECT_EQ(marks_on(robot3), 0);
    arms_unit_destroy(&unit);
    ArmsUnit& u = make_unit({kMark});
    u.current->charge_level = 2;
    bullet_pool_reset(*pool);
    arms_unit_fire_at(u, true, {1, 0, 0}, TargetSet{});  // at the wall, not the robot
    arms_fire_shot(u);
    EXPECT_EQ(u.current->charge_level, 0);
    EXPECT_EQ(marks_on(robot3), 0);
}

// Targets other than robots, by a hit record handed to the rule directly.
TEST_F(ArmsMark, MarkableTargetsByKind) {
    ArmsUnit& u = make_unit({kMark});
    // One machine of type 1 in the machine records; its life changes per case.
    machine_open_task();
    frame();
    ASSERT_NE(machine_task_work(), nullptr);
    MachineWork* machine = machine_add_record(*machine_task_work(), obj_handle_make(OBJ_KIND_MACHINE, 1u << 12));
    ASSERT_NE(machine, nullptr);
    machine->life_max = 100.0f;
    const uint32_t rule_flags = battle_setup().rule.flags;
    struct Case {
        const char* what;
        uint32_t handle;
        float life;
        bool friendly_fire;
        int level;
    } cases[] = {
        {"zako (category 1)", obj_handle_make(OBJ_KIND_ENEMY, 1), 1, false, 2},
        {"boss (category 2)", obj_handle_make(OBJ_KIND_ENEMY, 2), 1, false, 0},
        {"machine of type 1", obj_handle_make(OBJ_KIND_MACHINE, 1u << 12), 1, false, 2},
        {"machine of type 0 (class 0)", obj_handle_make(OBJ_KIND_MACHINE, 0), 1, false, 0},
        {"machine of type 11 (no class)", obj_handle_make(OBJ_KIND_MACHINE, 11u << 12), 1, false, 0},
        {"destroyed machine", obj_handle_make(OBJ_KIND_MACHINE, 1u << 12), 0, false, 0},
        {"item of an enemy", obj_handle_make(OBJ_KIND_ITEM, 3u << 22), 1, false, 2},
        {"item of a team mate", obj_handle_make(OBJ_KIND_ITEM, 0u << 22), 1, false, 0},
        {"item of a team mate, friendly fire", obj_handle_make(OBJ_KIND_ITEM, 0u << 22), 1, true, 2},
        {"stage wall", obj_handle_make(7, 5), 1, false, 0},
        {"nothing", OBJ_HANDLE_NONE, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_marks(c.handle);
        machine->life = c.life * machine->life_max;
        battle_setup().rule.flags = c.friendly_fire ? (rule_flags | 1u) : (rule_flags & ~1u);
        u.current->charge_level = 1;
        HitRecord hit;
        hit.handle = c.handle;
        BulletDesc d;
        bullet_desc_init(d);
        arms_mark_hit(u, d, hit);
        EXPECT_EQ(u.current->charge_level, c.level);
        EXPECT_EQ(atob_count(1, int32_t(c.handle), int32_t(u.owner_id)), c.level ? 1 : 0);
    }
    battle_setup().rule.flags = rule_flags;
}

// Without the link task the rule still counts one mark per hit and never completes.
class ArmsMarkAlone : public ArmsMark {
protected:
    void SetUp() override {
        with_links = false;
        ArmsMark::SetUp();
    }
};

TEST_F(ArmsMarkAlone, WithoutTheLinkTaskNothingIsRecorded) {
    ArmsUnit& u = make_unit({kMark});
    EXPECT_EQ(shoot(u), 2);
    EXPECT_EQ(shoot(u), 2);
}

// ---- part actions of the slots ----

class ArmsParts : public ArmsFixture {
protected:
    void SetUp() override {
        ArmsFixture::SetUp();
        ASSERT_TRUE(rob_act_pool_init());
    }
    void TearDown() override {
        rob_act_pool_free();
        ArmsFixture::TearDown();
    }
};

TEST_F(ArmsParts, FlagSearchesSkipTheCurrentSlotUnlessAsked) {
    install_table({{kGun, weapon(1, 10, 1, 60, 0)}, {kMark, marker_gun()}});
    ArmsUnit& u = make_unit({kGun, kMark, kGun});
    const RobActHandle a = rob_act_create(0, nullptr, 0), b = rob_act_create(0, nullptr, 0);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    u.slots[0].model = a;
    u.slots[2].model = b;
    rob_act_get(a)->flags |= RA_HELD | RA_SETUP;
    rob_act_get(b)->flags |= RA_SETUP;
    uint32_t h = 1;
    ASSERT_EQ(u.current_slot, 0);
    EXPECT_FALSE(arms_unit_find_part_flag400(&unit, -1, false, &h));  // only slot 0 has it
    EXPECT_EQ(h, 0u);
    EXPECT_TRUE(arms_unit_find_part_flag400(&unit, -1, true, &h));
    EXPECT_EQ(h, a);
    EXPECT_TRUE(arms_unit_find_part_flag800(&unit, -1, false, &h));
    EXPECT_EQ(h, b);
    EXPECT_FALSE(arms_unit_find_part_flag800(&unit, 0, false, &h));  // the current one, refused
    EXPECT_TRUE(arms_unit_find_part_flag800(&unit, 0, true, &h));
    EXPECT_FALSE(arms_unit_find_part_flag800(&unit, 1, true, &h));  // no part
    EXPECT_FALSE(arms_unit_find_part_flag800(&unit, 9, true, &h));  // beyond the slots
    EXPECT_FALSE(arms_unit_find_part_flag800(nullptr, -1, true, &h));
    // Marking and showing reach the slot's own part; a dead part is neither found nor marked.
    EXPECT_TRUE(arms_unit_mark_part(&unit, 2));
    EXPECT_TRUE(rob_act_get(b)->flags & RA_SETUP_REQ);
    EXPECT_TRUE(arms_unit_part_call(&unit, 2, false));
    EXPECT_FALSE(rob_act_is_visible(b));
    EXPECT_TRUE(arms_unit_part_call(&unit, 2, true));
    EXPECT_TRUE(rob_act_is_visible(b));
    EXPECT_FALSE(arms_unit_mark_part(&unit, 1));
    rob_act_destroy(b);
    EXPECT_FALSE(arms_unit_find_part_flag800(&unit, 2, true, &h));
    EXPECT_FALSE(arms_unit_mark_part(&unit, 2));
    rob_act_destroy(a);
}

// A robot part's gun unit: a weapon unit of the part's player holding the gun's weapon, its
// muzzle the part's; it fires toward the point the gun aims at, and once freed its handle
// names nothing (a second free, a shot, a lookup do nothing).
TEST_F(ArmsParts, AGunUnitFiresItsWeaponTowardThePointAndGoesWithItsHandle) {
    install_table({{kGun, weapon(1, 10, 1, 60, 0)}});
    const RobActHandle part = rob_act_create(0, nullptr, 0);
    ASSERT_NE(part, 0u);
    EXPECT_EQ(arms_gun_unit_create(0, kGun, 0), 0u) << "no part";
    EXPECT_EQ(arms_gun_unit_create(0, -1, part), 0u) << "no weapon";
    const uint32_t h = arms_gun_unit_create(0, kGun, part);
    ASSERT_NE(h, 0u);
    ArmsUnit* u = arms_gun_unit(h);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->owner, 0);
    ASSERT_NE(u->current, nullptr);
    EXPECT_EQ(u->current->arms_id, kGun);
    EXPECT_EQ(u->current->muzzle.user, part);
    // The demo part has no muzzle node to aim from: the test's muzzle stands in for it.
    arms_unit_set_muzzle(0, TestMuzzle::ref(), &u);
    EXPECT_TRUE(arms_gun_unit_fire(h, Vec3{3, 1, -4}));
    EXPECT_NEAR(u->aim_dir.x, 0.6f, 1e-5f);
    EXPECT_NEAR(u->aim_dir.z, -0.8f, 1e-5f);
    frame();
    EXPECT_EQ(pool->live, 1) << "the shot left";
    EXPECT_FALSE(arms_gun_unit_fire(h, Vec3{std::nanf(""), 0, 0}));
    arms_gun_unit_free(h);
    EXPECT_FALSE(arms_unit_held(u));
    EXPECT_EQ(arms_gun_unit(h), nullptr);
    EXPECT_FALSE(arms_gun_unit_fire(h, Vec3{3, 1, -4}));
    arms_gun_unit_free(h);
    // Its slot serves the next unit under another handle.
    const uint32_t again = arms_gun_unit_create(0, kGun, part);
    EXPECT_NE(again, 0u);
    EXPECT_NE(again, h);
    EXPECT_EQ(arms_gun_unit(h), nullptr);
    arms_gun_unit_free(again);
    rob_act_destroy(part);
}

// The guide of a group-41 shot scans its flight two segments a frame; the robot in the way
// stops the scan, which then holds for 30 frames before it walks the flight again.
TEST_F(ArmsStage, TrajectoryGuideScansTheFlightTwoSegmentsAFrame) {
    ArmsRecord lob = weapon(17, 10, 1, 60, 0, 41);
    lob.range = 30.0f;  // thirty points a unit apart: the robot at 19..21 lies on the flight
    install_table({{kMark, lob}});
    ArmsUnit& u = make_unit({kMark});
    u.flags |= aflag::STRIKE;
    ArmsTaskWork& w = *arms_task_work();
    int hit_frame = -1;
    for (int f = 0; f < 15 && hit_frame < 0; ++f) {
        const int before = w.guide_words[3];
        arms_trajectory_guide(u, w);
        if (w.guide_float > 0) hit_frame = f;
        else EXPECT_EQ(w.guide_words[3], before + 2) << f;
    }
    // Segments 0..20 are clear; segment 20 (from 19 to 20 units out) meets the robot.
    EXPECT_EQ(hit_frame, 10);
    EXPECT_EQ(w.guide_words[3], 0);
    EXPECT_FLOAT_EQ(w.guide_float, 30.0f - arms_dt());  // counts down from the hit frame on
    arms_trajectory_guide(u, w);  // held: nothing scanned
    EXPECT_EQ(w.guide_words[3], 0);
    EXPECT_LT(w.guide_float, 30.0f);
    // Switched off: every guide field returns to 0.
    u.flags &= ~aflag::STRIKE;
    arms_trajectory_guide(u, w);
    EXPECT_EQ(w.guide_float, 0.0f);
    EXPECT_EQ(w.guide_words[0], 0);
}

// The guide is drawn by two scene objects, the line (scene-object file 3, description 31) and
// the dots (description 32), made when it comes on and kept while it shows: node 3 + i of the
// dots stands at the flight's point i and is shown; node 3 + i of the line runs from the
// point before to it, as long as the segment. Switched off, both objects go.
TEST_F(ArmsStage, TrajectoryGuideDrawsItsLineAndDotsAlongTheFlight) {
    auto leaf = [](const std::string& name) {
        OsoWriteNode n;
        n.name = name;
        return n;
    };
    std::vector<OsoWriteDesc> descs(33);
    for (int d = 0; d < 33; ++d) {
        descs[size_t(d)].name = "OSOT_GUIDE" + std::to_string(d);
        std::vector<OsoWriteNode> nodes = {leaf("BASE")};
        if (d == 31 || d == 32) {
            nodes.push_back(leaf("SUB"));
            for (int k = 0; k < 30; ++k) nodes.push_back(leaf("P" + std::to_string(k)));
        }
        descs[size_t(d)].entries.push_back(OsoWriteEntry{0, nodes});
    }
    mtx_init();
    const std::vector<uint8_t> img = oso_file_write(descs);
    ASSERT_TRUE(oso_install_file(3, img.data(), img.size()));
    oso_pool_init();
    ArmsRecord lob = weapon(17, 10, 1, 60, 0, 41);
    lob.range = 30.0f;
    install_table({{kMark, lob}});
    ArmsUnit& u = make_unit({kMark});
    u.flags |= aflag::STRIKE;
    ArmsTaskWork& w = *arms_task_work();
    const int live = oso_live_count();
    arms_trajectory_guide(u, w);
    arms_trajectory_guide(u, w);  // kept, not made again
    EXPECT_EQ(oso_live_count(), live + 2);
    const OsoHandle line = OsoHandle(w.guide_words[1]), dots = OsoHandle(w.guide_words[2]);
    ASSERT_NE(line, 0u);
    ASSERT_NE(dots, 0u);
    auto node_at = [](OsoHandle h, int n, Mat4* m) {
        Mat4 scratch;
        if (!m) m = &scratch;
        EXPECT_TRUE(oso_copy_node_matrix(m, n, h)) << n;
        EXPECT_FALSE(oso_get_node_matrix(n, h)->flags & OSON_HIDDEN) << n;
        return Vec3{m->m[3], m->m[7], m->m[11]};
    };
    Vec3 before{};
    for (int i = 0; i < 30; ++i) {
        Mat4 l;
        const Vec3 p = node_at(dots, 3 + i, nullptr), from = node_at(line, 3 + i, &l);
        if (i > 0) {
            const Vec3 s = vec3_sub(p, before);
            EXPECT_NEAR(from.x, before.x, 1e-3f) << i;
            EXPECT_NEAR(from.z, before.z, 1e-3f) << i;
            EXPECT_NEAR(std::sqrt(l.m[2] * l.m[2] + l.m[6] * l.m[6] + l.m[10] * l.m[10]), std::sqrt(vec3_dot(s, s)), 1e-3f) << i;
        }
        before = p;
    }
    const Vec3 span = vec3_sub(node_at(dots, 32, nullptr), node_at(dots, 3, nullptr));
    EXPECT_GT(std::sqrt(vec3_dot(span, span)), 1.0f) << "the dots spread along the flight";
    u.flags &= ~aflag::STRIKE;
    arms_trajectory_guide(u, w);
    EXPECT_EQ(oso_live_count(), live);
    EXPECT_EQ(w.guide_words[1], 0);
    EXPECT_EQ(w.guide_words[2], 0);
    oso_pool_exit();
}

TEST(ArmsHitDesc, InitGivesTheNeutralDescriptor) {
    HitDesc d;
    d.flag = 3, d.word = 4, d.handle = 5, d.words[2] = 9, d.scale = 0, d.word2 = 1, d.scale2 = 0;
    hit_desc_init(d);
    EXPECT_EQ(d.flag, 0);
    EXPECT_EQ(d.word, 0);
    EXPECT_EQ(d.handle, OBJ_HANDLE_NONE);
    for (int w : d.words) EXPECT_EQ(w, 0);
    EXPECT_EQ(d.scale, 1.0f);
    EXPECT_EQ(d.word2, 0);
    EXPECT_EQ(d.scale2, 1.0f);
}

}  // namespace
