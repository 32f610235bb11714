// Markers over robots, machines, gimmicks, plants, markers and enemies (life gauges with
// their damage flash, state icons, labels, robot extras, danger container), the own
// sight with its lock marks and the lock-on scope of the own weapon's targets.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/gamerule.h"
#include "hud/battle_hud.h"
#include "hud/msg_comm.h"
#include "hud/feed.h"
#include "hud/overlay_env.h"
#include "hud/tgif.h"
#include "hud/tgif_world.h"
#include "player/player.h"
#include "score/score.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "render/spr_queue.h"
#include "render/spr_shapes.h"

namespace {
constexpr uint32_t kMarkLayout = 0x20018;   // gauges, labels, extras
constexpr uint32_t kSightLayout = 0x2000f;  // danger container, sight, scope
constexpr float kLayer = 6.0f;

float clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
bool own_changed() { return tgif_work().own_changed; }
// A restart rebuilds slots whose composition was chosen from team or relation. It happens on the
// target's own restart flag, and on every target at once when own_changed is set, because
// relations are seen from the own player.
bool restart_rule(const TargetInfo* e) { return (e->desc.display_flags & TGIF_DF_RESTART) || own_changed(); }

// On failure the state goes back to 0. Callers set a slot up only while its state is 0, so a
// failed composition is tried again on the next update instead of leaving a half-built slot.
bool setup(HudSlot& s, uint32_t layout, const char* comp, float layer = kLayer, uint32_t extra = 0) {
    if (!aet_obj_setup_comp(layout, AET_OBJ_SELECTED_ONLY, &s.obj, comp, layer)) {
        s.state = 0;
        return false;
    }
    s.obj->flags |= AET_OBJ_ANCHOR_CENTRE | extra;
    s.state = 1;
    return true;
}
bool setup_segment(HudSlot& s, uint32_t layout, const char* comp, const char* start, const char* end,
                   float layer = kLayer) {
    if (!aet_obj_setup_segment(layout, AET_OBJ_SELECTED_ONLY, &s.obj, comp, start, end, layer)) {
        s.state = 0;
        return false;
    }
    s.obj->flags |= AET_OBJ_ANCHOR_CENTRE;
    s.state = 1;
    return true;
}
// The state is tested as well as the object, because tgif_slot_stop sets the state to 0 but keeps
// the pointer. A stopped slot is therefore neither advanced nor drawn.
bool running(const HudSlot& s) { return s.obj && (s.obj->flags & AET_OBJ_SETUP) && s.state != 0; }
// A slot with no object, or with one that is no longer set up, counts as finished. State machines
// waiting for an animation to end can then leave that state even if the setup failed.
bool finished(const HudSlot& s) { return !s.obj || aet_obj_is_finished(&s.obj) || !(s.obj->flags & AET_OBJ_SETUP); }
void place(HudSlot& s, const float p[3]) {
    if (s.obj) aet_obj_set_pos(&s.obj, p[0], p[1], 0.0f);
}
// Turns a composition into a gauge: it is paused and its frame picked by ratio. Gauges pass 1
// minus the value, so life 0.75 shows the frame a quarter of the way in; lock progress is passed
// as it is.
void paused_ratio(HudSlot& s, float r) {
    if (!s.obj) return;
    s.obj->flags |= AET_OBJ_PAUSED;
    aet_obj_set_frame_ratio(&s.obj, clamp01(r));
}
// Without the loop flag the segment runs to its end, which is what the finished() checks wait for
// before a slot is stopped.
void one_shot(HudSlot& s) {
    if (s.obj) s.obj->flags &= ~uint32_t(AET_OBJ_LOOP);
}
// Bit 1 of the slot flags (value 2) allows advancing and bit 0 allows drawing, so a slot can be
// frozen and still shown, or run unseen.
void advance(HudSlot* slots, int n) {
    for (int i = 0; i < n; ++i)
        if ((slots[i].flags & 2u) && running(slots[i])) aet_obj_update(slots[i].obj);
}
void draw_slot(HudSlot& s, float a) {
    // The overlay opacity is multiplied in here, so callers pass the slot's own opacity. The
    // cut-off is tested before clamping: 0.5 under an overlay at 0.4 draws with 0.2, while zero or
    // negative values skip the draw call.
    const float o = a * hud_overlay_opacity();
    if (o <= 1e-5f || !(s.flags & 1u) || !running(s)) return;
    aet_obj_set_alpha(&s.obj, clamp01(o));
    aet_obj_draw(s.obj);
}

bool drawable(const TargetInfo* e) { return (e->state & TGIF_ST_DRAWABLE) != 0; }
bool is_own_robot(const TargetInfo* e) { return e->kind == TGIF_ROBOT && (e->desc.display_flags & TGIF_DF_OWN); }

int rule_kind() { return player_battle_kind(); }

// The label above an object of each kind (slot 8): layout, composition and whether it shows.
struct LabelChoice {
    uint32_t layout;
    const char* comp;
    int variant;
};
// A null composition means no label. The variant is kept in the slot's memory, so a bounder going
// from "base" (0) to "txt_boarding" (1) is seen as a change and its label is rebuilt.
LabelChoice label_of(const TargetInfo* e) {
    switch (e->kind) {
        case TGIF_BOUNDER:
            return (e->state & TGIF_ST_BOARDING) ? LabelChoice{0x20035, "txt_boarding", 1}
                                                 : LabelChoice{0x20036, "base", 0};
        case TGIF_PLANT:
            return (e->state & TGIF_ST_SLOW_SIGHT) ? LabelChoice{0x20037, "target_u", 1} : LabelChoice{0, nullptr, 0};
        case TGIF_SPRING:
            return (e->state & TGIF_ST_SPRING) ? LabelChoice{0x20035, "txt_nspring", 1} : LabelChoice{0, nullptr, 0};
        default: return {0x20036, "base", 0};
    }
}

// The sight mark follows the robot of a player: its model origin, projected and rounded.
bool follow_player(TargetInfo* e, HudSlot& s, int player) {
    // The model matrix holds its translation in elements 3, 7 and 11. The plain position is the
    // fallback; if that is missing too, the mark keeps its last place and the target's state is
    // left alone.
    Vec3 p{};
    Mat4 m;
    if (get_player_model_matrix(player, m))
        p = {m.m[3], m.m[7], m.m[11]};
    else if (!get_player_position(player, p))
        return false;
    float sp[3];
    const bool front = tgif_project(p, sp);
    // These bits belong to the target and not to the slot, so among several marks updated in one
    // frame the last one projected decides for the whole sight.
    e->state = front ? e->state | TGIF_ST_ON_SCREEN | TGIF_ST_DRAWABLE
                     : e->state & ~uint32_t(TGIF_ST_ON_SCREEN | TGIF_ST_DRAWABLE);
    // Adding a half and truncating gives whole screen coordinates, for example 10.6 becomes 11 and
    // 10.4 becomes 10, which keeps the mark from drifting between pixels.
    const float at[3] = {std::trunc(sp[0] + 0.5f), std::trunc(sp[1] + 0.5f), 0};
    place(s, at);
    return true;
}

void sight_hide(HudSlot& s) {
    if (s.obj) s.obj->flags &= ~uint32_t(AET_OBJ_VISIBLE);
}
void sight_show(HudSlot& s) {
    if (s.obj) s.obj->flags |= AET_OBJ_VISIBLE;
}
// The object is kept for reuse, only paused and hidden. Memory goes to -1 so that locking the same
// player again still differs from the remembered one and replays the lock animation and its cue.
void sight_stop(HudSlot& s) {
    if (s.obj) s.obj->flags = (s.obj->flags | AET_OBJ_PAUSED) & ~uint32_t(AET_OBJ_VISIBLE);
    s.memory = -1;
    s.state = 0;
}
// The end flags are cleared together with the pause, otherwise a mark that has already played out
// could still read as finished. Visibility is left to sight_show.
void sight_restart(HudSlot& s) {
    if (!s.obj) return;
    aet_obj_rewind(s.obj);
    s.obj->flags &= ~uint32_t(AET_OBJ_PAUSED | AET_OBJ_FINISHED | AET_OBJ_AT_END);
}
// Digits drawn right to left from the node, each step the width of the set's first digit.
void digits_from(SprDraw* sprite, int value, uint32_t first, uint32_t step = 1, const char* format = "%d") {
    uint32_t d[11];
    for (int i = 0; i < 10; ++i) d[i] = first + uint32_t(i) * step;
    d[10] = first;
    spr_draw_number(sprite, value, format, -float(spr_get_width(first)), d);
}
// Callback arguments pack two signed 16-bit values. 0x0001001E gives 1 in the high half and 30 in
// the low half; a low half of 0xFFFF reads as -1.
int lo16(uintptr_t v) { return int(int16_t(uint32_t(v) & 0xFFFFu)); }
int hi16(uintptr_t v) { return int(int16_t(uint32_t(v) >> 16)); }
}  // namespace

