// The results modes of an event battle: each kind runs to its end with the results frame
// hidden, also while its event screen is not built.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "result/event/rslt_event_modes.h"
#include "result/results/rslt_work.h"
#include "rslt_fixture.h"

namespace {

using EventModes = ResultsFixture;

TEST_F(EventModes, EveryKindEndsWithTheResultsFrameStandingAside) {
    GameFlowState& g = game_flow();
    g.play_type = 6;
    g.event_code = 0x0007;
    ASSERT_NE(rslt_task_create(), nullptr);  // the frame and footer the modes take over
    RsltWork* w = rslt_work();
    ASSERT_NE(w, nullptr);
    for (int mode = 3; mode <= 7; ++mode) {
        SCOPED_TRACE(mode);
        std::unique_ptr<RsltModeBase> m(rslt_make_event_mode(mode));
        ASSERT_NE(m, nullptr);
        w->limit_frames = 60 * 30;
        m->begin(w);
        EXPECT_EQ(w->frame.hide_frame, 1) << "the results frame stands aside";
        int frames = 0;
        // The results task counts the page time down.
        while (frames < 60 * 60 && !m->update(w)) {
            if (w->limit_frames > 0) --w->limit_frames;
            ++frames;
        }
        EXPECT_LT(frames, 60 * 60) << "the mode ends";
        m->end(w);
        w->frame.hide_frame = 0;
    }
    EXPECT_EQ(rslt_make_event_mode(2), nullptr);
    EXPECT_EQ(rslt_make_event_mode(8), nullptr);
}

}  // namespace
