// The battle around the robots, one seeded bots battle per battle kind of the demo rules:
// the rule's happenings are planned and happen, control points change hands, the pilot gets
// into a vehicle and sets up a turret, medals pass, and the score records count what the battle did. The battle
// is the in-process one of the bots tests (the game server behind the loop-back sender, one
// cabinet whose pilot stands still, every other place a bot, fixed 60 Hz frames on a
// virtual clock, no GL context) on the demo stage's layout, whose vehicle spawns place one
// vehicle by each core. The pilot's own vehicle and turret are placed by the test (the
// bots neither board nor deploy: they fire only their first weapon family); the bots' shots
// hurt the vehicles where the robots fight each other. Not seen yet: the turret firing.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "arms/arms.h"
#include "base/rand.h"
#include "base/task.h"
#include "bot/bot_manager.h"
#include "bot/bot_work.h"
#include "battle/battle_harness.h"
#include "modes/gamemode.h"
#include "core/gameflow.h"
#include "app/startup.h"
#include "field/happening.h"
#include "field/item.h"
#include "field/item_table.h"
#include "field/machine.h"
#include "input/input.h"
#include "input/pad_state.h"
#include "score/medal.h"
#include "gamenet/lifecycle.h"
#include "gamenet/local_sender.h"
#include "gamenet/net_clock.h"
#include "gamenet/net_session.h"
#include "gamenet/network_task.h"
#include "gamesrv/gs_battle.h"
#include "gamesrv/gs_internal.h"
#include "model/robmodel.h"
#include "movectrl/robctrl.h"
#include "movectrl/robholder.h"
#include "model/scnobj.h"
#include "objective/ctpt.h"
#include "objective/ctpt_query.h"
#include "objective/vehicle.h"
#include "player/player_system.h"
#include "score/score.h"
#include "score/score_record.h"
#include "hud/cockpit.h"
#include "player/player_work.h"
#include "ui2d/layout_file.h"
#include "model/colworld.h"
#include "model/fldcol.h"
#include "model/fldcol_write.h"