bool tgif_cb_timer_digits(SprDraw* sprite, uintptr_t v) {
    // The high half is the relation and the low half the seconds. Relations other than 0 and 1
    // draw no digits. At 30 seconds the set still follows the relation; at 29 both sides share the
    // set at 0x20c15.
    const int relation = hi16(v), seconds = std::max(0, lo16(v));
    if (!sprite || relation > 1 || relation < 0) return true;
    digits_from(sprite, seconds, seconds < 30 ? 0x20c15 : relation == 0 ? 0x20bf7 : 0x20c0b);
    return true;
}
bool tgif_cb_item_timer_digits(SprDraw* sprite, uintptr_t seconds) {
    if (sprite) digits_from(sprite, std::max(0, int(int32_t(seconds))), 0x20c01);
    return true;
}
bool tgif_cb_request_icon(SprDraw* sprite, uintptr_t icon) {
    // The argument is unsigned, so one comparison rejects anything beyond the table, including the
    // 9999 that tgif_update_extras passes for a negative icon.
    const CommRule* rule = icon <= 158 ? comm_rule(int(icon)) : nullptr;
    if (!sprite || !rule || rule->icon < 0) return true;
    // Working on a copy keeps the position, colour and other draw settings of the node while only
    // the sprite id is swapped.
    SprDraw d = *sprite;
    d.sprite_id = uint32_t(rule->icon);
    spr_draw(&d);
    return true;
}
bool tgif_cb_combo_digits(SprDraw* sprite, uintptr_t v) {
    if (!sprite) return true;
    // The fade goes into a copy, so the caller's sprite keeps its own colour.
    SprDraw d = *sprite;
    d.color = color_apply_fade(d.color);
    digits_from(&d, std::max(0, lo16(v)), hi16(v) == 1 ? 0x20be4 : 0x20be3, 2);
    return true;
}
bool tgif_cb_rank_plate(SprDraw* sprite, uintptr_t v) {
    const int relation = hi16(v), rank = std::max(0, std::min(9, lo16(v)));
    if (!sprite || relation > 1 || relation < 0) return true;
    SprDraw d = *sprite;
    // Ten plates per relation lie in a row: relation 1 with rank 3 gives 0x20ebf + 13 = 0x20ecc.
    // Clamping the rank to 0..9 keeps the id inside its own group.
    d.sprite_id = 0x20ebfu + uint32_t(relation * 10 + rank);
    spr_draw(&d);
    return true;
}
bool tgif_cb_tag_plate(SprDraw* sprite, uintptr_t v) {
    const int relation = hi16(v), player = lo16(v);
    if (!sprite || player == -1 || relation > 1 || relation < 0 || player < 0 || player >= kPlayerCount) return true;
    const int level = tgw::tag_level(player);
    SprDraw d = *sprite;
    // Levels count from 1 and there are five plates per side. Level 3 on side 1 gives 0x20c2b + 2
    // = 0x20c2d; levels outside 1..5 use the nearest end plate.
    d.sprite_id = (relation == 0 ? 0x20c26u : 0x20c2bu) + uint32_t(std::max(0, std::min(4, level - 1)));
    spr_draw(&d);
    return true;
}
bool tgif_cb_tag_points(SprDraw* sprite, uintptr_t player) {
    // The id was widened through uint32_t, so it is narrowed back to int32 to recover its sign. -2
    // is accepted besides the normal player range.
    const int id = int(int32_t(player));
    if (!sprite || (id != -2 && (id < 0 || id >= kPlayerCount))) return true;
    const int points = std::max(0, std::min(999, tgw::tag_points(id)));
    digits_from(sprite, points, 0x20c15);
    return true;
}

// State 0 is what allows the next update to set the slot up again. Memory is not reset, so code
// that compares it must also look at the state.
void tgif_slot_stop(HudSlot& s) {
    if (s.obj) aet_obj_stop(&s.obj);
    s.state = 0;
}
// Unlike tgif_slot_stop this releases the objects themselves, so it is meant for the end of a
// target's use and not for switching compositions.
void tgif_slots_free(HudSlot* slots, int n) {
    for (int i = 0; i < n; ++i) {
        aet_obj_release(&slots[i].obj);
        slots[i].state = 0;
    }
}
void tgif_slots_draw(HudSlot* slots, int n, float alpha) {
    for (int i = 0; i < n; ++i) draw_slot(slots[i], alpha);
}
void tgif_play_cue(int cue) { hud_cue(cue, 2); }

