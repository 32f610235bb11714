// What the network session needs of game systems that stand above it or are not
// built yet: one record of hooks, installed at start-up. Every hook may be null; the
// session then takes the neutral answer named beside it.
#pragma once
#include <cstdint>

class AbstractNetForm;
struct NetSource;
class NetForm_MatchReq;
class NetForm_MatchReqExt4;
class NetForm_MatchResult2;

// The game systems that received battle forms are handed to.
enum class NetGameSystem : uint8_t {
    players,
    enemies,
    bullets,
    items,
    plants,
    machines,
    control_points,
    conquest_objects,
    markers,
    field_objects,
    happenings,
    message_window,
    game_mode,
    hud_flags,
    count
};

struct NetSessionLinks {
    // Received battle forms and set-up forms to the game system (null: dropped).
    void (*hand_form)(NetGameSystem system, AbstractNetForm& form);
    // Forms for the player records, with the transport's identity of the station that
    // delivered them (null: they go to hand_form like the others).
    void (*hand_player_form)(NetSource source, AbstractNetForm& form);
    // Game-server task: start (role 0 battle, 1 lobby), stop, running (null: none).
    void (*start_game_server_task)(int role, uint8_t seed, bool skip_gap);
    void (*stop_game_server_task)();
    bool (*game_server_working)();
    bool (*lobby_is_joined)();               // null: false
    uint16_t (*lobby_room_attr)();           // null: 0
    // The player module: this cabinet's own player index (-1 none) and the game's
    // local player index (null: nothing).
    void (*set_own_player)(int id);
    bool (*player_is_bot)(int id);           // GameOut's is_bot (null: false)
    void (*set_status_bit9)(bool on);        // current player's status bit 0x200
    void (*set_matching_serial)(uint32_t serial);
    // Cabinet start-up settings (null: mode 0, IFNO 0, cabinet id 1).
    int (*startup_mode)();
    int (*ifno)();
    int (*cabinet_id)();
    // The session mode chosen at launch (-1 or null: from the start-up mode).
    int (*session_mode)();
    // Game-mode control (null: 0 / false).
    int (*game_mode)();
    int (*game_sub_state)();
    int (*select_mode)();
    bool (*event_check)();
    int (*rule_match_kind)();
    uint32_t (*game_debug_flags)();
    // Network service and notices (null: not ready / no blocking / false).
    bool (*service_ready)();
    int (*title_blocking_code)();
    bool (*closing_notice)(int flag);
    // The matching server's address from the title server (null: unknown).
    bool (*matching_server_info)(char* address, int size, int* matching_port, int* ping_port);
    // Matching request contents from the game's matching conditions (null: zeros).
    void (*fill_match_req)(NetForm_MatchReq& form);
    void (*fill_match_req_ext)(NetForm_MatchReqExt4& form);
    void (*apply_match_result)(const NetForm_MatchResult2& form);
    // Seeding hooks of a local take-over, in replay order (null: none).
    void (*run_seeding_hooks)();
    // The local IPv4 address as dotted text once known (null: unknown).
    bool (*local_address)(char* text, int size);
    // Error word of the application (the client ORs 0x10 on a caught exception).
    void (*set_error_flags)(uint32_t bits);
    // Venue file server, name filter and address record, once a frame (null: nothing).
    void (*step_venue_late)();
};

void net_set_links(const NetSessionLinks& links);
const NetSessionLinks& net_links();
