// The robot controller's weapon glow and held item: the glow follows the weapon's node
// records while the weapon is out, the held item grows in and shrinks away with its state
// bit. The node records are those of the held slot's part action; the hold position and the
// level words are what the owner writes.
#include <cmath>
#include <string>
#include <vector>

#include "arms/arms.h"
#include "effect/efc_rob.h"
#include "effect/efc_tables.h"
#include "efc_fixture.h"
#include "model/props.h"
#include "model/robact.h"
#include "model/robdata_write.h"
#include "model/robmodel.h"
#include "model/scnobj.h"

namespace {

// The held arms of player 3: arms 0 (a gun: its glow is emitter 32).
class ArmedPlayers : public RobotPlayers {
public:
    ArmsUnit unit;
    ArmedPlayers() {
        unit.in_use = 1;
        unit.slots[0].arms_id = 0;
        unit.current = &unit.slots[0];
    }
};

// The weapons' part-action row of these tests: member 0 is the gun object 0x300300 (glow
// nodes of attach codes 60 and 61), member 1 has none.
constexpr int kGunRow = 205;
constexpr OsoObjectId kGun = 0x300300;

OsoWriteNode node(const std::string& name, std::vector<OsoWriteNode> children = {}) {
    OsoWriteNode n;
    n.name = name;
    n.children = std::move(children);
    return n;
}

class EfcRobWeapon : public EfcTest {
protected:
    ArmedPlayers armed;
    RobModel* robot = nullptr;
    uint32_t gun_action = 0;
    uint32_t id = 0;
    void SetUp() override {
        EfcTest::SetUp();
        // Scene-object file 4 up to description 0x287, the held item: ROOT with the node ESD.
        std::vector<OsoWriteDesc> d(0x288);
        for (OsoWriteDesc& w : d) w.entries.push_back(OsoWriteEntry{0, {node("ROOT")}});
        d.back().name = "HELD_ITEM";
        d.back().entries[0] = OsoWriteEntry{0, {node("ROOT", {node("ESD")})}, {"item1"}, {{{0, 0, 10}}}};
        const std::vector<uint8_t> img = oso_file_write(d);
        ASSERT_TRUE(oso_install_file(4, img.data(), img.size()));
        // File 3: the action objects 0x300000..0x300200, attach code 50 on a node "FX".
        std::vector<OsoWriteDesc> acts(4);
        for (size_t i = 0; i < 3; ++i) {
            acts[i].name = "ACT_" + std::to_string(i);
            OsoWriteEntry e{0, {node("ROOT", {node("FX")})}, {"act"}, {{{0, 0, 30}}}};
            e.index_table.assign(64, 0);
            e.index_table[50] = 2;
            e.end = 30;  // the default motion range a restart plays
            acts[i].entries.push_back(e);
        }
        acts[3].name = "GUN";
        OsoWriteEntry gun{0, {node("ROOT", {node("G60"), node("G61")})}, {"default0"}, {{{0, 0, 10}}}};
        gun.index_table.assign(64, 0);
        gun.index_table[60] = 2, gun.index_table[61] = 3;
        acts[3].entries.push_back(gun);
        const std::vector<uint8_t> img3 = oso_file_write(acts);
        ASSERT_TRUE(oso_install_file(3, img3.data(), img3.size()));
        oso_pool_init();
        ASSERT_TRUE(rob_act_pool_init());
        const OsoObjectId gun_ids[6] = {kGun, 0, kGun, 0, 0, 0};
        rob_props_set_objects(kGunRow, gun_ids);
        robot = rob_model_create();
        ASSERT_NE(robot, nullptr);
        rob_model_set_kind(robot, 2);
        gun_action = rob_model_push_part(robot, kGunRow, 0);
        ASSERT_NE(gun_action, 0u);
        armed.unit.slots[0].model = gun_action;  // the held slot's part action
        armed.robot[3] = robot;
        armed.records[3].arms_unit = &armed.unit;
        EfcRobArgs s;
        s.model = robot;
        s.player = 3;
        id = efc_spawn_rob(s);
        ASSERT_NE(id, 0u);
    }
    void TearDown() override {
        if (id) effect_kill_ref(&id);
        frames(1);
        if (robot) rob_model_destroy(robot);
        rob_act_pool_free();
        const OsoObjectId none[6] = {0, 0, 0, 0, 0, 0};
        rob_props_set_objects(kGunRow, none);
        oso_pool_exit();
        EfcTest::TearDown();
    }
    EfcRob* rob() const { return dynamic_cast<EfcRob*>(effect_from_id(id)); }
    void step(uint32_t a, int n = 1) {
        for (int i = 0; i < n; ++i) {
            efc_rob_set_flags(id, a, 0);
            frames(1);
        }
    }
    float esd_scale() const {
        const OsoHandle h = rob()->item_object;
        Vec3 s{0, 0, 0};
        oso_get_node_transform(oso_find_node_exact(h, "ESD"), h, nullptr, nullptr, &s);
        return s.x;
    }
};

constexpr uint32_t kWeaponOut = 1u << 10;

TEST_F(EfcRobWeapon, GlowFollowsTheWeaponsNodeRecordsWhileItIsOut) {
    const RobPartAction* act = rob_act_get(gun_action);
    ASSERT_NE(act, nullptr);
    for (int round = 0; round < 2; ++round) {
        spawns_seen().clear();
        step(kWeaponOut, 3);
        ASSERT_NE(rob(), nullptr);
        EXPECT_EQ(count_of(32), 1) << round;  // spawned once, kept while the weapon stays out
        EXPECT_NE(rob()->glow_slot[0][0], 0u);
        EXPECT_EQ(rob()->glow_slot[0][1], 0u);  // a slot without records has no glow
        EXPECT_EQ(rob()->glow_slot[1][0], 0u);  // nor a member without the nodes
        EXPECT_EQ(rob()->glow_points[0][0][0].word, 2u);  // the nodes of codes 60 and 61
        Mat4 g61;
        ASSERT_TRUE(oso_get_node_by_index(&g61, act->instances[0], 61));
        EXPECT_EQ(rob()->glow_points[0][0][1].position[0], g61.m[3]);
        step(0);  // the weapon is put away: the glow stops
        EXPECT_EQ(rob()->glow_slot[0][0], 0u) << round;
    }
    // A held slot without a part action stops the glow while the weapon stays out; no held
    // arms, no glow.
    step(kWeaponOut);
    armed.unit.slots[0].model = 0;
    step(kWeaponOut);
    EXPECT_EQ(rob()->glow_slot[0][0], 0u);
    armed.unit.slots[0].model = gun_action;
    armed.records[3].arms_unit = nullptr;  // unarmed
    spawns_seen().clear();
    step(kWeaponOut, 2);
    EXPECT_EQ(count_of(32), 0);
}

TEST_F(EfcRobWeapon, HeldItemGrowsInAndShrinksAway) {
    const Vec3 hold{1, 2, 3};
    efc_rob_set_item_hold(id, &hold, 2.0f);
    efc_rob_set_mode(id, 1, 5);  // hold scale 2
    step(0);
    ASSERT_NE(rob(), nullptr);
    const OsoHandle first = rob()->item_object;
    ASSERT_NE(first, 0u);
    OsoInstance* inst = oso_get_instance(first);
    ASSERT_NE(inst, nullptr);
    Vec3 root{0, 0, 0};
    oso_get_node_transform(0, first, &root, nullptr, nullptr);
    EXPECT_EQ(root.y, 2.0f);  // at the hold position
    const float h1 = 1.0f / 30.0f;
    EXPECT_NEAR(esd_scale(), h1 * (2.0f - 0.1f) + 0.1f, 1e-5f);
    EXPECT_NEAR(inst->extra_value, h1, 1e-5f);
    step(0, 40);  // grows for 30 frames and stays
    EXPECT_EQ(rob()->item_object, first);
    EXPECT_NEAR(esd_scale(), 2.0f, 1e-5f);
    efc_rob_set_mode(id, 0, 5);
    step(0);
    EXPECT_NEAR(esd_scale(), 3.0f + (29.0f / 30.0f) * (2.0f - 3.0f), 1e-4f);
    step(0, 28);
    EXPECT_NE(oso_get_instance(first), nullptr);
    step(0);  // the timer reaches 0: the object goes
    EXPECT_EQ(oso_get_instance(first), nullptr);
    EXPECT_EQ(rob()->item_object, 0u);
    // Without a hold position there is nothing to draw.
    efc_rob_set_item_hold(id, nullptr, 2.0f);
    efc_rob_set_mode(id, 1, 5);
    step(0, 3);
    EXPECT_EQ(rob()->item_object, 0u);
    // The object goes with the controller.
    efc_rob_set_item_hold(id, &hold, 2.0f);
    step(0);
    const OsoHandle held = rob()->item_object;
    ASSERT_NE(oso_get_instance(held), nullptr);
    effect_kill_ref(&id);
    frames(1);
    EXPECT_EQ(oso_get_instance(held), nullptr);
}

TEST_F(EfcRobWeapon, ActionObjectsComeAndGoWithTheirAction) {
    // A11: action 1's object with its node emitter (1900) at attach code 50; it goes with
    // the action.
    spawns_seen().clear();
    step(1u << 11);
    ASSERT_NE(rob(), nullptr);
    EXPECT_EQ(rob()->action, 1);
    const OsoHandle first = rob()->action_object;
    ASSERT_NE(oso_get_instance(first), nullptr);
    EXPECT_EQ(oso_get_instance(first)->desc, oso_description(0x300000));
    step(1u << 11);  // the bound node effect starts its emitter
    EXPECT_EQ(rob()->action_object, first);
    EXPECT_EQ(count_of(1900), 1);
    // It fades by 1 - (1 - t / T)^2 over its 1.2 seconds (T = 72 frames).
    EXPECT_NEAR(oso_get_instance(first)->extra_value, 1.0f - std::pow(2.0f / 72.0f, 2.0f), 1e-4f);
    step(0);
    EXPECT_EQ(oso_get_instance(first), nullptr);
    EXPECT_EQ(rob()->action, 0);
    // B7: action 8 keeps its object past the action (it ends with its motion) and runs its
    // position emitter once; B16 kills that emitter.
    spawns_seen().clear();
    for (int i = 0; i < 3; ++i) {
        efc_rob_set_flags(id, 0, 1u << 7);
        frames(1);
    }
    const OsoHandle kept = rob()->action_object;
    ASSERT_NE(oso_get_instance(kept), nullptr);
    EXPECT_EQ(count_of(1912), 1);
    EXPECT_NE(rob()->action_emitter, 0u);
    const float k = 1.0f - 3.0f / 120.0f;  // 2 seconds: T = 120 frames
    EXPECT_NEAR(oso_get_instance(kept)->extra_value, 1.0f - (1.0f - k) * (1.0f - k), 1e-4f);
    efc_rob_set_flags(id, 0, 1u << 16);
    frames(1);
    EXPECT_EQ(rob()->action_emitter, 0u);
    EXPECT_NE(oso_get_instance(kept), nullptr);  // still there: it frees itself at its motion's end
    EXPECT_EQ(rob()->action_object, 0u);
    EXPECT_TRUE(oso_get_instance(kept)->flags & OSO_DESTROY_AT_END);
    // The master ids and ids without a player record have no rows.
    EfcPlayerEffect r;
    for (int player : {-4, -5, -6, -1, 24}) EXPECT_FALSE(efc_player_effect_row(player, 1, &r, nullptr)) << player;
    EXPECT_TRUE(efc_player_effect_row(0, 40, &r, nullptr));  // the index is clamped onto row 11
    EXPECT_EQ(r.position_emitter, 1913);
}

// The player's level words pick the per-player landing bursts (B1 by word 3, B2 by word 1)
// and start the level burst 1807 with a boost (A19, word 2) or a step (A20, word 3).
TEST_F(EfcRobWeapon, LevelWordsPickTheBurstsByTable) {
    struct Case {
        const char* what;
        int32_t level[4];  // words 1..3 (index 0 unused); -1 none
        uint32_t a, b;
        int word;    // the surface row word whose burst plays at both feet (0: none)
        int bursts;  // level bursts 1807
    };
    const Case cases[] = {
        {"B1 without level words", {0, -1, -1, -1}, 0, 1u << 1, 9, 0},
        {"B1 at level 1", {0, -1, -1, 1}, 0, 1u << 1, 10, 0},
        {"B1 above 2", {0, -1, -1, 7}, 0, 1u << 1, 11, 0},
        {"B2 at level 1", {0, 1, -1, -1}, 0, 1u << 2, 13, 0},
        {"B2 above 2", {0, 9, -1, -1}, 0, 1u << 2, 14, 0},
        {"a boost at level 1", {0, -1, 1, -1}, 1u << 19, 0, 0, 1},
        {"a boost at level 0", {0, -1, 0, 5}, 1u << 19, 0, 0, 0},
        {"a step at level 1", {0, -1, -1, 1}, 1u << 20, 0, 0, 1},
        {"a step during a boost", {0, -1, 0, 1}, 1u << 19 | 1u << 20, 0, 0, 0},
    };
    for (const Case& c : cases) {
        efc_rob_set_levels(id, c.level + 1);
        step(0);
        spawns_seen().clear();
        for (int i = 0; i < 3; ++i) {  // held for three updates: the level burst starts once
            efc_rob_set_flags(id, c.a, i == 0 ? c.b : 0);
            frames(1);
        }
        ASSERT_NE(rob(), nullptr);
        EXPECT_EQ(count_of(1807), c.bursts) << c.what;
        if (c.word) {
            const int burst = rob()->row[c.word];
            ASSERT_NE(burst, 0) << c.what;
            EXPECT_EQ(count_of(burst), 2) << c.what;  // both feet
        }
    }
}

}  // namespace
