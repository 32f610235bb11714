// The cockpit's status layout: pilot plate, armour, barrier and boost gauges with their
// warnings and effects, the status message, crown and quest plates, the headshot and hit
// markers and the warp-time plate.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/geom_project.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "hud/battle_hud.h"
#include "hud/cockpit.h"
#include "hud/cockpit_world.h"
#include "hud/feed.h"
#include "hud/feed_text.h"
#include "hud/overlay_env.h"
#include "player/player.h"
#include "player/player_work.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "render/spr_queue.h"
#include "render/spr_shapes.h"

namespace {
// Layout ids: kStatus holds the plate and the gauges, kKinds the status messages, kMarkers the
// headshot and hit markers, kWarp the warp-time plate. kPrio is the priority that setup() and
// loop() hand to the layout code.
constexpr uint32_t kStatus = 0x20005, kKinds = 0x2000F, kMarkers = 0x2001B, kWarp = 0x2002A;
constexpr float kPrio = 11.0f;

// Sideways offsets indexed by the shake counter. Entry 0 is the resting position and must stay 0,
// because the counter sits there when no shake runs; the update keeps the counter below 8.
constexpr int kArmorShake[8] = {0, 6, -6, -6, 3, 3, -3, -3};
constexpr int kBarrierShake[8] = {0, 2, -2, -2, 1, 1, -1, -1};
// Indexed by the status kind chosen in cockpit_body_update, so the order here must match the
// numbers given there.
const char* const kStatusComp[11] = {"recover", "detected", "jamming", "slow",    "bind",      "stun",
                                     "locked",  "alert",    "bombard", "explode", "armor_down"};

// Puts a composition into the slot. On failure it returns false and adds no flags, so a caller
// that ignores the result has to cope with a slot that has no usable object.
bool setup(HudSlot& s, uint32_t layout, const char* comp, uint32_t flags = 0) {
    if (!aet_obj_setup_comp(layout, AET_OBJ_SELECTED_ONLY, &s.obj, comp, kPrio)) return false;
    s.obj->flags |= flags;
    return true;
}
// Like setup(), but repeats the stretch from "loop_st" to "loop_end" until played_out() or stop()
// ends it.
bool loop(HudSlot& s, uint32_t layout, const char* comp) {
    if (!aet_obj_setup_segment_loop(layout, AET_OBJ_SELECTED_ONLY, &s.obj, comp, nullptr, "loop_st", "loop_st",
                                    "loop_end", kPrio))
        return false;
    s.obj->flags |= AET_OBJ_LOOP;
    return true;
}
// An empty slot, or one whose object was not set up, counts as finished. The state machines below
// rely on this to leave a closing state even when the art is missing.
bool done(const HudSlot& s) { return !s.obj || !(s.obj->flags & AET_OBJ_SETUP) || aet_obj_is_finished(&s.obj); }
void stop(HudSlot& s) {
    if (s.obj) aet_obj_stop(&s.obj);
}
// Uses the animation as a gauge: playback is paused and the frame is picked by r, clamped to 0..1.
// At r = 0.25 the object stands a quarter of the way through its frames.
void ratio(HudSlot& s, float r) {
    if (!s.obj || !(s.obj->flags & AET_OBJ_SETUP)) return;
    s.obj->flags |= AET_OBJ_PAUSED;
    aet_obj_set_frame_ratio(&s.obj, std::max(0.0f, std::min(1.0f, r)));
}
void advance(HudSlot& s) {
    if (s.obj && (s.obj->flags & AET_OBJ_SETUP)) aet_obj_update(s.obj);
}
// Lets a looping object leave its loop: the loop flag is dropped and play moves on to the part
// from "loop_end". Returns false when there is no object or the segment could not be set, and the
// status message then stays in its state.
bool played_out(HudSlot& s) {
    if (!s.obj) return false;
    s.obj->flags &= ~uint32_t(AET_OBJ_LOOP);
    return aet_obj_set_segment(&s.obj, "loop_end", nullptr);
}

// The sight position in screen pixels.
void sight_pixels(float out[2]) {
    float s[2] = {0, 0};
    ckw::sight_position(s);
    out[0] = s[0] + geom_camera().screen_width() * 0.5f;
    out[1] = geom_camera().screen_height() * 0.5f - s[1];
}

// Runs one sight marker. A trigger restarts it, even in mid-play, at the sight position of that
// moment; without one it keeps its draw bit until the animation is over. In the slot flags, bit 0
// means drawn and bit 1 means advanced.
void marker_step(HudSlot& m, bool on) {
    if (on) {
        float at[2];
        sight_pixels(at);
        if (m.obj && (m.obj->flags & AET_OBJ_SETUP)) aet_obj_restart(&m.obj);
        if (m.obj) {
            m.obj->flags = (m.obj->flags & ~uint32_t(AET_OBJ_PAUSED)) | AET_OBJ_ANCHOR_CENTRE | AET_OBJ_VISIBLE;
            aet_obj_set_pos(&m.obj, at[0], at[1], 0);
        }
        m.flags |= 1u;
    } else if (done(m)) {
        m.flags &= ~1u;
    }
    if (m.flags & 2u) advance(m);
}

bool coop() { return game_flow().play_type == 7 || player_battle_kind() == kBattleKindCoop; }

// Draws a number with at least two digits from ten consecutive sprites that start at first, so 7
// appears as 07. The last table entry repeats the zero sprite.
void frame_digits(SprDraw* sprite, int value, uint32_t first, float advance) {
    uint32_t digits[11];
    for (int i = 0; i < 10; ++i) digits[i] = first + uint32_t(i);
    digits[10] = first;
    spr_draw_number(sprite, value, "%02d", advance, digits);
}
}  // namespace