namespace {

constexpr uint32_t kActionButton = 0x400u;  // the move stick's ACTION
constexpr uint32_t kGripA = 0x100u;         // the grip's fire button
void press(PadState& pad) {
    pad.pressed |= kActionButton;
    pad.held |= kActionButton;
}

using gsm::GsGame;
using gsm::gs_server;
using gsm::gs_battle_mode;
using gsm::gs_server_install;
using gsm::gs_server_remove;

uint64_t g_clock_us = 0;
void events_timer(int64_t* s, int32_t* us) {
    *s = int64_t(g_clock_us / 1000000u);
    *us = int32_t(g_clock_us % 1000000u);
}

struct KindCase {
    const char* name;
    int kind;
    bool points_change;  // the kind's control points can be taken
    bool medals;         // the battle medal rows pass in this kind
    bool vehicles_hit;   // the robots' shots hurt a vehicle (they fight each other)
    bool pods;           // the pilot's side has a repair pod (its base point's)
    bool rides;          // supporters among the bots (they ride a vehicle they stand at)
    uint32_t seed = 4251u;
};

// What the test saw of the battle, counted frame by frame.
struct Seen {
    int planned = 0;                  // happenings planned
    uint32_t kinds_active = 0;        // happening kinds that were active (bit per kind)
    std::vector<int> became_active;   // by happening: 1 when it was active at some frame
    std::vector<int> starts;          // by happening: its start (seconds)
    int owner_changes = 0;            // control points that went to another owner
    int owners[16];
    int items_most = 0;               // the most field items live at once
    int vehicles = 0, boarded = 0, vehicle_hurt = 0;
    int pilot = -1;                       // this cabinet's pilot
    uint32_t machine = MACHINE_KEY_NONE;  // the vehicle placed for the pilot
    uint32_t item = ITEM_KEY_NONE;        // the turret the pilot sets up
    int riders = 0;                       // the most riders seen in it
    // The stage's vehicles (made from the layout's spawns): how many, where they first stood,
    // and the boarding prompt the pilot's cockpit showed when its side's was brought to it.
    int stage_vehicles = 0;
    std::vector<Vec3> stage_spawned;
    std::vector<int> stage_serials;
    uint32_t prompt_key = MACHINE_KEY_NONE;   // the stage vehicle brought beside the pilot
    int prompt_wait = 0;                      // frames since then
    int32_t prompt_ok = -1, prompt_ng = -1;   // the cockpit's boarding prompt (a machine key)
    // The pilot boards that vehicle by the action button, drives it with the stick, takes its
    // gun seat and fires at a vehicle of the other side, and leaves by the button again.
    int ride_phase = 0;  // 0 prompt, 1 asked to board, 2 driving, 3 asked for the gun seat, 4 firing,
                         // 5 asked to leave, 6 off again
    int ride_wait = 0;         // frames in the phase
    int seated_state = -1;     // the pilot's state once seated
    float seat_off = -1;       // the seated robot's distance from the vehicle (m)
    bool panel_open = false;   // the cockpit's machine panel while seated
    Vec3 drive_from{};         // where the vehicle stood when the pilot took its wheel
    float driven = -1;         // how far the stick drove it (m, along the ground)
    float driven_robot = -1;   // how far the seated robot went with it (m)
    int gun_seat = -1;         // the seat the pilot had when firing
    uint32_t target = MACHINE_KEY_NONE;  // the other side's vehicle in the gun's line
    float muzzle_height = 0;             // the gun's muzzle over the ground
    float target_life0 = -1, target_life = -1;
    bool target_hit_by_pilot = false;    // a damage batch on the target was the pilot's
    int off_state = -1;        // the pilot's state after leaving
    int32_t off_machine = 0;   // the machine the pilot's entry names after leaving
    float off_dist = -1;       // its distance from the vehicle on foot again (m)
    float machine_life = -1, machine_life_max = -1;
    // The bots' repair pods: a bot of the pilot's side worn down by the test, the times it
    // boarded one (state 10) and left it again, and frames any robot spent in state 10 in a
    // machine that is no pod.
    int worn = -1;
    int worn_boardings = 0, worn_leaves = 0;
    int pod_boardings = 0, pod_leaves = 0;
    int pod_strays = 0;
    int bot_vehicle_frames = 0;  // frames bots spent on a vehicle's seat (state 11)
    // Each bot's frames in its seat so far (a pod or a vehicle), and the longest stay.
    int bot_seat_run[kPlayerCount] = {};
    int bot_seat_longest = 0, bot_seat_longest_by = -1;
    // What the bots know of the machine they sit in (their self state's machine): frames a
    // bot rode, frames its self state named another machine; the worn bot's frames on foot
    // with a pod in reach named there.
    int bot_ride_frames = 0, bot_ride_unknown = 0;
    int worn_at_pod = 0;
    // A bot that a stage vehicle is brought to: it boards it by itself, drives it and
    // leaves it again.
    int rider = -1;
    uint32_t rider_vehicle = MACHINE_KEY_NONE;
    int rider_wait = 0;
    int riders_tried = 0;            // supporters the vehicle was brought to
    uint32_t rider_tried_mask = 0;
    int rider_boardings = 0, rider_leaves = 0;
    Vec3 rider_from{};
    float rider_driven = 0;  // the farthest the vehicle went from where the bot boarded it (m)
    int vehicle_boards[kPlayerCount] = {};  // each bot's first boardings of a vehicle (state 11)
    std::vector<uint32_t> boarded_keys;      // the vehicles someone has sat in
    // The duel the test sets up where the kind's robots fight each other: a worn robot put in
    // front of a robot of another side, again every few seconds until a robot is downed.
    int duel_victim = -1, duel_shooter = -1;
    int duels = 0;       // set-ups made
    int duel_wait = 0;   // frames since the last one
    int downs_by[kPlayerCount] = {};  // robots of another team downed by each player's shot
    int downed[kPlayerCount] = {};    // each player's robot downed
    // The downed robots' cockpit defeat records, read once their cockpit sees the down: the
    // killer and a weapon it carries named, or what was named instead.
    std::vector<std::pair<int, int>> defeats_pending;  // victim, killer
    int defeats_named = 0;
    std::string defeat_fault;
    int last_state[kPlayerCount] = {};
    bool entered[kPlayerCount] = {};  // the places that took part (the others keep an earlier battle's record)
    int seconds = 0;                  // battle seconds run
    bool decided = false;
};

// The kill medals (rows 42..44) at one, two and three kills, so that a short battle
// passes them; every other row as built in.
// The demo arena's perimeter walls, 12 m high just outside the ground's edge (as drawn).
struct ArenaWall {
    Vec3 lo, hi;
};
const ArenaWall kArenaWalls[] = {{{-122, 0, 120}, {122, 12, 122}},
                                 {{-122, 0, -122}, {122, 12, -120}},
                                 {{120, 0, -120}, {122, 12, 120}},
                                 {{-122, 0, -120}, {-120, 12, 120}}};

constexpr int kKillMedal = 42;
constexpr int kTurretDef = 10;  // the unmanned turret of the demo item table
const int kKillMedalKills[3] = {1, 2, 3};

class BattleEvents : public BattleHarness, public ::testing::WithParamInterface<KindCase> {
protected:
    void SetUp() override {
        BattleHarness::SetUp();
        if (HasFatalFailure()) return;
        copy_scene_objects();
        std::vector<MedalRow> rows = medal_default_table();
        for (int g = 0; g < 3; ++g) rows[size_t(kKillMedal + g)].threshold = kKillMedalKills[g];
        const std::vector<uint8_t> medals = medal_table_write(rows);
        const std::string rom = test_binary_dir() + "/rom/";
        for (const char* to : {"/opt/rom/", "/rom/"}) {
            for (const char* file : {"vehicle.bin", "happening.bin", "item.bin"})
                std::filesystem::copy_file(rom + file, dir + to + file, std::filesystem::copy_options::overwrite_existing);
            std::ofstream out(dir + to + "medal.bin", std::ios::binary);
            out.write(reinterpret_cast<const char*>(medals.data()), std::streamsize(medals.size()));
        }
        medal_table_reset();
        // Start-up reads rom/medal.bin once per process; a later battle of this process is
        // given the same table here.
        ASSERT_TRUE(medal_table_read(medals.data(), medals.size()));
        happening_points_reset();
        item_table_load();  // the field items' definitions, as start-up reads them
        // The view slot's ground, perimeter walls and kill surface, which the stage objects
        // put into the dynamic collision world (vehicles stand on and are stopped by what that
        // world holds; without the walls a driven vehicle left the field and fell for good);
        // the field's boxes stay in the static world only, as the bots of these battles have
        // always seen them.
        FldWriteMesh ground, walls, kill;
        ground.name = "fld_ground";
        fldw_add_ground(ground, -120, -120, 120, 120, 0, 10, 1);
        walls.name = "fld_walls";
        for (const ArenaWall& w : kArenaWalls) fldw_add_box(walls, w.lo, w.hi, 1);
        kill.name = "fld_kill";
        fldw_add_ground(kill, -1000, -1000, 1000, 1000, -20, 8, 0x40001);
        for (const char* to : {"rom/fld/fld_view.bin", "../rom/fld/fld_view.bin"})
            write_bytes(to, fldcol_write_file({ground, walls, kill}));
        ASSERT_EQ(fldcol_slot_load(1), 1);
        // The stage layout, as start-up reads it (rom/layout.bin is written from the same).
        const std::vector<uint8_t> layout = layout_write(layout_demo_stages());
        ASSERT_TRUE(layout_file_set(layout.data(), layout.size()));
    }
    void TearDown() override {
        layout_file_free();
        item_table_clear();
        medal_table_reset();
        happening_points_reset();
        BattleHarness::TearDown();
    }

    GsGame* gs_ = nullptr;
    int kind_ = 0;
    std::vector<ColBody*> field_bodies_;

    template <class F>
    void send(F& form) {
        form.src_spid = net_get_sender()->own_spid();
        net_get_sender()->send_to_peer(kNetDestGameServer, form);
    }

    void frame() {
        g_clock_us += 16667;
        net_get_sender()->update();
        if (GsGame* gs = gs_server()) gs->update();
        net_get_sender()->update();
        run_tasks();
        rob_model_task_update();
    }

