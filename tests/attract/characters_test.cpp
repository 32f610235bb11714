// Robot characters and boss models: the robot model a character gets, its effects, the
// matrix and flags its update hands the model, the actions that reach the body effect and
// the boss effect, and the release at the scene end.
#include <gtest/gtest.h>

#include "customize/robot_assembly.h"
#include "customize/cstm_rom.h"
#include "model/robparts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "arms/armstable.h"
#include "attract/as_work.h"
#include "attract/autoscene.h"
#include "hud/feed_art.h"
#include "render/spr.h"
#include "effect/efc_boss.h"
#include "effect/efc_callbacks.h"
#include "effect/efc_damage.h"
#include "effect/efc_rob.h"
#include "customize/cstm_entry.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "customize/custom_loader.h"
#include "enemy/ene_data.h"
#include "enemy/ene_slots.h"
#include "model/emblem.h"
#include "model/motctl.h"
#include "model/props.h"
#include "model/robact.h"
#include "model/robbody.h"
#include "model/robdata_write.h"
#include "model/robmodel.h"
#include "model/scnobj.h"
#include "support/test_players.h"
#include "player/player.h"
#include "scene_fixture.h"

namespace {

struct Damage {
    float level;
    uint32_t flags;
    int count;
    bool operator==(const Damage& o) const { return level == o.level && flags == o.flags && count == o.count; }
};

int32_t code(const char* c) {
    int32_t v;
    std::memcpy(&v, c, 4);
    return v;
}

class Characters : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        motion_bodies_init();
    }
    void TearDown() override {
        SceneTest::TearDown();
        for (int i = 0; i < ROB_MODEL_POOL; ++i) rob_model_destroy(rob_model_at(i));
        motion_bodies_free_all();
    }
    // The request bits a character's body effect was given since the last look. No effect
    // update runs here (it would consume them), so they are taken here.
    uint32_t take_body_bits(int run) {
        EfcRob* r = live_effect<EfcRob>(w()->runs[size_t(run)].chara->body_effect);
        if (!r) return 0;
        const uint32_t bits = r->req_a;
        r->req_a = r->req_b = 0;
        return bits;
    }
    // An item table in which the item of weapon slot `slot` of the ace's starting set is an
    // arms item of `arms` (the only item: every other slot shows no arms).
    static void ace_arms(int slot, int arms) {
        CustomData cd{};
        cstm_starting_custom_data(CSTM_ACE_OWNER, &cd);
        CustomTableImage t;
        CustomItem it;
        it.id = cd_arms(cd, 0, slot);
        it.kind_word = CSTM_KIND_ARMS;
        it.kind_value = uint32_t(arms);
        t.items.push_back(it);
        ASSERT_TRUE(cstm_table_install(t));
    }
    static AsItem chara(const char* role, std::vector<AsEvent> events = {}) {
        AsItem c;
        c.kind = AS_ITEM_CHARA;
        c.chara.role = role;
        AsClip k;
        k.t[0] = 4.0f;
        k.t[1] = 1.0f;
        c.chara.clips = {k};
        c.has_events = !events.empty();
        c.events = std::move(events);
        return c;
    }
};