namespace {
constexpr uint32_t kClassIcons[46] = {
    0x20107, 0x20106, 0x20105, 0x20104, 0x20103, 0x20101, 0x20100, 0x200ff, 0x200fe, 0x200fd, 0x200fc, 0x200fb,
    0x200fa, 0x200f9, 0x200f8, 0x200ec, 0x200eb, 0x200ea, 0x200e9, 0x200e8, 0x20113, 0x20112, 0x20111, 0x20110,
    0x2010f, 0x20118, 0x20117, 0x20116, 0x20115, 0x20114, 0x2010c, 0x2010b, 0x2010a, 0x20109, 0x20108, 0x200ed,
    0x200ee, 0x200ef, 0x200f0, 0x200f1, 0x200f2, 0x200f3, 0x200f4, 0x200f5, 0x200f6, 0x200f7};
// Node callbacks carry a pointer-sized argument. Setup passes the pilot as uint32_t(-2), which is
// not negative in 64 bits, so the value must go back through int32_t to become -2 again.
int player_of(uintptr_t v) { return int(int32_t(v)); }
}  // namespace

// Draws a copy, so the caller's sprite keeps its own id. A class index outside 0..45 is clamped to
// the nearest end of the table rather than reading past it.
bool cockpit_draw_class_icon(SprDraw* sprite, uintptr_t player) {
    if (!sprite) return true;
    const int cls = ckw::class_index(player_of(player));
    SprDraw d = *sprite;
    d.sprite_id = kClassIcons[std::max(0, std::min(45, cls))];
    spr_draw(&d);
    return true;
}

bool cockpit_draw_rank_icon(SprDraw* sprite, uintptr_t player) {
    if (sprite) spr_draw_rank_icon(sprite, ckw::class_points(player_of(player)), false, true);
    return true;
}

bool cockpit_draw_ribbons(SprDraw* sprite, uintptr_t player) {
    int counts[3] = {0, 0, 0};
    if (sprite && ckw::ribbons(player_of(player), counts))
        spr_draw_counter_default(sprite, counts[0], counts[1], counts[2]);
    return true;
}

