// The game-sequence screens' test set-up: a task system with the touch and popup tasks,
// the card task against the emulated reader and a title server that takes time, the wipe task, and the sound
// layer read back (cues, voices).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/heap.h"
#include "base/task.h"
#include "card/card_services.h"
#include "card/card_imports.h"
#include "card/cardbuild.h"
#include "card/cardsession.h"
#include "card/savesync.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "modes/gamemode.h"
#include "hud/overlay_env.h"
#include "hud/popup.h"
#include "render/render_core.h"
#include "hud/wipe.h"
#include "screens/screens_wipe.h"
#include "support/scoped_imports.h"
#include "support/screen_probe.h"
#include "support/test_card.h"
#include "screens/movie_probe.h"
#include "ui2d/touch.h"

constexpr uint32_t kFlowCardPlay = 0x1000000;

// The title server as the save upload reaches it: it answers after `upload_frames` polls,
// with success or failure.
struct SeqServer {
    int upload_frames = 0;
    bool upload_ok = true;
    int sends = 0;
    int polls = 0;
    static inline SeqServer* current = nullptr;
    void install(CardImports& t) {
        current = this;
        t.send_save = [](const uint8_t*, size_t, uint32_t, uint32_t) {
            ++current->sends;
            current->polls = 0;
            return true;
        };
        t.send_unlock = [](const uint8_t*, size_t, uint32_t) { return true; };
        t.poll = [] {
            if (++current->polls < current->upload_frames) return -128;
            return current->upload_ok ? 0 : -1;
        };
    }
};

class GameSeqTest : public ::testing::Test {
protected:
    TestCard card;
    ScopedImports<CardImports> card_server{card_imports()};
    SeqServer server;
    ScreenProbe sound;
    ScreenTouch press;

    void SetUp() override {
        frame_step_scale = 1;
        frame_speed_factor = 1;
        task_system_init();
        touch_region_task_open();
        game_flow_reset();
        card.card_present = false;
        save_sync_reset();   // no record of an earlier test pending
        card_session_reset();
        card.run_with_tasks();   // the card task runs every frame, as in the program
        server = SeqServer{};
        server.install(*card_server);
        hud_set_cue_sink([](int32_t, uint32_t) {});
        popup_task_open();
        screens_wipe_open();
    }
    void TearDown() override {
        close_all_tasks();
        popup_task_close();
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