    void start(int kind, int seconds, uint32_t seed) {
        g_clock_us = 1000ull * 1000000ull;
        net_clock_set_base_timer(events_timer);
        startup_install();
        bring_up(seed);
        if (HasFatalFailure()) return;
        // The view slot's parts in the dynamic collision world, as the stage objects put them there.
        for (uint32_t part = 0; part < 3; ++part) {
            ColBody* b = nullptr;
            ASSERT_TRUE(colbody_create(&b, 0, 0, 0, 0, 0));
            ASSERT_TRUE(colbody_add_mesh(nullptr, &b, {0, 1, part, 0, false}));
            const Vec3 origin{0, 0, 0};
            colbody_set_transform(&origin, &b, &origin, nullptr);
            colbody_set_owner(&b, 0x70000000u);
            field_bodies_.push_back(b);
        }
        net_session_task_open();
        NetworkTask* t = net_get_task();
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(t->push_local_sender());
        ASSERT_TRUE(net_get_sender()->join_distributor());
        gs_ = gs_server_install(net_get_sender());
        ASSERT_NE(gs_, nullptr);
        game_srand(seed);
        open_setup();
        // The host's rule (template 0 of the demo rules, whose happenings the cabinet takes
        // from its own template on receipt) and option, then its entry.
        NetForm_GameRule r = battle_rule(kind, 8, 8);
        NetForm_GameOption opt = battle_option(seconds);
        opt.anteroom_time = 60;
        send(r);
        send(opt);
        NetForm_GameIn5 in;
        in.version = 0x0E00E00E;
        send(in);
        for (int i = 0; i < 10; ++i) frame();
        const int me = net_get_my_player_id();
        ASSERT_GE(me, 0) << "no answer to the entry";
        ASSERT_TRUE(watch_->rule_seen) << "no rule from the game server";
        gs_->users.members[me].ready = true;
        oso_task_create(2);
        GameFlowState g{};
        g.mode = GAME_START;
        g.phase = 2;
        game_mode_handler(GAME_START)(&g);
        ASSERT_TRUE(player_system().records()[size_t(me)].flags & pflag::OWN);
    }

    void stop() {
        close_all_tasks();
        for (ColBody*& b : field_bodies_) colbody_destroy(&b);
        field_bodies_.clear();
        gs_server_remove();
        gs_ = nullptr;
        release();
        net_clock_set_base_timer(nullptr);
    }

    // A vehicle put at `pos`: the game server takes its new place as a new set-up, whose next
    // boarding is a first boarding again.
    static uint32_t bring_vehicle(Seen& s, const Vec3& pos, uint32_t key, const Vec3& facing) {
        const uint32_t made = vehicle_warp(pos, key, facing);
        for (uint32_t k : {key, made}) s.boarded_keys.erase(std::remove(s.boarded_keys.begin(), s.boarded_keys.end(), k), s.boarded_keys.end());
        return made;
    }

