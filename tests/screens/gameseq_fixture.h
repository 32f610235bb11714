// The game-sequence screens' test set-up: a task system with the touch and popup tasks,
// card services with a reader and a save writer that take time, the wipe task, and the sound
// layer read back (cues, voices).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/heap.h"
#include "base/task.h"
#include "card/card_services.h"
#include "card/cardbuild.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/gamemode.h"
#include "fake_card_services.h"
#include "hud/overlay_env.h"
#include "hud/popup.h"
#include "render/render_core.h"
#include "hud/wipe.h"
#include "screens/screens_wipe.h"
#include "support/screen_probe.h"
#include "screens/movie_probe.h"
#include "ui2d/touch.h"

constexpr uint32_t kFlowCardPlay = 0x1000000;

// The card side as the three screens see it: the reader's busy time after a write, the
// card's record, the save writer's idle time and its success byte.
class SeqCard : public FakeCardServices {
public:
    bool blank = true;              // the inserted card holds no record of this game
    int busy_frames = 0;            // the reader works this many polls after a write
    int upload_frames = 0;          // the save writer sends this many polls
    bool upload_ok = true;
    bool upload_starts = true;
    int new_records = 0;
    std::vector<bool> bit14;
    SaveUploadState up;

    uint32_t card_task_flags() override { return card_present ? cardflag::ACCEPTED_ANY : 0; }
    bool card_is_busy(Slot) override { return busy_frames > 0; }
    bool card_is_processing(Slot) override {
        if (busy_frames > 0) {
            --busy_frames;
            return true;
        }
        return false;
    }
    bool card_is_blank(Slot s) override { return card_present && resolve_card_slot(s) == 0 && blank; }
    uint32_t card_get_block_status(int) override { return card_present ? 0x41u : 0x80000000u; }
    bool card_make_new_record() override {
        ++new_records;
        return true;
    }
    bool card_request_write(Slot s, CardWriteDoneFn cb, bool keep, void* user) override {
        busy_frames = 30;
        return FakeCardServices::card_request_write(s, cb, keep, user);
    }
    bool card_slot_set_bit14(Slot, bool on) override {
        bit14.push_back(on);
        return true;
    }
    bool save_slot_upload_start() override {
        calls.push_back("save_slot_upload_start");
        if (!upload_starts) return false;
        up.state = upload_frames > 0 ? 2 : 1;
        up.result = upload_frames > 0 ? 0 : (upload_ok ? 1 : 0);
        return true;
    }
    const SaveUploadState& save_upload_state() override {
        if (up.state == 2 && --upload_frames <= 0) {
            up.state = 1;
            up.result = upload_ok ? 1 : 0;
        }
        return up;
    }
    int count(const char* call) const { return int(std::count(calls.begin(), calls.end(), std::string(call))); }
};

class GameSeqTest : public ::testing::Test {
protected:
    SeqCard card;
    ScreenProbe sound;
    ScreenTouch press;

    void SetUp() override {
        frame_step_scale = 1;
        frame_speed_factor = 1;
        task_system_init();
        touch_region_task_open();
        game_flow_reset();
        install_card_services(&card);
        hud_set_cue_sink([](int32_t, uint32_t) {});
        popup_task_open();
        screens_wipe_open();
    }
    void TearDown() override {
        close_all_tasks();
        popup_task_close();
        install_card_services(nullptr);
        game_flow_reset();
    }
    void requested(int mode) { game_flow().mode = game_flow().next_mode = mode; }
    void frame() {
        run_tasks();
        sound.take();
        note_preview_mode();
    }
    // The render state's menu-preview mode as the frames left it: its colour value while on,
    // 0 off, one entry per change.
    std::vector<float> preview_modes;
    void note_preview_mode() {
        const float now = game_display.preview_mode ? game_display.preview_colour[0] : 0.0f;
        if (preview_modes.empty() ? now != 0.0f : preview_modes.back() != now) preview_modes.push_back(now);
    }
    static bool alive(const char* tag) {
        TaskInfo* t = find_task_by_uid(int32_t(make_tag(tag[0], tag[1], tag[2], tag[3])));
        return t && t->tid == TASK_TID_TAGGED && (t->flags & (TASK_ACTIVE | TASK_INIT_PENDING));
    }
    // Frames until the task of tag is gone (or limit frames); the count run.
    int run_until_closed(const char* tag, int limit) {
        for (int i = 0; i < limit; ++i) {
            frame();
            if (!alive(tag)) return i + 1;
        }
        return -1;
    }
    int count_cue(int32_t c) { return sound.count(c); }
    int count_voice(int32_t v) {
        const std::vector<int32_t>& vs = sound.voices();
        return int(std::count(vs.begin(), vs.end(), v));
    }
    // Answers the open notice as a timed-out one would be once it closes.
    void answer_notice(PopupWindow* n) {
        ASSERT_NE(n, nullptr);
        n->result = 0;
        n->state = 4;
    }
};

