// Items: keys and owner codes, the tables' file, the list's cap and chains, placement
// reports, the received forms (a fake server's sequence, the late joiner's bounded
// catch-up), damage refusals and reports, triggers and limits.
#include "arms/armstable.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "arms/arms.h"
#include "base/bytes.h"
#include "core/battlesetup.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/boss/ene_boss_comp.h"
#include "field/machine.h"
#include "field/marker.h"
#include "objective/vehicle.h"
#include "field_fixture.h"
#include "hud/tgif.h"
#include "effect/shockwave.h"

namespace {

// ---- keys ------------------------------------------------------------------------------------

TEST(ItemKeys, ComposeAndDecomposeByTable) {
    struct Row {
        int owner, def;
        uint32_t serial, key;
    };
    const Row rows[] = {
        {0, 0, 0, 0x20000000u},
        {23, 1, 5, 0x25C04005u},
        {-63, 159, 16383, 0x2FE7FFFFu},  // every owner, definition and serial bit set
        {-32, 0, 0, 0x28000000u},
        {5, 7, 16384, 0x2141C000u},      // the serial wraps at 14 bits
    };
    for (const Row& r : rows) {
        const uint32_t key = item_key_make(r.owner, r.def, r.serial);
        EXPECT_EQ(key, r.key) << r.owner << " " << r.def;
        EXPECT_EQ(item_key_owner(key), r.owner);
        EXPECT_EQ(item_key_def(key), r.def);
        EXPECT_EQ(key & 0x3FFF, r.serial & 0x3FFF);
    }
}

TEST(ItemKeys, EverySpecialOwnerComesBackAsItself) {
    TestPlayers players;
    set_local_player(-1);
    // Masked to six bits, -4 read as player 60's code, -10 as 54 and -63 as player 1.
    for (int owner : {-1, -2, -3, -4, -5, -6, -10, -32, -33, -47, -63}) {
        const uint32_t key = item_key_make(owner, 12, 99);
        EXPECT_EQ(item_key_owner(key), owner) << owner;
        EXPECT_NE(item_key_owner(key) >= 0, true) << owner;
    }
    // This cabinet's player goes out under its index once it has one.
    set_local_player(7);
    EXPECT_EQ(item_key_owner(item_key_make(-2, 0, 0)), 7);
    // Anything else names no owner.
    EXPECT_EQ(item_key_owner(item_key_make(-20, 0, 0)), -1);
    EXPECT_EQ(item_key_owner(item_key_make(24, 0, 0)), -1);
}

TEST_F(ItemFixture, NewKeysCountUpAndWrapPerCabinet) {
    item_serial_reset(16383);
    ItemTaskWork* w = item_task_work();
    ItemWork* a = item_create(ITEM_KEY_NONE, *w, 0, 159);
    ItemWork* b = item_create(ITEM_KEY_NONE, *w, 0, 159);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->key & 0x3FFF, 16383u);
    EXPECT_EQ(b->key & 0x3FFF, 0u);
    // A peer's key is kept, and owner and definition come from it whatever is passed.
    ItemWork* c = item_create(item_key_make(3, 57, 42), *w, 9, 1);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->owner, 3);
    EXPECT_EQ(c->def_index, 57);
    EXPECT_EQ(c->kind, 18);
}

// ---- tables --------------------------------------------------------------------------------------

TEST(ItemTable, FileRoundTripsAndBadFilesAreRefused) {
    const ItemTables demo = item_table_demo(0x200000);
    const std::vector<uint8_t> img = item_table_write(demo);
    ItemTables back;
    std::string err;
    ASSERT_TRUE(item_table_parse(img.data(), img.size(), back, err)) << err;
    ASSERT_EQ(back.defs.size(), 160u);
    ASSERT_EQ(back.kinds.size(), 35u);
    EXPECT_EQ(back.defs[116].label, "要請兵器大型バリア");
    EXPECT_EQ(back.defs[116].arms_id, 703);
    EXPECT_EQ(back.defs[57].stick_angle, 180.0f);
    EXPECT_EQ(back.defs[152].bounce, 0.2f);
    EXPECT_EQ(back.kinds[5].cue2, 65892);
    EXPECT_EQ(back.kinds[5].loop2, 1);
    EXPECT_EQ(back.defs[0].model_id, 0x200000u);
    for (int k = 0; k < 35; ++k) {  // every kind has a definition
        bool seen = false;
        for (const ItemDef& d : back.defs) seen |= d.kind == k;
        EXPECT_TRUE(seen) << k;
    }

    struct Bad {
        const char* what;
        size_t offset;  // byte changed (or the size cut to it when value < 0)
        int value;
    };
    const size_t first_def = 12 + 35 * 10;
    const size_t label_len = first_def + 16;
    const Bad bad[] = {
        {"magic", 0, 'X'},
        {"version", 4, 2},
        {"definition count", 6, 159},
        {"kind count", 8, 36},
        {"label length", label_len, 200},
        {"truncated in a row", first_def + 40, -1},
        {"empty", 0, -1},
    };
    for (const Bad& b : bad) {
        std::vector<uint8_t> x = img;
        if (b.value < 0) x.resize(b.offset);
        else x[b.offset] = uint8_t(b.value);
        ItemTables t;
        std::string e;
        EXPECT_FALSE(item_table_parse(x.data(), x.size(), t, e)) << b.what;
    }
    // A value that is not finite in a row.
    std::vector<uint8_t> nan = img;
    const size_t icon_height = label_len + 1 + demo.defs[0].label.size() + 4;
    nan[icon_height + 3] = 0x7F, nan[icon_height + 2] = 0xC0;
    EXPECT_FALSE(item_table_parse(nan.data(), nan.size(), back, err));
}

TEST(ItemTable, ReadsClampAndUnknownArmsHaveNoKind) {
    item_table_install(item_table_demo(0));
    EXPECT_EQ(item_def_get(-5), item_def_get(0));
    EXPECT_EQ(item_def_get(400), item_def_get(159));
    EXPECT_EQ(item_kind_get(99), item_kind_get(34));
    EXPECT_EQ(item_kind_of_arms(703), 13);
    EXPECT_EQ(item_kind_of_arms(5), -1);
    EXPECT_EQ(item_def_limit(1), 5);
    item_table_clear();
}

// ---- list, chains, placement reports ------------------------------------------------------------------