TEST_F(Characters, CharacterGetsItsModelEffectsAndIsReleased) {
    AsScene s = as_scene(20);
    // Without the robot parts data every robot's body reads as "RBA" (kind 2): an ace of body
    // "RBA" takes part, one of body "RBB" is left out.
    s.items.push_back(chara("ACE1_RBA", {as_event(2, 15, 3, {code("BST1")}), as_event(2, 15, 0, {code("LND1")})}));
    s.items.push_back(chara("ACE1_RBB"));
    write(1, s);
    autoscene_start(1);
    update();

    RobModel* m = autoscene_get_chara_model(0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m, w()->runs[0].chara->model);
    EXPECT_EQ(m->kind, 2);
    EXPECT_EQ(m->flags & (RM_REQ_MODE | RM_FIXED_HANDS | RM_CULL | RM_OWN_ROBOT), RM_REQ_MODE | RM_FIXED_HANDS);
    // An ace carries the enemy mark: the red side's core colour, its strength as the scale.
    EXPECT_EQ(std::vector<float>(m->colour, m->colour + 4), (std::vector<float>{3.0f, 0.2f, 0.2f, 2.0f}));
    // The body effect: a robot effect of the scene's spawn group on this model, showing its weapons.
    const EfcRob* body = live_effect<EfcRob>(w()->runs[0].chara->body_effect);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->model_ref, efc_rob_model_ref(m));
    EXPECT_EQ(body->args.spawn_group, 3);
    EXPECT_EQ(body->args.show_weapon, 1);
    const EffectRef damage = w()->runs[0].chara->damage_effect;
    EXPECT_NE(live_effect<EfcDamage>(damage), nullptr);
    // The excluded character builds nothing and answers no model.
    EXPECT_EQ(autoscene_get_chara_model(1), nullptr);
    EXPECT_EQ(w()->runs[1].chara->model, nullptr);
    EXPECT_EQ(autoscene_get_chara_model(7), nullptr);

    // The update hands the model its matrix, alpha and the update and draw requests.
    EXPECT_EQ(m->flags & (RM_REQ_UPDATE | RM_REQ_DRAWN), RM_REQ_UPDATE | RM_REQ_DRAWN);
    EXPECT_FLOAT_EQ(m->alpha, 1.0f);
    const Mat4& cm = w()->runs[0].chara->matrix;
    EXPECT_EQ(std::memcmp(m->root_matrix.m, cm.m, sizeof cm.m), 0);
    Mat4 actor;
    ASSERT_TRUE(autoscene_get_actor_matrix(0, &actor));  // what the damage effect follows
    EXPECT_EQ(std::memcmp(actor.m, cm.m, sizeof cm.m), 0);
    EXPECT_FALSE(autoscene_get_actor_matrix(1, &actor));

    // Every update an ace asks its body effect for 0x140; the actions of frame 2 add theirs:
    // "BST1" of an ace while it runs, "LND1" once.
    take_body_bits(0);
    std::vector<uint32_t> bits;
    for (int i = 0; i < 3; ++i) {
        update();
        bits.push_back(take_body_bits(0));
    }
    for (uint32_t b : bits) EXPECT_EQ(b & 0x140u, 0x140u);
    const uint32_t boost = 0x80u | 0x1000000u | 0x200u;
    EXPECT_GE(std::count_if(bits.begin(), bits.end(), [&](uint32_t b) { return (b & boost) == boost; }), 2);
    EXPECT_EQ(std::count_if(bits.begin(), bits.end(), [](uint32_t b) { return (b & 0x20u) != 0; }), 1);

    const int index = m->index;
    update(30);
    EXPECT_TRUE(autoscene_is_finished() || !autoscene_is_playing());
    EXPECT_EQ(w()->runs[0].chara, nullptr);  // released with its effects
    EXPECT_EQ(live_effect<EfcDamage>(damage), nullptr);
    EXPECT_EQ(rob_model_at(index), nullptr);
}

// The display, effect and damage-effect actions: what each run leaves on the robot model and
// asks of the damage effect, and the last run's own values.
TEST_F(Characters, ActionsReachTheModelAndTheDamageEffect) {
    AsScene s = as_scene(20);
    s.items.push_back(chara("ACE1_RBA", {as_event(2, 15, 3, {code("OPT1")}), as_event(2, 15, 1, {code("DWN0")}),
                                         as_event(2, 15, 2, {code("IFF0")}), as_event(6, 15, 1, {code("IFF2")}),
                                         as_event(9, 15, 0, {code("BRK0")})}));
    write(1, s);
    autoscene_start(1);
    update();
    RobModel* m = autoscene_get_chara_model(0);
    ASSERT_NE(m, nullptr);
    EfcDamage* d = live_effect<EfcDamage>(w()->runs[0].chara->damage_effect);
    ASSERT_NE(d, nullptr);
    // The damage effect's inputs; its own update would consume the one-frame bits, which no
    // update here runs, so they are taken here.
    auto take = [d] {
        const Damage x{d->in.life, d->in.events, d->in.state};
        d->in.events = 0;
        return x;
    };
    // The spawn marks the damage effect's actor present (state 1) and changes nothing else.
    EXPECT_EQ(take(), (Damage{1.0f, 0u, 1}));
    EXPECT_EQ(m->display_mode, 0);
    std::vector<Damage> seen;  // the inputs after each later frame
    auto step = [&](int n) {
        for (int i = 0; i < n; ++i) {
            update();
            seen.push_back(take());
        }
    };
    step(2);  // frame 2: "OPT1" starts (display mode 8, level from 0.5), "IFF0" starts
    EXPECT_EQ(m->display_mode, 8);
    EXPECT_GE(m->display_level, 0.5f);
    EXPECT_LT(m->display_level, 0.8f);
    EXPECT_EQ(m->effect_mode, 0.0f);
    EXPECT_GT(m->effect_level, 0.0f);  // "IFF0": 0.5 falling to 0 over its 3 frames
    EXPECT_LT(m->effect_level, 0.5f);
    step(4);  // "OPT1" has had its last run: level 1.0
    EXPECT_FLOAT_EQ(m->display_level, 1.0f);
    step(3);  // frames 6..8: "IFF2" runs (mode 0, level 0) and ends with mode 2
    EXPECT_EQ(m->effect_mode, 2.0f);
    EXPECT_EQ(m->effect_level, 0.0f);
    step(2);
    // "DWN0": level 0 with flag 0x10 while it runs, level 1.0 on its last run; "BRK0" (frame
    // 9) sets 0x400 and clears the state word, and marks the model.
    const auto first_down = std::find_if(seen.begin(), seen.end(), [](const Damage& x) { return x.flags & 0x10u; });
    ASSERT_NE(first_down, seen.end());
    const auto last_down = std::find(first_down, seen.end(), Damage{1.0f, 0u, 1});
    ASSERT_NE(last_down, seen.end());
    EXPECT_GE(last_down - first_down, 1);
    for (auto it = first_down; it != last_down; ++it) EXPECT_EQ(*it, (Damage{0.0f, 0x10u, 1}));
    const auto broken = std::find(last_down, seen.end(), Damage{1.0f, 0x400u, 0});
    EXPECT_NE(broken, seen.end());
    for (auto it = seen.begin(); it != broken; ++it) EXPECT_EQ(it->count, 1);  // no other call clears it
    EXPECT_TRUE(m->flags & 0x200000u);
}

