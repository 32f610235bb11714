// The battle set-up block, its test battles and the shared random table.
#include "core/battlesetup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/log.h"
#include "base/log_levels.h"
#include "base/rand.h"
#include "core/gameflow.h"
#include "core/genparam.h"

namespace {
// Holds the one battle set-up block and the state of the local test battles. A battle's rule and
// option are stored first, then setup_build_random_table() derives the random table from the start
// time or the test seed, and the two lookup functions read it. The test battle functions count a
// run down from the request, through each begin, to done. The resets differ in depth:
// setup_clear() also discards the table, while the lobby and prepare resets keep it.
BattleSetup g_setup;

// Leaves setup_receiver and notice_open alone; only setup_init() resets those two.
void clear_state() {
    BattleSetup& s = g_setup;
    s.active = 0;
    s.stage_info_step = 0;
    s.load_state = 0;
    s.own_loader_state = 0;
    s.default_loader_state = 0;
    s.loaded_stage = 255;
    s.load_refs = 0;
    s.reserved = 0;
    s.setup_mode = 0;
    s.offline = 0;
    s.entry_answer = 0;
    s.load_timeout = 0;
    s.load_failed = 0;
    // An empty table is what lets setup_build_random_table() build a new one for the next battle.
    s.random_values.clear();
    s.random_values.shrink_to_fit();
    s.random_index = s.random_index_prev = 0;
    // Seconds per table entry: 3600 entries at 0.25 s last 900 s before setup_random_at_time()
    // starts over.
    s.random_step = 0.25f;
    s.random_changed = 0;
    game_rule_init(&s.rule);
    std::memset(s.situation, 0, sizeof s.situation);
    std::memset(&s.game_result, 0, sizeof s.game_result);
    game_option_init(&s.option);
}

// kind is -1 until a run is asked for. left falls when a battle begins, not when it ends, so 0 can
// mean the last one is still being played.
struct TestBattle {
    int kind = -1;
    int left = 0;      // battles not begun yet
    bool done = false;
    bool seeded = false;
    uint32_t seed = 0, battle_seed = 0;  // the run's and this battle's, when seeded
    int begun = 0;
} g_test;
}  // namespace

BattleSetup& battle_setup() { return g_setup; }

void setup_init() {
    g_setup.setup_receiver = nullptr;
    g_setup.notice_open = false;
    setup_clear();
}

void setup_clear() { clear_state(); }

void setup_reset_for_lobby() {
    g_setup.active = 0;
    g_setup.entry_answer = 0;
    g_setup.own_loader_state = 0;
    g_setup.default_loader_state = 0;
    g_setup.offline = 0;
    std::memset(g_setup.situation, 0, sizeof g_setup.situation);
    std::memset(&g_setup.game_result, 0, sizeof g_setup.game_result);
}

// Unlike the lobby reset, this keeps the loader states and the offline flag, and it marks the rule
// as not coming from a form.
void setup_prepare() {
    g_setup.active = 0;
    g_setup.stage_info_step = 0;
    g_setup.entry_answer = 0;
    g_setup.rule.from_form = 0;
    std::memset(g_setup.situation, 0, sizeof g_setup.situation);
    std::memset(&g_setup.game_result, 0, sizeof g_setup.game_result);
}

// A null record stands for the default, made with index -1; the two are independent of each other.
void setup_set_rule_and_option(const GameRuleRecord* rule, const GameOptionRecord* option) {
    if (rule) g_setup.rule = *rule;
    else make_game_rule(-1, &g_setup.rule, nullptr);
    if (option) g_setup.option = *option;
    else make_game_option(-1, &g_setup.option, nullptr);
}

bool setup_set_offline(bool offline) {
    bool prev = g_setup.offline != 0;
    g_setup.offline = offline ? 1 : 0;
    return prev;
}

void setup_build_random_table() {
    BattleSetup& s = g_setup;
    // Keeps an existing table, so the rule's start time or the seed must be in place before the
    // first call after a clear.
    if (!s.random_values.empty()) return;
    uint32_t state = g_test.seeded ? g_test.battle_seed : uint32_t(s.rule.battle_start_time);
    s.random_values.resize(3600);
    for (int i = 0; i < 3600; ++i) {
        // The 32-bit overflow is part of the generator. Bits 16 to 30 become the value, 0 to
        // 32767: a start state of 1 gives state 1103527590 and the value 16838.
        state = state * 1103515245u + 12345u;
        s.random_values[size_t(i)] = int32_t((state >> 16) & 0x7fff);
    }
    game_rand_set_state(state);  // the bots' shared generator goes on from the table's last state
    s.random_index = s.random_index_prev = 0;
    s.random_changed = 0;
}

