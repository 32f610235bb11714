// What the application core asks of the subsystems above it: the player data, the
// operator settings and backup of the card module, the network session and the title-
// server link, the scoring's after-battle conditions, the text printer and the message-
// line lists. Every entry starts as an answer that is right without those subsystems
// (no player, no session, nothing drawn); start-up puts the real ones in (core_install).
#pragma once
#include <cstdint>

struct CoreImports {
    // ---- player data ----
    int (*pilot_rank)();                       // byte 1 of word 1299 of the player data
    int (*stats_byte)(int offset);             // a byte of the stats block (signed)
    bool (*ranking_block)(int32_t words[24]);  // the 96-byte ranking-battle block; false: none
    int (*status_word)();                      // the player data's status word
    int (*game_points)();                      // the current player's game points
    int (*grade_sum)();                        // sum of the pilot's five grade bytes
    uint32_t (*clan_flags)();                  // flags of the clan entry in force (0 none)
    bool (*rematch_byte_take)();               // clears the rematch byte; true when it was set
    void (*reset_local_player)();
    // ---- operator settings, backup and bookkeeping ----
    int (*cabinet_role)();                     // the start-up mode byte (1, 2: the venue's server)
    int (*defrag_day)();                       // byte 33 of the operator settings' system block
    void (*set_defrag_day)(int value);
    void (*backup_commit)();
    void (*bookkeeping_count_disconnect)();
    bool (*store_event_window)();
    // ---- network session and title server ----
    int32_t (*battle_clock_ms)();
    void (*net_leave_lobby)(int a, int b);
    bool (*net_abandon_battle)();              // true when the network task abandoned the battle
    bool (*network_battle_blocked)();          // the network battle cannot start
    int32_t (*place_id)();
    int (*title_link_level)();
    // Network service: authenticated, a download instruction held, its file address, the
    // authentication client failed to start, the server time, authentication enabled, the
    // download address is a numeric IP address.
    bool (*net_authenticated)();
    bool (*net_has_download)();
    const char* (*net_download_url)();
    bool (*net_auth_client_failed)();
    int64_t (*net_server_time)();
    int32_t (*net_auth_enabled)();
    bool (*net_download_addr_numeric)();
    // ---- the after-battle notice's conditions (scoring and the player records) ----
    int (*event_restriction_bits)();           // the player's event restriction bits
    int (*evaluated_event_entry)();            // flags of the evaluated event entry
    bool (*rank_rise)();                       // a rank rise with a table value to record
    bool (*coop_below_threshold)();            // coop difficulty below the grade's threshold
    bool (*coop_final_level)();
    bool (*winner_differs_from_team)();
    bool (*pending_result_counter)();          // per-player pending byte or positive counter
    int (*event_rank)();                       // stats-block event rank (updated by a rise or fall)
    int (*pilot_rank_updated)();               // -1: the pilot rank as it is
    // ---- drawing and the message-line lists ----
    void (*text_draw)(int font, int w, int h, int x, int y, const char* text);
    void* (*lines_create)();                   // null: no list (the holder keeps none)
    void (*lines_destroy)(void* list);
    void (*lines_clear)(void* list);
    void (*lines_age)(void* list, int frames);
};

CoreImports& core_imports();           // never an empty entry
void core_imports_reset();             // back to the answers without the subsystems above
