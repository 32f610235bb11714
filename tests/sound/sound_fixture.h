// Shared set-up of the sound tests: the cue layer without an output, cue sheets
// made in memory, and the mix read back as the capture of the four channels.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "sound/kit.h"
#include "sound/snd_state.h"
#include "sound/sound.h"

// A cue holding one constant value, so the mixed level is exact.
inline CueData flat_cue(uint16_t index, int16_t value, int frames = 4800) {
    CueData c;
    c.index = index;
    c.channels = 1;
    c.rate = 48000;
    c.pcm.assign(size_t(frames), value);
    return c;
}

// The four channels' first frame after mixing `frames` frames.
inline std::array<float, 4> mix_first(int frames = 64) {
    std::vector<float> buf(size_t(frames) * 4, 0.f);
    kit_mix(buf.data(), frames);
    return {buf[0], buf[1], buf[2], buf[3]};
}

class CueFixture : public ::testing::Test {
protected:
    void SetUp() override {
        snd_setup_core(true);
        // Sheet 1 holds cues 0..199 at half scale; sheet 0 one cue.
        std::vector<CueData> se;
        for (uint16_t i = 0; i < 200; ++i) se.push_back(flat_cue(i, 16384));
        kit_sheet_set(1, std::move(se));
        std::vector<CueData> auth;
        auth.push_back(flat_cue(0, 16384));
        kit_sheet_set(0, std::move(auth));
    }
    void TearDown() override {
        snd_teardown_core();
        for (int s = 0; s < KIT_SHEET_SLOTS; ++s) kit_sheet_clear(s);
    }
    static int players_in_use() {
        int n = 0;
        for (const CuePlayer& p : snd_state().players) n += p.in_use;
        return n;
    }
};
