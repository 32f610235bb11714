// The same bots battle over three cabinet processes on loopback: this binary runs itself
// three times as cabinets against the game network's stand-in servers (gnstand), each
// with the real session, network client and sender (no loop-back sender). The cabinet
// that creates the room hosts the game server; the two others enter as pilots who stand
// still, run the real player, bot, arms and movement code on the demo stage's ground and
// host the bots the game server fills the empty places with. The frames run at 60 Hz of
// the machine's clock (the network clock is shared). Every cabinet writes what it saw of
// the outcome; the parent checks that the three agree and that every process exits
// cleanly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "arms/arms.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/rand.h"
#include "base/task.h"
#include "bot/bot_core.h"
#include "bot/bot_manager.h"
#include "bot/lifecycle.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "modes/gamemode.h"
#include "app/startup.h"
#include "enemy/ene_manager.h"
#include "gamenet/game_setup.h"
#include "gamenet/gn_endpoints.h"
#include "gamenet/lifecycle.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "gamenet/network_task.h"
#include "gamesrv/gs_battle.h"
#include "gamesrv/gs_field.h"
#include "gamesrv/gs_internal.h"
#include "gamesrv/gs_server.h"
#include "hud/battle_hud.h"
#include "model/robmodel.h"
#include "movectrl/robctrl.h"
#include "netform/forms.h"
#include "netform/receiver.h"
#include "objective/ctpt_query.h"
#include "player/player_system.h"
#include "model/colworld.h"
#include "support/fldcol_fixture.h"
#include "support/gn_standins.h"
#include "battle/battle_harness.h"

using namespace gsm;

namespace {

struct LoopCase {
    const char* name;
    int kind;
    int seconds;
};

// Seconds from the battle mode's beginning to the battle's start, as a room's game option
// gives them: the game server keeps a silent pilot in its place until 5 s past the start,
// and a guest's battle start (its tasks opened in one frame) runs that long without a
// ping on a loaded machine (above 10 s with a core shared twenty ways).
constexpr int kStartInterval = 10;

std::string tag(const LoopCase& c, uint32_t seed) { return std::string(c.name) + ", seed " + std::to_string(seed); }

// What one cabinet saw of the battle.
struct CabinetOutcome {
    int host = -1;            // 1: this cabinet hosted the game server
    int decided = 0;          // the result form (the host: its game server's result)
    int factor = -1, winner = -1;
    float gauge[2] = {-1.0f, -1.0f};  // host: the game server's team gauges; guest: the HUD's
    int points[2] = {-1, -1};  // control points held by each team
    int members = 0, bots = 0;  // host: the game server's members and bots
    int entered = 0, local_bots = 0;  // guest: robots in play and the bots this cabinet ran
    int local_mask = 0;       // guest: the places of its pilot and its bots
    int frames = 0;
    int hurt = 0;             // guest: robots below full life at the end
    // Guest: every place's robot (state, life, position on the ground plane) frame by frame
    // on the machine's clock (the three processes share it), from a few seconds before the
    // result to the end; and the clock's time when the result came.
    struct Sample {
        uint32_t t = 0;
        int state = 0;
        float life = 0.0f, x = 0.0f, z = 0.0f;
    };
    std::vector<Sample> track[8];
    uint32_t seen_at = 0;
    // When each frame ran on that clock, over the same span (the host: before and after its
    // result): a process the machine held back shows, or relays, the others' reports late.
    std::vector<uint32_t> frame_at;
    std::string fault;
};

// A cabinet's own guard against a hang, in seconds of the machine's clock from its start in
// the matching: three times the matching, the start interval, the battle and the end hold
// take, and two minutes more (a loaded machine stretches each of them).
int cabinet_limit(const LoopCase& c) { return 3 * (c.seconds + kStartInterval) + 120; }

// Frames of track kept before the result.
constexpr size_t kTrackBefore = 240;

// Milliseconds of the machine's monotonic clock, which the cabinet processes share.
uint32_t machine_ms() {
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch()).count());
}

// This process's cabinet number and the stand-in servers' ports (the network links point there).
int g_cabinet = 0;
int g_match_port = 0, g_ping_port = 0;