// A player's robot holds a reference on the player's pool emblem while the scene plays and
// gives it back at the end; an ace takes none.
TEST_F(Characters, PlayerRobotWearsThePlayersEmblem) {
    TestPlayers players;
    for (PlayerWork& p : players.records) {
        p.flags |= pflag::ENTERED;
        p.state = 5;
    }
    set_local_player(2);
    emblem_pool_init();
    const int player = 2;
    EmblemInst* e = emblem_create(player);
    ASSERT_NE(e, nullptr);
    AsScene s = as_scene(20);
    s.items.push_back(chara("FRD1_RBA"));
    s.items.push_back(chara("ACE1_RBA"));
    write(1, s);
    autoscene_start(1);
    update();
    ASSERT_NE(w()->runs[0].chara, nullptr);
    EXPECT_EQ(w()->runs[0].chara->player, player);
    EXPECT_EQ(w()->runs[0].chara->emblem, e);
    EXPECT_EQ(w()->runs[1].chara->emblem, nullptr);
    EXPECT_EQ(e->refs, 2);
    update(30);
    EXPECT_EQ(e->refs, 1);
    emblem_pool_construct();
}

// An ace wears the class emblem the enemy data names for the ace slot of the battle's enemy
// mode once that slot is ready, and gives it back at the end; before, it wears none.
TEST_F(Characters, AceWearsTheEnemyDataEmblem) {
    EneData d;
    d.stages = {EneStageRow{}};
    d.stages[0].stage = 1;
    ene_data_install(&d);
    ene_data_set_context_override(true, 1, 0);
    emblem_pool_init();
    for (const bool ready : {true, false}) {
        ene_slots_release();
        if (ready) {
            ene_slots_reset();
            for (int pass = 0; pass < 2; ++pass)  // set up, then loaded
                for (int slot = 0; slot < ENE_SLOT_COUNT; ++slot) ene_slot_step(slot);
            ASSERT_EQ(ene_ace_emblem_key(), 20);
        }
        AsScene s = as_scene(20);
        s.items.push_back(chara("ACE1_RBA"));
        write(1, s);
        autoscene_start(1);
        update();
        ASSERT_NE(w()->runs[0].chara, nullptr);
        EmblemInst* e = w()->runs[0].chara->emblem;
        if (!ready) {
            EXPECT_EQ(e, nullptr);
            continue;
        }
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->key, 20);
        const int refs = e->refs;
        update(30);
        EXPECT_EQ(e->refs, refs - 1);  // given back at the scene end
    }
    ene_slots_release();
    ene_data_unload();
    ene_data_set_context_override(false, 0, 0);
    emblem_pool_construct();
}

