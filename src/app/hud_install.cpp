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
#include "customize/cstm_table.h"
#include "core/gamerule.h"
#include "gamenet/net_session.h"
#include "hud/announce.h"
#include "hud/battle_hud.h"
#include "hud/cockpit_world.h"
#include "ui2d/touch_panel.h"
#include "sound/stream.h"
#include "hud/battle_clock.h"
#include "hud/feed.h"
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
#include "testmenu/watch_view.h"

namespace {
// Without a tutorial work block the answer is -1, so that a missing tutorial does not read as step
// 0.
int tutorial_step() {
    const TutorialWork* w = tutorial_work();
    return w ? w->step : -1;
}
// Follows the same rule as tutorial_step. Each call fetches the work pointer again and keeps
// nothing, so the two stay right when the block comes or goes between calls.
int tutorial_phase() {
    const TutorialWork* w = tutorial_work();
    return w ? w->phase : -1;
}
// The attract task's movie pages (kinds 1..3) and its title demo (kind 4): the board then
// hides its events and pictures.
void hide_sequence_overlay() { gsqt_hide_once(); }
bool attract_movie_playing() {
    // The task is asked first and adv_work is called only while it is alive; a dead task and a
    // null block both end as false in the next line.
    const AdvWork* w = adv_task_alive() ? adv_work() : nullptr;
    // Both ends count: page kinds 1 and 4 give true, 0 and 5 give false.
    return w && w->page_kind >= 1 && w->page_kind <= 4;
}

// Copies two words of the item's record out to the caller. Both pointers are written without a
// null test, so the caller must pass valid ones.
bool customise_item_words(uint32_t item, uint32_t* kind, uint32_t* word2) {
    const CustomItem* it = cstm_get_item(item);
    // An unknown item returns before either output is written, so the caller must look at the
    // result before using the words.
    if (!it) return false;
    *kind = it->kind_word;
    *word2 = it->kind_value;
    return true;
}

// The list has two halves: first the functions of the front end and the local adapters above, then
// entries taken over from the HUD's own defaults. Install and check share it, so a slot left out
// here is missed by both.
void rows(ImportsRows& r) {
    HudImports& t = r.table("hud", hud_imports());
    r.row("sortie_screen_close", t.sortie_screen_close, sortie_screen_close);
    r.row("hide_sequence_overlay", t.hide_sequence_overlay, hide_sequence_overlay);
    r.row("tutorial_running", t.tutorial_running, tutorial_running);
    r.row("tutorial_note", t.tutorial_note, tutorial_note_event);
    // The step and phase rows need the adapters because the tutorial keeps these values as fields
    // of its work block; the two rows before them take tutorial functions directly.
    r.row("tutorial_step", t.tutorial_step, tutorial_step);
    r.row("tutorial_phase", t.tutorial_phase, tutorial_phase);
    r.row("attract_shows_force", t.attract_shows_force, rank_board_shows_force);
    r.row("attract_movie_playing", t.attract_movie_playing, attract_movie_playing);
    r.row("cutscene_start", t.cutscene_start, autoscene_start);
    r.row("cutscene_scene", t.cutscene_scene, autoscene_current_scene);
    r.row("cutscene_finished", t.cutscene_finished, autoscene_is_finished);
    r.row("cutscene_battle_ended", t.cutscene_battle_ended, autoscene_note_battle_end);
    r.row("item_words", t.item_words, customise_item_words);
    r.row("view_follows_free_camera", t.view_follows_free_camera, watch_view_follows_free_camera);
    r.row("watch_free_camera", t.watch_free_camera, watch_view_free_camera);
    // The outside world's entries start as the real ones.
    const HudImports& d = hud_imports_defaults();
    // From here on the same field name stands three times in a row: as text, as the slot and as
    // the source in the defaults. Keep all three alike when adding or copying a line, since two
    // entries with the same signature could be crossed without a compile error.
    r.row("touch_state", t.touch_state, d.touch_state);
    r.row("news_text", t.news_text, d.news_text);
    // The one entry of this table that goes in through neutral_row, although its source is the
    // defaults table like that of its neighbours. The model's list uses the same call for an
    // effect switch with an empty body and a row type that is a constant 0.
    r.neutral_row("next_schedule", t.next_schedule, d.next_schedule);
    r.row("title_link_level", t.title_link_level, d.title_link_level);
    r.row("net_linked", t.net_linked, d.net_linked);
    r.row("net_battle_possible", t.net_battle_possible, d.net_battle_possible);
    r.row("net_link_lost", t.net_link_lost, d.net_link_lost);
    r.row("game_server_request", t.game_server_request, d.game_server_request);
    r.row("net_send_form", t.net_send_form, d.net_send_form);
    r.row("net_queue_form", t.net_queue_form, d.net_queue_form);
    r.row("voice_release", t.voice_release, d.voice_release);
    r.row("voice_length", t.voice_length, d.voice_length);
    r.row("music_playing", t.music_playing, d.music_playing);
    r.row("music_play", t.music_play, d.music_play);
    r.row("music_volume", t.music_volume, d.music_volume);
    r.row("voice_play", t.voice_play, d.voice_play);
    r.row("line_voice", t.line_voice, d.line_voice);
    r.row("say_operator", t.say_operator, d.say_operator);
    r.row("say_system", t.say_system, d.say_system);
    r.row("wall_time", t.wall_time, d.wall_time);
    r.row("battle_clock_ms", t.battle_clock_ms, d.battle_clock_ms);
    r.row("micro_clock", t.micro_clock, d.micro_clock);
    r.row("closing_active", t.closing_active, d.closing_active);
    r.row("seconds_to_close", t.seconds_to_close, d.seconds_to_close);
    r.row("seconds_to_maintenance", t.seconds_to_maintenance, d.seconds_to_maintenance);
    r.row("seconds_to_national_end", t.seconds_to_national_end, d.seconds_to_national_end);
    r.row("seconds_to_data_end", t.seconds_to_data_end, d.seconds_to_data_end);
}
}  // namespace

// Builds its own ImportsRows in install mode, which lives just for this call.
void hud_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
}

// Takes the caller's ImportsRows, so one object can be passed through the checks of several
// modules in turn.
void hud_imports_check(ImportsRows& r) { rows(r); }