class LoopbackBattle : public BattleHarness {
public:
    // One cabinet process: the battle stack, the network, the room, the battle.
    CabinetOutcome cabinet(const LoopCase& c, uint32_t seed) {
        CabinetOutcome o;
        startup_install();
        bring_up(seed);
        if (HasFatalFailure()) {
            o.fault = "the battle stack did not start";
            return o;
        }
        // The real session against the stand-ins: emulation mode (the room's creator hosts
        // the game server), this cabinet's own loopback address.
        gn_endpoints_use(gn_endpoints_of(1, g_cabinet, uint16_t(g_match_port), uint16_t(g_ping_port)));
        net_session_task_open();
        if (!net_get_task()) {
            o.fault = "no network task";
            stop();
            return o;
        }
        open_setup();

        // Matching, the start interval, the battle, the end hold: seconds of the machine's
        // clock, as the game server counts them (a loaded machine runs fewer frames). Only a
        // guard against a hang: three times what they take, and two minutes more.
        const int limit = cabinet_limit(c);
        const auto t0 = std::chrono::steady_clock::now();
        const auto end = t0 + std::chrono::seconds(limit);
        auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); };
        int stage = 0;
        // The hold after the result, in frames and never shorter than their time on the
        // machine's clock: a cabinet the machine held back runs its frames back to back to
        // catch up, and the forms it waits for come on that clock.
        long linger = -1;
        std::chrono::steady_clock::time_point linger_end{};
        auto hold = [&](long f, long frames) {
            linger = f + frames;
            linger_end = std::chrono::steady_clock::now() + std::chrono::microseconds(16667 * frames);
        };
        bool stage_info_sent = false, started = false, in_battle = false;
        for (long f = 0; std::chrono::steady_clock::now() < end; ++f) {
            std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667 * f));
            run_tasks();
            if (started) rob_model_task_update();
            o.frames = int(f);
            o.frame_at.push_back(machine_ms());
            if (linger < 0 && o.frame_at.size() > 2 * kTrackBefore) o.frame_at.erase(o.frame_at.begin());
            switch (stage) {
                case 0:
                    if (net_is_matching_slot0_usable() && net_retry_matching()) {
                        std::printf("cabinet %d: the matching server answered its ping after %.1f s\n", g_cabinet, seconds());
                        stage = 1;
                    }
                    break;
                case 1:
                    if (net_is_matching_finished() && net_connect_distributor()) {
                        std::printf("cabinet %d: matched after %.1f s\n", g_cabinet, seconds());
                        stage = 2;
                    }
                    if (net_is_match_failed()) o.fault = "matching failed";
                    break;
                case 2:
                    if (!net_is_gs_connected()) break;
                    o.host = net_get_sender()->is_room_creator() ? 1 : 0;
                    std::printf("cabinet %d in the room, host %d\n", g_cabinet, o.host);
                    if (o.host) {
                        stage = 10;
                    } else {
                        // The seed after the transport's start-up, which seeds the generator
                        // from its clock; the bots' shared seed is drawn from it.
                        game_srand(seed + uint32_t(g_cabinet));
                        enter(c);
                        stage = 20;
                    }
                    break;
                case 10: {  // the host: its game server runs the modes
                    GsGame* g = gs_server();
                    GsmBattle* b = gs_battle_mode();
                    if (g && gs_current_mode() == 4) in_battle = true;
                    if (b && g && linger < 0) {
                        o.gauge[0] = b->teams[0].vital, o.gauge[1] = b->teams[1].vital;
                        o.members = g->users.member_count, o.bots = g->bot_count();
                        // The control points each team holds: their areas' owners.
                        o.points[0] = o.points[1] = 0;
                        for (const ControlPointRecord& cp : b->control_points)
                            if (cp.area >= 0 && cp.area < kAreas && b->conquest_objects[cp.area].active) {
                                const int team = b->conquest_objects[cp.area].team;
                                if (team == 0 || team == 1) ++o.points[team];
                            }
                        if (b->battle_phase >= 3) {
                            o.decided = 1, o.factor = b->result.factor, o.winner = b->result.winner;
                            hold(f, 240);  // the guests still hear the result
                        }
                    }
                    if (in_battle && !b && linger < 0) o.fault = "the battle mode ended without a result";
                    break;
                }
                case 20:  // a guest: the pilot enters once the game server has answered
                    if (net_get_my_player_id() < 0 || !setup_->received(NetForm_GameServerStatus::KIND) ||
                        !watch_->rule_seen)
                        break;
                    {
                        const auto s0 = std::chrono::steady_clock::now();
                        GameFlowState g{};
                        g.mode = GAME_START;
                        g.phase = 2;
                        game_mode_handler(GAME_START)(&g);
                        std::printf("cabinet %d: the battle start took %.1f s\n", g_cabinet,
                                    std::chrono::duration<double>(std::chrono::steady_clock::now() - s0).count());
                    }
                    started = true;
                    if (!(player_system().records()[size_t(net_get_my_player_id())].flags & pflag::OWN))
                        o.fault = "the pilot did not enter";
                    stage = 21;
                    break;
                case 21:
                    // The stage information, once the game server's battle mode runs.
                    if (!stage_info_sent && setup_->status_mode() == 4) {
                        NetForm_StageInfo si;
                        if (!fill_stage_info(si)) o.fault = "no stage information to send";
                        net_send_my_form(si);
                        stage_info_sent = true;
                    }
                    check(o, int(f));
                    for (size_t i = 0; i < 8; ++i) {
                        const PlayerWork& w = player_system().records()[i];
                        std::vector<CabinetOutcome::Sample>& tr = o.track[i];
                        tr.push_back({machine_ms(), (w.flags & pflag::ENTERED) ? w.state : 0, w.life, w.pos.x, w.pos.z});
                        if (linger < 0 && tr.size() > kTrackBefore) tr.erase(tr.begin());
                    }
                    if (watch_->seen && linger < 0) {
                        o.seen_at = machine_ms();
                        o.decided = 1, o.factor = watch_->result.factor, o.winner = watch_->result.winner;
                        const BattleHudWork& hw = battle_hud_work();
                        o.gauge[0] = hw.team_gauge[0].gauge, o.gauge[1] = hw.team_gauge[1].gauge;
                        o.points[0] = ctpt_count_owned(0), o.points[1] = ctpt_count_owned(1);
                        for (size_t i = 0; i < player_system().records().size(); ++i) {
                            const PlayerWork& w = player_system().records()[i];
                            if (!(w.flags & pflag::ENTERED)) continue;
                            ++o.entered;
                            if (w.life < w.life_max) ++o.hurt;
                            if (std::getenv("QVD_LOOP_TRACE") && w.robctrl)
                                std::printf("place %zu flags %x at %.2f %.2f %.2f, reported %.2f %.2f %.2f vel %.3f %.3f, "
                                            "mode %d kind %d blocked %d push %.3f %.3f\n",
                                            i, w.flags, w.pos.x, w.pos.y, w.pos.z, w.net_snapshot.pos[0], w.net_snapshot.pos[1],
                                            w.net_snapshot.pos[2], w.net_snapshot.vel[0], w.net_snapshot.vel[2],
                                            w.robctrl->move_mode, w.robctrl->ctrl_kind, w.robctrl->follow_blocked,
                                            w.robctrl->push_vel.x, w.robctrl->push_vel.z);
                        }
                        for (int k = 0; k < BOT_POOL; ++k) 
                            if (const BotWork* bw = bot_work_validate(bot_work_at(k))) {
                                ++o.local_bots;
                                if (bw->player >= 0 && bw->player < 8) o.local_mask |= 1 << bw->player;
                            }
                        o.local_mask |= 1 << net_get_my_player_id();
                        hold(f, 120);  // the last forms of the others still arrive
                    }
                    // The control points as the last of the game server's forms leave them: a
                    // point taken in the battle's last fifth of a second is told after the result.
                    if (linger >= 0) o.points[0] = ctpt_count_owned(0), o.points[1] = ctpt_count_owned(1);
                    break;
            }
            if (!o.fault.empty() || (linger >= 0 && f >= linger && std::chrono::steady_clock::now() >= linger_end))
                break;
        }
        if (o.fault.empty() && !o.decided) o.fault = "no result within " + std::to_string(limit) + " s (stage " +
                                                     std::to_string(stage) + ")";
        stop();
        return o;
    }

    void stop() {
        close_all_tasks();
        gn_endpoints_reset();
        release();
    }

    // A guest sets the game up (any member may) and enters.
    static void enter(const LoopCase& c) {
        NetForm_GameRule r = battle_rule(c.kind, 8, 8);
        net_send_my_form(r);
        NetForm_GameOption opt = battle_option(c.seconds);
        opt.start_intvl = kStartInterval;
        net_send_my_form(opt);
        NetForm_GameIn5 in;
        in.version = 0x0E00E00E;
        in.satellite = int8_t(g_cabinet);
        net_send_my_form(in);
    }

    // Finite positions, velocities, life and gauges every frame.
    static void check(CabinetOutcome& o, int f) {
        auto finite3 = [](const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
        for (size_t i = 0; i < player_system().records().size() && o.fault.empty(); ++i) {
            const PlayerWork& w = player_system().records()[i];
            if ((w.flags & pflag::ENTERED) && (!finite3(w.pos) || !finite3(w.velocity) || !std::isfinite(w.life)))
                o.fault = "frame " + std::to_string(f) + ": player " + std::to_string(i) + " has a value that is not finite";
        }
        for (int t = 0; t < 2 && o.fault.empty(); ++t)
            if (!std::isfinite(battle_hud_work().team_gauge[t].gauge))
                o.fault = "frame " + std::to_string(f) + ": the HUD's team gauge is not finite";
    }
};

