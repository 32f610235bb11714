// The HUD's imports: answers for a program without the front end, and the real services.
#include "hud/hud_imports.h"

#include "card/card_services.h"
#include "card/closing.h"
#include "card/deadline.h"
#include "gamenet/net_session.h"
#include "hud/msg_comm.h"
#include "ui2d/touch_panel.h"
#include "netservice/nupl.h"
#include "platform/clock.h"
#include "sound/sound.h"
#include "sound/stream.h"

namespace {

// Builds the table of function pointers through which the HUD calls the rest of the program. Small
// adapters give the front-end entries their empty answers and fit the real services to the
// signatures the table wants. One function holds the constant defaults, the other hands out a
// single mutable copy that start-up code and tests overwrite entry by entry. Writing to that copy
// leaves the defaults intact, so they can still be read afterwards.
void no_sortie_screen_to_close() {}  // also no sequence overlay to hide, no cut-scene to tell
bool no_cutscene() { return false; }  // also none finished, no tutorial running
void no_tutorial(uint32_t, int) {}
int no_tutorial_step() { return -1; }  // also its phase
bool no_attract_page() { return false; }
void no_cutscene_to_start(int32_t) {}
int32_t no_cutscene_scene() { return 0; }
// The title-server session keeps no next battlefield schedule yet.
bool no_next_schedule(uint8_t*, size_t) { return false; }
// Without a network task both this and network_link_lost are false, so "not linked" does not imply
// "lost".
bool network_linked() { return net_get_task() != nullptr && !net_is_link_down(); }
bool network_battle_possible() { return net_can_start_network_battle(0); }
bool network_link_lost() { return net_get_task() != nullptr && net_is_link_down(); }
void game_server_request(int code) { net_send_game_server_request(code, 0); }
// The cut to 32 bits wraps about every 71.6 minutes; take unsigned differences instead of
// comparing two readings.
uint32_t micro_clock() { return uint32_t(plat_usec()); }
void voice_release(int32_t voice) {
    // Negative means no stream plays this voice, so releasing one that has already ended does
    // nothing.
    const int n = adx_find_playing(voice);
    if (n >= 0) snd_stream_stop(n);
}
bool music_playing(int id) { return adx_find_playing(id) >= 0; }
void music_play(int id) { snd_bgm_play(id); }
void voice_play(int32_t voice) { snd_play_voice(voice, false, 0, 0); }
// Success is always handle 0, so it cannot tell two playing voices apart.
int line_voice(int32_t voice, int position) { return snd_play_voice(voice, false, position, 0) ? 0 : -1; }
int to_close() { return closing_seconds_to_close(); }
int to_national_end() { return closing_seconds_to_national_end(); }
int to_data_end() { return closing_seconds_to_data_end(); }
bool no_item_table(uint32_t, uint32_t*, uint32_t*) { return false; }
bool no_free_camera() { return false; }

}  // namespace

const HudImports& hud_imports_defaults() {
    // Filled by position, so the order must follow HudImports's members; swapping two entries of
    // the same signature, such as two deadlines, still compiles.
    static const HudImports t = {
        no_sortie_screen_to_close,
        no_sortie_screen_to_close,
        no_cutscene,
        no_tutorial,
        no_tutorial_step,
        no_tutorial_step,
        no_attract_page,
        no_attract_page,
        no_cutscene_to_start,
        no_cutscene_scene,
        no_cutscene,
        no_sortie_screen_to_close,
        tpdev_device_state,
        nupl_get_news_text,
        no_next_schedule,
        nupl_get_link_level,
        network_linked,
        network_battle_possible,
        network_link_lost,
        game_server_request,
        net_send_form,
        net_queue_form,
        voice_release,
        adx_get_voice_length,
        music_playing,
        music_play,
        snd_bgm_set_volume,
        voice_play,
        line_voice,
        comm_play_operator_line,
        comm_play_system_line,
        plat_wall_time,
        net_get_sync_time,
        micro_clock,
        closing_schedule_active,
        to_close,
        closing_seconds_to_maintenance,
        to_national_end,
        to_data_end,
        no_item_table,
        no_free_camera,
        no_free_camera,
    };
    return t;
}

HudImports& hud_imports() {
    // Copied once, on the first call; later overrides last until something writes the entry again.
    static HudImports t = hud_imports_defaults();
    return t;
}