// ---- Gauges and labels.
void tgif_update_gauges(TargetInfo* e) {
    tgif_place_standard(e);
    HudSlot* g = e->gauges;
    // Read once and applied slot by slot, since not every slot takes part: the friend mark, the
    // destroyed pop and the label do not react to it.
    const bool restart = restart_rule(e);
    const float life = e->desc.life;
    // 0, 1: the life gauge and its coloured bar (the bar's composition follows the team).
    const char* bar = e->kind != TGIF_ROBOT                                   ? "gauge_others"
                      : e->desc.team == get_player_team(-2) ? "gauge_friend"
                                                                              : "gauge_enemy";
    // The seventh character tells the three bar names apart ('o', 'f' or 'e'), so renaming a bar
    // composition means changing this test too.
    const int bar_kind = bar[6] == 'o' ? 0 : bar[6] == 'f' ? 1 : 2;
    if (restart) tgif_slot_stop(g[0]);
    // The bar is also dropped when its kind changes without a restart, for example when a robot's
    // team comes to match the own one and "gauge_enemy" becomes "gauge_friend". The base looks the
    // same for all and needs no such check.
    if (restart || g[1].memory != bar_kind) tgif_slot_stop(g[1]);
    if (g[0].state == 0) setup(g[0], kMarkLayout, "gauge_base");
    if (g[1].state == 0 && setup(g[1], kMarkLayout, bar)) g[1].memory = bar_kind;
    // Both gauges run from full at the first frame to empty at the last, hence 1 - life. Both must
    // get the same ratio to stay aligned.
    paused_ratio(g[0], 1.0f - life);
    paused_ratio(g[1], 1.0f - life);
    // 2: the damage flash.
    if (e->flash >= 1 && e->relation != 0) {
        // The flash is set up when damage first shows and follows the current life. Its brightness
        // comes from tgif_flash_curve at draw time, not from the composition's own time.
        if (g[2].state == 0) setup(g[2], kMarkLayout, e->kind == TGIF_ROBOT ? "gauge_enemy_f" : "gauge_others_f");
        paused_ratio(g[2], 1.0f - life);
    } else if (g[2].state != 0) {
        tgif_slot_stop(g[2]);
    }
    // 3: the friend mark, played up to "stop" and out again when no longer wanted.
    if (e->kind == TGIF_ROBOT) {
        // The slot goes from 0 to 1 while the mark is wanted, to 2 while it plays out, and back to
        // 0. If it is wanted again during 2, the exit is finished first and the entry then starts
        // afresh.
        const bool wanted = e->relation == 0 && (e->desc.display_flags & TGIF_DF_FRIEND);
        if (g[3].state == 0 && wanted)
            setup_segment(g[3], kMarkLayout, "friend", nullptr, "stop");
        else if (g[3].state == 1 && !wanted) {
            one_shot(g[3]);
            aet_obj_set_segment(&g[3].obj, "stop", nullptr);
            g[3].state = 2;
        } else if (g[3].state == 2 && finished(g[3])) {
            tgif_slot_stop(g[3]);
        }
    }
    // 4..6: crown, rival or clan, state icon (robots with an id).
    if (e->kind == TGIF_ROBOT && e->id >= 0 && e->id < kPlayerCount) {
        const BattleHudWork& w = battle_hud_work();
        const bool all = is_aether_battle_kind(rule_kind());
        // The crown goes to non-bot players ranked first (order 0), and not before 7200 elapsed
        // frames, which is two minutes at 60 frames a second.
        const bool crown = !is_player_bot(e->id) && w.elapsed_frames >= 120 * 60 &&
                           get_player_team_order(e->id, all) == 0;
        if (restart) tgif_slot_stop(g[4]);
        // The crown is kept loaded and looping whether it is earned or not. Visibility and the
        // label flag switch it, so changes in the lead do not rebuild it.
        if (g[4].state == 0) setup(g[4], kMarkLayout, "crown", kLayer, AET_OBJ_LOOP);
        aet_obj_set_visible(&g[4].obj, crown);
        e->label_flags = crown ? e->label_flags | TGIF_LF_CROWN : e->label_flags & ~uint32_t(TGIF_LF_CROWN);
        const bool rival = score_get_handicap_counted(e->id) > 0;
        const bool clan = !rival && player_same_clan(e->id, -2);
        const bool alive = life > 0.0f;
        // Rival wins over clan, and within each the second number is the icon for a destroyed
        // robot. A clan mate with life 0 gives 4, "clan_icon_off"; 0 means no icon.
        const int choice = rival ? (alive ? 1 : 2) : clan ? (alive ? 3 : 4) : 0;
        if (restart || g[5].memory != choice) tgif_slot_stop(g[5]);
        static const char* const kIcons[5] = {nullptr, "rival_icon", "rival_icon_off", "clan_icon", "clan_icon_off"};
        if (g[5].state == 0 && choice && setup(g[5], kMarkLayout, kIcons[choice])) g[5].memory = choice;
        // TGIF_LF_RIVAL stands for slot 5 as a whole, so it is set for the clan icons as well.
        e->label_flags = choice ? e->label_flags | TGIF_LF_RIVAL : e->label_flags & ~uint32_t(TGIF_LF_RIVAL);
        const bool marked = tgw::field_marker_exists(e->id);
        // The composition is picked by relation only at setup, so a change of the own player has
        // to drop it before the next line can choose again.
        if (own_changed()) tgif_slot_stop(g[6]);
        if (g[6].state == 0)
            setup(g[6], kMarkLayout,
                  e->relation == 0   ? "ste_b"
                  : e->relation == 1 ? "ste_r"
                                     : "ste",
                  kLayer, AET_OBJ_LOOP);
        aet_obj_set_visible(&g[6].obj, marked);
        e->label_flags = marked ? e->label_flags | TGIF_LF_STATE : e->label_flags & ~uint32_t(TGIF_LF_STATE);
    }
    // 7: the destroyed pop, once.
    if ((e->desc.display_flags & TGIF_DF_DESTROYED) && g[7].state == 0) {
        const char* comp = "hakai";
        // Markers use "teisi" unless their gauge is hidden, and enemy objects in state 2 use
        // "gekiha"; everything else keeps "hakai".
        if (e->kind == TGIF_MARKER && !(e->desc.display_flags & TGIF_DF_HIDE_GAUGE)) comp = "teisi";
        if (e->kind == TGIF_ENEMY_OBJECT && tgw::enemy_object_state(e->id) == 2)
            comp = "gekiha";
        if (setup(g[7], kMarkLayout, comp)) one_shot(g[7]);
    } else if (g[7].state != 0 && finished(g[7])) {
        tgif_slot_stop(g[7]);
    }
    // 9: a timed marker's remaining seconds (classes 1 and 3 only).
    if (e->kind == TGIF_MARKER && (e->desc.variant & 1u)) {
        int seconds = 0, cls = 0;
        const bool timed = tgw::marker_timer(e->id, &seconds, &cls);
        if (g[9].state == 0) setup(g[9], kMarkLayout, "ste_R_time", kLayer, AET_OBJ_LOOP);
        // Relation goes in the high half and seconds in the low half: relation 1 with 45 seconds
        // is 0x1002D. Seconds are capped at 32767 because the callback reads the half as signed
        // and a larger value would turn negative.
        const uint32_t rel = uint32_t(std::max(0, std::min(2, e->relation)));
        // The argument carries the value itself and not a reference to it, so the callback is
        // bound again on each update to keep the countdown moving.
        aet_node_set_callback("ste_R_DM", &g[9].obj, tgif_cb_timer_digits,
                              uintptr_t(rel << 16 | uint16_t(std::max(0, std::min(seconds, 32767)))));
        aet_obj_set_visible(&g[9].obj, timed && (cls == 1 || cls == 3));
        e->label_flags =
            timed && (cls == 1 || cls == 3) ? e->label_flags | TGIF_LF_TIME : e->label_flags & ~uint32_t(TGIF_LF_TIME);
    }
    // 8: the label above the object.
    const LabelChoice lc = label_of(e);
    // The old label is dropped before the setup below, so a changed variant is replaced within the
    // same update.
    if (g[8].state != 0 && (g[8].memory != lc.variant || !lc.comp)) tgif_slot_stop(g[8]);
    if (g[8].state == 0 && lc.comp && setup(g[8], lc.layout, lc.comp, kLayer, AET_OBJ_LOOP)) g[8].memory = lc.variant;
    // Placement of every running slot.
    for (int i = 0; i < 10; ++i) place(g[i], e->anchor);
    if (g[8].obj) {
        // Smaller y is higher on the screen, so this point lies 15 units above the anchor.
        const float above[3] = {e->anchor[0], e->anchor[1] - 15.0f, 0};
        // This must follow the loop above, which has just put the label on the anchor with the
        // other slots. Plants use the base point and springs stay on the anchor.
        place(g[8], e->kind == TGIF_PLANT ? e->base : e->kind == TGIF_SPRING ? e->anchor : above);
        if (g[8].obj) aet_obj_set_alpha(&g[8].obj, 1.0f), g[8].obj->scale[0] = g[8].obj->scale[1] = e->label_scale;
    }
    advance(g, 10);
}