TEST_F(ItemFixture, PlacementReportsOnceAndOnlyForNewOwnItems) {
    const uint32_t k = item_place(request(0, 1));
    ASSERT_NE(k, ITEM_KEY_NONE);
    auto sets = links->of<NetForm_SetItem>();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0]->id, k);
    EXPECT_EQ(sets[0]->vital, 10000.0f);  // a life of 0 asks for 10000
    // A peer's item (given key), a remote copy and another cabinet's owner: no report.
    ItemPlaceRequest peer = request(3, 1);
    peer.key = item_key_make(3, 1, 77);
    EXPECT_NE(item_place(peer), ITEM_KEY_NONE);
    ItemPlaceRequest copy = request(0, 1);
    copy.flags |= IPR_REMOTE_COPY;
    EXPECT_NE(item_place(copy), ITEM_KEY_NONE);
    EXPECT_NE(item_place(request(3, 1)), ITEM_KEY_NONE);
    EXPECT_EQ(links->of<NetForm_SetItem>().size(), 1u);
    // Keys from forms are checked: another kind, a definition past the table, a held key.
    ItemPlaceRequest bad = request(3, 1);
    for (uint32_t key : {0x10000000u, item_key_make(3, 200, 1), peer.key}) {
        bad.key = key;
        EXPECT_EQ(item_place(bad), ITEM_KEY_NONE) << std::hex << key;
    }
    EXPECT_EQ(item_place(request(0, 160)), ITEM_KEY_NONE);
}

// An item stuck to a turret's gun says so in its reports (update flag bit 3, status target
// kind 8): a gun-pod machine and a part of a turret gun's model; a vehicle, another part or
// an item lying loose says nothing.
TEST_F(ItemFixture, AnItemOnATurretGunIsReportedSo) {
    const int gun = 0x00605000;
    vehicle_type_edit(1).sub_model = gun;
    const uint32_t k = item_place(request(0, 1));
    ItemWork* it = item_get(k);
    ASSERT_NE(it, nullptr);
    struct Case {
        uint32_t attach;
        int part;
        bool on_gun;
    } cases[] = {
        {machine_key_make(0, 1, 1), gun | 3, true},
        {machine_key_make(0, 2, 1), gun | 3, false},     // a vehicle, not a gun pod
        {machine_key_make(0, 1, 1), 0x00607000, false},  // the turret's body
        {ITEM_KEY_NONE, gun | 3, false},                 // not stuck
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.attach << " " << c.part);
        it->attach = c.attach;
        it->attach_part = c.part;
        NetForm_ItemStatus st;
        item_fill_status_form(*it, st);
        EXPECT_EQ(st.target_kind, c.on_gun ? 8 : 0);
        links->sent.clear();
        ASSERT_TRUE(item_report_update(*it, true));
        auto ups = links->of<NetForm_UpdateItem2>();
        ASSERT_EQ(ups.size(), 1u);
        EXPECT_EQ((ups[0]->flag & 8) != 0, c.on_gun);
    }
    vehicle_types_reset();
}

TEST_F(ItemFixture, TheListIsCappedAndChainsFollowClears) {
    ItemTaskWork* w = item_task_work();
    for (int i = 0; i < ITEM_LIST_MAX; ++i) ASSERT_NE(item_create(ITEM_KEY_NONE, *w, 3, 7), nullptr);
    EXPECT_EQ(item_create(ITEM_KEY_NONE, *w, 3, 7), nullptr);
    EXPECT_EQ(item_place(request(3, 7)), ITEM_KEY_NONE);
    EXPECT_EQ(w->chains[7].count, ITEM_LIST_MAX);
    item_remove_all();
    frame();
    EXPECT_EQ(w->count, 0);
    EXPECT_EQ(w->chains[7].count, 0);
    EXPECT_EQ(w->chains[7].first, nullptr);
    // A lone item leaves its chain empty and the HUD's target list; a second clear does
    // nothing.
    ASSERT_TRUE(tgif_task_open());
    ItemWork* one = item_create(ITEM_KEY_NONE, *w, 3, 8);
    const int32_t id = int32_t(one->key);
    const auto listed = [id] {
        const TargetInfo* e = tgif_find(8, id);
        return e && (e->state & TGIF_ST_ACTIVE);
    };
    EXPECT_TRUE(listed());
    item_clear(*one);
    EXPECT_EQ(w->chains[8].count, 0);
    EXPECT_FALSE(listed());
    const size_t sent = links->sent.size();
    const int entries = tgif_count();
    item_clear(*one);
    EXPECT_EQ(links->sent.size(), sent);
    EXPECT_EQ(tgif_count(), entries);
}

TEST_F(ItemFixture, AnItemRemovedAfterItsUpdateLeavesNoStaleChainEntry) {
    static uint32_t victim = ITEM_KEY_NONE;
    const uint32_t first = item_place(request(3, 1));  // updated before the remover
    victim = first;
    const uint32_t remover = item_place(request(3, 29));
    item_get(remover)->state = 3;
    item_kind_set_hooks(11, nullptr, [](ItemWork&) { item_remove(victim); }, nullptr);
    frame();
    item_kind_set_hooks(11, nullptr, nullptr, nullptr);
    EXPECT_FALSE(item_exists(first));
    ItemTaskWork* w = item_task_work();
    EXPECT_EQ(w->chains[1].count, 0);
    EXPECT_EQ(w->chains[1].first, nullptr);
    ItemIter it;
    EXPECT_FALSE(item_iter_init(it, 1, 0));
    // Its end went out as for any other item of this cabinet's peers: no clear form (player 3).
    EXPECT_TRUE(links->of<NetForm_ClearItem>().empty());
}

TEST_F(ItemFixture, IterationVisitsEveryDefinitionOfAKindNewestFirst) {
    // Kind 1: definitions 1..3.
    const uint32_t a = item_place(request(3, 1)), b = item_place(request(3, 1)), c = item_place(request(3, 3));
    item_place(request(3, 0));  // kind 0
    ItemIter it;
    std::vector<uint32_t> seen;
    for (bool ok = item_iter_init(it, 1, 0); ok; ok = item_iter_next(it)) seen.push_back(it.key);
    EXPECT_EQ(seen, (std::vector<uint32_t>{b, a, c}));
    EXPECT_EQ(item_count_kind(1, -1), 3);
    EXPECT_EQ(item_count_def(1, 3), 2);
    EXPECT_EQ(item_count(60, -1), 2);  // arms 60 is definition 1
}

