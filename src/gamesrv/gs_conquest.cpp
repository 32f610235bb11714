// Capture areas: control points and detectors, the capture step with its events,
// domination, core damage by held points and aether from held points, the
// sending of point and area states, and the players' and items' presence.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "core/gamerule.h"
#include "gamenet/net_sender.h"
#include "gamesrv/gs_battle.h"
#include "gamesrv/gs_field.h"
#include "gamesrv/gs_server.h"

namespace gsm {
namespace {

// Detectors fill at a fixed rate; control points at the stage's own speed.
constexpr float kDetectorRate = 2.0f / 3.0f;
// Used when the stage set-up carries no usable capture speed.
constexpr float kDefaultConquerSpeed = 0.1f;
// A stage speed above this is replaced by the default, not clamped to the limit.
constexpr float kMaxConquerSpeed = 10.0f;

// Bit 0x01 is tested first, so an attr with both bits set gives team 0; with neither the area
// starts neutral, -1.
int team_from_attr(int attr) { return (attr & 0x01) ? 0 : ((attr & 0x02) ? 1 : -1); }
// The gauge runs from -1, full for team 1, to +1, full for team 0. A starting area sits at its
// owner's end or at 0.
float gauge_for_team(int t) { return t == 0 ? 1.0f : (t == 1 ? -1.0f : 0.0f); }
bool capturable(int attr) { return (attr & 0x0C) == 0; }
// True when the attr names one team and the other one owns the area now.
bool held_against(int attr, int team) { return ((attr & 0x01) && team == 1) || ((attr & 0x02) && team == 0); }
bool one_way(int attr) { return (attr & 0x20) && !(attr & 0x10); }

// Tells the occupants who brought about a change of owner. When an area turns neutral the credit
// goes to the team opposing the former owner, because a.team no longer names anyone. The first
// occupant in the list gets the base event number and the others get the next one.
void capture_events(ConquestArea& a, int before, int object, bool detector) {
    const int now = a.team;
    if (now == before) return;
    int walk = -1;
    bool neutral = false;
    if (now == 0 || now == 1) {
        walk = now;
    } else if (before == 0 || before == 1) {
        walk = before == 0 ? 1 : 0;
        neutral = true;
    }
    if (walk < 0) return;
    const int first = detector ? (neutral ? 47 : 45) : (neutral ? 8 : 6);
    uint32_t seen = 0;
    bool is_first = true;
    const OccupantList& list = a.occupants[walk];
    for (int k = 0; k < kOccupantMax && list.entries[k].key != -1; ++k) {
        const Occupant& o = list.entries[k];
        // A player and the items they own share one place, so the mask gives each place a single
        // event. The range test also keeps the shift within 32 bits.
        if (o.place < 0 || o.place >= 32 || (seen & (1u << o.place))) continue;
        seen |= 1u << o.place;
        int param = 1;
        if (!detector) {
            // The param is the percentage of gauge moved since this occupant entered. Entering at
            // 0.25 and capturing at 1.0 gives 75; entering at -0.5 and turning the area neutral
            // gives 50, taken from the start gauge alone because the gauge is then near 0.
            float c = neutral ? std::fabs(o.start_gauge) : std::fabs(a.gauge - o.start_gauge);
            c = std::min(1.0f, std::max(0.0f, c));
            param = int(100.0f * c);
        }
        send_arise_event(is_first ? first : first + 1, o.place, object, param);
        is_first = false;
    }
}

// Lowers the losing team's core, not below 0, and mirrors it into the team's vital as a fraction
// of the full core: 2500 left of 10000 gives 0.25. A team without a core is left alone.
void core_damage(GsmBattle& b, int loser, float damage) {
    ControlPointRecord* core = core_of(b, loser);
    if (!core) return;
    core->vital = std::max(0.0f, core->vital - damage);
    if (b.cp_params.core_vital > 0) b.teams[loser].vital = core->vital / float(b.cp_params.core_vital);
    battle_log_write(b.battle_log, BTLG_CORED, "%c:%f/%f/%d (conq)\n", loser == 0 ? 'E' : 'G', double(damage),
                     double(core->vital), int(b.cp_params.core_vital));
}

// Points without a team bit take A, B, C in table order. The caller owns the ordinal and must
// reset it for each pass, or letters would differ between log lines.
char point_letter(const ControlPointRecord& cp, int& ordinal) {
    if (cp.attr & 0x01) return 'e';
    if (cp.attr & 0x02) return 'g';
    return char('A' + (ordinal++ % 26));
}

}  // namespace

// The pointer goes into control_points, so it must not be kept across setup_control_points, which
// rebuilds that table.
ControlPointRecord* core_of(GsmBattle& b, int team) {
    if (team != 0 && team != 1) return nullptr;
    const int i = b.cores[team];
    return i >= 0 && size_t(i) < b.control_points.size() ? &b.control_points[size_t(i)] : nullptr;
}

// Gives the present owner of the point's area, not the team its attr names; -1 means neutral or no
// valid area.
int core_side(const GsmBattle& b, const ControlPointRecord& cp) {
    if (cp.area < 0 || cp.area >= kAreas) return -1;
    return b.conquest_objects[cp.area].team;
}

// Has to run before the detector and control point set-up, which both return while areas_ready is
// false. Running it again empties the occupant lists and makes each area inactive.
void setup_areas(GsmBattle& b) {
    for (int i = 0; i < kAreas; ++i) {
        b.conquest_objects[i] = ConquestArea();
        b.conquest_objects[i].index = i;
        b.conquest_objects[i].last_sent.hdr_flag |= kNetFlagReliable;
    }
    b.areas_ready = true;
}

// Detectors use areas from kDetectorAreaBase on, apart from those of the control points, which are
// numbered from 0.
void setup_detectors(GsmBattle& b) {
    if (!b.stage_info_taken || !b.areas_ready) return;
    b.detectors.clear();
    const int n = std::min<int>(b.stage_info.nb_detector, kDetectorMax);
    for (int j = 0; j < n; ++j) {
        DetectorEntry d{j, b.stage_info.dt_attr[j], kDetectorAreaBase + j};
        b.detectors.push_back(d);
        ConquestArea& a = b.conquest_objects[d.area];
        a.active = true;
        a.team = team_from_attr(d.attr);
        a.gauge = gauge_for_team(a.team);
    }
}

void setup_control_points(GsmBattle& b) {
    if (!b.stage_info_taken || b.stage_info.nb_controlpoint <= 0 || !b.areas_ready) return;
    const NetForm_StageInfo& si = b.stage_info;
    CpParams& p = b.cp_params;
    p.core_vital = si.cp_vital;
    p.conquer_speed = si.cp_conquer_speed;
    // The isfinite test is needed because NaN fails both comparisons and would then spread into
    // the gauges through area_advance.
    if (!std::isfinite(p.conquer_speed) || p.conquer_speed <= 0.0f || p.conquer_speed > kMaxConquerSpeed) {
        log_print(11, "game server: stage capture speed %f replaced by %f\n", double(p.conquer_speed),
                   double(kDefaultConquerSpeed));
        p.conquer_speed = kDefaultConquerSpeed;
    }
    p.multi_factor = finite_or_zero(si.cp_conquer_multi_factor);
    p.multi_max = si.cp_conquer_multi_max;
    p.player_core_damage = 5200;
    p.decisive_vital = 0.75f;
    // Areas 20.. belong to the detectors: a stage never puts more than 16 points.
    const int n = std::min<int>(si.nb_controlpoint, kControlPointMax);
    b.control_points.clear();
    b.cores[0] = b.cores[1] = -1;
    b.one_way_total = b.one_way_taken = 0;
    for (int i = 0; i < n; ++i) {
        ControlPointRecord cp;
        cp.area = i;
        cp.attr = si.cp_attr[i];
        cp.index = i;
        cp.vital = float(si.cp_vital);
        cp.shield = float(si.cp_shield);
        cp.last_sent.hdr_flag |= kNetFlagReliable;
        ConquestArea& a = b.conquest_objects[i];
        a.active = true;
        a.team = team_from_attr(cp.attr);
        a.gauge = gauge_for_team(a.team);
        // The first point with bit 0x10 and a team becomes that team's core; a later one does not
        // displace it.
        if (a.team >= 0 && (cp.attr & 0x10) && b.cores[a.team] < 0) b.cores[a.team] = i;
        if (one_way(cp.attr)) {
            ++b.one_way_total;
            if (held_against(cp.attr, a.team)) ++b.one_way_taken;
        }
        b.control_points.push_back(cp);
    }
}

// Entries are packed from the front and the first key of -1 ends the list. A duplicate or a full
// list returns false, so callers raise their own count only on true. The item flag keeps a player
// and an item with the same number apart.
bool occupant_add(OccupantList& list, const Occupant& o) {
    for (int k = 0; k < kOccupantMax; ++k)
        if (list.entries[k].key == o.key && list.entries[k].item == o.item && list.entries[k].key != -1) return false;
    for (int k = 0; k < kOccupantMax; ++k) {
        if (list.entries[k].key != -1) continue;
        list.entries[k] = o;
        ++list.count;
        return true;
    }
    return false;
}

// Moves the later entries down one place, because readers stop at the first free entry and a gap
// would hide those behind it. Key -1 is refused, since it marks a free entry.
bool occupant_remove(OccupantList& list, int32_t key, bool item) {
    for (int k = 0; k < kOccupantMax; ++k) {
        if (list.entries[k].key != key || list.entries[k].item != item || key == -1) continue;
        for (int j = k; j + 1 < kOccupantMax; ++j) list.entries[j] = list.entries[j + 1];
        list.entries[kOccupantMax - 1] = Occupant();
        --list.count;
        return true;
    }
    return false;
}

// Moves the gauge towards the team with more weight in the area and returns true if it moved. The
// owner may change on the way, so callers note the team beforehand and compare.
bool area_advance(GsmBattle& b, ConquestArea& a, const CaptureParams& p) {
    float s[2] = {0.0f, 0.0f};
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < kOccupantMax && a.occupants[t].entries[k].key != -1; ++k)
            s[t] += a.occupants[t].entries[k].weight;
    // In this battle kind enemies standing in the area add weight to their team without being in
    // the occupant lists. A zako_conquer_pw of 5 with two enemies adds 5 * 0.1 * 2 = 1.0.
    if (gs_get_game_rule().battle_kind == kBattleKindCoop) {
        const int x = b.enemy_state.enemy_team;
        if (x == 0 || x == 1)
            s[x] += float(gs_get_game_option().zako_conquer_pw) * 0.1f * float(enemies_in_area(b, a.index));
    }
    // Equal weights, an empty area included, hold the gauge where it is; it does not drift back.
    if (s[0] == s[1]) return false;
    float d = std::fabs(s[0] - s[1]);
    d = std::min(d, p.multi_max);
    // Weight beyond the first unit counts by multi_factor, after the cut at multi_max. A lead of 3
    // with factor 0.5 gives (3 - 1) * 0.5 + 1 = 2; at rate 0.1 the gauge then moves 0.2 a second,
    // five seconds from neutral to full.
    if (d > 1.0f) d = (d - 1.0f) * p.multi_factor + 1.0f;
    if (p.extra > 0.0f) d = (p.extra + 1.0f) * d;
    const float step = b.frame_sec * p.rate * d;
    if (s[0] > s[1]) {
        if (a.gauge >= 1.0f) return false;
        a.gauge = std::min(1.0f, a.gauge + step);
        // A team gains the area only at its end of the gauge and loses it only at the middle. Held
        // by team 1 at -1, the area stays theirs until the gauge reaches 0, is then neutral, and
        // becomes team 0's at +1. The end is tested first, so one large step can pass straight to
        // the new owner.
        if (a.gauge >= 1.0f) a.team = 0;
        else if (a.gauge >= 0.0f && a.team == 1) a.team = -1;
    } else {
        if (a.gauge <= -1.0f) return false;
        a.gauge = std::max(-1.0f, a.gauge - step);
        if (a.gauge <= -1.0f) a.team = 1;
        else if (a.gauge <= 0.0f && a.team == 0) a.team = -1;
    }
    return true;
}

