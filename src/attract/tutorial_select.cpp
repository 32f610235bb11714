// The tutorial's selection screen: the frame, clock, countdown, operator, balloon and the
// three buttons with their prices and overlays, the touch regions and the background movie.
#include <cstdio>
#include <ctime>

#include "attract/tutorial.h"
#include "attract/tutorial_script.h"
#include "base/log.h"
#include "base/localtime.h"
#include "card/card_services.h"
#include "card/prices.h"
#include "core/frametiming.h"
#include "sound/movie_task.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "ui2d/aet_obj.h"
#include "render/spr_shapes.h"
#include "ui2d/touch.h"

namespace {

// The upper half is the bank and the lower half the layout: 0x120001 is bank 18, layout 1, and
// 0x50000 is bank 5, layout 0.
constexpr uint32_t kSelectLayout = 0x120001u, kButtonLayout = 0x50000u;
constexpr int32_t kOperatorVoice = 0x440157BA;
constexpr int kMovie = 6;
const char* const kBalloon = "チュートリアルモードを選択してください。\n「ゲームモード選択へ」でスキップもできます。";

struct SelectRow {
    const char* comp;  // null: an empty slot
    bool bank5;        // bank 5 layout 0, else bank 18 layout 1
    bool segments;     // "loop_st" .. "loop_end"
};
// The index is fixed, as the code below uses it directly: 2 clock, 4 countdown, 5 the warning set
// up at run time, 8 and 9 the operator's talk and touch reaction, 10 balloon, 14 to 16 the
// buttons, 17 and 18 the black overlays, 19 and 20 the "sumi" ones. Keep the order when adding
// rows.
const SelectRow kRows[21] = {
    {nullptr, false, false},          {"waku", false, true},           {"time_server", false, false},
    {"hedda_base", false, true},      {"time_base", false, true},      {nullptr, false, false},
    {"title_base", false, true},      {"ope01_loop", false, true},     {"ope01_talk", false, false},
    {"ope01_touch", false, false},    {"hukidasi", false, true},       {nullptr, false, false},
    {"title_text", false, true},      {"waku_base", true, true},       {"btn_kihon", true, true},
    {"btn_rule", true, true},         {"btn_skip", true, true},        {"btn_kihon_black", true, true},
    {"btn_rule_black", true, true},   {"btn_kihon_sumi", true, true},  {"btn_rule_sumi", true, true},
};
const char* const kWarnings[4] = {"time_count_01", "time_count_02", "time_count_03", "time_count_04"};

bool live(AetObj* const* o) { return *o && !(*o)->failed; }

int price_of(int kind) {
    // Read at each call, so a changed price shows at the next draw.
    const GpTutorialPrices p = gp_price_settings();
    return kind == 0 ? p.basic : p.rules;
}

// A node's text as its layout sets it (font, cell, alignment), in `colour`. The printer's own
// call with a cell of 0 drew the clock, count and prices at no size at all.
void node_text(const SprDraw* s, const char* text, uint32_t colour) {
    const AetNode* n = aet_current_node();
    if (!n) return;
    // A copy, so the colour set here does not change the layout's own node.
    AetNodeParams p = n->params;
    p.color = colour;
    aet_node_draw_text(&p, text, s);
}

bool cb_clock(SprDraw* s, uintptr_t) {
    if (!s) return true;
    std::tm tm{};
    time_get_local(&tm);  // the game's time, whatever the host's zone
    char t[16];
    std::strftime(t, sizeof t, "%H:%M:%S", &tm);
    node_text(s, t, 0xFFFFFFFFu);
    return true;
}

bool cb_count(SprDraw* s, uintptr_t work) {
    const auto* w = reinterpret_cast<const TutorialWork*>(work);
    if (!s || !w) return true;
    char t[8];
    // Whole seconds, rounded down: at 60 frames per second, 1799 frames show 29. The limits keep
    // the text to two digits, also when the timer has gone below zero.
    int sec = w->timer / int(nominal_fps);
    if (sec < 0) sec = 0;
    if (sec > 99) sec = 99;
    std::snprintf(t, sizeof t, "%02d", sec);
    node_text(s, t, 0xFFFFFFFFu);
    return true;
}

// A price in one of the two colours (the "_h" node is the highlight).
template <int Kind, uint32_t Colour>
bool cb_price(SprDraw* s, uintptr_t) {
    if (!s) return true;
    char t[16];
    std::snprintf(t, sizeof t, "%d", price_of(Kind));
    node_text(s, t, Colour);
    return true;
}

void voice_start(TutorialWork* w) {
    // Cleared first, so a voice that does not start leaves 0 and the talk animation stays paused.
    w->voice_time = 0;
    // No setting switches the voices off: the operator always speaks.
    if (!snd_play_voice(kOperatorVoice, false, 0, 0)) return;
    const int len = adx_get_voice_length(kOperatorVoice);
    w->voice_time = len > 0 ? float(len) : 0.0f;
}

}  // namespace

