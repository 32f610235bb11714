// The battle server's game setting and pre-battle modes: deadlines, stage rotation,
// the closing time, the map-vote tally and team selection.
#include "gamesrv/gs_modes.h"
#include "gamesrv/gs_server.h"
#include "gs_fixture.h"

using namespace gsm;

namespace {

// Puts the server straight into the state each case needs and calls one piece of its logic,
// instead of playing whole rounds. Table tests rebuild the server for each row. The map vote and
// the team selection are objects that take forms while they live and write their result back to
// the server when destroyed, so the tests check the outcome after the inner scope closes.
class GsModes : public GsFixture {};

TEST_F(GsModes, DeadlinesByPhaseAndOption) {
    struct Case {
        int phase_prev, phase;
        int32_t option_flag;
        int kind;
        uint32_t entry_close, mode_end;  // ms after the round end
    };
    // Adding 0x10 to the option brings the end 10 s forward, 63000 to 53000, and kind 3 gets 5 s
    // of that back, 58000. The entry close moves from 47000 to 42000, but stays at 25000 in the
    // first normal round.
    const Case cases[] = {
        {2, 2, 0x800, 0, 47000, 63000},  // a later normal round
        {0, 2, 0x800, 0, 25000, 36000},  // the first normal round after the anteroom
        {0, 0, 0x800, 0, 47000, 63000},  // anteroom
        {2, 2, 0x810, 0, 42000, 53000},
        {2, 2, 0x810, 3, 42000, 58000},
        {0, 2, 0x810, 3, 25000, 31000},
        {2, 2, 0x000, 0, 0, 63000},  // no entry wait: no entry-close deadline
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        set_rule(kA, [&](NetForm_GameRule& r, NetForm_GameOption& o) {
            r.battle_kind = int8_t(c.kind);
            o.flag = c.option_flag;
        });
        gs->phase_prev = c.phase_prev;
        gs->phase = c.phase;
        gs->round_end_time = 1000;
        // Neither deadline is ever expected to be 1, so an output that get_deadlines leaves
        // unwritten fails the check.
        uint32_t entry = 1, end = 1;
        gs->get_deadlines(&entry, &end);
        // An absent deadline is plain 0, not 0 plus the round end: the first row expects 48000,
        // the last 0.
        EXPECT_EQ(entry, c.entry_close ? c.entry_close + 1000 : 0) << c.phase_prev << c.phase << " " << c.option_flag;
        EXPECT_EQ(end, c.mode_end + 1000) << c.phase_prev << c.phase << " " << c.option_flag;
    }
}

TEST_F(GsModes, StageRotatesOverTheLeadingStages) {
    struct Case {
        uint8_t stages[4];
        int repeat;
        std::vector<int> after_rounds;  // stage after rounds 1, 2, ...
    };
    // The first 0xFF ends the list, so 7 and 9 in the first row are never reached. Play starts on
    // the first entry: with repeat 2, rounds 1 to 4 use 5, 5, 6, 6, and the stage after each is 5,
    // 6, 6, 5.
    const Case cases[] = {
        {{5, 0xFF, 7, 9}, 1, {5, 5}},
        {{5, 6, 7, 0xFF}, 1, {6, 7, 5}},
        {{5, 6, 0xFF, 0xFF}, 0, {6, 5}},  // repeat 0 counts as 1
        {{5, 6, 0xFF, 0xFF}, 2, {5, 6, 6, 5}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        set_rule(kA, [&](NetForm_GameRule& r, NetForm_GameOption& o) {
            r.map_sel_mode = 2;
            for (int i = 0; i < 4; ++i) r.stages[i] = c.stages[i];
            o.stage_repeat = int8_t(c.repeat);
        });
        for (size_t i = 0; i < c.after_rounds.size(); ++i) {
            gs->end_round(0);
            EXPECT_EQ(gs->stage, c.after_rounds[i]) << "round " << i + 1;
        }
    }
}

TEST_F(GsModes, ClosingTimeCountsMinutesFromTheBaseDate) {
    // Zero is never reached. The other rows need a current date between 2016 and 27 December 2035,
    // which is where 7300 days from the base date end.
    EXPECT_FALSE(gs_time_reached(0));
    EXPECT_TRUE(gs_time_reached(1));                   // 2016-01-01 00:01 has passed
    EXPECT_FALSE(gs_time_reached(60u * 24 * 366 * 21));  // after 2037: no valid target
    EXPECT_FALSE(gs_time_reached(60u * 24 * 365 * 20));  // 2035: not yet
}

TEST_F(GsModes, MapVoteTally) {
    struct Case {
        std::vector<std::pair<int, int>> votes;  // slot, stage
        int result;
    };
    // In the third row, keeping slot 0's first vote would leave 9 and 2 with one vote each, and
    // the tie would go to 9.
    const Case cases[] = {
        {{}, 4},
        {{{0, 3}, {1, 3}, {2, 3}, {3, 5}, {4, 5}, {5, 5}}, 5},  // a tie goes to the larger value
        {{{0, 9}, {0, 2}, {1, 2}}, 2},                          // a second vote replaces the first
        {{{0, 250}, {1, 7}, {2, 7}}, 7},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        set_rule(kA, [](NetForm_GameRule& r, NetForm_GameOption&) { r.map_sel_mode = 1; });
        std::vector<uint32_t> st;
        for (int i = 0; i < 6; ++i) {
            st.push_back(0x60000000u + uint32_t(i));
            enter(st.back());
        }
        // Admits every entrant directly; without update() the server's own mode sequence does not
        // move on.
        for (int j = 0; j < kUsers; ++j) gs->users_admit_step(j);
        {
            GsmMapVote vote;
            for (const auto& [slot, stage] : c.votes) {
                NetForm_GsmMapVote v;
                v.stage = uint8_t(stage);
                deliver(v, gs->users.members[slot].spid(), slot);
            }
            // If this vote counted for slot 5, the tie row would become three votes for 3 against
            // two for 5 and end on 3.
            NetForm_GsmMapVote foreign;  // a station voting for another's slot
            foreign.stage = 1;
            deliver(foreign, st[0], 5);
        }
        EXPECT_EQ(gs->stage, c.result);
    }
}

TEST_F(GsModes, TeamSelectionKeepsPlacesPerTeam) {
    set_rule(kA);
    std::vector<uint32_t> st;
    for (int i = 0; i < 7; ++i) {
        st.push_back(0x70000000u + uint32_t(i));
        enter(st.back());
    }
    for (int j = 0; j < kUsers; ++j) gs->users_admit_step(j);
    ASSERT_EQ(gs->users.member_count, 7);
    {
        GsmSelectTeam sel;
        // Half of the max_player of 8 that set_rule gives.
        EXPECT_EQ(sel.situ.frame[0], 4);
        for (int i = 0; i < 5; ++i) {
            NetForm_GsmSelectTeamReq rq;
            rq.team = 0;
            rq.flag = 1;
            const int slot = gs->find_member(st[size_t(i)]);
            deliver(rq, st[size_t(i)], slot);
            EXPECT_EQ(sel.situ.team[slot], i < 4 ? 0 : -1) << i;
            EXPECT_EQ((sel.situ.ready_flag >> slot) & 1u, i < 4 ? 1u : 0u) << i;
        }
        // Only the selection forgets this member, who stays in the room. Three chosen places on
        // team 0 remain and four members are undecided, so the seven must end up split 4 to 3.
        sel.member_left(gs->find_member(st[0]));
        EXPECT_EQ(sel.situ.team[gs->find_member(st[0])], -1);
    }
    // Applied at the end: undecided members get a balanced team.
    for (int s = 0; s < 7; ++s) EXPECT_TRUE(gs->users.members[s].team == 0 || gs->users.members[s].team == 1);
    EXPECT_LE(std::abs(gs->team_count(0) - gs->team_count(1)), 1);
    step(40);
    EXPECT_FALSE(sender.of<NetForm_GsmSelectTeamResult>(kNetDestRoomEach).empty());
}

}  // namespace