// Works like the capture step but with the fixed rate and no happening bonus: a weight lead of 1
// fills a neutral detector in 1.5 seconds. The limits for several occupants are those of the
// control points.
void detector_step(GsmBattle& b) {
    if (!b.areas_ready) return;
    const CaptureParams p{kDetectorRate, b.cp_params.multi_factor, float(b.cp_params.multi_max), 0.0f};
    for (const DetectorEntry& d : b.detectors) {
        ConquestArea& a = b.conquest_objects[d.area];
        const int before = a.team;
        if (area_advance(b, a, p)) capture_events(a, before, d.index, true);
    }
}

// Runs one battle step for the control points in a fixed order: gauges first, then the counts
// taken from the new owners, then domination, core damage and aether, which all use those counts.
void capture_step(GsmBattle& b) {
    if (!b.areas_ready) return;
    const NetForm_GameRule& rule = gs_get_game_rule();
    const bool kind3 = rule.battle_kind == kBattleKindCoop && b.enemy_state.active;
    const EnemyTerm* t1 = kind3 ? term_of_kind(b, 1) : nullptr;
    const EnemyTerm* t2 = kind3 ? term_of_kind(b, 2) : nullptr;
    const CaptureParams p{b.cp_params.conquer_speed, b.cp_params.multi_factor, float(b.cp_params.multi_max),
                          b.happening_factor};
    for (ControlPointRecord& cp : b.control_points) {
        ConquestArea& a = b.conquest_objects[cp.area];
        // Saved before the skips below, so a point that cannot move this step shows no change when
        // a broken domination is looked into.
        a.prev_team = a.team;
        // Points with bit 0x04 or 0x08 do not move at all. With bit 0x20 a point locks once the
        // other team has it: attr 0x21 starts with team 0 and stays with team 1 after its capture.
        if (!capturable(cp.attr) || ((cp.attr & 0x20) && held_against(cp.attr, a.team))) continue;
        // While a term of kind 1 without flag 0x08 is present, points the players' team already
        // holds are frozen and cannot be lost.
        if (t1 && !(t1->term.flag & 0x08) && a.team == b.enemy_state.players_team) continue;
        // Likewise a term of kind 2 without that flag lets only the points move that
        // kind3_term_open accepts.
        if (t2 && !(t2->term.flag & 0x08) && !kind3_term_open(b, cp.index)) continue;
        if (area_advance(b, a, p)) capture_events(a, a.prev_team, cp.index, false);
    }
    // Counts.
    int held[2] = {0, 0}, ordinary[2] = {0, 0}, capt[2] = {0, 0}, capt_total = 0, taken = 0;
    // Three counts are kept: held takes in every owned point, ordinary leaves out those with bit
    // 0x10, and capt covers only points that can change hands. Domination and core damage use
    // capt, so points with a fixed owner do not affect them.
    for (const ControlPointRecord& cp : b.control_points) {
        const int t = b.conquest_objects[cp.area].team;
        if (t == 0 || t == 1) {
            ++held[t];
            if (!(cp.attr & 0x10)) ++ordinary[t];
        }
        if (capturable(cp.attr)) {
            ++capt_total;
            if (t == 0 || t == 1) ++capt[t];
        }
        if (one_way(cp.attr) && held_against(cp.attr, t)) ++taken;
    }
    bool grew[2];
    for (int t = 0; t < 2; ++t) {
        // Compared before points_held is overwritten; the aether award below needs to know that
        // the team gained a point in this step.
        grew[t] = held[t] > b.teams[t].points_held;
        b.teams[t].points_held = held[t];
        b.teams[t].points_held_ordinary = ordinary[t];
    }
    b.one_way_taken = taken;
    // Domination: one team holds every capturable point.
    int dom = -1;
    // Without the capt_total test a stage with no capturable point would compare 0 with 0 and make
    // team 0 dominate.
    if (capt_total > 0) dom = capt[0] == capt_total ? 0 : (capt[1] == capt_total ? 1 : -1);
    if (dom >= 0) {
        b.domination_time += b.frame_sec;
        // Event 26 goes out for each full 7 seconds and the rest is carried over, so 7.02 leaves
        // 0.02 and the interval does not drift with the frame length.
        while (b.domination_time >= 7.0f) {
            b.domination_time -= 7.0f;
            for (int i = 0; i < kSlots; ++i)
                if (b.player_team(b.players[i]) == dom) send_arise_event(26, i, 0, 0);
        }
    } else {
        b.domination_time = 0.0f;
        // domination_team still holds the last step's value here, so this runs only in the step
        // where domination breaks. Event 27 goes to the opposing occupants of each point that has
        // just turned neutral.
        if (b.domination_team == 0 || b.domination_team == 1) {
            for (const ControlPointRecord& cp : b.control_points) {
                const ConquestArea& a = b.conquest_objects[cp.area];
                if (a.team != -1 || (a.prev_team != 0 && a.prev_team != 1)) continue;
                const OccupantList& list = a.occupants[a.prev_team == 0 ? 1 : 0];
                uint32_t seen = 0;
                for (int k = 0; k < kOccupantMax && list.entries[k].key != -1; ++k) {
                    const int pl = list.entries[k].place;
                    if (pl < 0 || pl >= 32 || (seen & (1u << pl))) continue;
                    seen |= 1u << pl;
                    send_arise_event(27, pl, 0, 0);
                }
            }
        }
    }
    // Stored only now, because the branch above needs the previous value.
    b.domination_team = dom;
    // Core damage by held points.
    const uint32_t now = field_now();
    const int D = rule.cp_conquest_damage;
    if (D > 0) {
        const int lead = capt[0] > capt[1] ? 0 : (capt[1] > capt[0] ? 1 : -1);
        // A new leader, or a tie, restarts the wait, so a lead must last 1000 ms before it does
        // damage.
        if (lead != b.lead_team) {
            b.lead_team = lead;
            b.lead_since = now;
        }
        // The signed difference stays right when the unsigned clock wraps.
        if (int32_t(now - b.lead_since) >= 1000 && capt[0] != capt[1] && capt_total > 0) {
            const int loser = lead == 0 ? 1 : 0;
            if (core_of(b, loser)) {
                // Damage follows the lead's share of the capturable points: with 3 against 1 of 5
                // points and a rule value of 100, the core loses 2 / 5 * 100 = 40 each second.
                core_damage(b, loser, float(std::abs(capt[0] - capt[1])) / float(capt_total) * float(D));
                b.lead_since = now;
            }
        }
    } else if (rule.battle_kind == 4) {
        const int64_t second = int64_t(now / 1000u);
        // Acts once per clock second, however many steps fall into it.
        if (second != b.last_damage_second) {
            b.last_damage_second = second;
            // Here both teams can be hurt in the same second, since each side's points strike the
            // other core: one point does 450, two do 675.
            for (int t = 0; t < 2; ++t)
                if (capt[t] > 0) core_damage(b, t == 0 ? 1 : 0, 300.0f * std::pow(1.5f, float(capt[t])));
        }
    }
    // Aether from held points.
    if (rule.battle_kind == kBattleKindTeamAether) {
        const int A = int(gs_get_game_option().aetherpoint_from_cp) * 5 / 10;
        for (int t = 0; t < 2; ++t) {
            // A team that gained a point is paid at once, otherwise 5000 ms after its last award.
            // The time is renewed even when the award comes to 0.
            if (!grew[t] && int32_t(now - uint32_t(b.teams[t].aether_award_time)) < 5000) continue;
            // Integer division drops the fraction: an option value of 100 gives A = 50, and 3 of 5
            // points then bring 30.
            const int add = capt_total > 0 ? A * capt[t] / capt_total : 0;
            b.teams[t].aether_total = std::min(9999, std::max(0, b.teams[t].aether_total + add));
            b.aether_changed = true;
            b.teams[t].aether_award_time = int32_t(now);
        }
    }
}

