// The game task and the handlers of the top-level game modes.
#include "core/gamemode.h"

#include "base/log.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "core/genparam.h"
#include "base/heap.h"
#include "base/task.h"
#include "platform/clock.h"
#include "platform/script.h"

namespace {

// Indexed by the mode number, like kHandlers below; the two tables must keep the same order and
// length. For example entry 7 is "SELECT" here and h_select there.
const char* const kNames[GAME_MODE_COUNT] = {
    "GAME_INIT", "WARNING", "INFORMATION", "EVENT", "ENTRY", "ENTRY_WAIT", "PLAYMODE_SELECT", "SELECT",
    "CUSTOMIZE", "TUTORIAL", "LOBBY", "LOADING", "GAME_SETTING", "GAME_START", "GAME_LOOP", "GAME_CLEAR",
    "CONTINUE", "GAMEOVER", "RESULT", "RETRY", "STAFFROLL", "ENDING", "NAME_ENTRY", "RANKING", "PASSWORD",
    "CARD_PROMOTION", "GAME_RECORD", "GAME_EXIT",
};

// Every request to another subsystem goes through this one pointer. It may stay null: call() then
// answers 0, or 1 for the queries in answers_done_by_default.
GmHook g_hook = nullptr;
bool g_credit_idle = true;

// Used for the bits of flags and flags2, numbered as in cflag and cflag2, and also with a mode
// number to mark that mode in the shown word.
constexpr uint32_t bit(int n) { return 1u << n; }
constexpr int tag4(const char (&s)[5]) { return int(make_tag(s)); }

// Queries whose "no subsystem" answer must let a credit move on.
bool answers_done_by_default(int op) {
    // Handlers wait in phase 65 until the wipe covers the screen. A 0 here without a hook would
    // hold them in that phase for good.
    return op == GM_Q_WIPE_COVERED;
}

int call(int op, int a = 0, int b = 0) {
    if (g_hook) return g_hook(op, a, b);
    return answers_done_by_default(op) ? 1 : 0;
}

bool has_card(const GameFlowState* g) { return (g->flags & bit(24)) != 0; }
bool stop_flags(const GameFlowState* g) { return (g->flags & (bit(14) | bit(16))) != 0; }
// Themes outside 0..22 become theme 0. Loading in h_game_init and freeing in h_game_exit both go
// through this, so the pair names the same layout as long as g->theme does not change between
// them.
int theme_of(const GameFlowState* g) { return (g->theme < 0 || g->theme > 22) ? 0 : g->theme; }

// Can be called from several end paths: the flag goes down with the first call, so one join yields
// one leave request and later calls do nothing.
void leave_session(GameFlowState* g) {
    if (g->flags & bit(22)) {
        g->flags &= ~bit(22);
        call(GM_NET_LEAVE_LOBBY, 0, 0);
    }
}

void empty_handler(GameFlowState*) {}

void h_game_init(GameFlowState* g) {
    if (g->phase == 0) {
        gen_param_apply_all();
        call(GM_BATTLE_RECORD_CLEAR);
        call(GM_PLAYERS_RESET);
        call(GM_ENEMY_RESET);
        call(GM_OVERLAY_DISPLAY_MODE, 1);
        // The card has to be looked at before next_mode_after_entry runs in phase 1, since that
        // choice reads both HAS_CARD and NEW_INFO.
        if (call(GM_CARD_INIT)) {
            g->flags |= bit(24);
            if (call(GM_CARD_NEW_INFO)) g->flags2 |= bit(2);
        }
        call(GM_OPEN_SCREEN, tag4("GSQT"));
        call(GM_OVERLAY_CREDIT, 1);
        set_credit_flags_from_player();
        g->player_id = call(GM_PLAYER_ID);
        g->theme = call(GM_PLAYER_THEME);
        setup_clear();
        battle_setup().game_result.winner = 255;
        make_game_rule(-1, &battle_setup().rule, nullptr);
        battle_setup().option.team = 255;
        battle_setup().option.reserved = 0;
        g->phase = 1;
    } else if (g->phase == 1) {
        call(GM_LAYOUT_LOAD_THEME, theme_of(g));
        call(GM_EVENT_BANNERS, 1);
        game::change_mode(next_mode_after_entry(g), g);
    }
}

void h_information(GameFlowState* g) {
    // Leaving must return here. The result is still set at this point, so falling through to the
    // last line would choose a next mode a second time and disturb the shown marks.
    if (g->phase == 96) {
        call(GM_CARD_STORE);
        return;
    }
    if (g->phase == 0) {
        call(GM_OPEN_SCREEN, tag4("GSOI"));
        g->phase = 64;
    }
    if (g->result) game::change_mode(next_mode_after_entry(g), g);
}

void h_event(GameFlowState* g) {
    switch (g->phase) {
    case 0:
        call(GM_EVENT_BANNERS, 0);
        g->phase = 64;
        [[fallthrough]];
    case 64:
        // The task clears the result only on a mode change. When this screen reopens for a further
        // event the old result must be cleared by hand, or phase 65 would end it at once.
        g->result = 0;
        call(GM_OPEN_SCREEN, tag4("SEVS"));
        g->phase = 65;
        break;
    case 65:
        if (g->result) {
            call(GM_CLOSE_SCREEN, tag4("SEVS"));
            int next = next_mode_after_entry(g);
            // change_mode ignores a request for the mode already running, so a further event is
            // shown by stepping back to phase 64 instead.
            if (next == EVENT) g->phase = 64;
            else game::change_mode(next, g);
        }
        break;
    case 96:
        call(GM_EVENT_BANNERS, 1);
        call(GM_CARD_STORE);
        break;
    }
}

void h_select(GameFlowState* g) {
    call(GM_OVERLAY_REQUEST, 10, 7);
    switch (g->phase) {
    case 0:
        // Puts the flags of the previous choice back to neutral. COUNTED_PLAY starts raised and is
        // taken down below for the play types that do not advance the card's counters.
        g->flags &= ~(bit(4) | bit(7) | bit(8) | bit(9));
        g->play_type = 0;
        g->flags2 = (g->flags2 & ~(bit(3) | bit(5))) | bit(1);
        g->event_code = 0;
        g->event_team = -1;
        g->event_value = 0;
        g->pending_event_code = 0;
        g->pending_event_value = 0;
        g->battle_end_time = 0;
        g->notice_mask = 0;
        g->notice_kind = 0;
        set_credit_flags_from_player();
        call(GM_MUSIC, 114);
        if (has_card(g)) call(GM_OVERLAY_CREDIT_DISPLAY, 1);
        make_game_rule(-1, &battle_setup().rule, nullptr);
        make_game_option(-1, &battle_setup().option, nullptr);
        call(GM_TARGET_MARKERS, 1);
        call(GM_GAMEPOINT_UPDATE);
        call(GM_GAMEPOINT_UPDATE);
        call(GM_OPEN_SCREEN, tag4("GSMS"));
        g->phase = 64;
        break;
    case 64:
        // A stop wins over a choice made in the same frame, because it is tested before the
        // result.
        if (stop_flags(g)) {
            g->phase = 65;
            break;
        }
        if (g->result) {
            g->flags |= bit(4);
            switch (g->play_type) {
            case 3: case 4: case 5: case 7:
                g->flags2 &= ~bit(1);
                game::change_mode(LOBBY, g);
                break;
            case 6: {
                g->flags2 &= ~bit(1);
                // The top four bits of the pending event code are its category: 0x3012 gives 3, so
                // the play is counted again, while 0x5012 gives 5 and it stays uncounted.
                int sub = (g->pending_event_code >> 12) & 0xF;
                if (sub == 3 || sub == 4) g->flags2 |= bit(1);
                game::change_mode(LOBBY, g);
                break;
            }
            case 8: game::change_mode(CUSTOMIZE, g); break;
            case 9: game::change_mode(STAFFROLL, g); break;
            default:
                // A pilot at rank zero who picks an ordinary play is put into the beginners'
                // group.
                if (g->flags & bit(26)) g->flags |= bit(4) | bit(7);
                commit_event_code();
                game::change_mode(LOBBY, g);
                break;
            }
        }
        break;
    case 65:
        call(GM_TOUCH_RESET);
        // Runs each frame until the wipe covers the screen, so that the select screen is closed
        // out of sight.
        if (call(GM_Q_WIPE_COVERED, 1)) {
            next_mode_after_play(g);
            call(GM_CLOSE_SCREEN, tag4("GSMS"));
        }
        break;
    case 96: {
        call(GM_OVERLAY_CREDIT_DISPLAY, 0);
        // The rule and the option are rebuilt from their own old contents. The local copies keep
        // the source apart from the record being written.
        GameRuleRecord r = battle_setup().rule;
        make_game_rule(-1, &battle_setup().rule, &r);
        GameOptionRecord o = battle_setup().option;
        make_game_option(-1, &battle_setup().option, &o);
        // next_mode already holds the target while a mode is left, so the markers can stay up when
        // the lobby follows.
        if (g->next_mode != LOBBY) call(GM_TARGET_MARKERS, 0);
        break;
    }
    }
}

// CUSTOMIZE, TUTORIAL and STAFFROLL share one shape: a screen whose result 1 goes back
// to SELECT and whose other results cover the screen and end the play.
void screen_mode(GameFlowState* g, int tag, bool result_minus_one_covers) {
    switch (g->phase) {
    case 0:
        call(GM_PLAYER_MARK_SESSION, 1);
        if (has_card(g)) call(GM_OVERLAY_CREDIT_DISPLAY, 1);
        call(GM_OPEN_SCREEN, tag);
        g->phase = 64;
        break;
    case 64:
        // -1 leads to the cover phase in both variants below, so a stop ends the play whichever
        // screen is up.
        if (stop_flags(g)) g->result = -1;
        // With the switch on, only -1 covers and any other nonzero result returns to SELECT; with
        // it off, only 1 returns. A result of 2 thus goes back to SELECT from the tutorial but
        // ends the play from CUSTOMIZE.
        if (result_minus_one_covers) {
            if (g->result == -1) g->phase = 65;
            else if (g->result != 0) game::change_mode(SELECT, g);
        } else {
            if (g->result == 1) game::change_mode(SELECT, g);
            else if (g->result != 0) g->phase = 65;
        }
        break;
    case 65:
        call(GM_TOUCH_RESET);
        if (call(GM_Q_WIPE_COVERED, 1)) {
            next_mode_after_play(g);
            call(GM_CLOSE_SCREEN, tag);
        }
        break;
    case 96:
        call(GM_PLAYER_MARK_SESSION, 0);
        break;
    }
}

void h_customize(GameFlowState* g) {
    call(GM_OVERLAY_REQUEST, 12, 2);
    screen_mode(g, tag4("CSTM"), false);
}
void h_tutorial(GameFlowState* g) {
    // The way back to SELECT in screen_mode does not close the screen, so the tutorial closes it
    // when it is left.
    if (g->phase == 96) call(GM_CLOSE_SCREEN, tag4("TUTO"));
    screen_mode(g, tag4("TUTO"), true);
}
void h_staffroll(GameFlowState* g) {
    // Must come before screen_mode, which moves the phase on from 0 in the same call.
    if (g->phase == 0) call(GM_SOUND_STOP);
    screen_mode(g, tag4("STFR"), false);
}

void h_lobby(GameFlowState* g) {
    if (g->phase == 0) {
        call(GM_NET_POP_SENDERS);
        if (g->play_type == 3) call(GM_NET_PUSH_LOCAL);
        fill_entry_record(nullptr);
        g->local_server = 0;
        // A new lobby starts without the network abort and the rematch mark of earlier battles; a
        // rematch goes straight to GAME_SETTING and does not pass here.
        g->flags &= ~(bit(8) | bit(28));
        g->lobby_battles = 0;
        setup_reset_for_lobby();
        call(GM_PLAYERS_RESET);
        call(GM_MUSIC, 115);
        call(GM_LOBBY_OPEN);
        g->phase = 64;
    } else if (g->phase == 64) {
        if (g->result == 1) game::change_mode(GAME_SETTING, g);
        else if (g->result != 0) game::change_mode(SELECT, g);
    } else if (g->phase == 96) {
        // Raised on every way out of the lobby, whatever the result was. leave_session later
        // trades it for one leave request.
        g->flags |= bit(22);
    }
}

void h_game_setting(GameFlowState* g) {
    if (g->phase == 0) {
        call(GM_PLAYERS_RESET);
        g->lobby_word = call(GM_NET_LOBBY_WORD);
        setup_prepare();
        // Shifts the clock by nine hours and takes the hour of the day; the second modulo keeps it
        // in 0..23 even for a negative time. A time of day of 64800 s becomes 97200, wraps to
        // 10800 and gives hour 3, so LATE_NIGHT is set. Hour 6 counts up to 6:59.
        int64_t t = plat_wall_time() + 32400;
        int hour = int(((t % 86400) + 86400) % 86400 / 3600);
        if (hour >= 2 && hour <= 6) g->flags |= bit(31); else g->flags &= ~bit(31);
        call(GM_BATTLE_RECORD_CLEAR);
        call(GM_ENEMY_RESET);
        call(GM_GAMEPOINT_UPDATE);
        call(GM_OPEN_SCREEN, tag4("GMST"));
        call(GM_GSLD_OPEN, g->theme);
        call(GM_MUSIC, 115);
        // Clears the end marks of the last battle. A BATTLE_END left over from it would make
        // h_game_loop finish the new battle on its first check.
        g->flags &= ~(bit(17) | bit(18) | bit(19) | bit(20) | bit(21));
        g->phase = 64;
    } else if (g->phase == 64) {
        if (g->result == 1) {
            g->battle_end_time = 0;
            g->notice_mask = 0;
            g->notice_kind = 0;
            game::change_mode(LOADING, g);
        } else if (g->result == 2) {
            // Result 2 starts the setting over within the same mode. change_mode cannot do that,
            // so the phase and the result are reset by hand; the result would otherwise restart it
            // again and again.
            call(GM_GSLD_CLOSE);
            g->phase = 0;
            g->result = 0;
        } else if (g->result != 0) {
            call(GM_GSLD_CLOSE);
            leave_session(g);
            game::change_mode(SELECT, g);
        }
    } else if (g->phase == 96) {
        g->flags &= ~bit(29);
        // The loaded battle is kept only for a rematch on the same stage. With stage 12 loaded and
        // stage 12 chosen it stays; with stage 13 chosen, or when the setting ended with another
        // result, it is released here.
        if ((g->flags & bit(28)) && (g->result == 0 || g->result == 1) &&
            battle_setup().loaded_stage == g->stage_id) {
            g->flags |= bit(29);
        } else {
            setup_load_release();
        }
    }
}

void h_loading(GameFlowState* g) {
    if (g->phase == 0) {
        if (has_card(g)) {
            call(GM_CARD_BATTLE_MARK, 1);
            call(GM_COUNT_PLAY);
        }
        // Shortest stay on this screen, counted in frames: 570 at 60 frames per second. A quick
        // load still waits for it, and a slow one uses it up while loading.
        g->timer = int(9.5f * nominal_fps);
        call(GM_MUSIC, 116);
        g->phase = 64;
        return;
    }
    if (g->phase != 64) return;
    // The result serves as the loader's own step here: 0 starts the load, 1 advances it by one
    // step per frame until setup_load_step reports no more work, 2 means finished.
    if (g->result == 0) {
        setup_load_start();
        g->result = 1;
    } else if (g->result == 1) {
        if (!setup_load_step()) g->result = 2;
    } else {
        // The order matters: a failed load must give up before the server's decision or the timer
        // can send the credit on towards a battle without data.
        if (battle_setup().load_failed) {
            setup_load_release();
            call(GM_GSLD_CLOSE);
            leave_session(g);
            game::change_mode(SELECT, g);
        } else if (call(GM_NET_GAME_SERVER_DECIDED)) {
            // With the rematch mark up, GAME_SETTING can keep the data just loaded if the stage
            // stays the same.
            g->flags |= bit(28);
            game::change_mode(GAME_SETTING, g);
        } else if (g->timer <= 0) {
            game::change_mode(GAME_START, g);
        }
    }
    if (g->timer > 0) g->timer -= 1;
}

void h_game_start(GameFlowState* g) {
    switch (g->phase) {
    case 0:
        call(GM_OPEN_SCREEN, tag4("GSWT"));
        setup_build_random_table();
        call(GM_SOUND_STOP);
        call(GM_REPORT_PLAY_START);
        g->phase = 1;
        break;
    case 1:
        // Waits for the screen opened in phase 0 to report a result; the battle tasks are opened
        // one frame later, and the hold is lifted the frame after that.
        if (g->result) g->phase = 2;
        break;
    case 2:
        call(GM_OPEN_BATTLE_TASKS);
        g->phase = 64;
        break;
    case 64:
        task_set_hold(false);
        setup_build_random_table();
        battle_setup().active = 1;
        game::change_mode(GAME_LOOP, g);
        break;
    case 96:
        call(GM_MSGLINES, 1);
        call(GM_GSLD_CLOSE);
        break;
    }
}

void h_game_loop(GameFlowState* g) {
    switch (g->phase) {
    case 0:
        call(GM_MSGLINES, 1);
        vsync_mode_requested = 3;
        call(GM_PLAYER_MARK_SESSION, 1);
        call(GM_HUD_WORD, 1);
        g->flags = (g->flags & ~bit(11)) | bit(10);
        g->phase = 64;
        break;
    case 64:
        setup_random_update();
        // Points running out, a requested battle end and a stop each add to the result, and other
        // code may set it too. Any sum above 0 ends the loop, and the fall through starts the wipe
        // in the same frame.
        if (g->flags & bit(16)) g->result += 1;
        if (g->flags & bit(19)) g->result += 1;
        if (g->flags & bit(14)) g->result += 1;
        if (g->result > 0) g->phase = 65;
        else break;
        [[fallthrough]];
    case 65:
        call(GM_TOUCH_RESET);
        // This phase repeats until the screen is covered, so the wipe is started only when none is
        // running.
        if (!call(GM_Q_WIPE_RUNNING)) call(GM_WIPE_START, 0);
        if (call(GM_Q_WIPE_COVERED, 0)) game::change_mode(RESULT, g);
        break;
    case 96:
        call(GM_HUD_WORD, 0);
        g->flags &= ~(bit(10) | bit(11));
        call(GM_CARD_BATTLE_MARK, 0);
        call(GM_MSGLINES, 0);
        call(GM_PLAYER_MARK_SESSION, 0);
        vsync_mode_requested = 0;
        battle_setup().random_values.clear();
        // Counted whenever the loop is left, also when the credit is ended in mid-battle; h_lobby
        // sets it back to 0.
        g->lobby_battles += 1;
        break;
    }
}

void h_gameover(GameFlowState* g) {
    if (g->phase == 0) {
        leave_session(g);
        call(GM_MUSIC, -1);
        call(GM_SOUND_STOP);
        call(GM_OPEN_SCREEN, tag4("GSGO"));
        call(GM_CARD_EJECT);
        g_credit_idle = true;
        g->phase = 67;
    } else if (g->phase == 65 || g->phase == 66) {
        g->phase = 67;
    } else if (g->phase == 67) {
        if (g->result) game::change_mode(GAME_EXIT, g);
    } else if (g->phase == 96) {
        call(GM_CLOSE_SCREEN, tag4("GSGO"));
    }
}

// RESULT and RETRY end the same way: a rematch goes back to GAME_SETTING.
void after_result(GameFlowState* g, bool rematch) {
    // A stop overrides the rematch. The rematch mark is set or cleared on every branch because the
    // release below depends on it.
    if (stop_flags(g)) {
        g->flags &= ~bit(28);
        next_mode_after_play(g);
    } else if (rematch) {
        g->flags |= bit(28);
        game::change_mode(GAME_SETTING, g);
    } else {
        g->flags &= ~bit(28);
        game::change_mode(SELECT, g);
    }
    // For a rematch the setup and the session must survive into GAME_SETTING. Otherwise both go
    // now, before the queued mode is entered.
    if (!(g->flags & bit(28))) {
        setup_release();
        leave_session(g);
    }
}

void h_result(GameFlowState* g) {
    switch (g->phase) {
    case 0:
        call(GM_SOUND_STOP);
        if (has_card(g)) call(GM_OVERLAY_CREDIT_DISPLAY, 1);
        call(GM_OVERLAY_RESULT_DISPLAY, 1);
        call(GM_SCORE_REVERSAL);
        g->notice_kind = pick_after_battle_notice();
        // Withdraws the last offer. The flag has to be raised again before phase 64 reads it, or
        // no rematch follows.
        g->flags2 &= ~bit(5);
        if (g->notice_kind >= 5) leave_session(g);
        close_child_tasks(find_task(GAME_TASK_ID));
        // In play types 3 to 5 a stopped, quit or out-of-points battle skips the result screen, as
        // does a battle end without BATTLE_END_ARG. Setting the result to 1 lets phase 64 finish
        // on the next frame.
        if ((g->play_type >= 3 && g->play_type <= 5) &&
            ((g->flags & (bit(14) | bit(16) | bit(18))) || ((g->flags & bit(19)) && !(g->flags & bit(20))))) {
            g->result = 1;
            g->phase = 64;
        } else {
            call(GM_OPEN_SCREEN, tag4("RSGM"));
            g->phase = 1;
        }
        break;
    case 1:
        g->phase = 64;
        if (stop_flags(g)) leave_session(g);
        break;
    case 64:
        if (!g->result) break;
        {
            // Three conditions must hold: NO_REMATCH is down, the battle did not end by BATTLE_END
            // without its argument, and the offer is up. BATTLE_END together with BATTLE_END_ARG
            // still allows a rematch.
            const bool rematch = !(g->flags & bit(21)) && !((g->flags & bit(19)) && !(g->flags & bit(20))) &&
                                 (g->flags2 & bit(5));
            after_result(g, rematch);
        }
        // Runs once per battle: after_result has queued another mode, so the next frame leaves
        // this one before phase 64 could run again.
        if (has_card(g)) {
            if (g->player_id != 0) call(GM_CARD_RESULT_WRITE);
            call(GM_CARD_STORE);
        } else {
            call(GM_TITLE_MODEIN);
        }
        break;
    case 96:
        if (g->play_type == 1 || g->play_type == 2) commit_event_code();
        call(GM_OVERLAY_CREDIT_DISPLAY, 0);
        break;
    }
}

void h_retry(GameFlowState* g) {
    call(GM_OVERLAY_REQUEST, 10, 7);
    if (g->phase == 0) {
        g->phase = 64;
        if (has_card(g)) call(GM_OVERLAY_CREDIT_DISPLAY, 1);
        call(GM_OVERLAY_RESULT_DISPLAY, 1);
        call(GM_TARGET_MARKERS, 1);
        call(GM_OPEN_SCREEN, tag4("GSRT"));
    } else if (g->phase == 64) {
        // Only result 1 asks for a rematch; any other nonzero result returns to SELECT, and a stop
        // overrides both.
        if (g->result) after_result(g, g->result == 1);
    } else if (g->phase == 96) {
        call(GM_OVERLAY_CREDIT_DISPLAY, 0);
        if (g->next_mode != GAME_SETTING) call(GM_TARGET_MARKERS, 0);
    }
}

void to_gameover_screen(GameFlowState* g, int tag) {
    // Shared by the closing screens: open the screen once, then wait for any nonzero result and go
    // to GAMEOVER.
    if (g->phase == 0) {
        g->phase = 64;
        call(GM_OPEN_SCREEN, tag);
    } else if (g->phase == 64 && g->result) {
        game::change_mode(GAMEOVER, g);
    }
}

void h_password(GameFlowState* g) { to_gameover_screen(g, tag4("SPWD")); }
void h_card_promotion(GameFlowState* g) {
    if (g->phase == 0) call(GM_MUSIC, -1);
    // 2: the play is on a new card; 3: its write failed, so the play was not kept.
    if (g->phase == 64 && g->result == 2) g->flags |= bit(24);
    to_gameover_screen(g, tag4("GSCP"));
}
void h_game_record(GameFlowState* g) {
    // Stores the card once, on entry, before the shared step moves the phase on.
    if (g->phase == 0 && has_card(g)) call(GM_CARD_STORE);
    to_gameover_screen(g, tag4("GSCR"));
}
void h_continue(GameFlowState* g) {
    if (g->phase == 0) g->phase = 64;
}

void h_game_exit(GameFlowState* g) {
    switch (g->phase) {
    case 0:
        // Holds the whole teardown back until the card slot is free. The phase stays 0 until then,
        // so the steps below run exactly once.
        if (call(GM_CARD_SLOT_BUSY)) break;
        call(GM_HUD_WORD, 0);
        call(GM_OVERLAY_CREDIT, 0);
        call(GM_CLOSE_SCREEN, tag4("GSQT"));
        close_child_tasks(find_task(GAME_TASK_ID));
        setup_release();
        call(GM_SOUND_STOP);
        call(GM_MSGLINES, -1);
        call(GM_TARGET_MARKERS, 0);
        call(GM_OVERLAY_DISPLAY_MODE, 0);
        call(GM_CREDIT_END);
        call(GM_CARD_EJECT);
        call(GM_LAYOUT_FREE_THEME, theme_of(g));
        // Cleared after the eject, so has_card no longer answers true for the rest of this exit.
        g->flags &= ~bit(24);
        call(GM_CLEAR_TEXT_LAYERS);
        g->phase = 1;
        break;
    case 1:
        leave_session(g);
        call(GM_NET_POP_SENDERS);
        g->phase = 64;
        break;
    case 64:
        // The task stays alive until the object sets are no longer busy. Closing it leads to
        // game_task_exit, which resets the game-flow state.
        if (call(GM_Q_OBJSETS_BUSY)) break;
        g->phase = 96;
        close_current_task();
        break;
    case 96:
        close_current_task();
        break;
    }
}

// Same order as kNames. Modes without work of their own take empty_handler; such a mode requests
// no successor, so it lasts until other code changes it.
const GameModeHandlerFn kHandlers[GAME_MODE_COUNT] = {
    h_game_init, empty_handler, h_information, h_event, empty_handler, empty_handler, empty_handler,
    h_select, h_customize, h_tutorial, h_lobby, h_loading, h_game_setting, h_game_start, h_game_loop,
    empty_handler, h_continue, h_gameover, h_result, h_retry, h_staffroll, empty_handler, empty_handler,
    empty_handler, h_password, h_card_promotion, h_game_record, h_game_exit,
};

void game_task_init(void*) {
    // The state is reset before the credit start is announced, so whatever the hook writes into it
    // is not wiped.
    game_flow_reset();
    call(GM_CREDIT_START);
    call(GM_OVERLAY_CREDIT, 1);
    g_credit_idle = false;
}

void game_task_update(void* w) { game_task_update_state(static_cast<GameFlowState*>(w)); }

void game_task_exit(void* w) {
    call(GM_OVERLAY_CREDIT, 0);
    g_credit_idle = true;
    (void)w;
    game_flow_reset();
}

void game_task_draw(void*) {
    const GameFlowState& g = game_flow();
    dbg_print("game mode %s phase %d result %d\n", game_mode_name(g.mode), g.phase, g.result);
}

}  // namespace