// The ids -2 and -3 stand for the local player and are turned into a real index first, since the
// range check would reject them. Unlike the icon callbacks, this one returns false when there is
// nothing it can draw.
bool cockpit_draw_avatar(SprDraw* sprite, uintptr_t player) {
    int p = player_of(player);
    if ((p == -2 || p == -3) && has_local_player()) p = get_local_player_index();
    return sprite && p >= 0 && p < kPlayerCount && hud_draw_avatar(sprite, hud_pilot_avatar_key(p), 64.0f);
}

// Draws the class icon and, in battle kind 0, the ribbons on the same node. The ribbons are moved
// by -30 in depth: through the matrix when the sprite uses one, otherwise through its position.
bool cockpit_draw_class_ribbons(SprDraw* sprite, uintptr_t player) {
    cockpit_draw_class_icon(sprite, player);
    const int kind = player_battle_kind();
    if (!sprite || kind != 0) return true;
    SprDraw d = *sprite;
    Mat4 m;
    mat_identity(m);
    mat_translate(m, 0, 0, -30);
    if (d.flags & SPR_USE_MATRIX) {
        Mat4 node;
        std::copy(d.matrix, d.matrix + 16, node.m);
        mat_mul(node, m, m);
        std::copy(m.m, m.m + 16, d.matrix);
    } else {
        d.pos[2] -= 30;
    }
    return cockpit_draw_ribbons(&d, player);
}

// Turns a value into a gauge fill of 0..1. A maximum that is zero, negative or NaN gives 0, as
// does a value that is not finite. A small remainder is raised to 0.01 so it does not look empty:
// 5 of 1000 gives 0.005 and is shown as 0.01, while exactly 0 stays 0.
float cockpit_gauge_ratio(float value, float maximum) {
    if (!(maximum > 0.0f) || !std::isfinite(value)) return 0.0f;
    float r = value / maximum;
    if (r > 0.0f && r <= 0.01f) r = 0.01f;
    return std::max(0.0f, std::min(1.0f, r));
}

// Whole seconds at 60 frames a second; the hundredths come from the callback below. A warp time of
// 754 frames gives 754 / 60 = 12 here and (754 % 60) * 100 / 60 = 56 there, read together as
// 12.56.
bool cockpit_draw_time_seconds(SprDraw* sprite, uintptr_t frames) {
    if (sprite) frame_digits(sprite, std::max(0, int(int32_t(frames)) / 60), 0x2074E, 26);
    return true;
}
bool cockpit_draw_time_hundredths(SprDraw* sprite, uintptr_t frames) {
    const int f = std::max(0, int(int32_t(frames)));
    if (sprite) frame_digits(sprite, (f % 60) * 100 / 60, 0x20776, 16);
    return true;
}