void tgif_draw_gauges(TargetInfo* e) {
    float f = 1.0f;
    switch (e->kind) {
        case TGIF_ROBOT:
        case TGIF_ZAKO:
        case TGIF_ENEMY_OBJECT:
            f = tgif_fog_fade(e->distance, {e->world_anchor[0], e->world_anchor[1], e->world_anchor[2]});
            break;
        case TGIF_MACHINE:
            // Machines of class 0 ignore fog and distance and stay at full strength; the other
            // classes fade like robots.
            f = (tgw::machine_type_class(e->id) == 0)
                    ? 1.0f
                    : tgif_fog_fade(e->distance, {e->world_anchor[0], e->world_anchor[1], e->world_anchor[2]});
            break;
        case TGIF_MARKER:
            // Only markers of relation 1 fade. The others stay readable from any distance.
            f = e->relation == 1
                    ? tgif_fog_fade(e->distance, {e->world_anchor[0], e->world_anchor[1], e->world_anchor[2]})
                    : 1.0f;
            break;
        default: break;
    }
    tgif_draw_name(e, f);
    const bool d = drawable(e);
    const float* op = e->opacity;
    const bool clear = !(e->state & TGIF_ST_BLOCKED);
    float a[10];
    a[0] = a[1] = d ? op[TGIF_OP_GAUGE] : 0.0f;
    a[2] = d ? op[TGIF_OP_GAUGE] * tgif_flash_curve(e) : 0.0f;
    // The friend mark is either full or off: fog hides it once the fade reaches 0 but does not dim
    // it before that, which is why the loop below leaves out slot 3.
    a[3] = d && f > 0 ? 1.0f : 0.0f;
    a[4] = d && (e->label_flags & TGIF_LF_CROWN) ? op[TGIF_OP_MARK] : 0.0f;
    a[5] = d && (e->label_flags & TGIF_LF_RIVAL) ? op[TGIF_OP_MARK] : 0.0f;
    a[6] = d && (e->label_flags & TGIF_LF_STATE) ? op[TGIF_OP_MARK] : 0.0f;
    // The pop has its own on-screen bit and skips the fade, so it does not depend on the drawable
    // bit that the gauges need.
    a[7] = (e->state & TGIF_ST_ON_SCREEN_KEPT) ? 1.0f : 0.0f;
    // The label needs an unblocked view, except while boarding, when it is shown through
    // obstacles.
    a[8] = (e->state & TGIF_ST_DRAWABLE_6) && ((e->state & TGIF_ST_BOARDING) || clear) ? op[TGIF_OP_LABEL] : 0.0f;
    a[9] = d && (e->label_flags & TGIF_LF_TIME) ? op[TGIF_OP_MARK] : 0.0f;
    for (int i = 0; i < 10; ++i) {
        float v = clamp01(a[i]);
        // The fade multiplies the slot's own opacity, so 0.8 under a fade of 0.5 is drawn with 0.4
        // before the overlay opacity is applied.
        if (i != 3 && i != 7) v *= f;
        draw_slot(e->gauges[i], v);
    }
}

