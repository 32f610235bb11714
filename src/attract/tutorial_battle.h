// The tutorial's battle: an offline battle on this cabinet against computer-driven robots,
// hosted by the in-process game server behind the local sender. The play phase walks it
// through joining, the rule, the set-up answer, the loading and the start before the step
// script runs, and takes it down again when the play phase ends. Main thread only.
#pragma once
#include <cstdint>

struct TutorialWork;
struct GameRuleRecord;
struct GameOptionRecord;

// The battle's steps as the game modes take them: the local game server on the sender stack
// (false when a real game server session is connected, or it is on already); the set-up
// begun (its receiver reset, the rule block cleared), the rule and option sent with the stage,
// the game server's answer complete, the receiver freed; the loading screen opened and the
// load's failure; the battle begun (its tasks under the tutorial task, the shared random
// table, the set-up active) and ended; the lobby left and the senders taken off the stack.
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
