// The HUD's imports, in one table with two kinds of entry. The front end above it (the
// screens between battles, attract's cut-scenes and tutorials): the battle layer may not
// include it, so these start as the answers of a program without the front end (no sortie
// screen, no cut-scene, no tutorial) until start-up puts the real ones in (hud_install.cpp).
// The services that need the outside world (the touch-panel device, the title server, the
// network, the voice and music streams, the clocks and the venue day's deadlines): these
// start as the real ones and stay a boundary so that tests can replace them. Tests replace
// the clocks and deadlines, the touch state, the title-server and network entries (the forms sent and queued among them), the
// voices, the music and the front end's answers (tests/support/scoped_imports.h).
#pragma once
#include <cstddef>
#include <cstdint>

class AbstractNetForm;
struct TouchDeviceState;

struct HudImports {
    // The front end.
    void (*sortie_screen_close)(); // closes it (no screen: nothing)
    void (*hide_sequence_overlay)();  // the game-sequence overlay hidden this frame (none: nothing)
    bool (*tutorial_running)();    // the tutorial task runs in the tutorial game mode (none: false)
    void (*tutorial_note)(uint32_t bit, int player);  // an event the rules tutorial waits for
    int (*tutorial_step)();        // the running tutorial's step word (none: -1)
    int (*tutorial_phase)();       // its phase word: 0 selection, 1 play (none: -1)
    bool (*attract_shows_force)();    // the ranking board shows a faction-standings event (none: false)
    bool (*attract_movie_playing)();  // the attract page is a movie or the title demo (none: false)
    void (*cutscene_start)(int32_t scene);  // the cut-scene task plays a scene (none: nothing)
    int32_t (*cutscene_scene)();   // the scene id that shows (set up, not finished); 0 none
    bool (*cutscene_finished)();   // the scene has reached its end frame (none: false)
    // The battle has ended: the scene holds its last frame and names the pilots (none: nothing).
    void (*cutscene_battle_ended)();
    // The outside world.
    bool (*touch_state)(TouchDeviceState& out);  // the touch-panel device; false without it
    const char* (*news_text)();      // the title-server session's news line; null none
    bool (*next_schedule)(uint8_t* out, size_t size);  // the session's next battlefield schedule (raw record); false none
    int (*title_link_level)();       // the title-server link level 0..3
    bool (*net_linked)();            // the network task is up and its link is not down
    bool (*net_battle_possible)();   // a network battle can start now
    bool (*net_link_lost)();         // the network task is up and has lost its link
    void (*game_server_request)(int code);  // a request form to the game server
    bool (*net_send_form)(AbstractNetForm& form, int player);   // sent at once; false not sent
    void (*net_queue_form)(AbstractNetForm& form, int player);  // bundled with the frame's forms
    // The sound layer's voice and music streams (the archives and the mixer).
    void (*voice_release)(int32_t voice);  // stops the voice if it plays
    int (*voice_length)(int32_t voice);    // frames, 0 unknown
    bool (*music_playing)(int id);         // a stream plays that music
    void (*music_play)(int id);            // stops the previous music stream first
    void (*music_volume)(float volume);    // of the music stream, 0..1
    void (*voice_play)(int32_t voice);     // a voice on any free stream
    // A chat or announcement line's voice at a position (0 centre, 1 ally, 2 enemy): its
    // handle, -1 when none plays.
    int (*line_voice)(int32_t voice, int position);
    // The operators' and the system's voice lines said by number (the comm module's lines,
    // voiced on the streams); false when the number names no line.
    bool (*say_operator)(int32_t message, int player);
    bool (*say_system)(int32_t message, int player);
    // The clocks, and the venue day's deadlines the schedules make of the wall clock.
    int64_t (*wall_time)();            // seconds since 1970 UTC
    uint32_t (*battle_clock_ms)();     // the synchronised network time the battle runs on
    uint32_t (*micro_clock)();         // the platform's microsecond clock
    bool (*closing_active)();          // today has a closing time
    int (*seconds_to_close)();         // seconds left of each deadline; -1 none
    int (*seconds_to_maintenance)();
    int (*seconds_to_national_end)();
    int (*seconds_to_data_end)();
    // The customise item table of the front end: an item's kind word and second word (its
    // kind value); false for no item (no table: false).
    bool (*item_words)(uint32_t item, uint32_t* kind, uint32_t* word2);
    // The test menu's free cameras: the debug camera is on or the watch view flies its own,
    // so the map follows the camera rather than the own robot (no test menu: false).
    bool (*view_follows_free_camera)();
    // The watch view flies its own camera (its mode 1): the target info then shows every
    // robot unhidden and the machines the watched robot sits in (no test menu: false).
    bool (*watch_free_camera)();
};
HudImports& hud_imports();
const HudImports& hud_imports_defaults();

// Start-up: the front end's answers into the table, and the check of each entry.
class ImportsRows;
void hud_install();
void hud_imports_check(ImportsRows& rows);