// ---- Robot extras.
void tgif_update_extras(TargetInfo* e) {
    if (!tgif_running()) return;
    HudSlot* x = e->extras;
    const bool restart = restart_rule(e);
    const bool own = is_own_robot(e);
    const float life = e->desc.life;
    // The own robot skips slots 0 to 7 and goes straight to the request icon, the one extra it
    // shares with the others.
    if (!own) {
        // 0: class icon by class, side and alive state.
        static const char* const kClass[4] = {"assault", "heavyarmed", "snipe", "support"};
        const int cls = std::max(0, std::min(3, e->desc.robot.cls));
        const bool alive = life > 0.0f;
        // Class, side and alive state become one number to compare with memory: class 2, relation
        // 1, destroyed gives 1 + 8 + 2 + 1 = 12, "snipe_red_down". Relations above 1 give 0 and
        // get no icon.
        const int choice = (e->relation <= 1 ? 1 : 0) * (1 + cls * 4 + e->relation * 2 + (alive ? 0 : 1));
        if (restart || x[0].memory != choice) tgif_slot_stop(x[0]);
        if (x[0].state == 0 && choice) {
            char name[40];
            std::snprintf(name, sizeof name, "%s_%s%s", kClass[cls], e->relation == 0 ? "blue" : "red",
                          alive ? "" : "_down");
            if (setup(x[0], kMarkLayout, name)) x[0].memory = choice;
        }
        if (x[0].obj) x[0].obj->flags |= AET_OBJ_PAUSED;
        // 1..3: barrier gauges.
        const float barrier = e->desc.robot.barrier_ratio;
        for (int i = 1; i <= 2; ++i) {
            if (restart) tgif_slot_stop(x[i]);
            // Without the barrier flag a gauge already loaded is left as it is. The draw step
            // hides it, since it needs a barrier ratio above 0.
            if (!(e->desc.display_flags & TGIF_DF_BARRIER)) continue;
            if (x[i].state == 0) setup(x[i], kMarkLayout, i == 1 ? "gauge_barrier_base" : "gauge_barrier");
            paused_ratio(x[i], 1.0f - barrier);
        }
        // The condition is the same as for the life flash, so both start and stop together. With
        // an empty barrier the slot may run, but it is given no opacity.
        if (e->flash >= 1 && e->relation != 0) {
            if (x[3].state == 0) setup(x[3], kMarkLayout, "gauge_barrier_f");
            paused_ratio(x[3], 1.0f - barrier);
        } else if (x[3].state != 0) {
            tgif_slot_stop(x[3]);
        }
        // 4, 5: the rank plate (battle kind 5) and the tag plate (battle kind 6).
        const int kind = rule_kind();
        if (restart || (kind != kBattleKindSolo && x[4].state)) tgif_slot_stop(x[4]);
        if (kind == kBattleKindSolo && x[4].state == 0 && setup(x[4], kMarkLayout, "nprank")) one_shot(x[4]);
        if (x[4].state) {
            const int rank = tgw::rank_byte(e->id);
            // The rank is packed into the argument, so it is bound again on each update; a change
            // of rank would otherwise never reach the plate.
            aet_node_set_callback("nprank_DM", &x[4].obj, tgif_cb_rank_plate,
                                  uintptr_t(uint32_t(e->relation) << 16 | uint16_t(int16_t(rank))));
        }
        if (restart || (kind != kBattleKindTeamAether && x[5].state)) tgif_slot_stop(x[5]);
        if (kind == kBattleKindTeamAether && x[5].state == 0 && setup(x[5], kMarkLayout, "tsc")) {
            // One binding at setup is enough here, because the argument is the player id and the
            // callbacks look up level and points when they draw. The relation is fixed too, and is
            // renewed by the restart when the own player changes.
            aet_node_set_callback("tsc_dogtag_DM", &x[5].obj, tgif_cb_tag_plate,
                                  uintptr_t(uint32_t(e->relation) << 16 | uint16_t(int16_t(e->id))));
            aet_node_set_callback("tsc_ndpt_DM", &x[5].obj, tgif_cb_tag_points, uintptr_t(uint32_t(e->id)));
        }
        // 6, 7: destroyed pop and combo, once.
        const bool pop = (e->desc.display_flags & TGIF_DF_DESTROYED_POP) != 0;
        if (pop && x[6].state == 0 && setup(x[6], kMarkLayout, "gekiha", 8.0f))
            one_shot(x[6]);
        else if (x[6].state != 0 && finished(x[6]))
            tgif_slot_stop(x[6]);
        // The combo appears with the destroyed pop, from a count of 2 upwards, unless the flags
        // forbid it.
        const bool combo = pop && !(e->desc.display_flags & TGIF_DF_NO_COMBO) && e->desc.robot.combo_count >= 2;
        if (combo && x[7].state == 0 && setup(x[7], kMarkLayout, "combo", 8.0f))
            one_shot(x[7]);
        else if (x[7].state != 0 && finished(x[7]))
            tgif_slot_stop(x[7]);
        for (int i = 0; i < 8; ++i) place(x[i], e->anchor);
    }
    // 8: the request icon, looping while it has time, then played out.
    HudSlot& r = x[8];
    // A request starts from idle (0) or cuts into the exit animation (3). While one is looping (2)
    // the state is kept, so a new icon does not replace it.
    if (e->desc.robot.request_icon != -1) r.state = r.state == 0 || r.state == 3 ? 1 : r.state;
    if (r.state == 1) {
        // Setup leaves state 1 on success and 0 on failure. State 2 is set only once the loop,
        // time and icon are in place, so a failed load starts over on a later update if the icon
        // is still requested.
        if (setup_segment(r, 0x20040, "request", nullptr, "loop_st")) {
            aet_obj_set_segment_loop(&r.obj, nullptr, "loop_st", "loop_st", "loop_end");
            r.obj->flags |= AET_OBJ_LOOP;
            e->request_left = e->desc.robot.request_time;
            const int icon = e->desc.robot.request_icon;
            // Negative icons would turn into huge unsigned values; 9999 is a plain number beyond
            // the callback's range, so nothing is drawn.
            aet_node_set_callback("icon_DM", &r.obj, tgif_cb_request_icon, uintptr_t(icon < 0 ? 9999 : icon));
            r.state = 2;
        }
    } else if (r.state == 2) {
        // The time left is counted here from the value stored at the start. Life at 0 ends it at
        // once, so a destroyed robot does not keep its request.
        e->request_left = life <= 0.0f ? 0 : e->request_left - hud_frames_elapsed();
        if (e->request_left <= 0) {
            // The loop flag must go before the exit segment plays, or the slot would never read as
            // finished and state 3 would not end.
            one_shot(r);
            aet_obj_set_segment(&r.obj, "loop_end", nullptr);
            r.state = 3;
        }
    } else if (r.state == 3 && finished(r)) {
        tgif_slot_stop(r);
    }
    place(r, e->base);
    advance(x, 9);
}