const char* game_mode_name(int mode) {
    return (mode >= 0 && mode < GAME_MODE_COUNT) ? kNames[mode] : "?";
}

GameModeHandlerFn game_mode_handler(int mode) {
    // An unknown mode gets the empty handler, so the result can be called without a null check.
    return (mode >= 0 && mode < GAME_MODE_COUNT) ? kHandlers[mode] : empty_handler;
}

void game_mode_set_hook(GmHook hook) { g_hook = hook; }

namespace game {
// Only queues the change; the task carries it out at the start of its next update, and the last
// valid request before that wins. Returns 1 when queued, and 0 for an unknown mode or for the
// current one. Asking for the current mode does not cancel a change already waiting.
int change_mode(int mode, GameFlowState* g) {
    if (!g) g = &game_flow();
    if (mode == g->mode) return 0;
    if (mode < 0 || mode >= GAME_MODE_COUNT) {
        log_print(11, "game::change_mode: no mode %d\n", mode);
        return 0;
    }
    g->next_mode = mode;
    log_print(14, "--- game::change_mode(%d %s)\n", mode, game_mode_name(mode));
    return 1;
}
}  // namespace game

// One frame of the credit. A queued change is carried out first, then the current mode's handler
// runs, and the end-of-credit request is looked at last so that it can override what the handler
// queued.
void game_task_update_state(GameFlowState* g) {
    call(GM_OVERLAY_REQUEST, 7, 2);
    if (g->master_state != g->master_state_prev) g->flags |= bit(30); else g->flags &= ~bit(30);
    g->master_seconds += nominal_frame_s * frame_step_scale;
    if (g->next_mode != g->mode) {
        if (g->handler) {
            // Phase 96 is reserved for leaving: the old handler gets one call with it while mode
            // is still its own and next_mode names the target. The new handler then runs from
            // phase 0 in this same frame, with the result cleared.
            g->phase = 96;
            g->handler(g);
        }
        g->mode = g->next_mode;
        g->phase = 0;
        g->result = 0;
        g->handler = game_mode_handler(g->mode);
        plat_script_mode_entered(game_mode_name(g->mode), true);
    }
    if (g->handler) g->handler(g);
    // END_REQUESTED wins over any other queued mode. END_SEEN is raised each time, also when the
    // exit is already under way.
    if (g->flags & bit(12)) {
        if (g->mode != GAME_EXIT && g->next_mode != GAME_EXIT) game::change_mode(GAME_EXIT, g);
        g->flags |= bit(13);
    }
    // Only ever raised here; h_select and h_lobby take it down when they start.
    if (call(GM_NET_ABORT_BYTE)) g->flags |= bit(8);
    // PDATA_ACTIVE lasts one frame at most and must be raised anew before each update that is to
    // see it.
    g->flags &= ~bit(5);
}