// Builds the slots that cockpit_body_update drives by number, so a slot's index is its meaning in
// both functions. Slots 10, 12, 13 and 16 to 21 get no object here; the update fills them when
// their condition first holds.
void cockpit_plate_setup(CockpitHud* h) {
    h->boost_fade = 60;
    h->armor_shake = h->barrier_shake = h->status_hold = h->repair_show = 0;
    h->own_name[0] = h->own_title[0] = h->level_text[0] = 0;
    h->own_emblem = nullptr;
    const CockpitHudInput& in = h->input;
    // The plate is this cabinet's pilot's, set up before the player code hands in its id (the
    // input's player reads 0 then): its nodes name the pilot as -2.
    const uintptr_t own = uintptr_t(uint32_t(-2));
    // A pilot with an emblem uses the variants "kaikyu2", "name2" and "quest2" of three
    // compositions. The choice is made once here and is not revisited by the update.
    const bool emblem = ckw::has_emblem(-2);
    HudSlot* s = h->status_slots;
    // The slots are overwritten without freeing anything, so they must hold no objects at this
    // point; after an earlier setup, cockpit_plate_release has to come first. The flags value 3
    // sets both the draw bit and the advance bit.
    for (int i = 0; i < 24; ++i) s[i] = HudSlot{nullptr, 0, 3u, 0};
    setup(s[0], kStatus, "base", AET_OBJ_PAUSED);
    setup(s[1], kStatus, "chara", AET_OBJ_PAUSED);
    aet_node_set_callback("chara_DM", &s[1].obj, cockpit_draw_avatar, own);
    setup(s[2], kStatus, emblem ? "kaikyu2" : "kaikyu", AET_OBJ_PAUSED);
    const int bk = player_battle_kind();
    aet_node_set_callback("kaikyu_DM", &s[2].obj, is_aether_battle_kind(bk) ? cockpit_draw_rank_icon : cockpit_draw_class_icon, own);
    setup(s[3], kStatus, emblem ? "name2" : "name", AET_OBJ_PAUSED);
    // Name and title from outside: cleaned of markup before the title gets its own colour.
    feed_clean_text(h->own_name, in.name_text ? in.name_text : "", int(sizeof h->own_name));
    // The title is cleaned into a buffer of its own because the final text puts the colour markup
    // in front of it; cleaning the combined text would affect that markup too.
    char title[FEED_FIELD];
    feed_clean_text(title, in.title_text ? in.title_text : "", int(sizeof title));
    // A long title is cut to the field (the markup stays in front of it).
    if (std::snprintf(h->own_title, sizeof h->own_title,
                      "\x1b"
                      "c#0x%08x\x1b?-1\x1d%s\x1b?0\x1d",
                      unsigned(in.title_colour), title) < 0)
        h->own_title[0] = 0;
    // The callback is given the address of the buffer, not a copy of the text. The buffers must
    // therefore outlive the slots, and a name written into own_name later is shown without setting
    // the callback again.
    aet_node_set_callback("name_DM", &s[3].obj, aet_node_text_callback, uintptr_t(h->own_name));
    aet_node_set_callback("torina_DM", &s[3].obj, aet_node_text_callback, uintptr_t(h->own_title));
    setup(s[4], kStatus, "emblem", AET_OBJ_PAUSED);
    aet_obj_set_visible(&s[4].obj, emblem);
    setup(s[5], kStatus, "lv", AET_OBJ_PAUSED);
    const PlayerWork* me = get_player_work(-2);
    // Without a player record the level is 1; otherwise it is held to 1..999, so a rank of 0 also
    // reads as 1.
    const int level = me ? me->entry.rank : 1;
    std::snprintf(h->level_text, sizeof h->level_text, "%d", std::max(1, std::min(999, level)));
    aet_node_set_callback("lv_DM", &s[5].obj, aet_node_text_callback, uintptr_t(h->level_text));
    aet_obj_set_visible(&s[5].obj, coop());
    loop(s[6], kStatus, "rush");
    aet_obj_set_visible(&s[6].obj, false);
    loop(s[7], kStatus, "ribbon");
    aet_node_set_callback("ribbon_DM", &s[7].obj, cockpit_draw_ribbons, own);
    aet_obj_set_visible(&s[7].obj, player_battle_kind() == 0);
    setup(s[8], kStatus, "gauge_armor_red", AET_OBJ_PAUSED);
    setup(s[9], kStatus, "gauge_armor_blue", AET_OBJ_PAUSED);
    loop(s[11], kStatus, "gauge_armor_aether");
    // State 1 is the waiting state of the low-armour loop. Starting at 0 would spend the first
    // update stopping a loop that was never started.
    s[12].state = 1;
    setup(s[14], kStatus, "gauge_barrier_base", AET_OBJ_PAUSED);
    setup(s[15], kStatus, "gauge_barrier_red", AET_OBJ_PAUSED);
    s[21].memory = 0;
    setup(s[22], kStatus, "crown");
    aet_obj_set_visible(&s[22].obj, false);
    loop(s[23], kStatus, emblem ? "quest2" : "quest");
    HudSlot* m[3] = {&h->headshot_marker, &h->hit_marker, &h->warp_time_plate};
    setup(*m[0], kMarkers, "dama_headshot", AET_OBJ_PAUSED);
    setup(*m[1], kMarkers, "dama_hit", AET_OBJ_PAUSED);
    setup(*m[2], kWarp, "warp_time_u", AET_OBJ_PAUSED);
    for (HudSlot* p : m) {
        // Bit 1 alone: the markers and the warp-time plate are advanced but not drawn until the
        // update sets bit 0.
        p->flags = 2u;
        aet_obj_set_visible(&p->obj, false);
    }
}

