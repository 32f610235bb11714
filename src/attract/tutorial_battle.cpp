// The tutorial's battle (see tutorial_battle.h): play states 0..5 of the play phase and
// the battle's end.
#include "attract/tutorial_battle.h"

#include "attract/tutorial.h"
#include "base/log.h"
#include "core/battlesetup.h"
#include "customize/battle_loading.h"
#include "core/frametiming.h"
#include "core/gamerule.h"
#include "gamenet/net_session.h"
#include "hud/wipe.h"
#include "screens/gameseq/end_play.h"
#include "customize/gs_loading.h"
#include "sound/sound.h"

namespace {

void fail(TutorialWork* w, const char* what) {
    log_print(11, "tutorial: the battle ends: %s\n", what);
    w->play_state = 7;
}

// A waiting state past its limit fails the battle.
bool waited_too_long(TutorialWork* w, int limit, const char* what) {
    if (++w->battle_frames <= limit) return false;
    fail(w, what);
    return true;
}

void go(TutorialWork* w, int state) {
    w->play_state = state;
    w->battle_frames = 0;
}

void hide_quit_overlay() { gsqt_hide_once(); }

// The wipe that covers the change into the battle has covered the screen (or none runs).
bool wipe_done() { return !wipe_is_active() || wipe_is_covered(); }

}  // namespace

void tutorial_battle_rule(GameRuleRecord* rule, GameOptionRecord* option) {
    if (rule) {
        make_game_rule(-1, rule, nullptr);
        rule->stage = uint8_t(TUTORIAL_STAGE);
        for (uint8_t& s : rule->stages) s = uint8_t(TUTORIAL_STAGE);
        rule->time = -1;
        rule->start_interval = 0;
        rule->map_sel_mode = 0;
        rule->max_player = 4;
        rule->max_client = 1;
        rule->max_bot = 3;
        rule->battle_kind = 0;
        rule->flags &= ~0x8u;  // not a practice rule
    }
    if (option) {
        make_game_option(-1, option, nullptr);
        option->normal_time = -1;
    }
}

bool tutorial_battle_enter(TutorialWork* w) {
    w->battle_made = 0;
    w->battle_frames = 0;
    w->battle_state = 0;
    if (!net_get_task()) {
        log_print(11, "tutorial: no network task: no battle can be made\n");
        return false;
    }
    tutorial_battle_setup_begin();
    w->battle_made |= TUT_BATTLE_SETUP;
    if (!tutorial_battle_push_local()) {
        // A real game server session is on the stack: the tutorial would act on it.
        log_print(11, "tutorial: the local game server cannot be put on: no battle\n");
        return false;
    }
    w->battle_made |= TUT_BATTLE_PUSHED;
    return true;
}

bool tutorial_battle_step(TutorialWork* w) {
    switch (w->play_state) {
    case 0:
        net_connect_distributor();
        go(w, 1);
        return false;
    case 1: {
        if (!net_is_gs_connected()) {
            waited_too_long(w, TUTORIAL_CONNECT_FRAMES, "not connected to the local game server");
            return false;
        }
        GameRuleRecord rule;
        GameOptionRecord option;
        tutorial_battle_rule(&rule, &option);
        tutorial_battle_send_rule(rule, option);
        go(w, 2);
        return false;
    }
    case 2:
        if (!tutorial_battle_setup_ready()) {
            waited_too_long(w, TUTORIAL_SETUP_FRAMES, "no answer to the battle set-up");
            return false;
        }
        go(w, 3);
        return false;
    case 3:
        tutorial_battle_loading_open();
        w->battle_made |= TUT_BATTLE_SCREEN;
        hide_quit_overlay();
        setup_load_start();
        w->battle_made |= TUT_BATTLE_LOADING;
        go(w, 4);
        return false;
    case 4: {
        hide_quit_overlay();
        // The loading gives up by itself after its own time limit (it reports the failure).
        if (setup_load_step()) return false;
        if (tutorial_battle_load_failed()) {
            fail(w, "the battle data did not load");
            return false;
        }
        if (!wipe_done()) return false;
        gsld_close();
        w->battle_made &= ~TUT_BATTLE_SCREEN;
        w->music = -1;
        snd_bgm_stop(int32_t(0.5f * nominal_fps + 0.5f));
        go(w, 5);
        return false;
    }
    case 5:
        // The state value first: the battle's tasks read it as they open (no hints in it).
        w->battle_state = TUTORIAL_BATTLE_RUNNING;
        tutorial_battle_begin();
        w->battle_made |= TUT_BATTLE_BEGUN;
        go(w, 6);
        return true;
    case 6:
        tutorial_observe_robots();
        return true;
    default: return false;
    }
}

void tutorial_battle_leave(TutorialWork* w) {
    const uint32_t made = w->battle_made;
    w->battle_made = 0;
    w->battle_state = 0;
    if (made & TUT_BATTLE_SCREEN) gsld_close();
    if (made & TUT_BATTLE_BEGUN) tutorial_battle_end();
    if (made & TUT_BATTLE_LOADING) setup_load_release();
    if (made & TUT_BATTLE_PUSHED) tutorial_battle_leave_local();
    if (made & TUT_BATTLE_SETUP) tutorial_battle_setup_end();
}
