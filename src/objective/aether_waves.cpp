// The shared random step, the eruption waves and gate events (built alike on every
// cabinet from one seed), their runners, the team-Aether forms and the gate queries.
#include <algorithm>
#include <cmath>

#include "base/bytes.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "core/battlesetup.h"
#include "core/gamerule.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "gamesrv/gs_host.h"
#include "hud/battle_hud.h"
#include "hud/hud_request.h"
#include "objective/aether.h"
#include "objective/objective_imports.h"
#include "objective/objective_internal.h"

using namespace objective_detail;

namespace {

// For a range of total Aether per vent, the shares of that total paid out in coins of ten and of
// five; coins of one make up the rest.
struct MixRow {
    int min, max;
    float tens, fives;
};
// The ranges join without a gap from 0 to 300, so each total that aether_build_waves can form
// finds its row.
constexpr MixRow kMix[6] = {{0, 50, 0.25f, 0.25f},    {51, 100, 0.4f, 0.4f},   {101, 150, 0.5f, 0.38f},
                            {151, 200, 0.5f, 0.45f}, {201, 250, 0.5f, 0.48f}, {251, 300, 0.5f, 0.49f}};

// Vent counts per (waves, level): up to two alternatives of three counts.
struct Alternatives {
    int count;
    int v[2][3];
};
// Indexed by wave count less one, then by level: 3 waves at level 2 give either 1, 1 and 3 vents
// or 1, 2 and 2.
constexpr Alternatives kVents[3][6] = {
    {{1, {{1, 0, 0}}}, {1, {{2, 0, 0}}}, {1, {{3, 0, 0}}}, {1, {{3, 0, 0}}}, {1, {{3, 0, 0}}}, {1, {{3, 0, 0}}}},
    {{1, {{1, 1, 0}}},
     {1, {{1, 2, 0}}},
     {2, {{1, 3, 0}, {2, 2, 0}}},
     {1, {{2, 3, 0}}},
     {1, {{3, 3, 0}}},
     {1, {{3, 3, 0}}}},
    {{1, {{1, 1, 1}}},
     {1, {{1, 1, 2}}},
     {2, {{1, 1, 3}, {1, 2, 2}}},
     {2, {{1, 2, 3}, {2, 2, 2}}},
     {2, {{1, 3, 3}, {2, 2, 3}}},
     {1, {{2, 3, 3}}}},
};

// The times are seconds for a battle of 600 seconds; aether_build_gate_events scales them to the
// real length.
struct GateRow {
    int before_end, duration;
    uint8_t gates[3];  // team slots -1, 0, 1
};
// In a 600-second battle the gates open 150, 300 and 480 seconds in, each time one neutral gate,
// and the last closes exactly at the end.
constexpr GateRow kGateRows[3] = {{450, 60, {1, 0, 0}}, {300, 60, {1, 0, 0}}, {120, 120, {1, 0, 0}}};

GameRuleRecord rule() {
    GameRuleRecord r{};
    get_game_rule(&r);
    return r;
}
// A negative time in the rule counts as 600 seconds.
int battle_seconds(const GameRuleRecord& r) { return r.time < 0 ? 600 : r.time; }

// Silent during the catch-up, so a late joiner is not shown notices for what is long past.
void notice(int bit, bool catch_up) {
    if (catch_up) return;
    hud_raise_notice(bit);
}

template <typename T>
void shuffle(std::vector<T>& v, AetherRnd& rnd) {
    // For n entries this takes n - 1 numbers from the shared sequence, so a list of another length
    // would shift everything drawn after it. A list of one or none takes no number.
    const int n = int(v.size());
    for (int j = 0; j + 1 < n; ++j) std::swap(v[size_t(j)], v[size_t(rnd.range(j, n - 1))]);
}

}  // namespace

// Gives 0 to 32767 from the state's upper bits. Every draw moves the state, so the cabinets agree
// only while they make the same draws in the same order.
int AetherRnd::step() {
    state = state * 1103515245u + 12345u;
    return int((state >> 16) & 0x7FFFu);
}

