/*
 * Shows one tutorial goal: its text, the seconds left and a timed run of sound cues, over three
 * animation objects. The caller sets the goal, the timer and a command in the shared display;
 * goal_display_update carries the command out once, then advances the cues and the animations. The
 * text and the count are drawn by node callbacks that keep a pointer to the display, so it must
 * stay in place while they are set. Nothing is updated or drawn unless `active` is set, and
 * goal_display_reset clears it.
 */
#include "attract/tutorial_goal.h"

#include <cstdio>

#include "core/frametiming.h"
#include "sound/sound.h"
#include "ui2d/aet_obj.h"

namespace {

constexpr uint32_t kLayout = 0x50005;  // bank 5, layout 5

// The order must agree with the goal numbers of the chapter rows: goal 4, for example, counts
// shots in tutorial_basic.cpp and has the firing text here.
const TutorialGoalRow kGoals[TUTORIAL_GOALS] = {
    {0, 1, "左右に視点移動せよ。"},
    {1, 0, "歩行してマーカーの地点まで移動せよ。"},
    {1, 0, "ダッシュを使って\nマーカーの地点まで移動せよ。"},
    {1, 0, "ジャンプを使って\nマーカーの地点まで移動せよ。"},
    {0, 1, "Aボタンで射撃し続けよ。"},
    {0, 1, "リロードを行い、\nマガジンに弾薬を補充せよ。"},
    {1, 0, "敵を射撃し撃破せよ。"},
    {1, 0, "敵機体を\n近距離ロックを使用して撃破せよ。"},
    {0, 1, "所持武器を\n「３８型手榴弾」に変更せよ。"},
    {1, 0, "しゃがみ姿勢のまま敵を撃破せよ。"},
    {1, 0, "「リペアポッド」に搭乗して、\n耐久力を最大まで回復せよ。"},
    {1, 0, "敵チームの機体を撃破せよ。"},
    {0, 1, "コアに接近し、攻撃せよ。"},
    {1, 0, "プラントに近づき、占拠せよ。"},
    {0, 1, "メッセージ「一斉攻撃」を発信せよ。"},
    {1, 0, "味方をタッチして\nメッセージ「ありがとう」を発信せよ。"},
    {1, 0, "敵をタッチし、「敵発見」報告をせよ。"},
};

void cue(TutorialGoalDisplay* d, int32_t id) {
    snd_se_request(id, 1.0f, 2, 0.0f, 0.0f);
    ++d->cues;
    d->last_cue = id;
}

bool node_text(SprDraw*, uintptr_t user) {
    AetNode* node = aet_current_node();
    const auto* d = reinterpret_cast<const TutorialGoalDisplay*>(user);
    if (node && d) aet_node_draw_text(&node->params, tutorial_goal(d->goal_index).text, nullptr);
    return true;
}

bool node_count(SprDraw*, uintptr_t user) {
    AetNode* node = aet_current_node();
    const auto* d = reinterpret_cast<const TutorialGoalDisplay*>(user);
    if (!node || !d) return true;
    char text[16];
    // The timer is in frames and is rounded down to whole seconds: at 60 frames a second 119 shows
    // 01 and 59 shows 00. A timer below zero also shows 00.
    const int s = d->timer > 0 ? d->timer / int(nominal_fps) : 0;
    std::snprintf(text, sizeof text, "%02d", s);
    aet_node_draw_text(&node->params, text, nullptr);
    return true;
}

// Plays at most one cue per update; -1 means silent. Both branches after the second cue take 179
// frames (25 + 154 or 179), so the closing run falls at the same time for every goal: counted in
// single frame steps from the show, cues come at 0, 100, 279, 309, 339 and 369, with an extra one
// at 125 if back01 is set.
void announce_step(TutorialGoalDisplay* d) {
    if (d->announce < 0 || d->announce_timer > 0) return;
    const bool back01 = tutorial_goal(d->goal_index).back01 != 0;
    switch (d->announce) {
    case 0: cue(d, 0x10048); d->announce = 1; d->announce_timer = 100; break;
    case 1:
        cue(d, 0x10049);
        d->announce = back01 ? 2 : 3;
        d->announce_timer = back01 ? 25 : 179;
        break;
    case 2: cue(d, 0x10001); d->announce = 3; d->announce_timer = 154; break;
    case 3: case 4: case 5: cue(d, 0x10046); ++d->announce; d->announce_timer = 30; break;
    case 6: cue(d, 0x10047); d->announce = -1; break;
    default: d->announce = -1; break;
    }
}

}  // namespace