int32_t setup_random_value(int a, int b, int c) {
    const auto& v = g_setup.random_values;
    if (v.empty()) return 0;
    const long long n = (long long)v.size();
    // Adding n before the second modulo brings negative input into range. With 3600 entries, a =
    // 2, b = -1 and c = 0, bb is 3599 and the index (3599 + 202) % 3600 = 201. The 64-bit type
    // keeps the sums from overflowing.
    long long bb = ((long long)b % n + n) % n;
    long long idx = ((bb + std::llabs((long long)a) * 101 + c) % n + n) % n;
    return v[size_t(idx)];
}

int32_t setup_random_at_time(float t) {
    const auto& v = g_setup.random_values;
    if (v.empty()) return 0;
    const float period = g_setup.random_step;
    // A negative or non-finite time, or a spacing of 0, reads entry 0. The cap at 1e15 keeps the
    // conversion to an integer in range.
    const double q = period > 0 && std::isfinite(t) ? double(t) / double(period) : 0.0;
    const long long i = q > 0 ? (long long)std::min(q, 1e15) : 0;
    return v[size_t(i % (long long)v.size())];
}

int get_situation(uint8_t* out) {
    const uint8_t* s = g_setup.situation;
    if (out) std::memcpy(out, s, SITUATION_SIZE);
    return s[1];
}

bool setup_test_battle_request(int kind, int battles) {
    if (kind < 0 || kind > 6 || battles < 1) return false;
    // The seed survives a new request, so seed and request can come in either order. A refused
    // request leaves the current run untouched.
    const TestBattle was = g_test;
    g_test = TestBattle{};
    g_test.kind = kind;
    g_test.left = battles;
    g_test.seeded = was.seeded;
    g_test.seed = was.seed;
    return true;
}

void setup_test_battle_seed(uint32_t seed) {
    g_test.seeded = true;
    g_test.seed = seed;
}

bool setup_test_battle_seeded() { return g_test.seeded; }
int setup_test_battle_kind() { return g_test.kind; }
bool setup_test_battle_pending() { return g_test.kind >= 0 && g_test.left > 0; }
bool setup_test_battle_done() { return g_test.done; }
void setup_test_battle_finished() {
    // Does nothing while battles are left, so it can be called after each one.
    if (g_test.kind >= 0 && g_test.left == 0) g_test.done = true;
}

bool setup_test_battle_begin() {
    if (!setup_test_battle_pending()) return false;
    --g_test.left;
    // Seeded, the battle's draws from here on (the teams, the places, the bots) follow the
    // seed and the frames alone.
    if (g_test.seeded) {
        // Each battle gets its own repeatable seed: a run seeded with 100 uses 100, 101, 102.
        g_test.battle_seed = g_test.seed + uint32_t(g_test.begun);
        game_srand(g_test.battle_seed);
    }
    ++g_test.begun;
    // Template 0 holds the stage, the places and the clock; its kind byte decides the
    // kind's own fix-ups in the rule maker.
    gen_param_live()[GP_RULE_OFS + 23] = uint8_t(g_test.kind);
    GameRuleRecord rule;
    GameOptionRecord option;
    make_game_rule(0, &rule, nullptr);
    make_game_option(0, &option, nullptr);
    // In the free-for-all the game server's bot limit counts every occupied place, the
    // pilot's too: the test battle fills all of them (with the template's 23, one stayed empty).
    if (rule.battle_kind == 5 && rule.max_bot < rule.max_player) rule.max_bot = rule.max_player;
    setup_set_rule_and_option(&rule, &option);
    log_print(LOG_SEV_NOTICE, "test battle: kind %d, %d places (%d bots), %d s on stage %d; %d more after it\n",
              rule.battle_kind, rule.max_player, rule.max_bot, rule.time, rule.stage, g_test.left);
    return true;
}

namespace game {
// Changes the game flow's stage only; the rule in the set-up block keeps its own.
void set_stage_id(int stage) {
    log_print(14, "--- game::set_stage_id(%d)\n", stage);
    game_flow().stage_id = stage;
}
}  // namespace game
