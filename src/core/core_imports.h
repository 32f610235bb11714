// The application core's imports. The core sits below the services and the engine, so
// these are a lower layer reaching higher ones: the render thread, the owners of the general
// parameters' tuning entries, the card module's player data,
// the score's rank move of a tallied battle, the network session and the title-server link, the
// battle's object accessors for the one part matrix the engine asks; and the
// microsecond clock, which tests set. (The battle set-up's loading and its forms sit above
// and call their owners plainly: customize/battle_loading.h, battle/setupnet.h.) Defaults are the answers of a program
// without the higher layer (no render thread, tuning not taken, no card, not linked, no
// objects) and the platform's clock;
// start-up puts the real ones in (core_install.cpp). Tests replace the clock, the render-thread
// entries, the tuning, card and network entries (tests/support/scoped_imports.h).
#pragma once
#include <cstdint>

#include "base/mat.h"

struct BattleRankMove;

struct CoreImports {
    // Frame timing: the microsecond clock (a test replaces it), the render thread.
    uint32_t (*now_us)();
    void (*set_swap_interval)(int interval);
    bool (*render_thread_running)();
    void (*wait_render_frame_done)();  // its frame-done event, then its idle state word
    int32_t (*render_frame_us)();      // its time for its last frame

    // Tuning entries of the general parameters: the arms table (kind 2) and the score
    // tables (kinds 4..6); true when the owner took the value.
    bool (*arms_tuning)(int arms_id, int param, float value);
    bool (*score_tuning)(int kind, int row, uint32_t value_bits);

    // A cut-scene plays (the attract's cut-scene player; none: false): the one answer every
    // subsystem below the front end asks through `game_cutscene_playing` (core/gameflow.h).
    bool (*cutscene_playing)();
    // The cut-scene leaves the field objects drawn (none plays: true): the weapons', field
    // equipment's, objectives', enemies' and stage objects' one answer, through
    // `game_cutscene_objects_visible` (core/gameflow.h).
    bool (*cutscene_objects_visible)();
    // The sortie screen is up (the front end's; none: false): the HUD's and the follow
    // camera's one answer, through `game_sortie_screen_open` (core/gameflow.h).
    bool (*sortie_screen_open)();

    // Player data of the current card.
    int (*pilot_rank)();          // the pilot's rank byte
    int (*stats_byte)(int offset);  // a byte of the stats block (signed; 0 outside it)
    int (*game_points)();         // the current player's game points
    int (*grade_sum)();           // sum of the pilot's five grade bytes
    // The pilot's team record: 24 words (the clan's flag and id at 0 and 1, the group's at 9
    // and 10, their rule indexes at 19 and 20), all 0 without a clan.
    void (*team_record)(int32_t out[24]);
    // The team word of this cabinet's pilot's battle record (-1 without one): the one answer
    // the stage sets and the stage objects ask too, through `game_own_team` (core/gameflow.h).
    int (*own_team)();


    // Network session and title server.
    int32_t (*battle_clock_ms)();
    void (*net_leave_lobby)(int a, int b);
    bool (*network_battle_blocked)();  // the network battle cannot start
    int32_t (*place_id)();
    int (*title_link_level)();
    // The event schedule's state bits of an event of the general parameters (0x02 running,
    // 0x10 / 0x20 before or after today's opening hours; 0 unknown).
    uint32_t (*event_state)(uint16_t id);
    // The rank move of the battle just tallied (the score's record of this cabinet's pilot,
    // core/gameflow.h); false when no tally of this battle holds one.
    bool (*battle_rank_move)(BattleRankMove* out);

    // The part matrix of the object a handle names (the battle's object accessors,
    // field/objaccess.h): what the engine's attached scene objects follow,
    // through `game_object_part_matrix` (core/gameflow.h). The default finds nothing.
    bool (*object_part_matrix)(uint32_t handle, int part, Mat4* out);
};

// The platform's microsecond clock as frame timing reads it (the default and the real one).
uint32_t core_clock_us();

CoreImports& core_imports();
const CoreImports& core_imports_defaults();
// Back to the defaults (tests): the entries and the defragment day kept without settings.
void core_imports_reset();

// Start-up (core_install.cpp): the real functions, and the check of each entry.
class ImportsRows;
void core_install();
void core_imports_check(ImportsRows& rows);
