// The test drive (main mode 7): an offline battle on the cabinet itself, run by an
// in-process game server through the local sender, on stage 1, with the battle's tasks
// opened as children of the customise task. It is entered only while the debug setting
// allows it, and ends on the customise task's mode switch or its own time limits; its
// end closes the battle's tasks, frees the scene and the set-up receiver, leaves the
// in-process server and takes the local sender off again. Main thread only.
#pragma once
#include <cstdint>

#include "customize/cstm_modes.h"

struct TaskInfo;

// The drive's pieces of the game: the local game server on the sender stack and the senders
// taken off again; a game-setup receiver made, freed and complete (the game rule, the answer
// to the entry and the situation received: kinds 12, 15, 26); the current rule's player and
// client counts; the battle's tasks (as children of the running task). The session, the
// scene and the battle's tasks are reached through the imports (customize_imports.h), whose
// rows default to these.
bool cstm_drive_net_task();
bool cstm_drive_push_local_sender();
bool cstm_drive_pop_senders();
void* cstm_drive_setup_create();
void cstm_drive_setup_free(void* setup);
bool cstm_drive_setup_complete(const void* setup);
void cstm_drive_rule_counts(int* players, int* clients);
void cstm_drive_open_battle_tasks();

// Limits of the drive in frames: connecting, the set-up forms, the scene load, and the
// drive itself. A step that is not done within its limit ends the drive (logged).
constexpr int CSTM_DRIVE_CONNECT_FRAMES = 600, CSTM_DRIVE_SETUP_FRAMES = 1800, CSTM_DRIVE_LOAD_FRAMES = 3600,
              CSTM_DRIVE_RUN_FRAMES = 3 * 60 * 60;

namespace cstm {

class CustomizeModeTest : public CustomizeModeBase {
public:
    void begin(CustomizeTaskWork& w) override;
    bool update(CustomizeTaskWork& w) override;
    void end(CustomizeTaskWork& w) override;

    int32_t state = 0;  // 0 connect, 1 send the set-up, 2 wait for the game, 3 loading, 4 open, 5 running, 6 ended
    void* setup = nullptr;
    bool scene_loaded = false;
    bool started = false;  // begun: `end` undoes it
    bool pushed = false;   // the local sender was put on the stack
    bool playing = false;  // a play was begun on the player data
    bool tasks_open = false;
    bool loading = false;  // the loading screen is open
    int32_t frames = 0;  // in the current state
    // The customise task's children before the battle's tasks opened (closed at the end: the rest).
    static constexpr int kKeptMax = 32;
    TaskInfo* kept[kKeptMax] = {};
    int32_t kept_children = 0;
};

}  // namespace cstm

// Asks the customise task for the test drive; false (nothing asked) unless the debug
// setting allows it and no other mode change is pending.
bool cstm_test_drive_request(CustomizeTaskWork& w);