namespace {

// The points' and areas' forms that changed since they were last sent (all of them when a
// member asked for the situation).
void control_point_send(GsmBattle& b, bool full) {
    for (ControlPointRecord& cp : b.control_points) {
        NetForm_ControlPoint f;
        f.cpid = int8_t(cp.index);
        // A full send reports no hits and leaves the flags set, so the next ordinary send still
        // carries them. After a hit was reported, the return to 0 counts as a change and sends one
        // more form.
        f.attacked = full ? 0 : int8_t((cp.hit_events[0] ? 1 : 0) | (cp.hit_events[1] ? 2 : 0) | (cp.hit_events[2] ? 4 : 0));
        f.vital = cp.vital;
        f.shield = cp.shield;
        if (!full && f.cpid == cp.last_sent.cpid && f.attacked == cp.last_sent.attacked && f.vital == cp.last_sent.vital &&
            f.shield == cp.last_sent.shield)
            continue;
        field_emit(f);
        if (!full) cp.hit_events[0] = cp.hit_events[1] = cp.hit_events[2] = false;
        cp.last_sent.cpid = f.cpid;
        cp.last_sent.attacked = f.attacked;
        cp.last_sent.vital = f.vital;
        cp.last_sent.shield = f.shield;
    }
    for (ConquestArea& a : b.conquest_objects) {
        if (!a.active) continue;
        NetForm_ConquestObject f;
        f.ratio = gauge_byte(a.gauge);
        f.conquest_id = int8_t(a.index);
        // Compares what gauge_byte made of the gauge, so a move too small to alter that value
        // sends nothing.
        if (!full && f.ratio == a.last_sent.ratio && f.conquest_id == a.last_sent.conquest_id) continue;
        field_emit(f);
        a.last_sent.ratio = f.ratio;
        a.last_sent.conquest_id = f.conquest_id;
    }
}

}  // namespace