int AetherRnd::range(int a, int b) {
    // Equal bounds use up no number; a caller's bounds therefore also decide how far the sequence
    // moves.
    if (a == b) return a;
    const int n = std::abs(b - a);
    const float r = float(step());
    // Both ends are included: for 2 to 5 a step of 16384 gives 16384 * 4 / 32768 = 2, so the
    // result is 4. The remainder below keeps a product rounded up to n + 1 within range.
    int k = int(r * float(n + 1) * (1.0f / 32768.0f));
    k %= n + 1;
    return a + k * (b > a ? 1 : -1);
}

float AetherRnd::rangef(float a, float b) {
    if (std::fabs(a - b) < 0.00001f) return b;
    // Step 0 gives b and step 32767 gives a, so both ends can be reached.
    return b + float(step()) * (a - b) / 32767.0f;
}

// The waves and the gate events each start a generator of their own from this value, so a change
// to the draws of one does not disturb the other.
uint32_t aether_seed() {
    return net_get_sender()->gs_spid() + uint32_t(rule().battle_start_time);
}

void aether_build_waves(AetherManager& m) {
    // Stays 0 through the early returns below, and aether_run_waves then has nothing to do.
    m.wave_count = 0;
    for (AetherWave& w : m.waves) w = AetherWave{};
    std::vector<AetherObj*> sprinklers(m.lists[AETHER_SPRINKLER].begin(), m.lists[AETHER_SPRINKLER].end());
    if (m.wave_count_param <= 0 || sprinklers.empty()) return;
    const GameRuleRecord r = rule();
    const int T = battle_seconds(r);
    // No warning comes in the first tenth of the battle: 60 seconds of 600.
    const int margin = int(float(T) * 0.1f);
    AetherRnd rnd{aether_seed()};
    // Each wave needs 96 seconds, and 50 stay free at the end. With 3 waves, 600 seconds leave 490
    // against 288 and pass; 300 seconds leave 220 and get no wave at all.
    if (T - margin - 50 < m.wave_count_param * 96) return;  // too short for the waves
    const int total = std::clamp(int(float(m.coin_level) * 10.0f), 10, 300);
    const MixRow* row = nullptr;
    for (const MixRow& x : kMix)
        if (x.min <= total && total <= x.max) row = &x;
    if (!row) return;
    // Coin level 10 gives a total of 100, paid as 4 tens, 8 fives and 20 ones, so 32 coins.
    // Rounding down loses nothing, as the ones take up whatever is left.
    const int tens = int(float(total) * row->tens / 10.0f), fives = int(float(total) * row->fives / 5.0f);
    const int ones = total - 5 * fives - 10 * tens;
    const int n = ones + fives + tens;
    if (n >= 65 || n <= 0) return;  // more than a vent's spouts
    std::vector<uint8_t> types;
    types.insert(types.end(), size_t(ones), 0);
    types.insert(types.end(), size_t(fives), 1);
    types.insert(types.end(), size_t(tens), 2);
    m.wave_count = m.wave_count_param;
    const Alternatives& alt = kVents[m.wave_count - 1][std::clamp(m.wave_level, 0, 5)];
    // A table entry with one alternative takes no number from the sequence.
    const int* counts = alt.v[rnd.range(0, alt.count - 1)];
    // A vent needs a sprinkler of its own, so a stage with few sprinklers lowers the count.
    for (int w = 0; w < 3; ++w) m.waves[w].vent_count = std::min(counts[w], int(sprinklers.size()));
    const int32_t start = r.battle_start_time;
    int prev = margin;
    for (int w = 0; w < m.wave_count; ++w) {
        AetherWave& wave = m.waves[w];
        // The latest start that still leaves room for this and the later waves. With 600 seconds
        // and 3 waves the first warning falls within 60 to 262 seconds; if it comes at 100, the
        // second falls within 196 to 358. The check above keeps the lower bound from passing the
        // upper one.
        const int H = T - (m.wave_count - w) * 96 - 50;
        const int I = rnd.range(prev, H);
        prev = I + 96;
        wave.warn_time = start + I * 1000;
        // 30 seconds of warning and 26 of eruption; the 96-second spacing then leaves at least 40
        // quiet seconds before the next warning.
        wave.erupt_time = wave.warn_time + 30000;
        wave.end_time = wave.warn_time + 56000;
        // Shuffled afresh for each wave: a sprinkler serves at most one vent in a wave but may
        // return in the next.
        std::vector<AetherObj*> order = sprinklers;
        shuffle(order, rnd);
        for (int f = 0; f < wave.vent_count; ++f) {
            AetherWaveVent& vent = wave.vents[f];
            vent.sprinkler = order[size_t(f)];
            vent.coin_count = n;
            std::vector<uint8_t> mix = types;
            shuffle(mix, rnd);
            Mat4 emitter;
            vent.sprinkler->get_matrix(emitter);
            Vec3 spout;
            mat_transform_point(emitter, {0.0f, 7.1f, 0.0f}, spout);
            // Moves the emitter up to the spout; elements 3, 7 and 11 hold the matrix's
            // translation.
            emitter.m[3] = spout.x, emitter.m[7] = spout.y, emitter.m[11] = spout.z;
            int32_t t = wave.erupt_time;
            for (int c = 0; c < n; ++c) {
                AetherSpout& s = vent.spouts[c];
                // The keys are handed out here, in the shared order, so one key names the same
                // coin on every cabinet. Serial 7 gives 0x10007, whose kind bits are 0.
                s.key = int32_t(0x10000u | (uint32_t(m.serials[0]++) & 0xFFFFu));
                s.type = mix[size_t(c)];
                s.time = t;
                // A coin leaves together with the one before it or 400 ms later, so the times
                // never decrease. Even 64 coins spread over at most 63 * 400 ms = 25.2 seconds,
                // inside the 26 of the eruption.
                if (rnd.range(0, 1) == 1) t += 400;
                // The launch is handed the same generator, so its place after the time draw is
                // part of the shared order.
                aether_coin_launch(emitter, s.pos, s.dir, s.type, nullptr, true, &rnd);
            }
        }
    }
}

