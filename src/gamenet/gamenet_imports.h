// The network session's imports: the session is a transport below the battle, so handing
// what it receives to the battle and asking the battle's owners are a lower layer reaching
// higher ones. The owners of the received battle forms (the player records take theirs with
// the delivering station), the game server this cabinet hosts and its lobby, the player
// module's own player and bot answers, the take-over's seeding and the closing-time notice.
// (The matching-server view and live watching sit in the test menu above the battle and
// call it plainly: testmenu/net_view.h.)
// Defaults are the answers of a program without the battle: forms are dropped, no game
// server is hosted or working, no lobby, no bots, nothing to seed, no closing notice. The
// start-up checks' servers, the clock and the interface tables start as the real ones (the
// session's, the network service's and the platform's), the reboot the system services'.
// Start-up puts the real ones in (gamenet_install.cpp). Tests replace the form owners, the
// game-server task, the start-up checks' servers, the clock, the interface tables and the
// reboot (tests/support/scoped_imports.h).
#pragma once
#include <cstdint>

class AbstractNetForm;
struct NetSource;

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

struct GamenetImports {
    // Received battle and set-up forms to their game system; the player records' forms
    // with the transport's identity of the station that delivered them.
    void (*hand_form)(NetGameSystem system, AbstractNetForm& form);
    void (*hand_player_form)(NetSource source, AbstractNetForm& form);
    // The game-server task this cabinet hosts: start (role 0 battle, 1 lobby), stop, running.
    void (*start_game_server_task)(int role, uint8_t seed, bool skip_gap);
    void (*stop_game_server_task)();
    bool (*game_server_working)();
    bool (*lobby_is_joined)();
    // The player module: this cabinet's own player index (-1 none), GameOut's is_bot, and
    // the current player's game-in status bit.
    void (*set_own_player)(int id);
    bool (*player_is_bot)(int id);
    void (*set_status_bit9)(bool on);
    // A local take-over's seeding of the new server, in replay order.
    void (*run_seeding_hooks)();
    // The closing-time notice, asked with the battle-start flag: true when it stops play.
    bool (*closing_notice)(int flag);
    // The outside world of the start-up checks: the title-server authentication's failure,
    // the matching server's session online, the title server's link level (0..3) and
    // matching slot 0 of the client sender.
    bool (*auth_failed)();
    bool (*session_online)();
    int (*title_link_level)();
    bool (*matching_usable)();
    // The microsecond clock of the venue clock and the link monitor (64-bit, monotonic).
    uint64_t (*clock_usec)();
    // The link monitor's interface tables: the local address of the first TCP connection
    // to a remote port; the interface whose first address that is (0 none); the number of
    // interfaces; an interface's operational status (4 connected, 5 operational).
    bool (*tcp_local_addr_for_port)(uint16_t port, uint8_t out[4]);
    int (*iface_index_for_addr)(const uint8_t addr[4]);
    int (*iface_count)();
    bool (*iface_oper_status)(int index, int* status);
    // The cabinet's reboot (the extend image installed, the LAN checker's command).
    void (*reboot)();
};

GamenetImports& gamenet_imports();
const GamenetImports& gamenet_imports_defaults();
// Start-up: the check of each entry (gamenet_install.cpp).
class ImportsRows;
void gamenet_imports_check(ImportsRows& rows);
