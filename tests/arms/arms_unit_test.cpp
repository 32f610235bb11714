// The arms task and its units: remote table and accessors, reopening, slot set-up
// from the table and the assembly, firing, reload and overheat per weapon kind, the
// slot selection rules and the shot damage per target kind.
#include <cmath>
#include <cstring>
#include <type_traits>

#include "arms_fixture.h"
#include "bot/behave/bot_behave.h"
#include "bot/bot_runner.h"
#include "bot/script/bot_behaviour.h"
#include "base/numeric.h"
#include "field/item.h"
#include "field/item_table.h"

namespace {

constexpr int kRifle = 10, kSemi = 11, kHeat = 12, kEnergy = 13, kSpin = 14;

class ArmsTask : public ArmsFixture {};

TEST_F(ArmsTask, RemoteTableAndAccessors) {
    ArmsUnit& u = make_unit({kRifle});
    u.link_unit = 4;
    u.link_slot = 6;
    EXPECT_EQ(arms_task_remote_arms_id(&unit), 648);
    u.link_slot = 12;
    EXPECT_EQ(arms_task_remote_arms_id(&unit), ARMS_NONE);
    ArmsUnit* none = nullptr;
    EXPECT_EQ(arms_task_remote_arms_id(&none), 0);
    EXPECT_FALSE(arms_task_add_hud_flags(-5, 1));
    EXPECT_TRUE(arms_task_add_hud_flags(-2, 1));
    EXPECT_TRUE(arms_task_add_hud_flags(0, 2));
    EXPECT_FALSE(arms_task_add_hud_flags(3, 2));
}

TEST_F(ArmsTask, SightOfAZoomedScopeIsCentred) {
    ArmsRecord scope = weapon(1, 5, 2, 60, ARMS_FLAG_SCOPED);
    scope.zoom[0] = 2.0f;
    install_table({{kRifle, scope}});
    ArmsUnit& u = make_unit({kRifle});
    arms_task_set_hud_units(nullptr, &unit);
    u.flags |= 0x10;
    float s[2] = {-1, -1};
    ASSERT_TRUE(arms_set_sight(s, false));
    EXPECT_EQ(s[0], 0.0f);
    EXPECT_EQ(s[1], 0.0f);
    ASSERT_TRUE(arms_set_sight(s, true));
    EXPECT_EQ(s[1], 100.0f);
}

TEST_F(ArmsTask, ReopeningReplacesTheUnitListAndHolderReleaseIsClean) {
    make_unit({kRifle});
    ArmsUnit* second = nullptr;
    ASSERT_TRUE(arms_unit_create(&second, 1));
    EXPECT_EQ(arms_task_unit_count(), 2);
    EXPECT_TRUE(arms_unit_destroy(&second));
    EXPECT_EQ(second, nullptr);
    EXPECT_FALSE(arms_unit_destroy(&second));
    EXPECT_EQ(arms_task_unit_count(), 1);
    // Opening again: a fresh, empty list; the old units are freed (the sanitizer's
    // leak check holds this test to it).
    ASSERT_NE(arms_task_open(), nullptr);
    EXPECT_EQ(arms_task_unit_count(), 0);
    unit = nullptr;
    // A unit released during the task's own walk is erased only after the walk.
    ArmsUnit* a = nullptr;
    ArmsUnit* b = nullptr;
    ASSERT_TRUE(arms_unit_create(&a, 0));
    ASSERT_TRUE(arms_unit_create(&b, 1));
    // The first unit's slot callback releases the second unit in the middle of the walk.
    static ArmsUnit** victim;
    victim = &b;
    a->slots[0].callback = [](ArmsUnit&, int, const int32_t*, float) {
        if (*victim) arms_unit_destroy(victim);
    };
    frame();
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(arms_task_unit_count(), 1);
}

TEST_F(ArmsTask, SlotSetUpFromTableAndAssembly) {
    ArmsRecord zero = weapon(1, 0, 2, 60, 0);
    ArmsRecord mg = weapon(1, 30, 2, 600, 0);
    install_table({{kRifle, zero}, {kSemi, mg}});
    ArmsSlot s;
    arms_slot_init(s, kRifle, nullptr, 0);
    EXPECT_EQ(s.mag_size, 1);
    EXPECT_EQ(s.rounds, 1);
    RobotAssembly a;
    robot_assembly_reset(&a);
    a.ammo_mul = 1.5f;
    a.mag_mul = 2.0f;
    arms_slot_init(s, kSemi, &a, 0);  // 30 x (2 + 1) x 1.5 = 135 rounds
    EXPECT_EQ(s.mags, 3);
    EXPECT_EQ(s.loose, 15);
    EXPECT_EQ(s.rounds, 30);
    arms_slot_init(s, kSemi, &a, 2);  // slot 2: spare magazines x mag_mul
    EXPECT_EQ(s.mags, 4);
    EXPECT_EQ(s.loose, 0);
    // Fewer rounds than a magazine: no spare magazines, and not the unlimited -1.
    a.ammo_mul = 0.2f;
    arms_slot_init(s, kSemi, &a, 0);
    EXPECT_EQ(s.mags, 0);
    EXPECT_EQ(s.mags_max, 0);
}

struct FireCase {
    const char* what;
    int arms;
    int frames;
    int min_shots, max_shots;  // rounds used after `frames` frames of a held trigger
};

TEST_F(ArmsTask, EachWeaponKindFiresByItsTable) {
    ArmsRecord full_auto = weapon(1, 30, 2, 600, ARMS_FLAG_FIRE_MODE2);  // 600 a minute: every 6 frames
    ArmsRecord semi = weapon(1, 10, 2, 600, 0);                          // one per press
    ArmsRecord spin = weapon(1, 50, 2, 600, ARMS_FLAG_FIRE_MODE5);       // spins up for 30 frames first
    spin.spin_up_time = 0.5f;
    ArmsRecord heat = weapon(1, 100, 0, 600, ARMS_FLAG_FIRE_MODE2 | ARMS_FLAG_HEAT);
    heat.overheat_fire_time = 0.5f;  // five shots at 10 a second reach the limit
    heat.overheat_time = 1.0f;
    heat.cool_time = 2.0f;
    install_table({{kRifle, full_auto}, {kSemi, semi}, {kSpin, spin}, {kHeat, heat}});
    const FireCase cases[] = {
        {"full auto", kRifle, 30, 5, 5},
        {"semi", kSemi, 30, 1, 1},
        {"spin-up: nothing before it, then every 6 frames", kSpin, 60, 5, 6},
        {"heat: five shots, then locked by the overheat", kHeat, 60, 5, 5},
    };
    for (const FireCase& c : cases) {
        if (unit) arms_unit_destroy(&unit);
        ArmsUnit& u = make_unit({c.arms});
        u.current->spin = 0.0f;  // a fresh load-out comes at full spin
        const int before = u.current->rounds;
        for (int f = 0; f < c.frames; ++f) {
            fire(u, f == 0);
            frame();
            if (c.arms == kSpin && f < 25) {
                EXPECT_EQ(u.current->rounds, before) << f;
            }
        }
        EXPECT_GE(before - u.current->rounds, c.min_shots) << c.what;
        EXPECT_LE(before - u.current->rounds, c.max_shots) << c.what;
    }
    // The heat weapon is locked and cools back after its overheat time.
    ArmsUnit& h = *unit;
    EXPECT_GT(h.current->overheat_timer, 0);
    EXPECT_FALSE(arms_unit_can_fire(h));
    for (int f = 0; f < 60; ++f) frame();
    EXPECT_EQ(h.current->overheat_timer, 0);
    EXPECT_EQ(h.current->heat, 0.0f);
    EXPECT_TRUE(arms_unit_can_fire(h));
}

// Field-gauge arms (782..784) fire only when the owner's gauge pays their cost; other
// arms of the group fire at once.
TEST_F(ArmsTask, FieldGaugeArmsFireOnlyWhenTheGaugePays) {
    install_table({{782, weapon(0, 10, 1, 600, 0, 91)}, {785, weapon(0, 10, 1, 600, 0, 91)}});
    players.records[0].assembly.field_fire_cost = 4.0f;
    struct Case {
        const char* what;
        int arms;
        float gauge, gauge_after;
        int shots;
    } cases[] = {
        {"gauge pays", 782, 10.0f, 6.0f, 1},
        {"empty gauge", 782, 0.0f, 0.0f, 0},
        {"not a gauge weapon", 785, 0.0f, 0.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (unit) arms_unit_destroy(&unit);
        players.records[0].field_gauge = c.gauge;
        ArmsUnit& u = make_unit({c.arms});
        const int before = u.current->rounds;
        fire(u, true);
        frame();
        EXPECT_EQ(before - u.current->rounds, c.shots);
        EXPECT_FLOAT_EQ(players.records[0].field_gauge, c.gauge_after);
    }
}

// A deployed vehicle-calling arms (group 73 in mode 3) asks for the vehicle state only while
// one of the pilot's items of its kind stands ready; it never starts a shot.
TEST_F(ArmsTask, VehicleCallNeedsAReadyItem) {
    constexpr int kCall = 63;  // the demo item table has an item of this arms
    install_table({{kCall, weapon(21, 1, 0, 60, 0, 73)}});
    item_table_install(item_table_demo(0));
    item_task_open();
    ASSERT_NE(item_task_work(), nullptr);
    ArmsUnit& u = make_unit({kCall});
    u.current->mode = 3;
    EXPECT_FALSE(arms_unit_dispatch_fire(u));
    EXPECT_EQ(players.records[0].next_state, -1);
    // The pilot's item of the arms' item kind, standing ready.
    ItemPlaceRequest r;
    r.owner = 0;
    r.def_index = item_def_of_arms(kCall);
    ASSERT_GE(r.def_index, 0);
    ItemWork* it = item_get(item_place(r));
    ASSERT_NE(it, nullptr);
    it->state = 1;
    EXPECT_FALSE(arms_unit_dispatch_fire(u));
    EXPECT_EQ(players.records[0].next_state, 20);  // the pilot's vehicle state asked for
    item_table_clear();
}

TEST_F(ArmsTask, ReloadsFromSpareMagazinesAndStopsWhenDry) {
    ArmsRecord r = weapon(1, 3, 1, 600, ARMS_FLAG_FIRE_MODE2 | ARMS_FLAG_AUTO_RELOAD);
    r.reload_time = 0.5f;
    install_table({{kRifle, r}});
    ArmsUnit& u = make_unit({kRifle});
    ArmsSlot& s = *u.current;
    s.mags = 1;
    s.loose = 0;
    int fired = 0;
    for (int f = 0; f < 200; ++f) {
        const int before = s.rounds;
        fire(u, f == 0);
        frame();
        fired += before > s.rounds ? before - s.rounds : 0;
    }
    // One magazine loaded and one spare: six rounds, then nothing is left.
    EXPECT_EQ(fired, 6);
    EXPECT_EQ(s.mags, 0);
    EXPECT_EQ(s.loose, 0);
    EXPECT_EQ(s.rounds, 0);
    EXPECT_TRUE(arms_unit_is_dry(u));
}

// What a bot's script reads of its arms (GetArmsBulletNum by slot, ...Main / Sub / Extra by
// unit): the loaded rounds and the spare magazines' as the slot fires down to dry; a unit the
// set lacks reads the held slot; unlimited magazines always hold a magazine more.
TEST_F(ArmsTask, ABotReadsTheBulletsItsSlotsHaveLeft) {
    install_table({{kRifle, weapon(1, 3, 1, 600, ARMS_FLAG_FIRE_MODE2 | ARMS_FLAG_AUTO_RELOAD)},
                   {kSemi, weapon(1, 4, -1, 600, ARMS_FLAG_FIRE_MODE2 | ARMS_FLAG_AUTO_RELOAD)}});
    ArmsUnit& u = make_unit({kRifle, kSemi});
    players.records[0].arms_unit = unit;
    u.slots[0].mags = 1;
    u.slots[1].mags = -1;
    BotActionContext board;
    auto ask = [&](BotRoutine r, int player, int slot) {
        BotCall c;
        c.board = &board;
        c.a[0] = player, c.a[1] = slot, c.n = 2;
        return bot_behaviour_real().call(r, c);
    };
    const struct {
        BotRoutine routine;
        int player, slot;
        double bullets;
    } kFull[] = {
        {BotRoutine::Q_ARMS_BULLET_NUM, 0, 0, 6},  {BotRoutine::Q_ARMS_BULLET_NUM, 0, 1, 8},
        {BotRoutine::Q_ARMS_UNIT_BULLETS, 0, 0, 6}, {BotRoutine::Q_ARMS_UNIT_BULLETS, 0, 1, 8},
        {BotRoutine::Q_ARMS_UNIT_BULLETS, 0, 2, 6},  // no extra unit: the held main slot's
        {BotRoutine::Q_ARMS_BULLET_NUM, 30, 0, 0},  {BotRoutine::Q_ARMS_UNIT_BULLETS, -1, 0, 1},
    };
    for (const auto& k : kFull)
        EXPECT_EQ(ask(k.routine, k.player, k.slot), k.bullets) << bot_routine_name(k.routine) << " " << k.player << " " << k.slot;
    for (int f = 0; f < 200; ++f) {
        fire(u, f == 0);
        frame();
        if (f == 0) {
            EXPECT_LT(ask(BotRoutine::Q_ARMS_BULLET_NUM, 0, 0), 6) << "a shot is counted";
        }
    }
    EXPECT_EQ(ask(BotRoutine::Q_ARMS_BULLET_NUM, 0, 0), 0) << "dry";
    EXPECT_EQ(ask(BotRoutine::Q_ARMS_UNIT_BULLETS, 0, 0), 0);
    // The bot takes its sub slot: its magazine fires empty and reloads without end.
    arms_unit_select_slot(1, &unit);
    for (int f = 0; f < 200; ++f) {
        fire(u, f == 0);
        frame();
        EXPECT_GE(ask(BotRoutine::Q_ARMS_UNIT_BULLETS, 0, 1), 4) << "frame " << f;
    }
    players.records[0].arms_unit = nullptr;
    EXPECT_EQ(ask(BotRoutine::Q_ARMS_BULLET_NUM, 0, 0), 0) << "no unit";
}

TEST_F(ArmsTask, RecordDeclaredUnlimitedMagazinesNeverRunOut) {
    ArmsRecord r = weapon(1, 2, -1, 600, ARMS_FLAG_FIRE_MODE2 | ARMS_FLAG_AUTO_RELOAD);
    r.reload_time = 0.1f;
    install_table({{kRifle, r}});
    ArmsUnit& u = make_unit({kRifle, kRifle, kRifle});
    // Slot 2 takes spare magazines from the record (-1: unlimited by the record's choice).
    arms_unit_select_slot(2, &unit);
    ASSERT_EQ(u.current->mags, -1);
    int fired = 0;
    for (int f = 0; f < 300; ++f) {
        const int before = u.current->rounds;
        fire(u, f == 0);
        frame();
        fired += before > u.current->rounds ? 1 : 0;
    }
    EXPECT_GT(fired, 10);
}

TEST_F(ArmsTask, EnergyWeaponDrawsItsGaugeAndWaitsAfterEmptying) {
    ArmsRecord r = weapon(1, 100, 0, 600, ARMS_FLAG_FIRE_MODE2 | ARMS_FLAG_ENERGY);
    r.energy_use_time = 0.1f;  // six frames of drawing empties it
    r.energy_empty_delay = 1.0f;
    install_table({{kEnergy, r}});
    ArmsUnit& u = make_unit({kEnergy});
    ArmsSlot& s = *u.current;
    for (int i = 0; i < 7; ++i) arms_slot_use_energy(u, s, 1.0f, false, false);
    EXPECT_EQ(s.gauge, 0.0f);
    EXPECT_EQ(s.gauge_delay, 60.0f);
    EXPECT_TRUE(u.flags & aflag::GAUGE_EVT2);
    s.gauge_delay = 30.0f;
    arms_slot_use_energy(u, s, 1.0f, false, false);  // already empty: the delay is not restarted
    EXPECT_EQ(s.gauge_delay, 30.0f);
}

TEST_F(ArmsTask, SelectionWrapsAndChargeLevelsFollowTheHold) {
    ArmsRecord c = weapon(1, 10, 1, 60, ARMS_FLAG_CHARGE);
    c.params[0] = 1.0f;     // level 2 after one second
    c.charge_hold = 300.0f;  // frames that may be held
    c.charge_lock_time = 20.0f;
    install_table({{kRifle, c}, {kSemi, weapon(1, 10, 1, 60, 0)}});
    ArmsUnit& u = make_unit({kSemi, kSemi, kRifle});
    arms_unit_select_slot(2, &unit);
    EXPECT_EQ(arms_unit_select_slot(-1, &unit), 0);
    EXPECT_EQ(arms_unit_select_slot(7, &unit), 1);
    EXPECT_EQ(arms_unit_select_slot(-4, &unit), 2);
    for (int f = 0; f < 60; ++f) arms_unit_update_charge(true, false, u);
    EXPECT_EQ(u.current->charge_level, 2);
    for (int f = 0; f < 241; ++f) arms_unit_update_charge(true, false, u);
    EXPECT_EQ(u.current->charge_level, 4);
    EXPECT_EQ(u.current->charge, 0.0f);
    u.flags |= aflag::CHARGE_RELEASED;
    u.current->charge_level = 3;
    EXPECT_EQ(arms_unit_charge_code(-1, u), 0x13);
    arms_unit_set_charge(-1, u, 0x03);
    EXPECT_EQ(u.current->charge_level, 3);
    EXPECT_FALSE(u.flags & aflag::CHARGE_RELEASED);
}

TEST_F(ArmsTask, SpreadWithAZeroBaseStaysFinite) {
    install_table({{kRifle, weapon(1, 10, 1, 60, 0)}});
    ArmsUnit& u = make_unit({kRifle});
    u.spread_base = 0.0f;
    u.spread_b = 1.0f;
    arms_unit_spread_step(u);
    EXPECT_TRUE(std::isfinite(u.spread));
    EXPECT_TRUE(std::isfinite(u.spread_ratio));
}

// The frame update's shortcut for a unit at rest leaves every unit as running every step
// does: units at rest and units one field away from it (a timer, a gauge, a mark, a request
// or a state in a counted, a stale or the extra slot), over a few frames.
TEST_F(ArmsTask, ARestingUnitsUpdateMatchesEveryStep) {
    static_assert(std::is_trivially_copyable_v<ArmsUnit>);
    ArmsRecord spin = weapon(1, 30, 1, 600, ARMS_FLAG_FIRE_MODE5);
    spin.spin_up_time = 0.5f;
    spin.spin_down_time = 0.5f;
    install_table({{kRifle, weapon(1, 10, 2, 600, ARMS_FLAG_FIRE_MODE2 | ARMS_FLAG_AUTO_RELOAD)},
                   {kSemi, weapon(1, 4, 1, 600, 0)}, {kHeat, weapon(1, 10, 1, 600, ARMS_FLAG_HEAT)},
                   {kSpin, spin}});
    ArmsUnit* plain = nullptr;  // a built-in unit: one placeholder slot, never fired
    ASSERT_TRUE(arms_unit_create(&plain, 0));
    ArmsUnit& armed = make_unit({kRifle, kSemi, kSemi, kSemi});
    struct Case {
        const char* what;
        bool armed;
        void (*change)(ArmsUnit&);
    };
    const Case cases[] = {
        {"a built-in unit as made", false, [](ArmsUnit&) {}},
        {"an armed unit as made", true, [](ArmsUnit&) {}},
        {"a spin winding down", true, [](ArmsUnit& u) { u.slots[1].spin_down_step = 0.25f; }},
        {"a spin below zero", false, [](ArmsUnit& u) { u.slots[0].spin = -1.0f; }},
        {"a spin that is not a number", false, [](ArmsUnit& u) { u.slots[0].spin = std::nanf(""); }},
        {"a gauge refilling", true, [](ArmsUnit& u) { u.slots[3].gauge = 0.5f; }},
        {"a gauge waiting", false, [](ArmsUnit& u) { u.slots[0].gauge_delay = 2.0f; }},
        {"a charge lock", true, [](ArmsUnit& u) { u.slots[2].charge_lock = 2; }},
        {"a heat slot", true, [](ArmsUnit& u) { u.slots[1].flags |= ARMS_FLAG_HEAT, u.slots[1].heat = 0.5f; }},
        {"a reload running", true, [](ArmsUnit& u) { u.slots[1].reload_state = 1; }},
        {"a reload in a slot past the count", false, [](ArmsUnit& u) { u.slots[3].reload_state = 1, u.slots[3].mags = 1; }},
        {"an empty magazine that reloads itself", true, [](ArmsUnit& u) { u.current->rounds = 0; }},
        {"a reload asked for", true, [](ArmsUnit& u) { u.flags |= aflag::RELOAD_REQ, u.current->rounds = 3; }},
        {"a refill mark past the count, the pilot's", false, [](ArmsUnit& u) { u.slots[5].refilled = 1; }},
        {"a refill mark of another player's unit", false, [](ArmsUnit& u) { u.owner = 1, u.slots[5].refilled = 1; }},
        {"a supply running", true, [](ArmsUnit& u) { u.slots[2].supply_timer = 2, u.slots[2].rounds = 1; }},
        {"a supply shown", true, [](ArmsUnit& u) { u.slots[2].supply_anim = 2; }},
        {"a cool-down", false, [](ArmsUnit& u) { u.special_cooldown = 2; }},
        {"a gauge drawn", true, [](ArmsUnit& u) { u.flags |= aflag::GAUGE_DRAWN; }},
        {"a gauge emptied", true, [](ArmsUnit& u) { u.flags |= aflag::GAUGE_EVT2; }},
        {"an equipment state", true, [](ArmsUnit& u) { u.slots[1].state_on = 1; }},
        {"the extra slot spinning down", false,
         [](ArmsUnit& u) { u.flags |= aflag::EXTRA_SLOT, u.slots[6].spin_down_step = 0.25f; }},
        {"a charge level", true, [](ArmsUnit& u) { u.current->charge_level = 2; }},
        {"the trigger held", true, [](ArmsUnit& u) { u.flags |= aflag::FIRE_REQ | aflag::HELD | aflag::EDGE; }},
    };
    auto current_of = [](const ArmsUnit& u) { return int(u.current - u.slots); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ArmsUnit& from = c.armed ? armed : *plain;
        ArmsUnit a, b;
        std::memcpy(&a, &from, sizeof a);
        a.current = &a.slots[current_of(from)];
        c.change(a);
        std::memcpy(&b, &a, sizeof b);
        b.current = &b.slots[current_of(a)];
        for (int f = 0; f < 3; ++f) {
            arms_unit_update(a);
            arms_unit_update_every_step(b);
            ASSERT_EQ(current_of(a), current_of(b));
            ArmsUnit x, y;  // the current slot compared by index, the settled marks apart, the rest byte for byte
            std::memcpy(&x, &a, sizeof x);
            std::memcpy(&y, &b, sizeof y);
            x.current = y.current = nullptr;
            x.settled = y.settled = 0;
            x.settled_flags = y.settled_flags = x.settled_flags2 = y.settled_flags2 = 0;
            x.settled_divisor = y.settled_divisor = 0;
            ASSERT_EQ(std::memcmp(&x, &y, sizeof x), 0) << "frame " << f;
        }
    }
    arms_unit_destroy(&plain);
}

// A unit left out of the update once settled: every writer outside the update (the module's
// calls, and a flag written straight as the movement does) wakes it, and its next update is
// the one running every step would make.
TEST_F(ArmsTask, ASettledUnitWakesForEachWriterAndUpdatesAsEveryStep) {
    install_table({{kRifle, weapon(1, 10, 2, 600, ARMS_FLAG_FIRE_MODE2 | ARMS_FLAG_AUTO_RELOAD)},
                   {kSemi, weapon(1, 4, 1, 600, 0)}});
    ArmsUnit& u = make_unit({kRifle, kSemi, kSemi}, 1);  // not the pilot's: its refill marks clear in its update
    ArmsUnit* h = &u;
    struct Case {
        const char* what;
        void (*write)(ArmsUnit*&);
    };
    const Case cases[] = {
        {"nothing", [](ArmsUnit*&) {}},
        {"a flag written straight", [](ArmsUnit*& x) { x->flags |= aflag::OWNER_BLOCK; }},
        {"the second flag word written straight", [](ArmsUnit*& x) { x->flags2 |= 0x8u; }},
        {"the trigger", [](ArmsUnit*& x) { arms_unit_fire_at(*x, true, {0, 0, -1}, TargetSet{}); }},
        {"a reload asked for", [](ArmsUnit*& x) { x->current->rounds = 1, arms_unit_wake(x), arms_unit_request_reload(&x, false); }},
        {"a slot chosen", [](ArmsUnit*& x) { arms_unit_select_slot(1, &x); }},
        {"a refill", [](ArmsUnit*& x) { arms_unit_refill(&x, true, true, 1); }},
        {"ammunition set", [](ArmsUnit*& x) { arms_unit_set_slot_ammo(0, 3, 0, 1, &x); }},
        {"a slot handed out by its muzzle", nullptr},
    };
    auto current_of = [](const ArmsUnit& v) { return int(v.current - v.slots); };
    int settled = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int f = 0; f < 300 && !u.settled; ++f) arms_unit_update(u);
        settled += u.settled;
        ArmsUnit b;  // the same unit, run every step
        std::memcpy(&b, &u, sizeof b);
        b.current = &b.slots[current_of(u)];
        ArmsUnit* hb = &b;
        if (!c.write) {  // as a received shot's replay writes the slot it finds
            ArmsSlot* s = nullptr;
            ASSERT_EQ(arms_unit_find_by_muzzle(&s, u.owner_id, u.current->arms_id, u.current->muzzle.first), &u);
            ASSERT_EQ(s, u.current);
            s->shot_timer = 5;
            b.slots[s - u.slots].shot_timer = 5;
        } else if (std::strcmp(c.what, "a reload asked for") == 0) {
            c.write(h);
            b.current->rounds = 1, arms_unit_request_reload(&hb, false);
        } else {
            c.write(h);
            c.write(hb);
        }
        for (int f = 0; f < 3; ++f) {
            arms_unit_update(u);
            arms_unit_update_every_step(b);
            ASSERT_EQ(current_of(u), current_of(b));
            ArmsUnit x, y;  // the current slot by index, the settled marks apart, the rest byte for byte
            std::memcpy(&x, &u, sizeof x);
            std::memcpy(&y, &b, sizeof y);
            x.current = y.current = nullptr;
            x.settled = y.settled = 0;
            x.settled_flags = y.settled_flags = x.settled_flags2 = y.settled_flags2 = 0;
            x.settled_divisor = y.settled_divisor = 0;
            ASSERT_EQ(std::memcmp(&x, &y, sizeof x), 0) << "frame " << f;
        }
    }
    EXPECT_EQ(settled, int(std::size(cases))) << "the unit did not settle before each writer";
}

