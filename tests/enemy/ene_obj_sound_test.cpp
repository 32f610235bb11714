// The enemy objects' held sounds: the state's cue, the hopper in the air and turning, and the
// beam's, each started, kept while asked for and released when not; none left behind by the
// removal.
#include <gtest/gtest.h>

#include <vector>

#include "enemy/object/ene_obj.h"
#include "sound/kit.h"
#include "sound/snd_state.h"
#include "sound/sound.h"

namespace {

class EneObjSounds : public ::testing::Test {
protected:
    void SetUp() override {
        snd_setup_core(true);
        // Sheet 1 holds the cues 65536.. the objects use (indexes up to 1300).
        std::vector<CueData> se;
        for (uint16_t i = 0; i < 1300; ++i) {
            CueData c;
            c.index = i;
            c.channels = 1;
            c.rate = 48000;
            c.pcm.assign(480, 1000);
            se.push_back(std::move(c));
        }
        kit_sheet_set(1, std::move(se));
        base = snd_nodes_in_use();
        mat_identity(o.matrix);
        o.kind = ENE_OBJ_HOPPER;
        o.state = 1;
    }
    void TearDown() override {
        for (SoundRequest*& h : o.sounds) ene_sound_release(h);
        snd_teardown_core();
        for (int s = 0; s < KIT_SHEET_SLOTS; ++s) kit_sheet_clear(s);
    }
    EneObj o;
    int32_t base = 0;
};

TEST_F(EneObjSounds, HeldWhileAskedForAndReleasedAfter) {
    struct Row {
        int cue, hop_state;
        bool turned, beam;
        bool state, air, turn;
        const char* what;
    };
    const Row rows[] = {
        {66756, 0, false, false, true, false, false, "the state's cue"},
        {-1, 3, false, false, false, true, false, "in the air"},
        {-1, 0, true, false, false, false, true, "turning"},
        {-1, 0, false, false, false, false, false, "nothing asked: all released"},
    };
    for (const Row& r : rows) {
        o.state_cue = r.cue;
        o.state_row = 1;
        o.hop.hop_state = r.hop_state;
        o.body_turned = r.turned;
        ene_obj_update_sounds(o);
        EXPECT_EQ(o.sounds[ENE_OBJ_SOUND_STATE] != nullptr, r.state) << r.what;
        EXPECT_EQ(o.sounds[ENE_OBJ_SOUND_AIR] != nullptr, r.air) << r.what;
        EXPECT_EQ(o.sounds[ENE_OBJ_SOUND_TURN] != nullptr, r.turn) << r.what;
        EXPECT_EQ(o.state_cue, -1) << "asked for one frame";
    }
    snd_flush_requests();
    EXPECT_EQ(snd_nodes_in_use(), base) << "released requests are freed";
    // Kept while asked for: the same request, moved.
    o.hop.hop_state = 3;
    ene_obj_update_sounds(o);
    SoundRequest* air = o.sounds[ENE_OBJ_SOUND_AIR];
    ASSERT_NE(air, nullptr);
    o.matrix.m[3] = 10;
    ene_obj_update_sounds(o);
    EXPECT_EQ(o.sounds[ENE_OBJ_SOUND_AIR], air);
    // The beam's end sound lives while the beam flag is on.
    Vec3 end{0, 35, 0};
    ene_obj_hold_sound(o.sounds[ENE_OBJ_SOUND_BEAM], 66758, end, 150, 10, 1.0f);
    o.flags |= ENE_OBJ_BEAM;
    ene_obj_update_sounds(o);
    EXPECT_NE(o.sounds[ENE_OBJ_SOUND_BEAM], nullptr);
    o.flags &= ~ENE_OBJ_BEAM;
    ene_obj_update_sounds(o);
    EXPECT_EQ(o.sounds[ENE_OBJ_SOUND_BEAM], nullptr);
    // The removal lets go of every held sound.
    ene_obj_release(o);
    for (SoundRequest* h : o.sounds) EXPECT_EQ(h, nullptr);
    snd_flush_requests();
    EXPECT_EQ(snd_nodes_in_use(), base);
}

}  // namespace