// The iteration over every kind reads only the chains that hold an item: chains at both ends
// of each word of those marks are visited in definition order, an emptied chain is passed
// over and one filled again is visited again.
TEST_F(ItemFixture, IterationOverAllKindsVisitsEveryHeldChainInDefinitionOrder) {
    ItemTaskWork* w = item_task_work();
    std::vector<ItemWork*> made;
    for (int d : {0, 63, 64, 127, 128, 159}) {
        made.push_back(item_create(ITEM_KEY_NONE, *w, 3, d));
        ASSERT_NE(made.back(), nullptr) << d;
    }
    const auto all = [] {
        std::vector<uint32_t> seen;
        ItemIter it;
        for (bool ok = item_iter_begin_all(it, 0); ok; ok = item_iter_next(it)) seen.push_back(it.key);
        return seen;
    };
    const auto keys = [&made] {
        std::vector<uint32_t> k;
        for (ItemWork* it : made) k.push_back(it->key);
        return k;
    };
    EXPECT_EQ(all(), keys());
    for (int i : {5, 2, 0}) {
        item_clear(*made[size_t(i)]);
        made.erase(made.begin() + i);
        EXPECT_EQ(all(), keys()) << i;
    }
    ItemWork* again = item_create(ITEM_KEY_NONE, *w, 3, 64);
    ASSERT_NE(again, nullptr);
    made.insert(made.begin() + 1, again);
    EXPECT_EQ(all(), keys());
    // The table's last definition held again.
    ItemWork* last = item_create(ITEM_KEY_NONE, *w, 3, 159);
    ASSERT_NE(last, nullptr);
    made.push_back(last);
    EXPECT_EQ(all(), keys());
}

TEST_F(ItemFixture, APlacementPastTheLimitRemovesTheOldest) {
    uint32_t keys[4];
    for (int i = 0; i < 4; ++i) {
        keys[i] = item_place(request(0, 0));
        frame();
        EXPECT_FALSE(item_enforce_limit(0, 0, item_def_limit(0) + 1) && i < 3);
    }
    frame();
    EXPECT_FALSE(item_exists(keys[0]));
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(item_exists(keys[i]));
}

// ---- received forms ---------------------------------------------------------------------------------------

TEST_F(ItemFixture, AFakeServersFormSequence) {
    const uint32_t key = item_key_make(3, 0, 9);  // player 3's ammunition pack
    NetForm_ItemStatus st = from<NetForm_ItemStatus>(-1, key);
    st.stat = 1;
    st.vital = 800;
    st.pos[1] = 2.0f;
    st.target = -1;
    ASSERT_TRUE(item_on_form(st));  // the status creates the item
    ItemWork* it = item_get(key);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->state, 1);
    EXPECT_EQ(it->life, 800.0f);
    EXPECT_EQ(it->owner, 3);
    EXPECT_TRUE(links->of<NetForm_SetItem>().empty());

    NetForm_ApplyItem ap = from<NetForm_ApplyItem>(2, key);
    ap.mode = 0;
    item_on_form(ap);  // player 2 set the pack off
    EXPECT_TRUE(it->flags & IF_TRIGGERED);
    EXPECT_EQ(it->aim_target, 2u);

    NetForm_DamageItem d = from<NetForm_DamageItem>(2, key);
    d.damage = 300;
    d.vital = -1.0f;  // a blow for the owner's arms: changes nothing here
    item_on_form(d);
    EXPECT_EQ(it->life, 800.0f);
    EXPECT_EQ(it->hit_timer, 0);
    d.vital = 500;
    item_on_form(d);
    EXPECT_EQ(it->life, 500.0f);
    EXPECT_EQ(it->hit_timer, 60);

    NetForm_RepairItem rp = from<NetForm_RepairItem>(2, key);
    rp.vital_param = 100;  // never lowers the life
    item_on_form(rp);
    EXPECT_EQ(it->life, 500.0f);

    // A second status for a held item changes nothing.
    st.vital = 1;
    item_on_form(st);
    EXPECT_EQ(item_get(key)->life, 500.0f);

    NetForm_ClearItem clear = from<NetForm_ClearItem>(-1, key);
    item_on_form(clear);
    frame();
    EXPECT_FALSE(item_exists(key));
    // Forms for unknown items are dropped.
    d.vital = 1;
    EXPECT_TRUE(item_on_form(d));
    EXPECT_FALSE(item_exists(key));
}

TEST_F(ItemFixture, OwnEchoesAndOwnShieldsClearsAreIgnored) {
    const uint32_t shield = item_place(request(0, 40));  // kind 13, this cabinet's robot
    ASSERT_NE(shield, ITEM_KEY_NONE);
    NetForm_ClearItem clear = from<NetForm_ClearItem>(-1, shield);
    item_on_form(clear);
    frame();
    EXPECT_TRUE(item_exists(shield));
    NetForm_UpdateItem2 echo = from<NetForm_UpdateItem2>(0, shield);
    echo.stat = 4;
    item_on_form(echo);
    EXPECT_NE(item_get(shield)->state, 4);
}

TEST_F(ItemFixture, ALateJoinerCatchesUpATenMinuteOldItemInBoundedTime) {
    int updates = 0;
    static int* counter = nullptr;
    counter = &updates;
    item_kind_set_hooks(11, nullptr, [](ItemWork&) { ++*counter; }, nullptr);
    const uint32_t key = item_key_make(3, 29, 1);  // a hover mine, state 3
    NetForm_ItemStatus st = from<NetForm_ItemStatus>(-1, key);
    st.stat = 3;
    st.vital = 250;
    st.time = uint32_t(0u - 600000u);  // ten minutes before the battle clock
    const auto t0 = std::chrono::steady_clock::now();
    item_on_form(st);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ItemWork* it = item_get(key);
    ASSERT_NE(it, nullptr);
    EXPECT_LE(updates, ITEM_CATCHUP_MAX);
    EXPECT_GE(it->age, 36000.0f - 1.0f);  // the rest only ages it
    EXPECT_EQ(it->life, 250.0f);
    EXPECT_LT(secs, 2.0);
    item_kind_set_hooks(11, nullptr, nullptr, nullptr);
    // States 0 and 2 catch up a second at most.
    updates = 0;
    st.id = item_key_make(3, 30, 2);
    st.stat = 2;
    item_on_form(st);
    ASSERT_NE(item_get(st.id), nullptr);
    EXPECT_LE(item_get(st.id)->age, 61.0f);
    // A status whose time is not earlier than the clock keeps the placement's life.
    st.id = item_key_make(3, 31, 3);
    st.stat = 3;
    st.time = 0;
    item_on_form(st);
    EXPECT_EQ(item_get(st.id)->life, 10000.0f);
}

