// A bots-only battle in one headless process: the game server hosted in-process behind the
// loop-back sender, one cabinet whose pilot stands still while the server fills every other
// place with bots, the real player, bot, arms and movement code on the demo stage's ground,
// a virtual clock fed fixed 60 Hz frames as fast as the machine runs, no GL context. The
// battle runs until the game server's battle clock decides it.
#include <gtest/gtest.h>
#include "support/test_paths.h"
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "customize/cstm_table.h"
#include "arms/arms.h"
#include "arms/arms_internal.h"
#include "arms/armstable.h"
#include "arms/arms_shot.h"
#include "arms/bullet.h"
#include "base/log.h"
#include "base/quat.h"
#include "base/rand.h"
#include "base/task.h"
#include "model/fldcol.h"
#include "bot/bot_manager.h"
#include "core/battlesetup.h"
#include "render/render_core.h"
#include "core/gameflow.h"
#include "core/genparam.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/boss/ene_boss_parts.h"
#include "enemy/ene_manager.h"
#include "enemy/ene_record.h"
#include "enemy/zako/zako.h"
#include "result/event/sevs.h"
#include "modes/gamemode.h"
#include "app/startup.h"
#include "gamenet/game_setup.h"
#include "gamenet/lifecycle.h"
#include "gamenet/local_sender.h"
#include "gamenet/net_clock.h"
#include "gamenet/net_session.h"
#include "gamenet/network_task.h"
#include "gamesrv/gs_battle.h"
#include "gamesrv/gs_field.h"
#include "gamesrv/gs_internal.h"
#include "hud/battle_hud.h"
#include "model/scnobj.h"
#include "model/motctl.h"
#include "model/robbody.h"
#include "model/robdata.h"
#include "model/robmodel.h"
#include "render/no_display.h"
#include "movectrl/robmotion.h"
#include "movectrl/seqmot.h"
#include "movectrl/robctrl.h"
#include "bot/bot_core.h"
#include "bot/bot_stage.h"
#include "bot/behave/bot_behave.h"
#include "bot/behave/bot_move.h"
#include "bot/bot_runner.h"
#include "bot/script/bot_data.h"
#include "bot/lifecycle.h"
#include "netform/forms.h"
#include "netform/receiver.h"
#include "field/machine.h"
#include "objective/ctpt.h"
#include "objective/ctpt_data.h"
#include "objective/ctpt_pods.h"
#include "objective/ctpt_query.h"
#include "objective/vehicle.h"
#include "player/player_mend.h"
#include "player/player_system.h"
#include "score/score.h"
#include "score/score_rank.h"
#include "score/score_record.h"
#include "model/colworld.h"
#include "support/fldcol_fixture.h"
#include "battle/battle_harness.h"
#include "base/base_imports.h"
#include "support/scoped_imports.h"

using namespace gsm;