    void watch(Seen& s) {
        if (std::vector<Happening>* list = happening_list()) {
            s.planned = int(list->size());
            s.became_active.resize(list->size());
            s.starts.resize(list->size());
            for (size_t i = 0; i < list->size(); ++i) {
                const Happening& h = (*list)[i];
                s.starts[i] = h.start;
                if (h.state == 1) s.became_active[i] = 1, s.kinds_active |= 1u << h.kind;
            }
        }
        for (int n = 0, count = std::min(16, ctpt_count_owned(-1)); n < count; ++n) {
            const int owner = ctpt_get_point_team(n);
            if (s.owners[n] != -9 && owner != s.owners[n]) ++s.owner_changes;
            s.owners[n] = owner;
        }
        // A stage vehicle is one no player owns; its first place is noted by its serial (a
        // warp or a respawn keeps the serial).
        int stage_now = 0;
        for (int v = 0; v < vehicle_count(); ++v) {
            const Vehicle* veh = vehicle_at(v);
            if (!veh || machine_key_owner(veh->key) != -1 || veh->type != 2) continue;
            ++stage_now;
            const int serial = int(veh->key & 0xFFFu);
            if (std::find(s.stage_serials.begin(), s.stage_serials.end(), serial) == s.stage_serials.end())
                s.stage_serials.push_back(serial), s.stage_spawned.push_back(veh->spawn);
        }
        s.stage_vehicles = std::max(s.stage_vehicles, stage_now);
        // Once the pilot's robot is on the field, the stage vehicle nearest to it is brought
        // beside it: the cockpit shows the boarding prompt for it (it can be entered one
        // second after it was placed); the pilot's action button boards it, and after a
        // second on board leaves it. Then a two-seat vehicle of the test's own for the
        // pilot, which the pilot gets in.
        const int me = net_get_my_player_id();
        s.pilot = me;
        if (me >= 0 && me < kPlayerCount && s.machine == MACHINE_KEY_NONE) {
            const PlayerWork& w = player_system().records()[size_t(me)];
            if (w.state == 5 && s.prompt_key == MACHINE_KEY_NONE) {
                float best = 1e30f;
                for (int v = 0; v < vehicle_count(); ++v)
                    if (const Vehicle* veh = vehicle_at(v); veh && machine_key_owner(veh->key) == -1 && veh->type == 2) {
                        const float dx = veh->pos.x - w.pos.x, dz = veh->pos.z - w.pos.z;
                        if (dx * dx + dz * dz < best) best = dx * dx + dz * dz, s.prompt_key = veh->key;
                    }
                if (s.prompt_key != MACHINE_KEY_NONE) {
                    // Facing the field's middle (a vehicle at yaw 0 faces -z), where it is driven.
                    const Vec3 facing{0, w.pos.z < 0 ? 3.14159265f : 0.0f, 0};
                    const uint32_t made = bring_vehicle(s, vec3_add(w.pos, Vec3{1.9f, 0, 0}), s.prompt_key, facing);
                    if (made != MACHINE_KEY_NONE) s.prompt_key = made;
                }
            }
            const bool prompting = s.prompt_key != MACHINE_KEY_NONE && s.ride_phase < 6 && s.prompt_wait < 900;
            PadState& pad = input_left_pad();
            PadState& grip = input_right_pad();
            pad.pressed &= ~kActionButton;
            pad.held &= ~kActionButton;
            pad.value[1] = 0;
            grip.held &= ~kGripA, grip.pressed &= ~kGripA;
            grip.value[7] = 0;
            if (const MachineWork* t = s.target != MACHINE_KEY_NONE ? machine_find_record(s.target) : nullptr) {
                s.target_life = t->life;
                if (t->batch_attacker == me) s.target_hit_by_pilot = true;
            }
            if (prompting) {
                ++s.prompt_wait;
                ++s.ride_wait;
                const MachineWork* m = machine_find_record(s.prompt_key);
                const float dist = m ? std::sqrt(point_dist_sq(&w.pos, &m->pos)) : -1.0f;
                if (s.ride_phase == 0 && s.prompt_ok == -1 && m && dist > 4.0f) {
                    // The master's announcement of the stage's vehicles put it back at its
                    // layout place: brought beside the pilot again.
                    const Vec3 facing{0, w.pos.z < 0 ? 3.14159265f : 0.0f, 0};
                    bring_vehicle(s, vec3_add(w.pos, Vec3{1.9f, 0, 0}), s.prompt_key, facing);
                } else if (s.ride_phase == 0 && s.prompt_ok == -1 && w.cockpit) {
                    s.prompt_ok = w.cockpit->input.machine_ok, s.prompt_ng = w.cockpit->input.machine_ng;
                    if (uint32_t(s.prompt_ok) == s.prompt_key) s.ride_phase = 1, s.ride_wait = 0, press(pad);
                } else if (s.ride_phase == 1 && machine_of_player(me) == int32_t(s.prompt_key)) {
                    s.ride_phase = 2, s.ride_wait = 0;
                    if (m) s.drive_from = m->pos;
                    s.driven_robot = std::sqrt(point_dist_sq(&w.pos, &s.drive_from));
                } else if (s.ride_phase == 2 && s.ride_wait < 180) {
                    // The stick forward: two seconds at the wheel; then a second to stop.
                    if (s.ride_wait < 120) pad.value[1] = 1.0f;
                } else if (s.ride_phase == 2) {
                    // Seated where the vehicle is, with its panel open, carried along the way
                    // the stick drove it.
                    s.seated_state = w.state;
                    s.seat_off = dist;
                    s.panel_open = w.cockpit && w.cockpit->machine_panel.in_machine;
                    if (m) {
                        const float dx = m->pos.x - s.drive_from.x, dz = m->pos.z - s.drive_from.z;
                        s.driven = std::sqrt(dx * dx + dz * dz);
                        s.driven_robot = std::fabs(std::sqrt(point_dist_sq(&w.pos, &s.drive_from)) - s.driven_robot);
                    }
                    machine_change_seat(s.prompt_key, me, 1);
                    s.ride_phase = 3, s.ride_wait = 0;
                } else if (s.ride_phase == 3 && s.ride_wait > 90) {
                    s.ride_phase = 5, s.ride_wait = 0, press(pad);  // the gun seat was never given
                } else if (s.ride_phase == 3) {
                    const Vehicle* veh = vehicle_find(s.prompt_key);
                    Mat4 muzzle;
                    if (veh && vehicle_find_seat(veh, me) == 1 && vehicle_seat_node_lookup(0, s.prompt_key, 0, &muzzle)) {
                        // A vehicle of the other side 14 m along the gun's barrel, on the ground.
                        Vec3 fwd;
                        mat_transform_dir(muzzle, {0, 0, 1}, fwd);
                        fwd.y = 0;
                        vec_normalize(fwd);
                        const Vec3 at{muzzle.m[3], muzzle.m[7], muzzle.m[11]};
                        s.muzzle_height = at.y;
                        MachineSpawnParam p;
                        p.owner = me;
                        p.serial = 7;
                        p.type = 2;
                        p.team = 1 - w.team;
                        p.seat_count = 2;
                        p.pos = Vec3{at.x + fwd.x * 14.0f, 0.0f, at.z + fwd.z * 14.0f};
                        p.send = 1;
                        s.target = machine_spawn(p);
                        if (const MachineWork* t = machine_find_record(s.target)) s.target_life0 = t->life;
                        s.gun_seat = 1;
                        s.ride_phase = 4, s.ride_wait = 0;
                    }
                } else if (s.ride_phase == 4 && s.ride_wait < 150) {
                    // The look down onto the target's body (its centre 0.8 m up on the ground, 14 m
                    // off), the trigger held. The grip's travel is past its dead zone; pushed
                    // back, the look goes down.
                    const float drop = std::atan2(s.muzzle_height - 0.8f, 14.0f);
                    grip.value[7] = -(std::clamp(drop / 0.5f, 0.0f, 1.0f) * 0.9f + 0.1f);
                    if (s.ride_wait > 30) grip.held |= kGripA, grip.pressed |= s.ride_wait == 31 ? kGripA : 0u;
                } else if (s.ride_phase == 4) {
                    s.ride_phase = 5, s.ride_wait = 0, press(pad);
                } else if (s.ride_phase == 5 && s.ride_wait == 30) {
                    s.off_state = w.state;
                    s.off_machine = machine_of_player(me);
                    s.off_dist = dist;
                    s.ride_phase = 6;
                }
            }
            if (w.state == 5 && !prompting) {
                MachineSpawnParam p;
                p.owner = me;
                p.type = 2;
                p.team = w.team;
                p.seat_count = 2;
                // At the middle control point, where the bots meet.
                const ControlPointWork* mid = ctpt_point(ctpt_count_owned(-1) / 2);
                p.pos = mid ? mid->pos : w.pos;
                p.send = 1;
                s.machine = machine_spawn(p);
                if (s.machine != MACHINE_KEY_NONE) machine_enter(s.machine, me);
                // The unmanned turret (definition 10) beside it.
                ItemPlaceRequest q;
                item_place_request_init(q);
                q.owner = me;
                q.def_index = kTurretDef;
                q.pos = vec3_add(p.pos, Vec3{4, 0, 0});
                s.item = item_place(q);
            }
        }
        if (const MachineWork* m = s.machine != MACHINE_KEY_NONE ? machine_find_record(s.machine) : nullptr) {
            s.riders = std::max(s.riders, m->rider_count);
            s.machine_life = m->life, s.machine_life_max = m->life_max;
        }
        watch_rider(s);
        set_up_duel(s);
        s.items_most = std::max(s.items_most, item_live_count());
        s.vehicles = std::max(s.vehicles, vehicle_count());
        for (int v = 0; v < vehicle_count(); ++v)
            if (const Vehicle* veh = vehicle_at(v)) {
                for (int k = 0; k < veh->seat_count && k < VEHICLE_SEATS; ++k)
                    if (veh->seats[k].rider >= 0) ++s.boarded;
                if (veh->life_ratio < 1.0f && veh->life_ratio > 0.0f) ++s.vehicle_hurt;
            }
        for (int i = 0; i < kPlayerCount; ++i) {
            const PlayerWork& w = player_system().records()[size_t(i)];
            const bool down = w.state == 6 || w.state == 7;
            const bool was = s.last_state[i] == 6 || s.last_state[i] == 7;
            if (w.flags & pflag::ENTERED) s.entered[i] = true;
            // A worn bot of the pilot's side (a third of its life left), ten seconds in.
            if (s.worn < 0 && s.seconds >= 10 && (w.flags & pflag::BOT) && w.state == 5 && s.pilot >= 0 &&
                w.team == player_system().records()[size_t(s.pilot)].team) {
                s.worn = i;
                get_player_work(i)->life = w.life_max / 3;
            }
            if ((w.flags & pflag::BOT) && w.state == 11) ++s.bot_vehicle_frames;
            if ((w.flags & pflag::BOT) && (w.state == 10 || w.state == 11) && machine_of_player(i) != -1) {
                if (++s.bot_seat_run[i] > s.bot_seat_longest) s.bot_seat_longest = s.bot_seat_run[i], s.bot_seat_longest_by = i;
            } else {
                s.bot_seat_run[i] = 0;
            }
            // The score counts a vehicle's first boarding only (the game server's first rider).
            if (w.state == 11 && s.last_state[i] != 11) {
                const uint32_t k = uint32_t(machine_of_player(i));
                const bool first = std::find(s.boarded_keys.begin(), s.boarded_keys.end(), k) == s.boarded_keys.end();
                if (first) s.boarded_keys.push_back(k);
                if (first && (w.flags & pflag::BOT)) ++s.vehicle_boards[i];
            }
            if (w.flags & pflag::BOT) {
                const BotWork* bot = bot_of(i);
                const int32_t in = machine_of_player(i);
                if (bot && (w.state == 10 || w.state == 11) && in != -1) {
                    ++s.bot_ride_frames;
                    if (bot->self.machine_id != in) ++s.bot_ride_unknown;
                }
                if (bot && i == s.worn && w.state == 5 && bot->self.machine_id != -1 &&
                    machine_type_class(uint32_t(bot->self.machine_id)) == 0)
                    ++s.worn_at_pod;
            }
            // (The frame a robot gives up its seat it is still in the pod state, seatless.)
            if (w.state == 10 && machine_of_player(i) != -1 && machine_type_class(uint32_t(machine_of_player(i))) != 0)
                ++s.pod_strays;
            if ((w.flags & pflag::BOT) && w.state == 10 && s.last_state[i] != 10) {
                ++s.pod_boardings;
                if (i == s.worn) ++s.worn_boardings;
            } else if ((w.flags & pflag::BOT) && w.state == 5 && s.last_state[i] == 10) {
                ++s.pod_leaves;
                if (i == s.worn) ++s.worn_leaves;
            }
            if ((w.flags & pflag::ENTERED) && down && !was) {
                ++s.downed[i];
                const int by = w.last_damage.words[0];
                // Another side's shot: every other robot in the free-for-all.
                const bool other = by >= 0 && by < kPlayerCount && by != i &&
                                   (kind_ == 5 || player_system().records()[size_t(by)].team != w.team);
                if (other) ++s.downs_by[by];
                if (other && w.cockpit) s.defeats_pending.push_back({i, by});
            }
            s.last_state[i] = w.state;
        }
        for (size_t k = 0; k < s.defeats_pending.size();) {
            const auto [victim, killer] = s.defeats_pending[k];
            const CockpitHudInput& in = player_system().records()[size_t(victim)].cockpit->input;
            if (in.state != 6 && in.state != 7) {
                ++k;
                continue;
            }
            const ArmsUnit* arms = player_system().records()[size_t(killer)].arms_unit;
            bool carried = false;
            for (int slot = 0; arms && slot < ARMS_UNIT_SLOTS; ++slot) carried |= arms->slots[slot].arms_id == in.defeat.defeat_weapon;
            if (in.defeat.killer == killer && in.defeat.defeat_kind == 1 && carried)
                ++s.defeats_named;
            else if (s.defeat_fault.empty())
                s.defeat_fault = "player " + std::to_string(victim) + " downed by " + std::to_string(killer) + ": killer " +
                                 std::to_string(in.defeat.killer) + ", kind " + std::to_string(in.defeat.defeat_kind) +
                                 ", weapon " + std::to_string(in.defeat.defeat_weapon);
            s.defeats_pending.erase(s.defeats_pending.begin() + std::ptrdiff_t(k));
        }
    }