TEST_F(ItemFixture, AnOldTimedItemEndsWhileCatchingUp) {
    // A sticky grenade (life of parameter 2 seconds, 0 here: no life time) and a sensor
    // (60 s when parameter 3 is 0) ten minutes old: the sensor is over by the time it joins.
    const uint32_t key = item_key_make(3, 17, 4);
    NetForm_ItemStatus st = from<NetForm_ItemStatus>(-1, key);
    st.stat = 3;
    st.vital = 1;
    st.time = uint32_t(0u - 600000u);
    item_on_form(st);
    frame();
    EXPECT_FALSE(item_exists(key));
}

// ---- damage ---------------------------------------------------------------------------------------------

TEST_F(ItemFixture, DamageRefusalsByTable) {
    const uint32_t foe = item_place(request(3, 1));   // team 1's mine
    const uint32_t mine = item_place(request(0, 1));  // this cabinet's, team 0
    const uint32_t gone = item_place(request(3, 2));
    item_remove(gone);
    frame();
    struct Row {
        const char* what;
        int attacker;
        uint32_t key;
        float amount;
        bool self_blocked;
        bool accepted;
    };
    const Row rows[] = {
        {"unknown key", 0, item_key_make(5, 1, 999), 10, false, false},
        {"ended item", 0, gone, 10, false, false},
        {"own team", 2, mine, 10, false, false},
        {"owner, self-blocked", 0, mine, 10, true, false},
        {"zero", 0, foe, 0, false, false},
        {"negative", 0, foe, -5, false, false},
        {"not a number", 0, foe, std::nanf(""), false, false},
        {"other team", 0, foe, 10, false, true},
        {"other team, owner's side", 3, mine, 10, false, true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(item_damage(r.attacker, r.key, r.amount, r.self_blocked, ITEM_KEY_NONE, false), r.accepted) << r.what;
}

TEST_F(ItemFixture, SplashThenDirectHitMakeOneReport) {
    const uint32_t foe = item_place(request(3, 1));
    ASSERT_TRUE(item_damage(0, foe, 30, false, ITEM_KEY_NONE, true));
    frame(5);
    EXPECT_TRUE(links->of<NetForm_DamageItem>().empty());
    ASSERT_TRUE(item_damage(0, foe, 20, false, ITEM_KEY_NONE, false));
    frame();
    auto reports = links->of<NetForm_DamageItem>();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]->damage, 50.0f);
    EXPECT_EQ(links->sent.back().player, 0);  // on the attacker's account
    frame(20);
    EXPECT_EQ(links->of<NetForm_DamageItem>().size(), 1u);
    // The local life changes only by the relay.
    EXPECT_EQ(item_get(foe)->life, 10000.0f);
}

TEST_F(ItemFixture, ABrokenReportedLifeEndsTheItemExceptTheLargeBarrier) {
    const uint32_t foe = item_place(request(3, 1));
    const uint32_t barrier = item_place(request(3, 116));
    for (uint32_t k : {foe, barrier}) {
        NetForm_DamageItem d = from<NetForm_DamageItem>(2, k);
        d.vital = 0;
        d.damage = 1;
        item_on_form(d);
    }
    frame();
    EXPECT_FALSE(item_exists(foe));
    ASSERT_TRUE(item_exists(barrier));
    EXPECT_TRUE(item_get(barrier)->flags & IF_BROKEN_BARRIER);
}

// ---- triggers and touches ----------------------------------------------------------------------------------

TEST_F(ItemFixture, TriggersByKind) {
    // The remote explosive's arms reach 12 and weigh 30: its blast is a real wave.
    ArmsTableImage img;
    img.records.assign(ARMS_COUNT, arms_record_blank());
    img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
    ArmsRecord& blast = img.records[size_t(item_def_get(4)->arms_id)];
    blast.flags = ARMS_FLAG_IN_USE;
    blast.range = 12.0f;
    blast.attr_weight[1] = 30;
    arms_table_install(img);
    // A remote explosive still in flight does nothing; landed, it blasts and reports once.
    const uint32_t c4 = item_place(request(0, 4));
    EXPECT_FALSE(item_trigger(0, ITEM_KEY_NONE, c4));
    item_get(c4)->state = 1;
    EXPECT_TRUE(item_trigger(0, ITEM_KEY_NONE, c4));
    EXPECT_EQ(shockwave_count(), 1);  // its blast
    auto acts = links->of<NetForm_ActivateItem>();
    ASSERT_EQ(acts.size(), 1u);
    EXPECT_EQ(acts[0]->is_expend, 1);
    frame();
    EXPECT_FALSE(item_exists(c4));
    EXPECT_TRUE(links->of<NetForm_ClearItem>().empty());  // a triggered item sends no clear
    // A bounding mine springs without ending; a directional mine needs a target.
    const uint32_t bound = item_place(request(3, 7));
    EXPECT_TRUE(item_trigger(2, ITEM_KEY_NONE, bound));
    EXPECT_EQ(item_get(bound)->state, 2);
    const uint32_t dir = item_place(request(3, 57));
    EXPECT_FALSE(item_trigger(2, ITEM_KEY_NONE, dir));
    EXPECT_EQ(item_get(dir)->state, 2);
}

TEST_F(ItemFixture, ATouchedItemCannotBePickedUntilTheCooldownEnds) {
    const uint32_t pack = item_place(request(3, 0, {0, 0, 0}, {0, 1, 0}));
    ItemWork* it = item_get(pack);
    it->state = 2;
    it->age = 100;
    const uint32_t kind0 = 1u;
    EXPECT_EQ(item_pick_near({0, 0, 0}, 1.0f, kind0, 0, 2), pack);
    EXPECT_TRUE(item_touch(2, pack, ITEM_KEY_NONE, 1));
    EXPECT_EQ(links->of<NetForm_TouchItem>().size(), 1u);
    EXPECT_EQ(item_pick_near({0, 0, 0}, 1.0f, kind0, 0, 2), ITEM_KEY_NONE);
    EXPECT_EQ(item_pick_near({0, 0, 0}, 1.0f, kind0, 0, 4), pack);  // another player still can
    // An enemy toucher is refused during the cooldown.
    EXPECT_FALSE(item_touch(-40, pack, ITEM_KEY_NONE, 1));
    frame(61);
    EXPECT_EQ(item_pick_near({0, 0, 0}, 1.0f, kind0, 0, 2), pack);
}


