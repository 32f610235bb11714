// A player's robot on the demo data romtool writes: an entered pilot and an entered bot
// get a robot model, a movement controller and an arms unit holding its weapons' part
// models; the pilot's stick moves the robot, its fire button sends a shot from the
// weapon's muzzle, and leaving, resetting or losing the arms task first frees everything.
#include <gtest/gtest.h>

#include "core/battlesetup.h"
#include "support/test_paths.h"
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "arms/arms.h"
#include "arms/arms_imports.h"
#include "arms/arms_kinds.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "arms/arms_shot.h"
#include "arms/arms_special.h"
#include "arms/bullet.h"
#include "base/file.h"
#include "base/mtxstack.h"
#include "base/objhandle.h"
#include "base/quat.h"
#include "base/task.h"
#include "stgobj/stgobj.h"
#include "core/strtbl.h"
#include "model/motctl.h"
#include "model/motdata.h"
#include "model/motdata_write.h"
#include "model/props.h"
#include "model/robact.h"
#include "model/robbody.h"
#include "model/robdata.h"
#include "model/robmodel.h"
#include "model/scnobj.h"
#include "movectrl/robctrl.h"
#include "movectrl/robholder.h"
#include "bot/bot_manager.h"
#include "bot/bot_work.h"
#include "input/input.h"
#include "input/pad_state.h"
#include "player/player_move.h"
#include "movectrl/robmove.h"
#include "movectrl/robparam.h"
#include "movectrl/robmotion.h"
#include "movectrl/seqmot.h"
#include "netform/convert.h"
#include "netform/forms.h"
#include "player/player_imports.h"
#include "player/player_mend.h"
#include "player/player_system.h"
#include "score/battle_report.h"
#include "effect/shockwave.h"
#include "support/scoped_imports.h"
#include "model/colworld.h"
#include "model/robdata_write.h"
#include "base/dbhd.h"
#include "stage/scene.h"
#include "stage/scnev.h"
#include "support/fldcol_fixture.h"
#include "core/gameflow.h"
#include "stage/scene_stage_write.h"
#include "stage/scnenv_data.h"
#include "ui2d/layout_file.h"
#include "support/test_players.h"
#include "support/test_points.h"
#include "support/walk_sequences.h"

namespace {

// Arms units a placed robot holds: its main unit, the two built-in units, the pose unit and
// the 14 body units.
constexpr int kUnitsPerRobot = 18;

constexpr int kPilot = 0, kBot = 5, kRemote = 7;
constexpr int kDemoGun = 0, kDemoMachineGun = 41;

PlayerCtrlInput g_input[kPlayerCount];
int g_gun = kDemoGun;              // the arms in each robot's first slot
int g_bot_gun = kDemoMachineGun;  // the bot's
std::vector<NetForm_Shot2> g_shots;
std::vector<int> g_weapon_kinds;

std::vector<NetForm_ShotHit2> g_hits;

void note_form(AbstractNetForm& f, int) {
    if (const auto* s = dynamic_cast<const NetForm_Shot2*>(&f)) g_shots.push_back(*s);
    if (const auto* h = dynamic_cast<const NetForm_ShotHit2*>(&f)) g_hits.push_back(*h);
}

int models_in_use() {
    int n = 0;
    for (int i = 0; i < ROB_MODEL_POOL; ++i) n += rob_model_at(i) ? 1 : 0;
    return n;
}

// The demo stage's ground (field collision) under the robots, in a storage root that also
// holds romtool's demo weapons and motion sequences.
class PlayerRobot : public FldFixture {
protected:
    ColWorld world;
    std::unique_ptr<BulletPool> pool{new BulletPool()};
    const ArmsImports saved_arms_imports = arms_imports();
    TestPlayers players;
    ScopedImports<PlayerImports> imports{player_imports()};
    PlayerSystem* p = &player_system();

