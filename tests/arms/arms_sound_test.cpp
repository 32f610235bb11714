// Arms sounds: the charge-hum, empty-click and per-level fire-sound tables, a continuous
// weapon's held fire sound ending ten frames after its last shot, the hum switching with
// one click on a level change, and the muted cut-scene.
#include <gtest/gtest.h>

#include "arms/arms_sound.h"
#include "arms_fixture.h"
#include "core/core_imports.h"
#include "sound/snd_state.h"
#include "sound/sound_fixture.h"
#include "support/scoped_imports.h"

namespace {

class ArmsSound : public ArmsFixture {
protected:
    void SetUp() override {
        ArmsFixture::SetUp();
        snd_setup_core(true);
        std::vector<CueData> se;
        for (uint16_t i = 0; i < 200; ++i) se.push_back(flat_cue(i, 1000, 480000));
        kit_sheet_set(1, std::move(se));
    }
    void TearDown() override {
        if (unit) arms_unit_destroy(&unit);
        snd_teardown_core();
        for (int s = 0; s < KIT_SHEET_SLOTS; ++s) kit_sheet_clear(s);
        ArmsFixture::TearDown();
    }
};

TEST(ArmsSoundTables, ChargeEmptyAndLevelFireCues) {
    ArmsRecord hum36 = weapon(0, 10, 1, 1, 0, 36), hum40 = weapon(0, 10, 1, 1, 0, 40),
               hum13 = weapon(0, 10, 1, 1, 0, 13), other = weapon(0, 10, 1, 1, 0, 99),
               quiet = weapon(0, 10, 1, 1, 0, 99), empty5 = weapon(0, 10, 1, 1, 0, 5),
               empty9 = weapon(0, 10, 1, 1, 0, 9);
    quiet.params[2] = 3.f;
    install_table({{100, hum36}, {673, hum36}, {200, hum40}, {550, hum13}, {300, other}, {301, quiet},
                   {400, empty5}, {401, empty9}, {741, empty5}});
    struct Case {
        int level, id;
        int32_t cue;
    } cases[] = {{1, 100, 0},     {2, 673, 67115}, {3, 673, 67116}, {2, 200, 66045}, {3, 200, 66046},
                 {1, 550, 66751}, {2, 300, 66106}, {2, 301, 0}};
    for (const Case& k : cases) EXPECT_EQ(arms_charge_sound_id(k.level, k.id), k.cue) << k.id << "@" << k.level;
    EXPECT_EQ(arms_empty_sound_id(400), 65804);
    EXPECT_EQ(arms_empty_sound_id(401), -1);
    EXPECT_EQ(arms_empty_sound_id(741), -1);  // group 5, but never a click
    EXPECT_EQ(arms_level_fire_sound(151, 2), 66100);
    EXPECT_EQ(arms_level_fire_sound(151, 0), -1);
    EXPECT_EQ(arms_level_fire_sound(202, 1), 66198);
    EXPECT_EQ(arms_level_fire_sound(999, 2), -1);
    EXPECT_EQ(arms_level_fire_sound(151, 5), -1);
    arms_table_clear();
}

TEST_F(ArmsSound, ContinuousFireSoundEndsOnTheEleventhQuietFrame) {
    ArmsRecord gun = weapon(0, 100, 1, 1, 0, 1);
    gun.fire_sound = 0x10005;
    gun.fire_sound_held = 1;
    install_table({{10, gun}});
    ArmsUnit& u = make_unit({10});
    const int before = snd_nodes_in_use();
    for (int i = 0; i < 5; ++i) {
        arms_play_fire_sound(u, 10, nullptr);
        arms_unit_charge_sounds(u);
    }
    ASSERT_NE(u.loop_sound, nullptr);
    EXPECT_EQ(snd_nodes_in_use(), before + 1);  // one held sound for every shot
    int quiet = 0;
    while (u.loop_sound && quiet < 20) {
        arms_unit_charge_sounds(u);
        ++quiet;
    }
    EXPECT_EQ(quiet, 10);  // the eleventh frame counted from the last shot's
    EXPECT_EQ(u.loop_cue, -1);
}

// While a cut-scene plays in the battle no one-shot arms sound starts (with or without a
// position) and a held one starts silent; once it ends they play again.
TEST_F(ArmsSound, MutedCutSceneStartsNoArmsSound) {
    const Vec3 at{1, 2, 3};
    const int before = snd_nodes_in_use();
    ScopedImports<CoreImports> core(core_imports());
    core->cutscene_playing = [] { return true; };
    play_arms_sound(0x10005, &at, false, 1.0f);
    play_arms_sound(0x10006, nullptr, false, 1.0f);
    EXPECT_EQ(snd_nodes_in_use(), before);
    SoundRequest* held = play_arms_sound(0x10007, &at, true, 1.0f);
    ASSERT_NE(held, nullptr);
    snd_flush_requests();
    ASSERT_NE(held->player, nullptr);
    EXPECT_EQ(held->player->volume, 0.0f);
    snd_handle_release(&held);

    core->cutscene_playing = [] { return false; };
    const int quiet = snd_nodes_in_use();
    play_arms_sound(0x10006, nullptr, false, 1.0f);
    EXPECT_EQ(snd_nodes_in_use(), quiet + 1);
    held = play_arms_sound(0x10007, &at, true, 1.0f);
    ASSERT_NE(held, nullptr);
    snd_flush_requests();
    ASSERT_NE(held->player, nullptr);
    EXPECT_GT(held->player->volume, 0.0f);
    snd_handle_release(&held);
}

}  // namespace