// Each update writes its hand's row of level variants from the slots' charge levels (2 -> 1,
// 3 -> 2, else 0); a row left while the unit used another hand is written again on return.
TEST_F(ArmsTask, LevelVariantsFollowTheChargeLevelsOfTheHandInUse) {
    install_table({{kRifle, weapon(1, 10, 1, 600, 0)}, {kSemi, weapon(1, 4, 1, 600, 0)}});
    ArmsUnit& u = make_unit({kRifle, kSemi});
    ArmsUnit* h = &u;
    auto row = [&](int hand) { return arms_unit_level_variant(1, hand, &h); };
    ASSERT_NE(row(0), nullptr);
    const struct {
        int hand, level, row0, row1;
    } steps[] = {{0, 2, 1, 0}, {0, 2, 1, 0}, {1, 3, 1, 2}, {0, 3, 2, 2}, {0, 0, 0, 2}, {1, 0, 0, 0}, {1, 2, 0, 1}};
    for (const auto& st : steps) {
        u.hand = st.hand;
        u.slots[1].charge_level = st.level;
        arms_unit_wake(u);  // written straight, not through a call of the module
        arms_unit_update(u);
        EXPECT_EQ(*row(0), st.row0) << "hand " << st.hand << ", level " << st.level;
        EXPECT_EQ(*row(1), st.row1) << "hand " << st.hand << ", level " << st.level;
    }
}

