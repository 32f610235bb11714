// The game task and the handlers of the top-level game modes.
#include "modes/gamemode.h"

#include <algorithm>
#include <ctime>
#include <string>

#include "attract/rank_cache.h"
#include "attract/staff_roll.h"
#include "attract/tutorial.h"
#include "base/heap.h"
#include "base/localtime.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/task.h"
#include "card/card_services.h"
#include "card/bookkeep.h"
#include "card/cardbuild.h"
#include "card/cardtask.h"
#include "card/gamecard.h"
#include "card/gamepoints.h"
#include "card/pdata.h"
#include "core/battlesetup.h"
#include "customize/battle_loading.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "battle/gameforms.h"
#include "core/gamerule.h"
#include "core/genparam.h"
#include "core/launch.h"
#include "core/syssvc.h"
#include "customize/cstm_task.h"
#include "enemy/ene_manager.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "gamenet/network_task.h"
#include "battle/gs_client_setting.h"
#include "battle/gs_lobby_client.h"
#include "gamesrv/gs_server.h"
#include "hud/battle_hud.h"
#include "hud/hud_request.h"
#include "hud/overlay_info.h"
#include "hud/wipe.h"
#include "input/input.h"
#include "input/pad_state.h"
#include "render/objset.h"
#include "render/spr_download.h"
#include "netservice/nupl_commands.h"
#include "platform/clock.h"
#include "platform/script.h"
#include "player/player.h"
#include "player/player_system.h"
#include "player/player_work.h"
#include "result/event/sevs.h"
#include "result/results/rslt_task.h"
#include "score/battle_report.h"
#include "score/score.h"
#include "score/score_rank.h"
#include "score/score_record.h"
#include "score/score_results.h"
#include "score/score_upkeep.h"
#include "screens/gameseq/end_play.h"
#include "screens/gameseq/gs_info.h"
#include "attract/battle_tasks.h"
#include "customize/gs_loading.h"
#include "screens/gameseq/gs_record.h"
#include "screens/gameseq/gs_retry.h"
#include "screens/modeselect/mode_select.h"
#include "sound/sound.h"
#include "ui2d/aet.h"
#include "ui2d/txt.h"

