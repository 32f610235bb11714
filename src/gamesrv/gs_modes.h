// The battle server's modes other than the battle: start-up (0), map vote (1),
// team selection (2), entry wait (3) and result (5).
#pragma once
#include "gamesrv/gs_internal.h"

namespace gsm {

// Declares the modes around a battle, which share the finished flag and end_time of GameModeBase
// and differ in what ends them: a master being present, votes, a selection time or enough
// entrants.
class GsmStartUp : public GameModeBase {
public:
    void update() override;
};

// Inherits update(), so it too finishes once there is a master.
class GsmResult : public GsmStartUp {
public:
    GsmResult();
};

class GsmMapVote : public GameModeBase {
public:
    GsmMapVote();
    ~GsmMapVote() override;
    void update() override;
    uint32_t period_value() override { return 3000; }
    void member_left(int slot) override;
    bool on_GsmMapVote(NetSource source, NetForm_GsmMapVote& form) override;

    NetTimer vote_timer, grace_timer;
    // Stage chosen by each slot, -1 for none.
    int votes[kSlots];
};

class GsmSelectTeam : public GameModeBase {
public:
    GsmSelectTeam();
    ~GsmSelectTeam() override;
    void update() override;
    void member_joined(int slot) override;
    void member_left(int slot) override;
    bool on_GsmSelectTeamReq(NetSource source, NetForm_GsmSelectTeamReq& form) override;

    NetTimer select_timer, closing_timer;
    // Working state of the selection, also sent to clients as it stands.
    NetForm_GsmSelectTeamSitu situ;

private:
    void compute_frames();
    void send_situation(int pid);
    bool may_choose(int slot, int team) const;
};

class GsmWaitEntry : public GameModeBase {
public:
    GsmWaitEntry();
    void update() override;

    // Set once teams are assigned or the room is closed; update() then does nothing more.
    int32_t entry_closed = 0;
    NetTimer entry_timer;

private:
    void assign();
};

}  // namespace gsm
