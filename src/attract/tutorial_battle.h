// The tutorial's battle: an offline battle on this cabinet against computer-driven robots,
// hosted by the in-process game server behind the local sender. The play phase walks it
// through joining, the rule, the set-up answer, the loading and the start before the step
// script runs, and takes it down again when the play phase ends. Main thread only.
#pragma once
#include <cstdint>

struct TutorialWork;
struct GameRuleRecord;
struct GameOptionRecord;

// The battle's neighbours: the network session, the battle set-up, the loading screen and
// the battle's tasks. A null query answers false (so a waiting state runs into its time
// limit); a null action does nothing.
struct TutorialBattleLinks {
    // A network task to play through; without one no battle can be made (null: none).
    bool (*available)() = nullptr;
    // Puts the local in-process game server on the sender stack; false when it cannot be
    // put on (a real game server session is connected, or it is on already).
    bool (*push_local)() = nullptr;
    // Joins the local distributor, and whether the game server has taken us.
    void (*connect)() = nullptr;
    bool (*connected)() = nullptr;
    // The battle set-up made ready for a new battle: its receiver reset, the rule block
    // cleared (begin); the rule and option handed to it and sent, with the stage (send_rule);
    // the game server's answer complete (ready); the receiver freed (end).
    void (*setup_begin)() = nullptr;
    void (*send_rule)(const GameRuleRecord& rule, const GameOptionRecord& option) = nullptr;
    bool (*setup_ready)() = nullptr;
    void (*setup_end)() = nullptr;
    // The loading screen and the battle data: open, start, one step (true while loading),
    // whether it gave up, release, close.
    void (*loading_open)() = nullptr;
    void (*load_start)() = nullptr;
    bool (*load_step)() = nullptr;
    bool (*load_failed)() = nullptr;
    void (*load_release)() = nullptr;
    void (*loading_close)() = nullptr;
    // The battle started and begun (its tasks opened under the tutorial task, the shared
    // random table, the set-up marked active); ended (the tasks closed, the set-up inactive).
    void (*battle_begin)() = nullptr;
    void (*battle_end)() = nullptr;
    // Once a frame while the battle runs, before the script: the robots' actions of the last
    // frame reported to the tutorial (`tutorial_note_event`).
    void (*observe)() = nullptr;
    // Leaves the game server's lobby and takes the extra senders off the stack again.
    void (*leave_local)() = nullptr;
};
void tutorial_battle_set_links(const TutorialBattleLinks& links);
const TutorialBattleLinks& tutorial_battle_links();

// The game's answers to those links: the local game server on the sender stack; the set-up
// begun, the rule sent, its answer ready, ended; the loading screen opened and the load's
// failure; the battle begun and ended as the game modes do; the lobby left and the senders
// taken off the stack.
bool tutorial_battle_push_local();
void tutorial_battle_setup_begin();
void tutorial_battle_send_rule(const GameRuleRecord& rule, const GameOptionRecord& option);
bool tutorial_battle_setup_ready();
void tutorial_battle_setup_end();
void tutorial_battle_loading_open();
bool tutorial_battle_load_failed();
void tutorial_battle_begin();
void tutorial_battle_end();
void tutorial_battle_leave_local();
// The robots' actions of the last frame reported to the tutorial.
void tutorial_observe_robots();

// Time limits of the battle's waits in frames: joining the game server and its answer to
// the set-up. A wait past its limit ends the play phase as a failed battle (logged).
constexpr int TUTORIAL_CONNECT_FRAMES = 10 * 60, TUTORIAL_SETUP_FRAMES = 30 * 60;

// The tutorial's rule: the default rule with the tutorial's values (the demo stage, no time
// limit, this cabinet and three computer-driven robots: one friend, two enemies, not a
// practice rule); the option without a time limit.
constexpr int TUTORIAL_STAGE = 0;
void tutorial_battle_rule(GameRuleRecord* rule, GameOptionRecord* option);

// Battle state values of the play phase: 3 while the tutorial's battle runs, else 0.
constexpr int TUTORIAL_BATTLE_RUNNING = 3;

// The play phase's battle: set up when the phase is entered (false: no battle can be made);
// one frame of play states 0..6, every frame of the play phase (true while the battle runs:
// state 6; a failure sets state 7); taken down when the phase is left (only what was made is undone).
bool tutorial_battle_enter(TutorialWork* w);
bool tutorial_battle_step(TutorialWork* w);
void tutorial_battle_leave(TutorialWork* w);
