// The battle report for tests and developers: per robot what it did in one battle (shots,
// hits, damage, downs, revives, distance moved, jumps, its longest spell without progress,
// the weapon families it used, the field equipment and team requests it took up), written
// at the battle's end as one JSON object a line when QVD_BATTLE_REPORT names a file, and a
// last line for the battle. The counts are kept whether or not a file is named (tests read
// them directly). Player ids 0..23; any other id is ignored. Main thread only.
#pragma once
#include <cstdint>
#include <map>
#include <string>

struct BattleReportRobot {
    int shots = 0, hits = 0;
    double damage_dealt = 0, damage_taken = 0;
    int downs = 0, revives = 0;
    int revived_mates = 0;      // downed robots this one revived
    double distance = 0;        // metres moved (teleports and relocations left out)
    int jumps = 0;
    int jumps_in_place = 0;     // jumps that landed within a metre of where they left the ground
    int stuck_frames = 0;       // the longest spell without progress toward the robot's goal
    std::map<int, int> families;      // weapon family -> shots fired
    std::map<int, int> family_hits;   // weapon family -> hits on a robot or enemy
    int equipment = 0;                // catapults, repair pods, lifts taken
    std::map<int, int> equipment_kinds;   // kind (0 catapult, 1 pod, 2 lift, 3 machine) -> rides
    int requests = 0;                 // team requests carried out
    std::map<int, int> request_kinds; // request kind -> carried out (those whose kind was told)
    int throws = 0, deploys = 0;      // extra arms thrown, slot-1 arms deployed
    int placed = 0;                   // items its weapons placed (mines, sensors, ...)
    int covers = 0;                   // follow and cover calls carried out (among the requests)
    bool present = false;             // was on the field at some point of the battle
};

// A new battle: every count back to zero.
void brep_reset();
// One shot fired by `player` with a weapon of `family` (the weapon's family as the arms
// table gives it, arms_family_of; -1 for none).
void brep_shot(int player, int family);
// An item (a mine, a sensor) that `player`'s weapon of `family` placed: a use of the weapon,
// as a shot is, and a placement.
void brep_place(int player, int family);
// The items `player`'s weapons placed so far in this battle.
int brep_placed(int player);
// A hit of `shooter`'s weapon of `family` on anything it can damage (a robot, an enemy), or
// a repair weapon's mend of a robot.
void brep_hit(int shooter, int family);
// Damage a robot took (source: the shooter, or no player).
void brep_damage(int source, int target, float amount);
void brep_down(int player);
// A downed robot stood up by `reviver`'s repair (-1: no robot).
void brep_revive(int player, int reviver);
// Field equipment taken up (kind: 0 catapult, 1 repair pod, 2 lift, 3 other machine).
void brep_equipment(int player, int kind);
// What a bot did for its team: 0 a team request carried out, 1 its extra arms thrown (or
// used), 2 its slot-1 arms deployed, 3 a follow or cover call carried out (counted among
// the requests too). For 0 and 3 a request kind 0..255 is counted by kind as well.
void brep_request(int player, int what, int kind = -1);
// The goal a bot heads for, told at each of its steps and held until told again (has_goal
// false: none, e.g. holding its place, fighting where it stands, between its plans); the
// report measures progress toward it as the bot measures its own (bot/bot_progress.h).
void brep_goal(int player, bool has_goal, const float goal[3]);
// A robot asked to be relocated (a freeing step): its way to the goal starts afresh, as it
// does when it is placed far off (a frame's step of 10 m or more).
void brep_relocation(int player);
// One battle frame of `ticks` ticks: positions sampled for distance, jumps and progress.
void brep_frame(int ticks);
// The progress measure's step of one robot in play at `pos` (x and z count) for `ticks`
// ticks, as brep_frame takes it (GoalProgress::frame).
void brep_progress(int player, float x, float z, int ticks);
const BattleReportRobot* brep_robot(int player);  // null outside 0..23
// The report's lines: one per robot present, then the battle's.
std::string brep_text(int kind, int winner, const int score[2]);
// Writes brep_text to QVD_BATTLE_REPORT's file when it names one; false when not written.
bool brep_write_if_asked(int kind, int winner, const int score[2]);
