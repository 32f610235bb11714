// A results task without art: the screens' sounds and the network answered by the fixture,
// the player data a fake that counts its stores, the clock a variable; the delayed sounds,
// the wipe, the movie and the banks are the real modules (no files: nothing loads).
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "base/heap.h"
#include "base/task.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "modes/gamemode.h"
#include "core/gamerule.h"
#include "support/test_card.h"
#include "fakes/default_gen_param.h"
#include "hud/battle_hud.h"
#include "result/result_imports.h"
#include "score/material_lottery.h"
#include "result/results/rslt_rank.h"
#include "support/test_players.h"
#include "result/results/rslt_task.h"
#include "score/score.h"
#include "score/score_record.h"
#include "score/score_tables.h"
#include "support/screen_probe.h"
#include "sound/snd_state.h"
#include "sound/sound.h"
#include "ui2d/touch.h"

class CountingCard : public TestCard {
public:
    // The player's customise set and item block as the card module holds them.
    CustomData& custom = pd.custom;
    CustomItemWork& items = pd.items;
};

class ResultsFixture : public ::testing::Test {
protected:
    TestPlayers players;  // record 0 is this cabinet's pilot
    CountingCard card;
    GameResultSummary outcome{};
    ScreenProbe sound;  // the cues, voices and music the pages asked of the sound layer
    int leaves = 0;
    int64_t deadline = 0;
    static inline ResultsFixture* self = nullptr;  // the imports' answers read the running test's values
    uint32_t now = 100000;

    void SetUp() override {
        load_default_gen_param();
        frame_step_scale = 1;
        task_system_init();
        touch_region_task_open();
        game_flow_reset();
        GameFlowState& g = game_flow();
        g.play_type = 1;
        g.mode = g.next_mode = RESULT;
        g.notice_kind = 5;
        g.game_result = &outcome;
        outcome.winner = 255;
        battle_setup().rule.battle_kind = 0;
        battle_setup().rule.flags = 0;
        card.loaded = true;
        card.mark();
        // The pages' cues are requested of the sound layer, which the pages stop by id.
        snd_setup_core(false);
        self = this;
        ResultImports& imp = result_imports();
        imp.leave_lobby = [] { ++self->leaves; };
        imp.next_battle_deadline = [] { return self->deadline; };
        imp.sync_time = [] { return self->now; };
        set_local_player(0);
        set_side(0);
        set_winner(-1);
        battle_setup().rule.rated_results = 1;
        battle_setup().active = 1;  // the results follow a started battle
        rslt_rank_reset_battle_guard();
        if (ScoreRecord* r = score_record(-2)) {
            std::memset(r->result, 0, sizeof r->result);
            r->mission_done = 0;
        }
    }
    // This cabinet's player's side on its record, the battle's winner on the HUD (-1 unknown).
    void set_side(int side) { players.records[0].team = side; }
    static void set_winner(int side) {
        BattleHudWork& h = battle_hud_work();
        h.winner_team = side;
        if (side >= 0) h.flags |= HUD_BATTLE_OVER;
        else h.flags &= ~uint32_t(HUD_BATTLE_OVER);
    }
    void TearDown() override {
        set_winner(-1);
        close_all_tasks();
        run_tasks();
        cardimpl::mission_table_install(nullptr);
        snd_teardown_core();
        result_imports() = result_imports_defaults();
        game_flow().game_result = nullptr;
        game_flow_reset();
        battle_setup().active = 0;
    }
    static void put32(uint8_t* p, int o, int32_t v) {
        for (int i = 0; i < 4; ++i) p[o + i] = uint8_t(uint32_t(v) >> (8 * i));
    }
    static int32_t get32(const uint8_t* p, int o) {
        return int32_t(uint32_t(p[o]) | uint32_t(p[o + 1]) << 8 | uint32_t(p[o + 2]) << 16 | uint32_t(p[o + 3]) << 24);
    }
    PlayerStats& stats() { return pdata_current().stats; }
    // The sound layer's delayed cues (cue, frames) in the order they were scheduled.
    static std::vector<std::pair<int, int>> delayed() {
        std::vector<std::pair<int, int>> out;
        const SoundState& s = snd_state();
        for (const DelayedCue& d : s.delayed)
            if (d.cue != -1) out.emplace_back(d.cue, d.frames);
        return out;
    }
    static void clear_delayed() {
        for (const auto& d : delayed()) snd_stop_by_key(d.first);
    }
    // A cue requested of the sound layer and not stopped since.
    static bool sounding(int32_t cue) {
        const SoundState& s = snd_state();
        for (int i = 0; i < s.pending_count; ++i)
            if (s.pending[i].cue == cue && !s.pending[i].cancelled) return true;
        for (const DelayedCue& d : s.delayed)
            if (d.cue == cue) return true;
        return false;
    }
};
