// The interim reports of a running event: screen 0 (solo) and screen 3 (team). After one
// second the player may go on; fifteen seconds later the screen leaves by itself.
#include <algorithm>
#include <iterator>
#include <cstring>

#include "base/bytes.h"
#include "result/result_imports.h"
#include "result/event/sevs.h"
#include "result/event/sevs_frame.h"
#include "result/event/sevs_gauge.h"
#include "result/event/sevs_screen_steps.h"
#include "result/event/sevs_screens.h"
#include "sound/stream.h"

namespace {

using sevs::draw_slots;
using sevs::step_slots;

// Runs one interim report as a small state machine that its owner takes through begin, update,
// draw and end. ReportScreen holds the shared steps and calls down into SEVSReport or
// SEVSTeamReport for the counts and the gauge. All waiting goes through w->countdown, which
// sevs_task_update lowers before it calls update, and the next button is steered by flags in a
// borrowed frame that may be null. When update returns true the task moves on to its wipe.
constexpr int32_t kVoice = 0x44014B20;
constexpr int kFirstWait = 60, kActive = 900;
constexpr size_t kScoreAt = pdstats::EVENT_POINT;  // the event score (signed 32-bit)

// The report's shared steps; `gauge_*` are the solo or the team gauge's.
class ReportScreen : public SEVSBase {
public:
    // The order matters: entry is filled before begin_counts reads it, and both counts stand
    // before build_gauge hands their addresses to the gauge. The creator clears the frame's flags
    // before this call, so the bits set here survive.
    void begin(SevsWork* w) override {
        sevs_find_entry(w->stats, w->event_id, entry);
        w->countdown = kFirstWait;
        if (frame) frame->flags |= SEVS_F_START | SEVS_F_INACTIVE | SEVS_F_DIM;
        state = 0;
        // The stored word is taken as signed, so 0xFFFFFFFF reads as -1 and becomes 0. The value
        // starts at its target, which leaves nothing to count up.
        score.target = std::max(0, int32_t(bytes::get_u32le(w->stats.b + kScoreAt)));
        score.value = score.target;
        score.step = 3;
        begin_counts(w);
        aet_obj_setup_comp(SEVS_LAYOUT_REPORT, AET_OBJ_LOOP, &slots[0].obj, "gauge_base", 7.0f);
        aet_obj_setup_segment_loop(SEVS_LAYOUT_REPORT, AET_OBJ_LOOP, &slots[1].obj, "info_window", nullptr, nullptr,
                                   nullptr, nullptr, 7.0f);
        // Only an empty object is made for slot 2; days_slot fills it in the first update, while
        // r0 is still 0.
        aet_obj_ensure(&slots[2].obj);
        for (AetSlot& s : slots) s.flags = 3;
        aet_node_set_callback("eve_info_DM", &slots[1].obj, aet_node_text_callback,
                              uintptr_t(sevs_event_info(w->event_record)));
        build_gauge(w);
        const ResultImports& l = result_imports();
        l.voice_play(kVoice);  // muted voices still move the operator's mouth
        w->talk_time = float(std::max(0, l.voice_length(kVoice)));
    }
    bool update(SevsWork* w) override {
        bool done = false;
        // A press goes straight to state 2 whatever the countdown says. Only the timeout in state
        // 1 sets SEVS_F_END; after a press, state 2 just waits for SEVS_F_DONE.
        if (frame && (frame->flags & SEVS_F_PRESSED)) {
            state = 2;
            on_press();
        }
        switch (state) {
        case 0:
            if (w->countdown <= 0) {
                if (frame) frame->flags &= ~(SEVS_F_INACTIVE | SEVS_F_DIM);
                w->countdown = kActive;
                state = 1;
            }
            break;
        case 1:
            if (w->countdown <= 0) {
                if (frame) frame->flags |= SEVS_F_END;
                state = 2;
            }
            break;
        case 2:
            // Without a frame there is no animation to wait for and the report ends at once. In
            // the task the frame is updated before the screen, so it first sees a SEVS_F_END set
            // above in the next update.
            if (!frame || (frame->flags & SEVS_F_DONE)) {
                if (frame) frame->flags |= SEVS_F_ACCEPTED;
                state = 3;
                done = true;
            }
            break;
        }
        // Runs before step_slots so that a day display set up now is also stepped now, and before
        // update_gauge so that final_day reaches the gauge in the same update.
        days_slot(w);
        step_slots(slots, int(std::size(slots)));
        update_gauge();
        return done;
    }
    void draw(SevsWork*) override {
        draw_slots(slots, int(std::size(slots)));
        draw_gauge();
    }
    void end(SevsWork*) override {
        release_gauge();
        aet_obj_free_array(slots, 3);
        adx_stop_voices();
    }
    // Frees the slots only. The derived part and its gauge are already destroyed here, so
    // release_gauge cannot be called; end has to do that.
    ~ReportScreen() override { aet_obj_free_array(slots, 3); }