void tgif_draw_extras(TargetInfo* e) {
    const uint32_t df = e->desc.display_flags;
    // Either display flag lets the target through, but it must be on screen. The finer tests for
    // each slot follow below.
    if (!(df & (TGIF_DF_SHOWN | TGIF_DF_EXTRAS)) || !(e->state & TGIF_ST_ON_SCREEN)) return;
    const bool d = drawable(e);
    const bool others = !is_own_robot(e) && (df & TGIF_DF_SHOWN);
    const float g = e->opacity[TGIF_OP_GAUGE];
    const bool barrier = e->desc.robot.barrier_ratio > 0.0f;
    const float fog = tgif_fog_fade(e->distance, {e->world_anchor[0], e->world_anchor[1], e->world_anchor[2]});
    float a[9] = {};
    if (others) {
        a[0] = a[4] = a[5] = d && !(df & TGIF_DF_HIDE_MARK) ? g : 0.0f;
        a[1] = a[2] = d && barrier ? g : 0.0f;
        a[3] = d && barrier ? g * tgif_flash_curve(e) : 0.0f;
        // The pops get full opacity here and skip the fog in the loop below, so distance does not
        // dim them.
        a[6] = a[7] = 1.0f;
    }
    // The request icon also shows for the own robot. It is hidden only when the target is not
    // marked as shown and its mark is hidden as well.
    a[8] = (df & TGIF_DF_SHOWN) || !(df & TGIF_DF_HIDE_MARK) ? e->opacity[TGIF_OP_MARK] : 0.0f;
    for (int i = 0; i < 9; ++i) {
        float v = clamp01(a[i]);
        if (i != 6 && i != 7) v *= fog;
        draw_slot(e->extras[i], v);
    }
}

// ---- Danger container.
void tgif_update_danger(TargetInfo* e) {
    if (is_own_robot(e) || e->relation == 0) return;
    HudSlot* s = e->danger;
    if (s[0].state == 0 && setup_segment(s[0], kSightLayout, "container", "loop_st", nullptr))
        s[0].obj->flags |= AET_OBJ_LOOP;
    // Enemy objects are ruled out before the robot fields are used. The final test for 0 or more
    // stops a negative "no target" value from matching a negative local player index.
    if (s[0].obj && e->kind != TGIF_ENEMY_OBJECT &&
        e->desc.robot.targeted_player == get_local_player_index() &&
        e->desc.robot.targeted_player >= 0) {
        aet_obj_set_segment(&s[0].obj, "loop_st", "loop_st");
        aet_obj_rewind(s[0].obj);
    }
    // The lock mark lives exactly as long as the flag. The danger mark below differs: once started
    // it plays to its end even if its flag drops.
    if (e->desc.display_flags & TGIF_DF_LOCKED) {
        if (s[1].state == 0) setup(s[1], kSightLayout, "locked2", kLayer, AET_OBJ_LOOP);
    } else if (s[1].state != 0) {
        tgif_slot_stop(s[1]);
    }
    if ((e->desc.display_flags & TGIF_DF_DANGER) && s[2].state == 0 && setup(s[2], kSightLayout, "danger"))
        one_shot(s[2]);
    else if (s[2].state != 0 && finished(s[2]))
        tgif_slot_stop(s[2]);
    for (int i = 0; i < 3; ++i) {
        place(s[i], e->base);
        if (s[i].obj) s[i].obj->scale[0] = s[i].obj->scale[1] = e->mark_scale;
    }
    advance(s, 3);
}

void tgif_draw_danger(TargetInfo* e) {
    if (!(e->state & TGIF_ST_DRAWABLE_7)) return;
    // Behind an obstacle the container needs the BEHIND_WALL flag, and even then it stays hidden
    // while happening 1 is running.
    if (e->state & TGIF_ST_BLOCKED) {
        const bool happening = tgw::happening_running(1);
        if (happening || !(e->desc.display_flags & TGIF_DF_BEHIND_WALL)) return;
    }
    const float o = clamp01(e->opacity[TGIF_OP_FAR]) *
                    tgif_fog_fade(e->distance, {e->world_anchor[0], e->world_anchor[1], e->world_anchor[2]});
    tgif_slots_draw(e->danger, 3, o);
}

// ---- Own sight.
void tgif_setup_sight(TargetInfo* e) {
    static const char* const kComp[8] = {"select",   "lock",        "unlock",        "lost",
                                         "no_enemy", "lock_ground", "unlock_ground", "lost_ground"};
    for (int i = 0; i < 8; ++i) {
        HudSlot& s = e->sight[i];
        const bool looping = i == 0 || i == 1 || i == 5;
        // A mark that fails to load is skipped. The sight helpers test the object pointer, so the
        // others still work.
        if (!aet_obj_setup_comp(kSightLayout, AET_OBJ_SELECTED_ONLY, &s.obj, kComp[i], 10.0f)) continue;
        s.obj->flags |= AET_OBJ_PAUSED | (looping ? AET_OBJ_LOOP : 0u);
        s.obj->flags &= ~uint32_t(AET_OBJ_VISIBLE);
        if (i != 4) s.obj->flags |= AET_OBJ_ANCHOR_CENTRE;
        s.memory = -1;
        s.state = 0;
    }
}