// Captures advance on each call, but states go out only when the send timer has run out or a
// member asked for the situation. The log lines are written only in a call that sends and also has
// the log tick.
void control_point_step(GsmBattle& b) {
    capture_step(b);
    if (!b.areas_ready) return;
    const bool expired = net_timer_expired(b.cp_send_timer);
    if (expired) net_timer_start(b.cp_send_timer, b.cp_send_timer.m_time);
    if (!expired && !b.situation_requested) return;
    control_point_send(b, b.situation_requested);
    b.situation_requested = false;
    if (b.battle_log.tick) {
        char line[512] = {};
        int ordinal = 0;
        for (const ControlPointRecord& cp : b.control_points) {
            const ConquestArea& a = b.conquest_objects[cp.area];
            const size_t n = std::strlen(line);
            // Appends at the current end with the space that is left, so a long table is cut short
            // instead of running past the buffer.
            std::snprintf(line + n, sizeof line - n, "%c:%5.2f(%d), ", point_letter(cp, ordinal), double(a.gauge), int(a.team));
        }
        battle_log_write(b.battle_log, BTLG_CP, "%s\n", line);
        line[0] = 0;
        ordinal = 0;
        for (const ControlPointRecord& cp : b.control_points) {
            // The letter is taken before points other than cores are skipped, so the ordinal
            // advances as in the CP line and a core keeps the same letter in both.
            const char c = point_letter(cp, ordinal);
            if (&cp != core_of(b, 0) && &cp != core_of(b, 1)) continue;
            const size_t n = std::strlen(line);
            const int pct = b.cp_params.core_vital > 0 ? int(cp.vital / float(b.cp_params.core_vital) * 100.0f) : 0;
            std::snprintf(line + n, sizeof line - n, "%c:%d%%, ", c, pct);
        }
        battle_log_write(b.battle_log, BTLG_CORE, "%s\n", line);
    }
}