// ---- area damage of other families, bullet hits, the large barrier's cores ----------------------

// Armed markers of the other team (any team with friendly fire off excluded only for our own)
// that reach the item across the ground deal splash per second; a boss's lethal area takes
// the whole life when the boss is of kind 3 or below. The boss's damage comes with its
// handle, which names no team here: only a rule with friendly fire lets it through.
TEST_F(ItemFixture, MarkerAndBossAreasDamageOwnItems) {
    marker_task_open();
    const uint32_t marker = uint32_t(marker_set(1, {100, 0, 100}, {0, 0, 0}, 1000, 1000, 0, 0));
    MarkerRef m = nullptr;
    ASSERT_TRUE(marker_find(m, marker));
    const float reach = m->param->armed_radius + 1.0f;  // across the ground
    struct Row {
        const char* what;
        int team;
        float x;       // the marker's distance across the ground, beyond its reach
        float height;  // its height difference (ignored)
        int boss_kind; // -1 no boss
        float expect;  // the reported damage, 0 none, -1 some
    } rows[] = {
        {"enemy marker in reach", 1, -0.5f, 30.0f, -1, -1},
        {"own team's marker", 0, -0.5f, 0.0f, -1, 0},
        {"no team", -1, -0.5f, 0.0f, -1, 0},
        {"out of reach", 1, 0.2f, 0.0f, -1, 0},
        {"boss area", -1, 100.0f, 0.0f, 4, -1},
        {"boss core area", -1, 100.0f, 0.0f, 3, 10000},
        {"boss area of no team, friendly fire off", -1, 100.0f, 0.0f, 2, 0},
    };
    for (const Row& r : rows) {
        const uint32_t key = item_place(request(0, 1));
        ASSERT_NE(key, ITEM_KEY_NONE);
        const Vec3 at = item_get(key)->pos;
        ASSERT_TRUE(marker_find(m, marker));
        m->state = m->prev_state = m->sent_state = 9;
        m->timer = 0;
        m->team = r.team;
        m->deployer = 3;
        m->pos = {at.x + reach + r.x, at.y + r.height, at.z};
        const bool ff = r.boss_kind >= 0 && r.expect != 0;
        battle_setup().rule.flags = ff ? (battle_setup().rule.flags | 1u) : (battle_setup().rule.flags & ~1u);
        if (r.boss_kind >= 0) {
            ene_boss_create_and_setup(BossSetup{});
            ASSERT_NE(ene_boss(), nullptr);
            ene_boss()->boss_kind = r.boss_kind;
            auto area = std::make_unique<BossArea>();
            area->kind = 2;  // a sphere round its matrix's origin
            area->flags = BOSS_AF_LETHAL;
            area->end = 0x7FFFFFFFu;  // lethal for the whole test
            mat_identity(area->matrix);
            area->matrix.m[3] = at.x, area->matrix.m[7] = at.y, area->matrix.m[11] = at.z;
            ene_boss_components()->areas.areas.push_back(std::move(area));
        }
        const size_t before = links->of<NetForm_DamageItem>().size();
        frame(20);
        auto reports = links->of<NetForm_DamageItem>();
        if (r.expect == 0) {
            EXPECT_EQ(reports.size(), before) << r.what;
        } else {
            ASSERT_GT(reports.size(), before) << r.what;
            if (r.expect > 0) {
                EXPECT_FLOAT_EQ(reports[before]->damage, r.expect) << r.what;
            } else {
                EXPECT_GT(reports[before]->damage, 0.0f) << r.what;
            }
        }
        item_remove(key);
        if (r.boss_kind >= 0) ene_boss_task_exit();
        battle_setup().rule.flags &= ~1u;
        m->state = 1;
        frame();
    }
}

// Bullet hits reach only the shields (kind 13 but the large barrier) and flare shells (kind
// 19), and only through a registered handler.
TEST_F(ItemFixture, BulletHitsGoToTheKindsHandler) {
    static int g_hits = 0;
    g_hits = 0;
    int flare = -1;
    for (int i = 0; i < ITEM_DEF_COUNT && flare < 0; ++i)
        if (item_def_get(i) && item_def_get(i)->kind == 19) flare = i;
    ASSERT_GE(flare, 0);
    const uint32_t shield = item_place(request(0, 40));
    const uint32_t barrier = item_place(request(0, 116));
    const uint32_t shell = item_place(request(0, flare));
    const uint32_t mine = item_place(request(0, 1));
    EXPECT_TRUE(item_on_bullet_hit(nullptr, shield));  // the shield's own handler: a hit without a bullet is nothing
    for (int k : {13, 19, 1}) item_kind_set_bullet_hook(k, [](ItemWork&, const void*) { ++g_hits; });
    EXPECT_TRUE(item_on_bullet_hit(nullptr, shield));
    EXPECT_FALSE(item_on_bullet_hit(nullptr, barrier));
    EXPECT_TRUE(item_on_bullet_hit(nullptr, shell));
    EXPECT_FALSE(item_on_bullet_hit(nullptr, mine));
    EXPECT_FALSE(item_on_bullet_hit(nullptr, ITEM_KEY_NONE));
    EXPECT_EQ(g_hits, 2);
    for (int k : {13, 19, 1}) item_kind_set_bullet_hook(k, nullptr);
    // Without an arms unit there is no gun to fire.
    ItemRefPair ref;
    ASSERT_TRUE(item_find(mine, &ref));
    EXPECT_FALSE(item_fire_gun(ref, ITEM_KEY_NONE));
    EXPECT_FALSE(item_get(mine)->flags & IF_FIRED);
}

