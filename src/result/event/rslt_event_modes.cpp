// The results modes of an event battle (3..7): one event screen inside an embedded
// event-report work, with the event frame and backdrop in place of the results frame, then
// (modes 3..6) the info panels, then the wipe.
#include <cstring>

#include "card/card_services.h"
#include "core/gameflow.h"
#include "core/modes.h"
#include "core/genparam.h"
#include "hud/wipe.h"
#include "result/event/rslt_event_modes.h"
#include "result/event/sevs.h"
#include "result/event/sevs_frame.h"
#include "score/material_lottery.h"
#include "result/results/rslt_info.h"
#include "result/results/rslt_task.h"
#include "result/results/rslt_work.h"
#include "ui2d/touch.h"

namespace {

// Runs one event screen from opening to wipe on behalf of the results task. begin() builds the
// work block, lets the subclass's kind_hook pick the screen and opens backdrop, frame and screen
// into the holder. update() then moves through the steps: 0 waits for the screen, 1 for the info
// panels, 5 for the wipe, whose end makes it return true. The flags tested by the steps are set
// further down in the same function, so each step reacts one update later. end() closes the holder
// and the chain.
class RsltModeEvtImpl : public RsltModeEvtBase {
public:
    SevsWork work;
    SevsEmbed holder;
    uint8_t panels = 0;
    uint8_t screen_finished = 0;
    int32_t step = 0;
    RsltPanelChain chain{RsltPanelOwner::Event};
    bool chain_done = false;  // the chain's answer of the last update

    void begin(RsltWork* w) override {
        if (w) w->frame.hide_frame = 1;
        work = SevsWork{};
        // Must follow the reset of the work block, which would put current_screen back to -1, and
        // precede the copy into pending_screen.
        kind_hook(w);
        // Stays set through the opening and the first update, which clears it near its end.
        work.switched = 1;
        const int own = rslt_own_player();
        work.owner_key = own >= 0 ? own : 0;
        work.pending_screen = work.current_screen;
        work.result_void = rslt_is_result_void() ? 1 : 0;
        work.next_requested = rslt_is_time_up() ? 1 : 0;
        const GameFlowState& g = game_flow();
        const int category = (g.event_code >> 12) & 0xF;
        // The category is the code's bits 12 to 15: with play type 6, 0x1003 gives category 1 and
        // is kept as the id, while 0x2003 gives category 2 and leaves 0, which means no event
        // record.
        work.event_id = g.play_type == 6 && category != 2 && category != 5 ? uint16_t(g.event_code) : 0;
        step = 0;
        screen_finished = 0;
        chain_done = false;
        refresh();
        sevs_embed_open(&holder, &work);
        // Without a screen object nothing would ever report done: the panels follow at once.
        if (!holder.screen) screen_finished = 1;
        chain.begin(w);
        if (w) w->limit_frames = work.countdown;
    }

    bool update(RsltWork* w) override {
        refresh();
        // The time limit makes a round trip: taken from the results work here, open to change by
        // the screen, and written back after the updates.
        if (w) work.countdown = w->limit_frames;
        work.next_requested = rslt_is_time_up() ? 1 : 0;
        bool done = false;
        switch (step) {
        case 0:
            if (screen_finished) {
                if (panels) {
                    chain.start();
                    step = 1;
                } else {
                    work.wipe_wait = 1;
                    step = 5;
                }
            }
            break;
        case 1:
            if (chain_done) {
                work.wipe_wait = 1;
                step = 5;
            }
            break;
        default:
            break;
        }
        sevs_backdrop_update(holder.backdrop);
        if (holder.frame) sevs_frame_update(holder.frame, &work);
        // A finished screen is no longer updated but is still drawn, so it stays visible behind
        // the panels and the wipe.
        if (holder.screen && !screen_finished && holder.screen->update(&work)) screen_finished = 1;
        // The chain is updated even before its start; testing started() keeps an answer given
        // while it is idle from counting as done.
        chain_done = chain.update(w) && chain.started();
        if (chain.refresh() && holder.frame) sevs_plate_setup(&work, &holder.frame->parts[0], holder.frame);
        // The details region takes touches only while the frame is active.
        if (w && w->myrank.details_region) {
            if (work.frame_active)
                w->myrank.details_region->attr &= ~TOUCH_ATTR_NO_HITS;
            else
                w->myrank.details_region->attr |= TOUCH_ATTR_NO_HITS;
        }
        if (w) w->limit_frames = work.countdown;
        work.switched = 0;
        if (work.wipe_wait) {
            // The results' wipe: false once the screen is covered.
            if (!wipe_cover(1)) {
                work.wipe_wait = 0;
                done = true;
            }
        }
        return done;
    }

    void end(RsltWork* w) override {
        sevs_embed_close(&holder, &work);
        chain.end(w);
    }

    void draw(RsltWork* w) override {
        sevs_backdrop_draw(holder.backdrop);
        if (holder.screen) holder.screen->draw(&work);
        if (holder.frame) sevs_frame_draw(holder.frame);
        // The late pass lands over the frame, and the panels go on top of both.
        if (holder.screen) holder.screen->draw_late(&work);
        chain.draw(w);
    }

private:
    void refresh() {
        // With id 0 or a failed lookup the whole record is zeroed, so no bytes of an earlier one
        // remain.
        if (work.event_id == 0 || gen_param_find_event(work.event_record, work.event_id) < 0)
            std::memset(work.event_record, 0, sizeof work.event_record);
        pdata_get_stats(work.stats);
    }
};

#define RSLT_EVT_MODE(Name, screen_, panels_)                   \
    class Name : public RsltModeEvtImpl {                       \
    public:                                                     \
        void kind_hook(RsltWork*) override {                    \
            work.current_screen = screen_;                      \
            panels = panels_;                                   \
        }                                                       \
    };
// The last argument sets panels: with 1 the info panels follow the screen, with 0, as for the
// prize screen, step 0 goes straight to the wipe.
RSLT_EVT_MODE(RsltModeEvtNormal, SEVS_RESULT, 1)
RSLT_EVT_MODE(RsltModeEvtTeam, SEVS_TEAM_RESULT, 1)
RSLT_EVT_MODE(RsltModeEvtScrm, SEVS_SCRM_RESULT, 1)
RSLT_EVT_MODE(RsltModeEvtTeamScrm, SEVS_TEAM_SCRM_RESULT, 1)
RSLT_EVT_MODE(RsltModeEvtPrize, SEVS_PRIZE, 0)
#undef RSLT_EVT_MODE

}  // namespace

// The object comes from a plain new, so the caller has to delete it.
RsltModeBase* rslt_make_event_mode(int mode) {
    switch (mode) {
    case 3: return new RsltModeEvtNormal;
    case 4: return new RsltModeEvtTeam;
    case 5: return new RsltModeEvtScrm;
    case 6: return new RsltModeEvtTeamScrm;
    case 7: return new RsltModeEvtPrize;
    default: return nullptr;
    }
}