// Advances the whole plate by one update. Ratios, counters and the status kind are worked out
// first because the slot state machines read them; the objects are advanced after those machines
// have run. Nothing moves unless both the own and the entered flag are set.
void cockpit_body_update(CockpitHud* h) {
    const CockpitHudInput& in = h->input;
    if ((in.flags & (CKF_OWN | CKF_ENTERED)) != (CKF_OWN | CKF_ENTERED)) return;
    const int step = hud_frames_elapsed();
    // The plate is set up with the object, before the player code hands in the pilot's
    // name: a name that comes (or changes) later replaces the shown one.
    if (in.name_text) {
        // The incoming name is cleaned before the comparison, because own_name holds cleaned text
        // and a raw name with markup would look changed on every update. A null name keeps the one
        // shown.
        char name[sizeof h->own_name];
        feed_clean_text(name, in.name_text, int(sizeof name));
        if (std::strcmp(name, h->own_name) != 0) std::memcpy(h->own_name, name, sizeof name);
    }
    // 1. Ratios, guarded against a zero maximum.
    h->armor_ratio = cockpit_gauge_ratio(in.armor, in.armor_max);
    h->barrier_ratio = cockpit_gauge_ratio(in.barrier, in.barrier_max);
    // 2. The boost gauge fades out while full.
    if (std::fabs(in.boost - 1.0f) <= 1e-5f)
        h->boost_fade = std::max(0, h->boost_fade - step);
    else
        h->boost_fade = std::min(60, h->boost_fade + 6 * step);
    // 3.
    h->status_hold = std::max(0, h->status_hold - step);
    h->repair_show = std::max(0, h->repair_show - step);
    // Refilled after the countdown, so one recovery event keeps the repair effect wanted for 30
    // frames, and further events extend it.
    if (in.flags & CKF_RECOVERED_PLATE) h->repair_show = 30;
    // 4. Status kind, first match.
    const uint32_t f = in.flags;
    // Here -1 means no message. The order of the tests sets the priority, not the size of the
    // number: an alert (7) beats a lock (6), which in turn beats a bombardment (8). A pilot both
    // jammed and detected gets kind 2, because jamming is tested first.
    int kind = -1;
    if (f & CKF_ALERT)
        kind = 7;
    else if (in.lock_word || in.lock_mask)
        kind = 6;
    else if (f & CKF_BOMBARD)
        kind = 8;
    else if (f & CKF_STUNNED)
        kind = 5;
    else if (f & CKF_BOUND)
        kind = 4;
    else if (f & CKF_EXPLOSION)
        kind = 9;
    else if (f & CKF_SLOWED)
        kind = 3;
    else if (f & CKF_ARMOR_DOWN)
        kind = 10;
    else if (f & CKF_JAMMING)
        kind = 2;
    else if (f & CKF_DETECTED)
        kind = 1;
    else if (f & (CKF_RECOVERED | CKF_RECOVERED_PLATE))
        kind = 0, h->status_hold = 85;
    else if (in.state == 10 || (f & (CKF_REPAIRING | CKF_RECOVERING_6 | CKF_RECOVERING_7)))
        kind = 0;
    h->status_kind = kind;
    // 5. Shakes.
    if (h->armor_shake)
        h->armor_shake = h->armor_shake + step >= 8 ? 0 : h->armor_shake + step;
    else if (in.hit)
        h->armor_shake = 1;
    // A hit during a running shake does not restart it. With step 3 the counter goes 1, 4, 7 and
    // then 0, since 7 + 3 reaches 8; with step 1 it visits the seven offsets in turn.
    if (h->barrier_shake)
        h->barrier_shake = h->barrier_shake + step >= 8 ? 0 : h->barrier_shake + step;
    else if (in.barrier_hit)
        h->barrier_shake = 1;
    // 6. Warning conditions 0 and 2.
    h->warning_on[0] = in.state != 3 && h->armor_ratio > 0.0f && h->armor_ratio < 0.4f;
    // A lock raises this warning only while no alert is set, matching the priority of the status
    // message.
    h->warning_on[2] = (in.lock_word || in.lock_mask) && !(f & CKF_ALERT);
    HudSlot* s = h->status_slots;
    // 7. Shake offsets on the gauge slots (the layout's own x plus the offset).
    for (int i = 8; i <= 20; ++i) {
        // The boost gauge (10) and the barrier base (14) stay still. Slots 15 to 19 follow the
        // barrier shake and the rest the armour shake.
        if (i == 10 || i == 14 || !s[i].obj) continue;
        const bool barrier = i >= 15 && i <= 19;
        s[i].obj->pos[0] = float(barrier ? kBarrierShake[h->barrier_shake] : kArmorShake[h->armor_shake]);
    }
    // 8. The slots in order. A slot takes its new state whether or not the art holds the
    // composition: a missing one is logged once, not asked for again every frame.
    ratio(s[8], 1.0f - cockpit_gauge_ratio(in.armor_trail, in.armor_max));
    // The gauge art runs from full to empty, hence the inversion: armour at 0.75 puts the
    // animation at 0.25 of its frames.
    ratio(s[9], 1.0f - h->armor_ratio);
    if (in.overheat > 0) {
        // The overheat value at the moment of entry is kept as the full length of the effect. If
        // it started at 120 and 30 remain, the ratio is 1 - 30 / 120 = 0.75. Setting up only on a
        // state change keeps that starting value intact.
        if (s[10].state != 2) setup(s[10], kStatus, "gauge_boost_ef"), s[10].state = 2, s[10].memory = in.overheat;
        ratio(s[10], 1.0f - float(in.overheat) / float(std::max(1, s[10].memory)));
    } else {
        if (s[10].state != 1) setup(s[10], kStatus, "gauge_boost", AET_OBJ_PAUSED), s[10].state = 1;
        ratio(s[10], 1.0f - in.boost);
    }
    // Low-armour loop: 0 stops, 1 waits, 2 shows the 50 art and 3 the 25 art. One transition is
    // made per update, so a drop from full to 0.2 passes through state 2 first, and a rise from
    // 0.2 to 0.4 goes 3, 0, 1, 2.
    switch (s[12].state) {
        case 0:
            stop(s[12]);
            s[12].state = 1;
            break;
        case 1:
            if (h->armor_ratio <= 0.5f) loop(s[12], kStatus, "gauge_armor_50"), s[12].state = 2;
            break;
        case 2:
            if (h->armor_ratio > 0.5f)
                s[12].state = 0;
            else if (h->armor_ratio <= 0.25f)
                loop(s[12], kStatus, "gauge_armor_25"), s[12].state = 3;
            break;
        case 3:
            if (h->armor_ratio > 0.25f) s[12].state = 0;
            break;
    }
    const bool repairing = (f & CKF_REPAIRING) || h->repair_show > 0;
    // Repair effect: 0 idle, 1 looping, 2 playing the closing "full" animation. Full armour is
    // tested before the end of repairing, so a repair that completes gets the closing animation
    // even if its flag drops in the same update.
    if (s[13].state == 0 && repairing)
        loop(s[13], kStatus, "armor_repair"), s[13].state = 1;
    else if (s[13].state == 1) {
        if (in.armor >= in.armor_max)
            setup(s[13], kStatus, "armor_repair_full"), s[13].state = 2;
        else if (!repairing)
            stop(s[13]), s[13].state = 0;
    } else if (s[13].state == 2 && done(s[13])) {
        stop(s[13]);
        // Clears what is left of the 30-frame hold; otherwise it would start the repair loop again
        // on armour that is already full.
        h->repair_show = 0;
        s[13].state = 0;
    }
    aet_obj_set_visible(&s[14].obj, (f & CKF_BARRIER) != 0);
    ratio(s[15], 1.0f - cockpit_gauge_ratio(in.barrier_trail, in.barrier_max));
    if (f & CKF_BARRIER) {
        // The wanted look doubles as the slot's state, so the composition is set up again only
        // when charging starts or ends, not on each update.
        const int want = (f & CKF_BARRIER_CHARGING) ? 2 : 1;
        if (s[16].state != want)
            setup(s[16], kStatus, want == 2 ? "gauge_barrier_charge" : "gauge_barrier", AET_OBJ_PAUSED),
                s[16].state = want;
        ratio(s[16], 1.0f - h->barrier_ratio);
    } else if (s[16].state) {
        stop(s[16]);
        s[16].state = 0;
    }
    if (s[17].state == 0 && (f & CKF_BARRIER) && !(f & CKF_BARRIER_CHARGING))
        loop(s[17], kStatus, "gauge_barrier_supply"), s[17].state = 1;
    else if (s[17].state == 1 && (f & CKF_BARRIER_CHARGING))
        stop(s[17]), s[17].state = 0;
    if (s[18].state == 0 && (f & CKF_BARRIER) && (f & CKF_BARRIER_REPAIR)) {
        loop(s[18], kStatus, "gauge_barrier_repair"), s[18].state = 1;
    } else if (s[18].state == 1 && !(f & CKF_BARRIER_REPAIR)) {
        stop(s[18]);
        s[18].state = 0;
    }
    if (s[18].state == 1) s[18].memory = int32_t(in.barrier_repair * 100.0f);
    // State 1 shows nothing; it only remembers that the barrier was charging. The end of charging
    // then plays the completion effect once, and if that cannot be set up the slot returns to 0
    // instead of waiting for it.
    if (s[19].state == 0 && (f & CKF_BARRIER) && (f & CKF_BARRIER_CHARGING))
        s[19].state = 1;
    else if (s[19].state == 1 && !(f & CKF_BARRIER_CHARGING)) {
        if (setup(s[19], kStatus, "gauge_barrier_complete"))
            s[19].state = 2;
        else
            s[19].state = 0;
    } else if (s[19].state == 2 && done(s[19]))
        stop(s[19]), s[19].state = 0;
    // The same pattern for boost: armed while overheated, then "gauge_boost_full" plays once when
    // the overheat count reaches zero.
    if (s[20].state == 0 && in.overheat >= 1)
        s[20].state = 1;
    else if (s[20].state == 1 && in.overheat <= 0) {
        if (setup(s[20], kStatus, "gauge_boost_full"))
            s[20].state = 2;
        else
            s[20].state = 0;
    } else if (s[20].state == 2 && done(s[20]))
        stop(s[20]), s[20].state = 0;
    // 21: the status message; "recover" is held while its hold runs.
    HudSlot& msg = s[21];
    // Message slot: 0 empty, 1 looping, 2 playing its ending. The kind on show is kept in memory,
    // so a change is noticed by comparison, and a new message starts only after the old one has
    // ended and the slot is back at 0.
    if (msg.state == 0 && kind >= 0) {
        loop(msg, kKinds, kStatusComp[kind]), msg.memory = kind, msg.state = 1;
    } else if (msg.state == 1 && kind != msg.memory) {
        // With "recover" (0) on show and no new status, kind is -1, which is below 0, so the
        // message stays while the hold runs. An alert (7) is not below 0 and replaces it without
        // waiting. State 3 cancels the hold.
        const bool held = h->status_hold > 0 && in.state != 3 && kind < msg.memory;
        if (!held && played_out(msg)) msg.state = 2;
    } else if (msg.state == 2 && done(msg)) {
        stop(msg);
        msg.memory = -1;
        h->status_hold = 0;
        msg.state = 0;
    }
    // 22: crown (the battle over stops it where it is).
    if (!(battle_hud_work().flags & HUD_BATTLE_OVER)) {
        const int bk = player_battle_kind();
        // The crown waits for 120 * 60 = 7200 elapsed frames, two minutes at 60 frames a second,
        // and is wanted while the pilot's place is 0.
        const bool wanted = battle_hud_work().elapsed_frames >= 120 * 60 && bk != kBattleKindTeamAether &&
                            get_player_team_order(-2, bk == kBattleKindSolo) == 0;
        HudSlot& c = s[22];
        // Crown: 0 hidden, 1 appearing, 2 shown, 3 leaving. Losing first place while it appears
        // has no effect until state 2, so its opening is not cut off and the two cues alternate.
        if (c.state == 0 && wanted) {
            hud_cue(66006, 2);
            aet_obj_set_segment_loop(&c.obj, nullptr, "loop_st", "loop_st", "loop_end");
            aet_obj_set_visible(&c.obj, true);
            c.state = 1;
        } else if (c.state == 1 && done(c)) {
            c.state = 2;
        } else if (c.state == 2 && !wanted) {
            hud_cue(66007, 2);
            played_out(c);
            c.state = 3;
        } else if (c.state == 3 && done(c)) {
            aet_obj_set_visible(&c.obj, false);
            c.state = 0;
        }
    }
    // 23: the quest plate.
    aet_obj_set_visible(&s[23].obj, ckw::quest_shown());
    // Runs after the state machines, so an object started above already advances in this update,
    // and done() sees the result in the next one.
    for (int i = 0; i < 24; ++i) advance(s[i]);
    // 9..11: markers at the sight, the warp-time plate.
    marker_step(h->headshot_marker, (f & CKF_HEADSHOT) != 0);
    // A headshot suppresses the plain hit marker, and the next line also hides one still on screen
    // from an earlier hit, so the two are not drawn over each other.
    marker_step(h->hit_marker, (f & CKF_HIT) && !(f & CKF_HEADSHOT));
    if (f & CKF_HEADSHOT) h->hit_marker.flags &= ~1u;
    HudSlot& wt = h->warp_time_plate;
    if (in.warp_time > 0) {
        // The frame count itself is the callback argument, not an address, so it has to be set
        // again whenever the time changes.
        aet_node_set_callback("time_l_DM", &wt.obj, cockpit_draw_time_seconds, uintptr_t(uint32_t(in.warp_time)));
        aet_node_set_callback("time_s_DM", &wt.obj, cockpit_draw_time_hundredths, uintptr_t(uint32_t(in.warp_time)));
        aet_obj_set_visible(&wt.obj, true);
        wt.flags |= 1u;
    } else {
        wt.flags &= ~1u;
    }
    if (wt.flags & 2u) advance(wt);
}

// Draws the slots in index order, so a higher index goes later. The boost gauge is further scaled
// by its fade counter: at 30 of 60 it has half the cockpit's opacity.
void cockpit_plate_draw(CockpitHud* h) {
    const float a = cockpit_hud_opacity();
    for (int i = 0; i < 24; ++i) {
        HudSlot& s = h->status_slots[i];
        if (!s.obj || !(s.flags & 1u)) continue;
        aet_obj_set_alpha(&s.obj, i == 10 ? a * float(h->boost_fade) / 60.0f : a);
        aet_obj_draw(s.obj);
    }
    for (HudSlot* m : {&h->headshot_marker, &h->hit_marker, &h->warp_time_plate})
        if (m->obj && (m->flags & 1u)) {
            aet_obj_set_alpha(&m->obj, a);
            aet_obj_draw(m->obj);
        }
}

// Counterpart of cockpit_plate_setup. The headshot, hit and warp-time slots lie outside the array
// of 24 and need their own calls.
void cockpit_plate_release(CockpitHud* h) {
    tgif_slots_free(h->status_slots, 24);
    tgif_slots_free(&h->headshot_marker, 1);
    tgif_slots_free(&h->hit_marker, 1);
    tgif_slots_free(&h->warp_time_plate, 1);
}
