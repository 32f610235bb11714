// The mission panel: the eight layout slots of the score work, their set-up at task init,
// their animation steps each frame and the text and badge callbacks of the panel's nodes.
#include <cstdio>

#include "score/score_internal.h"
#include "score/score_mission_text.h"
#include "ui2d/aet_obj.h"

using namespace scoreimpl;

namespace {

constexpr float kPanelPriority = 20.0f;
const char* const kTextNodes[12] = {"title_time_DM", "time_DM",        "point_DM",       "item1_DM",
                                    "item1_point_DM", "item2_DM",       "item2_point_DM", "item3_DM",
                                    "item3_point_DM", "badge_p1_DM",    "badge_p2_DM",    "badge_p3_DM"};
const char* const kItemComps[3] = {"item1", "item2", "item3"};

// Texts are drawn in place of nodes 0..8, the reward badges in place of nodes 9..11.
bool node_draw(SprDraw* sprite, uintptr_t user) {
    const int node = int(user);
    AetNode* n = aet_current_node();
    if (!n) return true;
    if (node >= 9) {
        const int id = mission_badge_sprite(node - 9);
        if (id >= 0) aet_node_draw_sprite(&n->params, sprite, uint32_t(id));
        return true;
    }
    char text[64];
    uint32_t colour = 0;
    if (mission_display_text(node, text, sizeof text, &colour)) aet_node_draw_text(&n->params, text, sprite);
    return true;
}

void stop_when_finished(AetObj*& o) {
    if (o && aet_obj_is_finished(&o)) aet_obj_stop(&o);
}

}  // namespace

void mission_display_build(ScoreWork& w) {
    for (AetObj*& o : w.mission_objs) o = nullptr;
    for (int32_t& s : w.mission_steps) s = 0;
    w.mission_done_seen = 0;
    if (!w.mission_hud) return;
    const ScoreRecord* r = score_record(-2);
    if (r && r->mission_id > 0) {
        const MissionRowDef* m = mission_row(r->mission_id);
        w.mission_untimed = (!m || m->time_limit <= 0) ? 1 : 0;
    }
    AetObj*& panel = w.mission_objs[0];
    if (!aet_obj_setup_segment_loop(kMissionLayout, 0, &panel, "mission", "loop_st", "loop_st", "loop_st",
                                    "loop_st", kPanelPriority) ||
        !panel || panel->failed) {
        // No panel layout loaded: the panel stays away, and so do its animations.
        aet_obj_release(&panel);
        return;
    }
    aet_obj_rewind(panel);
    panel->flags |= AET_OBJ_LOOP;
    for (int i = 0; i < 12; ++i) aet_node_set_callback(kTextNodes[i], &panel, node_draw, uintptr_t(i));
    w.mission_steps[0] = 1;
}

void mission_display_release(ScoreWork& w) {
    for (AetObj*& o : w.mission_objs) aet_obj_release(&o);
}

void mission_display_animate(ScoreWork& w, const ScoreRecord& r) {
    AetObj** objs = w.mission_objs;
    int32_t* steps = w.mission_steps;
    if (!objs[0]) return;
    const bool running = r.mission_done == 0 && !r.mission_linkdead;
    const MissionRowDef* row = mission_row(r.mission_id);
    // 0: the panel: its segment is reset once, then it is stopped when finished.
    if (steps[0] == 1) {
        aet_obj_reset_segment(&objs[0]);
        steps[0] = 2;
    } else if (steps[0] == 2) {
        stop_when_finished(objs[0]);
    }
    // 1..3: a condition that advanced plays its own animation.
    for (int c = 0; c < 3; ++c) {
        if (!row || row->cond[c].kind == 0) continue;
        AetObj*& o = objs[1 + c];
        stop_when_finished(o);
        const MissionCondition& now = r.missions[c];
        const MissionCondition& was = w.mission_copy[c];
        if (running && (now.progress != was.progress || now.achieved > was.achieved))
            aet_obj_setup_comp(kMissionLayout, 0, &o, kItemComps[c], kPanelPriority);
    }
    // 4: points gained.
    stop_when_finished(objs[4]);
    if (running && r.mission_points > w.mission_points_copy)
        aet_obj_setup_comp(kMissionLayout, 0, &objs[4], "get", kPanelPriority);
    // 5: the last three minutes, looping.
    if (running && r.mission_time > 0 && r.mission_time <= 180) {
        if (steps[5] == 0 && aet_obj_setup_comp(kMissionLayout, AET_OBJ_LOOP, &objs[5], "limit", kPanelPriority)) {
            objs[5]->flags |= AET_OBJ_LOOP;
            steps[5] = 1;
        }
    } else if (steps[5] != 0) {
        aet_obj_stop(&objs[5]);
        steps[5] = 0;
    }
    // 6: the result plays to its "point", then the rest.
    if (steps[6] == 0 && r.mission_done != 0) {
        if (aet_obj_setup_segment(kMissionLayout, 0, &objs[6], r.mission_done < 0 ? "failure" : "success", nullptr,
                                  "point", kPanelPriority))
            steps[6] = 1;
    } else if (steps[6] == 1 && aet_obj_is_finished(&objs[6])) {
        aet_obj_set_segment(&objs[6], "point", nullptr);
        aet_obj_restart(&objs[6]);
        steps[6] = 2;
    } else if (steps[6] == 2) {
        stop_when_finished(objs[6]);
    }
    // 7: the lost link, once, looping between its markers.
    if (steps[7] == 0 && r.mission_linkdead &&
        aet_obj_setup_segment_loop(kMissionLayout, 0, &objs[7], "linkdead", nullptr, "loop_st", "loop_st",
                                   "loop_end", kPanelPriority))
        steps[7] = 1;
    for (AetObj* o : w.mission_objs)
        if (o && o->flags) aet_obj_update(o);
}

void mission_display_draw(const ScoreWork& w) {
    for (AetObj* o : w.mission_objs)
        if (o && o->flags) aet_obj_draw(o);
}