    // A robot of this cabinet put at `pos` facing `yaw`, as its placement at a spawn spot puts it.
    static void place_robot(int i, const Vec3& pos, float yaw) {
        PlayerWork* w = get_player_work(i);
        if (!w) return;
        w->pos = w->prev_pos = pos;
        w->velocity = Vec3{};
        w->view_angles = Vec3{0.0f, yaw, 0.0f};
        const Vec3 rot{0.0f, yaw, 0.0f};
        if (w->robctrl) {
            robctrl_place(&w->robctrl, &w->pos, &rot, nullptr);
            w->robctrl->ctrl_kind = 1;  // the placement's reset made it a pilot's controller
        }
        if (RobModel* m = w->robot_model) m->position = m->position_out = pos, m->angles = rot;
    }

    // Twenty seconds in, where the robots fight each other and nobody has been downed by
    // another side yet: a bot with a sliver of its life is put 12 m in front of a bot of
    // another side, facing it; again every four seconds (another pair as they stand) until
    // a down comes. The bots on the test's other errands (the worn one, the rider) stay out.
    void set_up_duel(Seen& s) {
        if (kind_ == 3 || s.seconds < 20 || s.pilot < 0) return;
        int downs = 0;
        for (int d : s.downs_by) downs += d;
        if (downs > 0 || (s.duels > 0 && ++s.duel_wait < 240)) return;
        const auto& recs = player_system().records();
        const int pilot_team = recs[size_t(s.pilot)].team;
        auto free_bot = [&](int i) {
            const PlayerWork& w = recs[size_t(i)];
            return (w.flags & pflag::BOT) && (w.flags & pflag::ENTERED) && w.state == 5 && machine_of_player(i) == -1 &&
                   i != s.worn && i != s.rider;
        };
        // Each set-up takes the next pair in turn, so a pair that stands where it cannot fight
        // is not tried again and again.
        int victim = -1, shooter = -1;
        for (int k = 0; k < kPlayerCount && victim < 0; ++k) {
            const int i = (s.duels + k) % kPlayerCount;
            if (free_bot(i) && (kind_ == 5 || recs[size_t(i)].team != pilot_team)) victim = i;
        }
        for (int k = 0; k < kPlayerCount && victim >= 0 && shooter < 0; ++k) {
            const int i = (s.duels + k) % kPlayerCount;
            if (i != victim && free_bot(i) && (kind_ == 5 || recs[size_t(i)].team != recs[size_t(victim)].team)) shooter = i;
        }
        if (victim < 0 || shooter < 0) return;
        const PlayerWork& e = recs[size_t(shooter)];
        const float yaw = e.view_angles.y;  // forward is (-sin, 0, -cos)
        const Vec3 at{e.pos.x - 12.0f * std::sin(yaw), e.pos.y, e.pos.z - 12.0f * std::cos(yaw)};
        place_robot(victim, at, yaw + 3.14159265f);
        get_player_work(victim)->life = std::max(1.0f, recs[size_t(victim)].life_max / 50);
        s.duel_victim = victim, s.duel_shooter = shooter;
        ++s.duels, s.duel_wait = 0;
    }

    static const BotWork* bot_of(int player) {
        for (int k = 0; k < kPlayerCount; ++k)
            if (const BotWork* b = bot_work_at(k); b && (b->flags & BOT_ASSIGNED) && b->player == player) return b;
        return nullptr;
    }