    AetSlot slots[3] = {};
    uint8_t entry[16] = {};
    SevsCounter score;

protected:
    virtual void begin_counts(SevsWork* w) = 0;
    virtual void build_gauge(SevsWork* w) = 0;
    virtual void on_press() {}
    virtual void final_day() {}
    virtual void update_gauge() = 0;
    virtual void draw_gauge() = 0;
    virtual void release_gauge() = 0;

private:
    // The days left: "final_day" on the last day, else "ato_day" with the count.
    void days_slot(SevsWork* w) {
        AetSlot& s = slots[2];
        const int d = result_imports().days_left(w->event_id);
        // r0 is 1 while a display is set up and r1 keeps the day count it was made for. A negative
        // count sets up nothing.
        if (int(s.r0) == 0 && d >= 0) {
            if (d < 1) {
                aet_obj_setup_segment_loop(SEVS_LAYOUT_REPORT, AET_OBJ_LOOP, &s.obj, "final_day", nullptr, nullptr,
                                           nullptr, nullptr, 7.0f);
                final_day();
            } else {
                aet_obj_setup_segment_loop(SEVS_LAYOUT_REPORT, AET_OBJ_LOOP, &s.obj, "ato_day", nullptr, nullptr,
                                           nullptr, nullptr, 7.0f);
                aet_node_set_callback("nokori_DM", &s.obj, sevs_num_days, uintptr_t(d));
            }
            s.flags = 3;
            s.r1 = float(d);
            s.r0 = 1;
        } else if (int(s.r0) == 1 && float(d) != s.r1) {
            // A change takes two updates: when 3 days become 2, this one stops the old display and
            // clears r0, and the next sets up "ato_day" with 2.
            aet_obj_stop(&s.obj);
            s.r0 = 0;
        }
    }
};

class SEVSReport : public ReportScreen {
public:
    SevsCounter ep;
    SevsEpGauge gauge;

protected:
    void begin_counts(SevsWork* w) override {
        int32_t sum = 0;
        // A missing entry is all zeros and would match event id 0, hence the second test. The five
        // 16-bit values lie at bytes 4 to 13.
        if (bytes::get_u16le(entry) == w->event_id && w->event_id)
            for (int i = 0; i < 5; ++i) sum += bytes::get_u16le(entry + 4 + 2 * size_t(i));
        ep.target = ep.value = sum;
        ep.step = 3;
    }
    void build_gauge(SevsWork* w) override {
        sevs_ep_gauge_build(&ep, &score, &gauge, w);
        gauge.skip |= 0x2;
        const bool found = bytes::get_u16le(entry) != 0;
        sevs_ep_list_set(&gauge.slots[0], found ? entry : nullptr);
        // The gauge keeps a pointer into this screen's own entry array, so it must not outlive the
        // screen.
        gauge.entry = found ? entry : nullptr;
    }
    void on_press() override { gauge.skip |= 0x2; }
    void update_gauge() override { sevs_ep_gauge_update(&gauge); }
    void draw_gauge() override { sevs_ep_gauge_draw(&gauge); }
    void release_gauge() override { sevs_ep_gauge_release(&gauge); }
};

class SEVSTeamReport : public ReportScreen {
public:
    SevsTeamSplit split;
    SevsTeamGauge gauge;

protected:
    void begin_counts(SevsWork* w) override {
        split = SevsTeamSplit{};
        uint32_t t[5];
        sevs_event_thresholds(w->event_record, t);
        // Only the first two of the five thresholds are used, as the two teams' totals; one above
        // 0x7FFFFFFF turns negative and becomes 0.
        split.total_vova = std::max(0, int32_t(t[0]));
        split.total_ziv = std::max(0, int32_t(t[1]));
        sevs_team_split_by_time(&split);  // duration 0: both bars stand full at once
    }
    void build_gauge(SevsWork* w) override {
        sevs_team_gauge_build(&split, &score, &gauge, w);
        gauge.your_team = int8_t(entry[14]) == 1 ? 1 : 0;
    }
    void final_day() override { gauge.state |= 0x2; }
    void update_gauge() override { sevs_team_gauge_update(&gauge); }
    void draw_gauge() override { sevs_team_gauge_draw(&gauge); }
    void release_gauge() override { sevs_team_gauge_release(&gauge); }
};

}  // namespace

SEVSBase* sevs_make_report(bool team) {
    if (team) return new SEVSTeamReport;
    return new SEVSReport;
}
