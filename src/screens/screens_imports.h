// The screens' imports, in one table with two kinds of entry. The start-up layer above them
// (the unused-game-point prompt, a system-mode screen): these start as the answers of a
// program without that prompt until start-up puts the real ones in (screens_install.cpp).
// The title server, the network session's battle state and the clocks, which need the
// outside world: these start as the real client and clocks and stay a boundary so that tests
// can replace them. Tests replace every entry: the title server's requests and answers, the
// link level, the battle state, the clocks and the prompt (tests/support/scoped_imports.h).
#pragma once
#include <cstdint>
#include <ctime>

struct NuplCardInfo;
struct NuplCardinfoRequest;
struct NuplCarddataRequest;
struct NuplCarddataResult;
struct NuplNetentry;
struct NuplReissued;

struct ScreensImports {
    // The prompt learns that the game-point purchase is shown; false without the prompt.
    bool (*unused_gp_mark_purchase)();
    // The operator asked to start with the game points left unused by the previous play.
    bool (*unused_gp_start_requested)();
    // The title server: the session is online; the card information request is sent
    // (-128 try again, 0 sent, negative refused) and its answer polled (-128 pending, 0 in).
    bool (*title_online)();
    int (*send_cardinfo)(const NuplCardinfoRequest& req);
    int (*recv_cardinfo)(NuplCardInfo* out);
    // The web-service registration, the re-issue and the re-issued card's data: each sent
    // (negative: not sent) and its answer polled (-128 pending, 0 success, else refused).
    int (*send_netentry)(const NuplNetentry& req);
    int (*recv_netentry)();
    int (*send_reissued)(const NuplReissued& req);
    int (*recv_reissued)();
    int (*send_carddata)(const NuplCarddataRequest& req);
    int (*recv_carddata)(NuplCarddataResult* out);
    // A network battle can start (the network session); the title server's link level
    // (0: no link).
    bool (*net_battle_possible)();
    int (*title_link_level)();
    // The clocks: the platform's microseconds (wrapping) and the local time the screens'
    // clocks show.
    uint32_t (*now_usec)();
    std::tm (*local_time)();
    // The venue's rankings the attract keeps (above these screens): the rank a score reaches in
    // ranking entry 0..9 (1..50; 0 below the listed ranks, -1 no such ranking) and the entry
    // holding an event's ranking (10 none).
    int32_t (*rank_for_score)(int32_t entry, int32_t score);
    int32_t (*rank_entry_of_event)(uint16_t event_id);
};
ScreensImports& screens_imports();
const ScreensImports& screens_imports_defaults();

// Start-up: the real answers into the table, and the check of each entry.
class ImportsRows;
void screens_install();
void screens_imports_check(ImportsRows& rows);