    // Fifteen seconds in, the other stage vehicle (not the pilot's) is brought beside a bot
    // of the pilot's side, again while it stands off it; from then on the bot is watched on
    // its seat. A bot that has not boarded in ten seconds gives way to the next (three at
    // most), and the vehicle is brought again to one that left it before it drove 3 m (a
    // danger took it out of the seat), four boardings at most.
    void watch_rider(Seen& s) {
        if (s.rider < 0 && s.riders_tried < 3 && s.seconds >= 15 && s.seconds < 45 && s.pilot >= 0) {
            // A supporter (the bots that ride), clear of the pilot's own ride.
            const PlayerWork& pilot = player_system().records()[size_t(s.pilot)];
            for (int i = 0; i < kPlayerCount && s.rider < 0; ++i) {
                const PlayerWork& w = player_system().records()[size_t(i)];
                const BotWork* b = bot_of(i);
                if (b && b->role == 3 && w.state == 5 && i != s.worn && !(s.rider_tried_mask & (1u << i)) &&
                    point_dist_sq(&w.pos, &pilot.pos) > 400.0f)
                    s.rider = i, ++s.riders_tried, s.rider_tried_mask |= 1u << i, s.rider_wait = 0;
            }
            for (int v = 0; v < vehicle_count() && s.rider >= 0 && s.rider_vehicle == MACHINE_KEY_NONE; ++v)
                if (const Vehicle* veh = vehicle_at(v); veh && machine_key_owner(veh->key) == -1 && veh->type == 2 &&
                                                        veh->key != s.prompt_key && machine_get_rider_count(veh->key) == 0)
                    s.rider_vehicle = veh->key;
        }
        if (s.rider < 0 || s.rider_vehicle == MACHINE_KEY_NONE) return;
        const PlayerWork& w = player_system().records()[size_t(s.rider)];
        const MachineWork* m = machine_find_record(s.rider_vehicle);
        const bool seated = (w.state == 11) && machine_of_player(s.rider) == int32_t(s.rider_vehicle);
        // Not once the bot has asked for a seat: a vehicle placed anew sits nobody.
        const MachineTaskWork* mt = machine_task_work();
        const bool asked = machine_of_player(s.rider) != -1 || (mt && mt->players[size_t(s.rider)].pending);
        const bool bring = s.rider_driven <= 3.0f && s.rider_boardings < 4;
        if (bring && w.state == 5 && !asked && ++s.rider_wait < 600 && m && point_dist_sq(&w.pos, &m->pos) > 9.0f) {
            const Vec3 facing{0, w.pos.z < 0 ? 3.14159265f : 0.0f, 0};
            const uint32_t made = bring_vehicle(s, vec3_add(w.pos, Vec3{1.9f, 0, 0}), s.rider_vehicle, facing);
            if (made != MACHINE_KEY_NONE) s.rider_vehicle = made;
        }
        if (!s.rider_boardings && s.rider_wait >= 600) {
            s.rider = -1;  // the next supporter
            return;
        }
        if (seated && s.last_state[s.rider] != 11 && m) ++s.rider_boardings, s.rider_from = m->pos;
        if (seated && m) {
            const float dx = m->pos.x - s.rider_from.x, dz = m->pos.z - s.rider_from.z;
            s.rider_driven = std::max(s.rider_driven, std::sqrt(dx * dx + dz * dz));
        }
        if (w.state == 5 && s.last_state[s.rider] == 11) ++s.rider_leaves, s.rider_wait = 0;
    }

    Seen run(int kind, int seconds, uint32_t seed) {
        Seen s;
        kind_ = kind;
        std::fill(std::begin(s.owners), std::end(s.owners), -9);
        start(kind, seconds, seed);
        if (HasFatalFailure()) {
            stop();
            return s;
        }
        bool stage_info_sent = false;
        const int limit = (seconds + 10) * 60;
        for (int f = 0; f < limit; ++f) {
            if (!stage_info_sent && gs_battle_mode()) {
                NetForm_StageInfo si;
                if (fill_stage_info(si)) send(si);
                stage_info_sent = true;
            }
            frame();
            watch(s);
            s.seconds = (f + 1) / 60;
            if (watch_->seen) {
                s.decided = true;
                break;
            }
        }
        report(s);
        stop();
        return s;
    }