// Sends pending changes without waiting for the timer, and leaves a pending situation request to
// the next step.
void control_point_flush(GsmBattle& b) {
    if (b.areas_ready) control_point_send(b, false);
}

// Puts a player with a team into one area's list. Reporting the same area again returns early,
// which keeps the start gauge from the first entry.
void area_enter(GsmBattle& b, int place, int i) {
    if (!place_valid(place) || !b.areas_ready) return;
    if (i < 0 || i >= kAreas) return;  // an area index from a report is checked before use
    BattlePlayer& rec = b.players[place];
    const int t = b.player_team(rec);
    if ((t != 0 && t != 1) || i == rec.conquest_index) return;
    // Must come before conquest_index is overwritten, since area_leave finds the old area through
    // it.
    area_leave(b, place);
    rec.conquest_index = i;
    ConquestArea& a = b.conquest_objects[i];
    Occupant o;
    o.key = place;
    o.place = place;
    o.weight = rec.conquest_weight;
    // Kept so that capture_events can work out how far the gauge moved during this player's stay.
    o.start_gauge = a.gauge;
    if (occupant_add(a.occupants[t], o)) ++a.occupant_count;
    a.player_mask |= 1u << place;
}

// Does nothing for a player who is in no area. Otherwise the index is cleared even if no entry was
// found, so a later area_enter is not taken for a repeat.
void area_leave(GsmBattle& b, int place) {
    if (!place_valid(place)) return;
    BattlePlayer& rec = b.players[place];
    const int i = rec.conquest_index;
    const int t = b.player_team(rec);
    if (i < 0 || i >= kAreas || (t != 0 && t != 1)) return;
    ConquestArea& a = b.conquest_objects[i];
    if (occupant_remove(a.occupants[t], place, false) ||
        occupant_remove(a.occupants[1 - t], place, false)) {  // a team change leaves no stale entry
        --a.occupant_count;
        a.player_mask &= ~(1u << place);
    }
    rec.conquest_index = -1;
}