// The segment's first point inside a sphere, by table.
TEST(ItemGeometry, SegmentSphereFirstPoint) {
    struct Row {
        Vec3 a, b;
        bool hit;
        float z;
    } rows[] = {
        {{0, 0, -20}, {0, 0, 20}, true, -10.0f},   // through the middle: the near side
        {{0, 0, -5}, {0, 0, 20}, true, -5.0f},     // starts inside
        {{0, 0, -20}, {0, 0, -11}, false, 0},      // stops short
        {{0, 11, -20}, {0, 11, 20}, false, 0},     // passes above
        {{0, 0, -20}, {0, 0, -20}, false, 0},      // a point outside
        {{0, 0, 20}, {0, 0, 30}, false, 0},        // leaving it behind
    };
    for (const Row& r : rows) {
        Vec3 p{};
        EXPECT_EQ(item_segment_sphere(r.a, r.b, {0, 0, 0}, 10.0f, p), r.hit) << r.a.z << ".." << r.b.z;
        if (r.hit) {
            EXPECT_NEAR(p.z, r.z, 1e-4f);
        }
    }
    ItemHit h;
    EXPECT_FALSE(item_core_hit({0, 0, -20}, {0, 0, 20}, h));  // no control points: no cores
}


// Turrets and repair devices without a gun node or target still end: each activates, takes a
// life limit when its parameters give none, and is gone within it with no held sound left.
TEST_F(ItemFixture, EveryTurretAndRepairDeviceEndsWithinItsLife) {
    std::vector<int> defs;
    for (int i = 0; i < ITEM_DEF_COUNT; ++i)
        if (const ItemDef* d = item_def_get(i); d && (d->kind == 4 || d->kind == 15)) defs.push_back(i);
    ASSERT_FALSE(defs.empty());
    for (int def : defs) {
        const uint32_t key = item_place(request(0, def, {0, 1, 0}, {0, 0, 1}, 0));
        ASSERT_NE(key, ITEM_KEY_NONE) << def;
        ItemWork* it = item_get(key);
        it->state = 2;  // set down
        frame(3);
        it = item_get(key);
        ASSERT_NE(it, nullptr) << def;
        EXPECT_EQ(it->phase, 2) << def;
        ASSERT_GT(it->life_frames, 0) << def;
        const int limit = it->life_frames + 10;
        int n = 0;
        while (item_get(key) && n < limit) {
            frame();
            ++n;
            if (ItemWork* x = item_get(key)) {
                ASSERT_TRUE(std::isfinite(x->pos.x) && std::isfinite(x->dir.x) && std::isfinite(x->dir.y)) << def;
            }
        }
        EXPECT_EQ(item_get(key), nullptr) << "definition " << def << " still there after " << n << " frames";
    }
}

// The repair device keeps its owner's own weapon of its arms id triggered while it works,
// only on the owner's cabinet and only while that weapon is the owner's current one.
TEST_F(ItemFixture, TheRepairDeviceKeepsItsOwnersWeaponTriggered) {
    struct {
        ArmsUnit unit;
    } p;
    for (int i : {0, 3}) players.records[size_t(i)].arms_unit = &p.unit;
    int def = -1;
    for (int i = 0; i < ITEM_DEF_COUNT && def < 0; ++i)
        if (const ItemDef* d = item_def_get(i); d && d->kind == 15) def = i;
    ASSERT_GE(def, 0);
    p.unit.current = &p.unit.slots[0];
    struct Case {
        const char* what;
        int owner;
        bool same_arms;
        bool want;
    } cases[] = {{"owner here, its weapon", 0, true, true},
                 {"owner here, another weapon", 0, false, false},
                 {"owner elsewhere", 3, true, false}};
    for (const Case& c : cases) {
        const uint32_t key = item_place(request(c.owner, def, {0, 1, 0}, {0, 0, 1}, 0));
        ASSERT_NE(key, ITEM_KEY_NONE) << c.what;
        item_get(key)->state = 2;
        frame(2);  // phases 0 and 1
        p.unit.slots[0].arms_id = c.same_arms ? item_def_get(def)->arms_id : 1011;
        p.unit.flags = 0;
        frame();
        EXPECT_EQ((p.unit.flags & aflag::HELD) != 0, c.want) << c.what;
        item_remove(key);
        frame();
    }
    for (int i : {0, 3}) players.records[size_t(i)].arms_unit = nullptr;
}

// The support bomber and the recon plane run their phases to the end; the bomber drops
// bombs per second x whole run seconds, one per interval after the first.
TEST_F(ItemFixture, SupportAircraftRunToTheirEnd) {
    std::vector<int> defs;
    for (int i = 0; i < ITEM_DEF_COUNT; ++i)
        if (const ItemDef* d = item_def_get(i); d && (d->kind == 25 || d->kind == 26)) defs.push_back(i);
    ASSERT_FALSE(defs.empty());
    for (int def : defs) {
        const uint32_t key = item_place(request(0, def, {0, 1, 0}, {0, 0, 1}, 0));
        ASSERT_NE(key, ITEM_KEY_NONE) << def;
        ItemWork* it = item_get(key);
        it->state = 2;
        const float* p = item_arms_params(*it);
        auto par = [&](int n, float dflt) { return p && std::fabs(p[n]) >= 0.00001f ? p[n] : dflt; };
        int max_phase = 0, n = 0;
        float bombs = 0;
        std::vector<int> drop_frames;
        while ((it = item_get(key)) && n < 40000) {
            const float before = it->kind_data[11];
            frame();
            ++n;
            if ((it = item_get(key))) {
                max_phase = std::max(max_phase, it->phase);
                if (it->kind_data[11] > before) drop_frames.push_back(n);
                bombs = it->kind_data[11];
                ASSERT_TRUE(std::isfinite(it->kind_data[0]) && std::isfinite(it->aim.x) && std::isfinite(it->timer)) << def;
            }
        }
        EXPECT_EQ(item_get(key), nullptr) << "definition " << def << " still there after " << n;
        EXPECT_GE(max_phase, 5) << def;
        if (item_def_get(def)->kind == 25) {
            const float speed = par(1, 50.0f), bps = par(2, 4.0f);
            // The first bomb falls as the run starts, even on a run of no whole second.
            const float want = std::max(1.0f, bps * float(int(std::trunc(p ? p[0] : 0.0f) / speed)));
            EXPECT_EQ(bombs, want) << def;
            const float interval = bps - 1.0f < 1.0f ? 60.0f * 0.33f : 60.0f / (bps - 1.0f);
            for (size_t k = 2; k < drop_frames.size(); ++k)
                EXPECT_NEAR(float(drop_frames[k] - drop_frames[k - 1]), interval, 1.01f) << def;
        }
    }
}

