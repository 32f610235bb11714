// The sound layer for one test: cue sheet 1 filled with silent cues (the field's cues are
// in it) and the core set up; the requests the code made are read back from the layer.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "sound/kit.h"
#include "sound/snd_state.h"
#include "sound/sound.h"

class TestCues {
public:
    TestCues() {
        std::vector<CueData> se;
        for (uint16_t i = 0; i < 2048; ++i) {
            CueData c;
            c.index = i;
            c.channels = 1;
            c.rate = 48000;
            c.pcm.assign(480, 0);
            se.push_back(std::move(c));
        }
        kit_sheet_set(1, std::move(se));
        snd_setup_core(true);
    }
    ~TestCues() {
        snd_teardown_core();
        kit_sheet_clear(1);
    }
    TestCues(const TestCues&) = delete;
    TestCues& operator=(const TestCues&) = delete;

    // Live requests of a cue: held ones (loops) or one-shots.
    static int requests(int cue, bool held) {
        int n = 0;
        for (const SoundRequest& r : snd_state().nodes) n += r.active && r.cue == cue && (r.holders > 0) == held;
        return n;
    }
};