// An item counts for its owner's team with its own conquer_power. The entry is keyed by the item's
// id but carries the owner's place, so capture events reach the owner.
void item_area_enter(GsmBattle& b, ServerItem& item, int i) {
    if (!b.areas_ready || i < 0 || i >= kAreas || !place_valid(item.owner)) return;
    const int t = b.player_team(b.players[item.owner]);
    if ((t != 0 && t != 1) || i == item.conquest_index) return;
    item_area_leave(b, item);
    item.conquest_index = i;
    ConquestArea& a = b.conquest_objects[i];
    Occupant o;
    o.key = item.id;
    o.place = item.owner;
    o.weight = item.conquer_power;
    o.start_gauge = a.gauge;
    o.item = true;
    if (occupant_add(a.occupants[t], o)) ++a.occupant_count;
    a.item_mask |= 1u << item.owner;
}

// Needs no valid owner to take the item out, only its id and the area it recorded on entering.
void item_area_leave(GsmBattle& b, ServerItem& item) {
    const int i = item.conquest_index;
    if (i < 0 || i >= kAreas) return;
    ConquestArea& a = b.conquest_objects[i];
    // The owner may have left or changed team: look in both lists.
    if (occupant_remove(a.occupants[0], item.id, true) || occupant_remove(a.occupants[1], item.id, true)) {
        --a.occupant_count;
        if (place_valid(item.owner)) a.item_mask &= ~(1u << item.owner);
    }
    item.conquest_index = -1;
}