TEST(ArmsDamage, ByTargetKindWithBonusesAndResistances) {
    ArmsPlayers players;
    for (PlayerWork& w : players.records) robot_assembly_reset(&w.assembly);
    ArmsRecord r = arms_record_blank();
    r.attr_weight[0] = 100;
    r.attr_weight[1] = 50;
    players.records[1].assembly.attr_bonus[0] = 0.5f;
    players.records[2].assembly.attr_resist[1] = 0.2f;
    for (int kind = 0; kind <= 12; ++kind) {
        const int k = kind > 11 ? 0 : kind;
        const float plain = 100.0f * target_attr_mul[k][0] + 50.0f * target_attr_mul[k][1];
        EXPECT_FLOAT_EQ(arms_calc_damage(kind, r, -1, -1), plain) << kind;
        const float bonus = 150.0f * target_attr_mul[k][0] + 50.0f * target_attr_mul[k][1];
        EXPECT_FLOAT_EQ(arms_calc_damage(kind, r, 1, -1), bonus) << kind;
    }
    // Resistances count only against a player robot (kind 1).
    EXPECT_FLOAT_EQ(arms_calc_damage(1, r, -1, 2),
                    100.0f * target_attr_mul[1][0] + 50.0f * 0.8f * target_attr_mul[1][1]);
    EXPECT_FLOAT_EQ(arms_calc_damage(2, r, -1, 2), 100.0f * target_attr_mul[2][0] + 50.0f * target_attr_mul[2][1]);
    r.arms_class = 8;  // assemblies ignored
    EXPECT_FLOAT_EQ(arms_calc_damage(1, r, 1, 2), 100.0f * target_attr_mul[1][0] + 50.0f * target_attr_mul[1][1]);
}

TEST(ArmsHitList, KeepsTheEighthEntryAndReportsAFullList) {
    HitList8 l;
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(hit_list_add(l, 0xB0000000u | i, 0, 10.0f, 1.0f), int(i));
    EXPECT_EQ(hit_list_add(l, 0xB0000000u | 3, 0, 5.0f, 2.0f), 3);  // same target and part: summed
    EXPECT_FLOAT_EQ(l.e[3].damage, 15.0f);
    EXPECT_EQ(hit_list_add(l, 0xB0000099u, 0, 7.0f, 1.0f), -1);
    EXPECT_TRUE(l.overflowed);
    EXPECT_EQ(l.count, 8);
    EXPECT_EQ(l.e[7].handle, 0xB0000007u);
    EXPECT_FLOAT_EQ(l.e[7].damage, 10.0f);
}

}  // namespace