void aether_run_waves(AetherManager& m, int32_t now, bool catch_up) {
    for (int w = 0; w < m.wave_count && w < 3; ++w) {
        AetherWave& wave = m.waves[w];
        // A wave that was already over when this cabinet joined never enters here and raises no
        // warning; its spouts are still passed over below.
        if (now - wave.warn_time >= 0 && now - wave.end_time < 0) {
            // The states fall through in one frame, so a joiner's catch-up passes a warning
            // and an eruption already begun alike (no notice for either afterwards).
            if (wave.state == 0) {
                notice(8, catch_up);
                wave.state = 1;
                for (int f = 0; f < wave.vent_count; ++f) aether_sprinkler_warn(wave.vents[f].sprinkler, wave.erupt_time);
            }
            if (wave.state == 1 && now - wave.erupt_time >= 0) {
                notice(9, catch_up);
                wave.state = 2;
                // Ends the warning, which the sprinkler would otherwise hold on to; the spout loop
                // below then raises the eruption flag in the same frame.
                for (int f = 0; f < wave.vent_count; ++f) aether_sprinkler_idle(wave.vents[f].sprinkler);
            }
            if (wave.state == 2 && !catch_up) objective_imports().eruption_view();
        }
        for (int f = 0; f < wave.vent_count; ++f) {
            AetherWaveVent& vent = wave.vents[f];
            if (!vent.sprinkler || vent.coin_count <= 0) continue;
            // The times are in order, so the loop stops at the first coin still to come; after a
            // slow frame it launches several at once.
            while (vent.next < vent.coin_count && now - vent.spouts[vent.next].time >= 0) {
                const AetherSpout& s = vent.spouts[vent.next];
                // In the catch-up the index moves on without a coin being made.
                if (s.key != -1 && !catch_up) {
                    NetForm_AetherCoin f;
                    // The planned time goes into the form, not the present one, so a late frame
                    // does not shift the coin's start.
                    f.start_time = uint32_t(s.time);
                    f.pos[0] = s.pos.x, f.pos[1] = s.pos.y, f.pos[2] = s.pos.z;
                    f.dir[0] = s.dir.x, f.dir[1] = s.dir.y, f.dir[2] = s.dir.z;
                    f.type = s.type;
                    f.count = 0;
                    f.req = 0;
                    aether_coin_create(s.key, m, f);
                }
                ++vent.next;
            }
            // True from the first coin until the last has left; the sprinkler clears the flag in
            // its update, so it has to be raised again on every frame between.
            if (vent.next > 0 && vent.next < vent.coin_count) aether_sprinkler_set_erupting(vent.sprinkler);
        }
    }
}

