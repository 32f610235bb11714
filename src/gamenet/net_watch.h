// Live watching from the matching-server view: the join screen joins a room as a
// watcher, the watch screen follows that room's battles one after another through the
// game's battle sequence. What watching needs of the game flow, the matching session
// and the screens goes through NetWatchBattle (the null default: nothing connects and
// no battle is ever ready, so watching ends by its time-outs).
#pragma once
#include <cstdint>

class NetWatchBattle {
public:
    virtual ~NetWatchBattle() = default;
    // Join: the watching context and the credit record that asks to watch a room.
    virtual void prepare_context(uint16_t room_attr) { (void)room_attr; }
    // Matching session of the join.
    virtual bool retry_matching() { return false; }
    virtual bool ms_connected() { return false; }
    virtual void send_match_request() { }
    virtual bool match_failed() { return false; }
    virtual bool match_done() { return false; }   // succeeded, finished and distributor joined
    virtual bool gs_connected() { return false; }
    virtual void leave_lobby(int a, int b) { (void)a; (void)b; }
    virtual void leave_and_close(int a, int b) { (void)a; (void)b; }
    virtual void pop_senders() { }
    // Screens.
    virtual bool wipe_cover() { return true; }     // true once the screen is covered
    virtual void loading_open() { }
    virtual void loading_close() { }
    // The battle sequence of the watching context.
    virtual void reset_play_globals() { }
    virtual void send_status_request() { }        // NetForm_GameServerRequest request 5
    virtual uint32_t gs_flags() { return 0; }      // 0x8000000 room active
    virtual int gs_state() { return 0; }           // 0, 5, 6: no battle running
    virtual void setup_next_battle() { }           // master cleared, context reset as watcher, stage set
    virtual bool battle_ready() { return false; }
    virtual int rule_stage() { return -1; }        // the stage of the context's game rule
    virtual int loaded_stage() { return -1; }      // the stage the context set up last
    virtual void start_loading() { }
    virtual bool loading() { return false; }
    virtual bool pending_stage_current() { return false; }
    virtual void start_battle() { }                // local player 0, battle tasks, "WTHR", timing mode 3
    virtual void battle_timer_step() { }
    virtual int entered_players() { return 0; }
    virtual int battle_phase() { return 0; }       // 4: battle over
    virtual void stop_battle_tasks() { }           // running flag and timing mode cleared, children closed
    virtual void end_battle() { }
    virtual void release_context() { }             // leaving: play ended, context released
};

NetWatchBattle& net_watch_battle();
void net_watch_battle_install(NetWatchBattle* battle);   // null: the default

// Counters of the watch screen, for tests and the information page.
struct NetWatchState {
    int join_state, join_step, watch_state, wait_count, loads, battles;
    bool watched, ended, connect_failed;
};
NetWatchState net_watch_state();