namespace {

const char* const kNames[GAME_MODE_COUNT] = {
    "GAME_INIT", "WARNING", "INFORMATION", "EVENT", "ENTRY", "ENTRY_WAIT", "PLAYMODE_SELECT", "SELECT",
    "CUSTOMIZE", "TUTORIAL", "LOBBY", "LOADING", "GAME_SETTING", "GAME_START", "GAME_LOOP", "GAME_CLEAR",
    "CONTINUE", "GAMEOVER", "RESULT", "RETRY", "STAFFROLL", "ENDING", "NAME_ENTRY", "RANKING", "PASSWORD",
    "CARD_PROMOTION", "GAME_RECORD", "GAME_EXIT",
};

bool g_credit_idle = true;

constexpr uint32_t bit(int n) { return 1u << n; }
constexpr uint32_t tag4(const char (&s)[5]) { return make_tag(s); }

// ---- what the credit asks of the subsystems around it ----
// The information overlay keeps no item rows and no credit or result display of its own:
// it reads the system mode (its credit panel shows in the game mode), so these requests
// have nothing to reach.
void overlay_request(int, int) {}
void overlay_credit(bool) {}
void overlay_credit_display(bool) {}
void overlay_result_display() {}

// The play-time counters: bits 8..10 of the two grips' held words.
void feed_play_time() {
    const uint32_t left = input_left_pad().held & 0x700u, right = input_right_pad().held & 0x700u;
    bookkeeping_add_play_time(int(left << 12 | right));
}

int player_id() { return pdata_current().player_id; }
// The player data keeps no theme of its own: every credit uses theme 0's banks.
int player_theme() { return 0; }
void mark_session(bool on) { pdata_set_session_flag(on); }
void players_reset() { player_system().reset_all(); }
void enemy_reset() { ene_manager_reset_for_battle(); }
// The battle record whose state word 4 ends GAME_LOOP is the battle HUD's clock (its
// phase 4: the end sequence has run); clearing it keeps a finished battle's end from
// ending the next one before its HUD has started.
void battle_record_clear() { battle_hud_work().phase = PHASE_PREPARING; }
bool battle_record_ended() { return battle_hud_work().phase == PHASE_ENDED; }
void layout_load_theme(int theme) { aet_load_bank(32 + theme); }
void layout_free_theme(int theme) { aet_free_bank(32 + theme); }
// The event banners: the sprite download module's six banks, taken afresh from the active
// events of the schedule (true) or from the settings' kept list (false).
void event_banners(bool from_schedule) {
    spr_event_banks_free();
    spr_event_banks_load(from_schedule);
}
// 0 stops the music, -1 fades it out over half a second.
void music(int track) {
    if (track == -1) snd_bgm_stop(int(0.5f * nominal_fps));
    else if (track == 0) snd_bgm_stop(0);
    else snd_bgm_change(track);
}
void sound_stop() { snd_stop_all(true); }
// The touch regions and the HUD's target markers and word are kept by their screens and
// the battle HUD: nothing of the credit's to reset.
void touch_reset() {}
void target_markers(bool) {}
void hud_word(bool) {}
// The credit leaves the text layers as it found them: each back to font 0 and its defaults
// (colour, cursor, alignment), layer 0 current.
void clear_text_layers() {
    for (int layer = TXT_LAYERS - 1; layer >= 0; --layer) {
        txt_select_layer(layer);
        txt_reset(0);
    }
}

void net_pop_senders() {
    if (NetworkTask* t = net_get_task()) t->pop_senders();
}
void net_push_local_sender() {
    if (NetworkTask* t = net_get_task()) t->push_local_sender();
}
// The network task's abort byte: its game server was lost in the battle (taken over here).
bool net_abort_byte() {
    const NetworkTask* t = net_get_task();
    return t && t->abort_byte;
}
// The network task carries no lobby word.
int32_t net_lobby_word() { return 0; }
// The battle is already decided: the game server is connected and the last result is of
// the current rule's battle.
bool net_game_server_decided() { return net_get_task() && net_is_gs_connected() && is_pending_stage_current(); }

// The play-start report: the title server's mode-in command.
void report_play_start(const GameFlowState* g) {
    NuplModein m{};
    m.card_id = (g->flags & cflag::HAS_CARD) ? uint32_t(player_id()) : 0;
    m.mode = 1;
    m.sub_mode = 0;
    if (opening_hours_phase(pdata_current().stats.b[609]) != 0) m.sub_mode = g->play_type == 2 ? 2 : 1;
    switch (g->play_type) {
    case 6: case 7: m.mode = 2; m.sub_mode = g->event_code; break;
    case 5: m.mode = 3; m.sub_mode = 0; break;
    case 4: m.mode = 4; m.sub_mode = 0; break;
    case 3: m.mode = 5; m.sub_mode = 0; break;
    default: break;
    }
    m.penalty_flag = 0;  // the score code keeps no play class of the pilot
    nupl_send_modein(m);
}
void title_modein_without_card() { nupl_send_modein(NuplModein{}); }

bool objsets_busy() { return objset_is_loading(-1); }

// Polled once per update while leaving: starts the wipe when idle and answers true in the
// one covered update (and at once without the wipe task).
bool wipe_covered(int kind) { return !wipe_cover(kind); }

// LOADING with a card: the day's play (and the play when it counts) in the save record,
// and the player's timed boost items, counted unless the play is a network, co-operative
// or co-operative-rule battle.
void count_play(const GameFlowState* g) {
    save_slot_count_day_play();
    if (g->flags2 & cflag2::COUNTED_PLAY) save_slot_count_play();
    const bool coop_rule = g->rule && g->rule->battle_kind == kBattleKindCoop;
    boost_items_start(!(g->play_type == 1 || g->play_type == 2 || g->play_type == 7 || coop_rule));
}
// RESULT settles the battle for the own player while the score task still runs: the
// stats, the items' points and the battle report the End upload sends.
void settle_battle() { score_end_tally(); }

bool has_card(const GameFlowState* g) { return (g->flags & cflag::HAS_CARD) != 0; }
bool stop_flags(const GameFlowState* g) { return (g->flags & (cflag::PLAY_STOPPED | cflag::POINTS_OUT)) != 0; }
// The battle was ended without its results.
bool ended_without_results(const GameFlowState* g) {
    return (g->flags & cflag::BATTLE_END) && !(g->flags & cflag::BATTLE_END_ARG);
}
int theme_of(const GameFlowState* g) { return (g->theme < 0 || g->theme > 22) ? 0 : g->theme; }
// GAME_LOOP's end with an unsealed card, in a counted play: a battle the credit's overlay
// stopped counts two more of the day's plays, one that ended with its results one more.
void count_stopped_play(const GameFlowState* g) {
    if (!has_card(g) || card_is_sealed(0) || !(g->flags2 & cflag2::COUNTED_PLAY)) return;
    const bool stopped = (g->flags & cflag::PLAY_STOPPED) && !(g->flags & cflag::PLAY_STOPPED_ARG);
    if (stopped) save_slot_count_day_play();
    if (stopped || ((g->flags & cflag::BATTLE_END) && (g->flags & cflag::BATTLE_END_ARG)))
        save_slot_count_day_play();
}

void leave_session(GameFlowState* g) {
    if (g->flags & cflag::SESSION_JOINED) {
        g->flags &= ~cflag::SESSION_JOINED;
        net_leave_lobby(0, 0);
    }
}

void empty_handler(GameFlowState*) {}

// Every battle's end: how it ended (factor 1: its clock ran out), how many robots took part,
// and the tally the results show: each team's first and this cabinet's pilot.
void log_battle_end() {
    const GameResultSummary& r = battle_setup().game_result;
    const char* what = setup_test_battle_kind() >= 0 ? "test battle" : "battle";
    if (r.valid) {
        log_print(LOG_SEV_NOTICE, "%s: over (result factor %d, winner %d), %d robots took part\n", what, r.factor, r.winner,
                  player_system().entered_count());
    } else {
        // No result came: the zeroed record would read as a win by the enemies' defeat.
        const uint32_t f = game_flow().flags;
        const char* why = (f & cflag::POINTS_OUT)     ? "the game points ran out"
                          : (f & cflag::PLAY_STOPPED) ? "the play was stopped"
                          : (f & cflag::BATTLE_QUIT)  ? "the battle was left"
                                                      : "none came";
        log_print(LOG_SEV_NOTICE, "%s: over without a result (%s), %d robots took part\n", what, why,
                  player_system().entered_count());
    }
    // The developers' battle report (QVD_BATTLE_REPORT): each team's score is its robots' totals;
    // in the team Aether battle, the team's Aether as the game server banked it (the HUD's
    // counters), which decides the winner.
    int team_score[2] = {0, 0};
    if (player_battle_kind() == kBattleKindTeamAether) {
        for (int team = 0; team < 2; ++team) team_score[team] = hud_get_team_points(team);
    } else {
        for (int id = 0; id < kPlayerCount; ++id) {
            const ScoreRecord* sr = score_record(id);
            const int team = get_player_team(id);
            if (sr && player_has_entered(id) && (team == 0 || team == 1)) team_score[team] += int(sr->total);
        }
    }
    brep_write_if_asked(player_battle_kind(), r.valid ? int(r.winner) : -1, team_score);
    RankTable t;
    if (!score_copy_rank_table(&t)) return;
    const int own = get_local_player_index();
    for (int team = 0; team < 2; ++team) {
        const RankList& l = t.lists[team];
        // The whole list in order, player and score a place: every cabinet of one battle
        // writes the same line.
        std::string order;
        for (int place = 0; place < std::clamp(int(l.count), 0, 24); ++place) {
            const int id = l.entries[place].player;
            const ScoreRecord* sr = score_record(id);
            order += " " + std::to_string(id) + ":" + std::to_string(sr ? int(sr->total) : 0);
        }
        log_print(LOG_SEV_NOTICE, "%s: team %d ranks%s\n", what, team, order.empty() ? " nobody" : order.c_str());
        // Each row as the results count it: total, kills, downs and the six kinds' points
        // (a remote player's as its own cabinet reported them), the same on every cabinet.
        std::string rows;
        for (int place = 0; place < std::clamp(int(l.count), 0, 24); ++place) {
            const int id = l.entries[place].player;
            const ScoreRecord* sr = score_record(id);
            if (!sr) continue;
            rows += " " + std::to_string(id) + ":" + std::to_string(sr->total) + "/" + std::to_string(sr->kills) + "/" +
                    std::to_string(sr->downed) + "/";
            for (int k = 0; k < 6; ++k) rows += (k ? "," : "") + std::to_string(sr->kind_sums[k]);
        }
        log_print(LOG_SEV_NOTICE, "%s: team %d rows%s\n", what, team, rows.empty() ? " none" : rows.c_str());
        for (int place = 0; place < std::clamp(int(l.count), 0, 24); ++place) {
            const int id = l.entries[place].player;
            const ScoreRecord* sr = score_record(id);
            const PlayerWork* w = get_player_work(id);
            if (!sr || !w || (place > 0 && id != own)) continue;
            log_print(LOG_SEV_NOTICE, "%s: team %d place %d: player %d \"%.32s\"%s, score %d, kills %d, downed %d\n", what,
                      team, place + 1, id, w->name, id == own ? " (the pilot)" : "", int(sr->total), int(sr->kills),
                      int(sr->downed));
        }
    }
}

// The test battle's credit (QVD_TEST_BATTLE): instead of the mode select, the next solo
// battle goes to the lobby as the solo battle's choice does; with none left the credit
// ends the run. True when it took the mode.
bool test_battle_route(GameFlowState* g) {
    if (setup_test_battle_kind() < 0) return false;
    if (!setup_test_battle_begin()) {
        setup_test_battle_finished();
        return true;
    }
    g->play_type = 3;
    g->flags |= cflag::CHOICE_MADE;
    g->flags2 &= ~cflag2::COUNTED_PLAY;  // not a counted play
    game::change_mode(LOBBY, g);
    return true;
}

// A card credit's start: the monthly ranking award against the last period's national
// ranking (the board's list 1) and the one-shot stats flag, before the credit's card write.
void credit_start_awards(GameFlowState* g) {
    int month = 0;
    uint32_t ids[RANK_BOARD_IDS];
    rank_cache_board_list(1, &month, ids);
    ranking_month_award(month, ids);
    if (stats_take_flag_bit5()) g->flags |= cflag::STATS_ONE_SHOT;
    else g->flags &= ~cflag::STATS_ONE_SHOT;
}

void h_game_init(GameFlowState* g) {
    if (g->phase == 0) {
        gen_param_apply_all();
        battle_record_clear();
        players_reset();
        enemy_reset();
        info_overlay_get(1);
        if (game_card_load()) {
            credit_start_awards(g);
            game_card_start_write();
            g->flags |= cflag::HAS_CARD;
            if (game_card_new_info()) g->flags2 |= cflag2::NEW_INFO;
        }
        // A credit starts: its free selection time and its event passes start again.
        mode_select_reset_time();
        sevs_credit_reset();
        gsqt_open();
        overlay_credit(true);
        set_credit_flags_from_player();
        g->player_id = player_id();
        g->theme = player_theme();
        setup_clear();
        battle_setup().game_result.winner = 255;
        make_game_rule(-1, &battle_setup().rule, nullptr);
        battle_setup().option.team = 255;
        battle_setup().option.reserved = 0;
        g->phase = 1;
    } else if (g->phase == 1) {
        layout_load_theme(theme_of(g));
        event_banners(true);
        if (!test_battle_route(g)) game::change_mode(next_mode_after_entry(g), g);
    }
}

void h_information(GameFlowState* g) {
    if (g->phase == 96) {
        game_card_store();
        return;
    }
    if (g->phase == 0) {
        gsoi_open();
        g->phase = 64;
    }
    if (g->result) game::change_mode(next_mode_after_entry(g), g);
}

void h_event(GameFlowState* g) {
    switch (g->phase) {
    case 0:
        event_banners(false);
        g->phase = 64;
        [[fallthrough]];
    case 64:
        g->result = 0;
        sevs_task_create();
        g->phase = 65;
        break;
    case 65:
        if (g->result) {
            sevs_task_close();
            int next = next_mode_after_entry(g);
            if (next == EVENT) g->phase = 64;
            else game::change_mode(next, g);
        }
        break;
    case 96:
        event_banners(true);
        game_card_store();
        break;
    }
}

void h_select(GameFlowState* g) {
    overlay_request(10, 7);
    switch (g->phase) {
    case 0:
        if (test_battle_route(g)) break;
        g->flags &= ~(cflag::CHOICE_MADE | cflag::BEGINNER_GROUP | cflag::NET_ABORT | cflag::SERVER_STATUS);
        g->play_type = 0;
        g->flags2 = (g->flags2 & ~(cflag2::GROUP | cflag2::REMATCH_OFFERED)) | cflag2::COUNTED_PLAY;
        g->event_code = 0;
        g->event_team = -1;
        g->event_value = 0;
        g->pending_event_code = 0;
        g->pending_event_value = 0;
        g->battle_end_time = 0;
        g->notice_mask = 0;
        g->notice_kind = 0;
        set_credit_flags_from_player();
        music(114);
        if (has_card(g)) overlay_credit_display(true);
        make_game_rule(-1, &battle_setup().rule, nullptr);
        make_game_option(-1, &battle_setup().option, nullptr);
        target_markers(true);
        game_points_update();
        game_points_update();
        gsms_open();
        g->phase = 64;
        break;
    case 64:
        if (stop_flags(g)) {
            g->phase = 65;
            break;
        }
        if (g->result) {
            g->flags |= cflag::CHOICE_MADE;
            switch (g->play_type) {
            case 3: case 4: case 5: case 7:
                g->flags2 &= ~cflag2::COUNTED_PLAY;
                game::change_mode(LOBBY, g);
                break;
            case 6: {
                g->flags2 &= ~cflag2::COUNTED_PLAY;
                int sub = (g->pending_event_code >> 12) & 0xF;
                if (sub == 3 || sub == 4) g->flags2 |= cflag2::COUNTED_PLAY;
                game::change_mode(LOBBY, g);
                break;
            }
            case 8: game::change_mode(CUSTOMIZE, g); break;
            case 9: game::change_mode(STAFFROLL, g); break;
            default:
                if (g->flags & cflag::RANK_ZERO) g->flags |= cflag::CHOICE_MADE | cflag::BEGINNER_GROUP;
                commit_event_code();
                game::change_mode(LOBBY, g);
                break;
            }
        }
        break;
    case 65:
        touch_reset();
        if (wipe_covered(1)) {
            next_mode_after_play(g);
            gsms_close();
        }
        break;
    case 96: {
        overlay_credit_display(false);
        GameRuleRecord r = battle_setup().rule;
        make_game_rule(-1, &battle_setup().rule, &r);
        GameOptionRecord o = battle_setup().option;
        make_game_option(-1, &battle_setup().option, &o);
        if (g->next_mode != LOBBY) target_markers(false);
        break;
    }
    }
}

// The screens of CUSTOMIZE, TUTORIAL and STAFFROLL: opened once, closed when the mode
// leaves (the tutorial and the staff roll are marked for closing unless protected).
void mark_for_closing(uint32_t tag) {
    TaskInfo* t = find_task_by_uid(int32_t(tag));
    if (t && (t->flags & TASK_ACTIVE) && !(t->flags & TASK_PROTECTED)) t->flags |= TASK_CLOSING;
}
struct ModeScreen {
    void (*open)();
    void (*close)();
};
const ModeScreen kCustomizeScreen = {[] { cstm_task_open(); }, [] { cstm_task_close(); }};
const ModeScreen kTutorialScreen = {[] {
                                        if (!find_task_by_uid(int32_t(tag4("TUTO")))) tutorial_task_open();
                                    },
                                    [] { mark_for_closing(tag4("TUTO")); }};
const ModeScreen kStaffRollScreen = {[] { staff_roll_open(); }, [] { mark_for_closing(tag4("STFR")); }};

// CUSTOMIZE, TUTORIAL and STAFFROLL share one shape: a screen whose result 1 goes back
// to SELECT and whose other results cover the screen and end the play.
void screen_mode(GameFlowState* g, const ModeScreen& screen, bool result_minus_one_covers) {
    switch (g->phase) {
    case 0:
        mark_session(true);
        if (has_card(g)) overlay_credit_display(true);
        screen.open();
        g->phase = 64;
        break;
    case 64:
        if (stop_flags(g)) g->result = -1;
        if (result_minus_one_covers) {
            if (g->result == -1) g->phase = 65;
            else if (g->result != 0) game::change_mode(SELECT, g);
        } else {
            if (g->result == 1) game::change_mode(SELECT, g);
            else if (g->result != 0) g->phase = 65;
        }
        break;
    case 65:
        touch_reset();
        if (wipe_covered(1)) {
            next_mode_after_play(g);
            screen.close();
        }
        break;
    case 96:
        mark_session(false);
        break;
    }
}

void h_customize(GameFlowState* g) {
    overlay_request(12, 2);
    screen_mode(g, kCustomizeScreen, false);
}
void h_tutorial(GameFlowState* g) {
    if (g->phase == 96) kTutorialScreen.close();
    screen_mode(g, kTutorialScreen, true);
}
void h_staffroll(GameFlowState* g) {
    if (g->phase == 0) sound_stop();
    screen_mode(g, kStaffRollScreen, false);
}

void h_lobby(GameFlowState* g) {
    if (g->phase == 0) {
        net_pop_senders();
        if (g->play_type == 3) net_push_local_sender();
        fill_entry_record(nullptr);
        g->local_server = 0;
        g->flags &= ~(cflag::NET_ABORT | cflag::REMATCH);
        g->lobby_battles = 0;
        setup_reset_for_lobby();
        players_reset();
        music(115);
        lobby_task_open();
        g->phase = 64;
    } else if (g->phase == 64) {
        if (g->result == 1) game::change_mode(GAME_SETTING, g);
        else if (g->result != 0) game::change_mode(SELECT, g);
    } else if (g->phase == 96) {
        g->flags |= cflag::SESSION_JOINED;
    }
}

void h_game_setting(GameFlowState* g) {
    if (g->phase == 0) {
        players_reset();
        g->lobby_word = net_lobby_word();
        setup_prepare();
        struct tm now {};
        time_get_local(&now);  // the game's clock (the network service's while it has one)
        const int hour = now.tm_hour;
        if (hour >= 2 && hour <= 6) g->flags |= cflag::LATE_NIGHT; else g->flags &= ~cflag::LATE_NIGHT;
        battle_record_clear();
        enemy_reset();
        game_points_update();
        mode_select_reset_time();
        game_setting_open();
        gsld_open(g->theme, true);
        music(115);
        g->flags &= ~(cflag::STOP_CONFIRMED | cflag::BATTLE_QUIT | cflag::BATTLE_END | cflag::BATTLE_END_ARG |
                      cflag::NO_REMATCH);
        g->phase = 64;
    } else if (g->phase == 64) {
        if (g->result == 1) {
            g->battle_end_time = 0;
            g->notice_mask = 0;
            g->notice_kind = 0;
            game::change_mode(LOADING, g);
        } else if (g->result == 2) {
            gsld_close();
            g->phase = 0;
            g->result = 0;
        } else if (g->result != 0) {
            gsld_close();
            leave_session(g);
            game::change_mode(SELECT, g);
        }
    } else if (g->phase == 96) {
        g->flags &= ~cflag::KEEP_BATTLE_DATA;
        if ((g->flags & cflag::REMATCH) && (g->result == 0 || g->result == 1) &&
            battle_setup().loaded_stage == g->stage_id) {
            g->flags |= cflag::KEEP_BATTLE_DATA;
        } else {
            setup_load_release();
        }
    }
}

void h_loading(GameFlowState* g) {
    if (g->phase == 0) {
        // A card already held is this battle's, counted when it first loaded (the game
        // server had decided the battle and the set-up ran again): not counted twice.
        if (has_card(g) && !game_card_in_battle()) {
            game_card_battle_mark(true);
            count_play(g);
        }
        g->timer = int(9.5f * nominal_fps);
        music(116);
        g->phase = 64;
        return;
    }
    if (g->phase != 64) return;
    if (g->result == 0) {
        setup_load_start();
        g->result = 1;
    } else if (g->result == 1) {
        if (!setup_load_step()) g->result = 2;
    } else {
        if (battle_setup().load_failed) {
            setup_load_release();
            gsld_close();
            leave_session(g);
            game::change_mode(SELECT, g);
        } else if (net_game_server_decided()) {
            g->flags |= cflag::REMATCH;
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
        gswt_open();
        setup_build_random_table();
        sound_stop();
        report_play_start(g);
        g->phase = 1;
        break;
    case 1:
        if (g->result) g->phase = 2;
        break;
    case 2:
        open_battle_tasks();
        g->phase = 64;
        break;
    case 64:
        task_set_hold(false);
        setup_build_random_table();
        battle_setup().active = 1;
        game::change_mode(GAME_LOOP, g);
        break;
    case 96:
        msglines_show(1);
        gsld_close();
        break;
    }
}

// A decided battle's results rank every place from its own cabinet's last report (the score
// counts nothing once the result is in, and that report goes reliably): the wipe to the
// results waits for the other cabinets' reports, at most kLastReportsWaitUs (a cabinet lost
// at the end sends none; its places then rank as last heard).
constexpr uint64_t kLastReportsWaitUs = 5000000;
uint64_t g_last_reports_since = 0;

bool last_reports_in(const GameFlowState* g) {
    const GameResultSummary* r = g->game_result;
    if (!r || !r->valid) return true;
    const int missing = player_remote_reports_missing();
    if (missing == 0) return true;
    const uint64_t now = plat_usec();
    if (g_last_reports_since == 0) g_last_reports_since = now;
    if (now - g_last_reports_since < kLastReportsWaitUs) return false;
    log_print(LOG_SEV_NOTICE, "battle: the last reports of %d places did not come in %llu s; they rank as last heard\n",
              missing, static_cast<unsigned long long>(kLastReportsWaitUs / 1000000));
    return true;
}

void h_game_loop(GameFlowState* g) {
    switch (g->phase) {
    case 0:
        msglines_show(1);
        vsync_mode_requested = 3;
        mark_session(true);
        hud_word(true);
        g->flags = (g->flags & ~bit(11)) | cflag::IN_BATTLE;
        g->phase = 64;
        break;
    case 64:
        setup_random_update();
        if (battle_record_ended()) g->result += 1;
        if (g->flags & cflag::POINTS_OUT) g->result += 1;
        if (g->flags & cflag::BATTLE_END) g->result += 1;
        if (g->flags & cflag::PLAY_STOPPED) g->result += 1;
        if (g->result > 0) g->phase = 65, g_last_reports_since = 0;
        else break;
        [[fallthrough]];
    case 65:
        if (!wipe_is_active() && !last_reports_in(g)) break;
        touch_reset();
        if (!wipe_is_active()) wipe_start(0);
        if (wipe_covered(0)) game::change_mode(RESULT, g);
        break;
    case 96:
        hud_word(false);
        g->flags &= ~(cflag::IN_BATTLE | bit(11));
        game_card_battle_mark(false);
        msglines_show(0);
        mark_session(false);
        vsync_mode_requested = 0;
        battle_setup().random_values.clear();
        g->lobby_battles += 1;
        count_stopped_play(g);
        break;
    }
}

void h_gameover(GameFlowState* g) {
    if (g->phase == 0) {
        leave_session(g);
        music(-1);
        sound_stop();
        gsgo_open();
        game_card_eject();
        g_credit_idle = true;
        g->phase = 67;
    } else if (g->phase == 65 || g->phase == 66) {
        g->phase = 67;
    } else if (g->phase == 67) {
        if (g->result) game::change_mode(GAME_EXIT, g);
    } else if (g->phase == 96) {
        gsgo_close();
    }
}

// RESULT and RETRY end the same way: a rematch goes back to GAME_SETTING.
void after_result(GameFlowState* g, bool rematch) {
    if (stop_flags(g)) {
        g->flags &= ~cflag::REMATCH;
        next_mode_after_play(g);
    } else if (rematch) {
        g->flags |= cflag::REMATCH;
        game::change_mode(GAME_SETTING, g);
    } else {
        g->flags &= ~cflag::REMATCH;
        game::change_mode(SELECT, g);
    }
    if (!(g->flags & cflag::REMATCH)) {
        setup_release();
        leave_session(g);
    }
}

void h_result(GameFlowState* g) {
    switch (g->phase) {
    case 0:
        sound_stop();
        if (has_card(g)) overlay_credit_display(true);
        overlay_result_display();
        settle_battle();
        g->notice_kind = pick_after_battle_notice();
        g->flags2 &= ~cflag2::REMATCH_OFFERED;
        if (g->notice_kind >= 5) leave_session(g);
        log_battle_end();
        close_child_tasks(find_task(GAME_TASK_ID));
        // The test battle shows no results pages: its runs measure battles.
        if (setup_test_battle_kind() >= 0 ||
            ((g->play_type >= 3 && g->play_type <= 5) &&
             ((g->flags & (cflag::PLAY_STOPPED | cflag::POINTS_OUT | cflag::BATTLE_QUIT)) ||
              ended_without_results(g)))) {
            g->result = 1;
            g->phase = 64;
        } else {
            rslt_task_create();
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
            const bool rematch = !(g->flags & cflag::NO_REMATCH) && !ended_without_results(g) &&
                                 (g->flags2 & cflag2::REMATCH_OFFERED);
            after_result(g, rematch);
        }
        if (has_card(g)) {
            if (!game_card_result_write()) game_card_store();
        } else {
            title_modein_without_card();
        }
        break;
    case 96:
        if (g->play_type == 1 || g->play_type == 2) commit_event_code();
        if (is_plain_rule_battle() && !(battle_setup().rule.flags & rflag::MOCK))
            pdata_count_rule_played(battle_setup().rule.index);
        overlay_credit_display(false);
        break;
    }
}

void h_retry(GameFlowState* g) {
    overlay_request(10, 7);
    if (g->phase == 0) {
        g->phase = 64;
        if (has_card(g)) overlay_credit_display(true);
        overlay_result_display();
        target_markers(true);
        gsrt_open();
    } else if (g->phase == 64) {
        if (g->result) after_result(g, g->result == 1);
    } else if (g->phase == 96) {
        overlay_credit_display(false);
        if (g->next_mode != GAME_SETTING) target_markers(false);
    }
}

void to_gameover_screen(GameFlowState* g, TaskInfo* (*open)()) {
    if (g->phase == 0) {
        g->phase = 64;
        open();
    } else if (g->phase == 64 && g->result) {
        game::change_mode(GAMEOVER, g);
    }
}

void h_password(GameFlowState* g) { to_gameover_screen(g, spwd_open); }
void h_card_promotion(GameFlowState* g) {
    if (g->phase == 0) {
        card_slot_set_bit14(0, false);
        music(-1);
    }
    // 2: the play is on a new card; 3: its write failed, so the play was not kept.
    if (g->phase == 64 && g->result == 2) g->flags |= cflag::HAS_CARD;
    to_gameover_screen(g, gscp_open);
}
void h_game_record(GameFlowState* g) {
    if (g->phase == 0) {
        card_slot_set_bit14(0, false);
        if (has_card(g)) {
            game_card_store();
            save_slot_clear_record_kept();
        }
    }
    to_gameover_screen(g, gscr_open);
}
void h_continue(GameFlowState* g) {
    if (g->phase == 0) g->phase = 64;
}

void h_game_exit(GameFlowState* g) {
    switch (g->phase) {
    case 0:
        if (game_card_slot_busy()) break;
        hud_word(false);
        overlay_credit(false);
        gsqt_close();
        pdata_end_play();
        close_child_tasks(find_task(GAME_TASK_ID));
        setup_release();
        sound_stop();
        msglines_clear();
        target_markers(false);
        info_overlay_get(0);
        bookkeeping_end_credit();
        game_card_credit_end();
        // The card's player leaves with the card: left loaded, the waiting modes would
        // start another credit for the player without a card or a coin.
        pdata_unload();
        layout_free_theme(theme_of(g));
        g->flags &= ~cflag::HAS_CARD;
        clear_text_layers();
        g->phase = 1;
        break;
    case 1:
        leave_session(g);
        net_pop_senders();
        g->phase = 64;
        break;
    case 64:
        if (objsets_busy()) break;
        g->phase = 96;
        close_current_task();
        break;
    case 96:
        close_current_task();
        break;
    }
}

const GameModeHandlerFn kHandlers[GAME_MODE_COUNT] = {
    h_game_init, empty_handler, h_information, h_event, empty_handler, empty_handler, empty_handler,
    h_select, h_customize, h_tutorial, h_lobby, h_loading, h_game_setting, h_game_start, h_game_loop,
    empty_handler, h_continue, h_gameover, h_result, h_retry, h_staffroll, empty_handler, empty_handler,
    empty_handler, h_password, h_card_promotion, h_game_record, h_game_exit,
};

void game_task_init(void*) {
    game_flow_reset();
    bookkeeping_start_credit();
    overlay_credit(true);
    g_credit_idle = false;
}

void game_task_update(void* w) { game_task_update_state(static_cast<GameFlowState*>(w)); }

void game_task_exit(void* w) {
    overlay_credit(false);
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
    return (mode >= 0 && mode < GAME_MODE_COUNT) ? kHandlers[mode] : empty_handler;
}

namespace game {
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

void game_task_update_state(GameFlowState* g) {
    overlay_request(7, 2);
    if (g->master_state != g->master_state_prev) g->flags |= cflag::MASTER_CHANGED;
    else g->flags &= ~cflag::MASTER_CHANGED;
    g->master_seconds += nominal_frame_s * frame_step_scale;
    if (g->next_mode != g->mode) {
        if (g->handler) {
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
    if (g->flags & cflag::END_REQUESTED) {
        if (g->mode != GAME_EXIT && g->next_mode != GAME_EXIT) game::change_mode(GAME_EXIT, g);
        g->flags |= cflag::END_SEEN;
    }
    feed_play_time();
    if (net_abort_byte()) g->flags |= cflag::NET_ABORT;
    // The continue notice ran out with nothing bought: the play ends (the battle unrated).
    if ((game_point_state().state & GP_STATE_RAN_OUT) && !(g->flags & cflag::POINTS_OUT) && g->mode != GAME_EXIT) {
        g->flags |= cflag::POINTS_OUT;
        log_print(LOG_SEV_NOTICE, "game: the game points ran out; the play ends\n");
    }
    g->flags &= ~cflag::PDATA_ACTIVE;
    const uint32_t state = pdata_current().state;
    if (!(state & bit(3)) && (state & (bit(1) | bit(2)))) g->flags |= cflag::PDATA_ACTIVE;
}

void game_task_open() {
    TaskInfo* t = open_task(0, GAME_TASK_ID, GAME_TASK_ID, 1);
    if (!t) {
        log_print(11, "game task: no free task record\n");
        return;
    }
    if (t->flags & TASK_ACTIVE) {
        t->work = &game_flow();
        t->init = game_task_init;
        t->update = game_task_update;
        t->exit = game_task_exit;
        t->draw = game_task_draw;
        t->flags |= TASK_RUN_PAUSED;
    }
}

bool game_task_is_running() { return task_is_alive(GAME_TASK_ID); }

int next_mode_after_entry(GameFlowState* g) {
    int result = SELECT;
    if (!(g->shown & bit(TUTORIAL)) && (g->flags & cflag::TUTORIAL_OFFER)) result = TUTORIAL;
    g->multi_event = false;
    if (!(g->shown & bit(EVENT))) {
        int open = sevs_open_event_count();
        if (has_card(g) && open > 0) {
            result = EVENT;
            g->multi_event = open > 1;
        }
    }
    if (!(g->shown & bit(INFORMATION)) && (g->flags2 & cflag2::NEW_INFO)) {
        g->shown |= bit(INFORMATION);
        return INFORMATION;
    }
    if (!(result == EVENT && g->multi_event)) g->shown |= bit(result);
    return result;
}

void next_mode_after_play(GameFlowState* g) {
    if (g->mode == GAMEOVER) return;
    int next = (has_card(g) && game_card_record_kept()) ? GAME_RECORD : GAMEOVER;
    game::change_mode(next, g);
}

void game_replay_setting_to_server() {
    if (!game_server_working()) return;
    NetForm_GameRule rule;
    rule.clear();
    fill_game_rule_form(&rule);
    NetForm_GameOption option;
    option.clear();
    fill_game_option_form(&option);
    rule.src_spid = net_get_sender()->own_spid();
    NetForm_Master master;
    master.master = -1;
    master.flag = game_flow().master_flags;
    gs_replay_game_setting(rule, option, master, net_get_sync_time());
}