    void SetUp() override {
        FldFixture::SetUp();
        colworld_attach(&world);
        demo_body(0);
        const std::string cmd =
            test_romtool() + " movectrl " + dir + "/opt/rom " + test_source_dir() + "/data/arms/arms.txt";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        {
            const std::vector<uint8_t> b = strtbl_write({{"title"}});
            std::ofstream out(dir + "/opt/rom/string.bin", std::ios::binary);
            out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        }
        ASSERT_TRUE(strtbl_load_at_startup());
        arms_table_load();
        robparam_load();
        {
            std::string err;
            ASSERT_TRUE(install_walk_sequences(&err)) << err;
        }
        robctrl_set_frame_time(1.0f, 1);

        task_system_init();
        mtx_init();
        motion_bodies_init();
        rob_act_pool_init();
        arms_imports().queue_form = note_form;
        bullet_pool_reset(*pool);
        bullet_pool_attach(pool.get());
        ASSERT_NE(arms_task_open(), nullptr);
        imports->robot_loadout = [](int player, ArmsLoadout& out) {
            out = ArmsLoadout{};
            out.count = 2;
            out.arms[0] = player == kBot ? g_bot_gun : g_gun;
            out.arms[1] = kDemoMachineGun;
            return true;
        };
        imports->robot_parts = [](int, uint16_t[4][2]) { return false; };  // weapons alone on the model
        // The pilot's customisation carries a search device; the bot's builds none.
        imports->robot_assembly = [](int player, RobotAssembly* out) {
            if (player != kPilot) return false;
            robot_assembly_reset(out);
            out->search_device = 1;
            out->spotting_bonus = 2.0f;
            return true;
        };
        imports->hint_weapon_used = [](int32_t kind) {
            g_weapon_kinds.push_back(kind);
            return true;
        };
        for (PlayerCtrlInput& in : g_input) in = PlayerCtrlInput{};
        g_gun = kDemoGun;
        g_bot_gun = kDemoMachineGun;
        g_shots.clear();
        g_hits.clear();
        g_weapon_kinds.clear();
    }
    void TearDown() override {
        p->reset_all();
        test_points_close();
        input_left_pad() = PadState{};
        input_right_pad() = PadState{};
        close_all_tasks();
        bullet_pool_reset(*pool);
        bullet_pool_attach(nullptr);
        arms_imports() = saved_arms_imports;
        rob_act_pool_free();
        arms_table_clear();
        seqmot_unload();
        motion_data_release();  // hand-made motion sets would stand in for the demo ones
        robparam_release();
        robparam_setup();
        strtbl_free();
        robctrl_set_frame_time(0.0f, 1);
        colworld_attach(nullptr);
        FldFixture::TearDown();
    }
    // One frame: the players, the arms task, the robot models.
    void frame() {
        feed_controls();
        p->update_frame();
        run_tasks();
        rob_model_task_update();
    }
    PlayerWork& rec(int i) { return p->records()[size_t(i)]; }
    // The bot record that drives a bot's robot (taken for it when it has none).
    static BotWork* bot_record_of(int player) {
        for (int k = 0; k < kPlayerCount; ++k)
            if (BotWork* b = bot_work_validate(bot_work_at(k)); b && b->player == player) return b;
        return nullptr;
    }
    static BotWork* bot_record(int player) {
        if (!task_is_alive(64)) bot_task_open();  // the bot records
        if (!bot_record_of(player)) player_bot_enter(player, 1);
        return bot_record_of(player);
    }
    // The test's controls go in where the real ones come from: the pilot's on the cabinet's
    // pads (the move stick, the grip's stick and buttons), the bot's on its bot record's
    // movement pad (forward pushed negative).
    void feed_controls() {
        const PlayerCtrlInput& in = g_input[kPilot];
        auto left_bits = [](uint32_t b) {
            return (b & 0x1u ? 0x100u : 0u) | (b & 0x2u ? 0x200u : 0u) | (b & PLAYER_BTN_ACTION ? 0x400u : 0u);
        };
        auto grip_raw = [](float v) { return v == 0.0f ? 0.0f : v * 0.9f + (v > 0.0f ? 0.1f : -0.1f); };
        PadState& l = input_left_pad();
        PadState& r = input_right_pad();
        l = PadState{};
        r = PadState{};
        l.held = left_bits(in.on), l.pressed = left_bits(in.trigger);
        r.held = in.on & PLAYER_BTN_FIRE ? 0x100u : 0u, r.pressed = in.trigger & PLAYER_BTN_FIRE ? 0x100u : 0u;
        l.value[0] = in.stick[0], l.value[1] = in.stick[1];
        r.value[6] = grip_raw(in.stick[2]), r.value[7] = grip_raw(-in.stick[3]);
        const PlayerWork& b = rec(kBot);
        BotWork* bw = bot_record_of(kBot);
        if (!bw && g_input[kBot].stick[1] != 0.0f && (b.flags & pflag::HERE) && (b.flags & pflag::BOT)) bw = bot_record(kBot);
        if (bw) bw->runner.pad[0].value[1] = -g_input[kBot].stick[1];
    }
    // romtool's demo motions (built with the program) and its demo sequences, in place of the
    // walk sequences.
    void use_demo_motions() {
        const std::string rom = test_binary_dir() + "/rom/";
        for (const char* to : {"/opt/rom/", "/rom/"}) {
            std::filesystem::create_directories(dir + to + "motion");
            for (const auto& e : std::filesystem::directory_iterator(rom + "motion"))
                std::filesystem::copy_file(e.path(), dir + to + "motion/" + e.path().filename().string(),
                                           std::filesystem::copy_options::overwrite_existing);
        }
        motion_data_load();
        ASSERT_TRUE(seqmot_load());
    }
};

TEST_F(PlayerRobot, DemoWeaponsNameExistingPartModels) {
    for (int id : {kDemoGun, kDemoMachineGun, 81}) {
        const char* name = get_arms_block_a(id);
        ASSERT_NE(name, nullptr) << id;
        EXPECT_GT(rob_props_index(name), 0) << id << " " << name;
    }
    EXPECT_STREQ(get_arms_block_a(kDemoGun), "PROPS_WP_SMG001B");
    EXPECT_STREQ(get_arms_block_a(46), "PROPS_WP_HGR001A");  // the thrown arms: a grenade in the hand
    EXPECT_STREQ(get_arms_block_a(106), "");  // no part model named: the vehicle's own model carries it
}

TEST_F(PlayerRobot, EntryGivesPilotAndBotARobotControllerAndArmsUnit) {
    ASSERT_TRUE(p->enter_local(kPilot, false, 0, "PILOT"));
    ASSERT_TRUE(p->enter_local(kBot, true, 1, "BOT"));
    struct {
        int player, gun;
    } cases[] = {{kPilot, kDemoGun}, {kBot, kDemoMachineGun}};
    for (const auto& c : cases) {
        PlayerWork& w = rec(c.player);
        ASSERT_NE(w.robot_model, nullptr) << c.player;
        ASSERT_NE(w.robctrl, nullptr) << c.player;
        ASSERT_NE(w.arms_unit, nullptr) << c.player;
        EXPECT_EQ(w.arms_unit->owner, c.player);
        // The robot's object handle names the player (what its hit body and the blasts use).
        EXPECT_EQ(obj_handle_kind(w.object_handle), uint32_t(OBJ_KIND_PLAYER));
        EXPECT_EQ(obj_handle_index(w.object_handle), c.player);
        EXPECT_EQ(w.arms_unit->slot_count, 2);
        EXPECT_EQ(arms_unit_slot_arms_id(&w.arms_unit, 0), c.gun);
        EXPECT_EQ(p->get_player_robot(c.player), w.robot_model);
        EXPECT_EQ(p->player_current_arms_unit(c.player), w.arms_unit);
        // Each slot's weapon is a part on the robot model, and its muzzle reads that part.
        for (int s = 0; s < 2; ++s) {
            const ArmsSlot& slot = w.arms_unit->slots[s];
            ASSERT_NE(slot.model, 0u) << c.player << " slot " << s;
            EXPECT_EQ(slot.muzzle.user, slot.model);
            EXPECT_GE(slot.muzzle.count, 1);
            EXPECT_EQ(rob_act_get_props(slot.model), rob_props_index(get_arms_block_a(slot.arms_id)));
            ASSERT_NE(rob_act_get(slot.model), nullptr);
            EXPECT_EQ(rob_act_get(slot.model)->owner, w.robot_model);
        }
        EXPECT_EQ(w.robot_model->action_count, 2);
    }
    // The robot's assembly comes from its customisation, a reset one without.
    EXPECT_EQ(rec(kPilot).assembly.search_device, 1);
    EXPECT_FLOAT_EQ(rec(kPilot).assembly.spotting_bonus, 2.0f);
    EXPECT_EQ(rec(kBot).assembly.search_device, 0);
    EXPECT_FLOAT_EQ(rec(kBot).assembly.reload_mul, 1.0f);
    EXPECT_EQ(arms_task_unit_count(), 2 * kUnitsPerRobot);
    EXPECT_EQ(models_in_use(), 2);
    EXPECT_EQ(robctrl_live_count(), 2);
    // Shown while entered: the robot-model task is asked to update and draw them.
    frame();
    frame();
    EXPECT_TRUE(rec(kPilot).robot_model->flags & RM_DRAWN);
    EXPECT_FALSE(rec(kPilot).robot_model->flags & RM_FROZEN);
}

TEST_F(PlayerRobot, PartModelsFollowTheLoadOutAndReEquipping) {
    ASSERT_TRUE(p->enter_local(kPilot, false, 0, "PILOT"));
    PlayerWork& w = rec(kPilot);
    // The vehicle's gun names no part model: its slot shows nothing and has no muzzle.
    ArmsLoadout lo;
    lo.count = 3;
    lo.arms[0] = kDemoGun;
    lo.arms[1] = 106;
    lo.arms[2] = 81;
    ASSERT_TRUE(arms_unit_setup_loadout(&w.arms_unit, lo, false));
    for (int round = 0; round < 3; ++round) {  // every re-equip replaces the parts
        ASSERT_TRUE(arms_unit_reset_part_models(w.robot_model, &w.arms_unit));
        EXPECT_EQ(w.robot_model->action_count, 2) << round;
    }
    EXPECT_NE(arms_unit_slot_model(0, *w.arms_unit), 0u);
    EXPECT_EQ(arms_unit_slot_model(1, *w.arms_unit), 0u);
    EXPECT_NE(arms_unit_slot_model(2, *w.arms_unit), 0u);
    EXPECT_EQ(arms_unit_slot_model(9, *w.arms_unit), arms_unit_slot_model(0, *w.arms_unit));  // the current slot
    Vec3 at{};
    EXPECT_FALSE(arms_unit_muzzle_pos(1, at, &w.arms_unit));
    EXPECT_TRUE(arms_unit_muzzle_pos(0, at, &w.arms_unit));
    EXPECT_TRUE(arms_unit_slot_part_setup(2, &w.arms_unit, 1, 0.0f));
    EXPECT_TRUE(arms_unit_slot_part_motion(&w.arms_unit, 2, 1, 0.0f));
    EXPECT_FALSE(arms_unit_slot_part_motion(&w.arms_unit, 1, 1, 0.0f));  // no part to move
    EXPECT_TRUE(arms_unit_part_setup(&w.arms_unit, 0, 0.5f));
    EXPECT_TRUE(arms_unit_play_reload(&w.arms_unit));
    // An empty holder or no robot model: nothing happens.
    ArmsUnit* none = nullptr;
    EXPECT_FALSE(arms_unit_setup_part_models(w.robot_model, &none));
    EXPECT_FALSE(arms_unit_reset_part_models(nullptr, &w.arms_unit));
    EXPECT_FALSE(arms_unit_part_motion(&none, 1, 0.0f));
    EXPECT_FALSE(arms_unit_slot_part_setup(0, nullptr, 1, 0.0f));
    EXPECT_FALSE(arms_unit_play_reload(&none));
    EXPECT_EQ(w.robot_model->action_count, 2);
}

// A stage turret aims at a robot's feet on the ground and at its body (bone 12, a unit
// lower) once it is more than 3 above the floor under it; without a record or controller
// it answers nothing and the turret aims at the position.
TEST_F(PlayerRobot, TurretsAimAtTheGroundContactOrTheAirborneBody) {
    ASSERT_TRUE(p->enter_local(kPilot, false, 0, "PILOT"));
    for (int f = 0; f < 10; ++f) frame();
    RobCtrl& c = *rec(kPilot).robctrl;
    c.ground_point = {1.5f, 0.25f, -2.0f};
    Mat4 body;
    ASSERT_TRUE(player_part_matrix(kPilot, 12, &body));
    const Vec3 lowered{body.m[3], body.m[7] - 1.0f, body.m[11]};
    struct Case {
        float height;  // of the controller's position above the floor under it
        Vec3 aim;
    } const cases[] = {{0.0f, c.ground_point}, {3.0f, c.ground_point}, {3.01f, lowered}, {40.0f, lowered}};
    for (const Case& k : cases) {
        c.pos.y = c.body_ground_height + k.height;
        Vec3 aim{-9, -9, -9};
        bool vertical = true;
        ASSERT_TRUE(player_turret_aim_point(kPilot, &aim, &vertical)) << k.height;
        EXPECT_FALSE(vertical);
        EXPECT_FLOAT_EQ(aim.x, k.aim.x) << k.height;
        EXPECT_FLOAT_EQ(aim.y, k.aim.y) << k.height;
        EXPECT_FLOAT_EQ(aim.z, k.aim.z) << k.height;
    }
    Vec3 aim{};
    EXPECT_FALSE(player_turret_aim_point(kBot, &aim, nullptr));  // never entered
    EXPECT_FALSE(player_turret_aim_point(-1, &aim, nullptr));
    RobCtrl* keep = rec(kPilot).robctrl;
    rec(kPilot).robctrl = nullptr;
    EXPECT_FALSE(player_turret_aim_point(kPilot, &aim, nullptr));
    rec(kPilot).robctrl = keep;
}

TEST_F(PlayerRobot, TheStickMovesTheRobotAndTheModelFollows) {
    ASSERT_TRUE(p->enter_local(kPilot, false, 0, "PILOT"));
    ASSERT_TRUE(p->enter_local(kBot, true, 1, "BOT"));
    for (int f = 0; f < 10; ++f) frame();
    const Vec3 a0 = rec(kPilot).pos, b0 = rec(kBot).pos;
    g_input[kPilot].stick[1] = 1.0f;  // forward
    for (int f = 0; f < 59; ++f) frame();
    const Vec3 before_last = rec(kPilot).pos;
    frame();
    const Vec3 a1 = rec(kPilot).pos, b1 = rec(kBot).pos;
    // One pipeline run a frame, copied back: the position, the one before, the speed.
    EXPECT_EQ(rec(kPilot).prev_pos.z, before_last.z);
    EXPECT_NE(a1.z, before_last.z);
    EXPECT_GT(rec(kPilot).motion_speed, 0.0f);
    EXPECT_EQ(rec(kPilot).motion_speed, rec(kPilot).robctrl->cur_speed);
    EXPECT_GT(std::hypot(a1.x - a0.x, a1.z - a0.z), 1.0f);
    EXPECT_LT(std::hypot(b1.x - b0.x, b1.z - b0.z), 1e-3f);  // no input: the bot stands
    const RobModel* m = rec(kPilot).robot_model;
    EXPECT_FLOAT_EQ(m->position.x, a1.x);
    EXPECT_FLOAT_EQ(m->position.z, a1.z);
    EXPECT_FLOAT_EQ(rec(kPilot).robctrl->pos.x, a1.x);
}

// Motion set 1 for the robot body: stand (class 0), walk (the stick's class 2) and dash
// (class 3), each a looping sequence over its own demo motion.
constexpr int kSet = 1;
constexpr uint32_t kStand = kSet << 16 | 0, kWalk = kSet << 16 | 1, kDash = kSet << 16 | 2;
// The demo skeletons of sets 0..kSet and set kSet's motions.
void install_demo_motions(const std::vector<MotWriteMotion>& motions) {
    MotBoneImage bones;
    std::string why;
    std::vector<MotWriteSkeleton> sks;
    for (int k = 0; k <= kSet; ++k) sks.push_back(mot_demo_skeleton(uint16_t(k), 88));
    const std::vector<uint8_t> bf = mot_bone_write(sks);
    ASSERT_TRUE(mot_bone_parse(bf.data(), bf.size(), bones, why)) << why;
    motion_data_install_bones(std::move(bones));
    MotionSetImage set;
    ASSERT_TRUE(motion_set_parse(motion_set_write(motions), set, why)) << why;
    motion_data_install_set(kSet, std::move(set));
}
constexpr uint32_t kLooping = SEQF_LOWER_LOOP0 | SEQF_UPPER_LOOP0, kHeld = SEQF_LOWER_HOLD0 | SEQF_UPPER_HOLD0;
// The stand loops unless told to hold at its end.
void install_stand_walk_dash(uint32_t stand = kLooping) {
    install_demo_motions({mot_demo_motion(88, 30, 2, 0.02f), mot_demo_motion(88, 40, 25, 0.1f),
                          mot_demo_motion(88, 20, 50, 0.05f)});
    std::string why;
    // Stand (class 0), walk (the stick's class 2) and dash (class 3) over those motions.
    SeqmotDesc d;
    auto looping = [](uint32_t motion, uint32_t flags = kLooping) {
        SeqmotEntryDesc e;
        e.flags = flags;
        for (int k = 0; k < 3; ++k) e.upper_motion[k] = e.lower_motion[k] = k == 0 ? motion : SEQ_NO_MOTION;
        return e;
    };
    for (auto& row : d.rows) {
        row.assign(SEQ_COUNT, looping(kStand, stand));
        row[2] = looping(kWalk);
        row[4] = looping(kDash);
    }
    d.info[1] = {0, 0, 0, 0};
    d.info[2] = {0, 2, 0, 0};
    d.info[4] = {0, 3, 0, 0};
    for (int cur : {0, 1, 2, 4}) {
        d.transitions.push_back({cur, 0, 0, 0, 1});
        d.transitions.push_back({cur, 0, 0, 2, 2});
        d.transitions.push_back({cur, 0, 0, 3, 4});
    }
    const std::vector<uint8_t> file = seqmot_write(d);
    SeqmotData data;
    ASSERT_TRUE(seqmot_parse(file.data(), file.size(), data, why)) << why;
    seqmot_install(std::move(data));
}

// The movement probes the ground under the robot's feet: the body's foot slots (17 left,
// 18 right) as far from the robot's new position as the last pose had them from the body's
// origin, on the ground's height; a body that has not posed yet gives the robot's own point.
TEST_F(PlayerRobot, FootProbesStandUnderTheBodysFeet) {
    ASSERT_NO_FATAL_FAILURE(install_stand_walk_dash());
    ASSERT_TRUE(p->enter_local(kPilot, false, 0, "PILOT"));
    const RobModel* m = rec(kPilot).robot_model;
    ASSERT_NE(m, nullptr);
    g_input[kPilot].stick[1] = 1.0f;  // walking, the feet move apart and together
    float apart = 0.0f, swing = 0.0f;
    std::optional<Vec3> first_off;
    for (int f = 0; f < 40; ++f) {
        Vec3 feet[2];
        const Mat4& origin = rob_body_get(m->body)->placed;
        for (int k = 0; k < 2; ++k) {
            const Mat4* w = rob_body_world_matrix(m->body, 17 + k);
            ASSERT_NE(w, nullptr);
            feet[k] = Vec3{w->m[3], w->m[7], w->m[11]};
        }
        const Vec3 origin_at{origin.m[3], origin.m[7], origin.m[11]};
        const bool posed = rob_body_posed_lower(m->body) != 0;
        frame();
        const Vec3 at = rec(kPilot).pos;  // where the movement took the robot this frame
        const RobCtrl& c = *rec(kPilot).robctrl;
        for (int k = 0; k < 2; ++k) {
            const Vec3 want = posed ? vec3_add(at, vec3_sub(feet[k], origin_at)) : at;
            EXPECT_FLOAT_EQ(c.foot_point[k].x, want.x) << "frame " << f << " foot " << k;
            EXPECT_FLOAT_EQ(c.foot_point[k].z, want.z) << "frame " << f << " foot " << k;
            EXPECT_LT(std::hypot(c.foot_point[k].x - at.x, c.foot_point[k].z - at.z), 1.5f) << "frame " << f;
        }
        if (posed) {
            apart = std::max(apart, std::hypot(feet[0].x - feet[1].x, feet[0].z - feet[1].z));
            const Vec3 off = vec3_sub(feet[0], origin_at);
            if (!first_off) first_off = off;
            swing = std::max(swing, std::hypot(off.x - first_off->x, off.y - first_off->y, off.z - first_off->z));
            EXPECT_TRUE(c.foot_supported[0] && c.foot_supported[1]) << "frame " << f;
        }
    }
    // The feet are two points, and the left one swings along the walk.
    EXPECT_GT(apart, 0.1f) << "one foot for both";
    EXPECT_GT(swing, 0.05f) << "the left foot stays where it is on the robot";
}

// A battle robot keeps its height through its motions' ends: its hips (the body's waist slot)
// over the robot's point move by no more than the motion moves them in one frame, on every
// frame of a stand that loops (its wraps included), a stand held at its end and a walk through
// its wraps; the end's root report lifts none of them.
TEST_F(PlayerRobot, TheRobotKeepsItsHeightAtMotionEndsAndWraps) {
    struct Case {
        const char* what;
        uint32_t stand;
        float stick;
    };
    const Case cases[] = {
        {"a looping stand", kLooping, 0.0f}, {"a stand held at its end", kHeld, 0.0f}, {"a looping walk", kLooping, 1.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_NO_FATAL_FAILURE(install_stand_walk_dash(k.stand));
        ASSERT_TRUE(p->enter_local(kPilot, false, 0, "PILOT"));
        const RobModel* m = rec(kPilot).robot_model;
        ASSERT_NE(m, nullptr);
        g_input[kPilot].stick[1] = k.stick;
        int posed = 0, wraps = 0;
        float last_frame = -1.0f, latest = 0.0f, last_y = 0.0f, jump = 0.0f, jump_at = 0.0f;
        for (int f = 0; f < 100; ++f) {  // past three ends of the 30-frame stand, two of the 40-frame walk
            frame();
            if (!rob_body_posed_lower(m->body)) continue;
            ++posed;
            const float at = rob_body_frame_lower(m->body);
            wraps += at < last_frame;
            last_frame = at, latest = std::max(latest, at);
            const float y = rob_body_world_matrix(m->body, 12)->m[7] - rob_body_get(m->body)->placed.m[7];
            if (posed > 1 && std::fabs(y - last_y) > jump) jump = std::fabs(y - last_y), jump_at = at;
            last_y = y;
        }
        EXPECT_GT(posed, 90);
        if (k.stand == kLooping) {
            EXPECT_GE(wraps, 2) << "the motion never wrapped";
        } else {
            EXPECT_EQ(wraps, 0);
            EXPECT_GE(latest, 29.0f) << "the stand never reached its end";
        }
        EXPECT_LT(jump, 0.05f) << "the hips jumped by " << jump << " at motion frame " << jump_at;
        g_input[kPilot].stick[1] = 0.0f;
        p->reset_all();
    }
}

// The robot's pose follows the controller's motion sequences: standing it plays the stand
// motion, dashing the dash motion of its motion set, and its legs' bones are the fade from
// the walk's last pose into the dash motion's own at that frame (a scratch body playing the
// motion data's dash; the stand pose is another).
TEST_F(PlayerRobot, ADashingRobotShowsTheDashMotion) {
    ASSERT_NO_FATAL_FAILURE(install_stand_walk_dash());
    ASSERT_TRUE(p->enter_local(kPilot, false, 0, "PILOT"));
    for (int f = 0; f < 10; ++f) frame();
    const RobModel* m = rec(kPilot).robot_model;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(uint32_t(rob_body_motion_lower(m->body)), kStand);
    g_input[kPilot].stick[1] = 1.0f;  // the stick walks
    for (int f = 0; f < 20; ++f) frame();
    EXPECT_EQ(uint32_t(rob_body_motion_lower(m->body)), kWalk);
    g_input[kPilot].on = g_input[kPilot].trigger = 1u << 1;  // and the button dashes
    // The legs' bones (hips, thighs, shins, feet, toes): the locomotion's own, which no
    // weapon hold touches. Their turns about z (the demo motions' one axis) as shown.
    std::vector<int32_t> legs;
    for (int k : {12, 13, 14, 15, 16, 17, 18, 21, 22})
        if (const int32_t b = rob_body_slot_bone(kSet, k); b >= 0) legs.push_back(b);
    ASSERT_FALSE(legs.empty());
    auto leg_turns = [&](const MotionBody* body) {
        std::vector<float> out;
        const MotionControl* c = body ? motctl_get(body->lower) : nullptr;
        for (int32_t b : legs) out.push_back(c && c->skel && b < c->skel->bone_count ? c->skel->bones[size_t(b)].rot.z : 0.0f);
        return out;
    };
    std::vector<float> shown_before;  // the walk's pose the frame before the dash
    bool dashed = false;
    for (int f = 0; f < 30 && !dashed; ++f) {
        shown_before = leg_turns(rob_body_get(m->body));
        frame();
        g_input[kPilot].trigger = 0;
        dashed = uint32_t(rob_body_motion_lower(m->body)) == kDash;
    }
    ASSERT_TRUE(dashed) << "lower motion " << rob_body_motion_lower(m->body);
    for (int f = 0; f < 8; ++f) frame();
    EXPECT_EQ(uint32_t(rob_body_motion_lower(m->body)), kDash);
    EXPECT_EQ(uint32_t(rob_body_motion_upper(m->body)), kDash);
    // The dash fades in over 12 frames from the pose shown before it: each leg bone stands
    // at the fade's weight between that pose and the dash motion's own at this frame (a
    // scratch body playing the motion data's dash without a fade), and the stand's is another.
    const float at = rob_body_frame_lower(m->body), at_upper = rob_body_frame_upper(m->body);
    const float w = rob_body_blend_weight_lower(m->body);
    EXPECT_GT(w, 0.5f);
    EXPECT_LT(w, 1.0f);
    auto turns_of = [&](uint32_t motion) {
        const int b = rob_body_create();
        EXPECT_GE(b, 0);
        rob_body_restart_lower(b, motion);
        rob_body_restart_upper(b, motion);
        rob_body_update(b, 0);
        rob_body_set_jump_lower(b, at);
        rob_body_set_jump_upper(b, at_upper);
        rob_body_set_speed(b, 0.0f);
        rob_body_update(b, 0);
        std::vector<float> out = leg_turns(rob_body_get(b));
        rob_body_free(b);
        return out;
    };
    const std::vector<float> mine = leg_turns(rob_body_get(m->body)), dash = turns_of(kDash), stand = turns_of(kStand);
    ASSERT_EQ(mine.size(), legs.size());
    ASSERT_EQ(shown_before.size(), legs.size());
    float to_dash = 0.0f, to_stand = 0.0f, moved = 0.0f;
    for (size_t k = 0; k < legs.size(); ++k) {
        const float faded = shown_before[k] + (dash[k] - shown_before[k]) * w;
        to_dash = std::max(to_dash, std::fabs(mine[k] - faded));
        to_stand = std::max(to_stand, std::fabs(mine[k] - stand[k]));
        moved = std::max(moved, std::fabs(dash[k] - shown_before[k]));
    }
    EXPECT_LT(to_dash, 1e-4f) << "the pose is not the fade into the dash motion at frame " << at << ", weight " << w;
    EXPECT_GT(moved, 0.05f) << "the walk's pose and the dash's look the same";
    EXPECT_GT(to_stand, 0.05f) << "the stand pose looks the same";
}

// The tutorial holds the pilot while its explanations show: the stick moves nothing until
// the hold is released; bots are not held.
TEST_F(PlayerRobot, TheTutorialHoldKeepsThePilotStill) {
    ASSERT_TRUE(p->enter_local(kPilot, false, 0, "PILOT"));
    ASSERT_TRUE(p->enter_local(kBot, true, 1, "BOT"));
    for (int f = 0; f < 10; ++f) frame();
    p->player_set_tutorial_hold(true);
    const Vec3 a0 = rec(kPilot).pos, b0 = rec(kBot).pos;
    g_input[kPilot].stick[1] = 1.0f;
    g_input[kBot].stick[1] = 1.0f;
    for (int f = 0; f < 60; ++f) frame();
    const Vec3 a1 = rec(kPilot).pos, b1 = rec(kBot).pos;
    EXPECT_LT(std::hypot(a1.x - a0.x, a1.z - a0.z), 1e-3f);
    EXPECT_GT(std::hypot(b1.x - b0.x, b1.z - b0.z), 1.0f);
    p->player_set_tutorial_hold(false);
    for (int f = 0; f < 60; ++f) frame();
    const Vec3 a2 = rec(kPilot).pos;
    EXPECT_GT(std::hypot(a2.x - a1.x, a2.z - a1.z), 1.0f);
}

// A remote player's robot is a replica: it runs the path its owner reports, and its
// controller (the body other robots are pushed by) stands where the record does.
TEST_F(PlayerRobot, ARemoteRobotFollowsItsReports) {
    PlayerWork& w = rec(kRemote);
    w.entry.valid = 1;
    w.entry.team = 1;
    frame();
    ASSERT_NE(w.robctrl, nullptr);
    for (int f = 0; f < 120; ++f) {
        if (f % 4 == 0) {  // a report every fourth frame, walking along x
            netform_player_reset(w.net_snapshot);
            w.net_snapshot.pos[0] = 0.1f * float(f);
            w.net_snapshot.vel[0] = 0.1f;
            w.net_snapshot.rot[1] = 0.5f;
            w.net_state = 5;
            w.flags |= pflag::SNAPSHOT;
            w.net_snapshot_used = 0;
        }
        frame();
    }
    EXPECT_NEAR(w.pos.x, 12.0f, 0.5f);
    EXPECT_NEAR(w.pos.z, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(w.robctrl->pos.x, w.pos.x);
    EXPECT_FLOAT_EQ(w.robot_model->position.x, w.pos.x);
    EXPECT_FLOAT_EQ(w.view_angles.y, 0.5f);
    EXPECT_EQ(w.state, 5);
}

// A replica that stood elsewhere when its owner's reports began (its own spawn spot, a
// few metres off) comes to the reported place, standing or walking; one far away (the
// owner's respawn) is placed on it.
TEST_F(PlayerRobot, ARemoteRobotClosesTheGapToItsReports) {
    PlayerWork& w = rec(kRemote);
    w.entry.valid = 1;
    w.entry.team = 1;
    frame();
    ASSERT_NE(w.robctrl, nullptr);
    const Vec3 start = w.pos;
    struct Case {
        const char* name;
        float dx, vx;
    } cases[] = {{"standing 3.5 m off", 3.5f, 0.0f}, {"walking 4 m off", -4.0f, 0.1f}, {"respawned 60 m off", 60.0f, 0.0f}};
    float x0 = start.x;
    for (const Case& c : cases) {
        x0 = w.pos.x + c.dx;
        for (int f = 0; f < 60; ++f) {
            netform_player_reset(w.net_snapshot);
            w.net_snapshot.pos[0] = x0 + c.vx * float(f);
            w.net_snapshot.pos[1] = start.y;
            w.net_snapshot.pos[2] = start.z;
            w.net_snapshot.vel[0] = c.vx;
            w.net_state = 5;
            w.flags |= pflag::SNAPSHOT;
            w.net_snapshot_used = 0;
            frame();
        }
        EXPECT_NEAR(w.pos.x, x0 + c.vx * 59.0f, 0.3f) << c.name << " from " << x0 - c.dx;
        EXPECT_NEAR(w.pos.z, start.z, 0.3f) << c.name;
    }
}

TEST_F(PlayerRobot, TheFireButtonSendsAShotFromTheMuzzle) {
    // The demo weapons are of class 0 (close combat); a rifle of class 1 that holds the
    // demo gun's part model shoots.
    constexpr int kRifle = 20;
    ArmsTableImage img;
    img.records.assign(ARMS_COUNT, arms_record_blank());
    img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
    for (int id : {kDemoGun, kDemoMachineGun}) img.records[size_t(id)] = get_arms_record(id, false);
    ArmsRecord& r = img.records[size_t(kRifle)];
    r = get_arms_record(kDemoGun, false);
    r.arms_class = 1;
    r.group = 88;
    arms_table_install(img);
    g_gun = kRifle;
    ASSERT_TRUE(p->enter_local(kPilot, false, 0, "PILOT"));
    for (int f = 0; f < 10; ++f) frame();
    PlayerWork& w = rec(kPilot);
    Vec3 muzzle{};
    ASSERT_TRUE(arms_unit_muzzle_pos(0, muzzle, &w.arms_unit));
    const int rounds = w.arms_unit->slots[0].rounds;
    g_input[kPilot].on = g_input[kPilot].trigger = PLAYER_BTN_FIRE;
    frame();
    g_input[kPilot].trigger = 0;
    for (int f = 0; f < 3 && g_shots.empty(); ++f) frame();
    g_input[kPilot].on = 0;
    frame();
    ASSERT_FALSE(g_shots.empty());
    const NetForm_Shot2& s = g_shots.front();
    EXPECT_EQ(s.arms, kRifle);
    EXPECT_EQ(s.shooter, uint32_t(kPilot));
    EXPECT_NEAR(s.p[0], muzzle.x, 1e-3f);
    EXPECT_NEAR(s.p[1], muzzle.y, 1e-3f);
    EXPECT_NEAR(s.p[2], muzzle.z, 1e-3f);
    EXPECT_LT(w.arms_unit->slots[0].rounds, rounds);
    // The pilot's shot tells the hints which kind of weapon was used.
    ASSERT_FALSE(g_weapon_kinds.empty());
    EXPECT_EQ(std::count(g_weapon_kinds.begin(), g_weapon_kinds.end(), 88), std::ptrdiff_t(g_weapon_kinds.size()));
}

// A bot that raises its aim (its pad's pitch rate, as the bots' aim laws give it) fires
// upwards by the look it kept, and one that lowers it fires downwards.
TEST_F(PlayerRobot, ABotsRaisedAimFiresUpwards) {
    constexpr int kRifle = 20;
    ArmsTableImage img;
    img.records.assign(ARMS_COUNT, arms_record_blank());
    img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
    for (int id : {kDemoGun, kDemoMachineGun}) img.records[size_t(id)] = get_arms_record(id, false);
    ArmsRecord& r = img.records[size_t(kRifle)];
    r = get_arms_record(kDemoGun, false);
    r.arms_class = 1;
    r.group = 88;
    arms_table_install(img);
    g_bot_gun = kRifle;
    ASSERT_TRUE(p->enter_local(kBot, true, 1, "BOT"));
    for (int f = 0; f < 10; ++f) frame();
    BotWork* b = bot_record(kBot);
    ASSERT_NE(b, nullptr);
    PadState& move = b->runner.pad[0];
    PadState& aim = b->runner.pad[1];
    float look = 0.0f;  // the bot's kept look, followed here from the same pads
    PlayerCtrlInput seen;
    for (const float rate : {0.125f, -0.125f}) {
        SCOPED_TRACE(rate);
        aim.value[1] = rate;
        for (int f = 0; f < 2 || look * rate <= 0.0f; ++f) {  // 16 degrees, past the level on the way down
            player_bot_input(move, aim, look, seen);
            frame();
        }
        aim.value[1] = 0.0f;
        g_shots.clear();
        for (int f = 0; f < 30 && g_shots.empty(); ++f) {
            move.held = move.pressed = 0x100u;  // the bot's fire button
            frame();
        }
        move.held = move.pressed = 0;
        for (int f = 0; f < 30; ++f) frame();
        ASSERT_FALSE(g_shots.empty());
        const NetForm_Shot2& s = g_shots.front();
        const float v = std::sqrt(s.v[0] * s.v[0] + s.v[1] * s.v[1] + s.v[2] * s.v[2]);
        ASSERT_GT(v, 0.0f);
        EXPECT_NEAR(std::asin(s.v[1] / v), player_bot_look_angle(look), 0.05f) << "the shot's pitch against the kept look";
        EXPECT_GT(s.v[1] * rate, 0.0f);
    }
}

// A bot's turn value is the rate its aim laws predict with: 1 turns the body 8 degrees a
// frame (right negative yaw), whatever the stick's travel would be for the pilot.
TEST_F(PlayerRobot, ABotsTurnValueTurnsTheBodyAtTheBotsRate) {
    ASSERT_TRUE(p->enter_local(kBot, true, 1, "BOT"));
    for (int f = 0; f < 10; ++f) frame();
    PlayerWork& w = rec(kBot);
    ASSERT_NE(w.robctrl, nullptr);
    BotWork* b = bot_record(kBot);
    ASSERT_NE(b, nullptr);
    const struct {
        float value;
        int frames;
    } cases[] = {{0.25f, 4}, {-0.5f, 3}, {1.0f, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const float before = w.robctrl->rot.y;
        b->runner.pad[1].value[0] = c.value;
        for (int f = 0; f < c.frames; ++f) frame();
        b->runner.pad[1].value[0] = 0.0f;
        const float turned = std::remainder(before - w.robctrl->rot.y, 6.2831853f);
        EXPECT_NEAR(turned * 57.29578f, c.value * 8.0f * float(c.frames), 0.05f);
    }
}

// A blade in hand (the demo set's, on the program's own motion data): the fire button plays
// the strike, and the strike's hit window sends the blade's damage, as the arms table
// gives it, to the robot it reaches; a robot out of reach or behind is not hit.
TEST_F(PlayerRobot, AStrikeSendsTheBladesDamageToTheRobotItReaches) {
    constexpr int kBlade = 33;
    constexpr uint32_t kStrike = 11;  // the demo sequences' strike
    use_demo_motions();
    ASSERT_EQ(get_arms_record(kBlade, false).family, 52) << "the demo set's blade";
    const struct {
        const char* name;
        Vec3 target;  // the pilot stands at the origin facing -z
        bool hit;
    } kCases[] = {{"3 m ahead", {0, 0, -3}, true}, {"12 m ahead", {0, 0, -12}, false}, {"3 m behind", {0, 0, 3}, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        p->reset_all();
        g_hits.clear();
        g_gun = kBlade;
        ASSERT_TRUE(p->enter_local(kPilot, false, 0, "PILOT"));
        ASSERT_TRUE(p->enter_local(kBot, true, 1, "BOT"));
        for (int f = 0; f < 10; ++f) frame();
        const Vec3 rot{0, 0, 0};
        Vec3 at = c.target;
        ASSERT_TRUE(rec(kBot).robctrl);
        robctrl_place(&rec(kBot).robctrl, &at, &rot, nullptr);
        rec(kBot).pos = rec(kBot).prev_pos = at;
        int struck = -1;
        for (int f = 0; f < 60; ++f) {
            g_input[kPilot].on = PLAYER_BTN_FIRE;
            g_input[kPilot].trigger = f == 0 ? PLAYER_BTN_FIRE : 0;
            frame();
            if (struck < 0 && rec(kPilot).robctrl->motion.upper_seq == kStrike) struck = f;
        }
        g_input[kPilot] = PlayerCtrlInput{};
        EXPECT_GE(struck, 0) << "the fire button never played the strike";
        if (!c.hit) {
            EXPECT_TRUE(g_hits.empty());
            continue;
        }
        ASSERT_FALSE(g_hits.empty()) << "the strike reached no robot";
        const NetForm_ShotHit2& h = g_hits.front();
        EXPECT_EQ(h.arms, kBlade);
        EXPECT_EQ(h.target, uint32_t(kBot));
        EXPECT_FLOAT_EQ(h.damage, arms_calc_damage(0, get_arms_record(kBlade, false), kPilot, kBot));
        EXPECT_GT(h.damage, 0.0f);
        EXPECT_EQ(g_hits.size(), 1u) << "one strike hits a robot once";
    }
    p->reset_all();
    motion_data_release();
}

// A bot's repair gun fires at the robot in its own line of sight (not this screen's sight),
// and its hit gives a team-mate life back by the gun's rate (the hit's value, counted in the
// gun's damage units, times the rate, a team-mate's share 1.2): 60 frames a shot over 20
// units is 3, times 0.5 and 60 frames a second. An enemy in its sight takes a hit form too,
// which mends nothing. The battle report counts the shot as a use of the gun and a mend as
// its hit.
TEST_F(PlayerRobot, ARepairGunMendsATeamMateInTheBotsSight) {
    constexpr int kRepairGun = 628;
    const ArmsRecord& gun = get_arms_record(kRepairGun, false);
    ASSERT_EQ(gun.family, 79);
    ASSERT_EQ(gun.group, 107);
    const struct {
        const char* name;
        int pilot_team;
        float mended;  // the life the pilot gets back
    } kCases[] = {{"a team-mate", 1, 60.0f * 3 * 0.5f * 1.2f}, {"an enemy", 0, 0.0f}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        p->reset_all();
        g_hits.clear();
        brep_reset();
        g_bot_gun = kRepairGun;
        ASSERT_TRUE(p->enter_local(kPilot, false, c.pilot_team, "PILOT"));
        ASSERT_TRUE(p->enter_local(kBot, true, 1, "BOT"));
        for (int f = 0; f < 10; ++f) frame();
        // The pilot 5 m ahead of the bot (both face -z), worn to half its life.
        const Vec3 rot{0, 0, 0};
        Vec3 at{0, 0, -5};
        robctrl_place(&rec(kPilot).robctrl, &at, &rot, nullptr);
        rec(kPilot).pos = rec(kPilot).prev_pos = at;
        Vec3 bot_at{0, 0, 0};
        robctrl_place(&rec(kBot).robctrl, &bot_at, &rot, nullptr);
        rec(kBot).pos = rec(kBot).prev_pos = bot_at;
        for (int f = 0; f < 5; ++f) frame();
        BotWork* b = bot_record(kBot);
        ASSERT_NE(b, nullptr);
        PadState& move = b->runner.pad[0];
        for (int f = 0; f < 30 && g_hits.empty(); ++f) {
            move.held = 0x100u;
            move.pressed = f == 0 ? 0x100u : 0u;  // the bot's fire button, pressed once
            frame();
        }
        move.held = move.pressed = 0;
        ASSERT_EQ(g_hits.size(), 1u) << "one press, one repair shot";
        ASSERT_NE(brep_robot(kBot), nullptr);
        EXPECT_EQ(brep_robot(kBot)->families, (std::map<int, int>{{gun.family, 1}})) << "the battle report counts the shot";
        NetForm_ShotHit2 h = g_hits.front();
        EXPECT_EQ(h.arms, kRepairGun);
        EXPECT_EQ(h.target, uint32_t(kPilot));
        if (c.pilot_team == 1) {
            EXPECT_FLOAT_EQ(h.damage, 60.0f) << "a team-mate's hit carries the frames per shot";
        }
        rec(kPilot).life = 500.0f;
        h.pid = kBot;
        p->apply_net_form_shot_hit2(h);
        EXPECT_FLOAT_EQ(rec(kPilot).life, 500.0f + c.mended);
        EXPECT_EQ(player_last_mend(kPilot).count, c.mended > 0 ? 1 : 0);
        EXPECT_EQ(brep_robot(kBot)->family_hits.count(gun.family), c.mended > 0 ? 1u : 0u) << "a mend is the gun's hit";
        if (c.mended > 0) {
            EXPECT_EQ(player_last_mend(kPilot).by, kBot);
        }
    }
}

// A downed robot stands up after 3 seconds' worth of another robot's repair: each hit of the
// demo repair gun stands for the 60 frames between its shots, so a team-mate's third hit
// revives it with half its life, and the battle report names the reviver. Its own held
// repair gun, whose field mends its holder every frame, never revives it: it stays down
// until its restart.
TEST_F(PlayerRobot, ADownedRobotIsRevivedByATeamMatesRepairGunNotByItsOwn) {
    constexpr int kRepairGun = 628;
    g_gun = g_bot_gun = kRepairGun;
    ASSERT_TRUE(p->enter_local(kPilot, false, 1, "PILOT"));
    ASSERT_TRUE(p->enter_local(kBot, true, 1, "BOT"));
    for (int f = 0; f < 10; ++f) frame();
    brep_reset();
    rec(kPilot).life = 500.0f;
    frame();
    ASSERT_GT(rec(kPilot).life, 500.0f) << "the held repair gun's field mends its holder";
    p->player_apply_damage(kPilot, 1.0e6f, 0.0f, 0.0f, DamageRecord{}, rec(kPilot).pos, 0);
    ASSERT_TRUE(p->is_player_down(kPilot));
    for (int f = 0; f < kPlayerRestartFrames - 10; ++f) frame();
    EXPECT_TRUE(p->is_player_down(kPilot)) << "its own held repair gun revived it";
    NetForm_ShotHit2 h;
    h.pid = int8_t(kBot);
    h.shooter = uint32_t(kBot);
    h.target = uint32_t(kPilot);
    h.arms = kRepairGun;
    h.damage = 60.0f;  // a team-mate's repair hit carries the gun's frames per shot
    for (int n = 1; n <= 3; ++n) {
        p->apply_net_form_shot_hit2(h);
        EXPECT_EQ(p->is_player_down(kPilot), n < 3) << "after hit " << n;
    }
    EXPECT_FLOAT_EQ(rec(kPilot).life, rec(kPilot).life_max * 0.5f);
    EXPECT_EQ(player_last_mend(kPilot).by, kBot);
    ASSERT_TRUE(brep_robot(kPilot) && brep_robot(kBot));
    EXPECT_EQ(brep_robot(kPilot)->revives, 1);
    EXPECT_EQ(brep_robot(kPilot)->revived_mates, 0);
    EXPECT_EQ(brep_robot(kBot)->revived_mates, 1);
}

// A robot firing while it walks holds its weapon on the aim (romtool's demo motions and
// sequences): the shot plays the aim motion on the upper body alone, so the legs keep their
// stride while the weapon's hand stays still; unarmed by the trigger the arms swing with the
// stride. The upper body turns toward the aim: looking down tilts the chest down by the
// look's pitch.
TEST_F(PlayerRobot, FiringWhileWalkingTheUpperBodyHoldsTheAim) {
    constexpr int kRifle = 21;             // the demo set's rifle: it fires rounds
    constexpr uint32_t kShot = 13;         // the demo sequences' shot
    constexpr int kSet = 2;                // the motions of the sequences robots play
    constexpr int kHand = 27, kThigh = 13, kChest = 2;  // BUKI_R, MOMO_L, MUNE_A
    use_demo_motions();
    ASSERT_EQ(get_arms_record(kRifle, false).arms_class, 1);
    g_gun = kRifle;
    // The largest change of a slot's turn (its rotation elements) over the frames seen.
    auto turn_spread = [](const std::vector<Mat4>& seen) {
        float d = 0.0f;
        for (const Mat4& m : seen)
            for (int e : {0, 1, 2, 4, 5, 6, 8, 9, 10}) d = std::max(d, std::fabs(m.m[e] - seen.front().m[e]));
        return d;
    };
    // The chest's front (-z of its world matrix): its pitch, up positive.
    auto front_pitch = [](const Mat4& m) {
        const Vec3 f{-m.m[2], -m.m[6], -m.m[10]};
        return std::atan2(f.y, std::hypot(f.x, f.z));
    };
    const struct {
        const char* name;
        bool fire;
        float look;  // the aim stick's y: positive looks down, 0.5 rad at full travel
        bool holds;  // the weapon's hand keeps its turn
    } kCases[] = {{"walking", false, 0.0f, false}, {"walking and firing", true, 0.0f, true},
                  {"walking and firing, looking down", true, 1.0f, true}};
    float level_chest = 0.0f;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        p->reset_all();
        ASSERT_TRUE(p->enter_local(kPilot, false, 0, "PILOT"));
        for (int f = 0; f < 10; ++f) frame();
        const RobModel* m = rec(kPilot).robot_model;
        ASSERT_NE(m, nullptr);
        const MotionBody* body = rob_body_get(m->body);
        ASSERT_NE(body, nullptr);
        g_input[kPilot].stick[1] = 1.0f;  // the stick walks
        g_input[kPilot].stick[3] = c.look;
        for (int f = 0; f < 30; ++f) frame();
        std::vector<Mat4> hand, thigh;
        int shot_frames = 0;
        for (int f = 0; f < 40; ++f) {
            // The demo rifle fires a round a press: pressed every fourth frame, as the bots do.
            g_input[kPilot].on = c.fire && f % 4 < 2 ? PLAYER_BTN_FIRE : 0;
            g_input[kPilot].trigger = c.fire && f % 4 == 0 ? PLAYER_BTN_FIRE : 0;
            frame();
            EXPECT_EQ(uint32_t(rob_body_motion_lower(m->body)), uint32_t(kSet << 16 | 1)) << "the legs walk, frame " << f;
            if (f < 10) continue;  // the aim settles
            const bool shot = rec(kPilot).robctrl->motion.upper_seq == kShot;
            shot_frames += shot ? 1 : 0;
            if (shot == c.holds) hand.push_back(body->slot[kHand]);
            thigh.push_back(body->slot[kThigh]);
        }
        g_input[kPilot] = PlayerCtrlInput{};
        EXPECT_GT(turn_spread(thigh), 0.1f) << "the legs do not stride";
        if (c.holds) {
            // Each shot outside the aim starts it again; it ends the aim's length after the shot
            // that started it, so a frame may show the stride between two shots.
            EXPECT_GE(shot_frames, 27) << "the shot left the upper body";
            EXPECT_EQ(uint32_t(rob_body_motion_upper(m->body)), uint32_t(kSet << 16 | 5)) << "not the aim motion";
            EXPECT_LT(turn_spread(hand), 1e-3f) << "the weapon's hand swings while firing";
        } else {
            EXPECT_EQ(shot_frames, 0);
            EXPECT_GT(turn_spread(hand), 0.1f) << "the arms do not swing with the stride";
        }
        const float chest = front_pitch(*rob_model_bone_matrix(m, kChest));
        if (c.look == 0.0f) {
            level_chest = chest;
        } else {
            EXPECT_NEAR(chest - level_chest, -0.5f * c.look, 0.05f) << "the chest does not follow the look";
        }
    }
    p->reset_all();
    motion_data_release();
}

namespace {
// romtool's demo pieces in the scene-object pool, the catalogue's rows taking them by name as
// at start-up; the rows and the dictionary are given back after.
struct DemoPieces {
    std::vector<std::array<OsoObjectId, 6>> rows;
    bool dict = false;
    bool load(const std::string& dir) {
        for (const char* to : {"/opt/rom/oso/", "/rom/oso/"}) {
            std::filesystem::create_directories(dir + to);
            for (const auto& e : std::filesystem::directory_iterator(test_binary_dir() + "/rom/oso"))
                std::filesystem::copy_file(e.path(), dir + to + e.path().filename().string(),
                                           std::filesystem::copy_options::overwrite_existing);
        }
        oso_task_create(2);
        for (int f = 0; f < 600 && !oso_pool_ready(); ++f) run_tasks();
        if (!oso_pool_ready()) return false;
        rows.resize(PROPS_ROWS);
        for (int r = 0; r < PROPS_ROWS; ++r) std::copy_n(rob_props_row(r)->objects, 6, rows[size_t(r)].begin());
        dict = oso_dict_load();
        return dict && rob_props_resolve_objects() > 0;
    }
    ~DemoPieces() {
        for (size_t r = 0; r < rows.size(); ++r) rob_props_set_objects(int(r), rows[r].data());
        if (dict) oso_dict_free();
    }
};
}  // namespace

// The demo robot holds its weapon as the part actions place it, on romtool's demo motions and
// pieces: the held rifle's root on the right hand's weapon slot, its muzzle ahead of the hand
// and its forward axis along the look, standing, firing level, firing looking down and firing
// after a turn. Before, the demo robot was drawn facing +z, the body's back, so every robot
// held its weapon (and looked) behind itself.
TEST_F(PlayerRobot, TheHeldWeaponPointsAlongTheLook) {
    constexpr int kRifle = 21;  // the demo rifle: its piece is 1.2 m long
    constexpr int kHand = 27;   // BUKI_R
    constexpr float kLength = 1.2f;
    use_demo_motions();
    DemoPieces pieces;
    ASSERT_TRUE(pieces.load(dir));
    g_gun = kRifle;
    const struct {
        const char* name;
        bool fire;
        float look, turn;  // the aim stick's y (positive looks down) and x, held before
    } kCases[] = {{"standing", false, 0.0f, 0.0f},
                  {"firing", true, 0.0f, 0.0f},
                  {"firing, looking down", true, 1.0f, 0.0f},
                  {"firing after a turn", true, 0.0f, 1.0f}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        p->reset_all();
        ASSERT_TRUE(p->enter_local(kPilot, false, 0, "PILOT"));
        for (int f = 0; f < 10; ++f) frame();
        g_input[kPilot].stick[2] = c.turn;
        g_input[kPilot].stick[3] = c.look;
        for (int f = 0; f < 30; ++f) frame();
        g_input[kPilot].stick[2] = 0.0f;
        for (int f = 0; f < 20; ++f) {
            g_input[kPilot].on = c.fire && f % 4 < 2 ? PLAYER_BTN_FIRE : 0;
            g_input[kPilot].trigger = c.fire && f % 4 == 0 ? PLAYER_BTN_FIRE : 0;
            frame();
        }
        const PlayerWork& w = rec(kPilot);
        ASSERT_NE(w.arms_unit, nullptr);
        const RobActHandle gun = w.arms_unit->slots[0].model;
        ASSERT_NE(rob_act_get_instance(gun), 0u) << "the demo rifle's piece is not there";
        EXPECT_TRUE(rob_act_is_held(gun));
        if (c.turn != 0.0f) {
            EXPECT_GT(std::fabs(w.view_angles.y), 0.3f) << "the robot did not turn";
        }
        const float pitch = w.view_angles.x, yaw = w.view_angles.y;
        const Vec3 look{-std::sin(yaw) * std::cos(pitch), -std::sin(pitch), -std::cos(yaw) * std::cos(pitch)};
        const Mat4* hand = rob_model_bone_matrix(w.robot_model, kHand);
        ASSERT_NE(hand, nullptr);
        Mat4 root{}, muzzle{};
        ASSERT_TRUE(rob_act_get_base_matrix(&root, gun));
        ASSERT_TRUE(rob_act_get_muzzle_matrix(gun, 0, &muzzle));
        const Vec3 at_hand{hand->m[3], hand->m[7], hand->m[11]};
        const Vec3 grip{root.m[3], root.m[7], root.m[11]};
        const Vec3 tip{muzzle.m[3], muzzle.m[7], muzzle.m[11]};
        EXPECT_LT(std::sqrt(vec3_dot(vec3_sub(grip, at_hand), vec3_sub(grip, at_hand))), 0.05f) << "the grip is off the hand";
        // The muzzle's forward axis (its z, which the shots and muzzle effects take).
        Vec3 fwd{muzzle.m[2], muzzle.m[6], muzzle.m[10]};
        fwd = vec3_scale(fwd, 1.0f / std::sqrt(vec3_dot(fwd, fwd)));
        const Vec3 reach = vec3_sub(tip, at_hand);
        if (c.fire) {
            // The aim holds the arm still and turns the upper body to the look.
            EXPECT_GT(vec3_dot(fwd, look), std::cos(0.1f)) << "the rifle does not point along the look";
            EXPECT_GT(vec3_dot(reach, look), 0.9f * kLength) << "the muzzle is not ahead of the hand";
        } else {
            // Standing, the arm hangs a little forward: the rifle points ahead, level within 30 degrees.
            EXPECT_GT(vec3_dot(fwd, look), std::cos(0.5f)) << "the rifle does not point ahead";
            EXPECT_GT(vec3_dot(reach, look), 0.8f * kLength) << "the muzzle is not ahead of the hand";
        }
        g_input[kPilot] = PlayerCtrlInput{};
    }
    p->reset_all();
    motion_data_release();
}

// Each stowed weapon of the demo set stands in a place of its own, on romtool's pieces: the
// rifle on the right shoulder's mount, the machine gun on the left one, the sword behind the
// back; the grenade, taken up, sits in the hand. Before, the three stowed pieces hung
// together at the right shoulder, the sword's blade down through the chest.
TEST_F(PlayerRobot, EachStowedWeaponTakesAPlaceOfItsOwn) {
    constexpr int kGrenade = 46, kRifle = 21, kSword = 33, kMachineGun = 40;
    use_demo_motions();
    DemoPieces pieces;
    ASSERT_TRUE(pieces.load(dir));
    ASSERT_TRUE(p->enter_local(kPilot, false, 0, "PILOT"));
    PlayerWork& w = rec(kPilot);
    ArmsLoadout lo;
    lo.count = 4;
    lo.arms[0] = kGrenade, lo.arms[1] = kRifle, lo.arms[2] = kSword, lo.arms[3] = kMachineGun;
    ASSERT_TRUE(arms_unit_setup_loadout(&w.arms_unit, lo, false));
    ASSERT_TRUE(arms_unit_reset_part_models(w.robot_model, &w.arms_unit));
    for (int f = 0; f < 30; ++f) frame();
    auto piece = [&](int slot, int node) {
        Mat4 m{};
        EXPECT_TRUE(rob_act_indexed_node_query(arms_unit_slot_model(slot, *w.arms_unit), 0, node, &m)) << slot;
        return Vec3{m.m[3], m.m[7], m.m[11]};
    };
    auto bone = [&](int slot) {
        const Mat4* m = rob_model_bone_matrix(w.robot_model, slot);
        EXPECT_NE(m, nullptr) << slot;
        return m ? Vec3{m->m[3], m->m[7], m->m[11]} : Vec3{};
    };
    auto dist = [](const Vec3& a, const Vec3& b) { return std::sqrt(vec3_dot(vec3_sub(a, b), vec3_sub(a, b))); };
    for (int s = 0; s < 4; ++s) ASSERT_NE(rob_act_get_instance(arms_unit_slot_model(s, *w.arms_unit)), 0u) << s;
    EXPECT_TRUE(rob_act_is_held(arms_unit_slot_model(0, *w.arms_unit)));
    EXPECT_LT(dist(piece(0, 12), bone(27)), 0.05f) << "the grenade is not in the right hand";
    const Vec3 rifle = piece(1, 12), machine_gun = piece(3, 12);
    EXPECT_LT(dist(rifle, bone(26)), 0.6f) << "the rifle is off the right shoulder's mount";
    EXPECT_LT(dist(machine_gun, bone(25)), 0.6f) << "the machine gun is off the left shoulder's mount";
    // Behind the chest: along the robot's facing (yaw 0 faces -z).
    const float yaw = w.view_angles.y;
    const Vec3 ahead{-std::sin(yaw), 0.0f, -std::cos(yaw)};
    const Vec3 chest = bone(2);
    for (int node : {12, 16})  // the sword's grip and its blade's tip
        EXPECT_LT(vec3_dot(vec3_sub(piece(2, node), chest), ahead), -0.5f) << "the sword's node " << node << " is not behind the back";
    const Vec3 at[3] = {rifle, piece(2, 15), machine_gun};
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b) EXPECT_GT(dist(at[a], at[b]), 0.8f) << "stowed pieces " << a << " and " << b << " share a place";
    p->reset_all();
    motion_data_release();
}

// A blast hurts a robot it reaches once, by the wave's damage times its strength there;
// a wave of the robot's own side (its own here) or one that does not reach it hurts nothing.
// Before, no robot ever took a shock wave's damage: thrown arms and explosions hurt nobody.
TEST_F(PlayerRobot, ABlastHurtsARobotItReachesOnce) {
    constexpr int kThrown = 46;  // the demo set's thrown arms: blast radius 6
    shockwave_task_open();
    const struct {
        const char* name;
        int owner;
        float off;  // the blast's centre from the bot's feet, metres along x
        bool hurt;
    } kCases[] = {{"the other side's blast 2 m off", kPilot, 2.0f, true},
                  {"its own blast", kBot, 2.0f, false},
                  {"the other side's blast 12 m off", kPilot, 12.0f, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        p->reset_all();
        ASSERT_TRUE(p->enter_local(kPilot, false, 0, "PILOT"));
        ASSERT_TRUE(p->enter_local(kBot, true, 1, "BOT"));
        for (int f = 0; f < 10; ++f) frame();
        const float before = rec(kBot).life;
        ASSERT_GT(before, 0.0f);
        const Vec3 at = rec(kBot).pos;
        const float centre[3] = {at.x + c.off, at.y + 0.5f, at.z};
        const int32_t attack[10] = {c.owner, 1, kThrown, 0, 0, 0, -1, 0, 0, 0};
        ASSERT_NE(shockwave_spawn(centre, attack, 6.0f, 900, 0, 1.0f, 1.0f), nullptr);
        for (int f = 0; f < 30; ++f) frame();  // the wave grows, stays and goes
        if (!c.hurt) {
            EXPECT_FLOAT_EQ(rec(kBot).life, before);
            continue;
        }
        const float took = before - rec(kBot).life;
        EXPECT_GT(took, 0.0f);
        EXPECT_LT(took, 900.0f) << "the full damage is the centre's alone";
        EXPECT_EQ(rec(kBot).last_damage.words[0], kPilot);
        EXPECT_EQ(rec(kBot).last_damage.words[1], kThrown);
        EXPECT_FLOAT_EQ(rec(kPilot).life, rec(kPilot).life_max) << "the pilot stood beyond the blast";
    }
    p->reset_all();
}

// The stage's gas vents wear a robot that stands in one while it vents: a share of its life
// on the first frame inside, then the vent's rate a second; a rocket's venting sphere downs
// it at once, and a safe vent does nothing. Before, no robot ever took gas damage.
TEST_F(PlayerRobot, VentingGasWearsTheRobotStandingInIt) {
    // The stage's vent and a carrier object the vent's attachment sits on.
    OsoWriteNode root;
    root.name = "BASE";
    OsoWriteDesc carrier, vent;
    carrier.name = "OSOCARRIER";
    carrier.entries.push_back({0, {root}, {"default0"}, {}});
    vent.name = "OSOGAS01";
    root.name = "VENT";
    vent.entries.push_back({0, {root}, {"safe01", "alert01"}, {}});
    const std::vector<uint8_t> img = oso_file_write({carrier, vent});
    ASSERT_TRUE(oso_install_file(2, img.data(), img.size()));
    const char* code = oso_stage_file_code(scn_current_stage());
    std::string gas = std::string("oso") + (code ? code : "") + "_gas01";
    for (char& c : gas) c = char(std::tolower(static_cast<unsigned char>(c)));
    write_bytes("rom/oso/osodb.bin", dbhd_write_hashed({{"osocarrier", int32_t(2u << 20)}, {gas, int32_t(2u << 20 | 1u << 8)}}, 2));
    oso_dict_free();
    ASSERT_TRUE(oso_dict_load());
    oso_pool_init();
    const struct {
        const char* name;
        int variant;
        int state;    // set from outside for variants 3 and 4 (the rocket's)
        float first;  // the share of life lost on the first frame inside, and on each after it
        float then;
        bool down;
    } kCases[] = {{"an always venting vent", 2, -1, 0.1f, 0.1f / 60, false},
                  {"the rocket's venting sphere", 3, 2, 3.0f, 0, true},
                  {"the rocket's safe sphere", 3, 0, 0, 0, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        p->reset_all();
        ASSERT_TRUE(p->enter_local(kPilot, false, 0, "PILOT"));
        for (int f = 0; f < 10; ++f) frame();
        const Vec3 at = rec(kPilot).pos;
        const Vec3 none{0, 0, 0};
        OsoHandle base = oso_create(oso_object_id_by_name("osocarrier"), &at, &none);
        ASSERT_NE(base, 0u);
        scnev_init_all();
        ScnevPlacement place;
        place.kind = 8;
        place.variant = c.variant;
        place.instance = base;
        ASSERT_TRUE(scnev_add_unit(place));
        if (c.state >= 0) scnev_gas_set_by_variant(c.variant, c.state, at);
        const float max = rec(kPilot).life_max;
        float before = rec(kPilot).life;
        for (int f = 0; f < 3; ++f) {
            scnev_update_all();
            frame();
            const float took = before - std::max(rec(kPilot).life, 0.0f);
            if (c.down) {
                EXPECT_TRUE(is_player_down(kPilot));
                EXPECT_FLOAT_EQ(rec(kPilot).life, 0.0f);
                break;
            }
            EXPECT_NEAR(took, (f == 0 ? c.first : c.then) * max, max * 1e-5f) << "frame " << f;
            before = rec(kPilot).life;
        }
        if (c.first > 0) {
            EXPECT_EQ(rec(kPilot).last_damage.words[0], -1) << "no one dealt it";
        }
        scnev_exit_all();
        oso_destroy(&base);
    }
    p->reset_all();
    oso_pool_exit();
    oso_dict_free();
}

// Lifts: the demo lift's platform (its collision part from data/fld/osocmn.txt, on the
// moving floor's STEP_1) under a robot hangs the robot on it: the hanging state and the
// lift's key, which the bots read as riding it. As in the demo stage the platform rests
// level with the ground, rises, stands at the top and comes down again on the scene clock,
// and it carries the robot all the way, standing (before, nothing hung a robot on a lift,
// and the demo lift's platform had no body to stand on); walked off onto the ground, the
// robot hangs no more.
TEST_F(PlayerRobot, ARobotOnALiftsPlatformHangsOnItAndRidesIt) {
    int slot = -1;
    for (int k = 1; k < FLDCOL_SLOTS && slot < 0; ++k)
        if (const char* n = fldcol_slot_file_name(k); n && std::string(n) == "rom/fld/fld_osocmn.bin") slot = k;
    ASSERT_GT(slot, 0);
    {
        std::ifstream in(test_source_dir() + "/data/fld/osocmn.txt");
        std::ostringstream text;
        text << in.rdbuf();
        std::vector<FldWriteMesh> meshes;
        std::string err;
        ASSERT_TRUE(fldcol_parse_text(text.str(), meshes, err)) << err;
        fldcol_shutdown();  // the field collision reads the names of its meshes when it starts
        write_slot("osocmn", meshes, slot);
        fldcol_init();
        demo_body(0);
        ASSERT_EQ(fldcol_slot_load(slot), 1);
    }
    // The floor: STEP_1 rests at the ground's level for 2 s, rises 6 m by 4 s, stands there
    // to 6 s and comes down by 8 s; the platform's shape names the demo lift's part.
    OsoWriteNode step;
    step.name = "STEP_1";
    step.channels.push_back({1, 0, {{0, 0, 0, 0}, {2, 0, 0, 0}, {4, 6, 0, 0}, {6, 6, 0, 0}, {8, 0, 0, 0}}});
    OsoWriteShape platform;
    platform.kind = 4;
    platform.model_flags = 1;
    platform.model = "osocmn_elev_a_step";
    step.shapes.push_back(platform);
    OsoWriteNode base;
    base.name = "BASE";
    base.children.push_back(step);
    OsoWriteDesc floor;
    floor.name = "OSOCMN_ELEV_A";
    floor.entries.push_back({0, {base}, {"default0"}, {{1, 0, 10}}});
    const std::vector<uint8_t> img = oso_file_write({floor});
    ASSERT_TRUE(oso_install_file(2, img.data(), img.size()));
    write_bytes("rom/oso/osodb.bin", dbhd_write_hashed({{"osocmn_elev_a", int32_t(2u << 20)}}, 2));
    oso_dict_free();
    ASSERT_TRUE(oso_dict_load());
    oso_pool_init();
    uint32_t ms = 0;
    auto tick = [&] {
        ms += 1000 / 60 + (ms % 3 == 0 ? 1 : 0);
        scn_timer_set(ms, 0, 0);
        frame();
    };
    ASSERT_TRUE(p->enter_local(kPilot, false, 0, "PILOT"));
    for (int f = 0; f < 10; ++f) tick();
    EXPECT_EQ(player_lift_at(kPilot), -1) << "no lift yet";
    // The lift where the robot stands.
    const Vec3 lift = rec(kPilot).pos;
    std::vector<uint8_t> rec5(48, 0);
    const int32_t kind = 5, link = 3;
    std::memcpy(rec5.data(), &kind, 4);
    std::memcpy(rec5.data() + 4, &lift.x, 4);
    std::memcpy(rec5.data() + 12, &lift.z, 4);
    std::memcpy(rec5.data() + 40, &link, 4);
    std::vector<LayoutWStage> stages(2);
    stages[1].lists[3] = {rec5};
    const std::vector<uint8_t> layout = layout_write(stages);
    ASSERT_TRUE(layout_file_set(layout.data(), layout.size()));
    scn_table_set({ScnRow(), ScnRow()});
    game_flow().stage_id = 1;
    ASSERT_NE(stgobj_task_create(), nullptr);
    ASSERT_NE(stgobj_floor_task_create(), nullptr);
    tick();
    ASSERT_EQ(stgobj_object_count(), 1);
    const int32_t key = stgobj_work()->objects[0].owner_key;
    while (ms < 2300) tick();
    ASSERT_EQ(rec(kPilot).state, 12) << "not hanging on the rising lift at y " << rec(kPilot).pos.y;
    EXPECT_EQ(rec(kPilot).lift_id, key);
    EXPECT_EQ(player_lift_at(kPilot), key);
    // Up to the top, a stand there and down again: the robot stays on the platform's top.
    float top = 0, worst = 0;
    while (ms < 7900) {
        tick();
        Vec3 at{};
        ASSERT_TRUE(stgobj_lift_platform(key, &at));
        ASSERT_EQ(rec(kPilot).state, 12) << "at " << ms << " ms, y " << rec(kPilot).pos.y;
        worst = std::max(worst, std::fabs(rec(kPilot).pos.y - at.y));
        top = std::max(top, rec(kPilot).pos.y);
        EXPECT_TRUE(rec(kPilot).robctrl->on_ground) << "at " << ms << " ms";
    }
    EXPECT_NEAR(top, 6.0f, 0.1f) << "carried to the top";
    EXPECT_LT(worst, 0.15f) << "the robot's height off the platform's";
    EXPECT_LT(rec(kPilot).pos.y, 0.2f) << "and down again";
    EXPECT_NEAR(rec(kPilot).pos.x, lift.x, 0.3f);
    EXPECT_NEAR(rec(kPilot).pos.z, lift.z, 0.3f);
    // Walked away onto the ground: the hang ends, and the next rise leaves the robot there.
    g_input[kPilot].stick[1] = 1.0f;
    for (int f = 0; f < 240; ++f) tick();
    g_input[kPilot].stick[1] = 0.0f;
    while (ms < 13000) tick();
    EXPECT_EQ(rec(kPilot).state, 5);
    EXPECT_EQ(rec(kPilot).lift_id, -1);
    EXPECT_EQ(player_lift_at(kPilot), -1);
    EXPECT_NEAR(rec(kPilot).pos.y, 0.0f, 0.05f) << "on the ground";
    EXPECT_GT(std::hypot(rec(kPilot).pos.x - lift.x, rec(kPilot).pos.z - lift.z), 3.0f);
    p->reset_all();
    close_all_tasks();
    game_flow().stage_id = 0;
    scn_table_free();
    layout_file_free();
    oso_pool_exit();
    oso_dict_free();
}

// The demo set's thrown arms are a designated strike: held, the fire button spends no
// round (before, as a hip-fired gun it spent its rounds and the strike then waited at its
// firing state for a round for ever), and the ground under a strike point is found from
// 100 m above it (before, the 9999 m ray was refused and every shell fell 100 m under the
// thrower).
TEST_F(PlayerRobot, TheThrownArmsSpendNoRoundOnTheTriggerAndFindTheGround) {
    constexpr int kThrown = 46;
    ASSERT_EQ(get_arms_record(kThrown, false).group, 28);
    g_gun = kThrown;
    ASSERT_TRUE(p->enter_local(kPilot, false, 0, "PILOT"));
    for (int f = 0; f < 10; ++f) frame();
    ASSERT_TRUE(arms_unit_is_live(rec(kPilot).arms_unit));
    const ArmsSlot* s = rec(kPilot).arms_unit->current;
    ASSERT_TRUE(s && s->arms_id == kThrown);
    const int rounds = s->rounds;
    for (int f = 0; f < 120; ++f) {
        g_input[kPilot].on = PLAYER_BTN_FIRE;
        g_input[kPilot].trigger = f % 20 == 0 ? PLAYER_BTN_FIRE : 0;
        frame();
    }
    g_input[kPilot] = PlayerCtrlInput{};
    EXPECT_EQ(rec(kPilot).arms_unit->current->rounds, rounds);
    // Without a designated point (this test's pilot has no HUD designation) no shell leaves.
    EXPECT_TRUE(std::none_of(g_shots.begin(), g_shots.end(), [](const NetForm_Shot2& f) { return f.type == 0; }))
        << "the trigger fired the thrown arms as a gun";
    float y = -1;
    ASSERT_TRUE(arms_ground_below({3, 5, 3}, y));
    EXPECT_NEAR(y, 0.0f, 1e-3f);
    p->reset_all();
}

// A weapon change asked of a robot (the bots' choice) reaches its controller: with a
// switch sequence in the motion data the controller starts the switch action (4) towards
// the asked slot. Before, the player code dropped the request. A slot outside 0..3 and an
// unknown player change nothing.
TEST_F(PlayerRobot, AWeaponChangeReachesTheController) {
    {
        // The walk sequences and a one-shot switch (sequence 11, action 4) from each of them.
        SeqmotDesc d;
        SeqmotEntryDesc stand;
        stand.flags = SEQF_LOWER_LOOP0 | SEQF_UPPER_LOOP0;
        for (int k = 0; k < 3; ++k) stand.upper_motion[k] = stand.lower_motion[k] = k == 0 ? 10u : SEQ_NO_MOTION;
        SeqmotEntryDesc sw = stand;
        sw.flags = 0;
        for (auto& row : d.rows) {
            row.assign(SEQ_COUNT, stand);
            row[11] = sw;
        }
        d.info[1] = {0, 0, 0, 0};
        d.info[3] = {0, 1, 0, 0};
        d.info[11] = {0, 0, 0, 4};
        for (int cur : {0, 1, 3, 11}) {
            d.transitions.push_back({cur, 0, 0, 0, 1});
            d.transitions.push_back({cur, 0, 0, 1, 3});
            d.transitions.push_back({cur, 4, 0, 0, 11});
            d.transitions.push_back({cur, 4, 0, 1, 11});
        }
        const std::vector<uint8_t> file = seqmot_write(d);
        SeqmotData data;
        std::string why;
        ASSERT_TRUE(seqmot_parse(file.data(), file.size(), data, why)) << why;
        seqmot_install(std::move(data));
    }
    ASSERT_TRUE(p->enter_local(kBot, true, 1, "BOT"));
    for (int f = 0; f < 10; ++f) frame();
    PlayerWork& w = rec(kBot);
    ASSERT_NE(w.robctrl, nullptr);
    ASSERT_EQ(w.arms_unit->current_slot, 0);
    ASSERT_EQ(w.robctrl->motion.req_slot, 255);
    player_request_arms_slot(kBot, 7);
    player_request_arms_slot(-99, 1);
    EXPECT_EQ(w.robctrl->motion.req_slot, 255);
    EXPECT_EQ(w.robctrl->upper_request, 0);
    EXPECT_FALSE(player_upper_action_is4(kBot));
    player_request_arms_slot(kBot, 1);
    EXPECT_EQ(w.robctrl->motion.req_slot, 1);
    EXPECT_EQ(w.robctrl->upper_request, 4);
    // The next frame plays the switch: the arms see the upper body's action 4 (their
    // strike sequences and trajectory guide wait for it); no arms type is requested.
    frame();
    EXPECT_TRUE(player_upper_action_is4(kBot));
    EXPECT_EQ(get_player_ctrl_byte(kBot), 255);
    EXPECT_EQ(get_player_ctrl_byte(kRemote), -1);  // no robot there
    EXPECT_FALSE(player_upper_action_is4(kRemote));
}

// A weapon switch through its motions: the switch sequence holsters (its first phase's
// motion fires the holstered event 8) and draws (the second phase's fires the drawn event
// 7), and the unit takes the asked slot on the drawn event, not before.
TEST_F(PlayerRobot, AWeaponSwitchTakesTheSlotOnItsMotionsDrawnEvent) {
    constexpr int kSet = 1;
    constexpr uint32_t kStand = kSet << 16 | 0, kHolster = kSet << 16 | 1, kDraw = kSet << 16 | 2;
    {
        install_demo_motions({mot_demo_motion(88, 30, 2, 0.02f), mot_demo_motion(88, 20, 20, 0.0f),
                              mot_demo_motion(88, 20, 10, 0.0f)});
        std::string why;
        MotHeadTable heads;
        const std::vector<uint8_t> hf = mothead_write({{kHolster, {5, 8, 15, -1}}, {kDraw, {5, 7, 10, -1}}});
        ASSERT_TRUE(mothead_parse(hf.data(), hf.size(), heads, why)) << why;
        motion_data_install_heads(std::move(heads));
        SeqmotDesc d;
        SeqmotEntryDesc stand;
        stand.flags = SEQF_LOWER_LOOP0 | SEQF_UPPER_LOOP0;
        for (int k = 0; k < 3; ++k) stand.upper_motion[k] = stand.lower_motion[k] = k == 0 ? kStand : SEQ_NO_MOTION;
        SeqmotEntryDesc sw;
        sw.upper_motion[0] = kHolster;
        sw.upper_motion[1] = kDraw;
        sw.lower_motion[0] = kStand;
        for (auto& row : d.rows) {
            row.assign(SEQ_COUNT, stand);
            row[11] = sw;
        }
        d.info[1] = {0, 0, 0, 0};
        d.info[11] = {0, 0, 0, 4};
        for (int cur : {0, 1, 11}) {
            d.transitions.push_back({cur, 0, 0, 0, 1});
            d.transitions.push_back({cur, 4, 0, 0, 11});
        }
        const std::vector<uint8_t> file = seqmot_write(d);
        SeqmotData data;
        ASSERT_TRUE(seqmot_parse(file.data(), file.size(), data, why)) << why;
        seqmot_install(std::move(data));
    }
    ASSERT_TRUE(p->enter_local(kBot, true, 1, "BOT"));
    for (int f = 0; f < 10; ++f) frame();
    PlayerWork& w = rec(kBot);
    ASSERT_EQ(w.arms_unit->current_slot, 0);
    player_request_arms_slot(kBot, 1);
    int took = -1;
    for (int f = 0; f < 90 && took < 0; ++f) {
        frame();
        if (w.arms_unit->current_slot == 1) took = f;
    }
    ASSERT_GE(took, 0) << "the unit never took slot 1";
    EXPECT_GE(took, 20) << "taken before the drawn event";
}

TEST_F(PlayerRobot, LeavingResettingAndALostArmsTaskFreeEverything) {
    ASSERT_TRUE(p->enter_local(kPilot, false, 0, "PILOT"));
    ASSERT_TRUE(p->enter_local(kBot, true, 1, "BOT"));
    // A remote player enters through its profile and gets a robot too.
    rec(kRemote).entry.valid = 1;
    rec(kRemote).entry.team = 1;
    frame();
    ASSERT_NE(rec(kRemote).robot_model, nullptr);
    ASSERT_NE(rec(kRemote).arms_unit, nullptr);
    EXPECT_EQ(models_in_use(), 3);
    EXPECT_EQ(arms_task_unit_count(), 3 * kUnitsPerRobot);
    EXPECT_EQ(robctrl_live_count(), 3);

    // Leaving: two frames later the record and its robot are gone.
    ASSERT_TRUE(p->player_request_leave(kRemote, 0, 1));
    frame();
    frame();
    EXPECT_EQ(rec(kRemote).robot_model, nullptr);
    EXPECT_EQ(rec(kRemote).robctrl, nullptr);
    EXPECT_EQ(rec(kRemote).arms_unit, nullptr);
    EXPECT_EQ(models_in_use(), 2);
    EXPECT_EQ(arms_task_unit_count(), 2 * kUnitsPerRobot);
    EXPECT_EQ(robctrl_live_count(), 2);

    // Entering again over a record frees the old robot first.
    ASSERT_TRUE(p->enter_local(kBot, true, 1, "BOT"));
    EXPECT_EQ(models_in_use(), 2);
    EXPECT_EQ(arms_task_unit_count(), 2 * kUnitsPerRobot);

    // The arms task closes first (its units go with it): the records let go of theirs.
    ArmsUnit* const gone = rec(kPilot).arms_unit;
    close_all_tasks();
    EXPECT_FALSE(arms_unit_is_live(gone));
    p->reset_all();
    EXPECT_EQ(models_in_use(), 0);
    EXPECT_EQ(robctrl_live_count(), 0);
    for (int i = 0; i < kPlayerCount; ++i) {
        EXPECT_EQ(rec(i).robot_model, nullptr) << i;
        EXPECT_EQ(rec(i).arms_unit, nullptr) << i;
        EXPECT_EQ(rec(i).robctrl, nullptr) << i;
    }
}

TEST_F(PlayerRobot, WithoutTheArmsTaskARobotHasNoUnitButStillMoves) {
    close_all_tasks();
    ASSERT_TRUE(p->enter_local(kPilot, false, 0, "PILOT"));
    EXPECT_EQ(rec(kPilot).arms_unit, nullptr);
    EXPECT_EQ(p->player_current_arms_unit(kPilot), nullptr);
    ASSERT_NE(rec(kPilot).robctrl, nullptr);
    g_input[kPilot].stick[1] = 1.0f;
    g_input[kPilot].on = PLAYER_BTN_FIRE;  // nothing to fire with
    const Vec3 a0 = rec(kPilot).pos;
    for (int f = 0; f < 60; ++f) frame();
    EXPECT_GT(std::hypot(rec(kPilot).pos.x - a0.x, rec(kPilot).pos.z - a0.z), 1.0f);
    EXPECT_TRUE(g_shots.empty());
}

}  // namespace

namespace {
// The control points' spawn spots: team 0's at (5, 4) facing 0.5, team 1's at (-6, -7)
// facing 2; with `broken`, team 0's point stands nowhere (a non-finite record).
void open_spawn_points(bool broken = false) {
    TestPoint a, b;
    a.pos = broken ? Vec3{std::nanf(""), 0.0f, 4.0f} : Vec3{5.0f, 0.0f, 4.0f};
    a.owner = 0, a.spots = 1, a.facing = 0.5f, a.spot_flags = 1;
    b.pos = Vec3{-6.0f, 0.0f, -7.0f};
    b.owner = 1, b.spots = 1, b.facing = 2.0f, b.spot_flags = 2;
    test_points_open({a, b});
}
}  // namespace

// A robot run here enters at its team's spawn spot once one is given (a broken spot is
// refused), and comes back there with full life after the restart countdown when downed.
TEST_F(PlayerRobot, EntryAndRestartAtTheTeamsSpawnSpot) {
    ASSERT_TRUE(p->enter_local(kPilot, false, 0, "PILOT"));
    ASSERT_TRUE(p->enter_local(kBot, true, 1, "BOT"));
    for (int f = 0; f < 3; ++f) frame();
    EXPECT_NEAR(rec(kPilot).pos.x, 0.0f, 0.5f) << "no spot yet: the robot stays where it entered";
    EXPECT_EQ(rec(kPilot).spawn_pending, 1);

    open_spawn_points(true);
    frame();
    EXPECT_TRUE(std::isfinite(rec(kPilot).pos.x)) << "a broken spot reached the record";
    EXPECT_EQ(rec(kPilot).spawn_pending, 1);

    open_spawn_points();
    frame();
    for (int i : {kPilot, kBot}) {
        const Vec3 want = rec(i).team == 1 ? Vec3{-6.0f, 0.0f, -7.0f} : Vec3{5.0f, 0.0f, 4.0f};
        EXPECT_NEAR(rec(i).pos.x, want.x, 0.2f) << "player " << i;
        EXPECT_NEAR(rec(i).pos.z, want.z, 0.2f) << "player " << i;
        EXPECT_NEAR(rec(i).robctrl->pos.x, want.x, 0.2f) << "player " << i;
        EXPECT_NEAR(rec(i).view_angles.y, rec(i).team == 1 ? 2.0f : 0.5f, 1e-3f) << "player " << i;
        EXPECT_EQ(rec(i).spawn_pending, 0);
    }

    // Downed away from the spot: down for the rule's respawn interval (8 s here), then back
    // at the spot, whole.
    const uint8_t interval_before = battle_setup().rule.respawn_intvl;
    battle_setup().rule.respawn_intvl = 8;
    g_input[kBot].stick[1] = 1.0f;
    for (int f = 0; f < 60; ++f) frame();
    g_input[kBot].stick[1] = 0.0f;
    const Vec3 fell = rec(kBot).pos;
    ASSERT_GT(std::hypot(fell.x + 6.0f, fell.z + 7.0f), 1.0f);
    p->player_apply_damage(kBot, 5000.0f, 0.0f, 0.0f, DamageRecord{}, fell, 0);
    ASSERT_EQ(rec(kBot).state, 6);
    battle_setup().rule.respawn_intvl = interval_before;
    for (int f = 0; f < 8 * 60 - 2; ++f) frame();
    EXPECT_EQ(rec(kBot).state, 6) << "back before the countdown ended";
    for (int f = 0; f < 4; ++f) frame();
    EXPECT_EQ(rec(kBot).state, 5);
    EXPECT_FLOAT_EQ(rec(kBot).life, rec(kBot).life_max);
    EXPECT_NEAR(rec(kBot).pos.x, -6.0f, 0.2f);
    EXPECT_NEAR(rec(kBot).pos.z, -7.0f, 0.2f);
    EXPECT_EQ(rec(kPilot).state, 5) << "the pilot was not hit";
}

// The wait from a down to the restart is the battle rule's respawn interval, held to a
// minute; a rule without one (0) keeps 5 s.
TEST(PlayerRestart, TheWaitIsTheRulesRespawnInterval) {
    const uint8_t before = battle_setup().rule.respawn_intvl;
    const struct {
        int seconds, frames;
    } rows[] = {{0, kPlayerRestartFrames}, {1, 60}, {10, 600}, {60, 3600}, {255, 3600}};
    for (const auto& r : rows) {
        battle_setup().rule.respawn_intvl = uint8_t(r.seconds);
        EXPECT_EQ(player_restart_wait_frames(), r.frames) << r.seconds << " s";
    }
    battle_setup().rule.respawn_intvl = before;
}

// The demo field's ground reaches its perimeter walls: a robot that walks (and dashes)
// into a wall from each side stops against it, standing on the ground.
TEST_F(PlayerRobot, ARobotWalkingToTheWallStaysOnTheGround) {
    demo_body(2);  // the perimeter walls
    const struct {
        Vec3 from;
        float facing;   // towards the wall
        int axis;       // 0 x, 2 z
        float sign;
    } kWalks[] = {
        {{100.0f, 0.0f, 3.0f}, -1.5707963f, 0, 1.0f},  // a robot looks down -z at facing 0
        {{-100.0f, 0.0f, 3.0f}, 1.5707963f, 0, -1.0f},
        {{3.0f, 0.0f, 100.0f}, 3.1415927f, 2, 1.0f},
        {{3.0f, 0.0f, -100.0f}, 0.0f, 2, -1.0f},
    };
    for (const auto& w : kWalks) {
        TestPoint spot;
        spot.pos = w.from, spot.owner = 0, spot.spots = 1, spot.facing = w.facing;
        test_points_open({spot});
        ASSERT_TRUE(p->enter_local(kPilot, false, 0, "PILOT"));
        for (int f = 0; f < 5; ++f) frame();
        const float start = w.axis == 0 ? rec(kPilot).pos.x : rec(kPilot).pos.z;
        ASSERT_NEAR(start, w.axis == 0 ? w.from.x : w.from.z, 0.5f) << "not placed at the spot";
        g_input[kPilot].stick[1] = 1.0f;  // forward, for 8 s: far past the 20 m to the wall
        for (int f = 0; f < 480; ++f) {
            g_input[kPilot].trigger = (f % 90 == 0) ? 0x2u : 0u;  // a dash now and then
            frame();
        }
        g_input[kPilot].stick[1] = 0.0f;
        g_input[kPilot].trigger = 0;
        for (int f = 0; f < 60; ++f) frame();
        const Vec3 at = rec(kPilot).pos;
        const float along = (w.axis == 0 ? at.x : at.z) * w.sign;
        EXPECT_GT(along, 115.0f) << "never reached the wall from " << w.from.x << ", " << w.from.z;
        EXPECT_LT(along, 120.0f) << "through the wall from " << w.from.x << ", " << w.from.z;
        EXPECT_NEAR(at.y, 0.0f, 0.2f) << "off the ground by the wall from " << w.from.x << ", " << w.from.z;
        p->reset_all();
        for (int f = 0; f < 2; ++f) frame();
    }
}

// The controller kinds: this cabinet's pilot 0, a bot run here 1 (pushed apart by every
// robot body; a replica keeps clear of the pilot alone), a remote robot 2; the bot keeps its
// kind through the placements at its spawn spot, which reset the controller.
TEST_F(PlayerRobot, EachRobotDrivesItsControllerKindThroughItsPlacements) {
    open_spawn_points();
    ASSERT_TRUE(p->enter_local(kPilot, false, 0, "PILOT"));
    ASSERT_TRUE(p->enter_local(kBot, true, 1, "BOT"));
    PlayerWork& r = rec(kRemote);
    r.entry.valid = 1;
    r.entry.team = 1;
    for (int f = 0; f < 3; ++f) frame();
    ASSERT_NE(r.robctrl, nullptr);
    EXPECT_EQ(rec(kPilot).robctrl->ctrl_kind, 0);
    EXPECT_EQ(rec(kBot).robctrl->ctrl_kind, 1) << "after the placement at the spawn spot";
    EXPECT_EQ(r.robctrl->ctrl_kind, 2);
    p->player_apply_damage(kBot, 5000.0f, 0.0f, 0.0f, DamageRecord{}, rec(kBot).pos, 0);
    for (int f = 0; f < kPlayerRestartFrames + 4; ++f) frame();
    ASSERT_EQ(rec(kBot).state, 5);
    EXPECT_EQ(rec(kBot).robctrl->ctrl_kind, 1) << "after coming back at the spawn spot";
}

// The tutorial's relocations: to a pose (the robot, its controller and its facing there on
// the next frame), a revive in place (a downed robot stands again, whole), and back to the
// team's spawn spot without a position; a remote robot or an empty record ignores them.
TEST_F(PlayerRobot, AWarpMovesTheRobotOnItsNextFrame) {
    open_spawn_points();
    ASSERT_TRUE(p->enter_local(kBot, true, 1, "BOT"));
    for (int f = 0; f < 3; ++f) frame();
    ASSERT_NEAR(rec(kBot).pos.x, -6.0f, 0.2f);

    const Vec3 to{3.0f, 0.0f, 9.0f}, facing{0.0f, 1.25f, 0.0f};
    player_request_warp(kBot, &to, &facing, 2, false);
    EXPECT_NEAR(rec(kBot).pos.x, -6.0f, 0.2f) << "moved before its update";
    frame();
    EXPECT_NEAR(rec(kBot).pos.x, to.x, 0.2f);
    EXPECT_NEAR(rec(kBot).pos.z, to.z, 0.2f);
    EXPECT_NEAR(rec(kBot).robctrl->pos.x, to.x, 0.2f);
    EXPECT_NEAR(rec(kBot).view_angles.y, facing.y, 1e-3f);

    p->player_apply_damage(kBot, 5000.0f, 0.0f, 0.0f, DamageRecord{}, rec(kBot).pos, 0);
    ASSERT_EQ(rec(kBot).state, 6);
    const Vec3 here = rec(kBot).pos;
    player_request_warp(kBot, &here, nullptr, 2, true);
    frame();
    EXPECT_EQ(rec(kBot).state, 5);
    EXPECT_FLOAT_EQ(rec(kBot).life, rec(kBot).life_max);
    EXPECT_NEAR(rec(kBot).pos.x, here.x, 0.2f);
    EXPECT_NEAR(rec(kBot).view_angles.y, facing.y, 1e-3f) << "no rotation keeps the facing";
    for (int f = 0; f < kPlayerRestartFrames + 5; ++f) frame();
    EXPECT_NEAR(rec(kBot).pos.x, here.x, 0.2f) << "the revived robot still went back to its spot";

    player_request_warp(kBot, nullptr, nullptr, 0, false);
    frame();
    EXPECT_NEAR(rec(kBot).pos.x, -6.0f, 0.2f);
    EXPECT_NEAR(rec(kBot).pos.z, -7.0f, 0.2f);

    const Vec3 bad{std::nanf(""), 0.0f, 0.0f};
    player_request_warp(kBot, &bad, nullptr, 2, false);
    frame();
    EXPECT_TRUE(std::isfinite(rec(kBot).pos.x));
    player_request_warp(kRemote, &to, nullptr, 2, false);
    EXPECT_EQ(rec(kRemote).warp.pending, 0) << "an empty record took a warp";
}

// A rider whose seat goes (its machine destroyed) stands where it sat; over no ground (the
// machine went off the field's edge and was destroyed under it) it goes back to its team's
// spawn spot instead of falling on from there.
TEST_F(PlayerRobot, ARiderLosingItsSeatOverNoGroundGoesBackToItsSpawnSpot) {
    open_spawn_points();
    ASSERT_TRUE(p->enter_local(kPilot, false, 0, "PILOT"));
    for (int f = 0; f < 3; ++f) frame();
    ASSERT_NEAR(rec(kPilot).pos.x, 5.0f, 0.2f);
    const struct {
        const char* what;
        Vec3 seat;
        Vec3 want;  // where it stands two frames after
    } cases[] = {{"over the ground", {-3.0f, 0.0f, 2.0f}, {-3.0f, 0.0f, 2.0f}},
                 {"under the field", {-3.0f, -500.0f, 2.0f}, {5.0f, 0.0f, 4.0f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rec(kPilot).pos = c.seat;
        rec(kPilot).state = 11;  // seated, the seat already gone
        frame();
        EXPECT_EQ(rec(kPilot).state, 5);
        frame();
        EXPECT_NEAR(rec(kPilot).pos.x, c.want.x, 0.3f);
        EXPECT_NEAR(rec(kPilot).pos.z, c.want.z, 0.3f);
        EXPECT_GT(rec(kPilot).pos.y, -5.0f);
        EXPECT_EQ(rec(kPilot).spawn_pending, 0);
    }
}

// What the HUD and the camera read of the held weapon: its slot, and the aiming form a
// scope weapon asks for (none for the machine gun); -1 and no aim without a robot.
TEST_F(PlayerRobot, TheHeldWeaponGivesItsSlotAndAimState) {
    ASSERT_TRUE(p->enter_local(kPilot, false, 0, "PILOT"));
    for (int f = 0; f < 3; ++f) frame();
    PlayerWork& w = rec(kPilot);
    ASSERT_NE(w.arms_unit, nullptr);
    EXPECT_EQ(p->get_player_weapon_index(kPilot), 0);
    float zoom = -1.0f;
    int snap = -1, target = 5;
    EXPECT_FALSE(get_player_aim_state(kPilot, zoom, snap, target));
    EXPECT_EQ(zoom, 0.0f);
    EXPECT_EQ(snap, 0);
    EXPECT_EQ(target, -1);
    arms_unit_select_slot(1, &w.arms_unit);
    EXPECT_EQ(p->get_player_weapon_index(kPilot), 1);
    // Scope weapons: the aiming form with a snap, at the group's own magnification.
    struct Case {
        int group;
        bool aims;
        float zoom;
    };
    for (const Case c : {Case{41, true, 1.2f}, Case{80, true, 1.05f}, Case{40, false, 0.0f}}) {
        ArmsRecord scope = get_arms_record(kDemoMachineGun, false);
        scope.group = c.group;
        w.arms_unit->current->record = &scope;
        EXPECT_EQ(get_player_aim_state(kPilot, zoom, snap, target), c.aims) << c.group;
        EXPECT_FLOAT_EQ(zoom, c.zoom) << c.group;
        EXPECT_EQ(snap, c.aims ? 1 : 0) << c.group;
        EXPECT_EQ(target, -1) << c.group;
        w.arms_unit->current->record = nullptr;
    }
    EXPECT_EQ(p->get_player_weapon_index(kRemote), -1);
    EXPECT_FALSE(get_player_aim_state(kRemote, zoom, snap, target));
}

// The weapon part and ground object queries: the part of the held weapon plays while its
// charge motion does, the muzzle point is the midpoint of the part's two muzzle nodes, the
// held weapon's matrix is the part's base matrix, and
// the ground object answers only while it lives; a missing record answers the neutral values.
TEST_F(PlayerRobot, TheWeaponPartAndTheGroundObjectAnswerThePlayersQueries) {
    ASSERT_TRUE(p->enter_local(kPilot, false, 0, "PILOT"));
    ASSERT_TRUE(p->enter_local(kBot, true, 1, "BOT"));
    for (int f = 0; f < 3; ++f) frame();
    PlayerWork& w = rec(kPilot);
    ASSERT_NE(w.robctrl, nullptr);
    ASSERT_TRUE(w.arms_unit && w.arms_unit->current);
    const RobActHandle part = w.arms_unit->current->model;
    ASSERT_NE(rob_act_get(part), nullptr);
    EXPECT_FALSE(player_weapon_action_playing(kPilot));
    // The carried item's link asks the same of its unit's part.
    ArmsLink& l7 = w.robctrl->motion.links[7];
    const ArmsLink kept = l7;
    l7.has_cell = true;
    l7.unit = w.arms_unit;
    EXPECT_FALSE(robctrl_special_motion_busy(&w.robctrl, false));
    rob_act_get(part)->flags |= RA_CHARGING;
    EXPECT_TRUE(player_weapon_action_playing(kPilot));
    EXPECT_TRUE(robctrl_special_motion_busy(&w.robctrl, false));
    rob_act_get(part)->flags &= ~RA_CHARGING;
    l7 = kept;

    Mat4 n0, n1;
    const bool both = rob_act_get_node_matrix(part, 0, &n0) && rob_act_get_node_matrix(part, 1, &n1);
    Vec3 at{-7, -7, -7};
    EXPECT_EQ(get_player_weapon_muzzle(kPilot, at), both) << rob_act_count_muzzles(part);
    if (both) {
        EXPECT_FLOAT_EQ(at.x, (n0.m[3] + n1.m[3]) * 0.5f);
        EXPECT_FLOAT_EQ(at.y, (n0.m[7] + n1.m[7]) * 0.5f);
        EXPECT_FLOAT_EQ(at.z, (n0.m[11] + n1.m[11]) * 0.5f);
    }

    // The held weapon's root (where its sub-units sit) is its part's base matrix.
    Mat4 base, held;
    ASSERT_TRUE(rob_act_get_base_matrix(&base, part));
    ASSERT_TRUE(player_held_weapon_matrix(kPilot, held));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(held.m[i], base.m[i]) << i;

    EXPECT_FALSE(get_player_ctrl_target_alive(kPilot));  // standing on nothing
    w.robctrl->ride_carry = {0.1f, 0.0f, -0.2f};
    if (!stgobj_work()) stgobj_task_create();
    StgObject ground;
    ground.owner_key = int32_t(obj_handle_make(3, 5));
    stgobj_work()->objects.push_back(ground);
    w.robctrl->ride_obj = int32_t(obj_handle_make(3, 5));  // a live stage object
    EXPECT_TRUE(get_player_ctrl_target_alive(kPilot));
    const Vec3 c = get_player_ctrl_carry(kPilot);
    EXPECT_EQ(c.x, 0.1f);
    EXPECT_EQ(c.z, -0.2f);
    // A shot of a bullet kind that inherits velocity takes the carried one along (per second).
    const Vec3 up{0, 1, 0};
    EXPECT_NEAR(arms_bullet_speed(1, up, kPilot, 10.0f), std::sqrt(6.0f * 6.0f + 100.0f + 12.0f * 12.0f), 1e-4f);
    EXPECT_EQ(arms_bullet_speed(0, up, kPilot, 10.0f), 10.0f);
    w.robctrl->ride_obj = int32_t(obj_handle_make(3, 6));  // a stage object gone
    EXPECT_FALSE(get_player_ctrl_target_alive(kPilot));
    EXPECT_NEAR(arms_bullet_speed(1, up, kPilot, 10.0f), 10.0f, 1e-5f);

    for (int id : {kRemote, -99}) {
        EXPECT_FALSE(player_weapon_action_playing(id)) << id;
        EXPECT_FALSE(get_player_weapon_muzzle(id, at)) << id;
        Mat4 untouched;
        untouched.m[0] = -3;
        EXPECT_FALSE(player_held_weapon_matrix(id, untouched)) << id;
        EXPECT_EQ(untouched.m[0], -3) << id;
        EXPECT_FALSE(get_player_ctrl_target_alive(id)) << id;
        const Vec3 z = get_player_ctrl_carry(id);
        EXPECT_TRUE(z.x == 0 && z.y == 0 && z.z == 0) << id;
    }
}

// The communication balloon shows only for a player in the battle; the class is the
// record's own.
TEST_F(PlayerRobot, BalloonAndClassFollowTheRecord) {
    EXPECT_FALSE(p->player_can_show_balloon(kPilot));
    ASSERT_TRUE(p->enter_local(kPilot, false, 0, "PILOT"));
    frame();
    EXPECT_TRUE(p->player_can_show_balloon(kPilot));
    EXPECT_TRUE(p->player_can_show_balloon(-2));
    rec(kPilot).rank = 7;
    EXPECT_EQ(get_player_class(kPilot), 7);
    EXPECT_EQ(get_player_class(kRemote), 0);
    EXPECT_FALSE(p->player_can_show_balloon(kRemote));
    rec(kPilot).flags |= pflag::LEAVE_PENDING;
    EXPECT_FALSE(p->player_can_show_balloon(kPilot)) << "a leaving player";
}

// What the part actions attach to the body follows its bone through the motions, frame by
// frame in the program's task order (the players, the robot models, the arms, the scene
// objects): on romtool's demo motions and pieces, the held rifle's grip stays on the right
// hand's weapon slot and the stowed machine gun keeps its place on its mount, while the
// robot walks, dashes and turns and those bones travel metres and sway with each step.
TEST_F(PlayerRobot, AttachedPiecesFollowTheirBonesThroughTheMotions) {
    constexpr int kRifle = 21, kMachineGun = 40;
    constexpr int kHand = 27;  // BUKI_R: the held weapon's slot
    use_demo_motions();
    DemoPieces pieces;
    ASSERT_TRUE(pieces.load(dir));
    ASSERT_TRUE(p->enter_local(kPilot, false, 0, "PILOT"));
    PlayerWork& w = rec(kPilot);
    ArmsLoadout lo;
    lo.count = 2;
    lo.arms[0] = kRifle, lo.arms[1] = kMachineGun;
    ASSERT_TRUE(arms_unit_setup_loadout(&w.arms_unit, lo, false));
    ASSERT_TRUE(arms_unit_reset_part_models(w.robot_model, &w.arms_unit));
    auto program_frame = [&] {
        feed_controls();
        p->update_frame();
        rob_model_task_update();
        run_tasks();  // the arms task, then the scene objects' (priorities 10 and 12)
    };
    for (int f = 0; f < 30; ++f) program_frame();
    const RobActHandle held = arms_unit_slot_model(0, *w.arms_unit), stowed = arms_unit_slot_model(1, *w.arms_unit);
    ASSERT_NE(rob_act_get_instance(held), 0u);
    ASSERT_NE(rob_act_get_instance(stowed), 0u);
    ASSERT_TRUE(rob_act_is_held(held));
    // The stowed piece's mount: its pair-1 slot in the props row.
    const RobPartAction* sa = rob_act_get(stowed);
    ASSERT_NE(sa, nullptr);
    const int mount = sa->props_row->attach[4];
    ASSERT_NE(mount, 255);
    auto at = [](const Mat4& m) { return Vec3{m.m[3], m.m[7], m.m[11]}; };
    // A point in a bone's own frame (its axes are the matrix's columns).
    auto in_frame = [&](const Mat4& b, const Vec3& q) {
        const Vec3 d = vec3_sub(q, at(b));
        Vec3 out{};
        float* o[3] = {&out.x, &out.y, &out.z};
        for (int k = 0; k < 3; ++k) {
            const Vec3 axis{b.m[k], b.m[4 + k], b.m[8 + k]};
            *o[k] = vec3_dot(axis, d) / vec3_dot(axis, axis);
        }
        return out;
    };
    auto dist = [](const Vec3& a, const Vec3& b) { return std::sqrt(vec3_dot(vec3_sub(a, b), vec3_sub(a, b))); };
    Mat4 m{};
    ASSERT_TRUE(rob_act_indexed_node_query(stowed, 0, 12, &m));
    const Vec3 seat = in_frame(*rob_model_bone_matrix(w.robot_model, mount), at(m));
    const Vec3 hand0 = at(*rob_model_bone_matrix(w.robot_model, kHand));
    float hand_travel = 0.0f, worst_grip = 0.0f, worst_seat = 0.0f, hand_sway = 0.0f;
    Vec3 last_hand_local{};
    // Walk, dash, walk on, then turn on the spot.
    for (int f = 0; f < 180; ++f) {
        PlayerCtrlInput& in = g_input[kPilot];
        in = PlayerCtrlInput{};
        if (f < 140) in.stick[1] = 1.0f;
        if (f >= 40 && f < 52) in.on = 1u << 1;
        if (f == 40) in.trigger = 1u << 1;
        if (f >= 140) in.stick[2] = 1.0f;
        program_frame();
        const Mat4* hand = rob_model_bone_matrix(w.robot_model, kHand);
        const Mat4* mb = rob_model_bone_matrix(w.robot_model, mount);
        ASSERT_NE(hand, nullptr);
        ASSERT_NE(mb, nullptr);
        Mat4 grip{};
        ASSERT_TRUE(rob_act_get_base_matrix(&grip, held));
        worst_grip = std::max(worst_grip, dist(at(grip), at(*hand)));
        ASSERT_TRUE(rob_act_indexed_node_query(stowed, 0, 12, &m));
        worst_seat = std::max(worst_seat, dist(in_frame(*mb, at(m)), seat));
        hand_travel = std::max(hand_travel, dist(at(*hand), hand0));
        // The hand's sway about the body (its place relative to the hips' bone).
        const Vec3 local = in_frame(*rob_model_bone_matrix(w.robot_model, 12), at(*hand));
        if (f > 0) hand_sway = std::max(hand_sway, dist(local, last_hand_local));
        last_hand_local = local;
    }
    EXPECT_GT(hand_travel, 10.0f) << "the robot did not go anywhere";
    EXPECT_GT(hand_sway, 0.005f) << "the hand does not move with the motions";
    EXPECT_LT(worst_grip, 0.02f) << "the held rifle's grip left the hand";
    EXPECT_LT(worst_seat, 0.02f) << "the stowed machine gun moved on its mount";
    p->reset_all();
    motion_data_release();
}

// The legs walk on as the stick asks while the arms reload and switch weapons (both the
// upper body's alone in romtool's demo sequences, as the shot is): on the demo motions the
// pilot holds the stick forward and the fire button until the magazine runs dry, the reload
// plays, then a switch to the second slot; the robot covers the walk's step every frame.
// Before, a reload or a switch took the lower half into its sequence, which had no walk to go
// on to, and the robot stood for the motion's length with the stick pushed.
TEST_F(PlayerRobot, TheRobotWalksOnThroughAReloadAndAWeaponSwitch) {
    constexpr int kRifle = 21;
    use_demo_motions();
    g_gun = kRifle;
    ASSERT_TRUE(p->enter_local(kPilot, false, 0, "PILOT"));
    PlayerWork& w = rec(kPilot);
    for (int f = 0; f < 10; ++f) frame();
    PlayerCtrlInput& in = g_input[kPilot];
    in.stick[1] = 1.0f;
    for (int f = 0; f < 40; ++f) frame();  // up to the walk's speed
    const float walk_step = std::hypot(w.pos.x - w.prev_pos.x, w.pos.z - w.prev_pos.z);
    ASSERT_GT(walk_step, 0.05f);
    bool reloading = false, reloaded = false, switched = false;
    float slowest = 1e9f;
    int reload_end = -1;
    for (int f = 0; f < 600 && !(switched && int(w.robctrl->motion.upper_seq) != 12); ++f) {
        const bool firing = !reloading && !reloaded;
        in.on = firing && f % 6 < 3 ? PLAYER_BTN_FIRE : 0;
        in.trigger = firing && f % 6 == 0 ? PLAYER_BTN_FIRE : 0;
        if (reload_end >= 0 && f == reload_end + 20) player_request_arms_slot(kPilot, 1);
        frame();
        const int seq = int(w.robctrl->motion.upper_seq);
        if (seq == 10) reloading = true;
        if (reloading && seq != 10 && !reloaded) reloaded = true, reload_end = f;
        if (seq == 12) switched = true;
        slowest = std::min(slowest, std::hypot(w.pos.x - w.prev_pos.x, w.pos.z - w.prev_pos.z));
    }
    EXPECT_TRUE(reloaded) << "no reload played to its end";
    EXPECT_TRUE(switched) << "no switch played";
    EXPECT_EQ(w.arms_unit->current_slot, 1) << "the switch did not take the second slot";
    EXPECT_GT(slowest, 0.9f * walk_step) << "the robot stopped with the stick pushed";
    p->reset_all();
    motion_data_release();
}

// A dash and a turn on the spot, frame by frame on romtool's demo motions and sequences: the
// body plays the motion data's walk, dash, walk again and stand (each change a fade from the
// pose shown), and no bone of the 31 body slots jumps between two frames. Each slot is taken in
// the robot's own frame (its placement and yaw removed), so the walk, the dash and the turn
// move nothing but the motions do. The measure is the motion data itself: the largest step a
// slot makes between two frames of the stand, the walk or the dash played alone on a body of
// its own; the robot's steps may be a little more (a fade mixes two poses that move), never a
// jump from one pose to another.
TEST_F(PlayerRobot, ADashAndATurnMoveEveryBoneWithoutAJump) {
    use_demo_motions();
    ASSERT_TRUE(p->enter_local(kPilot, false, 0, "PILOT"));
    PlayerWork& w = rec(kPilot);
    const RobModel* m = w.robot_model;
    ASSERT_NE(m, nullptr);
    for (int f = 0; f < 10; ++f) frame();
    using Pose = std::array<Vec3, ROB_BONES>;
    // A body's slots as offsets from a placement, turned back by its yaw.
    auto pose_of = [](int body, const Vec3& at, float yaw) {
        Pose out{};
        const float c = std::cos(yaw), s = std::sin(yaw);
        for (int k = 0; k < ROB_BONES; ++k) {
            const Mat4* b = rob_body_world_matrix(body, k);
            if (!b) continue;
            const Vec3 d{b->m[3] - at.x, b->m[7] - at.y, b->m[11] - at.z};
            out[size_t(k)] = Vec3{c * d.x - s * d.z, d.y, s * d.x + c * d.z};
        }
        return out;
    };
    auto step_of = [](const Pose& a, const Pose& b) {
        float worst = 0.0f;
        for (int k = 0; k < ROB_BONES; ++k) {
            const Vec3 d = vec3_sub(a[size_t(k)], b[size_t(k)]);
            worst = std::max(worst, std::sqrt(vec3_dot(d, d)));
        }
        return worst;
    };
    PlayerCtrlInput& in = g_input[kPilot];
    struct Phase {
        const char* name;
        int frames;
        float forward, turn;
        bool dash;
    };
    const Phase phases[] = {{"walk", 60, 1.0f, 0.0f, false}, {"dash", 30, 1.0f, 0.0f, true},
                            {"walk on", 40, 1.0f, 0.0f, false}, {"stop", 40, 0.0f, 0.0f, false},
                            {"turn", 60, 0.0f, 1.0f, false}, {"turn ends", 40, 0.0f, 0.0f, false}};
    std::vector<int32_t> shown;  // the lower motions in the order played
    float worst = 0.0f, fastest = 1.0f;
    const char* worst_at = "";
    int worst_frame = 0;
    Pose last = pose_of(m->body, m->position, m->angles.y);
    const float yaw0 = m->angles.y;
    for (const Phase& ph : phases)
        for (int f = 0; f < ph.frames; ++f) {
            in = PlayerCtrlInput{};
            in.stick[1] = ph.forward;
            in.stick[2] = ph.turn;
            if (ph.dash) in.on = 1u << 1, in.trigger = f == 0 ? 1u << 1 : 0u;
            frame();
            const Pose now = pose_of(m->body, m->position, m->angles.y);
            const float step = step_of(now, last);
            last = now;
            if (step > worst) worst = step, worst_at = ph.name, worst_frame = f;
            fastest = std::max(fastest, rob_body_speed_upper(m->body));
            const int32_t motion = rob_body_motion_lower(m->body);
            if (shown.empty() || shown.back() != motion) shown.push_back(motion);
        }
    // The motions played: stand, walk and dash of the robot's motion set (demo motions 0, 1, 2):
    // the walk, the dash, the walk on, the stand; the turn on the spot stands.
    const int32_t set = shown.front() & ~0xFFFF;
    std::vector<int32_t> kinds;
    for (int32_t s : shown) kinds.push_back(s & 0xFFFF);
    auto played = [&](std::initializer_list<int32_t> run) {
        return std::search(kinds.begin(), kinds.end(), run.begin(), run.end()) != kinds.end();
    };
    EXPECT_TRUE(played({1, 2})) << "no dash from the walk";
    EXPECT_EQ(kinds.back(), 0) << "the robot does not stand at the end";
    EXPECT_GT(std::fabs(angle_wrap_pi(m->angles.y - yaw0)), 1.0f) << "the robot did not turn";
    // The motion data's own steps, at the fastest the robot played them.
    float own = 0.0f;
    for (int32_t k : {0, 1, 2}) {
        const int b = rob_body_create();
        ASSERT_GE(b, 0);
        rob_body_restart_lower(b, uint32_t(set | k));
        rob_body_restart_upper(b, uint32_t(set | k));
        rob_body_set_speed(b, fastest);
        rob_body_update(b, 0);
        Pose prev = pose_of(b, Vec3{0, 0, 0}, 0.0f);
        for (int f = 0; f < 90; ++f) {
            rob_body_update(b, 0);
            const Pose now = pose_of(b, Vec3{0, 0, 0}, 0.0f);
            own = std::max(own, step_of(now, prev));
            prev = now;
        }
        rob_body_free(b);
    }
    ASSERT_GT(own, 0.02f) << "the motions do not move the bones";
    EXPECT_LT(worst, 1.25f * own + 0.01f) << "a bone jumped by " << worst << " m (" << worst_at << ", frame " << worst_frame
                                          << "); the motions' own steps reach " << own << " m";
    p->reset_all();
    motion_data_release();
}

// The record's aim angles, which the follow camera and the map's view cone turn by, are the
// robot's look: they turn with the aim stick and tilt with it, pitch positive upwards as the
// camera composes rotations. Before, nothing wrote them: the camera kept its first direction.
TEST_F(PlayerRobot, TheRecordsAimAnglesFollowTheLook) {
    ASSERT_TRUE(p->enter_local(kPilot, false, 0, "PILOT"));
    for (int f = 0; f < 10; ++f) frame();
    PlayerWork& w = rec(kPilot);
    const float yaw0 = w.aim_angles.y;
    EXPECT_FLOAT_EQ(yaw0, w.view_angles.y);
    g_input[kPilot].stick[2] = 1.0f;  // turn right
    g_input[kPilot].stick[3] = 1.0f;  // and look down
    for (int f = 0; f < 20; ++f) frame();
    EXPECT_GT(std::fabs(angle_wrap_pi(w.aim_angles.y - yaw0)), 0.5f) << "the aim did not turn";
    EXPECT_FLOAT_EQ(w.aim_angles.y, w.view_angles.y);
    EXPECT_GT(w.view_angles.x, 0.1f) << "the look did not tilt down";
    EXPECT_FLOAT_EQ(w.aim_angles.x, -w.view_angles.x);
}