// Sensing fields by kind: spheres for sonars and sensors, columns for drones, the swept
// plane of the large recon plane (only what it crosses between two path points counts).
TEST_F(ItemFixture, SensingFieldsByKind) {
    auto first_of = [](int kind) {
        for (int i = 0; i < ITEM_DEF_COUNT; ++i)
            if (const ItemDef* d = item_def_get(i); d && d->kind == kind && !(kind == 7 && d->arms_id >= 588 && d->arms_id <= 590))
                return i;
        return -1;
    };
    // Offsets from the item: `at_range` along the axis scaled by the range, plus `extra`.
    struct Case {
        int kind;
        Vec3 at_range, extra;
        bool want;
    } cases[] = {
        {32, {0, 1, 0}, {0, -1, 0}, true},  {32, {0, 1, 0}, {0, 1, 0}, false},  // a sphere: height counts
        {7, {0, 1, 0}, {0, -1, 0}, true},   {7, {0, 1, 0}, {0, 1, 0}, false},
        {9, {1, 0, 0}, {-1, 1000, 0}, true}, {9, {1, 0, 0}, {1, 0, 0}, false},  // a column: height ignored
        {5, {0, 0, 0}, {1, 0, 0}, false},                                       // no sensing field
    };
    for (const Case& c : cases) {
        const int def = first_of(c.kind);
        ASSERT_GE(def, 0) << c.kind;
        ItemWork it;
        it.def = item_def_get(def);
        it.kind = c.kind;
        it.pos = {5, 2, 5};
        const float r = item_sense_range(it);
        const Vec3 p = vec3_add(vec3_add(it.pos, vec3_scale(c.at_range, r)), c.extra);
        EXPECT_EQ(item_in_sense_range(p, it, nullptr), c.want) << "kind " << c.kind << " range " << r;
    }
    // The recon plane's plane moved from z = 0 to z = 10 (normal +z): a point at z = 5
    // crossed, one at z = 15 not yet; the range counts across, around the path point.
    const int plane = first_of(26);
    ASSERT_GE(plane, 0);
    ItemWork it;
    it.def = item_def_get(plane);
    it.kind = 26;
    const float r = item_sense_range(it);
    it.kind_data[0] = 0, it.kind_data[1] = 500, it.kind_data[2] = 10;  // path point now
    it.kind_data[3] = 0, it.kind_data[4] = 500, it.kind_data[5] = 0;   // before
    it.kind_data[6] = 0, it.kind_data[7] = 0, it.kind_data[8] = 1;     // direction
    EXPECT_TRUE(item_in_sense_range({r - 1, 0, 5}, it, nullptr));
    EXPECT_FALSE(item_in_sense_range({r + 1, 0, 5}, it, nullptr));
    EXPECT_FALSE(item_in_sense_range({0, 0, 15}, it, nullptr));
    const Vec3 nan{NAN, 0, 0};
    EXPECT_FALSE(item_in_sense_range(nan, it, nullptr));
    Vec3 cross{};
    EXPECT_TRUE(item_plane_cross({0, 0, 1}, {0, 0, 1}, {3, 4, 5}, &cross, {0, 0, 10}, {0, 0, 0}, {3, 4, 5}));
    EXPECT_FLOAT_EQ(cross.z, 10.0f);
}

// A peer's report of a kind-12 item names its target and attachment by handle: handles of
// no object kind items aim at are dropped (none).
TEST_F(ItemFixture, ReceivedTargetsAreChecked) {
    int def = -1;
    for (int i = 0; i < ITEM_DEF_COUNT && def < 0; ++i)
        if (const ItemDef* d = item_def_get(i); d && d->kind == 12) def = i;
    ASSERT_GE(def, 0);
    const uint32_t key = item_key_make(3, def, 5);
    NetForm_ItemStatus st = from<NetForm_ItemStatus>(-1, key);
    st.stat = 1;
    st.target = -1;
    ASSERT_TRUE(item_on_form(st));
    ItemWork* it = item_get(key);
    ASSERT_NE(it, nullptr);
    struct Case {
        uint32_t target, attach;
        uint32_t want_target, want_attach;
    } cases[] = {
        {1u, ITEM_KEY_NONE, 1u, ITEM_KEY_NONE},                 // player 1
        {30u, ITEM_KEY_NONE, ITEM_KEY_NONE, ITEM_KEY_NONE},     // no such player
        {0x70000123u, 0xD0000001u, ITEM_KEY_NONE, ITEM_KEY_NONE},  // kinds no item aims at
        {0xB0000002u, ITEM_KEY_NONE, 0xB0000002u, ITEM_KEY_NONE},  // an enemy
    };
    for (const Case& c : cases) {
        NetForm_UpdateItem2 u = from<NetForm_UpdateItem2>(3, key);
        u.stat = 3;
        u.target = int32_t(c.target);
        u.cparam[0] = bytes::f32_from_bits(c.attach);
        item_on_form(u);
        it = item_get(key);
        ASSERT_NE(it, nullptr);
        EXPECT_EQ(it->aim_target, c.want_target) << std::hex << c.target;
        EXPECT_EQ(it->attach, c.want_attach) << std::hex << c.attach;
    }
}

}  // namespace