void tgif_update_sight(TargetInfo* e) {
    HudSlot* s = e->sight;
    const TgifRobotDesc& r = e->desc.robot;
    // Taken by reference because the ground marks below write a flag back into the description.
    uint32_t& df = e->desc.display_flags;
    // 0: the candidate mark.
    if (s[0].state == 0) {
        // The candidate mark needs a candidate and no lock. This step only starts it; it is placed
        // and shown on the next update.
        if (r.candidate != -1 && r.locked == -1) sight_restart(s[0]), s[0].state = 1;
    } else if (r.candidate == -1 || r.locked != -1) {
        sight_stop(s[0]);
    } else if (s[2].state != 0 || r.target_event == 1) {
        // Slot 2 is handled further down, so the event is tested along with its state to catch a
        // release in its first frame. Remembering the candidate while hidden lets the mark return
        // without restarting for the same player.
        e->remembered_candidate = r.candidate;
        sight_hide(s[0]);
    } else {
        if (r.candidate != e->remembered_candidate) {
            // For a new candidate the segment begins at "loop_st", so moving from one robot to
            // another skips the opening part.
            aet_obj_set_segment(&s[0].obj, "loop_st", nullptr);
            sight_restart(s[0]);
        }
        follow_player(e, s[0], r.candidate);
        e->remembered_candidate = r.candidate;
        sight_show(s[0]);
    }
    // 1: the lock mark.
    if (s[1].state == 0) {
        if (r.locked != -1) {
            if (s[1].obj) s[1].obj->flags &= ~uint32_t(AET_OBJ_PAUSED);
            s[1].state = 1;
        }
    } else if (r.locked == -1) {
        sight_stop(s[1]);
    } else {
        // Moving the lock from player 3 to player 5 differs from memory, so the animation and cue
        // start again. A fresh lock gets here too, because memory was left at -1.
        if (r.locked != s[1].memory) {
            aet_obj_set_segment_loop(&s[1].obj, nullptr, "loop_st", "loop_st", nullptr);
            sight_restart(s[1]);
            tgif_play_cue(65600);
            s[1].memory = r.locked;
        }
        sight_show(s[1]);
        follow_player(e, s[1], r.locked);
    }
    // 2, 3: release and loss of the target.
    if (r.target_event == 1) s[2].state = 1;
    if (s[2].state == 1) {
        sight_restart(s[2]);
        sight_show(s[2]);
        tgif_play_cue(65601);
        s[2].state = 2;
    } else if (s[2].state == 2) {
        // The released player is followed, not the locked one, so the mark stays on the robot that
        // was let go.
        follow_player(e, s[2], r.released);
        if (finished(s[2])) sight_stop(s[2]);
    }
    if (r.target_event == 2) s[3].state = 1;
    if (s[3].state == 1) {
        sight_restart(s[3]);
        // A lost target is not followed; the mark stays at the stored screen point. A release mark
        // that starts meanwhile cuts it short.
        const float at[3] = {r.lost_point[0], r.lost_point[1], 0};
        place(s[3], at);
        sight_show(s[3]);
        tgif_play_cue(65601);
        s[3].state = 2;
    } else if (s[3].state == 2 && (finished(s[3]) || s[2].state != 0)) {
        sight_stop(s[3]);
    }
    // 4: no enemy in reach.
    if (r.no_enemy_event) s[4].state = 1;
    if (s[4].state == 1) {
        sight_restart(s[4]);
        float off[2] = {0, 0};
        tgw::sight_offset(off);
        // The sight offset is negated: an offset of (12, -4) places the mark at (-12, 4).
        const float at[3] = {-off[0], -off[1], 0};
        place(s[4], at);
        sight_show(s[4]);
        s[4].state = 2;
    } else if (s[4].state == 2 && finished(s[4])) {
        sight_stop(s[4]);
    }
    // 5..7: the ground lock, its release and its loss.
    const bool ground = (df & TGIF_DF_GROUND_LOCK) != 0;
    // The start runs through states 0, 1 and 2 in a single update, so the cue sounds once per
    // ground lock and the mark appears without delay.
    if (s[5].state == 0 && ground) {
        if (s[5].obj) s[5].obj->flags &= ~uint32_t(AET_OBJ_PAUSED);
        s[5].state = 1;
    }
    if (s[5].state == 1) {
        if (ground) {
            aet_obj_set_segment_loop(&s[5].obj, nullptr, "loop_st", "loop_st", nullptr);
            sight_restart(s[5]);
            tgif_play_cue(67359);
            sight_show(s[5]);
            s[5].state = 2;
        } else {
            sight_stop(s[5]);
        }
    } else if (s[5].state == 2 && !ground) {
        sight_stop(s[5]);
    }
    for (int k = 6; k <= 7; ++k) {
        // Ground event 1 belongs to slot 6 (release) and event 2 to slot 7 (loss), hence k - 5.
        if (r.ground_event == k - 5) s[k].state = 1;
        if (s[k].state == 1) {
            sight_restart(s[k]);
            if (k == 7) {
                const float at[3] = {r.lost_point[0], r.lost_point[1], 0};
                place(s[k], at);
            }
            sight_show(s[k]);
            tgif_play_cue(67358);
            s[k].state = 2;
        } else if (s[k].state == 2) {
            // Raising this flag keeps the ground placement below running while the mark plays,
            // even after the ground lock flag itself is gone.
            df |= TGIF_DF_GROUND_RELEASE;
            if (finished(s[k])) sight_stop(s[k]);
        }
    }
    // Ground placement: every mark moves to the ground-lock point.
    if (df & (TGIF_DF_GROUND_LOCK | TGIF_DF_GROUND_RELEASE)) {
        Vec3 p{r.ground_point[0], r.ground_point[1], r.ground_point[2]};
        Mat4 m;
        // A handle with 15 in its top four bits is not looked up, and the point is used as it
        // stands. Otherwise it is relative to a part and moves with that part's matrix.
        if ((r.ground_handle >> 28) != 15 &&
            tgw::handle_part_matrix(r.ground_handle, r.ground_part, &m)) {
            // Three rows of rotation plus translation: with no rotation and a translation of (10,
            // 0, 5), the point (1, 2, 3) becomes (11, 2, 8).
            p = {m.m[0] * p.x + m.m[1] * p.y + m.m[2] * p.z + m.m[3],
                 m.m[4] * p.x + m.m[5] * p.y + m.m[6] * p.z + m.m[7],
                 m.m[8] * p.x + m.m[9] * p.y + m.m[10] * p.z + m.m[11]};
        }
        float sp[3];
        const bool front = tgif_project(p, sp);
        e->state = front ? e->state | TGIF_ST_ON_SCREEN | TGIF_ST_DRAWABLE
                         : e->state & ~uint32_t(TGIF_ST_ON_SCREEN | TGIF_ST_DRAWABLE);
        const float at[3] = {std::trunc(sp[0] + 0.5f), std::trunc(sp[1] + 0.5f), 0};
        // This runs after the marks have been placed one by one and overrides them. Slot 4 is left
        // out because the no-enemy mark is tied to no target.
        for (int i = 0; i < 8; ++i)
            if (i != 4) place(s[i], at);
    }
    // Slot states are not tested, unlike in advance(): the marks stay loaded while idle, and their
    // pause flag is what holds them still.
    for (int i = 0; i < 8; ++i)
        if (s[i].obj && (s[i].obj->flags & AET_OBJ_SETUP)) aet_obj_update(s[i].obj);
}

void tgif_draw_sight(TargetInfo* e) {
    if (!drawable(e)) return;
    const float a = hud_overlay_opacity();
    // All loaded marks are handed over; the visible flag set by sight_show and sight_hide decides
    // which of them appear.
    for (HudSlot& s : e->sight)
        if (s.obj && a > 1e-5f) {
            aet_obj_set_alpha(&s.obj, a);
            aet_obj_draw(s.obj);
        }
}

// ---- Lock-on scope.
void tgif_setup_scope(TargetInfo* e) {
    // Nothing is loaded yet; tgif_update_scope does that on demand. Old object pointers are
    // overwritten without being released, so slots still in use must go through tgif_slots_free
    // first.
    for (HudSlot& s : e->scope) s = HudSlot{nullptr, 0, 3u, -1};
    e->being_locked = e->locked = e->prev_locked = 0;
    e->lock_progress = 0;
}