void send_situation(GsmBattle& b, int destination) {
    if (!b.areas_ready) return;
    NetForm_Situation s;
    // The fraction is sent as whole ten-thousandths: a vital of 0.75 becomes 7500.
    for (int t = 0; t < 2; ++t) s.vital[t] = int16_t(std::trunc(finite_or_zero(b.teams[t].vital) * 10000.0f));
    // Slots past the last control point keep the form's initial values.
    for (size_t i = 0; i < b.control_points.size() && i < size_t(kControlPointMax); ++i) {
        s.controlpoint_vital[i] = b.control_points[i].vital;
        s.controlpoint_shield[i] = b.control_points[i].shield;
    }
    for (int i = 0; i < kAreas; ++i) {
        s.conquestobject_ratio[i] = gauge_byte(b.conquest_objects[i].gauge);
        s.conquestobject_team[i] = int8_t(b.conquest_objects[i].team);
    }
    field_route(destination, s, 255);
}

void send_stage_info_response(GsmBattle& b, int destination) {
    NetForm_StageInfoResponse r;
    r.received = b.stage_info_taken ? 1 : 0;
    field_route(destination, r, 255);
}

// Looks at team 0's core first and answers for the first core with bit 0x20, giving the present
// owner of its area. A result of -1 can mean either that no such core exists or that its area is
// neutral.
int lead_core_owner(const GsmBattle& b) {
    for (int t = 0; t < 2; ++t) {
        const int i = b.cores[t];
        if (i < 0 || size_t(i) >= b.control_points.size()) continue;
        const ControlPointRecord& cp = b.control_points[size_t(i)];
        if (cp.attr & 0x20) return core_side(b, cp);
    }
    return -1;
}

}  // namespace gsm