// One sensor scan: robots of the other team in the field are spotted on every scan but
// reported (score, cue) only when newly found; hidden, undetectable, same-team and far
// robots are not; an enemy item in the field is marked; a marker-free, enemy-free stage
// leaves the rest alone.
TEST_F(ItemFixture, ASensorScanSpotsEveryScanAndReportsOnce) {
    int def = -1;
    for (int i = 0; i < ITEM_DEF_COUNT && def < 0; ++i)
        if (const ItemDef* d = item_def_get(i); d && d->kind == 32) def = i;
    ASSERT_GE(def, 0);
    const uint32_t key = item_place(request(0, def, {0, 1, 0}, {0, 0, 1}, 0));
    ASSERT_NE(key, ITEM_KEY_NONE);
    ItemWork* it = item_get(key);
    const float r = item_sense_range(*it);
    ASSERT_GT(r, 2.0f);
    struct Case {
        int player;
        Vec3 pos;
        uint32_t flags2;
        bool found;
    } cases[] = {
        {1, {0, 1, r - 1}, pflag2::IN_HITS, true},        // other team, in range
        {3, {0, 1, 1}, pflag2::IN_HITS | 0x2, false},     // hidden
        {5, {1, 1, 0}, 0, false},                         // not detectable
        {2, {0, 1, 1}, pflag2::IN_HITS, false},           // own team
        {7, {0, 1, r + 1}, pflag2::IN_HITS, false},       // out of range
    };
    for (const Case& c : cases) {
        PlayerWork& w = players.records[size_t(c.player)];
        w.pos = w.prev_pos = c.pos;
        w.flags2 = c.flags2;
    }
    TestScores scores;
    const auto found = [] { return TestScores::of(0).detections + TestScores::of(0).pending_detections; };
    ItemPlaceRequest enemy_item = request(3, def, {0, 1, 2}, {0, 0, 1}, 0);
    const uint32_t other = item_place(enemy_item);
    ASSERT_NE(other, ITEM_KEY_NONE);
    it = item_get(key);
    for (int scan = 0; scan < 2; ++scan) EXPECT_EQ(item_sense(*it), 1) << scan;
    for (const Case& c : cases) {
        const PlayerWork& w = players.records[size_t(c.player)];
        const bool marked = std::any_of(std::begin(w.detect_timer), std::end(w.detect_timer), [](int t) { return t > 0; });
        EXPECT_EQ(marked, c.found) << c.player;  // the robot's detection timers raised
    }
    EXPECT_EQ(found(), 1);  // the owner's record counts the one robot found
    EXPECT_EQ(cue_count(65900), 1);
    EXPECT_EQ(it->detected_mask, 1u << 1);
    EXPECT_GT(item_get(other)->mark_time, 0.0f);
    // The robot leaves the field: found no more, and found anew (reported again) on return.
    players.records[1].pos = players.records[1].prev_pos = {0, 1, r + 5};
    EXPECT_EQ(item_sense(*it), 0);
    EXPECT_EQ(it->detected_mask, 0u);
    players.records[1].pos = players.records[1].prev_pos = {0, 1, 1};
    EXPECT_EQ(item_sense(*it), 1);
    EXPECT_EQ(found(), 2);
}

// The boomerang without a launcher to come back to flies its full way out and back and
// ends; held once in the air it waits; it ends at once when its owner leaves play.
TEST_F(ItemFixture, ABoomerangEndsWithoutALauncherOrAnOwnerInPlay) {
    int def = -1;
    for (int i = 0; i < ITEM_DEF_COUNT && def < 0; ++i)
        if (const ItemDef* d = item_def_get(i); d && d->kind == 20) def = i;
    ASSERT_GE(def, 0);
    players.records[0].flags2 |= pflag2::IN_HITS;
    auto secs = [](const float* p, int n) { return p && std::fabs(p[n]) >= 0.00001f ? std::fmin(std::fmax(p[n], 0.0f), 600.0f) : 10.0f; };
    const uint32_t key = item_place(request(0, def, {0, 1, 0}, {0, 0, 1}, 0.5f));
    ASSERT_NE(key, ITEM_KEY_NONE);
    ItemWork* it = item_get(key);
    const float* p = item_arms_params(*it);
    const int limit = int(60.0f * (secs(p, 1) + secs(p, 3))) + 10;
    frame(2);
    ASSERT_NE(item_get(key), nullptr);
    EXPECT_TRUE(boomerang_hold(key));
    EXPECT_FALSE(boomerang_hold(key));  // once per flight
    int n = 0;
    while (item_get(key) && n < limit + int(60.0f * (p ? std::fmin(std::fmax(p[0], 0.0f), 600.0f) : 0.0f))) {
        frame();
        ++n;
        if (const ItemWork* x = item_get(key)) {
            ASSERT_TRUE(std::isfinite(x->pos.x) && std::isfinite(x->pos.z)) << n;
        }
    }
    EXPECT_EQ(item_get(key), nullptr) << "still there after " << n;
    EXPECT_EQ(cue_count(65557), 1);
    // The owner leaves play: the next one ends at once.
    const uint32_t next = item_place(request(0, def, {0, 1, 0}, {0, 0, 1}, 0.5f));
    ASSERT_NE(next, ITEM_KEY_NONE);
    frame(2);
    ASSERT_NE(item_get(next), nullptr);
    players.records[0].flags2 &= ~pflag2::IN_HITS;
    frame(2);
    EXPECT_EQ(item_get(next), nullptr);
}

TEST_F(ItemFixture, ShockWavesOfAnyPlayerReachAnItem) {
    shockwave_task_open();
    shockwave_init();
    int def = -1;
    for (int i = 0; i < ITEM_DEF_COUNT && def < 0; ++i)
        if (item_def_get(i)->kind == 1) def = i;
    ASSERT_GE(def, 0);
    const uint32_t key = item_place(request(0, def, {0, 1, 0}));
    ItemWork* it = item_get(key);
    ASSERT_NE(it, nullptr);
    it->life = it->life_max = 100;
    // A wave of a player of the other team (player 3), fired on another cabinet.
    const int32_t attack[10] = {3, 7, 1011, 0, 0, 0, 0, 0, 0, 0};
    const float at[3] = {0, 1, 0.5f};
    ASSERT_NE(shockwave_spawn(at, attack, 4.0f, 100, 2, 1.0f, 0.0f), nullptr);
    for (int i = 0; i < 10; ++i) shockwave_update(1.0f);
    EXPECT_TRUE(item_blast_damage(*it));
    // Strength 0.875 at the item of the wave's power 100 (not of its strength scale 1).
    EXPECT_GT(it->damage_direct, 50.0f);
    EXPECT_FALSE(item_blast_damage(*it));  // a wave strikes an item once
}

#include "hud/msg_comm.h"
#include "hud/msg_texts.h"

namespace {

// A sensor broken by this cabinet's player posts radio message 18 for the shooter; one
// broken by another cabinet's player posts nothing here (that cabinet posts it).
TEST_F(ItemFixture, ABrokenSensorPostsItsRadioMessageForTheShooterHere) {
    msg_texts_load();  // the shooter's record speaks with the first chat voice
    int sensor = -1;
    for (int i = 0; i < ITEM_DEF_COUNT && sensor < 0; ++i)
        if (const ItemDef* d = item_def_get(i); d && d->kind == 7) sensor = i;
    ASSERT_GE(sensor, 0);
    for (int shooter : {2, 0}) {
        SCOPED_TRACE(shooter);
        comm_reset_last_message();
        const uint32_t key = item_place(request(3, sensor));
        ASSERT_NE(key, ITEM_KEY_NONE);
        NetForm_DamageItem d = from<NetForm_DamageItem>(shooter, key);
        d.vital = 0;
        d.damage = 1;
        item_on_form(d);
        EXPECT_EQ(comm_last_message_id() != -1, shooter == 0);
    }
    comm_reset_last_message();
}

}  // namespace
