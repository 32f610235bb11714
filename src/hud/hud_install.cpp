// Start-up: the HUD's imports from the front end.
#include "hud/hud_imports.h"


#include "attract/adv.h"
#include "attract/autoscene.h"
#include "attract/rank_board.h"
#include "base/imports_rows.h"
#include "attract/tutorial.h"
#include "bot/bot_knowledge.h"
#include "card/card_services.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "gamenet/net_session.h"
#include "hud/announce.h"
#include "hud/battle_hud.h"
#include "hud/cockpit_world.h"
#include "hud/touch_panel.h"
#include "sound/stream.h"
#include "hud/battle_clock.h"
#include "hud/feed.h"
#include "hud/map_world.h"
#include "hud/msg_comm.h"
#include "hud/msg_db.h"
#include "player/player.h"
#include "player/player_work.h"
#include "sound/sound.h"
#include "hud/end_sequence.h"
#include "score/score.h"
#include "score/score_rank.h"
#include "screens/gameseq/end_play.h"
#include "screens/gameseq/sortie.h"

namespace {
int tutorial_step() {
    const TutorialWork* w = tutorial_work();
    return w ? w->step : -1;
}
int tutorial_phase() {
    const TutorialWork* w = tutorial_work();
    return w ? w->phase : -1;
}
// The attract task's movie pages (kinds 1..3) and its title demo (kind 4): the board then
// hides its events and pictures.
void hide_sequence_overlay() { gsqt_hide_once(); }
bool attract_movie_playing() {
    const AdvWork* w = adv_task_alive() ? adv_work() : nullptr;
    return w && w->page_kind >= 1 && w->page_kind <= 4;
}

// The battle HUD's clock and end decision: the tutorial test; scoring (the kind-5 goal, the
// best player, the score clock); the cut-scene. The battle clock and the result form keep
// their defaults (network time, the session's queue).
void score_clock_begin(float seconds, uint32_t now) { score_clock_start(seconds, now); }
void score_clock_advance(float seconds, uint32_t now) { score_clock_step(seconds, now); }
void score_clock_finish(uint32_t now) { score_clock_end(now); }
bool end_sequence_finished(BattleHudWork* w) { return !end_sequence_step(w); }

void install_battle_hud() {
    BattleHudLinks l;
    l.kind5_complete = score_kind5_complete;
    l.best_score_player = score_best_player;
    l.score_clock_start = score_clock_begin;
    l.score_clock_step = score_clock_advance;
    l.score_clock_end = score_clock_finish;
    l.tutorial_running = tutorial_running;
    l.cutscene_playing = autoscene_is_playing;
    l.end_sequence_step = end_sequence_finished;
    battle_hud_set_links(l);
}

// Chat and event messages: players through the player services, forms through the network
// session, voices through the sound layer, the lines through the battle HUD's feeds. The
// player records' comm marks, the cut-scene hold and the bots' other answers keep their
// defaults (nothing shown, nothing held).
int local_player() { return has_local_player() ? get_local_player_index() : -1; }
// An empty prefix or subject is none.
const char* text_or_none(const char* text) { return text && *text ? text : nullptr; }
// An operator line takes its row's priority for the speaker's team (2: no team).
void post_operator_line(int player, const char* text, int row, int flag, int voice) {
    const int team = get_player_team(player);
    const int priority = msgdb_get_row_priority(row, team == 0 || team == 1 ? team : 2);
    hud_post_announcement(player, text, priority, flag, voice, row);
}

void install_comm() {
    CommLinks l;
    l.local_player = local_player;
    l.simulated_here = [](int p) { return is_player_controlled_here(p); };
    l.player_exists = [](int p) { return get_player_work(p) != nullptr; };
    l.is_enemy_of_local = [](int p) { return is_enemy_player(p); };
    l.same_team = [](int a, int b) { return is_same_team(a, b); };
    // Bots simulated here hear chat through their knowledge holder's queues.
    l.bot_receive_chat = [](int row, int bot, int sender, int value, int team_flag) {
        bot_chat_receive(bot, row, sender, value, team_flag);
    };
    l.computer_driven = [](int p) { return is_player_bot(p); };
    l.position = [](int p, Vec3& out) { return get_player_position(p, out); };
    l.team = [](int p) { return get_player_team(p); };
    l.play_voice = [](uint32_t id, bool, int position, int) {
        return snd_play_voice(int32_t(id), false, position, 0) ? 0 : -1;
    };
    l.play_stream_voice = [](uint32_t id) { return snd_play_voice(int32_t(id), false, 0, 0) ? 0 : -1; };
    l.network_task = [] { return net_get_task() != nullptr; };
    l.pending_stage_current = is_pending_stage_current;
    l.send_form = [](AbstractNetForm& f, int pid) { return net_send_form(f, pid); };
    l.queue_form = [](AbstractNetForm& f, int pid) { net_queue_form(f, pid); };
    // The battle HUD's feeds: chat log, event log, score notices, radio and announcements.
    l.chat_log_line = [](int sender, const char* text, int addressee) { hud_post_chat_line(sender, text, addressee); };
    l.post_announcement = [](const char* text, const char* object_name, int actor, int object, int style, int extra) {
        hud_post_event_line(text, text_or_none(object_name), actor, object, style, extra);
    };
    l.post_notice = [](const char* word, const char* subject, int player, int object, int kind, int value,
                       uint32_t flags) { hud_post_notice(text_or_none(subject), word, object, player, kind, value, flags); };
    l.post_chat_notice = [](int row, int speaker, const char* text, int value, int voice) {
        hud_post_radio(row, speaker, text, value, voice);
    };
    l.post_operator_line = post_operator_line;
    comm_set_links(l);
}


// The battle HUD's announcements: the operator's voices (the operator and system message
// sets).
int local_team() {
    const int t = has_local_player() ? get_player_team(get_local_player_index()) : 0;
    return t == 1 ? 1 : 0;
}
bool coop() { return is_coop_battle(); }
int play_type() { return int(game_flow().play_type); }
void install_battle_parts() {
    AnnounceLinks a;
    a.say_team = [](int32_t id, int player) { return comm_play_operator_line(id, player); };
    a.say_event = [](int32_t id, int player) { return comm_play_system_line(id, player); };
    a.own_team = local_team;
    a.own_player = [] { return has_local_player() ? get_local_player_index() : -2; };
    a.play_type = play_type;
    a.coop = coop;
    hud_announce_set_links(a);
}

void rows(ImportsRows& r) {
    HudImports& t = r.table("hud", hud_imports());
    r.row("sortie_screen_open", t.sortie_screen_open, sortie_screen_is_open);
    r.row("sortie_screen_close", t.sortie_screen_close, sortie_screen_close);
    r.row("hide_sequence_overlay", t.hide_sequence_overlay, hide_sequence_overlay);
    r.row("cutscene_playing", t.cutscene_playing, autoscene_is_playing);
    r.row("tutorial_running", t.tutorial_running, tutorial_running);
    r.row("tutorial_note", t.tutorial_note, tutorial_note_event);
    r.row("tutorial_step", t.tutorial_step, tutorial_step);
    r.row("tutorial_phase", t.tutorial_phase, tutorial_phase);
    r.row("attract_shows_force", t.attract_shows_force, rank_board_shows_force);
    r.row("attract_movie_playing", t.attract_movie_playing, attract_movie_playing);
    // The outside world's entries start as the real ones.
    const HudImports& d = hud_imports_defaults();
    r.row("touch_state", t.touch_state, d.touch_state);
    r.row("news_text", t.news_text, d.news_text);
    r.row("next_schedule", t.next_schedule, d.next_schedule);
    r.row("title_link_level", t.title_link_level, d.title_link_level);
    r.row("net_linked", t.net_linked, d.net_linked);
    r.row("net_battle_possible", t.net_battle_possible, d.net_battle_possible);
    r.row("net_link_lost", t.net_link_lost, d.net_link_lost);
    r.row("game_server_request", t.game_server_request, d.game_server_request);
    r.row("voice_release", t.voice_release, d.voice_release);
    r.row("voice_length", t.voice_length, d.voice_length);
    r.row("music_playing", t.music_playing, d.music_playing);
    r.row("music_play", t.music_play, d.music_play);
    r.row("music_volume", t.music_volume, d.music_volume);
    r.row("voice_play", t.voice_play, d.voice_play);
    r.row("wall_time", t.wall_time, d.wall_time);
    r.row("micro_clock", t.micro_clock, d.micro_clock);
    r.row("closing_active", t.closing_active, d.closing_active);
    r.row("seconds_to_close", t.seconds_to_close, d.seconds_to_close);
    r.row("seconds_to_maintenance", t.seconds_to_maintenance, d.seconds_to_maintenance);
    r.row("seconds_to_national_end", t.seconds_to_national_end, d.seconds_to_national_end);
    r.row("seconds_to_data_end", t.seconds_to_data_end, d.seconds_to_data_end);
}
}  // namespace

void hud_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
    install_comm();
    install_map_world(map_world_live());  // the map: players, rule, screen, sound, objectives, items
    install_battle_hud();
    install_battle_parts();
}

void hud_imports_check(ImportsRows& r) { rows(r); }