void game_task_open() {
    TaskInfo* t = open_task(0, GAME_TASK_ID, GAME_TASK_ID, 1);
    if (!t) {
        log_print(11, "game task: no free task record\n");
        return;
    }
    if (t->flags & TASK_ACTIVE) {
        // The task has no work memory of its own; it runs directly on the shared state that
        // game_flow() returns.
        t->work = &game_flow();
        t->init = game_task_init;
        t->update = game_task_update;
        t->exit = game_task_exit;
        t->draw = game_task_draw;
        t->flags |= TASK_RUN_PAUSED;
    }
}

bool game_task_is_running() { return task_is_alive(GAME_TASK_ID); }

// Picks the next screen before mode select. INFORMATION comes first, then EVENT, then TUTORIAL,
// then SELECT. Each is marked in shown only when it is returned, so a screen that loses to another
// gets its turn on a later call.
int next_mode_after_entry(GameFlowState* g) {
    int result = SELECT;
    if (!(g->shown & bit(TUTORIAL)) && (g->flags & bit(25))) result = TUTORIAL;
    g->multi_event = false;
    if (!(g->shown & bit(EVENT))) {
        int open = call(GM_Q_OPEN_EVENTS);
        if (has_card(g) && open > 0) {
            result = EVENT;
            g->multi_event = open > 1;
        }
    }
    if (!(g->shown & bit(INFORMATION)) && (g->flags2 & bit(2))) {
        g->shown |= bit(INFORMATION);
        return INFORMATION;
    }
    // While several events are open, EVENT is left unmarked so that it is chosen again. With two
    // open, the first call returns EVENT unmarked; once the count is down to 1, the next returns
    // EVENT and marks it, and the one after that moves on.
    if (!(result == EVENT && g->multi_event)) g->shown |= bit(result);
    return result;
}

void next_mode_after_play(GameFlowState* g) {
    // In GAMEOVER the play is already ending, and going back to GAME_RECORD would repeat the
    // closing screens.
    if (g->mode == GAMEOVER) return;
    // The record screen needs both a card and a kept record; otherwise the credit goes straight to
    // GAMEOVER.
    int next = (has_card(g) && call(GM_CARD_RECORD_KEPT)) ? GAME_RECORD : GAMEOVER;
    game::change_mode(next, g);
}
