// Time without progress toward a robot's goal: the bot frees itself by it (a stick turn, a
// new route, a relocation) and the battle report counts its longest spell by it, each fed
// every frame with the robot's place, so the two never disagree on when a spell began.
// Progress is coming 1 m nearer the goal than ever in the spell, or being within 4 m of it;
// a goal moved more than 3 m from the one the spell measures is a new goal, and a frame's
// step of 10 m or more (placed anew) starts the way afresh.
#pragma once
#include <cmath>
#include <cstdint>

#include "player/player.h"

struct GoalProgress {
    static constexpr float kNearer = 1.0f, kArrived = 4.0f, kNewGoal = 3.0f, kPlacedAnew = 10.0f;
    bool has_goal = false;   // the bot heads for `goal`
    bool measuring = false;  // a spell is measured against `ref` (false: the next frame starts one)
    bool have_pos = false;
    float goal[3] = {}, ref[3] = {}, best = 0, last[2] = {};
    int32_t ticks = 0;       // ticks of the spell without progress

    // The goal the bot heads for now (none: holding its place, fighting where it stands, no
    // action running).
    void tell(bool has, const float g[3]) {
        has_goal = has && g;
        if (!has_goal) return restart();
        if (measuring && std::hypot(g[0] - ref[0], g[2] - ref[2]) > kNewGoal) restart();
        goal[0] = g[0], goal[1] = g[1], goal[2] = g[2];
    }
    // The way starts afresh: relocated, out of play, a new plan from where the robot stands.
    void restart() {
        measuring = false;
        ticks = 0;
    }
    // One frame of `t` ticks with the robot at (x, z); true when a spell starts afresh (progress,
    // the first frame toward a goal, placed anew). The distance is to the goal of this frame: a
    // drifting goal is reached where it is.
    bool frame(float x, float z, int32_t t) {
        if (have_pos && !(std::hypot(x - last[0], z - last[1]) < kPlacedAnew)) restart();
        last[0] = x, last[1] = z;
        have_pos = true;
        if (!has_goal) return false;
        const float d = std::hypot(x - goal[0], z - goal[2]);
        if (!measuring || d <= kArrived || d < best - kNearer) {
            best = d;
            ref[0] = goal[0], ref[1] = goal[1], ref[2] = goal[2];
            measuring = true;
            ticks = 0;
            return true;
        }
        ticks += t;
        return false;
    }
    // Out of play (down, warping, off the field): no spell, no place to step from.
    void out_of_play() {
        restart();
        have_pos = false;
    }
};

// Whether robot `player` is in play (entered, on the field, not down, not warping), and where.
inline bool goal_progress_in_play(int player, Vec3& pos) {
    return player_has_entered(player) && is_player_on_field(player) && get_player_position(player, pos) &&
           !is_player_down(player) && !is_player_warping(player, false);
}
