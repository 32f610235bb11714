// Motion requests: (state, request) -> the next sequence each half is given.
#include <gtest/gtest.h>

#include "motion_fixture.h"

namespace {

using Transitions = MotionData;

// Sequences in the rows: 1 stands, 2 walks, 3 is the reload and 4 the fire.
TEST_F(Transitions, LowerRequestTable) {
    struct Case {
        const char* what;
        uint32_t lower;
        uint8_t phase;
        uint32_t state;  // motion-state bits before the request
        uint8_t perm2;
        // In a request, -1 keeps the current value of that field.
        int action, cls, posture;
        // 0 means the lower half is given no new sequence.
        uint32_t next;
    };
    const Case cases[] = {
        {"stand to walk", 1, 0, 0, 0, 0, 3, 0, 2},
        {"walk back to stand", 2, 0, 0, 0, 0, 0, 0, 1},
        {"start a reload", 1, 0, 0, 0, 2, 0, 0, 3},
        {"locked: nothing changes", 1, 0, RM_LOCKED, 0, 2, 0, 0, 0},
        {"same action, phase running, no restart", 3, 0, 0, 0, 2, 0, 0, 0},
        {"same action with restart permission", 3, 0, 0, 4, 2, 0, 0, 3},
        {"class 8 always may change", 3, 0, 0, 0, 2, 8, 0, 3},
        {"running reload: other action waits", 3, 1, 0, 0, 0, 0, 0, 0},
        {"finished reload: other action becomes 0 and passes", 3, 2, RM_LOWER_FINISHED, 0, 1, 0, 0, 1},
        {"finished fire: repeatable fire survives but waits", 4, 1, RM_LOWER_FINISHED, 0, 1, 0, 0, 0},
        {"target refuses a following half", 1, 0, 0, 0, 7, 0, 0, 0},
        {"no transition in the table", 1, 0, 0, 0, 3, 0, 0, 0},
        {"action outside 0..21", 1, 0, 0, 0, 22, 0, 0, 0},
        {"-1 takes the current values", 2, 0, 0, 0, -1, -1, -1, 0},
        {"class 9 target", 1, 0, 0, 0, 9, 0, 0, 8},
    };
    for (const Case& c : cases) {
        // One m serves all rows, so it is set up anew before a row's fields go in: the locked row
        // expects 0 right after a row that leaves 3.
        robmotion_setup_state(m);
        m.lower_seq = m.upper_seq = c.lower;
        m.lower_phase = c.phase;
        m.state = c.state;
        m.lower_perm2 = c.perm2;
        robmotion_request_lower(c.action, c.cls, m, c.posture);
        EXPECT_EQ(m.next_lower_seq, c.next) << c.what;
    }
}

TEST_F(Transitions, BothHalvesAndQueries) {
    // A reload requested for the upper half alone leaves the lower half standing.
    robmotion_request(0, m, 0, 0, 2);
    // The last argument is the upper half's action: 2 leads from 1 to 3, as in the reload row
    // above, while the lower half's 0 asks for no change.
    EXPECT_EQ(m.next_upper_seq, 3u);
    EXPECT_EQ(m.next_lower_seq, 0u);
    EXPECT_EQ(m.upper_base_seq, 1u);
    // Both halves walk; the lower change is taken before the upper one is looked up.
    robmotion_setup_state(m);
    robmotion_request(3, m, 0, 0, 0);
    EXPECT_EQ(m.next_lower_seq, 2u);
    EXPECT_EQ(m.next_upper_seq, 2u);

    EXPECT_TRUE(robmotion_request_allowed(0, 0, m, false, 4));   // action 4 despite the refusal bit
    // Only the bool differs from the next call; it picks the half, true for the upper one.
    EXPECT_FALSE(robmotion_request_allowed(0, 0, m, false, 7));  // refusing target
    EXPECT_TRUE(robmotion_request_allowed(0, 0, m, true, 7));    // the upper half looks at bit 13 only
    // Here -1 is refused, not read as the current value as in the request table.
    EXPECT_FALSE(robmotion_request_allowed(-1, 0, m, true, 2));
    EXPECT_TRUE(robmotion_can_transition(m, 3, 0, 0));
    EXPECT_FALSE(robmotion_can_transition(m, 3, 0, 3));
    EXPECT_FALSE(robmotion_can_transition(m, -1, 0, 0));

    struct Stage {
        uint32_t seq;
        int index3, stage;
    };
    // In the 164 and 175 rows an index3 of 0 or more gives 2 + index3, so 0, 1 and 2 give 2, 3 and
    // 4, and -1 gives 0. The 170 and 1 rows show index3 ignored: 5 still gives 1, and 2 gives 0.
    const Stage stages[] = {{27, -1, 4}, {46, -1, 1}, {164, -1, 0}, {164, 0, 2}, {164, 2, 4}, {170, 5, 1}, {175, 1, 3}, {1, 2, 0}};
    for (const Stage& s : stages) {
        m.lower_seq = s.seq;
        m.index3 = s.index3;
        EXPECT_EQ(robmotion_jump_stage(m), s.stage) << s.seq << "/" << s.index3;
    }
}

TEST_F(Transitions, PhaseDoneByLoopHoldAndLastPhase) {
    struct Case {
        const char* what;
        uint32_t seq;
        uint8_t phase;
        bool finished;
        uint32_t pending;
        bool done;
    };
    // Sequence 3 ends with phase 2, so finishing phase 1 is not yet done. A pending sequence keeps
    // even the finished last phase from counting as done.
    const Case cases[] = {
        {"looping phase finishing a loop", 1, 0, true, 0, true},
        {"looping phase mid loop", 1, 0, false, 0, false},
        {"middle phase finishing advances instead", 3, 1, true, 0, false},
        {"last phase finishing", 3, 2, true, 0, true},
        {"pending next sequence", 3, 2, true, 1, false},
    };
    for (const Case& c : cases) {
        m.lower_seq = c.seq;
        m.lower_phase = c.phase;
        m.state = c.finished ? uint32_t(RM_LOWER_FINISHED) : 0u;
        // No setup runs between these rows, so each one must write every field it relies on; a
        // leftover pending value would turn a done row false.
        m.next_lower_seq = c.pending;
        EXPECT_EQ(robmotion_phase_done(m, false), c.done) << c.what;
    }
    m.lower_seq = 3;
    EXPECT_EQ(robmotion_last_phase(m, false), 2);
    m.lower_seq = 4;
    EXPECT_EQ(robmotion_last_phase(m, false), 1);
}

TEST_F(Transitions, NextSequenceSubstitutionsAndVariantOffsets) {
    SeqmotDesc d = motion_desc();
    d.info[2].flags = 0x8;  // walk has four direction variants 2..5
    // From sequence 1, a lookup with 6 as its second argument leads to 164.
    d.transitions.push_back({1, 6, 0, 0, 164});
    const std::vector<uint8_t> file = seqmot_write(d);
    SeqmotData data;
    std::string err;
    ASSERT_TRUE(seqmot_parse(file.data(), file.size(), data, err));
    // The lookups below read the installed data, so this has to come first; it replaces the
    // fixture's set, and data is moved from afterwards.
    seqmot_install(std::move(data));
    m.lower_seq = 1;
    m.move_dir_latched = 3;
    EXPECT_EQ(seqmot_next_sequence(0, 0, m, 3, 0), 5);  // 2 + direction class 3
    // With the latched direction at -1 the previous one is used: 2 + 1 = 3.
    m.move_dir_latched = -1;
    m.move_dir_prev = 1;
    EXPECT_EQ(seqmot_next_sequence(0, 0, m, 3, 0), 3);
    m.move_dir_prev = -1;
    EXPECT_EQ(seqmot_next_sequence(0, 0, m, 3, 0), 2);  // a negative offset is not added
    m.index3 = 0;
    // With index3 at 0 the lookup gives 1 in place of 164.
    EXPECT_EQ(seqmot_next_sequence(0, 6, m, 0, 0), 1);  // 164 needs a positive index 3
    m.index3 = 1;
    EXPECT_EQ(seqmot_next_sequence(0, 6, m, 0, 0), 164);
}

}  // namespace