void write_outcome(const std::string& path, const CabinetOutcome& o) {
    std::ofstream f(path);
    f << o.host << ' ' << o.decided << ' ' << o.factor << ' ' << o.winner << ' ' << o.gauge[0] << ' ' << o.gauge[1]
      << ' ' << o.points[0] << ' ' << o.points[1] << ' ' << o.members << ' ' << o.bots << ' ' << o.entered << ' '
      << o.local_bots << ' ' << o.frames << ' ' << o.hurt << ' ' << o.local_mask << ' ' << o.seen_at;
    for (const auto& tr : o.track) {
        f << ' ' << tr.size();
        for (const CabinetOutcome::Sample& m : tr) f << ' ' << m.t << ' ' << m.state << ' ' << m.life << ' ' << m.x << ' ' << m.z;
    }
    f << ' ' << o.frame_at.size();
    for (uint32_t t : o.frame_at) f << ' ' << t;
    f << '\n'
      << o.fault << '\n';
}

bool read_outcome(const std::string& path, CabinetOutcome& o) {
    std::ifstream in(path);
    in >> o.host >> o.decided >> o.factor >> o.winner >> o.gauge[0] >> o.gauge[1] >> o.points[0] >> o.points[1] >>
        o.members >> o.bots >> o.entered >> o.local_bots >> o.frames >> o.hurt >> o.local_mask >> o.seen_at;
    for (auto& tr : o.track) {
        size_t n = 0;
        in >> n;
        if (!in || n > 100000) return false;
        tr.resize(n);
        for (CabinetOutcome::Sample& m : tr) in >> m.t >> m.state >> m.life >> m.x >> m.z;
    }
    size_t frames = 0;
    in >> frames;
    if (!in || frames > 100000) return false;
    o.frame_at.resize(frames);
    for (uint32_t& t : o.frame_at) in >> t;
    in >> std::ws;
    if (!in) return false;
    std::getline(in, o.fault);
    return true;
}