void tgif_update_scope(TargetInfo* e) {
    const TargetInfoWork& w = tgif_work();
    Vec3 base{};
    tgw::handle_point(e->handle, 1, &base);
    float sp[3];
    const bool front = tgif_project(base, sp);
    e->state = front ? e->state | TGIF_ST_ON_SCREEN | TGIF_ST_DRAWABLE
                     : e->state & ~uint32_t(TGIF_ST_ON_SCREEN | TGIF_ST_DRAWABLE);
    e->base[0] = std::trunc(sp[0] + 0.5f), e->base[1] = std::trunc(sp[1] + 0.5f), e->base[2] = 0;
    const bool scope = (e->state & TGIF_ST_SCOPE) != 0;
    // 2 is locked, 1 is being locked, 0 is neither. A target being locked while lock_room is false
    // and no scope is in use gives 0, so no mark is started for it.
    const int m = e->locked > 0 ? 2 : (e->being_locked > 0 && (w.lock_room || scope)) ? 1 : 0;
    HudSlot* s = e->scope;
    // Taken before the state machine runs, so a mark that returns to idle in this update keeps the
    // target active for one more.
    const bool idle_before = s[0].state == 0;
    // Plays from the given start to "loop_st" and then loops to the given end. Starting at
    // "loop_st" itself leaves out the opening part.
    auto loop_setup = [&](HudSlot& h, const char* comp, const char* from, const char* to) {
        if (aet_obj_setup_segment_loop(kSightLayout, AET_OBJ_SELECTED_ONLY, &h.obj, comp, from, "loop_st", "loop_st",
                                       to, 10.0f))
            h.obj->flags |= AET_OBJ_LOOP | AET_OBJ_ANCHOR_CENTRE;
    };
    // States 1, 10 and 20 are requests, turned into the running states 2, 11 and 21 by the block
    // after the switch in the same update. 3 and 12 are the exit animations of the select and lock
    // marks.
    switch (s[0].state) {
        case 0:
            if (m != 0 && scope)
                s[0].state = 20;
            else if (m == 1)
                s[0].state = 1;
            else if (m == 2)
                s[0].state = 10;
            break;
        case 2:
            if (m == 2)
                s[0].state = 10;
            else if (m == 0) {
                one_shot(s[0]);
                aet_obj_set_segment(&s[0].obj, "loop_end", nullptr);
                s[0].state = 3;
            }
            break;
        case 3:
            if (finished(s[0])) s[0].state = 0;
            break;
        case 11:
            if (m == 1) {
                // When a lock falls back to being locked, the select mark begins in its loop
                // without the opening and goes directly to state 2.
                loop_setup(s[0], "select2", "loop_st", "loop_end");
                tgif_play_cue(66163);
                s[0].state = 2;
            } else if (m == 0) {
                // A lock that ends by firing gets its own composition; one that just ends plays
                // the lock mark out from "loop_st" with the release cue.
                if (w.lock_fire)
                    aet_obj_setup_comp(kSightLayout, AET_OBJ_SELECTED_ONLY, &s[0].obj, "lock2_shoot", 10.0f);
                else {
                    aet_obj_set_segment(&s[0].obj, "loop_st", nullptr);
                    tgif_play_cue(66163);
                }
                // The lock mark was looping until now, so the flag is cleared to let state 12
                // finish.
                one_shot(s[0]);
                if (s[0].obj) s[0].obj->flags |= AET_OBJ_ANCHOR_CENTRE;
                s[0].state = 12;
            }
            break;
        case 12:
            // A new lock cuts this exit short, while state 3 waits for its animation to end. In
            // both cases the new mark is chosen on the next update, from state 0.
            if (finished(s[0]) || m != 0) s[0].state = 0;
            break;
        case 21:
            if (m == 0) s[0].state = 0;
            break;
        default: break;
    }
    if (s[0].state == 1) {
        loop_setup(s[0], "select2", nullptr, "loop_end");
        s[0].state = 2;
    } else if (s[0].state == 10) {
        loop_setup(s[0], "lock2", nullptr, nullptr);
        s[0].state = 11;
    } else if (s[0].state == 20) {
        if (aet_obj_setup_comp(kSightLayout, AET_OBJ_SELECTED_ONLY, &s[0].obj, "scope12_container2", 10.0f))
            s[0].obj->flags |= AET_OBJ_LOOP | AET_OBJ_ANCHOR_CENTRE;
        s[0].state = 21;
    }
    // 1: the progress, a paused composition at the lock progress.
    if (s[1].state == 0) {
        // The choice between scope and plain mark is made once, when the slot is empty; later
        // updates only move its frame.
        const bool ok = scope ? aet_obj_setup_segment(kSightLayout, AET_OBJ_SELECTED_ONLY, &s[1].obj,
                                                      "scope12_container", nullptr, "loop_st", 10.0f)
                              : aet_obj_setup_comp(kSightLayout, AET_OBJ_SELECTED_ONLY, &s[1].obj, "lock2_cnv", 10.0f);
        if (ok) s[1].state = 1, s[1].obj->flags |= AET_OBJ_ANCHOR_CENTRE;
    }
    paused_ratio(s[1], e->lock_progress);
    aet_obj_set_visible(&s[1].obj, e->being_locked > 0 && e->lock_progress > 0);
    // 2: a lock completed this frame.
    if (s[2].state == 0 && e->prev_locked < e->locked) {
        const bool ok = scope ? aet_obj_setup_segment(kSightLayout, AET_OBJ_SELECTED_ONLY, &s[2].obj,
                                                      "scope12_container", "loop_st", nullptr, 10.0f)
                              : aet_obj_setup_comp(kSightLayout, AET_OBJ_SELECTED_ONLY, &s[2].obj, "lock2_cmp", 10.0f);
        tgif_play_cue(scope ? 65900 : 66051);
        if (ok) s[2].obj->flags |= AET_OBJ_ANCHOR_CENTRE, one_shot(s[2]);
        // The state is set even if the load failed, so the cue is not repeated; finished() then
        // returns the slot to 0.
        s[2].state = 1;
    } else if (s[2].state == 1 && finished(s[2])) {
        s[2].state = 0;
    }
    aet_obj_set_visible(&s[2].obj, e->locked > 0);
    for (HudSlot& h : e->scope) {
        place(h, e->base);
        if (h.obj && (h.obj->flags & AET_OBJ_SETUP)) aet_obj_update(h.obj);
    }
    // The target is retired only when nothing is locking it and the main mark was already idle at
    // the start of the update, so exit animations can play out.
    if (e->being_locked == 0 && e->locked == 0 && idle_before && m == 0) e->state &= ~uint32_t(TGIF_ST_ACTIVE);
    // The counts hold for one update. The previous value must be saved before the reset, and both
    // counts have to be filled in again before the next call, or the mark plays out.
    e->prev_locked = e->locked;
    e->being_locked = 0;
    e->locked = 0;
}

void tgif_draw_scope(TargetInfo* e) {
    if (!drawable(e)) return;
    const float a = hud_overlay_opacity();
    // These slots are drawn without tgif_slots_draw, so neither slot state nor fog matters here,
    // only the visible flags and the overlay opacity.
    for (HudSlot& s : e->scope)
        if (s.obj && a > 1e-5f) {
            aet_obj_set_alpha(&s.obj, a);
            aet_obj_draw(s.obj);
        }
}