// "BND0" on a bit weapon (378): the first run takes every bit out of the pack, the last puts
// them all back.
TEST_F(Characters, BitWeaponOpensAndCloses) {
    OsoWriteNode root;
    root.name = "PIECE";
    for (const char* name : {"BIT_DUMMY01", "BIT_DUMMY02", "CTR"}) {
        OsoWriteNode n;
        n.name = name;
        root.children.push_back(n);
    }
    OsoWriteDesc d;
    d.name = "PROPS_BITS";
    d.entries.push_back(OsoWriteEntry{0, {root}, {"catch0", "setup0"}});
    const std::vector<uint8_t> img = oso_file_write({d});
    ASSERT_TRUE(oso_install_file(4, img.data(), img.size()));
    oso_pool_init();
    ASSERT_TRUE(rob_act_pool_init());
    constexpr OsoObjectId kBits = 4u << 20;
    const OsoObjectId ids[6] = {kBits, 0, kBits, 0, 0, 0}, none[6] = {};
    rob_props_set_objects(270, ids);
    // Arms 378's first block names props row 270, the bits' part model.
    ArmsTableImage arms;
    arms.records.assign(ARMS_COUNT, arms_record_blank());
    arms.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
    std::snprintf(arms.records[378].block_a, sizeof arms.records[378].block_a, "%s", rob_props_row(270)->name);
    arms_table_install(arms);
    ace_arms(1, 378);  // the ace's second weapon: the bit weapon
    AsScene s = as_scene(20);
    s.items.push_back(chara("ACE1_RBA", {as_event(2, 15, 2, {code("BND0")})}));
    write(1, s);
    autoscene_start(1);
    update();
    const uint32_t bits = w()->runs[0].chara->equip_part[1];
    ASSERT_NE(bits, 0u);
    EXPECT_EQ(rob_act_bits_free_count(bits), 2);
    update(2);  // frame 2: the first run
    EXPECT_EQ(rob_act_bits_free_count(bits), 0);
    update(4);  // the last run
    EXPECT_EQ(rob_act_bits_free_count(bits), 2);
    update(30);
    rob_props_set_objects(270, none);
    rob_act_pool_free();
    oso_pool_exit();
    cstm_table_release();
}

// The customisation's models load at once at the set-up and are freed at the end, once each.
TEST_F(Characters, CustomisationLoadsAtOnceAndIsFreedOnce) {
    CstmDemoRom rom(root);  // the demo robots' object sets in this test's root
    ASSERT_NO_FATAL_FAILURE(rom.open());
    const std::vector<uint8_t> parts = robot_assembly_demo_parts_file();
    ASSERT_TRUE(rob_parts_data_load_from(parts.data(), parts.size(), nullptr, nullptr));
    const int robot_set = objset_find_set("robot_demo");
    ASSERT_GE(robot_set, 0);
    ASSERT_TRUE(cstm_table_install(cstm_table_demo()));
    AsScene s = as_scene(20);
    s.items.push_back(chara("ACE1_RBA"));
    write(1, s);
    autoscene_start(1);
    update();
    EXPECT_EQ(w()->runs[0].chara->loader.state, 3);  // done within the set-up
    EXPECT_GT(objset_references(robot_set), 0);
    EXPECT_TRUE(objset_flags(robot_set) & OBJSET_COMPLETE) << "loaded at once, no background step";
    update(30);
    EXPECT_EQ(CstmDemoRom::sets_held(), 0) << "every reference given back at the end";
    cstm_table_release();
    rob_parts_data_free();
    CstmDemoRom::close();
}

// A motion event starts the model's motion at the event's frame with its last frame and rate;
// under a slowed game the rate is divided by the game-speed value.
TEST_F(Characters, MotionEventSetsFrameLastFrameAndRate) {
    float two = 2.0f;
    int32_t two_bits;
    std::memcpy(&two_bits, &two, 4);
    AsScene s = as_scene(20);
    s.items.push_back(chara("ACE1_RBA", {as_event(2, 1, 0, {3, 10, 40, 0, two_bits})}));
    write(1, s);
    autoscene_start(1);
    update(4);
    const AsCharaRec& c = *w()->runs[0].chara;
    ASSERT_NE(c.model, nullptr);
    EXPECT_EQ(c.motion, 3);
    EXPECT_FLOAT_EQ(c.motion_rate, 0.5f);
    EXPECT_FLOAT_EQ(c.motion_last, 39.0f);
    const MotionBody* b = rob_body_get(c.model->body);
    ASSERT_NE(b, nullptr);
    for (int32_t layer : {b->lower, b->upper}) {
        const MotionControl* mc = motctl_get(layer);
        ASSERT_NE(mc, nullptr);
        EXPECT_FLOAT_EQ(mc->speed, 0.5f);
        EXPECT_FLOAT_EQ(mc->play_end_request, 39.0f);
        EXPECT_FLOAT_EQ(mc->jump_request, c.motion_frame);
    }
    w()->game_speed_value = 0.25f;
    update();
    EXPECT_FLOAT_EQ(motctl_get(b->lower)->speed, 2.0f);
}