// A cabinet process: this binary with its cabinet's part in the environment, its output
// in a file.
struct CabinetProcess {
    pid_t pid = -1;
    int status = -1;
    std::string log, out;
    ~CabinetProcess() { halt(); }
    bool start(const std::string& env) {
        std::vector<std::string> vars;
        for (char** e = environ; *e; ++e) vars.emplace_back(*e);
        std::istringstream s(env);
        for (std::string v; s >> v;) vars.push_back(v);
        std::vector<char*> envp;
        for (auto& v : vars) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string exe = "/proc/" + std::to_string(getpid()) + "/exe";
        std::string filter = "--gtest_filter=LoopbackBattle.ThreeCabinetsAgreeOnTheOutcome";
        char* argv[] = {exe.data(), filter.data(), nullptr};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        const bool ok = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv, envp.data()) == 0;
        posix_spawn_file_actions_destroy(&fa);
        if (!ok) pid = -1;
        return ok;
    }
    // Reaped by the deadline, or stopped.
    bool wait_until(std::chrono::steady_clock::time_point deadline) {
        while (pid > 0) {
            int st = 0;
            const pid_t r = waitpid(pid, &st, WNOHANG);
            if (r == pid) {
                pid = -1;
                status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }
    void halt() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    std::string tail() const {
        std::ifstream in(log);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return text.size() > 3000 ? text.substr(text.size() - 3000) : text;
    }
};

// One case's three cabinets against their own stand-in servers, started together.
struct LoopRun {
    LoopCase c;
    uint32_t seed;
    GnStandIns servers;
    CabinetProcess cab[3];
    CabinetOutcome out[3];
};

bool start_run(LoopRun& r, const std::string& dir, int first_cabinet) {
    // Every credit matched as it asks (the distributor still puts the three into one room):
    // a group of three waited for the last cabinet's request, and on a loaded machine the
    // first ones' matching gave up on its 15 s before the last had started.
    if (!r.servers.open({"--group", "1", "--idle-ms", "120000"})) return false;
    for (int i = 0; i < 3; ++i) {
        const int k = first_cabinet + i;
        r.cab[i].log = dir + "/cabinet" + std::to_string(k) + ".log";
        r.cab[i].out = dir + "/cabinet" + std::to_string(k) + ".txt";
        std::ostringstream env;
        env << "QVD_LOOP_CABINET=" << k << " QVD_LOOP_PORTS=" << r.servers.match << ',' << r.servers.ping
            << " QVD_LOOP_CASE=" << r.c.kind << ',' << r.c.seconds << ',' << r.seed << " QVD_LOOP_OUT=" << r.cab[i].out;
        if (!r.cab[i].start(env.str())) return false;
    }
    return true;
}

// How long, beyond a frame, the machine held the cabinet back at most in the seconds up to
// the moment: its longest wait between two frames.
int32_t held_back(const CabinetOutcome& o, uint32_t at) {
    int32_t most = 0;
    for (size_t k = 1; k < o.frame_at.size(); ++k) {
        const int32_t end = int32_t(at - o.frame_at[k]);
        if (end < 0 || end > 5000) continue;
        most = std::max(most, int32_t(o.frame_at[k] - o.frame_at[k - 1]) - 17);
    }
    return most;
}

// Every cabinet exited cleanly with an outcome; the three agree on it.
void expect_agreement(LoopRun& r, std::chrono::steady_clock::time_point deadline) {
    const std::string t = tag(r.c, r.seed);
    bool all = true;
    for (int i = 0; i < 3; ++i) {
        if (!r.cab[i].wait_until(deadline)) {
            ADD_FAILURE() << t << ": cabinet " << i << " still running at the deadline\n" << r.cab[i].tail();
            r.cab[i].halt();
            all = false;
            continue;
        }
        EXPECT_EQ(r.cab[i].status, 0) << t << ": cabinet " << i << " did not exit cleanly\n" << r.cab[i].tail();
        if (!read_outcome(r.cab[i].out, r.out[i])) {
            ADD_FAILURE() << t << ": cabinet " << i << " left no outcome\n" << r.cab[i].tail();
            all = false;
            continue;
        }
        EXPECT_TRUE(r.out[i].fault.empty()) << t << ": cabinet " << i << ": " << r.out[i].fault << "\n" << r.cab[i].tail();
        EXPECT_TRUE(r.out[i].decided) << t << ": cabinet " << i << " saw no result";
    }
    kill(r.servers.pid, SIGTERM);
    r.servers.wait_exit();
    if (std::getenv("QVD_LOOP_TRACE"))
        for (int i = 0; i < 3; ++i) std::printf("---- %s: cabinet %d\n%s", t.c_str(), i, r.cab[i].tail().c_str());
    if (!all) return;
    int host = -1, hosts = 0;
    for (int i = 0; i < 3; ++i)
        if (r.out[i].host == 1) host = i, ++hosts;
    ASSERT_EQ(hosts, 1) << t << ": one cabinet hosts the game server";
    const CabinetOutcome& h = r.out[host];
    std::printf("[ loopback ] %s: host's game server: factor %d, winner %d, gauges %.4f %.4f, points %d %d, %d members "
                "(%d bots)\n",
                t.c_str(), h.factor, h.winner, h.gauge[0], h.gauge[1], h.points[0], h.points[1], h.members, h.bots);
    // Two pilots and the bots in every other place of the room.
    EXPECT_EQ(h.members, 8) << t;
    EXPECT_EQ(h.bots, 6) << t;
    int local_bots = 0;
    for (int i = 0; i < 3; ++i) {
        if (i == host) continue;
        const CabinetOutcome& g = r.out[i];
        std::printf("[ loopback ] %s: cabinet %d: factor %d, winner %d, HUD gauges %.4f %.4f, points %d %d, %d robots "
                    "(%d hurt, %d bots run here: places %x), %d frames\n",
                    t.c_str(), i, g.factor, g.winner, g.gauge[0], g.gauge[1], g.points[0], g.points[1], g.entered, g.hurt,
                    g.local_bots, g.local_mask, g.frames);
        EXPECT_EQ(g.factor, h.factor) << t << ": cabinet " << i << " and the host disagree on how it ended";
        EXPECT_EQ(g.winner, h.winner) << t << ": cabinet " << i << " and the host disagree on the winner";
        // The HUD's gauges follow the game server's control-point forms (five a second):
        // after the end they show the final gauges up to the last form's rounding.
        for (int k = 0; k < 2; ++k)
            EXPECT_NEAR(g.gauge[k], h.gauge[k], 0.02f) << t << ": cabinet " << i << "'s gauge of team " << k;
        // The control points each team holds, as the game server's areas say.
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(g.points[k], h.points[k]) << t << ": cabinet " << i << "'s points of team " << k;
        EXPECT_EQ(g.entered, 8) << t << ": cabinet " << i << " sees another room";
        local_bots += g.local_bots;
    }
    EXPECT_EQ(local_bots, h.bots) << t << ": the bots the guests ran and those the game server placed";
    const CabinetOutcome& a = r.out[host == 0 ? 1 : 0];
    const CabinetOutcome& b = r.out[host == 2 ? 1 : 2];
    EXPECT_EQ(a.points[0], b.points[0]) << t << ": the guests disagree on the points team 0 holds";
    EXPECT_EQ(a.points[1], b.points[1]) << t << ": the guests disagree on the points team 1 holds";
    // Every robot at one moment of the machine's clock, the earlier guest's result: the
    // guest that does not run it shows what its owner's reports said, so the same state and
    // life and nearly the same place (the follow between reports) as the owner had within a
    // second of that moment, and further back by as long as the machine held back the owner,
    // the host that relays its reports or the guest that shows them (on a loaded machine a
    // process waits for a core for a second or more, and the reports it sends, relays or
    // reads wait with it).
    const uint32_t at = std::min(a.seen_at, b.seen_at);
    const int32_t host_held = held_back(h, at);
    for (int i = 0; i < 8; ++i) {
        const bool a_runs = (a.local_mask >> i) & 1, b_runs = (b.local_mask >> i) & 1;
        ASSERT_NE(a_runs, b_runs) << t << ": place " << i << " is run by exactly one guest";
        const CabinetOutcome& owner = a_runs ? a : b;
        const CabinetOutcome& viewer = a_runs ? b : a;
        const CabinetOutcome::Sample* seen = nullptr;
        for (const CabinetOutcome::Sample& m : viewer.track[i])
            if (int32_t(m.t - at) <= 0) seen = &m;
        ASSERT_NE(seen, nullptr) << t << ": place " << i << " untracked before the moment";
        const CabinetOutcome::Sample* best = nullptr;
        float best_gap = 1e9f;
        const int32_t back = 1000 + held_back(owner, at) + host_held + held_back(viewer, at);
        for (const CabinetOutcome::Sample& m : owner.track[i]) {
            const int32_t before = int32_t(at - m.t);
            if (before < -1000 || before > back) continue;
            if (m.state != seen->state || std::fabs(m.life - seen->life) > 1.0f) continue;
            const float gap = std::hypot(m.x - seen->x, m.z - seen->z);
            if (gap <= best_gap) best_gap = gap, best = &m;  // the latest of the nearest
        }
        std::printf("[ loopback ] %s: place %d run by cabinet %s: seen in state %d, life %.0f, at %.1f %.1f; the owner's "
                    "nearest: %s %.1f m, %d ms before (of up to %d)\n",
                    t.c_str(), i, a_runs ? "a" : "b", seen->state, seen->life, seen->x, seen->z,
                    best ? "the same state and life," : "none in that state and life", best ? best_gap : 0.0f,
                    best ? int(int32_t(at - best->t)) : 0, int(back));
        EXPECT_NE(best, nullptr) << t << ": place " << i << " is seen in a state or life its owner did not have";
        EXPECT_LT(best_gap, 3.0f) << t << ": place " << i << " is seen apart from where its owner had it";
    }
    // The winner as the rule reads the host's gauges: the team battle by its gauges.
    EXPECT_TRUE(h.factor == 0 || h.factor == 1) << t;
    if (r.c.kind == 0 && h.gauge[0] != h.gauge[1]) {
        EXPECT_EQ(h.winner, h.gauge[0] > h.gauge[1] ? 0 : 1) << t;
    }
}

// A failed run's cabinet logs are kept beside the run's folder, which the fixture removes.
void keep_logs(const LoopRun& r) {
    char tmpl[] = "/tmp/qvd-loopback-XXXXXX";
    if (!mkdtemp(tmpl)) return;
    std::error_code ec;
    for (const CabinetProcess& c : r.cab)
        std::filesystem::copy_file(c.log, std::string(tmpl) + "/" + std::filesystem::path(c.log).filename().string(), ec);
    std::printf("[ loopback ] %s: the cabinets' logs are kept in %s\n", tag(r.c, r.seed).c_str(), tmpl);
}

void run_cases(const std::string& dir, const LoopCase* cases, int n, uint32_t seed) {
    std::vector<std::unique_ptr<LoopRun>> runs;
    int longest = 0;
    for (int i = 0; i < n; ++i) {
        auto r = std::make_unique<LoopRun>();
        r->c = cases[i];
        r->seed = seed;
        // Cabinets 150 and up bind 127.0.0.160 and up: no other test's addresses (the
        // networked end-to-end tests run cabinets 79..89; a cabinet whose ping socket the
        // other test held never reached the matching server).
        ASSERT_TRUE(start_run(*r, dir, 150 + 3 * i)) << tag(cases[i], seed) << ": the processes did not start";
        longest = std::max(longest, cases[i].seconds);
        runs.push_back(std::move(r));
    }
    // A hard limit beyond the cabinets' own: their start-up before the matching and their stop.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(cabinet_limit({"", 0, longest}) + 120);
    for (auto& r : runs) {
        const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
        const int parts = result->total_part_count();
        expect_agreement(*r, deadline);
        for (int k = parts; k < result->total_part_count(); ++k)
            if (result->GetTestPartResult(k).failed()) {
                keep_logs(*r);
                break;
            }
    }
}

const LoopCase kLoopCases[] = {
    {"team battle over three cabinets", 0, 25},
    {"control-point battle over three cabinets", 2, 25},
};

// The parent starts the stand-ins and three cabinets per case; each cabinet is this test
// again with QVD_LOOP_CABINET set.
TEST_F(LoopbackBattle, ThreeCabinetsAgreeOnTheOutcome) {
    if (const char* k = std::getenv("QVD_LOOP_CABINET")) {
        g_cabinet = std::atoi(k);
        log_set_level(LOG_SEV_DETAIL);  // the game server's places and bots, for a failed run's logs
        LoopCase c{"cabinet", 0, 15};
        unsigned seed = 0;
        std::sscanf(std::getenv("QVD_LOOP_PORTS"), "%d,%d", &g_match_port, &g_ping_port);
        std::sscanf(std::getenv("QVD_LOOP_CASE"), "%d,%d,%u", &c.kind, &c.seconds, &seed);
        const CabinetOutcome o = cabinet(c, seed);
        write_outcome(std::getenv("QVD_LOOP_OUT"), o);
        EXPECT_TRUE(o.fault.empty()) << "cabinet " << g_cabinet << ": " << o.fault;
        return;
    }
    run_cases(dir, kLoopCases, int(std::size(kLoopCases)), 20261219u);
}

// The longer table (the soak label): full 3-minute battles over three cabinets.
TEST_F(LoopbackBattle, SoakThreeMinuteBattles) {
    if (!std::getenv("QVD_SOAK")) GTEST_SKIP() << "long run: set QVD_SOAK=1 (ctest -L soak)";
    const LoopCase cases[] = {
        {"team battle over three cabinets, 3 minutes", 0, 180},
        {"control-point battle over three cabinets, 3 minutes", 2, 180},
    };
    run_cases(dir, cases, int(std::size(cases)), 777u);
}

}  // namespace