void aether_build_gate_events(AetherManager& m) {
    m.gate_event_count = 0;
    for (AetherGateEvent& e : m.gate_events) e = AetherGateEvent{};
    m.current_gate_event = -1;
    if (m.lists[AETHER_GATE].empty()) return;
    const GameRuleRecord r = rule();
    const int T = r.time < 0 ? 600 : r.time;
    // A 300-second battle halves the table: gates open 225, 150 and 60 seconds before the end, for
    // 30, 30 and 60 seconds.
    const double scale = T >= 1 ? double(T) / 600.0 : 1.0;
    AetherRnd rnd{aether_seed()};
    for (const GateRow& row : kGateRows) {
        if (row.before_end == 0 || m.gate_event_count >= 15) continue;
        AetherGateEvent& e = m.gate_events[m.gate_event_count];
        // Counted back from the battle's end, so the table's last row closes right at the end.
        e.open_time = r.battle_end_time - int32_t((long long)(scale * row.before_end * 1000.0));
        // The standby is 15 seconds whatever the length of the battle.
        e.standby_time = e.open_time - 15000;
        e.close_time = e.open_time + int32_t((long long)(scale * row.duration * 1000.0));
        const int slot_team[3] = {-1, 0, 1};
        for (int slot = 0; slot < 3; ++slot) {
            std::vector<AetherObj*> candidates;
            for (AetherObj* g : m.lists[AETHER_GATE]) {
                if (g->get_team() != slot_team[slot] || g->is_always_open()) continue;
                bool taken = false;
                for (int k = 0; k < m.gate_event_count && !taken; ++k) {
                    const AetherGateEvent& o = m.gate_events[k];
                    // A gate is taken if an earlier event's span from standby to close touches
                    // this one. At 600 seconds the spans lie apart and a gate may return; at 60
                    // seconds the first closes 39 seconds before the end while the second is on
                    // standby from 45.
                    if (o.standby_time - e.close_time < 0 && o.close_time - e.standby_time >= 0)
                        for (int q = 0; q < o.gate_count; ++q) taken = taken || o.gates[q] == g;
                }
                if (!taken) candidates.push_back(g);
            }
            // Done even for a slot from which the row takes no gate, so those draws also belong to
            // the shared sequence.
            shuffle(candidates, rnd);
            const int take = std::min(int(row.gates[slot]), int(candidates.size()));
            for (int q = 0; q < take && e.gate_count < 3; ++q) e.gates[e.gate_count++] = candidates[size_t(q)];
        }
        // Raised only now, so the search above compared this event with the earlier ones alone.
        ++m.gate_event_count;
    }
    // Comes last because it checks the event index against the finished count.
    aether_gate_event_from_situation(m);
}