// An index out of range gives row 0, so the result can be used without a check.
const TutorialGoalRow& tutorial_goal(int index) {
    return kGoals[index >= 0 && index < TUTORIAL_GOALS ? index : 0];
}

// Overwrites the object pointers without releasing them, so a display already in use needs
// goal_display_free first.
void goal_display_init(TutorialGoalDisplay* d) {
    *d = TutorialGoalDisplay();
    aet_obj_setup_comp(kLayout, AET_OBJ_PAUSED, &d->objects[0], "norma_back_01", 20.0f);
    aet_obj_setup_comp(kLayout, AET_OBJ_PAUSED, &d->objects[1], "norma_back_02", 20.0f);
    aet_obj_setup_comp(kLayout, 0, &d->objects[2], "norma_base", 20.0f);
    for (int i = 0; i < 2; ++i) aet_obj_set_visible(&d->objects[i], false);
}

void goal_display_free(TutorialGoalDisplay* d) {
    for (AetObj*& o : d->objects) aet_obj_release(&o);
}

// Keeps the objects for the next goal and only rewinds them. The announcement is not touched here,
// which is why the hide command silences it itself.
void goal_display_reset(TutorialGoalDisplay* d) {
    d->active = 0;
    d->goal_index = 0;
    d->goal_command = 0;
    d->timer = 0;
    for (AetObj*& o : d->objects)
        if (o) {
            aet_obj_clear_segment(&o);
            aet_obj_rewind(o);
        }
}

void goal_display_update(TutorialGoalDisplay* d) {
    if (!d->active) return;
    d->announce_timer -= frame_step_scale > 0 ? int(frame_step_scale) : 1;
    AetObj** base = &d->objects[2];
    const TutorialGoalRow& row = tutorial_goal(d->goal_index);
    switch (d->goal_command) {
    case GOAL_CMD_SHOW:
        aet_obj_set_segment(base, nullptr, "loop_st");
        // Without the loop flag the opening part can come to its end, which goal_display_is_idle
        // reports.
        if (*base) (*base)->flags &= ~AET_OBJ_LOOP;
        aet_node_set_callback("norma_DM", base, node_text, reinterpret_cast<uintptr_t>(d));
        aet_node_set_callback("count_DM", base, node_count, reinterpret_cast<uintptr_t>(d));
        if (row.back02) {
            aet_obj_restart(&d->objects[1]);
            aet_obj_set_visible(&d->objects[1], true);
        }
        if (row.back01) {
            aet_obj_restart(&d->objects[0]);
            aet_obj_set_visible(&d->objects[0], true);
        }
        // Both zero lets announce_step below play the first cue in this same update.
        d->announce = 0;
        d->announce_timer = 0;
        break;
    case GOAL_CMD_START:
        aet_obj_set_segment_loop(base, "loop_st", "loop_end", "loop_st", "loop_end");
        if (*base) (*base)->flags |= AET_OBJ_LOOP;
        for (int i = 0; i < 2; ++i) {
            aet_obj_set_visible(&d->objects[i], false);
            aet_obj_pause(&d->objects[i]);
        }
        // Cuts off whatever is left of the announcement if the goal starts early.
        d->announce = -1;
        break;
    case GOAL_CMD_STOP:
        aet_obj_set_segment(base, "loop_end", nullptr);
        if (*base) (*base)->flags &= ~AET_OBJ_LOOP;
        d->announce = -1;
        break;
    case GOAL_CMD_HIDE:
        goal_display_reset(d);
        d->announce = -1;
        break;
    default: break;
    }
    // A command counts for one update; left in place, a show would restart the animation every
    // frame.
    d->goal_command = 0;
    announce_step(d);
    for (AetObj* o : d->objects)
        if (o) aet_obj_update(o);
}

void goal_display_draw(TutorialGoalDisplay* d) {
    if (!d->active) return;
    for (AetObj* o : d->objects)
        if (o && !o->failed) aet_obj_draw(o);
}

// Only the base counts. A missing or failed base is idle too, so a wait on it does not hang when
// the layout could not be set up.
bool goal_display_is_idle(TutorialGoalDisplay* d) {
    AetObj* const* base = &d->objects[2];
    return !*base || (*base)->failed || aet_obj_is_finished(base);
}