TEST(NameLabels, PlaceIconsByTable) {
    struct Case {
        int32_t place;
        bool enemy;
        uint32_t sprite;
    } cases[] = {{-3, false, 133621}, {0, true, 133621}, {2, false, 133623}, {3, false, 133610}, {8, false, 133615},
                 {3, true, 133639},   {8, true, 133644}, {9, false, 133609}, {11, true, 133638}, {12, false, 0}};
    for (const Case& c : cases) EXPECT_EQ(autoscene_place_icon(c.place, c.enemy), c.sprite) << c.place << " " << c.enemy;
    // Every place of either team has its picture in the demo art (the own team's 4th..10th had
    // none: a lost Aether battle's scene drew nothing beside the pilot placed 5th).
    SprWriteBank bank;
    feed_art_add_row_icons(bank, nullptr);
    for (int place = 0; place < 12; ++place)
        for (bool enemy : {false, true}) {
            const size_t at = size_t(spr_id_index(autoscene_place_icon(place, enemy)));
            ASSERT_LT(at, bank.sprites.size()) << place << " " << enemy;
            EXPECT_GT(bank.sprites[at].width, 0) << "place " << place << (enemy ? ", other team" : ", own team");
        }
}

TEST_F(Characters, BossModelDrivesItsBossEffect) {
    AsScene s = as_scene(30);
    AsItem b;
    b.kind = AS_ITEM_MODEL;
    b.name = "as_enemy_boss_02";
    b.has_name = true;
    b.model.node_count = 1;
    b.model.nodes.resize(1);
    b.model.nodes[0].t[1] = 5.0f;
    b.model.nodes[0].r[1] = 0.5f;
    b.has_events = true;
    // "CRG0" (38) for 3 frames from frame 2, "OPT1" (20) fading from frame 2 over 4 frames.
    b.events = {as_event(2, 15, 2, {code("CRG0")}), as_event(2, 15, 3, {code("OPT1")})};
    s.items.push_back(b);
    write(1, s);
    autoscene_start(1);
    update();
    // The boss effect of boss 1, made for the cut-scene, follows the root node.
    const EffectRef ref = w()->runs[0].model->boss;
    auto boss = [ref] { return live_effect<EfcEneBoss>(ref); };
    ASSERT_NE(boss(), nullptr);
    EXPECT_EQ(boss()->args.boss_type, 1);
    EXPECT_EQ(boss()->args.cutscene, 1);
    EXPECT_FLOAT_EQ(boss()->pos.y, 5.0f);
    EXPECT_FLOAT_EQ(boss()->angles.y, 0.5f);
    EXPECT_FLOAT_EQ(boss()->fade_level, 1.0f);
    EXPECT_EQ(boss()->phase, 1);

    // Frames 2..5: the actions run from frame 2, their state goes out one update later. No
    // effect update runs here (it would consume the one-frame bits), so they are taken here.
    auto take_bits = [&] {
        const uint32_t b = boss()->bits;
        boss()->bits = 0;
        return b;
    };
    take_bits();
    bool charged = false, faded = false;
    for (int i = 0; i < 4; ++i) {
        update();
        ASSERT_NE(boss(), nullptr);
        if (boss()->phase == 3 && (take_bits() & 0x2u)) charged = true;
        if (boss()->fade_level < 1.0f) faded = true;
    }
    EXPECT_TRUE(charged);
    EXPECT_TRUE(faded);
    update(4);  // both actions have had their last run
    take_bits();
    update();
    EXPECT_EQ(boss()->phase, 1);
    EXPECT_EQ(take_bits() & 0x2u, 0u);  // one-frame flags go once
    EXPECT_FLOAT_EQ(boss()->fade_level, 1.0f);
    update(30);
    for (const AsRun& r : w()->runs) EXPECT_EQ(r.model, nullptr);  // the boss model released with its effect
}

}  // namespace