    void report(const Seen& s) {
        if (!std::getenv("QVD_BATTLE_TRACE")) return;
        std::printf("happenings planned %d, kinds active %x, changes %d, items %d, vehicles %d boarded %d hurt %d\n",
                    s.planned, s.kinds_active, s.owner_changes, s.items_most, s.vehicles, s.boarded, s.vehicle_hurt);
        std::printf("pods: boarded %d left %d (the worn bot %d: %d, %d, at a pod %d) strays %d; bots on vehicles %d frames, riding %d (unknown %d)\n",
                    s.pod_boardings, s.pod_leaves, s.worn, s.worn_boardings, s.worn_leaves, s.worn_at_pod, s.pod_strays,
                    s.bot_vehicle_frames, s.bot_ride_frames, s.bot_ride_unknown);
        std::printf("longest bot seat %d frames (bot %d)\n", s.bot_seat_longest, s.bot_seat_longest_by);
        std::printf("duels set up %d (last: bot %d in front of bot %d)\n", s.duels, s.duel_victim, s.duel_shooter);
        std::printf("supporters tried %d (mask %x); roles:", s.riders_tried, s.rider_tried_mask);
        for (int i = 0; i < kPlayerCount; ++i)
            if (const BotWork* b = bot_of(i)) std::printf(" %d:%d", i, int(b->role));
        std::printf("\n");
        std::printf("rider %d in %x: boarded %d, drove %.1f m, left %d\n", s.rider, s.rider_vehicle, s.rider_boardings, s.rider_driven, s.rider_leaves);
        std::printf("machine %x riders %d life %.1f / %.1f; item %x live %d\n", s.machine, s.riders, s.machine_life, s.machine_life_max, s.item, s.items_most);
        for (int i = 0; i < s.planned; ++i) std::printf("  happening %d start %d active %d\n", i, s.starts[size_t(i)], s.became_active[size_t(i)]);
        for (int i = 0; i < kPlayerCount; ++i) {
            const ScoreRecord* r = score_record(i);
            if (!r) continue;
            int medals = 0;
            for (int m : r->medal_counts) medals += m;
            std::printf("  player %d: downs by %d downed %d | kills %d downed %d captures %d shutdowns %d total %d medals %d boardings %d mdmg %d\n", i,
                        s.downs_by[i], s.downed[i], r->kills, r->downed, r->captures, r->shutdowns, r->total, medals, r->vehicle_boardings, r->machine_damage_pts);
        }
    }
};

// Each kind of the demo rules: the rule's happenings are planned and every one whose start
// the battle reaches happens; control points change hands where the kind has them; the
// pilot boards a stage vehicle by the action button, rides and leaves it, and boards one
// more; the score records count the kills, captures and boardings the
// battle made, and the kill medals pass on
// them (no medal passes in the co-op battle or the free-for-all, where the battle rows are
// blocked). A table of what was seen against what was counted.
TEST_P(BattleEvents, HappeningsCapturesBoardingsKillsAndMedalsAsCounted) {
    const KindCase c = GetParam();
    // The free-for-all's robots spread over the whole field: its first down comes later; the
    // control points' robots go round the stage's vehicles on their way to the points (and
    // the pilot's ride comes first), so their first shot at a vehicle comes later too.
    // What must happen comes from the test's own set-ups (the vehicles brought to the pilot
    // and to a supporter, the worn bot, the duel), not from the seed.
    const Seen s = run(c.kind, c.kind == 5 || c.kind == 2 ? 120 : 60, c.seed);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(s.decided) << c.name << ": the battle did not end";

    EXPECT_GE(s.planned, 1) << c.name << ": template 0 plans one to three happenings at a chance of 100 %";
    for (int i = 0; i < s.planned; ++i) {
        if (s.starts[size_t(i)] + 2 < s.seconds) {
            EXPECT_TRUE(s.became_active[size_t(i)]) << c.name << ": happening " << i << " starting at "
                                                   << s.starts[size_t(i)] << " s never ran";
        }
    }
    EXPECT_NE(s.kinds_active, 0u) << c.name;

    if (c.points_change) {
        EXPECT_GE(s.owner_changes, 1) << c.name << ": no control point changed hands";
    }

    // The layout's vehicle spawns: one vehicle by each core where the layout places it; the
    // pilot's cockpit offers to board the one brought beside it.
    EXPECT_EQ(s.stage_vehicles, 2) << c.name << ": the stage's vehicles";
    ASSERT_EQ(s.stage_spawned.size(), 2u) << c.name;
    for (const Vec3& at : s.stage_spawned) {
        EXPECT_NEAR(std::fabs(at.x), 24.0f, 0.5f) << c.name;
        EXPECT_NEAR(std::fabs(at.z), 74.0f, 0.5f) << c.name;
    }
    EXPECT_NE(s.stage_spawned[0].z > 0, s.stage_spawned[1].z > 0) << c.name << ": both by the same core";
    EXPECT_EQ(uint32_t(s.prompt_ok), s.prompt_key) << c.name << ": no boarding prompt beside the vehicle";
    EXPECT_EQ(s.prompt_ng, -1) << c.name;
    // The action button at the prompt boards it: the robot sits on its seat in the vehicle,
    // the cockpit's machine panel open; the button again sets it down beside the vehicle.
    EXPECT_GE(s.ride_phase, 2) << c.name << ": the action button got the pilot no seat";
    EXPECT_EQ(s.seated_state, 11) << c.name << ": the seated pilot's state";
    EXPECT_GE(s.seat_off, 0.0f) << c.name;
    EXPECT_LT(s.seat_off, 3.0f) << c.name << ": the seated robot is not in the vehicle";
    EXPECT_TRUE(s.panel_open) << c.name << ": no machine panel while seated";
    // Two seconds of the stick forward drive it metres (well short of its top speed's
    // 2 x 32 m), the seated robot carried along.
    EXPECT_GT(s.driven, 5.0f) << c.name << ": the driver's stick did not move the vehicle";
    EXPECT_LT(s.driven, 64.0f) << c.name;
    EXPECT_NEAR(s.driven_robot, s.driven, 3.0f) << c.name << ": the robot did not go with the vehicle";
    // Its gun seat fires where the rider aims: the other side's vehicle in its line takes the
    // pilot's hits.
    EXPECT_EQ(s.gun_seat, 1) << c.name << ": the pilot got no gun seat";
    // A worn bot takes to its side's repair pod by the action button and leaves it again;
    // nobody is ever in the pod state in another machine.
    if (c.pods) {
        EXPECT_GE(s.worn, 0) << c.name;
        EXPECT_GE(s.worn_boardings, 1) << c.name << ": the worn bot never boarded a repair pod";
        EXPECT_GE(s.worn_leaves, s.worn_boardings - 1) << c.name << ": the worn bot stayed in the pod";
        EXPECT_GE(s.worn_leaves, 1) << c.name << ": the worn bot never left the pod";
        EXPECT_GE(s.worn_at_pod, 1) << c.name << ": the worn bot never knew it stood at a pod";
    }
    EXPECT_EQ(s.pod_strays, 0) << c.name;
    // A supporting bot at a vehicle boards it by its own button, drives it some metres and
    // leaves it.
    if (c.rides) {
        EXPECT_GE(s.rider, 0) << c.name;
        EXPECT_GE(s.rider_boardings, 1) << c.name << ": bot " << s.rider << " never boarded the vehicle beside it";
        EXPECT_GT(s.rider_driven, 3.0f) << c.name << ": the bot did not drive the vehicle";
        EXPECT_GE(s.rider_leaves, 1) << c.name << ": the bot never left the vehicle";
    }
    // A bot sits no longer than its scripts keep it (four seconds in a pod, five driving, a
    // second's wait for either seat): one that turned to something else while its seat was on
    // the way takes the ask back rather than sitting until it rides again.
    EXPECT_LE(s.bot_seat_longest, 600) << c.name << ": bot " << s.bot_seat_longest_by << " stayed in its seat";
    // A riding bot knows the machine it sits in (its scripts decide from it when to leave).
    EXPECT_EQ(s.bot_ride_unknown, 0) << c.name << " of " << s.bot_ride_frames << " frames riding";
    EXPECT_GT(s.target_life0, 0.0f) << c.name;
    EXPECT_LT(s.target_life, s.target_life0) << c.name << ": the seat's gun did not hurt the vehicle in its line";
    EXPECT_TRUE(s.target_hit_by_pilot) << c.name << ": no hit on the target was the pilot's";
    EXPECT_EQ(s.off_state, 5) << c.name << ": the pilot is not on foot after leaving";
    EXPECT_EQ(s.off_machine, -1) << c.name << ": the pilot still holds its seat";
    EXPECT_GT(s.off_dist, 2.0f) << c.name << ": the robot left inside the vehicle";
    EXPECT_LT(s.off_dist, 5.0f) << c.name << ": the robot left far from the vehicle";
    // The vehicle placed at the middle point: the pilot got in, and its record counts its
    // boardings (every other record none).
    EXPECT_NE(s.machine, MACHINE_KEY_NONE) << c.name << ": no vehicle was placed";
    EXPECT_GE(s.riders, 1) << c.name << ": the pilot never got into the vehicle";
    EXPECT_GE(s.vehicles, 1) << c.name << ": the vehicle has no body";
    if (c.vehicles_hit) {
        EXPECT_GE(s.vehicle_hurt, 1) << c.name << ": no shot hurt a vehicle";
    }
    // The turret the pilot set up stands in the field.
    EXPECT_NE(s.item, ITEM_KEY_NONE) << c.name << ": the turret was not placed";
    EXPECT_GE(s.items_most, 1) << c.name << ": the turret never stood in the field";

    int captures = 0, downs = 0, medals = 0;
    for (int i = 0; i < kPlayerCount; ++i) {
        const ScoreRecord* r = score_record(i);
        if (!r || !s.entered[i]) continue;
        captures += r->captures + r->shutdowns;
        downs += s.downs_by[i];
        EXPECT_EQ(r->kills, s.downs_by[i]) << c.name << ": player " << i << "'s kills";
        EXPECT_EQ(r->downed, s.downed[i]) << c.name << ": player " << i << "'s downs";
        // The pilot's two: the stage vehicle by the button, its own placed one; a bot's as it
        // took a vehicle's seat.
        EXPECT_EQ(r->vehicle_boardings, i == s.pilot ? (s.ride_phase >= 2 ? 1 : 0) + 1 : s.vehicle_boards[i])
            << c.name << ": player " << i << "'s boardings";
        for (int g = 0; g < 3; ++g) {
            const int want = c.medals && r->kills >= kKillMedalKills[g] ? 1 : 0;
            EXPECT_EQ(r->medal_counts[kKillMedal + g], want) << c.name << ": player " << i << " with " << r->kills
                                                              << " kills, kill medal " << g;
            medals += r->medal_counts[kKillMedal + g];
        }
    }
    // Every robot of the taking side inside the point is credited, so one change of owner can
    // count several captures; a change nobody is credited for is the fault.
    EXPECT_GE(captures, s.owner_changes) << c.name << ": captures and shut-downs against the points' owner changes";
    if (c.kind != 3) {  // co-op: the robots fight the enemies, not each other
        EXPECT_GE(downs, 1) << c.name << ": nobody was downed";
        // Each robot downed by another side's shot has its killer and weapon in the record its
        // cockpit's defeat window reads.
        EXPECT_GE(s.defeats_named, 1) << c.name;
        EXPECT_TRUE(s.defeat_fault.empty()) << c.name << ": " << s.defeat_fault;
    }
    if (c.medals) {
        EXPECT_GE(medals, 1) << c.name;
    }
}

// A stage vehicle driven straight on for 20 s meets a perimeter wall and stays on the
// field; pushed past the wall it falls, the kill surface under the field destroys it within
// a few seconds, and its spawn brings it back on the ground after its respawn time (it fell
// for good before, its rider with it).
TEST_F(BattleEvents, AVehicleStaysInTheFieldAndOnePushedOffIsDestroyedAndComesBack) {
    start(0, 120, 4245u);
    ASSERT_FALSE(HasFatalFailure());
    uint32_t key = MACHINE_KEY_NONE;
    Vec3 spawn{};
    int f = 0;
    for (; f < 600 && key == MACHINE_KEY_NONE; ++f) {
        frame();
        for (int v = 0; v < vehicle_count() && f >= 300; ++v)
            if (const Vehicle* veh = vehicle_at(v);
                veh && machine_key_owner(veh->key) == -1 && veh->type == 2 && machine_get_rider_count(veh->key) == 0)
                key = veh->key, spawn = veh->spawn;
    }
    ASSERT_NE(key, MACHINE_KEY_NONE) << "no empty stage vehicle";
    auto life = [&] {
        const MachineWork* m = machine_find_record(key);
        return m ? m->life : -1.0f;
    };
    Vec3 far{};
    float top_speed = 0;
    for (int i = 0; i < 20 * 60; ++i) {
        Vehicle* v = vehicle_find(key);
        ASSERT_NE(v, nullptr);
        VehicleInput in;
        in.axis[1] = 1.0f;
        vehicle_set_input(v, in);
        const Vec3 was = v->pos;
        frame();
        top_speed = std::max(top_speed, std::hypot(v->pos.x - was.x, v->pos.z - was.z));
        ASSERT_LT(std::max(std::fabs(v->pos.x), std::fabs(v->pos.z)), 120.0f) << "frame " << i << ": the vehicle left the field";
        ASSERT_GT(v->pos.y, -1.0f) << "frame " << i;
        far = v->pos;
    }
    EXPECT_GT(top_speed, 0.1f) << "the vehicle never moved";
    EXPECT_GT(std::max(std::fabs(far.x), std::fabs(far.z)), 110.0f) << "it stopped short of the walls";
    ASSERT_GT(life(), 0.0f);
    ASSERT_EQ(vehicle_warp({far.x, 0.0f, far.z >= 0 ? 126.0f : -126.0f}, key, {0, 0, 0}), key);
    int destroyed = -1, back = -1;
    for (int i = 0; i < 45 * 60 && back < 0; ++i) {
        frame();
        const Vehicle* v = vehicle_find(key);
        ASSERT_NE(v, nullptr);
        if (destroyed < 0 && !(life() > 0.0f)) destroyed = i;
        if (destroyed >= 0 && life() > 0.0f && std::hypot(v->pos.x - spawn.x, v->pos.z - spawn.z) < 1.0f && std::fabs(v->pos.y) < 0.5f)
            back = i;
    }
    stop();
    ASSERT_GE(destroyed, 0) << "the vehicle off the field was never destroyed";
    EXPECT_LE(destroyed, 3 * 60) << "destroyed late";
    EXPECT_GE(back, 0) << "it never came back at its spawn";
    std::printf("[ scene ] pushed off: destroyed after %d frames, back at its spawn after %d\n", destroyed, back);
}

const KindCase kKinds[] = {
    {"team", 0, false, true, false, true, true},  // its 60 s seldom bring a shot onto a vehicle
    {"control_points", 2, true, true, true, true, true},
    {"coop", 3, false, false, false, false, false},  // its bots fight the enemies, none supports
    // With Aether from each robot's first sortie, 4251's battle has no supporter up and clear
    // of the pilot while the test looks for a rider (15 to 45 s); seeds 1 to 6 have one.
    {"free_for_all", 5, false, false, true, false, true, 1u},
};

INSTANTIATE_TEST_SUITE_P(DemoRules, BattleEvents, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& i) { return std::string(i.param.name); });

}  // namespace