namespace {

uint64_t g_us = 0;
void virtual_timer(int64_t* s, int32_t* us) {
    *s = int64_t(g_us / 1000000u);
    *us = int32_t(g_us % 1000000u);
}

// Script failures the log reports (the fault-injection case counts them).
int g_script_errors = 0, g_script_runaways = 0;
bool count_script_faults(int, const char* text) {
    if (std::strstr(text, "bot script") && std::strstr(text, "injected fault")) ++g_script_errors;
    if (std::strstr(text, "bot script") && std::strstr(text, "runaway")) ++g_script_runaways;
    return false;
}

bool finite3(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Actions in which a bot waits on purpose (sniping, waiting at an emitter): their stuck
// counter is no fault. By the script's name.
bool waiting_action(int32_t action_id) {
    const BotData& d = bot_data();
    for (const BotDataAction& a : d.actions) {
        if (a.id != action_id || a.script < 0 || a.script >= int32_t(d.scripts.size())) continue;
        const std::string& name = d.scripts[size_t(a.script)];
        return name.find("snipe") != std::string::npos || name.find("wait") != std::string::npos;
    }
    return false;
}

// The weapon families of the demo arms table (data/arms/arms.txt): rifles, machine guns,
// thrown arms, blades, fixed guns, repair.
constexpr int kFamilies[6] = {0, 7, 33, 52, 59, 79};
constexpr int kBladeFamily = 52;
constexpr int kThrownGroup = 28;
constexpr int kRepairGroup = 107;  // a repair gun's record group: a shot waits, it spends no round  // a thrown arms' record group: its shells are lobbed at a chosen point
constexpr uint32_t kStrikeSeq = 11;  // the demo sequences' melee strike
int family_index(int arms_id) {
    if (arms_id < 0 || arms_id >= ARMS_COUNT) return -1;
    const int f = get_arms_record(arms_id, false).family;
    for (int k = 0; k < 6; ++k)
        if (kFamilies[k] == f) return k;
    return -1;
}

struct BattleCase {
    const char* name;
    int kind;
    int seconds;
    int max_player;
    int max_bot;
};

struct Outcome {
    bool decided = false;
    int factor = -1, winner = -1;
    float vital[2] = {};
    int bots = 0, frames = 0;
    int pad_frames = 0;            // bot frames with a movement stick off centre
    int fire_frames = 0;           // bot frames with the fire button held
    int enemy_frames = 0;          // bot frames with an enemy found
    int shots = 0;                 // rounds the bots' arms spent
    int hurt = 0;                  // robots that lost life to a shot
    int downs = 0;                 // robots downed by another team's shot
    int server_downs = 0;          // downs the game server counted
    int deaths[2] = {};            // robots of each team downed, by any cause
    int deaths_early[2] = {};      // the same, ten frames before the end (forms still on the way)
    int deaths_revivable = 0;      // robots downed a restart's countdown before the end or earlier
    float hud[2] = {1.0f, 1.0f};   // this cabinet's team gauges (the HUD's) at the end
    int hud_lag = -1;              // frames the HUD's gauges trail the game server's (-1: never met)
    int zako = 0;                  // co-op: the most zako units in play at once
    int boss = 0;                  // co-op: frames with the boss present
    int owner_changes = 0;         // control points that went to another owner (a team or none)
    int owners[8] = {-9, -9, -9, -9, -9, -9, -9, -9};  // the owners last seen (-9 not yet)
    int zako_hurt = 0;             // co-op: zako units that lost life to the players' side
    int zako_downs = 0;            // co-op: zako units downed (their life spent)
    int boss_parts = 0;            // co-op: the boss's parts with a field object (its hit points)
    int boss_parts_hurt = 0;       // co-op: the boss's parts that lost hit points
    float boss_part_low = 1.0f;    // co-op: the lowest share of its hit points a part kept (0: destroyed)
    std::vector<std::pair<uint32_t, int>> zako_seen;  // unit id, 1 hurt | 2 down (not carried to the parent)
    bool was_hurt[kPlayerCount] = {};
    int last_state[kPlayerCount] = {};
    int lead_core = -1;            // control-point battle: the side of the leading core at the end
    int stage_info = 0;            // the game server took the stage information
    int top = -1;                  // the one best player of the overall ranking (-1 shared or none)
    int rounds[kPlayerCount] = {};  // the last slot and rounds seen in hand, by player (-1 none)
    float gauge_seen[kPlayerCount] = {};  // the gauge of the arms in hand, by player
    int off_field = 0;             // robots that ended beyond the demo ground (its walls) or below it
    int stacked = 0;               // robots that entered within 1 m of a robot in the fight
    int moved = 0;                 // bots that walked at least 10 m or fired
    int fired[kPlayerCount] = {};  // rounds fired, by player
    // By weapon family of the demo arms table (kFamilies): rounds the bots spent and hits
    // that cost a robot life (the family of the arms its last damage names).
    int family_shots[6] = {}, family_hits[6] = {};
    int repair_wait[kPlayerCount] = {};  // the repair gun's wait after a shot, by player
    int mends_seen[kPlayerCount] = {};   // the repair weapons' mends a robot has had
    // Melee: strikes begun (a robot's upper body entering the strike sequence), the life
    // the blades' hits took, and hits whose damage is not the arms table's for the pair
    // (the life left bounds it).
    int strikes = 0, melee_off = 0;
    // Downs and revival: robots back in the fight after a down, and the longest a robot
    // stayed down (frames). Stuck: the longest run of frames a bot pushed its movement stick
    // and stayed within 2 m of one place.
    int revived = 0, longest_down = 0, longest_stuck = 0;
    // The longest run of frames a robot in the fight spent off the ground.
    int longest_air = 0;
    // The battle rule's wait from a down to the restart (frames).
    int restart_wait = kPlayerRestartFrames;
    int air_frames[kPlayerCount] = {};
    int down_since[kPlayerCount] = {};
    int stuck_frames[kPlayerCount] = {};
    Vec3 stuck_at[kPlayerCount] = {};
    float melee_damage = 0;
    uint32_t upper_seq[kPlayerCount] = {};
    float life_seen[kPlayerCount] = {};
    float path[kPlayerCount] = {};  // metres walked on the ground plane, by player
    Vec3 first[kPlayerCount] = {};
    bool entered[kPlayerCount] = {};  // seen in the fight
    int points[2] = {};            // control points held by each team at the end
    std::vector<uint64_t> hashes;  // one a second
    std::vector<uint64_t> pos_hashes;  // the robots' positions alone, one a second
    std::string fault;             // the first fault seen, with its frame
};

class BotsBattle : public BattleHarness {
public:
    void SetUp() override {
        BattleHarness::SetUp();
        if (HasFatalFailure()) return;
        // The demo stage's control points, spawn spots and stage information as romtool writes
        // them: every spot must stand on the demo field's ground.
        {
            std::ifstream in(test_binary_dir() + "/rom/ctpt.bin", std::ios::binary);
            const std::vector<uint8_t> img((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::vector<CtptStageData> stages;
            std::string err;
            ASSERT_TRUE(ctpt_data_parse(img.data(), img.size(), stages, err)) << err;
            ASSERT_FALSE(stages.empty());
            for (const CtptStageData& st : stages)
                for (const ControlPointDef& d : st.points) {
                    // A team's base is a sortie choice: a robot sent there needs a spot.
                    if ((d.flags & CPF_BASE) && (d.flags & (CPF_TEAM0 | CPF_TEAM1))) {
                        ASSERT_FALSE(d.spots.empty()) << "a base without a spawn spot at " << d.pos.x << " " << d.pos.z;
                    }
                    for (const SpawnSpot& sp : d.spots)
                        ASSERT_TRUE(std::fabs(sp.pos.x) < 100.0f && std::fabs(sp.pos.z) < 100.0f)
                            << "a spawn spot beyond the demo ground: " << sp.pos.x << " " << sp.pos.z;
                }
        }
        copy_scene_objects();
    }

    // A scene's hand on the battle: called before every frame (null: the battle as it runs).
    std::function<void(int frame)> before_frame;
    // The battle plays the demo co-operative event's rule (the demo general parameters'
    // template 1, its cores and enemy percentages) instead of the built-in template 0.
    bool demo_coop_rule = false;

    // One battle from a clean start; every fault is reported with the case and the seed.
    Outcome run(const BattleCase& c, uint32_t seed) {
        Outcome o;
        start(c, seed);
        if (HasFatalFailure()) {
            stop();
            o.fault = "the battle did not start";
            return o;
        }
        const int limit_frames = (c.seconds + 10) * 60;  // the limit and the end hold
        GsGame* gs = gs_server();
        bool stage_info_sent = false;
        std::vector<std::array<float, 2>> vitals;  // the game server's team gauges, by frame
        std::vector<std::array<int, 2>> deaths;
        for (int f = 0; f < limit_frames && o.fault.empty(); ++f) {
            // The stage information, once the game server's battle runs (the set-up's step
            // sends it when the session is in its battle state), filled as the wiring fills it.
            if (!stage_info_sent && gs_battle_mode()) {
                NetForm_StageInfo si;
                if (!fill_stage_info(si)) o.fault = "no stage information to send";
                send(si);
                stage_info_sent = true;
                if (std::getenv("QVD_BATTLE_TRACE"))
                    std::printf("stage information sent at frame %d: %d points, pid %d\n", f, si.nb_controlpoint, si.pid);
            }
            if (before_frame) before_frame(f);
            frame();
            check(o, f);
            // A down's form reaches the game server in the next frame: the downs of the frame
            // that brings the result came after its decision.
            const int downs_before = o.downs;
            track(o, f);
            if ((f == 30 || f == 900 || f == 3000) && std::getenv("QVD_BATTLE_TRACE")) trace_bots();
            if (f == 300 && std::getenv("QVD_BATTLE_TRACE") && gs_battle_mode())
                std::printf("stage information taken: %d\n", gs_battle_mode()->stage_info_taken);
            if (f % 60 == 59) o.hashes.push_back(state_hash()), o.pos_hashes.push_back(position_hash());
            if (f % 300 == 299 && std::getenv("QVD_BATTLE_TRACE")) {  // every 5 s: the fight with the zako
                const GsmBattle* b0 = gs_battle_mode();
                float near = 1e9f;
                int live = 0;
                if (const ZakoList* zl = zako_list())
                    for (const ZakoUnit& u : zl->units) {
                        if (u.state != 2) continue;
                        ++live;
                        for (const PlayerWork& w : player_system().records())
                            if ((w.flags & pflag::BOT) && (w.flags & pflag::ENTERED))
                                near = std::min(near, std::hypot(w.pos.x - u.body.pos.x, w.pos.z - u.body.pos.z));
                    }
                std::printf("second %d: shots %d, zako live %d nearest %.0f m, hurt %d downs %d;", (f + 1) / 60, o.shots, live,
                            near, o.zako_hurt, o.zako_downs);
                if (const ZakoList* zl = zako_list())
                    for (const ZakoUnit& u : zl->units) std::printf(" %x:%d/%.0f@%.0f", unsigned(u.id) & 0xFFFFF, u.state, u.hp, u.body.pos.y);
                for (int k = 0; k < BOT_POOL; ++k)
                    if (const BotWork* bw = bot_work_validate(bot_work_at(k)))
                        std::printf(" [bot %d act %d tgt %d/%x]", k, bw->runner.action_id, bw->runner.ctx.target_kind,
                                    unsigned(bw->runner.ctx.target_id) & 0xFFFFF);
                std::printf("\n");
                for (int k = 0; k < BOT_POOL; ++k)
                    if (const BotWork* bw = bot_work_validate(bot_work_at(k)); bw && bw->runner.ctx.target_kind == 26) {
                        const auto& cx = bw->runner.ctx;
                        std::printf("  bot %d on a plant at %.1f %.1f %.1f: dist %.1f aim cos %.3f pitch err %.3f flags %x\n", k,
                                    cx.target_pos[0], cx.target_pos[1], cx.target_pos[2], cx.target_dist, cx.aim_cos,
                                    cx.aim_pitch_err, unsigned(cx.flags));
                    }
                if (const BossRecord* bo = ene_boss()) {
                    std::printf("  boss state %d vital %.0f/%.0f targetable %d flags %x downs %d; teams %.3f %.3f; parts:",
                                bo->state, double(bo->vital), double(bo->vital_max), int(bool(bo->flags & BOSS_F_TARGETABLE)),
                                unsigned(bo->flags), int(ene_status_block().down_count), double(b0 ? b0->teams[0].vital : -1),
                                double(b0 ? b0->teams[1].vital : -1));
                    if (bo->parts)
                        for (const BossPart* pt : bo->parts->parts)
                            std::printf(" k%d/%d ph%d ms%d sb%x hr%.4f col%d", pt->kind, pt->index, pt->phase, pt->motion_state,
                                        unsigned(pt->state_bits), double(pt->prev_hit_ratio), int(pt->collidable));
                    Vec3 bp{};
                    ene_get_main_boss_pos(bp);
                    std::printf("  boss at %.0f %.0f %.0f;", bp.x, bp.y, bp.z);
                    for (int k = 0; k < BOT_POOL; ++k)
                        if (const BotWork* bw = bot_work_validate(bot_work_at(k))) {
                            const BotCondVar& dv = bw->view[BV_FIND_DANGER_ITEM_ALL];
                            std::printf(" [bot %d at %.0f %.0f dangers:", k, bw->self.position[0], bw->self.position[2]);
                            for (int i = 0; i < dv.value && dv.entry; ++i)
                                std::printf(" %d", static_cast<const BotKnowEntry*>(dv.entry)[i].type);
                            std::printf("]");
                        }
                    std::printf("\n");
                }
            }
            GsmBattle* b = gs_battle_mode();
            if (b) o.vital[0] = b->teams[0].vital, o.vital[1] = b->teams[1].vital;
            vitals.push_back({o.vital[0], o.vital[1]});
            deaths.push_back({o.deaths[0], o.deaths[1]});
            // The battle's records as the game server's end decision reads them (the mode
            // starts over once the result is out).
            if (b && !watch_->seen) o.lead_core = lead_core_owner(*b), o.stage_info |= int(b->stage_info_taken);
            // The downs the decision counted: the mode starts over only after the finish wait.
            if (b) o.server_downs = b->teams[0].downs + b->teams[1].downs;
            if (watch_->seen) {
                o.downs = downs_before;
                o.points[0] = ctpt_count_owned(0), o.points[1] = ctpt_count_owned(1);
                const RankList& all = score_rank_table().lists[2];
                if (all.count == 1 || (all.count > 1 && all.entries[1].place != all.entries[0].place))
                    o.top = all.entries[0].player;
                o.decided = true;
                o.factor = watch_->result.factor;
                o.winner = watch_->result.winner;
                o.frames = f + 1;
                // This cabinet's gauges follow the game server's through its control-point
                // forms (sent at most five times a second): the frames they trail by.
                const BattleHudWork& hw = battle_hud_work();
                o.hud[0] = hw.team_gauge[0].gauge, o.hud[1] = hw.team_gauge[1].gauge;
                for (int lag = 0; lag <= 30 && lag < int(vitals.size()) && o.hud_lag < 0; ++lag) {
                    const auto& v = vitals[vitals.size() - 1 - size_t(lag)];
                    if (std::fabs(v[0] - o.hud[0]) < 1e-4f && std::fabs(v[1] - o.hud[1]) < 1e-4f) o.hud_lag = lag;
                }
                const auto& early = deaths[deaths.size() > 10 ? deaths.size() - 11 : 0];
                o.deaths_early[0] = early[0], o.deaths_early[1] = early[1];
                o.restart_wait = player_restart_wait_frames();
                const size_t back = size_t(o.restart_wait) + 30;
                if (deaths.size() > back) {
                    const auto& before = deaths[deaths.size() - 1 - back];
                    o.deaths_revivable = before[0] + before[1];
                }
                break;
            }
            if (!gs) break;
        }
        for (int i = 0; i < kPlayerCount; ++i) {
            const PlayerWork& w = player_system().records()[size_t(i)];
            // The enemies' robots ride bot places too; they are the enemy manager's, not seated.
            const bool seated = (w.flags & pflag::BOT) && w.enemy_id == -1;
            if (seated && (w.flags & pflag::ENTERED)) ++o.bots;
            if (seated && (o.path[i] >= 10.0f || o.fired[i] > 0)) ++o.moved;
            if ((w.flags & pflag::ENTERED) && (std::fabs(w.pos.x) > 120.0f || std::fabs(w.pos.z) > 120.0f || w.pos.y < -5.0f))
                ++o.off_field;
            if (std::getenv("QVD_BATTLE_TRACE") && i == 0)
                std::printf("bot frames with the stick off centre: %d, firing %d, an enemy found %d\n", o.pad_frames,
                            o.fire_frames, o.enemy_frames);
            if (std::getenv("QVD_BATTLE_TRACE") && (w.flags & pflag::ENTERED))
                std::printf("player %d team %d state %d at %.1f %.1f %.1f, first %.1f %.1f %.1f, walked %.1f m, life %.0f, "
                            "look %.2f %.2f, arms %d slots %d\n", i, w.team, w.state, w.pos.x, w.pos.y, w.pos.z, o.first[i].x, o.first[i].y,
                            o.first[i].z, o.path[i], w.life, w.view_angles.x, w.view_angles.y, arms_unit_is_live(w.arms_unit),
                            arms_unit_is_live(w.arms_unit) && w.arms_unit->current ? w.arms_unit->current->rounds + 1000 * w.arms_unit->current->mags : -1);
            if (std::getenv("QVD_BATTLE_TRACE") && (w.flags & pflag::ENTERED) && arms_unit_is_live(w.arms_unit)) {
                std::printf("    slots:");
                for (const ArmsSlot& s : w.arms_unit->slots) std::printf(" %d", s.arms_id);
                std::printf(", held %d\n", w.arms_unit->current_slot);
            }
        }
        stop();
        return o;
    }

    // QVD_BATTLE_TRACE=1: what the bots see and do 15 s in, and where every robot ended.
    static void trace_bots() {
        if (std::getenv("QVD_BATTLE_TRACE")) {
        std::printf("bullets live %d, battle kind %d (rule %d, set-up %d)\n", bullet_pool() ? bullet_pool()->live : -1,
                    player_battle_kind(), game_flow().rule ? game_flow().rule->battle_kind : -1,
                    battle_setup().rule.battle_kind);
        {
            const ZakoList* zl = zako_list();
            const GsmBattle* gb = gs_battle_mode();
            std::printf("enemies: manager active %d initialised %d master %d, zako %d, boss %d; situation %d; server: "
                        "enemy state %d, teams %d %d, terms %d, requests %d\n",
                        ene_manager().active, ene_manager().initialised, ene_is_master(),
                        zl ? int(zl->units.size()) : -1, ene_boss() != nullptr, battle_setup().situation[300],
                        gb ? gb->enemy_state.active : -1, gb ? gb->enemy_state.players_team : -9,
                        gb ? gb->enemy_state.enemy_team : -9, gb ? int(gb->enemy_state.terms.size()) : -1,
                        gb ? int(gb->enemy_state.requests.size()) : -1);
            if (zl)
                for (const ZakoUnit& u : zl->units) {
                    std::printf("zako %u team %d state %d at %.1f %.1f %.1f hp %.0f/%.0f point %d model %u\n", unsigned(u.id),
                                u.team, u.state, u.body.pos.x, u.body.pos.y, u.body.pos.z, u.hp, u.hp_max,
                                ene_unit_point(u.id), u.model);
                    std::printf("     mind: mode %d move %d target %d event %d roam %d/%d fail %d goal %d navi %d hover %.1f\n",
                                u.mind.ai_mode, u.mind.move_mode, int(u.mind.target), u.mind.event_type,
                                u.mind.roam_wanted, u.mind.roam_found, u.mind.roam_failed, u.path.has_goal,
                                u.path.navi != nullptr, u.hover_kind);
                }
            if (gb) std::printf("server: place 0 state %d, request seq %d, max cost %d total %d\n", gb->players[0].state,
                                gb->enemy_state.request_seq, gb->enemy_state.max_cost, gb->enemy_state.total_cost);
            if (gb)
                for (int a = 0; a < 5; ++a)
                    std::printf("server area %d: active %d team %d gauge %.2f players %x speed %.3f\n", a,
                                gb->conquest_objects[a].active, gb->conquest_objects[a].team, gb->conquest_objects[a].gauge,
                                gb->conquest_objects[a].player_mask, gb->cp_params.conquer_speed);
        }
        {
            int records = 0;
            for (int i = 0; i < kPlayerCount; ++i) records += score_record(i) != nullptr;
            std::printf("score records: %d\n", records);
        }
        std::printf("points seen by the bots: %d;", bot_cp_count());
        for (int k = 0; k < bot_cp_count(); ++k) {
            float p[3] = {}, q[3] = {};
            bot_cp_position(k, p);
            const float d = bot_cp_area_nearest_point(p, q, k);
            std::printf(" %d: %.0f %.0f owner %d area %.1f;", k, p[0], p[2], bot_cp_owner(k), d);
        }
        std::printf("\n");
    }
    if (std::getenv("QVD_BATTLE_TRACE"))
        for (int k = 0; k < BOT_POOL; ++k)
            if (const BotWork* bw = bot_work_validate(bot_work_at(k))) {
                const BotActionRunner& r = bw->runner;
                const PadState* pad = bot_pad_state(bw, 0);
                std::printf("bot %d player %d state %d action %d flags %x dest %d/%d at %.1f %.1f %.1f route %d "
                            "stuck %d pad %.2f %.2f self %.1f %.1f %.1f script %d result %d cmd %.2f %.2f flags %x\n",
                            k, bw->player, bw->self.state, r.action_id, r.ctx.flags, r.ctx.dest_kind,
                            r.ctx.dest_id, r.ctx.dest_pos[0], r.ctx.dest_pos[1], r.ctx.dest_pos[2],
                            r.ctx.route_state, r.stuck_ticks, pad ? pad->value[0] : 0.0f,
                            pad ? pad->value[1] : 0.0f, bw->self.position[0], bw->self.position[1],
                            bw->self.position[2], r.script != nullptr, r.result, r.cmd[0].value[0], r.cmd[0].value[1], bw->flags);
                std::printf("    view: enemy %d all %d danger %d arg %d events %x aim %.2f %.2f\n", bw->view[BV_FIND_ENEMY].value,
                            bw->view[BV_FIND_ENEMY_ALL].value, bw->view[BV_DANGER].value, bw->view[BV_DANGER].arg,
                            bw->events, r.cmd[1].value[0], r.cmd[1].value[1]);
                if (const BotKnowEntry* list = bw->view.list(BV_FIND_ENEMY_ALL))
                    for (int e = 0; e < bw->view[BV_FIND_ENEMY_ALL].value && e < 4; ++e)
                        std::printf("    enemy %d: player %d valid %d life %.2f mark %x at %.0f %.0f, tactic %d\n", e,
                                    list[e].player, list[e].valid, list[e].life, list[e].mark, list[e].position[0],
                                    list[e].position[2], bw->d.tactic);
            }
    }

    void start(const BattleCase& c, uint32_t seed) {
        stage_info_sent_ = false;
        spr_set_no_display(undrawn());
        g_us = 1000ull * 1000000ull;
        net_clock_set_base_timer(virtual_timer);
        startup_install();
        if (inject_faults) {
            base_imports().event_log_write = count_script_faults;
            g_script_errors = g_script_runaways = 0;
        }
        bring_up(seed);
        if (HasFatalFailure()) return;
        if (inject_faults) {
            // Every script's exec errors on each 100th call (the first also loops endlessly
            // on each 250th); every init fails or loops.
            BotData faulty = bot_data();
            for (size_t i = 0; i < faulty.scripts.size(); ++i) {
                faulty.scripts[i] +=
                    "\nlocal real_exec = exec\nlocal calls = 0\nfunction exec(self, board)\n"
                    "    calls = calls + 1\n"
                    "    if calls % 100 == 0 then error(\"injected fault\") end\n";
                if (i == 0) faulty.scripts[i] += "    if calls % 250 == 0 then while true do end end\n";
                faulty.scripts[i] += "    return real_exec(self, board)\nend\n";
                // The actions that start in this battle reach init: it fails on odd calls and
                // loops endlessly on even ones.
                faulty.scripts[i] +=
                    "local real_init = init\nlocal inits = 0\nfunction init(self, board)\n"
                    "    inits = inits + 1\n"
                    "    if inits % 2 == 1 then error(\"injected fault\") end\n"
                    "    while true do end\nend\n";
            }
            bot_data_install(std::move(faulty));
        }

        // The cabinet's network task with the loop-back sender in front; the game server
        // hosted behind it.
        net_session_task_open();
        NetworkTask* t = net_get_task();
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(t->push_local_sender());
        ASSERT_TRUE(net_get_sender()->join_distributor());
        gs_ = gs_server_install(net_get_sender());
        ASSERT_NE(gs_, nullptr);
        // The seed after the transport's start-up, which seeds the generator from its clock;
        // the bots' shared seed is drawn from it when the bot task opens.
        game_srand(seed);
        open_setup();  // the cabinet's receivers of the battle's set-up forms

        // The host cabinet's rule, option and entry.
        NetForm_GameRule r = battle_rule(c.kind, c.max_player, c.max_bot);
        if (demo_coop_rule) {
            std::vector<uint8_t> block(GEN_PARAM_SIZE);
            gen_param_build_defaults(block.data());
            sevs_demo_gen_param(block.data());
            ASSERT_TRUE(gen_param_load(block.data()));
            r.index = 1;
        }
        NetForm_GameOption opt = battle_option(c.seconds);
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

        // The battle tasks: the scene objects (as the battle's tasks open them), the arms,
        // bot and player tasks, the pilot's entry.
        oso_task_create(2);
        GameFlowState g{};
        g.mode = GAME_START;
        g.phase = 2;
        game_mode_handler(GAME_START)(&g);
        ASSERT_TRUE(player_system().records()[size_t(me)].flags & pflag::OWN);
    }

    // Stops the battle when the test's scope ends, an assertion's early return too.
    struct StopAtEnd {
        BotsBattle* fx;
        ~StopAtEnd() { fx->stop(); }
    };

    void stop() {
        close_all_tasks();
        spr_set_no_display(false);
        gs_server_remove();
        gs_ = nullptr;
        release();
        net_clock_set_base_timer(nullptr);
        if (demo_coop_rule) {
            std::vector<uint8_t> block(GEN_PARAM_SIZE);
            gen_param_build_defaults(block.data());
            gen_param_load(block.data());
        }
    }

    template <class F>
    void send(F& form) {
        form.src_spid = net_get_sender()->own_spid();
        net_get_sender()->send_to_peer(kNetDestGameServer, form);
    }

    // One 60 Hz frame: the clock, the loop-back delivery both ways, the game server, the
    // tasks (bots, players, arms), the robot models.
    void frame() {
        g_us += 16667;
        // No keep-alive: behind the loop-back sender the cabinet sends no pings, and the game
        // server must keep its pilot anyway.
        net_get_sender()->update();
        if (GsGame* gs = gs_server()) gs->update();
        net_get_sender()->update();
        run_tasks();
        rob_model_task_update();
        if (undrawn()) {
            // As the program without a window: its draw pass, with nothing shown (and the
            // draws only an unseen frame leaves out left out).
            render_core_draw_pass_begin();
            draw_tasks();
            rob_model_task_draw();
            render_core_draw_pass_end();
        }
    }
    // One frame of a running battle: the stage information goes to the game server once its
    // battle runs (as the set-up's step sends it), then the frame.
    void send_stage_info_once() {
        if (!stage_info_sent_ && gs_battle_mode()) {
            NetForm_StageInfo si;
            ASSERT_TRUE(fill_stage_info(si));
            send(si);
            stage_info_sent_ = true;
        }
    }
    void battle_frame() {
        send_stage_info_once();
        frame();
    }
    bool stage_info_sent_ = false;
    // QVD_BATTLE_UNDRAWN=1: the frames as a headless program makes them (bench/same_outcome.sh
    // compares such a run with a displayed one).
    static bool undrawn() {
        static const bool on = [] {
            const char* v = std::getenv("QVD_BATTLE_UNDRAWN");
            return v && v[0] == '1';
        }();
        return on;
    }

    // How far each bot walks: the ground-plane path and the first position it stood at.
    static void track(Outcome& o, int f) {
        // The control points' owners as this cabinet sees them (the game server's forms).
        for (int n = 0, count = std::min(8, ctpt_count_owned(-1)); n < count; ++n) {
            const int owner = ctpt_get_point_team(n);
            if (o.owners[n] != -9 && owner != o.owners[n]) ++o.owner_changes;
            o.owners[n] = owner;
        }
        if (const ZakoList* zl = zako_list()) {
            o.zako = std::max(o.zako, int(zl->units.size()));
            // Every unit once when first hurt and once when downed (a respawned unit keeps
            // its id and counts again when it is downed again).
            for (const ZakoUnit& u : zl->units) {
                auto at = std::find_if(o.zako_seen.begin(), o.zako_seen.end(),
                                       [&](const auto& e) { return e.first == uint32_t(u.id); });
                if (at == o.zako_seen.end()) at = o.zako_seen.insert(o.zako_seen.end(), {uint32_t(u.id), 0});
                if (u.hp_max > 0 && u.hp < u.hp_max && !(at->second & 1)) at->second |= 1, ++o.zako_hurt;
                const bool down = u.state == 3;
                if (down && !(at->second & 2)) at->second |= 2, ++o.zako_downs;
                if (!down) at->second &= ~2;
            }
        }
        if (const BossRecord* bo = ene_boss()) {
            ++o.boss;
            int parts = 0, hurt = 0;
            if (bo->parts)
                for (const BossPart* pt : bo->parts->parts) {
                    parts += pt->key >= 0;
                    hurt += pt->key >= 0 && pt->prev_hit_ratio < 1.0f;
                    if (pt->key >= 0) o.boss_part_low = std::min(o.boss_part_low, pt->prev_hit_ratio);
                }
            o.boss_parts = std::max(o.boss_parts, parts);
            o.boss_parts_hurt = std::max(o.boss_parts_hurt, hurt);
        }
        for (int k = 0; k < BOT_POOL; ++k)
            if (const BotWork* bw = bot_work_validate(bot_work_at(k)))
                if (const PadState* pad = bot_pad_state(bw, 0); pad && (pad->value[0] != 0.0f || pad->value[1] != 0.0f))
                    ++o.pad_frames;
        for (int k = 0; k < BOT_POOL; ++k)
            if (const BotWork* bw = bot_work_validate(bot_work_at(k))) {
                if (const PadState* pad = bot_pad_state(bw, 0); pad && (pad->held & 0x100u)) ++o.fire_frames;
                if (bw->view[BV_FIND_ENEMY].value) ++o.enemy_frames;
            }
        // Downs and revival of every robot in the fight, the host's own too (the game server
        // counts its downs alike).
        for (int i = 0; i < kPlayerCount; ++i) {
            const PlayerWork& w = player_system().records()[size_t(i)];
            if (!(w.flags & pflag::ENTERED)) continue;
            // A down the last shot of another team's robot dealt (the game server counts it).
            const int by = w.last_damage.words[0];
            if (w.state == 6 && o.last_state[i] != 6 && by >= 0 && by < kPlayerCount &&
                player_system().records()[size_t(by)].team != w.team)
                ++o.downs;
            const bool down = w.state == 6 || w.state == 7, was_down = o.last_state[i] == 6 || o.last_state[i] == 7;
            if (down && !was_down && (w.team == 0 || w.team == 1)) ++o.deaths[w.team];
            if (down && !was_down) o.down_since[i] = f;
            if (down) o.longest_down = std::max(o.longest_down, f - o.down_since[i]);
            if (w.state == 5 && was_down) ++o.revived;
            o.last_state[i] = w.state;
        }
        for (int i = 0; i < kPlayerCount; ++i) {
            const PlayerWork& w = player_system().records()[size_t(i)];
            if (!(w.flags & pflag::ENTERED) || !(w.flags & pflag::BOT)) continue;
            const ArmsUnit* u = arms_unit_is_live(w.arms_unit) ? w.arms_unit : nullptr;
            // Slot and rounds in one word: a switch of slots is no shot.
            const int now = u && u->current ? u->current_slot * 10000 + u->current->rounds : -1;
            if (now >= 0 && now / 10000 == o.rounds[i] / 10000 && now < o.rounds[i]) {
                o.shots += o.rounds[i] - now, o.fired[i] += o.rounds[i] - now;
                if (const int fam = family_index(u->current->arms_id); fam >= 0) o.family_shots[fam] += o.rounds[i] - now;
            }
            o.rounds[i] = now;
            // Thrown arms pay each shell with their gauge, not a round.
            const float gauge = u && u->current ? u->current->gauge : 1.0f;
            if (u && u->current && get_arms_record(u->current->arms_id, false).group == kThrownGroup &&
                gauge < o.gauge_seen[i] - 1e-4f)
                if (const int fam = family_index(u->current->arms_id); fam >= 0) ++o.family_shots[fam];
            o.gauge_seen[i] = gauge;
            // A repair gun's shot restarts its wait (no round spent); a mend is a repair
            // weapon's hit that gave the robot life back.
            const int repair_wait = u && u->current && get_arms_record(u->current->arms_id, false).group == kRepairGroup
                                        ? u->current->event_timer
                                        : 0;
            if (repair_wait > o.repair_wait[i])
                if (const int fam = family_index(u->current->arms_id); fam >= 0) ++o.family_shots[fam];
            o.repair_wait[i] = repair_wait;
            const LastMend mend = player_last_mend(i);
            if (mend.count > o.mends_seen[i] && mend.by != i)
                if (const int fam = family_index(mend.arms); fam >= 0) o.family_hits[fam] += mend.count - o.mends_seen[i];
            o.mends_seen[i] = mend.count;
            if (w.life < o.life_seen[i])
                if (const int fam = family_index(w.last_damage.words[1]); fam >= 0) {
                    ++o.family_hits[fam];
                    if (kFamilies[fam] == kBladeFamily) {
                        const float took = o.life_seen[i] - w.life;
                        const float table = arms_calc_damage(0, get_arms_record(w.last_damage.words[1], false),
                                                             w.last_damage.words[0], i);
                        if (std::fabs(took - std::min(table, o.life_seen[i])) > 0.5f) ++o.melee_off;
                        o.melee_damage += took;
                    }
                }
            if (w.robctrl) {
                const uint32_t seq = w.robctrl->motion.upper_seq;
                if (seq == kStrikeSeq && o.upper_seq[i] != kStrikeSeq) ++o.strikes;
                o.upper_seq[i] = seq;
            }
            o.life_seen[i] = w.life;
            if (w.life < w.life_max && !o.was_hurt[i]) o.was_hurt[i] = true, ++o.hurt;
            if (w.state == 5 && w.robctrl && !w.robctrl->on_ground) {
                o.longest_air = std::max(o.longest_air, ++o.air_frames[i]);
                if (std::getenv("QVD_BATTLE_TRACE") && o.air_frames[i] % 300 == 0)
                    std::printf("AIR player %d frames %d at %.1f %.1f %.1f vert %.3f\n", i, o.air_frames[i], w.pos.x, w.pos.y,
                                w.pos.z, w.robctrl->vert_speed);
            } else {
                o.air_frames[i] = 0;
            }
            if (w.state != 5) {
                o.stuck_frames[i] = 0;
                continue;
            }
            bool pushing = false;
            for (int k = 0; k < BOT_POOL; ++k)
                if (const BotWork* bw = bot_work_validate(bot_work_at(k)); bw && bw->player == i)
                    if (const PadState* pad = bot_pad_state(bw, 0)) pushing = pad->value[0] != 0.0f || pad->value[1] != 0.0f;
            if (!pushing || std::hypot(w.pos.x - o.stuck_at[i].x, w.pos.z - o.stuck_at[i].z) > 2.0f) {
                o.stuck_at[i] = w.pos, o.stuck_frames[i] = 0;
            } else {
                o.longest_stuck = std::max(o.longest_stuck, ++o.stuck_frames[i]);
                if (std::getenv("QVD_BATTLE_TRACE") && o.stuck_frames[i] % 300 == 0 && w.robctrl)
                    for (int k = 0; k < BOT_POOL; ++k)
                        if (const BotWork* bw = bot_work_validate(bot_work_at(k)); bw && bw->player == i)
                            if (const PadState* pad = bot_pad_state(bw, 0))
                                std::printf("STUCK player %d frames %d at %.1f %.1f %.1f ground %d lower %u jump %d buttons %x action %d walk %.3f %.3f %.3f energy %.2f\n", i,
                                            o.stuck_frames[i], w.pos.x, w.pos.y, w.pos.z, w.robctrl->on_ground, w.robctrl->motion.lower_seq,
                                            w.robctrl->jump_phase, pad->held, bw->runner.action_id, w.robctrl->walk_vel.x, w.robctrl->walk_vel.y, w.robctrl->walk_vel.z, w.robctrl->energy);
            }
            if (!o.entered[i]) {
                // Entering on top of a robot that stands in the fight now; one hovering more
                // than 3 m over the spot does not hold it (the spawn draw's own rule).
                o.entered[i] = true;
                for (int k = 0; k < kPlayerCount; ++k) {
                    const PlayerWork& v = player_system().records()[size_t(k)];
                    if (k != i && (v.flags & pflag::ENTERED) && v.state == 5 && std::fabs(v.pos.y - w.pos.y) < 3.0f &&
                        std::hypot(v.pos.x - w.pos.x, v.pos.z - w.pos.z) < 1.0f)
                        ++o.stacked;
                }
            }
            if (o.path[i] == 0.0f && f < 120) o.first[i] = w.pos;
            const float dx = w.pos.x - w.prev_pos.x, dz = w.pos.z - w.prev_pos.z;
            const float step = std::sqrt(dx * dx + dz * dz);
            if (std::isfinite(step) && step < 5.0f) o.path[i] += step;  // a placement is no walk
        }
    }

    void check(Outcome& o, int f) {
        for (int i = 0; i < kPlayerCount && o.fault.empty(); ++i) {
            const PlayerWork& w = player_system().records()[size_t(i)];
            if (!(w.flags & pflag::ENTERED)) continue;
            if (!finite3(w.pos) || !finite3(w.velocity) || !std::isfinite(w.life)) {
                std::ostringstream s;
                s << "frame " << f << ": player " << i << " has a value that is not finite";
                o.fault = s.str();
            }
        }
        for (int k = 0; k < BOT_POOL && o.fault.empty(); ++k) {
            const BotWork* bw = bot_work_validate(bot_work_at(k));
            if (!bw) continue;
            bool ok = true;
            for (int a = 0; a < 3; ++a) ok = ok && std::isfinite(bw->self.position[a]) && std::isfinite(bw->aim_point[a]);
            if (const PadState* pad = bot_pad_state(bw, 0))
                for (float v : pad->value) ok = ok && std::isfinite(v);
            if (!ok) o.fault = "frame " + std::to_string(f) + ": bot record " + std::to_string(k) + " is not finite";
            // Stuck over 10 s: alive, heading for a destination not reached, asking to move
            // (the counter grows only then) and not in a waiting action.
            const BotActionRunner& r = bw->runner;
            if (o.fault.empty() && bw->self.state == 5 && (r.ctx.flags & BCTX_DEST) && !(r.ctx.flags & BCTX_ARRIVAL) &&
                r.stuck_ticks > 600 && !waiting_action(r.action_id)) {
                char line[240];
                std::snprintf(line, sizeof line,
                              "frame %d: bot record %d (player %d) stuck at %.2f %.2f %.2f, action %d, route state %d "
                              "cell %d index %d",
                              f, k, bw->player, bw->self.position[0], bw->self.position[1], bw->self.position[2],
                              r.action_id, r.ctx.route_state, r.ctx.route_cell, r.ctx.route_index);
                o.fault = line;
            }
        }
        if (const ZakoList* zl = zako_list())
            for (const ZakoUnit& u : zl->units)
                if (o.fault.empty() && (!finite3(u.body.pos) || !finite3(u.body.vel)))
                    o.fault = "frame " + std::to_string(f) + ": a zako unit is not finite";
        if (GsmBattle* b = gs_battle_mode())
            for (int t = 0; t < 2; ++t)
                if (!std::isfinite(b->teams[t].vital)) o.fault = "team gauge not finite at frame " + std::to_string(f);
        for (int t = 0; t < 2 && o.fault.empty(); ++t)
            if (!std::isfinite(battle_hud_work().team_gauge[t].gauge))
                o.fault = "the HUD's team gauge not finite at frame " + std::to_string(f);
        // The players' scores: the points and the accumulators the score events add to.
        for (int i = 0; i < kPlayerCount && o.fault.empty(); ++i)
            if (const ScoreRecord* r = score_record(i)) {
                const float v[] = {r->points_real, r->repair_acc, r->friendly_fire_acc, r->core_acc[0], r->core_acc[1],
                                   r->core_damage[0], r->core_damage[1], r->machine_acc, r->raid_acc, r->ammo_acc,
                                   r->advance_acc, r->marker_acc};
                for (float x : v)
                    if (!std::isfinite(x)) o.fault = "frame " + std::to_string(f) + ": player " + std::to_string(i) + "'s score is not finite";
            }
    }

    static uint64_t position_hash() {
        uint64_t h = 1469598103934665603ull;
        for (const PlayerWork& w : player_system().records())
            for (float v : {w.pos.x, w.pos.y, w.pos.z}) {
                uint32_t u;
                std::memcpy(&u, &v, 4);
                for (int k = 0; k < 4; ++k) h = (h ^ ((u >> (8 * k)) & 0xFF)) * 1099511628211ull;
            }
        return h;
    }

    static uint64_t state_hash() {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&](uint32_t v) {
            for (int k = 0; k < 4; ++k) h = (h ^ ((v >> (8 * k)) & 0xFF)) * 1099511628211ull;
        };
        auto mixf = [&](float v) {
            uint32_t u;
            std::memcpy(&u, &v, 4);
            mix(u);
        };
        for (const PlayerWork& w : player_system().records()) {
            mix(w.flags), mix(uint32_t(w.state)), mix(uint32_t(w.team));
            mixf(w.pos.x), mixf(w.pos.y), mixf(w.pos.z), mixf(w.life);
        }
        if (GsmBattle* b = gs_battle_mode()) mixf(b->teams[0].vital), mixf(b->teams[1].vital);
        if (const ZakoList* zl = zako_list())
            for (const ZakoUnit& u : zl->units) mix(uint32_t(u.id)), mixf(u.body.pos.x), mixf(u.body.pos.y), mixf(u.body.pos.z);
        for (int k = 0; const Vehicle* v = vehicle_at(k); ++k)
            mix(v->key), mixf(v->pos.x), mixf(v->pos.y), mixf(v->pos.z), mixf(v->rot.x), mixf(v->rot.y), mixf(v->rot.z);
        mix(uint32_t(game_rand_state()));
        return h;
    }

    std::string work_dir() const { return dir; }

    bool inject_faults = false;
    GsGame* gs_ = nullptr;
};

std::string tag(const BattleCase& c, uint32_t seed) {
    return std::string(c.name) + ", seed " + std::to_string(seed);
}

// One case: decided by its rule in time, finite throughout, every place but the host's
// filled by bots, the winner as the gauges say; the same seed gives the same result and
// the same state every second, another seed another state.
// One battle in a fresh process: this binary runs itself with the case and the seed in
// its environment (the child answers in SameSeedSameStatesInTwoProcesses). A battle
// replayed in the same process does not repeat itself yet: some module keeps state from
// one battle to the next (see docs/decisions/), so every battle of a case
// runs fresh (the wall time then includes the process start).
Outcome child_run(BotsBattle& fx, const BattleCase& c, uint32_t seed, int k) {
    Outcome o;
    const std::string path = fx.work_dir() + "/child_run" + std::to_string(k) + ".txt";
    std::ostringstream cmd;
    cmd << "QVD_BATTLE_CHILD_OUT=" << path << " QVD_BATTLE_CHILD_CASE='" << c.kind << ' ' << c.seconds << ' '
        << c.max_player << ' ' << c.max_bot << ' ' << seed << "' /proc/" << getpid()
        << "/exe --gtest_filter=BotsBattle.SameSeedSameStatesInTwoProcesses >/dev/null 2>&1";
    if (std::system(cmd.str().c_str()) != 0) {
        o.fault = "the child process failed";
        return o;
    }
    std::ifstream in(path);
    int ok = 0;
    size_t n = 0;
    in >> o.decided >> o.winner >> o.frames >> ok >> n >> o.factor >> o.bots >> o.moved >> o.vital[0] >> o.vital[1] >>
        o.points[0] >> o.points[1] >> o.off_field >> o.stacked >> o.shots >> o.lead_core >> o.stage_info >> o.top >> o.hurt >> o.downs >> o.server_downs >>
        o.deaths[0] >> o.deaths[1] >> o.deaths_early[0] >> o.deaths_early[1] >> o.hud[0] >> o.hud[1] >> o.hud_lag >> o.zako >> o.boss >> o.zako_hurt >> o.zako_downs >> o.owner_changes >> o.boss_parts >> o.boss_parts_hurt >> o.boss_part_low >> o.deaths_revivable;
    for (int k = 0; k < 6; ++k) in >> o.family_shots[k] >> o.family_hits[k];
    in >> o.strikes >> o.melee_off >> o.melee_damage >> o.revived >> o.longest_down >> o.longest_stuck >> o.longest_air >> o.restart_wait;
    for (size_t i = 0; i < n && in; ++i) o.hashes.push_back(0), in >> o.hashes.back();
    for (size_t i = 0; i < n && in; ++i) o.pos_hashes.push_back(0), in >> o.pos_hashes.back();
    in >> std::ws;
    if (!ok) std::getline(in, o.fault);
    if (!ok && o.fault.empty()) o.fault = "the child saw a fault";
    if (!in && ok && o.hashes.size() != n) o.fault = "the child's answer is cut short";
    return o;
}

// One case: decided by its rule in time, finite throughout, every place but the host's
// filled by bots that walk, the winner as the gauges say; the same seed gives the same
// result and the same state every second, another seed other positions.
void expect_battle(BotsBattle& fx, const BattleCase& c, uint32_t seed, Outcome* seen = nullptr, Outcome* seen_other = nullptr) {
    // The three battles of a case (the seed, the seed again, another seed) run at once, each
    // in its own process; the wall time is the first one's own.
    double wall = 0;
    Outcome a, b, other;
    {
        std::thread again([&] { b = child_run(fx, c, seed, 0); });
        std::thread next([&] { other = child_run(fx, c, seed + 1, 1); });
        const auto t0 = std::chrono::steady_clock::now();
        a = child_run(fx, c, seed, 2);
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        again.join();
        next.join();
    }
    if (seen) *seen = a;
    if (seen_other) *seen_other = other;
    // What must happen in a battle of the case happens in one of its two seeds (a single
    // seed's short battle may miss it by chance); `either` names both in the message.
    auto most = [&](int Outcome::*m) { return std::max(a.*m, other.*m); };
    const std::string either = tag(c, seed) + " or " + std::to_string(seed + 1);
    ASSERT_TRUE(a.fault.empty()) << tag(c, seed) << ": " << a.fault;
    ASSERT_TRUE(a.decided) << tag(c, seed) << ": not decided within the limit and the end hold";
    EXPECT_EQ(a.melee_off, 0) << tag(c, seed) << ": blade hits whose damage is not the arms table's";
    std::printf("[ battle ] %s: %d bots (%d walked 10 m or fired, %d rounds fired, %d robots hurt, %d downs, robots lost %d %d, "
                "%d zako at most, %d hurt, %d downed, boss %s, %d of its %d parts hit, the lowest at %.2f), "
                "decided after %d frames (factor %d, winner %d; gauges %.4f %.4f, on the HUD %.4f %.4f, points %d %d, "
                "leading core %d, %d changes of owner, best player %d), %.2f s wall per battle-minute\n",
                c.name, a.bots, a.moved, a.shots, a.hurt, a.downs, a.deaths[0], a.deaths[1], a.zako, a.zako_hurt, a.zako_downs, a.boss ? "present" : "absent", a.boss_parts_hurt, a.boss_parts, double(a.boss_part_low),
                a.frames, a.factor, a.winner,
                a.vital[0], a.vital[1], a.hud[0], a.hud[1], a.points[0], a.points[1], a.lead_core, a.owner_changes, a.top, wall * 3600.0 / a.frames);
    std::printf("[ battle ] %s: by family (rounds, hits):", c.name);
    for (int k = 0; k < 6; ++k) std::printf(" %d (%d, %d)", kFamilies[k], a.family_shots[k], a.family_hits[k]);
    std::printf("; strikes %d, blade damage %.0f; %d revived, longest down %d frames, longest stuck %d frames, longest in the air %d frames\n",
                a.strikes, a.melee_damage, a.revived, a.longest_down, a.longest_stuck, a.longest_air);
    // The co-op battle seats only the players' side (half the places); the enemies' side is
    // the enemy manager's.
    EXPECT_EQ(a.bots, c.kind == 3 ? c.max_player / 2 - 1 : c.max_player - 1) << tag(c, seed);
    EXPECT_EQ(a.moved, a.bots) << tag(c, seed) << ": bots that neither walked 10 m nor fired";
    // Downed robots come back: none stays down past its countdown, and robots downed ten
    // frames before the end or earlier stood in the fight again.
    EXPECT_LE(a.longest_down, a.restart_wait + 30) << tag(c, seed) << ": a robot stayed down";
    if (a.deaths_revivable > 0) {
        EXPECT_GT(a.revived, 0) << tag(c, seed) << ": robots went down and none came back";
    }
    if (c.kind == 3) {
        // The boss and zako in play, the zako spawned on this cabinet at the master's
        // request through the game server; the bots fight the zako they see (dangers to
        // them, not players: no robot of the enemies' side is hurt).
        EXPECT_GT(a.boss, 0) << tag(c, seed) << ": no boss";
        EXPECT_GT(a.zako, 0) << tag(c, seed) << ": no zako came into play";
        EXPECT_GT(most(&Outcome::shots), 0) << either << ": the bots never fired at the zako";
        // Their rounds hit: the zako's hit bodies on their models, the fire line past the
        // target itself. Downing one (1000 life, nine hits of the demo rifle on one moving
        // unit) takes the bots more than a minute: the long run asks for it.
        EXPECT_GT(most(&Outcome::zako_hurt), 0) << either << ": no round of the bots ever hit a zako";
        // The boss's two guns and four sub-cores stand with their field objects (their hit
        // points), and the bots' rounds find the open ones' hit spheres as the boss moves.
        EXPECT_EQ(a.boss_parts, 6) << tag(c, seed) << ": the boss's parts without field objects";
        EXPECT_GT(most(&Outcome::boss_parts_hurt), 0) << either << ": no round of the bots ever hit a part of the boss";
        // With no zako close by they fight the open parts in sight at their guns' full rate:
        // a sub-core (32,941 hit points; 126 a machine-gun round, 108 a rifle round) takes
        // the three bots about 40 s from the boss's first 15 s, when it can be hit, if they
        // all pick the same one.
        const float low = std::min(a.boss_part_low, other.boss_part_low);
        // The main phase's plain robot stands among the boss's parts now and draws the bots'
        // moves and rounds: a part at a little over half its hit points is the short run's.
        EXPECT_LT(low, 0.6f) << either << ": the bots' rounds took under 40 % of any part's hit points";
        if (c.seconds >= 180) {
            EXPECT_GT(a.zako_downs, 0) << tag(c, seed) << ": no zako downed in " << c.seconds << " s";
            EXPECT_EQ(low, 0.0f) << either << ": no part of the boss destroyed in " << c.seconds << " s";
        }
    } else {
        EXPECT_GT(most(&Outcome::shots), 0) << either << ": the bots met and never fired (aim stick and buttons?)";
        EXPECT_GT(most(&Outcome::hurt), 0) << either << ": no shot ever hurt a robot (hit bodies, hit forms?)";
    }
    if (c.kind != 5) {
        EXPECT_EQ(a.server_downs, a.downs) << tag(c, seed) << ": downs the game server never counted";
    }
    EXPECT_EQ(a.off_field, 0) << tag(c, seed) << ": robots walked off the demo ground (heading for their points?)";
    // No robot hangs in the air: a jump held to its rise limit (under 8 m for the demo
    // robots) and the fall from there last under 3 s; a second jump or a drop from the tallest
    // block may add as much again.
    EXPECT_LE(a.longest_air, 6 * 60) << tag(c, seed) << ": a robot stayed off the ground";
    // Nor does a bot push its stick for 10 s and stay where it is (bots that hopped in place
    // did, for half a minute).
    EXPECT_LE(a.longest_stuck, 10 * 60) << tag(c, seed) << ": a bot pushed its stick and stayed put";
    // A robot enters clear of the robots in the fight. Not yet in the free-for-all and the
    // co-op battle: there a bot hovering high over a spot lets another be placed under it,
    // and it comes down on it.
    if (c.kind != 5 && c.kind != 3) {
        EXPECT_EQ(a.stacked, 0) << tag(c, seed) << ": robots entered on top of each other";
    }
    EXPECT_LE(a.frames, (c.seconds + 10) * 60) << tag(c, seed);
    EXPECT_TRUE(a.factor == 0 || a.factor == 1) << tag(c, seed);
    if (a.factor == 1) {
        EXPECT_GE(a.frames, c.seconds * 60 - 60) << tag(c, seed) << ": the clock ended early";
    }
    // The winner as the rule reads the battle: the team battle by the gauges; the
    // control-point battle at its time limit by the leading core's side (the core the stage
    // information made the home core); the free-for-all ended by a player's goal by the one
    // best score (at its time limit the game server tosses its coin).
    if (c.kind == 0 && a.vital[0] != a.vital[1]) {
        EXPECT_EQ(a.winner, a.vital[0] > a.vital[1] ? 0 : 1) << tag(c, seed);
    }
    // The team battle's gauges are its cores' lives, which every robot lost wears down: a
    // team that lost none keeps its full gauge, a team that lost more has the lower one.
    if (c.kind == 0) {
        for (int t = 0; t < 2; ++t) {
            if (a.deaths[t] == 0) {
                EXPECT_EQ(a.vital[t], 1.0f) << tag(c, seed) << ": team " << t << " lost no robot";
            }
            if (a.deaths_early[t] > 0) {
                EXPECT_LT(a.vital[t], 1.0f) << tag(c, seed) << ": team " << t << "'s losses left its gauge full";
            }
            if (a.deaths_early[t] > a.deaths[1 - t]) {
                EXPECT_LT(a.vital[t], a.vital[1 - t]) << tag(c, seed) << ": team " << t << " lost more";
            }
        }
    }
    // This cabinet's gauges (the HUD's) follow the game server's.
    EXPECT_GE(a.hud_lag, 0) << tag(c, seed) << ": the HUD's gauges " << a.hud[0] << " " << a.hud[1]
                            << " never met the game server's " << a.vital[0] << " " << a.vital[1];
    if (c.kind == 2) {
        EXPECT_TRUE(a.stage_info) << tag(c, seed) << ": the game server never took the stage information";
        // A point taken: the conquest on the game server, its forms to this cabinet.
        EXPECT_GT(a.owner_changes, 0) << tag(c, seed) << ": no control point changed hands";
        if (a.factor == 1) {
            EXPECT_EQ(a.winner, a.lead_core < 0 ? 0 : a.lead_core) << tag(c, seed);
        }
    }
    // The co-op battle's time up (its term's time) is the players' win.
    if (c.kind == 3 && a.factor == 1) {
        EXPECT_EQ(a.winner, 0) << tag(c, seed) << ": the players' side (team 0 of the demo stage) did not win at time up";
    }
    if (c.kind == 5 && a.factor == 4 && a.top >= 0) {
        EXPECT_EQ(a.winner, a.top) << tag(c, seed) << ": not the best score";
    }
    ASSERT_TRUE(b.fault.empty()) << tag(c, seed) << ": " << b.fault;
    EXPECT_EQ(b.winner, a.winner) << tag(c, seed);
    EXPECT_EQ(b.frames, a.frames) << tag(c, seed);
    size_t first = 0;
    while (first < a.hashes.size() && first < b.hashes.size() && a.hashes[first] == b.hashes[first]) ++first;
    EXPECT_EQ(b.hashes, a.hashes) << tag(c, seed) << ": the same seed gave another state from second " << first + 1;
    ASSERT_TRUE(other.fault.empty()) << tag(c, seed + 1) << ": " << other.fault;
    EXPECT_NE(other.pos_hashes, a.pos_hashes) << tag(c, seed) << ": another seed left every robot where it was";
}

const BattleCase kCases[] = {
    {"team battle 4 v 4", 0, 60, 8, 8},
    {"control-point battle 4 v 4", 2, 60, 8, 8},
    {"free-for-all of 8", 5, 60, 8, 8},
    {"co-op battle of 4 against the enemies", 3, 60, 8, 8},
};

// The bots switch weapons by distance, so over the four kinds' battles (two seeds each) the
// rifle and the machine gun fire and hit, the blade strikes and hits, the support sets' fixed
// gun fires and hits and their repair gun fires and mends a team-mate; every blade hit must
// deal the arms table's damage (expect_battle). The thrown arms' shells (paid with the
// gauge, counted as rounds) are counted here, not asked for: a bot takes them up only out of
// danger with an enemy it does not see 10 to 50 m away (by a bombing point or beside another
// enemy), a few times in thirty one-minute battles; the scene below makes it sure.
constexpr uint32_t kBattleSeed = 9;
TEST_F(BotsBattle, EachKindEndsByItsRuleWithTheSameResultBySeed) {
    int strikes = 0, shots[6] = {}, hits[6] = {};
    for (const BattleCase& c : kCases) {
        Outcome o, other;
        expect_battle(*this, c, kBattleSeed, &o, &other);
        // Both seeds' battles count: every family's use shows in eight short battles.
        for (const Outcome* b : {&o, &other}) {
            strikes += b->strikes;
            for (int k = 0; k < 6; ++k) shots[k] += b->family_shots[k], hits[k] += b->family_hits[k];
        }
    }
    std::printf("[ battle ] over the eight battles: %d strikes;", strikes);
    for (int k = 0; k < 6; ++k) std::printf(" family %d: %d rounds, %d hits;", kFamilies[k], shots[k], hits[k]);
    std::printf("\n");
    // Family, whether it spends rounds (a blade strikes instead) and whether it must hit.
    const struct {
        int family;
        bool rounds;
        bool hits;
    } kFiring[] = {{0, true, true}, {7, true, true}, {kBladeFamily, false, true}, {59, true, true}, {79, true, true}};
    for (const auto& f : kFiring) {
        const int k = int(std::find(kFamilies, kFamilies + 6, f.family) - kFamilies);
        ASSERT_LT(k, 6);
        if (f.rounds) {
            EXPECT_GT(shots[k], 0) << "family " << f.family << " never fired";
        } else {
            EXPECT_GT(strikes, 0) << "family " << f.family << " never struck";
        }
        if (f.hits) {
            EXPECT_GT(hits[k], 0) << "family " << f.family << " never hit";
        }
    }
}

// The thrown arms, sure on any seed: a bot takes them up only out of danger, with enemies it
// does not see 10 to 50 m away, by a bombing point or beside another enemy. The scene, once
// every robot is in the fight: a bot whose last slot holds thrown arms, its tactic the attack,
// stands with its back to two enemies side by side 25 m off (they face aside); its
// team-mate 20 m beyond them looks at them and reports them; everyone else fights at the
// enemy's home point, behind the thrower and farther off. All are held there for the scene (the
// thrower only brought back when it strays: a robot put in place every frame never finishes
// taking up other arms). Its shells fall on the held pair. The place is far from the stage's
// boxes and bombing points: a bombing point in the thrower's reach would draw its shells
// off the pair, and whether one is in reach must not hang on a metre of the thrower's drift.
TEST_F(BotsBattle, AThrowerOutOfDangerLobsItsShellsOnAPairItDoesNotSee) {
    const BattleCase c{"team battle 4 v 4, a thrower's scene", 0, 40, 8, 8};
    constexpr int kSceneFrames = 20 * 60;
    const Vec3 kAt{-80.0f, 0.0f, -40.0f};  // the thrower's place, open ground
    auto ground = [](Vec3 p) {
        Vec3 hit{};
        if (fldcol_segment_query_default(Vec3{p.x, 60.0f, p.z}, hit, Vec3{p.x, -60.0f, p.z}) && std::isfinite(hit.y)) p.y = hit.y;
        return p;
    };
    // Yaw 0 faces -z; a yaw faces (-sin, 0, -cos).
    auto yaw_facing = [](float x, float z) { return std::atan2(-x, -z); };
    for (const uint32_t seed : {8u, 11u, 21u}) {
        int thrower = -1, mate = -1, pair[2] = {-1, -1}, cast_at = -1;
        std::vector<int> others;
        Vec3 far{}, back{};  // the others' place; the way from the thrower to it (unit)
        before_frame = [&](int f) {
            const auto& recs = player_system().records();
            auto in_fight = [&](int i) {
                const PlayerWork& w = recs[size_t(i)];
                return (w.flags & pflag::ENTERED) && w.state == 5;
            };
            if (cast_at < 0) {
                int fighting = 0;
                for (int i = 0; i < kPlayerCount; ++i) fighting += in_fight(i);
                if (fighting < c.max_player) return;
                for (int i = 0; i < kPlayerCount && thrower < 0; ++i) {
                    const PlayerWork& w = recs[size_t(i)];
                    const ArmsUnit* u = arms_unit_is_live(w.arms_unit) ? w.arms_unit : nullptr;
                    if ((w.flags & pflag::BOT) && in_fight(i) && u && u->slot_count > 3 &&
                        get_arms_record(u->slots[3].arms_id, false).group == kThrownGroup)
                        thrower = i;
                }
                if (thrower < 0) return;
                const int t = recs[size_t(thrower)].team;
                // The others' place: the enemy's point farthest from the thrower (its home).
                float best = 0.0f;
                for (int n = 0; n < ctpt_point_count(99); ++n) {
                    Vec3 q{};
                    if (ctpt_get_point_team(n) == 1 - t && ctpt_get_point_position(n, q) && std::hypot(q.x - kAt.x, q.z - kAt.z) > best)
                        best = std::hypot(q.x - kAt.x, q.z - kAt.z), far = q;
                }
                const float dx = far.x - kAt.x, dz = far.z - kAt.z, l = std::hypot(dx, dz);
                if (!(l > 60.0f)) return;
                back = Vec3{dx / l, 0.0f, dz / l};
                int n = 0;
                for (int i = 0; i < kPlayerCount; ++i) {
                    if (i == thrower || !in_fight(i)) continue;
                    const PlayerWork& w = recs[size_t(i)];
                    if (mate < 0 && w.team == t && (w.flags & pflag::BOT)) mate = i;
                    else if (n < 2 && w.team == 1 - t) pair[n++] = i;
                    else others.push_back(i);
                }
                if (mate < 0 || n < 2) return;
                cast_at = f;
                std::printf("[ scene ] seed %u: thrower %d (team %d), mate %d, pair %d %d, from frame %d\n", seed, thrower, t,
                            mate, pair[0], pair[1], f);
            }
            if (f - cast_at >= kSceneFrames) return;
            auto hold = [&](int i, Vec3 p, const float* yaw) {
                if (!in_fight(i)) return;
                const Vec3 g = ground(p);
                const Vec3 rot{0.0f, yaw ? *yaw : 0.0f, 0.0f};
                player_request_warp(PlayerId(i), &g, yaw ? &rot : nullptr, 0, false);
            };
            auto along = [&](float d, float side) {
                return Vec3{kAt.x + back.x * d - back.z * side, 0.0f, kAt.z + back.z * d + back.x * side};
            };
            const float away = yaw_facing(-back.x, -back.z), across = away + 1.5707964f;
            const Vec3 at = ground(kAt);
            const PlayerWork& tw = recs[size_t(thrower)];
            if (f == cast_at || std::hypot(tw.pos.x - at.x, tw.pos.z - at.z) > 3.0f) hold(thrower, kAt, &away);
            hold(pair[0], along(25.0f, -1.5f), &across);
            hold(pair[1], along(25.0f, 1.5f), &across);
            hold(mate, along(45.0f, 0.0f), &away);
            for (size_t k = 0; k < others.size(); ++k) hold(others[k], Vec3{far.x + 4.0f * float(k) - 6.0f, 0, far.z}, nullptr);
            for (int k = 0; k < BOT_POOL; ++k)
                if (BotWork* bw = bot_work_validate(bot_work_at(k)); bw && bw->player == thrower) {
                    // Its tactic is the attack: by the others (the points, the bases) an enemy
                    // it does not see and that puts it in no danger is none to fight.
                    bw->d.tactic = 0, bw->d.tactic_hold = 600;
                    // The enemy it fought before the scene is given up: it chooses again.
                    if (f == cast_at + 5) bw->runner.ctx.flags &= ~BCTX_TARGET;
                    if (std::getenv("QVD_SCENE_TRACE") && (f - cast_at) % 60 == 0) {
                        const BotCondVar& av = bw->view[BV_FIND_ENEMY_ALL];
                        std::printf("  frame %d: action %d, danger %x, target %d/%d at %.1f m, slot %d, phase %d, enemies:",
                                    f - cast_at, bw->runner.action_id, unsigned(bw->view[BV_DANGER].value),
                                    bw->runner.ctx.target_kind, bw->runner.ctx.target_id, bw->runner.ctx.target_dist,
                                    bw->self.arms_slot, bw->runner.ctx.attack_phase);
                        for (int i = 0; i < av.value && av.entry; ++i) {
                            const BotKnowEntry& e = static_cast<const BotKnowEntry*>(av.entry)[i];
                            std::printf(" %d (mark %x)", e.player, unsigned(e.mark));
                        }
                        std::printf("\n");
                    }
                }
        };
        const Outcome o = run(c, seed);
        before_frame = nullptr;
        ASSERT_TRUE(o.fault.empty()) << tag(c, seed) << ": " << o.fault;
        ASSERT_GE(cast_at, 0) << tag(c, seed) << ": no thrower, team-mate and enemy pair in the fight";
        const int k = int(std::find(kFamilies, kFamilies + 6, 33) - kFamilies);
        std::printf("[ scene ] seed %u: thrown arms %d shells, %d hits\n", seed, o.family_shots[k], o.family_hits[k]);
        EXPECT_GT(o.family_shots[k], 0) << tag(c, seed) << ": the thrower never threw";
        EXPECT_GT(o.family_hits[k], 0) << tag(c, seed) << ": no shell hit the pair";
    }
}

// The raid to the boss's defeat, on the demo co-operative event's rule (the cores at a tenth
// of their life, the enemies' percentages in force): the bots break the open sub-cores and the
// boss goes down; in a down they make for it, board it at its entry and, set on its seat with
// the boss their lock target, fire on its core, which wears down the enemies' core.
// It falls before the raid's five minutes are up: the battle is decided then, the players'
// side (team 0) the winner. The same seed gives the same raid.
constexpr uint32_t kRaidSeed = 11;
TEST_F(BotsBattle, TheBotsBoardTheDownedBossAndDefeatItOnItsCore) {
    const BattleCase c{"co-op raid of 4 on the demo event's rule", 3, 300, 8, 8};
    demo_coop_rule = true;
    struct Raid {
        int downs = 0;              // downs begun
        int boarded = 0;            // robots that boarded, over the downs
        bool bot_boarded = false;   // one of them a bot
        float core_at_down = 1.0f;  // the enemies' core's life ratio as the first down began
        float core_lost_down = 0.0f;  // life ratio it lost while the boss was down
        float rider_top = -1e9f;      // a rider's highest point over the boss's base while aboard
        float facing_core = 2.0f;     // the least cosine between a rider's heading, once set, and its way to the core
    };
    auto play = [&](uint32_t seed, Raid& raid) {
        int state = -1;
        float ratio = 1.0f;
        uint32_t riders = 0, just_set = 0;
        before_frame = [&](int) {
            const BossRecord* b = ene_boss();
            if (!b) return;
            const bool down = b->state == 4 || b->state == 5;
            if (down && state != 4 && state != 5) {
                if (++raid.downs == 1) raid.core_at_down = b->core_life_ratio;
                riders = 0;
            }
            if (down && ratio > b->core_life_ratio) raid.core_lost_down += ratio - b->core_life_ratio;
            for (int p = 0; p < 24; ++p)
                if (((b->riders >> p) & 1u) && !((riders >> p) & 1u)) {
                    ++raid.boarded;
                    const PlayerWork* w = get_player_work(PlayerId(p));
                    raid.bot_boarded |= w && (w->flags & pflag::BOT);
                }
            // A frame after the boarding the seat's warp has placed the rider, facing the core
            // (a robot's heading y looks along -sin y, -cos y).
            Vec3 base{};
            if (b->riders & riders && ene_get_boss_object_pos(base))
                for (int p = 0; p < 24; ++p)
                    if ((b->riders & riders) >> p & 1u)
                        if (const PlayerWork* w = get_player_work(PlayerId(p))) {
                            raid.rider_top = std::max(raid.rider_top, w->pos.y - base.y);
                            const float dx = base.x - w->pos.x, dz = base.z - w->pos.z, l = std::hypot(dx, dz);
                            if ((just_set >> p & 1u) && l > 1.0f)
                                raid.facing_core = std::min(raid.facing_core, (-std::sin(w->view_angles.y) * dx - std::cos(w->view_angles.y) * dz) / l);
                        }
            just_set = b->riders & ~riders;
            riders = b->riders;
            state = b->state;
            ratio = b->core_life_ratio;
        };
        const Outcome o = run(c, seed);
        before_frame = nullptr;
        return o;
    };
    // Each raid in a process of its own (the test run again as its child), the two at once.
    if (const char* out = std::getenv("QVD_RAID_CHILD_OUT")) {
        Raid raid;
        const Outcome o = play(kRaidSeed, raid);
        std::ofstream f(out);
        f << o.fault.empty() << ' ' << o.decided << ' ' << o.frames << ' ' << o.factor << ' ' << o.winner << ' ' << o.zako_downs << ' ' << o.zako_hurt
          << ' ' << raid.downs << ' ' << raid.boarded << ' ' << raid.bot_boarded << ' ' << raid.core_at_down << ' ' << raid.core_lost_down << ' ' << raid.rider_top << ' '
          << raid.facing_core << ' ' << o.hashes.size();
        for (uint64_t h : o.hashes) f << ' ' << h;
        f << '\n' << o.fault << '\n';
        return;
    }
    struct Seen {
        bool ok = false, decided = false;
        int frames = 0, factor = -1, winner = -1, zako_downs = 0, zako_hurt = 0;
        Raid raid;
        std::vector<uint64_t> hashes;
        std::string fault;
    } seen[2];
    auto child = [&](int k) {
        const std::string path = work_dir() + "/raid" + std::to_string(k) + ".txt";
        const std::string cmd = "QVD_RAID_CHILD_OUT=" + path + " /proc/" + std::to_string(getpid()) +
                                "/exe --gtest_filter=BotsBattle.TheBotsBoardTheDownedBossAndDefeatItOnItsCore >/dev/null 2>&1";
        Seen& s = seen[k];
        if (std::system(cmd.c_str()) != 0) {
            s.fault = "the child process failed";
            return;
        }
        std::ifstream in(path);
        size_t n = 0;
        in >> s.ok >> s.decided >> s.frames >> s.factor >> s.winner >> s.zako_downs >> s.zako_hurt >> s.raid.downs >> s.raid.boarded >> s.raid.bot_boarded >>
            s.raid.core_at_down >> s.raid.core_lost_down >> s.raid.rider_top >> s.raid.facing_core >> n;
        for (size_t i = 0; i < n && in; ++i) s.hashes.push_back(0), in >> s.hashes.back();
        in >> std::ws;
        std::getline(in, s.fault);
        if (!in && s.fault.empty() && s.hashes.size() != n) s.fault = "the child's answer is cut short";
        if (!s.ok && s.fault.empty()) s.fault = "the child saw a fault";
    };
    std::thread second([&] { child(1); });
    child(0);
    second.join();
    const Seen& o = seen[0];
    std::printf("[ raid ] seed %u: %d downs, %d boardings (a bot: %d), the enemies' core %.3f at the first down, %.3f lost "
                "in downs; a rider %.1f over the base at most, set facing the core at %.2f at least; %d zako hurt, %d downed; decided "
                "after %d frames (factor %d, winner %d)\n",
                kRaidSeed, o.raid.downs, o.raid.boarded, int(o.raid.bot_boarded), double(o.raid.core_at_down),
                double(o.raid.core_lost_down), double(o.raid.rider_top), double(o.raid.facing_core), o.zako_hurt, o.zako_downs, o.frames,
                o.factor, o.winner);
    ASSERT_TRUE(o.fault.empty()) << tag(c, kRaidSeed) << ": " << o.fault;
    ASSERT_TRUE(o.decided) << tag(c, kRaidSeed);
    EXPECT_GT(o.raid.downs, 0) << "the boss never went down";
    // The zako that come for the players are fought beside the boss. The boss falls in about
    // 35 s (its core nearly all broken in the first down), before the bots have worn a zako
    // down: they have hurt one at least.
    EXPECT_GE(o.zako_hurt, 1) << "the bots fought no zako";
    EXPECT_TRUE(o.raid.bot_boarded) << "no bot boarded the downed boss";
    // The seat is where a robot can stand: on the ground by the block, not on its roof 10 up.
    EXPECT_LT(o.raid.rider_top, 3.0f) << "a rider set above the ground";
    // Set on the seat facing the core it is to fire on, not with its back to it.
    EXPECT_GT(o.raid.facing_core, 0.9f) << "a rider set facing away from the core";
    // The core takes the hits in the downs (outside them a hit on it does nothing) until the
    // enemies' core falls: the battle ends then, before its clock, won by the players' side.
    EXPECT_EQ(o.raid.core_at_down, 1.0f) << "the enemies' core lost life before the boss went down";
    EXPECT_GT(o.raid.core_lost_down, 0.95f) << "the boss's core took too few hits in its downs";
    EXPECT_LT(o.frames, (c.seconds - 1) * 60) << "the raid ran to its clock";
    EXPECT_EQ(o.factor, 0) << "the raid was not decided by the enemies' core";
    EXPECT_EQ(o.winner, 0) << "the players' side did not win";
    const Seen& b = seen[1];
    ASSERT_TRUE(b.fault.empty()) << b.fault;
    EXPECT_EQ(b.frames, o.frames);
    EXPECT_EQ(b.winner, o.winner);
    EXPECT_EQ(b.hashes, o.hashes) << "the same seed gave another raid";
    EXPECT_EQ(b.raid.boarded, o.raid.boarded);
    EXPECT_EQ(b.zako_downs, o.zako_downs);
}

// A worn bot put in its team's repair pod gets its life back there and the pod opens for it;
// and the bots learn who hurt them (their "DAMAGED" view reads the hitter after real hits).
TEST_F(BotsBattle, AWornBotInItsPodIsMendedAndThePodOpens) {
    const BattleCase c{"team battle 4 v 4, a pod's scene", 0, 40, 8, 8};
    const uint32_t seed = 3;
    int rider = -1, boarded_at = -1, asked_at = -1;
    float life_in = 0.0f, life_max = 0.0f, best_in_pod = 0.0f;
    bool opened = false, damaged_seen = false;
    PointPod* pod = nullptr;
    before_frame = [&](int f) {
        for (int k = 0; k < BOT_POOL; ++k)
            if (BotWork* bw = bot_work_validate(bot_work_at(k)); bw && (uint32_t(bw->view[BV_DAMAGED].value) & 0xFFFFFFu)) damaged_seen = true;
        const auto& recs = player_system().records();
        if (rider < 0) {
            ControlPointTaskWork* cw = ctpt_work();
            if (!cw) return;
            int fighting = 0;
            for (int i = 0; i < kPlayerCount; ++i)
                fighting += (recs[size_t(i)].flags & pflag::ENTERED) && recs[size_t(i)].state == 5;
            if (fighting < c.max_player || f < 600) return;
            for (PointPod& p : cw->pods) {
                if (p.pod_machine == -1 || p.pod_team < 0 || !(p.pod_flags & POD_OPEN)) continue;
                for (int i = 0; i < kPlayerCount && rider < 0; ++i) {
                    const PlayerWork& w = recs[size_t(i)];
                    if ((w.flags & pflag::BOT) && (w.flags & pflag::HERE) && w.state == 5 && w.team == p.pod_team) rider = i, pod = &p;
                }
                if (rider >= 0) break;
            }
            if (rider < 0) return;
            PlayerWork* w = get_player_work(rider);
            w->life = 0.3f * w->life_max;
            life_in = w->life, life_max = w->life_max;
            const Vec3 at{pod->pod_pos.x + 2.0f, pod->pod_pos.y, pod->pod_pos.z};
            player_request_warp(PlayerId(rider), &at, nullptr, 0, false);
            std::printf("[ scene ] player %d (team %d) to the pod of machine %08x from frame %d\n", rider, pod->pod_team,
                        unsigned(pod->pod_machine), f);
        }
        const PlayerWork& w = recs[size_t(rider)];
        if (boarded_at < 0) {
            if (w.state == 10) {
                boarded_at = f;
            } else if (w.state == 5 && (asked_at < 0 || f - asked_at >= 30) && f < 3000) {
                machine_enter(uint32_t(pod->pod_machine), rider);  // the seat the pod action asks for
                asked_at = f;
            }
        }
        if (w.state == 10) {
            best_in_pod = std::max(best_in_pod, w.life);
            if (pod->pod_flags & POD_REQ_PREV) opened = true;
        }
    };
    const Outcome o = run(c, seed);
    before_frame = nullptr;
    ASSERT_TRUE(o.fault.empty()) << tag(c, seed) << ": " << o.fault;
    ASSERT_GE(rider, 0) << "no bot beside a pod of its team";
    ASSERT_GE(boarded_at, 0) << "the bot never got into the pod";
    std::printf("[ scene ] boarded at frame %d with %.0f of %.0f, best %.0f in the pod\n", boarded_at, double(life_in),
                double(life_max), double(best_in_pod));
    ASSERT_GT(life_max, 0.0f);
    EXPECT_GE(best_in_pod, 0.99f * life_max) << "the pod did not mend its rider";
    EXPECT_TRUE(opened) << "the pod never opened for its rider";
    EXPECT_TRUE(damaged_seen) << "no bot's DAMAGED view ever named a hitter";
}

// A bot that asks to be relocated (its robot found no ground below it, as a rider of a
// vehicle driven off the field's edge does) is taken out of its seat and goes back to a
// spawn spot: with nobody serving the ask, its scripts gave way to the ask every step and it
// sat on.
TEST_F(BotsBattle, ABotAskingToBeRelocatedLeavesItsSeatForASpawnSpot) {
    const BattleCase c{"team battle 4 v 4, a relocation's scene", 0, 30, 8, 8};
    const uint32_t seed = 3;
    int rider = -1, asked_at = -1, relocated_at = -1, after = -1;
    bool ask_left = false;
    Vec3 seat_pos{}, placed{};
    uint32_t pod_key = MACHINE_KEY_NONE;
    before_frame = [&](int f) {
        const auto& recs = player_system().records();
        if (rider < 0) {
            ControlPointTaskWork* cw = ctpt_work();
            if (!cw || f < 600) return;
            for (PointPod& p : cw->pods) {
                if (p.pod_machine == -1 || p.pod_team < 0) continue;
                for (int i = 0; i < kPlayerCount && rider < 0; ++i) {
                    const PlayerWork& w = recs[size_t(i)];
                    if ((w.flags & pflag::BOT) && (w.flags & pflag::HERE) && w.state == 5 && w.team == p.pod_team)
                        rider = i, pod_key = uint32_t(p.pod_machine);
                }
                if (rider >= 0) break;
            }
            if (rider < 0) return;
            get_player_work(rider)->life = 0.3f * recs[size_t(rider)].life_max;  // it stays to be mended
            const MachineWork* m = machine_find_record(pod_key);
            if (m) player_request_warp(PlayerId(rider), &m->pos, nullptr, 0, false);
            return;
        }
        const PlayerWork& w = recs[size_t(rider)];
        if (asked_at < 0) {
            if (w.state == 10 && machine_of_player(rider) != -1) {
                seat_pos = w.pos;
                for (int k = 0; k < BOT_POOL; ++k)
                    if (BotWork* b = bot_work_validate(bot_work_at(k)); b && b->player == rider) bot_request_relocation(b->runner.ctx);
                asked_at = f;
            } else if (w.state == 5 && f % 30 == 0 && f < 2400) {
                machine_enter(pod_key, rider);
            }
            return;
        }
        if (relocated_at < 0 && w.state == 5 && machine_of_player(rider) == -1)
            relocated_at = f, placed = w.pos, ask_left = (w.flags2 & 0x10000u) != 0;
        if (relocated_at >= 0 && after < 0 && f - relocated_at == 60) after = w.state == 5 && machine_of_player(rider) == -1 ? 1 : 0;
    };
    const Outcome o = run(c, seed);
    before_frame = nullptr;
    ASSERT_TRUE(o.fault.empty()) << tag(c, seed) << ": " << o.fault;
    ASSERT_GE(rider, 0) << "no bot beside a pod of its team";
    ASSERT_GE(asked_at, 0) << "the bot never got into the pod";
    ASSERT_GE(relocated_at, 0) << "the bot that asked to be relocated stayed in its seat";
    std::printf("[ scene ] player %d asked at frame %d in the pod at (%.1f, %.1f, %.1f), placed at frame %d at (%.1f, %.1f, %.1f)\n",
                rider, asked_at, double(seat_pos.x), double(seat_pos.y), double(seat_pos.z), relocated_at, double(placed.x),
                double(placed.y), double(placed.z));
    EXPECT_LE(relocated_at - asked_at, 30) << "the ask was served late";
    EXPECT_GT(std::hypot(placed.x - seat_pos.x, placed.z - seat_pos.z), 5.0f) << "left beside the pod, not at a spawn spot";
    EXPECT_EQ(after, 1) << "a second later it sat in the pod again";
    EXPECT_FALSE(ask_left) << "the ask was left standing";
}

// The long runs (the soak label): the 3-minute battles and a full room of 24 places.
TEST_F(BotsBattle, SoakFullLengthAndTwentyFourPlaces) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    const BattleCase cases[] = {
        {"team battle 4 v 4, 3 minutes", 0, 180, 8, 8},
        {"control-point battle 4 v 4, 3 minutes", 2, 180, 8, 8},
        {"free-for-all of 8, 3 minutes", 5, 180, 8, 8},
        {"co-op battle of 4, 3 minutes", 3, 180, 8, 8},
        {"team battle of 24 places, 3 minutes", 0, 180, 24, 24},
    };
    for (const BattleCase& c : cases) expect_battle(*this, c, 777u);
}

}  // namespace

namespace {

// A dispatched bot's robot comes from the bots' set-up presets: its entry profile holds a
// part item made for each slot with a colour item and arms items in every slot, the robot it
// fights in is built from them (the weapons in its hands are its first weapon set's), and
// the presets' draw gives the team more than one robot.
TEST_F(BotsBattle, DispatchedBotsCarryTheirPresetRobots) {
    const BattleCase c = kCases[0];
    start(c, 77u);
    ASSERT_FALSE(HasFatalFailure());
    auto bots = [] {
        int n = 0;
        for (const PlayerWork& w : player_system().records())
            n += (w.flags & pflag::BOT) && (w.flags & pflag::HERE) && arms_unit_is_live(w.arms_unit);
        return n;
    };
    const StopAtEnd guard{this};
    for (int f = 0; f < 1800 && bots() < c.max_player - 1; ++f) {
        battle_frame();
    }
    ASSERT_EQ(bots(), c.max_player - 1);
    std::set<std::vector<uint16_t>> robots;
    for (const PlayerWork& w : player_system().records()) {
        if (!(w.flags & pflag::BOT) || !(w.flags & pflag::HERE)) continue;
        const PlayerEntryProfile& e = w.entry;
        ASSERT_TRUE(e.valid) << w.name;
        EXPECT_TRUE(e.is_bot) << w.name;
        for (int k = 0; k < 4; ++k) {
            const CustomItem* part = cstm_get_item(e.rob_parts[2 * k]);
            const CustomItem* colour = cstm_get_item(e.rob_parts[2 * k + 1]);
            ASSERT_TRUE(part && (part->kind_word & CSTM_KIND_PART)) << w.name << " slot " << k << ": " << e.rob_parts[2 * k];
            EXPECT_EQ(int(part->kind_value >> 13), k) << w.name << ": part " << part->id << " is for another slot";
            EXPECT_TRUE(colour && (colour->kind_word & CSTM_KIND_COLOUR)) << w.name << " colour " << e.rob_parts[2 * k + 1];
        }
        for (int set = 0; set < 4; ++set)
            for (int k = 0; k < 4; ++k) {
                const CustomItem* a = cstm_get_item(e.arms[set][k]);
                EXPECT_TRUE(a && (a->kind_word & CSTM_KIND_ARMS)) << w.name << " arms " << set << "/" << k << ": " << e.arms[set][k];
            }
        ASSERT_GE(w.arms_unit->slot_count, 4) << w.name;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(w.arms_unit->slots[k].arms_id, int(cstm_get_item(e.arms[0][k])->kind_value)) << w.name << " slot " << k;
        robots.insert(std::vector<uint16_t>(e.rob_parts, e.rob_parts + 8));
    }
    EXPECT_GT(robots.size(), 1u) << "every bot has the same robot";
}

// A bot that dashes shows the dash: its robot body plays the motion the dash sequence names,
// and the legs' bones are that motion's own from the motion data at the body's frame (a
// scratch body playing it without a fade), faded in by the fade's weight from the pose the
// robot showed the frame before the fade began (the demo motions turn each leg bone about x
// alone).
TEST_F(BotsBattle, ADashingBotShowsTheDashMotionsBones) {
    const BattleCase c = kCases[0];
    start(c, 77u);
    ASSERT_FALSE(HasFatalFailure());
    const StopAtEnd guard{this};
    auto legs_of = [](int body, int set) {
        std::vector<float> out;
        const MotionBody* b = rob_body_get(body);
        const MotionControl* low = b ? motctl_get(b->lower) : nullptr;
        if (!low || !low->skel) return out;
        for (int slot : {12, 13, 14, 15, 16, 17, 18, 21, 22})
            if (const int32_t bone = rob_body_slot_bone(set, slot); bone >= 0 && bone < low->skel->bone_count)
                out.push_back(low->skel->bones[size_t(bone)].rot.x);
        return out;
    };
    std::vector<std::vector<float>> before(kPlayerCount), captured(kPlayerCount);
    std::vector<int32_t> last_motion(kPlayerCount, -1);
    std::vector<float> last_weight(kPlayerCount, 1.0f);
    int checked = 0, faded = 0, whole = 0;
    float worst = 0.0f;
    for (int f = 0; f < 3600 && (checked < 60 || whole < 3); ++f) {
        send_stage_info_once();
        const auto& recs = player_system().records();
        for (int i = 0; i < kPlayerCount; ++i) {
            const RobModel* m = recs[size_t(i)].robot_model;
            before[size_t(i)] = m && m->in_use ? legs_of(m->body, rob_body_motion_lower(m->body) >> 16) : std::vector<float>{};
        }
        frame();
        for (int i = 0; i < kPlayerCount; ++i) {
            const PlayerWork& w = recs[size_t(i)];
            if (!(w.flags & pflag::BOT) || !(w.flags & pflag::HERE) || !w.robctrl || !w.robot_model || !w.robot_model->in_use)
                continue;
            // A fade begins with a new motion (or the same one restarted): it starts from the
            // pose shown the frame before.
            {
                const int32_t now = rob_body_motion_lower(w.robot_model->body);
                const float wgt = rob_body_blend_weight_lower(w.robot_model->body);
                if (now != last_motion[size_t(i)] || wgt < last_weight[size_t(i)]) captured[size_t(i)] = before[size_t(i)];
                last_motion[size_t(i)] = now;
                last_weight[size_t(i)] = wgt;
            }
            const RobMotion& mo = w.robctrl->motion;
            const int cls = robmotion_move_class(mo, false);
            if (cls != 3 && cls != 4) continue;  // the demo sequences' dashes
            const MotionSeqEntry& e = robmotion_resolve(mo, false, mo.lower_seq, mo.index4);
            const int body = w.robot_model->body;
            const int32_t motion = rob_body_motion_lower(body);
            ASSERT_EQ(uint32_t(motion), e.lower_motion[mo.lower_phase < 3 ? mo.lower_phase : 0]) << "player " << i << " dashes";
            const int set = motion >> 16;
            const std::vector<float> mine = legs_of(body, set);
            const std::vector<float>& from = captured[size_t(i)];
            if (mine.empty() || from.size() != mine.size()) continue;  // a new skeleton
            const int b = rob_body_create();
            ASSERT_GE(b, 0);
            rob_body_restart_lower(b, uint32_t(motion));
            rob_body_update(b, 0);
            rob_body_set_jump_lower(b, rob_body_frame_lower(body));
            rob_body_set_speed(b, 0.0f);
            rob_body_update(b, 0);
            const std::vector<float> own = legs_of(b, set);
            rob_body_free(b);
            ASSERT_EQ(own.size(), mine.size());
            const float wgt = rob_body_blend_weight_lower(body);
            for (size_t k = 0; k < mine.size(); ++k) {
                const float want = from[k] + (own[k] - from[k]) * wgt;
                worst = std::max(worst, std::fabs(mine[k] - want));
            }
            ++checked;
            faded += wgt < 1.0f;
            whole += wgt == 1.0f;
        }
    }
    std::printf("[ battle ] dash frames checked %d (%d fading, %d at full weight), worst bone %.2e rad\n", checked, faded, whole, double(worst));
    EXPECT_GE(checked, 60) << "the bots hardly dashed";
    EXPECT_GT(faded, 0) << "no dash faded in";
    EXPECT_GT(whole, 0) << "no dash was seen at full weight";
    // Single-precision rounding only. A fade between two poses a few 1e-4 rad apart once
    // showed its start pose (1.8e-4 rad off at weight 11/12); the demo dash (11 frames) is
    // shorter than its fade (12), so nearly every dash frame is a fading one.
    EXPECT_LT(worst, 1e-5f) << "a dashing robot's legs are not the dash motion's";
}

// A walking or dashing bot's feet land as its motion data says: both feet's step events reach
// its controller (which sounds them), the movement probes the ground under the posed feet
// (the model's foot rows, a stride apart and swinging, not the robot's own point), and its
// robot model stands on the ground the movement found under its feet (handed over, not probed
// again), which its effects and shadows read.
TEST_F(BotsBattle, AWalkingBotsStepsAndGroundReachTheirConsumers) {
    const BattleCase c = kCases[0];
    start(c, 77u);
    ASSERT_FALSE(HasFatalFailure());
    const StopAtEnd guard{this};
    int steps[2] = {0, 0}, standing_steps = 0, grounds = 0, handed = 0;
    float stride[2] = {1e9f, 0.0f};  // the least and the most the moving feet stood apart (m)
    std::vector<std::array<Vec3, 2>> feet_before(kPlayerCount);
    std::vector<bool> seen(kPlayerCount, false);
    for (int f = 0; f < 1200; ++f) {
        send_stage_info_once();
        const auto& recs = player_system().records();
        for (int i = 0; i < kPlayerCount; ++i)
            if (const RobCtrl* rc = recs[size_t(i)].robctrl) feet_before[size_t(i)] = {rc->foot_point[0], rc->foot_point[1]};
        frame();
        for (int i = 0; i < kPlayerCount; ++i) {
            const PlayerWork& w = recs[size_t(i)];
            if (!(w.flags & pflag::BOT) || !(w.flags & pflag::HERE) || !w.robctrl || !w.robctrl->model || !w.robot_model ||
                !w.robot_model->in_use)
                continue;
            const RobCtrl& rc = *w.robctrl;
            const int cls = robmotion_move_class(rc.motion, false);
            const bool moving = cls >= 2 && cls <= 4;
            for (int foot : {0, 1})
                if (rc.model->foot_event(foot) >= 0) (moving ? steps[foot] : standing_steps) += 1;
            if (moving) {
                const Vec3 apart = vec3_sub(rc.foot_point[0], rc.foot_point[1]);
                const float d = std::sqrt(apart.x * apart.x + apart.z * apart.z);
                stride[0] = std::min(stride[0], d);
                stride[1] = std::max(stride[1], d);
            }
            // The model's feet are the movement's of this frame or the last (the model's task
            // may update before the robot's); in a robot's first frame the movement has found
            // no ground yet and the model probes its own.
            if (!seen[size_t(i)]) {
                seen[size_t(i)] = true;
                continue;
            }
            ++grounds;
            const RobGround& g = w.robot_model->ground;
            bool same = true, before = true;
            for (int foot : {0, 1}) {
                const Vec3 now = rc.foot_point[size_t(foot)], was = feet_before[size_t(i)][size_t(foot)];
                const Vec3 p = g.point[1 + foot];
                same = same && std::fabs(p.x - now.x) < 1e-5f && std::fabs(p.y - now.y) < 1e-5f && std::fabs(p.z - now.z) < 1e-5f;
                before = before && std::fabs(p.x - was.x) < 1e-5f && std::fabs(p.y - was.y) < 1e-5f && std::fabs(p.z - was.z) < 1e-5f;
            }
            handed += same || before;
        }
    }
    std::printf("[ battle ] steps %d left, %d right while moving, %d standing; feet %.2f to %.2f m apart; model grounds %d of "
                "%d handed over\n",
                steps[0], steps[1], standing_steps, double(stride[0]), double(stride[1]), handed, grounds);
    EXPECT_GT(stride[0], 0.1f) << "a moving robot's feet met: the probes stood at the robot's own point";
    EXPECT_GT(stride[1] - stride[0], 0.2f) << "the moving feet did not swing";
    EXPECT_GT(steps[0], 20) << "the walking bots' left feet made no step";
    EXPECT_GT(steps[1], 20) << "the walking bots' right feet made no step";
    EXPECT_GT(grounds, 1000);
    EXPECT_EQ(handed, grounds) << "a model probed its own ground instead of the movement's";
}

// The arms units left out of the frame's update while settled: with the check on, each is
// updated all the same, and the update must change no byte of it. A 24-place battle's bots
// fire, reload, switch weapons and die, so the units wake and settle again and again; a
// writer that does not wake a unit shows as a changed one here.
TEST_F(BotsBattle, ASettledArmsUnitsUpdateChangesNothing) {
    const BattleCase c = {"team battle of 24", 0, 60, 24, 24};
    start(c, 8u);
    ASSERT_FALSE(HasFatalFailure());
    struct Stop {
        BotsBattle* fx;
        ~Stop() {
            arms_set_rest_check(false);
            fx->stop();
        }
    } guard{this};
    arms_set_rest_check(true);
    int shots = 0;
    for (int f = 0; f < 3600; ++f) {
        battle_frame();
        if (const BulletPool* bp = bullet_pool()) shots += bp->live;
    }
    const ArmsRestCheck r = arms_rest_check_result();
    std::printf("[ battle ] settled arms updates checked %d, changed %d; bullet-frames %d\n", r.checked, r.faults, shots);
    EXPECT_GT(shots, 0) << "nobody fired";
    EXPECT_GT(r.checked, 100000) << "hardly any unit settled";
    EXPECT_EQ(r.faults, 0) << "a settled unit's update changed it (see the log)";
}

// No pop between motions in battle: each half's slots in the body's own frame (the legs under
// the lower half's motion and its fade, the locomotion and the turn taken out; the arms and
// the weapon slots under the upper half's, the aim's turn with them) move no farther in the
// frame the half's motion changes than in the frames either side of it, the old motion's
// last step and the new one's first (a little more at most: the fade's own pull). The bots
// walk, dash, jump, land, strike, switch, aim and turn; every change fades but one: a shot
// asked for raises the arms into the aim at once (no fade, or the short one of the light
// arms), so the gun points where the round goes in the frame it fires.
TEST_F(BotsBattle, MotionChangesMoveTheLimbsNoFartherThanTheMotionsDo) {
    const BattleCase c = kCases[0];
    start(c, 77u);
    ASSERT_FALSE(HasFatalFailure());
    const StopAtEnd guard{this};
    struct Half {
        const char* name;
        std::vector<int> slots;
        int32_t (*motion)(int body);
        int min_changes;
        int shot;  // the demo motion number a shot raises the arms into (-1: none)
    };
    const Half halves[] = {{"lower", {12, 13, 14, 15, 16, 17, 18, 21, 22}, rob_body_motion_lower, 100, -1},
                           {"upper", {6, 7, 8, 9, 10, 11, 27, 28}, rob_body_motion_upper, 50, 5}};
    // A fade's first step pulls a twelfth of the way from a still pose to the new motion's:
    // a tenth of a unit at most with the demo's limbs (a change without the fade jumps the
    // whole way, several tenths).
    constexpr float kFadePull = 0.1f;
    auto slots_of = [&](int body, const std::vector<int>& slots) {
        std::vector<Vec3> out;
        if (const MotionBody* b = rob_body_get(body))
            for (int s : slots) out.push_back(Vec3{b->slot[s].m[3], b->slot[s].m[7], b->slot[s].m[11]});
        return out;
    };
    struct Track {
        std::vector<Vec3> last;
        int32_t motion = -1;
        float step = -1.0f;    // the last frame's step (-1: none)
        float change = -1.0f;  // a change's step waiting for the next frame's (-1: none)
        float before = 0.0f;   // the step before that change
    };
    struct Tally {
        std::vector<Track> t = std::vector<Track>(kPlayerCount);
        float worst = 0.0f, worst_change = 0.0f, worst_around = 0.0f;
        int changes = 0, shots = 0;
    } tally[2];
    for (int f = 0; f < 2400; ++f) {
        battle_frame();
        const auto& recs = player_system().records();
        for (int h = 0; h < 2; ++h)
            for (int i = 0; i < kPlayerCount; ++i) {
                const PlayerWork& w = recs[size_t(i)];
                const RobModel* m = w.robot_model;
                Tally& y = tally[h];
                Track& k = y.t[size_t(i)];
                if (!(w.flags & pflag::BOT) || !(w.flags & pflag::HERE) || !m || !m->in_use || !rob_body_posed_lower(m->body) ||
                    w.state != 5) {
                    k = Track{};
                    continue;
                }
                const int32_t motion = halves[h].motion(m->body);
                const std::vector<Vec3> now = slots_of(m->body, halves[h].slots);
                // A new motion set (another skeleton) starts afresh.
                if (k.last.size() != now.size() || (motion >> 16) != (k.motion >> 16)) {
                    k = Track{};
                } else {
                    float move = 0.0f;
                    for (size_t n = 0; n < now.size(); ++n) {
                        const Vec3 d = vec3_sub(now[n], k.last[n]);
                        move = std::max(move, std::sqrt(vec3_dot(d, d)));
                    }
                    if (k.change >= 0.0f) {
                        // The change's step against the steps either side of it.
                        const float around = std::max({k.before, move, kFadePull});
                        if (k.change / around > y.worst) y.worst = k.change / around, y.worst_change = k.change, y.worst_around = around;
                        ++y.changes;
                        k.change = -1.0f;
                    }
                    if (motion != k.motion && k.step >= 0.0f) {
                        if ((motion & 0xFFFF) == halves[h].shot) {
                            ++y.shots;
                        } else {
                            k.change = move;
                            k.before = k.step;
                        }
                    }
                    k.step = move;
                }
                k.last = now;
                k.motion = motion;
            }
    }
    for (int h = 0; h < 2; ++h) {
        const Tally& y = tally[h];
        std::printf("[ battle ] %d %s motion changes (and %d shots raising the arms), at worst a limb step %.4f against %.4f "
                    "either side\n",
                    y.changes, halves[h].name, y.shots, double(y.worst_change), double(y.worst_around));
        EXPECT_GT(y.changes, halves[h].min_changes) << "the bots hardly changed their " << halves[h].name << " motion";
        EXPECT_LE(y.worst, 1.5f) << "a pop at a change of the " << halves[h].name << " motion: a limb step of " << y.worst_change
                                 << " against " << y.worst_around;
    }
}

// The bots' hands close and grip as their upper half's motions say: each frame a robot's two
// hand shapes and hand parts are those its upper motion gives (the demo strike's fists, the
// switch's reaching right hand, the aim's grip; the hand at rest otherwise), and over a battle
// each of those shows.
TEST_F(BotsBattle, ABotsHandsTakeTheShapesOfItsUpperMotions) {
    const BattleCase c = kCases[0];
    start(c, 77u);
    ASSERT_FALSE(HasFatalFailure());
    const StopAtEnd guard{this};
    // Demo motion number (low half of the id) -> the shapes of the left and right hands.
    const std::map<int, std::pair<int, int>> kShapes = {{0, {0, 0}}, {1, {0, 0}}, {2, {0, 0}},
                                                        {3, {1, 1}}, {4, {0, 2}}, {5, {3, 3}}};
    std::set<std::pair<int, int>> seen;
    int checked = 0, wrong = 0, with_arms = 0;
    for (int f = 0; f < 1800; ++f) {
        battle_frame();
        for (const PlayerWork& w : player_system().records()) {
            const RobModel* m = w.robot_model;
            if (!(w.flags & pflag::BOT) || !(w.flags & pflag::HERE) || !m || !m->in_use) continue;
            const int32_t motion = rob_body_motion_upper(m->body);
            const auto want = kShapes.find(motion & 0xFFFF);
            if (motion < 0 || want == kShapes.end()) continue;
            ++checked;
            // The hand parts come with arms of the robot data (the demo's RBA); other arms
            // leave them none.
            const RobSwapGroup* arms = rob_part_group(2, m->parts[2]);
            constexpr uint8_t kEntry[] = {5, 0, 2, 3};  // the hand part's entry of shapes 0..3
            const int shape[2] = {want->second.first, want->second.second};
            bool same = true;
            for (int hand : {0, 1}) {
                const uint32_t part =
                    arms ? (2u << 28) | (4u << 24) | uint32_t(kEntry[shape[hand]]) << 16 | uint32_t(arms->variant()) : ROB_NO_PART;
                same = same && m->hand_shape[hand] == shape[hand] && (arms ? m->parts[4 + hand] == part : m->parts[4 + hand] >= part);
            }
            with_arms += arms != nullptr;
            if (!same && ++wrong <= 5)
                ADD_FAILURE() << "motion " << std::hex << motion << std::dec << ": hands " << int(m->hand_shape[0]) << ","
                              << int(m->hand_shape[1]) << " parts " << std::hex << m->parts[4] << "," << m->parts[5];
            seen.insert(want->second);
        }
    }
    std::printf("[ battle ] hands checked on %d robot-frames (%d with the robot data's arms), %zu of 4 shape pairs seen\n",
                checked, with_arms, seen.size());
    EXPECT_GT(checked, 1000);
    EXPECT_EQ(wrong, 0);
    for (auto pair : {std::pair{0, 0}, {1, 1}, {3, 3}})
        EXPECT_TRUE(seen.count(pair)) << "no upper motion held hands " << pair.first << "," << pair.second;
}

// A bot's gun points where it aims: while its upper half holds the aim (the demo aim motion,
// faded in, the aim's turn settled), the weapon slot's forward in the world has the aim's yaw
// (the controller's angles face +z, the model -z) and its pitch, up or down within the aim
// bone's range (30 degrees up, 45 down), whatever way the legs face. Over a battle the bots
// aim up and down at robots above and below them, and off their legs' facing.
TEST_F(BotsBattle, ABotsGunPointsWhereItAims) {
    const BattleCase c = kCases[0];
    start(c, 77u);
    ASSERT_FALSE(HasFatalFailure());
    const StopAtEnd guard{this};
    constexpr float kUp = 0.5235988f, kDown = 0.7853982f;
    int checked = 0, up = 0, down = 0, turned = 0;
    float worst = 0.0f;
    for (int f = 0; f < 2400; ++f) {
        battle_frame();
        for (const PlayerWork& w : player_system().records()) {
            const RobModel* m = w.robot_model;
            if (!(w.flags & pflag::BOT) || !(w.flags & pflag::HERE) || !m || !m->in_use || !w.robctrl) continue;
            const MotionBody* b = rob_body_fields(m->body);
            if ((rob_body_motion_upper(m->body) & 0xFFFF) != 5 || rob_body_blend_weight_upper(m->body) < 1.0f || !b ||
                b->aim_timer > 0.0f)
                continue;
            const Mat4* gun = rob_body_world_matrix(m->body, 27);
            ASSERT_NE(gun, nullptr);
            const Vec3 ahead{-gun->m[2], -gun->m[6], -gun->m[10]};
            const float yaw = std::atan2(ahead.x, ahead.z);
            const float pitch = std::atan2(ahead.y, std::sqrt(ahead.x * ahead.x + ahead.z * ahead.z));
            const Vec3& aim = w.robctrl->aim_rot;  // positive pitch looks down
            const float want_pitch = std::min(std::max(-aim.x, -kDown), kUp);
            const float off = std::max(std::fabs(angle_wrap_pi(yaw - (aim.y + float(M_PI)))), std::fabs(pitch - want_pitch));
            worst = std::max(worst, off);
            ++checked;
            up += want_pitch > 0.1f;
            down += want_pitch < -0.1f;
            turned += std::fabs(angle_wrap_pi(aim.y - w.robctrl->rot.y)) > 0.03f;
        }
    }
    std::printf("[ battle ] aims checked %d (%d up, %d down, %d off the legs' facing), worst %.2e rad\n", checked, up, down,
                turned, double(worst));
    EXPECT_GT(checked, 300) << "the bots hardly aimed";
    EXPECT_GT(up, 0) << "no bot aimed up";
    EXPECT_GT(down, 0) << "no bot aimed down";
    EXPECT_GT(turned, 0) << "no bot aimed off its legs' facing";
    EXPECT_LT(worst, 1e-3f) << "a gun pointed away from its aim";
}

// Faulty scripts (an exec that errors every 100th call, an endless loop): the battle still
// ends by its clock with finite state and the process lives.
TEST_F(BotsBattle, ScriptFaultsLeaveTheBattleRunning) {
    const BattleCase c = kCases[0];
    inject_faults = true;
    ScopedImports<BaseImports> imports(base_imports());  // the run counts the faults it logs
    const Outcome o = run(c, 99u);
    inject_faults = false;
    EXPECT_TRUE(o.fault.empty()) << tag(c, 99u) << ": " << o.fault;
    EXPECT_TRUE(o.decided) << tag(c, 99u);
    EXPECT_EQ(o.bots, c.max_player - 1) << tag(c, 99u);
    std::printf("[ battle ] injected: %d script errors, %d runaway scripts\n", g_script_errors, g_script_runaways);
    EXPECT_GT(g_script_errors, 0) << "no injected error reached a script";
    EXPECT_GT(g_script_runaways, 0) << "no endless loop reached a script";
}

// The same seed twice in one process: nothing of the first battle carries into the second
// (a team battle; a co-operative raid on the demo event's rule, its enemies and boss).
TEST_F(BotsBattle, SameSeedTwiceInOneProcess) {
    const struct {
        BattleCase c;
        bool coop_rule;
    } cases[] = {{kCases[0], false}, {{"co-op raid of 4 on the demo event's rule, its start", 3, 30, 8, 8}, true}};
    for (const auto& k : cases) {
        demo_coop_rule = k.coop_rule;
        const Outcome a = run(k.c, 31u);
        const Outcome b = run(k.c, 31u);
        demo_coop_rule = false;
        ASSERT_TRUE(a.fault.empty()) << tag(k.c, 31u) << ": " << a.fault;
        ASSERT_TRUE(b.fault.empty()) << tag(k.c, 31u) << ": " << b.fault;
        size_t first = 0;
        while (first < a.hashes.size() && first < b.hashes.size() && a.hashes[first] == b.hashes[first]) ++first;
        EXPECT_EQ(b.hashes, a.hashes) << tag(k.c, 31u) << ": the second battle parted from the first in second " << first + 1;
        EXPECT_EQ(b.shots, a.shots) << tag(k.c, 31u);
    }
}

// The same seed in two separate processes: this binary runs itself twice for one case and
// each child writes its outcome and its state hash of every second.
TEST_F(BotsBattle, SameSeedSameStatesInTwoProcesses) {
    const BattleCase c = kCases[0];
    constexpr uint32_t kSeed = 4242u;
    if (const char* out = std::getenv("QVD_BATTLE_CHILD_OUT")) {
        BattleCase cc = c;
        uint32_t seed = kSeed;
        if (const char* spec = std::getenv("QVD_BATTLE_CHILD_CASE")) {
            std::istringstream in(spec);
            in >> cc.kind >> cc.seconds >> cc.max_player >> cc.max_bot >> seed;
        }
        const Outcome o = run(cc, seed);
        std::ofstream f(out);
        f << o.decided << ' ' << o.winner << ' ' << o.frames << ' ' << o.fault.empty() << ' ' << o.hashes.size() << ' '
          << o.factor << ' ' << o.bots << ' ' << o.moved << ' ' << o.vital[0] << ' ' << o.vital[1] << ' ' << o.points[0]
          << ' ' << o.points[1] << ' ' << o.off_field << ' ' << o.stacked << ' ' << o.shots << ' ' << o.lead_core << ' ' << o.stage_info
          << ' ' << o.top << ' ' << o.hurt << ' ' << o.downs << ' ' << o.server_downs << ' ' << o.deaths[0] << ' '
          << o.deaths[1] << ' ' << o.deaths_early[0] << ' ' << o.deaths_early[1] << ' ' << o.hud[0] << ' ' << o.hud[1]
          << ' ' << o.hud_lag << ' ' << o.zako << ' ' << o.boss << ' ' << o.zako_hurt << ' ' << o.zako_downs << ' ' << o.owner_changes
          << ' ' << o.boss_parts << ' ' << o.boss_parts_hurt << ' ' << o.boss_part_low << ' ' << o.deaths_revivable;
        for (int k = 0; k < 6; ++k) f << ' ' << o.family_shots[k] << ' ' << o.family_hits[k];
        f << ' ' << o.strikes << ' ' << o.melee_off << ' ' << o.melee_damage << ' ' << o.revived << ' ' << o.longest_down << ' '
          << o.longest_stuck << ' ' << o.longest_air << ' ' << o.restart_wait;
        for (uint64_t h : o.hashes) f << ' ' << h;
        for (uint64_t h : o.pos_hashes) f << ' ' << h;
        f << '\n' << o.fault << '\n';
        return;
    }
    std::string results[2];
    for (int k = 0; k < 2; ++k) {
        const std::string path = dir + "/child" + std::to_string(k) + ".txt";
        const std::string cmd = "QVD_BATTLE_CHILD_OUT=" + path + " /proc/" + std::to_string(getpid()) +
                                "/exe --gtest_filter=BotsBattle.SameSeedSameStatesInTwoProcesses >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << "child " << k << " failed; " << tag(c, kSeed);
        std::ifstream in(path);
        std::getline(in, results[k]);
    }
    ASSERT_FALSE(results[0].empty()) << tag(c, kSeed);
    EXPECT_EQ(results[0].substr(0, 2), "1 ") << "not decided: " << tag(c, kSeed);
    EXPECT_EQ(results[1], results[0]) << tag(c, kSeed) << ": two processes disagree";
}

}  // namespace