// Tested from the shortest time up, since the first match decides, and each limit belongs to its
// stage: 10.0 gives 1, 7.2 also 1, 5.0 gives 2, 3.0 gives 3 and 1.0 gives 4. Above 10 seconds
// there is no warning.
int tutorial_select_warning(float seconds_left) {
    if (seconds_left <= 1.0f) return 4;
    if (seconds_left <= 3.0f) return 3;
    if (seconds_left <= 5.0f) return 2;
    return seconds_left <= 10.0f ? 1 : 0;
}

void tutorial_select_setup(TutorialWork* w) {
    for (int i = 0; i < 21; ++i) {
        const SelectRow& r = kRows[i];
        AetObj** o = &w->select_objects[i];
        // Done before the empty-row test, so a warning left in slot 5 from an earlier visit is
        // released too.
        aet_obj_release(o);
        if (!r.comp) continue;
        const uint32_t layout = r.bank5 ? kButtonLayout : kSelectLayout;
        if (r.segments) aet_obj_setup_segment_loop(layout, 0, o, r.comp, "loop_st", "loop_end", "loop_st", "loop_end", 20.0f);
        else aet_obj_setup_comp(layout, 0, o, r.comp, 20.0f);
        // The object may be null or failed after setup, so it is tested before its flags are
        // touched.
        if (live(o) && r.segments) (*o)->flags |= AET_OBJ_LOOP;
    }
    AetObj** o = w->select_objects;
    aet_node_set_callback("time_server_DM", &o[2], cb_clock, 0);
    // The countdown node keeps the address of the work, so the work must outlive this object;
    // tutorial_select_free releases it.
    aet_node_set_callback("count_DM", &o[4], cb_count, uintptr_t(w));
    aet_node_set_callback("hukidasi_DM", &o[10], aet_node_text_callback, uintptr_t(kBalloon));
    aet_node_set_callback("kihon_GP_h_DM", &o[14], cb_price<0, 0xFFFFFF00u>, 0);
    aet_node_set_callback("kihon_GP_DM", &o[14], cb_price<0, 0xFFFFFFFFu>, 0);
    aet_node_set_callback("rule_GP_h_DM", &o[15], cb_price<1, 0xFFFFFF00u>, 0);
    aet_node_set_callback("rule_GP_DM", &o[15], cb_price<1, 0xFFFFFFFFu>, 0);
    // The touch reaction waits paused and hidden until the operator is touched.
    aet_obj_pause(&o[9]);
    aet_obj_set_visible(&o[9], false);
    // The order gives the return value of tutorial_select_touched and must match buttons 14 to 16,
    // because the chosen button is found as 14 plus the choice.
    static const char* const kRegions[3] = {"t_kihon", "t_rule", "t_skip"};
    for (int i = 0; i < 3; ++i) {
        touch_region_destroy(&w->select_regions[i]);
        touch_region_create(&w->select_regions[i], kButtonLayout, kRegions[i]);
        if (w->select_regions[i]) w->select_regions[i]->attr |= TOUCH_ATTR_NO_FRONT;
    }
    touch_region_destroy(&w->operator_region);
    touch_region_create(&w->operator_region, kSelectLayout, "t_op");
    w->warning = 0;
    voice_start(w);
    movie_task_create();
    if (movie_play(kMovie, true, true)) movie_set_layer(7.0f);
}

