/*
 * Counts what each robot does in a battle and turns the counts into JSON lines. Event calls raise
 * the counters in g_robots directly, while brep_frame samples positions to derive distance, jumps
 * and, through progress_step, the longest spell without progress. g_tracks holds the working state
 * between samples under the same index as g_robots. Call brep_reset before a battle, or the counts
 * carry on from the last one; brep_text clears nothing, so it can be called repeatedly.
 */
#include "score/battle_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/log.h"
#include "base/log_levels.h"
#include "bot/bot_progress.h"
#include "player/player.h"
#include "player/player_work.h"

namespace {

constexpr int kRobots = kPlayerCount;
// A frame's move this long is a relocation, not a walk.
constexpr float kTeleport = GoalProgress::kPlacedAnew;
// A jump landing closer than this to its take-off went nowhere.
constexpr float kInPlace = 1.0f;
// A spell this long is logged once, with where the robot is and what it heads for: past
// the bots' freeing steps (a relocation at 15 s), so a developer can see why none freed it.
constexpr int kLongSpell = 16 * 60;

// Working state between two samples of one robot. `last` means something just while have_pos is
// set, and takeoff, grounded_before and aloft just while airborne is.
struct Track {
    bool have_pos = false, airborne = false;
    Vec3 last{}, takeoff{};
    // Ticks on the ground since the last landing, the count at the take-off, ticks in the air.
    int grounded = 0, grounded_before = 0, aloft = 0;
    // The way to the goal the bot told, measured as the bot measures its own.
    GoalProgress way;
    bool logged = false;  // this spell's long-stuck line is out
};

std::array<BattleReportRobot, kRobots> g_robots;
std::array<Track, kRobots> g_tracks;

// Gives the robot's record, or null for an id outside 0..23, which is how the counting calls drop
// the "no player" id -1.
BattleReportRobot* robot(int id) { return id >= 0 && id < kRobots ? &g_robots[size_t(id)] : nullptr; }

float xz_dist(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Logs an end just for a spell whose long-stuck line went out, so short spells stay silent;
// clearing `logged` lets the next spell report itself.
void end_spell(int i, Track& t, const char* how) {
    if (t.logged)
        log_print(14, "battle report: robot %d's spell without progress ended after %.1f s (%s)\n", i,
                  double(t.way.ticks) / 60.0, how);
    t.logged = false;
}

// The way starts afresh for `how`: the spell, if one ran, ends.
void restart_way(int i, const char* how) {
    // end_spell comes before the restart because its line prints way.ticks.
    Track& t = g_tracks[size_t(i)];
    end_spell(i, t, how);
    t.way.restart();
}

// One step of the spell measure, shared by brep_frame and brep_progress. `counts` false means the
// robot is out of play: the spell ends and nothing is added to its longest.
void progress_step(int i, const Vec3& pos, bool counts, int ticks) {
    Track& t = g_tracks[size_t(i)];
    BattleReportRobot& r = g_robots[size_t(i)];
    if (!counts) {
        end_spell(i, t, "out of play");
        t.way.out_of_play();
        return;
    }
    if (t.way.frame(pos.x, pos.z, ticks)) {
        end_spell(i, t, "progress, or placed anew");
        return;
    }
    if (!t.way.has_goal) return;
    // Keeps the maximum and not a sum: spells of 120, 300 and 200 ticks leave 300, which brep_text
    // prints as 5.00 seconds.
    if (t.way.ticks > r.stuck_frames) r.stuck_frames = t.way.ticks;
    // 960 ticks is 16 seconds. `logged` holds the line back on later ticks of the same spell,
    // until end_spell clears it.
    if (t.way.ticks >= kLongSpell && !t.logged) {
        t.logged = true;
        const PlayerWork* w = get_player_work(i);
        log_print(14, "battle report: robot %d no nearer its goal (%.1f, %.1f) for %.1f s at (%.1f, %.1f, %.1f), "
                  "%.1f m off, state %d\n", i, double(t.way.goal[0]), double(t.way.goal[2]), double(t.way.ticks) / 60.0,
                  double(pos.x), double(pos.y), double(pos.z),
                  double(std::hypot(pos.x - t.way.goal[0], pos.z - t.way.goal[2])), w ? int(w->state) : -1);
    }
}

// Appends a map as a further member of an object that is still open, so it starts with a comma and
// needs a member before it. {1:4, 3:2} under "families" becomes ,"families":{"1":4,"3":2}, with
// keys ascending as std::map keeps them. The key is written without escaping.
void json_map(std::string& s, const char* key, const std::map<int, int>& m) {
    s += ",\"";
    s += key;
    s += "\":{";
    bool first = true;
    for (const auto& [k, v] : m) {
        char b[48];
        std::snprintf(b, sizeof b, "%s\"%d\":%d", first ? "" : ",", k, v);
        s += b;
        first = false;
    }
    s += "}";
}

}  // namespace

// Clears both arrays in place: a pointer from brep_robot stays valid but then reads zeros.
void brep_reset() {
    g_robots.fill(BattleReportRobot{});
    g_tracks.fill(Track{});
}

void brep_shot(int player, int family) {
    BattleReportRobot* r = robot(player);
    if (!r) return;
    ++r->shots;
    // operator[] creates a missing family at zero, so any number works as a key, -1 included.
    ++r->families[family];
}

void brep_place(int player, int family) {
    // Going through brep_shot keeps a placement counted among the shots and families too; one mine
    // adds one to shots, families and placed.
    brep_shot(player, family);
    if (BattleReportRobot* r = robot(player)) ++r->placed;
}

int brep_placed(int player) {
    const BattleReportRobot* r = robot(player);
    return r ? r->placed : 0;
}

void brep_hit(int shooter, int family) {
    BattleReportRobot* r = robot(shooter);
    if (!r) return;
    ++r->hits;
    ++r->family_hits[family];
}

void brep_damage(int source, int target, float amount) {
    // Written as a negated comparison so that NaN is refused along with zero and negative amounts;
    // the second test refuses infinity. Either would spoil the running sums for the rest of the
    // battle.
    if (!(amount > 0.0f) || !std::isfinite(amount)) return;
    if (BattleReportRobot* t = robot(target)) t->damage_taken += amount;
    // Damage a robot does to itself counts as taken but not as dealt.
    if (source != target)
        if (BattleReportRobot* s = robot(source)) s->damage_dealt += amount;
}

void brep_down(int player) {
    if (BattleReportRobot* r = robot(player)) ++r->downs;
}
void brep_revive(int player, int reviver) {
    if (BattleReportRobot* r = robot(player)) ++r->revives;
    if (BattleReportRobot* r = robot(reviver)) ++r->revived_mates;
}
void brep_equipment(int player, int kind) {
    BattleReportRobot* r = robot(player);
    if (!r) return;
    ++r->equipment;
    // A kind outside 0..3 is counted as 3, other machine, so the kinds add up to the equipment
    // total.
    ++r->equipment_kinds[kind >= 0 && kind <= 3 ? kind : 3];
}
// `what` 1 and 2 have counters of their own; any other value is a request. A cover call (3) with
// kind 7 raises requests, covers and request_kinds[7] by one each, while the default kind -1
// leaves the map alone.
void brep_request(int player, int what, int kind) {
    BattleReportRobot* r = robot(player);
    if (!r) return;
    if (what == 1) ++r->throws;
    else if (what == 2) ++r->deploys;
    else ++r->requests;
    if (what == 3) ++r->covers;
    if ((what == 0 || what == 3) && kind >= 0 && kind <= 255) ++r->request_kinds[kind];
}

void brep_goal(int player, bool has_goal, const float goal[3]) {
    if (player < 0 || player >= kRobots) return;
    Track& t = g_tracks[size_t(player)];
    // Read before tell takes the new goal, so that the log can tell a changed goal from a first
    // one.
    const bool was = t.way.has_goal;
    t.way.tell(has_goal, goal);
    if (!t.way.measuring) end_spell(player, t, !t.way.has_goal ? "no goal" : was ? "a new goal" : "a goal");
}

void brep_relocation(int player) {
    if (player < 0 || player >= kRobots) return;
    restart_way(player, "relocation asked");
}

// Samples every robot once. A call with no ticks returns before touching anything, so the last
// positions stay as the base for the next real frame.
void brep_frame(int ticks) {
    if (ticks <= 0) return;
    for (int i = 0; i < kRobots; ++i) {
        Track& t = g_tracks[size_t(i)];
        BattleReportRobot& r = g_robots[size_t(i)];
        Vec3 pos{};
        if (!goal_progress_in_play(i, pos)) {
            // Forgetting the position keeps the gap until the robot's return out of its distance,
            // and dropping airborne leaves an interrupted jump unjudged.
            t.have_pos = t.airborne = false;
            progress_step(i, pos, false, ticks);
            continue;
        }
        r.present = true;
        if (t.have_pos) {
            const float dx = pos.x - t.last.x, dy = pos.y - t.last.y, dz = pos.z - t.last.z;
            // Straight line in all three axes between two samples, so climbing and falling count
            // as distance too.
            const float step = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (std::isfinite(step) && step < kTeleport) r.distance += step;
        }
        const bool air = !player_on_ground(i);
        if (air && !t.airborne && t.have_pos) {
            Vec3 v{};
            get_player_velocity(i, v);
            // Leaving the ground is a jump just when the robot moves upwards; walking off a ledge
            // is not. The test repeats while it falls, so a later rise in the air still counts as
            // one jump.
            if (v.y > 0.0f || pos.y > t.last.y) {
                ++r.jumps;
                // The previous sample is the take-off point, as the current one is already in the
                // air.
                t.takeoff = t.last;
                t.airborne = true;
                t.grounded_before = t.grounded;
                t.aloft = 0;
            }
        } else if (!air && t.airborne) {
            t.airborne = false;
            t.grounded = 0;
            // Height is ignored: landing 0.6 m off in both x and z is 0.85 m away and in place,
            // while 0.8 m in both is 1.13 m and is not.
            if (xz_dist(pos, t.takeoff) < kInPlace) {
                ++r.jumps_in_place;
                // How long it stood before the take-off: a jump pressed as it landed (a bot
                // that still saw itself in the air) leaves after a tick or two.
                log_print(14, "battle report: robot %d jumped in place at (%.1f, %.1f, %.1f): %d ticks aloft, %d on the "
                          "ground before\n", i, double(pos.x), double(pos.y), double(pos.z), t.aloft, t.grounded_before);
            }
        }
        // A fall that never became a jump adds to neither count.
        if (t.airborne) t.aloft += ticks;
        else if (!air) t.grounded += ticks;
        // Stored after the distance and jump tests, which both need the previous sample.
        t.last = pos;
        t.have_pos = true;
        progress_step(i, pos, true, ticks);
    }
}

void brep_progress(int player, float x, float z, int ticks) {
    if (player < 0 || player >= kRobots || ticks <= 0) return;
    // Feeds the spell measure alone: presence, distance and jumps stay as they were, and a
    // long-stuck line shows height 0.
    progress_step(player, Vec3{x, 0.0f, z}, true, ticks);
}

const BattleReportRobot* brep_robot(int player) { return robot(player); }

std::string brep_text(int kind, int winner, const int score[2]) {
    std::string s;
    for (int i = 0; i < kRobots; ++i) {
        const BattleReportRobot& r = g_robots[size_t(i)];
        // A robot never sampled on the field still gets its line if it fired or went down.
        if (!r.present && r.shots == 0 && r.downs == 0) continue;
        char b[640];
        // The object is left open here; the maps follow as members and the brace after them closes
        // it.
        std::snprintf(b, sizeof b,
                      "{\"place\":%d,\"team\":%d,\"bot\":%s,\"shots\":%d,\"hits\":%d,\"damage_dealt\":%.1f,"
                      "\"damage_taken\":%.1f,\"downs\":%d,\"revives\":%d,\"revived_mates\":%d,\"distance\":%.1f,\"jumps\":%d,"
                      "\"jumps_in_place\":%d,\"stuck_s\":%.2f,\"equipment\":%d,\"requests\":%d,\"throws\":%d,"
                      "\"deploys\":%d,\"covers\":%d",
                      i, get_player_team(i), is_player_bot(i) || is_player_cpu(i) ? "true" : "false", r.shots, r.hits,
                      r.damage_dealt, r.damage_taken, r.downs, r.revives, r.revived_mates, r.distance, r.jumps, r.jumps_in_place,
                      double(r.stuck_frames) / 60.0, r.equipment, r.requests, r.throws, r.deploys, r.covers);
        s += b;
        json_map(s, "families", r.families);
        json_map(s, "family_hits", r.family_hits);
        json_map(s, "equipment_kinds", r.equipment_kinds);
        json_map(s, "request_kinds", r.request_kinds);
        s += "}\n";
    }
    char b[160];
    // A null score is written as [0,0].
    std::snprintf(b, sizeof b, "{\"battle\":%d,\"winner\":%d,\"score\":[%d,%d]}\n", kind, winner, score ? score[0] : 0,
                  score ? score[1] : 0);
    s += b;
    return s;
}

bool brep_write_if_asked(int kind, int winner, const int score[2]) {
    const char* path = std::getenv("QVD_BATTLE_REPORT");
    // An unset or empty variable is the normal case, so it returns false without a log line.
    if (!path || !*path) return false;
    const std::string text = brep_text(kind, winner, score);
    // Each battle of a run adds its lines: a run of several battles keeps them all.
    std::FILE* f = std::fopen(path, "a");
    if (!f) {
        log_print(LOG_SEV_ERROR, "battle report: cannot open \"%s\"\n", path);
        return false;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Buffered text may reach the disk only at the close, so a full disk can show up here although
    // fwrite succeeded.
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed) log_print(LOG_SEV_ERROR, "battle report: writing \"%s\" failed\n", path);
    return ok && closed;
}