void aether_gate_event_from_situation(AetherManager& m) {
    // The battle situation's kind-6 record (from NetForm_SituationExt at game-in): kind,
    // the gate event index, then the teams' totals and the event's points (16-bit each).
    uint8_t s[SITUATION_SIZE];
    get_situation(s);
    const uint8_t* k6 = s + AETHER_SITUATION_OFFSET;
    // A record of another kind leaves the current event at -1 and the points untouched.
    if (k6[0] != 6) return;
    // Read as a signed byte, so 0xFF comes back as -1, no event. aether_fill_situation packs the
    // record in this same layout.
    m.current_gate_event = int8_t(k6[1]);
    const int c = m.current_gate_event;
    if (c < 0 || c >= m.gate_event_count) return;
    m.gate_events[c].points[0] = int16_t(bytes::get_u16le(k6 + 6));
    m.gate_events[c].points[1] = int16_t(bytes::get_u16le(k6 + 8));
}

void aether_run_gate_events(AetherManager& m, int32_t now, bool catch_up) {
    for (int i = 0; i < m.gate_event_count; ++i) {
        AetherGateEvent& e = m.gate_events[i];
        auto gates = [&e](int state) {
            for (int q = 0; q < e.gate_count; ++q) aether_gate_set_state(e.gates[q], state);
        };
        // The states run 0 waiting, 1 standby, 2 open, 3 closing soon and 4 closed. Each test
        // follows the last without an else, so one call can pass several; the catch-up relies on
        // this to bring the gates to where they should be now.
        if (e.state == 0 && now - e.standby_time >= 0) {
            e.state = 1;
            notice(10, catch_up);
            gates(1);
        }
        if (e.state == 1 && now - e.open_time >= 0) {
            notice(11, catch_up);
            e.state = 2;
            gates(2);
        }
        // The last ten seconds change only the event's state and raise a notice; the gates
        // themselves stay open until the close time. An event of ten seconds or less gets here as
        // soon as it opens.
        if (e.state == 2 && e.close_time - now - 10000 <= 0) {
            notice(12, catch_up);
            e.state = 3;
        }
        if (e.state == 3 && now - e.close_time >= 0) {
            notice(13, catch_up);
            e.state = 4;
            gates(0);
        }
    }
}

float aether_gate_time_to_open(int32_t now) {
    AetherManager* m = aether_manager();
    if (!m) return -1.0f;
    for (int i = 0; i < m->gate_event_count; ++i) {
        const AetherGateEvent& e = m->gate_events[i];
        if (e.state == 4) continue;
        // The first event not yet closed decides: seconds until it opens, or -1 if it is open
        // already. 12500 ms give 12.5.
        return e.state < 2 ? float(e.open_time - now) * 0.001f : -1.0f;
    }
    return -1.0f;
}

float aether_gate_time_to_close(int32_t now) {
    AetherManager* m = aether_manager();
    if (!m) return -1.0f;
    for (int i = 0; i < m->gate_event_count; ++i) {
        const AetherGateEvent& e = m->gate_events[i];
        if (e.state == 4) continue;
        // The counterpart of aether_gate_time_to_open: a value while the event is open or closing
        // soon, and -1 before that and once all are closed.
        return e.state >= 2 ? float(e.close_time - now) * 0.001f : -1.0f;
    }
    return -1.0f;
}

AetherGatePoints& aether_gate_points(AetherGatePoints& out) {
    out = AetherGatePoints{};
    AetherManager* m = aether_manager();
    if (!m) return out;
    const int32_t now = aether_now();
    for (int i = 0; i < m->gate_event_count; ++i) {
        const AetherGateEvent& e = m->gate_events[i];
        // The points come from the latest event that has opened, since each one overwrites the one
        // before. Between two events the closed one's result therefore stays readable until the
        // next opens.
        if (now - e.open_time < 0) break;
        out.points[0] = e.points[0], out.points[1] = e.points[1];
        out.bonus[0] = e.bonus[0], out.bonus[1] = e.bonus[1];
        out.settled = e.settled;
        if (e.state < 4) break;  // the first one still open
    }
    return out;
}