// Returns 0 to 2 for the pressed button or -1 for none. When several are pressed in the same
// frame, the lowest index wins.
int tutorial_select_touched(TutorialWork* w) {
    for (int i = 0; i < 3; ++i)
        if (w->select_regions[i] && (w->select_regions[i]->state & TOUCH_PRESSED)) return i;
    return -1;
}

void tutorial_select_animate(TutorialWork* w) {
    AetObj** o = w->select_objects;
    // The operator talks while her voice lasts; a touch on her restarts her reaction.
    if (w->voice_time > 0) {
        w->voice_time -= frame_time_factor();
        aet_obj_resume(&o[8]);
    } else {
        aet_obj_pause(&o[8]);
    }
    if (w->operator_region && (w->operator_region->state & TOUCH_PRESSED)) {
        aet_obj_restart(&o[9]);
        aet_obj_resume(&o[9]);
        aet_obj_set_visible(&o[9], true);
    }
    // The countdown warnings: each threshold once; time added starts the sequence over.
    const int stage = tutorial_select_warning(float(w->timer) / nominal_fps);
    // Going from 2 seconds left to 8 drops the stage from 3 to 1: the old warning is released, the
    // stage returns to 0 and the next test sets up the first warning at once.
    if (stage < w->warning) {
        aet_obj_release(&o[5]);
        w->warning = 0;
    }
    // Only a rise sets up a new warning, so one already playing is not restarted each frame. A
    // jump from 12 seconds to 4 goes straight to stage 2.
    if (stage > w->warning) {
        aet_obj_release(&o[5]);
        // Stages run from 1 to 4 and the names from 0; a stage above w->warning is at least 1, so
        // the index stays in range.
        aet_obj_setup_comp(kSelectLayout, 0, &o[5], kWarnings[stage - 1], 20.0f);
        w->warning = stage;
    }
    // The chosen button plays out and loops again; the overlays follow done and affordable.
    if (w->decided && w->choice >= 0 && w->choice <= 2) {
        AetObj** b = &o[14 + w->choice];
        aet_obj_set_segment_loop(b, "loop_end", nullptr, "loop_st", "loop_end");
    }
    // Only the two tutorials have overlays; the skip button has none.
    for (int k = 0; k < 2; ++k) {
        // Follows the state only while select_state is 1 and then stays as last set, so a later
        // change of affordable does not alter the picture. The second overlay depends on done
        // alone and is set in each state.
        if (w->select_state == 1) aet_obj_set_visible(&o[17 + k], w->done[k] || !w->affordable[k]);
        aet_obj_set_visible(&o[19 + k], w->done[k] != 0);
    }
    // The update comes last, so it works on the segments and visibility set above in the same
    // frame.
    for (AetObj* x : w->select_objects)
        if (x && !x->failed) aet_obj_update(x);
    dbg_print("Do you play tutorial? (%d)\n\n", w->timer / int(nominal_fps));
    dbg_print("\n");
    static const char* const kNames[3] = {"%s BASIC\n", "%s RULE\n", "%s SKIP\n"};
    for (int i = 0; i < 3; ++i) dbg_print(kNames[i], w->cursor == i ? ">" : " ");
}

void tutorial_select_draw(TutorialWork* w) {
    for (AetObj* x : w->select_objects)
        if (x && !x->failed) aet_obj_draw(x);
}

// Undoes the setup: objects, touch regions, movie and voice. The movie is stopped before its task
// is ended.
void tutorial_select_free(TutorialWork* w) {
    for (AetObj*& x : w->select_objects) aet_obj_release(&x);
    for (TouchRegion*& r : w->select_regions) touch_region_destroy(&r);
    touch_region_destroy(&w->operator_region);
    movie_stop();
    movie_task_end();
    adx_stop_voices();
    // The voice was cut off, so the time left for the talk animation is dropped with it.
    w->voice_time = 0;
}
