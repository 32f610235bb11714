// Customise's imports: the title server and the web service (the link level, the purchase
// slot, the trade list, the session's block, the web page's material transfer and net
// sets), and the test drive's game session (the network task's sender stack, the
// distributor, the game server, the lobby), its stage scene and its battle's tasks, and the
// custom data loader's clock. They need the outside world (sockets, the stage's files, the
// GL device, the wall clock), so they stay a
// boundary a test can replace. Every
// entry starts as the real client (the session's block is its ranking block; the transfer
// request and the net sets are the player data's, from the card information). No install step. Tests
// replace the link level, the trade list, the purchase entries, the transfer request and
// the loader's clock (tests/support/scoped_imports.h).
#pragma once
#include <cstdint>

struct CstmTradeEntry;
struct CstmPurchaseRequest;
struct CstmTransferRequest;
class AbstractNetForm;

struct CstmImports {
    int (*link_level)();                                    // 0: no title-server link
    int (*trade_list)(const CstmTradeEntry** out);          // entries received (0 none)
    bool (*request_purchase)(const CstmPurchaseRequest& req);  // false: not accepted
    bool (*purchase_busy)();
    bool (*purchase_succeeded)();
    bool (*transfer_request)(CstmTransferRequest* out);     // false: none
    bool (*session_block)(uint8_t out[288]);                // false: no session
    bool (*net_sets)(uint8_t out[4][84]);                   // false: none
    // The test drive.
    bool (*drive_net_task)();            // the network task is open
    bool (*drive_push_local_sender)();   // false: refused (connected, or already on)
    bool (*drive_pop_senders)();         // every sender above the bottom one taken off
    bool (*drive_connect)();             // joins the distributor through the current sender
    bool (*drive_connected)();           // connected to a game server
    bool (*drive_game_ready)();          // the game server runs the set-up
    bool (*drive_setup_complete)(const void* setup);  // its answers are all in the receiver
    bool (*drive_send_form)(AbstractNetForm& form);
    void (*drive_send_game_in)();        // this cabinet's player entry
    void (*drive_leave_lobby)();
    bool (*drive_scene_load)();          // starts loading the current stage's scene
    bool (*drive_scene_pending)();       // true while it loads
    void (*drive_scene_free)();
    void (*drive_open_battle_tasks)();   // as children of the running task
    // The wall clock the custom data loader times its slots by (microseconds).
    uint32_t (*clock_usec)();
};
CstmImports& cstm_imports();
const CstmImports& cstm_imports_defaults();
// Start-up's check: every entry still its real function.
class ImportsRows;
void cstm_imports_check(ImportsRows& rows);