bool aether_gate_find_open_at(const Vec3& point, Vec3& out) {
    AetherManager* m = aether_manager();
    if (!m) return false;
    for (AetherObj* g : m->lists[AETHER_GATE])
        if (g->is_active() && g->contains_point(point)) return g->get_position(out);
    return false;
}

namespace {
// The HUD's team Aether counters are its team gauges' points (the gauge panel shows them and
// the end decision weighs them); the server keeps them within 0..9999.
void show_team_counters(int team0, int team1) {
    BattleHudWork& w = battle_hud_work();
    // The clamped values are the ones compared and stored, so totals beyond the limit do not log a
    // change on every repeat.
    const int a = std::clamp(team0, 0, 9999), b = std::clamp(team1, 0, 9999);
    // The server repeats the totals while the points are held; a change is worth a line.
    if (a != w.team_gauge[0].points || b != w.team_gauge[1].points)
        log_print(LOG_SEV_NOTICE, "aether: the team counters show %d : %d\n", a, b);
    w.team_gauge[0].points = a;
    w.team_gauge[1].points = b;
}
void shown_team_counters(int out[2]) {
    const BattleHudWork& w = battle_hud_work();
    out[0] = w.team_gauge[0].points, out[1] = w.team_gauge[1].points;
}
}  // namespace

bool aether_team_form(const NetForm_TeamAether& f) {
    AetherManager* m = aether_manager();
    if (!m) return true;
    const int kind = f.kind_;
    if (kind == 1) {
        show_team_counters(f.point[0], f.point[1]);
        return true;
    }
    if (kind != 2 && kind != 3) return true;
    // A kind 3 form names the event after the one it settles: current_gate 2 settles event 1. A
    // kind 2 form names its own event.
    const int c = int(f.current_gate) - (kind == 3 ? 1 : 0);
    if (c < 0 || c >= m->gate_event_count) return true;
    AetherGateEvent& e = m->gate_events[c];
    // Once settled, an event ignores further forms, so a late or repeated one cannot change its
    // result.
    if (e.settled) return true;
    e.points[0] = f.point[0], e.points[1] = f.point[1];
    e.settled = kind == 3;
    if (kind == 3) {
        // The bonus goes to the team with more points; on a tie neither gets it.
        if (f.point[1] < f.point[0]) e.bonus[0] = f.gate_bonus;
        else if (f.point[0] < f.point[1]) e.bonus[1] = f.gate_bonus;
    }
    return true;
}

bool aether_fill_situation(NetForm_SituationExt& f) {
    AetherManager* m = aether_manager();
    if (!m || battle_kind() != kBattleKindTeamAether) return false;
    int totals[2] = {0, 0};
    shown_team_counters(totals);
    const int c = m->current_gate_event;
    int16_t p0 = 0, p1 = 0;
    // Without a valid event the points go out as 0, and an index of -1 is packed as 0xFF.
    if (c >= 0 && c < m->gate_event_count) p0 = m->gate_events[c].points[0], p1 = m->gate_events[c].points[1];
    for (auto& w : f.cparam) w = 0;
    // Kind 6 in the low byte, then the event index, then team 0's total in the upper half: event 1
    // with a total of 500 gives 0x01F40106. Team 1's total and the two point values follow, 16
    // bits each.
    f.cparam[0] = int32_t(6u + 256u * (uint32_t(c) & 0xFFu) + 65536u * (uint32_t(totals[0]) & 0xFFFFu));
    f.cparam[1] = int32_t((uint32_t(totals[1]) & 0xFFFFu) + 65536u * (uint32_t(uint16_t(p0))));
    f.cparam[2] = int32_t(uint32_t(uint16_t(p1)));
    return true;
}

void aether_send_situation() {
    NetForm_SituationExt f;
    // Outside the team Aether battle, or without a manager, nothing is sent.
    if (!aether_fill_situation(f)) return;
    host_situation_ext(f);
}
