// The player record window.
#include "screens/gameseq/gsrw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/heap.h"
#include "base/log.h"
#include "base/task.h"
#include "base/task_open.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "player/player.h"
#include "player/player_work.h"
#include "score/score.h"
#include "score/score_rank.h"
#include "screens/gameseq/gsrw_cells.h"
#include "screens/screens_env.h"
#include "ui2d/touch.h"

namespace {

// Shows the players' standings during a battle or as its result, rebuilding little as they move.
// Opening stores the mode and runs the set-up, which fixes the battle kind, and with it the
// layout, for the window's life. Each update copies the rank table into two team lists, fills the
// players' rows from them, compares place and card with what was last built, and sets up or
// releases the rows that differ; touches are handled after that. Node callbacks hold pointers into
// the work block, so the names and places they show have to stay there while the objects exist.
constexpr uint32_t kTag = make_tag("GSRW");
constexpr int32_t kCueSelect = 0x100BE, kCueClose = 0x100DB;
// Indexed by the battle kind from gsrw_kind, 0..3, so the two have to keep the same order.
constexpr uint32_t kLayouts[4] = {0x20015, 0x20064, 0x20072, 0x20082};
constexpr const char* kCpu = "【CPU】";
// Counts characters, not bytes, and does not include the CPU mark.
constexpr size_t kNameChars = 44;


// Rounds the frame step to whole ticks: 2.0 gives 2, 0.5 gives 1 and 0.4 gives 0. A negative step
// gives 0, so the window's timer cannot run backwards.
int frame_ticks() {
    const int s = int(frame_step_scale + 0.5f);
    return s < 0 ? 0 : s;
}

// The range test lets callers pass -1 or an unchecked id and test a single pointer for null.
PlayerWork* player(int id) { return id >= 0 && id < 24 ? get_player_work(id) : nullptr; }

// Bots of this cabinet and those other cabinets run (their entries say so) alike.
bool is_cpu(int id) { return id >= 0 && id < 24 && is_player_cpu(id); }

// Clears the two button flags along with the regions, so gsrw_update does not look for presses on
// a button that is gone. State and place are left alone, because build_rows still compares them.
void release_row(GsrwRow& r) {
    aet_obj_release(&r.plate.obj);
    aet_obj_release(&r.chat.obj);
    aet_obj_release(&r.friend_btn.obj);
    aet_obj_release(&r.table_btn.obj);
    for (TouchRegion** t : {&r.card_region, &r.button_region, &r.button2_region, &r.table_region, &r.list_region})
        if (*t) touch_region_destroy(t);
    r.card_region = r.button_region = r.button2_region = r.table_region = r.list_region = nullptr;
    r.has_chat_switch = r.has_friend_button = 0;
}

// A row's region from the layout's named region (moved by an offset when given); the
// rectangle when the layout has no such region.
void region_or_rect(TouchRegion** slot, uint32_t layout, bool named, const char* name, const float* offset,
                    const float rect[4]) {
    if (named && touch_region_create(slot, layout, name) > 0) {
        if (offset) touch_region_set_origin(slot, offset[0], offset[1]);
        return;
    }
    if (*slot) touch_region_destroy(slot);
    touch_region_create_rect(slot, rect[0], rect[1], rect[2], rect[3], 0);
}

// Team 2 is this cabinet's own player, 0 a teammate and 1 an opponent, as build_rows assigns them.
const char* plate_comp(int team) { return team == 2 ? "green" : team == 0 ? "blue" : "red"; }

// The table button of a row by the player's robot type, in its "_on" form while selected.
void setup_table_button(GsrwWork* w, int id, GsrwRow& r, const float pos[2]) {
    aet_obj_release(&r.table_btn.obj);
    // The form is read from w->selected, so select has to store the new id before it comes here.
    const char* comp = gsrw_table_button(get_player_class(id), w->selected == id);
    // The old button is already released, so a robot type outside 0..3 leaves the row without one.
    if (!comp) return;
    aet_obj_setup_comp(w->layout, 0, &r.table_btn.obj, comp, w->priority);
    r.table_btn.flags = 3;
    aet_obj_set_pos(&r.table_btn.obj, pos[0], pos[1], 0);
}

// This cabinet's player's own large card in the scramble kinds (scramble, team scramble).
constexpr float kOwnCard[2][4] = {{150, 72, 228, 228}, {35, 92, 184, 184}};

// The place a row's plate stands at: the scramble's rivals by their card, the others by place.
int plate_place(const GsrwWork* w, const GsrwRow& r) { return w->kind == 2 ? r.card : r.place; }

// The plate's position: the scramble's own card at its square's centre, the scramble kinds'
// other plates at their region's centre, the normal kinds' from the window's table (given for a
// 1024-wide layout; a smaller layout scene scales them).
void row_pos(const GsrwWork* w, const GsrwRow& r, float pos[2]) {
    // The square 150, 72, 228, 228 puts this plate at 264, 186, and no layout scale is applied to
    // it.
    if (w->kind == 2 && r.team == 2) {
        const float* own = kOwnCard[0];
        pos[0] = own[0] + own[2] / 2;
        pos[1] = own[1] + own[3] / 2;
        return;
    }
    const AetScene* scene = aet_find_scene(w->layout);
    // A scene 768 wide gives 0.75; without a scene or a width, positions are used as they are.
    const float k = scene && scene->width > 0 ? float(scene->width) / 1024.0f : 1.0f;
    // There are three team values but two sides: this cabinet's player (2) counts as side 0 with
    // its teammates.
    gsrw_place_pos_of(w->kind, r.team == 1 ? 1 : 0, plate_place(w, r), w->layout, pos);
    if (w->kind != 2 && w->kind != 3) pos[0] *= k, pos[1] *= k;
}

// A named region's rectangle (x, y, w, h) from its corner and centre; false without it.
bool region_rect(uint32_t layout, const char* name, float out[4]) {
    int32_t tl[2], c[2];
    if (!aet_get_region(tl, layout, name, 0) || !aet_get_region(c, layout, name, AET_OBJ_ANCHOR_CENTRE)) return false;
    out[0] = float(tl[0]);
    out[1] = float(tl[1]);
    out[2] = 2.0f * float(c[0] - tl[0]);
    out[3] = 2.0f * float(c[1] - tl[1]);
    return true;
}

// The scramble's own card: this cabinet's player's overall place (user: the window's own_overall).
bool place_cb(SprDraw* s, uintptr_t user) {
    const int place = user ? *reinterpret_cast<const int32_t*>(user) : -1;
    if (place < 0) return true;
    char text[16];
    std::snprintf(text, sizeof text, "%d位", place + 1);
    return aet_node_text_callback(s, uintptr_t(text));
}

// Tears the row down and builds it again from team, place, card and human, which build_rows must
// have filled in before.
void setup_row(GsrwWork* w, int id, GsrwRow& r) {
    release_row(r);
    // Recorded ahead of the early return, so build_rows knows which place and card this set-up was
    // for.
    r.shown_place = r.place;
    r.shown_card = r.card;
    float pos[2];
    const int side = r.team == 1 ? 1 : 0;
    const bool scramble = w->kind == 2 || w->kind == 3;
    const AetScene* scene = aet_find_scene(w->layout);
    const float k = scene && scene->width > 0 ? float(scene->width) / 1024.0f : 1.0f;
    row_pos(w, r, pos);
    const PlayerWork* p = player(id);
    // Written into the row and not a local buffer, because the plate and list nodes keep its
    // address.
    gsrw_plain_name(p ? p->name : "", p ? sizeof p->name : 0, !r.human, r.name, sizeof r.name);
    // A scramble rival past the nine cards has its list row only.
    const bool carded = w->kind != 2 || r.team == 2 || r.card >= 0;
    if (!carded) {
        if (r.place >= 0) {
            char region[32];
            float list[4];
            gsrw_list_rect(w->kind, side, r.place, list);
            region_or_rect(&r.list_region, w->layout, gsrw_list_region(w->kind, side, r.place, region, sizeof region),
                           region, nullptr, list);
        }
        return;
    }
    aet_obj_setup_comp(w->layout, 0, &r.plate.obj, plate_comp(r.team), w->priority);
    r.plate.flags = 3;
    aet_obj_set_pos(&r.plate.obj, pos[0], pos[1], 0);
    for (const char* node : {"name_DM", "name_blue_DM", "name_red_DM", "name_green_DM"})
        aet_node_set_callback(node, &r.plate.obj, aet_node_text_callback, uintptr_t(r.name));
    gsrw_bind_plate(&r.plate.obj, id);
    if (w->kind == 2 && r.team == 2) aet_node_set_callback("place_DM", &r.plate.obj, place_cb, uintptr_t(&w->own_overall));
    float rect[4];
    // Needed even when the layout names a region: it is the fallback for the card and the base for
    // the button positions.
    gsrw_card_rect(w->kind, side, r.place, rect);
    char region[32];
    // The table starts at kind 2, hence the offset.
    if (scramble && r.team == 2) std::memcpy(rect, kOwnCard[w->kind - 2], sizeof rect);
    for (float& v : rect) v *= k;
    // The team scramble draws this cabinet's pilot's card among its team's, so it is touched there.
    const bool named_card = scramble && (r.team != 2 || w->kind == 3) &&
                            gsrw_place_region(w->kind, side, plate_place(w, r), region, sizeof region);
    // The buttons of a card sit in its own corners, wherever the layout puts it.
    if (named_card) region_rect(w->layout, region, rect);
    // The region buffer is shared with the lookups further down, which overwrite it, so the card's
    // region has to be made before them.
    if (named_card)
        touch_region_create(&r.card_region, w->layout, region);
    else
        touch_region_create_rect(&r.card_region, rect[0], rect[1], rect[2], rect[3], 0);
    // Chat switches and friend buttons are for human players only, never this cabinet's own.
    if (w->in_battle && r.human && r.team == 0) {
        // The switch rests at "on" while the player is heard, at "off" while muted.
        const bool muted = p && (p->flags3 & GSRW_CHAT_MUTE);
        // When the segment cannot be set up, the composition is used whole.
        if (!aet_obj_setup_segment(w->layout, 0, &r.chat.obj, "chat_m", nullptr, muted ? "off" : "on", w->priority))
            aet_obj_setup_comp(w->layout, 0, &r.chat.obj, "chat_m", w->priority);
        r.chat.flags = 3;
        aet_obj_set_pos(&r.chat.obj, pos[0], pos[1], 0);
        const float button[4] = {rect[0], rect[1], 24, 24};
        region_or_rect(&r.button_region, w->layout, gsrw_button_region(w->kind, side, r.place, region, sizeof region),
                       region, nullptr, button);
        r.has_chat_switch = 1;
    }
    if (w->in_battle && gsrw_can_inspect(id)) {
        // The table button sits on the plate's tag.
        const float table[4] = {rect[0], rect[1] + rect[3] - 12, rect[2], 12};
        float offset[2];
        gsrw_tag_offset(side, r.place, offset);
        for (float& v : offset) v *= k;
        // The layout's tag region is looked up by side, not by place, so it is moved by the offset
        // of this place. This cabinet's player uses the strip instead.
        region_or_rect(&r.table_region, w->layout, r.team != 2 && gsrw_tag_region(w->kind, side, region, sizeof region),
                       region, offset, table);
        setup_table_button(w, id, r, pos);
    }
    // The scramble's own card can stand without a list place (-1), and then there is no list row
    // to touch.
    if (r.place >= 0) {
        float list[4];
        gsrw_list_rect(w->kind, side, r.place, list);
        for (float& v : list) v *= k;
        region_or_rect(&r.list_region, w->layout, gsrw_list_region(w->kind, side, r.place, region, sizeof region), region,
                       nullptr, list);
    }
    // Friend buttons belong to the results mode. A card id of 0 gives nothing to look a friend up
    // by, so no button is made.
    if (!w->in_battle && r.human && r.team != 2 && p && p->entry.card_id != 0) {
        const bool friend_now = pdata_friend_status(p->entry.card_id) == 1;
        aet_obj_setup_comp(w->layout, 0, &r.friend_btn.obj,
                           friend_now ? "btn_mark" : (r.team == 0 ? "btn_plus_b" : "btn_plus_r"), w->priority);
        r.friend_btn.flags = 3;
        aet_obj_set_pos(&r.friend_btn.obj, pos[0], pos[1], 0);
        // The card's upper right corner: x 13 and width 126 put the 24-pixel square at x 115.
        const float button[4] = {rect[0] + rect[2] - 24, rect[1], 24, 24};
        region_or_rect(&r.button2_region, w->layout, gsrw_button2_region(w->kind, side, r.place, region, sizeof region),
                       region, nullptr, button);
        r.has_friend_button = 1;
    }
}

// The counters go back to 0 with the slots, since they give the next medal's offset and a stale
// count would shift the new medals outwards.
void release_medals(GsrwWork* w) {
    for (auto& team : w->medals)
        for (AetSlot& m : team) aet_obj_release(&m.obj);
    w->medals_placed[0] = w->medals_placed[1] = 0;
}

}  // namespace

const char* gsrw_list_comp(int side) { return side == 1 ? "list_red" : "list_blue"; }
// Momentum 1..3 picks a form, a higher one keeps the third, and below 1 the null return means no
// momentum row.
const char* gsrw_momentum_comp(int momentum) {
    static const char* const kForms[3] = {"ikioi_s_01", "ikioi_s_02", "ikioi_s_03"};
    return momentum < 1 ? nullptr : kForms[std::min(momentum, 3) - 1];
}

namespace {

// The list row and momentum row of every listed player, at the place's list and momentum
// positions (scaled like the plates in the normal kinds). The list row is made again when its
// place changes; the momentum row (scramble kinds only: the momentum is their figure) when the
// player's momentum (the rank-change streak) changes.
void step_list_rows(GsrwWork* w) {
    const bool scramble = w->kind == 2 || w->kind == 3;
    const AetScene* scene = aet_find_scene(w->layout);
    // The scramble kinds use their positions unscaled, as row_pos does.
    const float k = scene && scene->width > 0 && !scramble ? float(scene->width) / 1024.0f : 1.0f;
    for (int id = 0; id < GSRW_ROWS; ++id) {
        const GsrwRow& r = w->rows[id];
        AetSlot& list = w->list_rows[id];
        AetSlot& mom = w->momentum_rows[id];
        // The shown momentum is forgotten together with the object, so the row is made afresh when
        // the player is listed again.
        if (r.state != 2 || r.place < 0) {
            aet_obj_release(&list.obj);
            aet_obj_release(&mom.obj);
            w->momentum_shown[id] = 0;
            continue;
        }
        const int side = r.team == 1 ? 1 : 0;
        const int place = std::clamp(int(r.place), 0, 11);
        // Place 4 on side 1 packs to 0x104. The same number serves as the change test and as the
        // value the place callback receives, so a new place brings a newly bound row.
        const int32_t packed = place | side << 8;
        if (!list.obj || w->list_packed[id] != packed) {
            aet_obj_release(&list.obj);
            aet_obj_setup_comp(w->layout, 0, &list.obj, gsrw_list_comp(side), w->priority);
            list.flags = 3;
            // A row carries the player's name and figures where its layout has their nodes.
            gsrw_bind_plate(&list.obj, id);
            aet_node_set_callback("name_DM", &list.obj, aet_node_text_callback, uintptr_t(r.name));
            aet_node_set_callback("rank_DM", &list.obj, gsrw_list_place_cb, uintptr_t(packed));
            w->list_packed[id] = packed;
        }
        float pos[2];
        gsrw_list_pos(w->kind, side, place, w->layout, pos);
        aet_obj_set_pos(&list.obj, pos[0] * k, pos[1] * k, 0);
        // Clamped before the comparison, so a streak growing past 3 still compares equal and does
        // not restart the animation.
        const int m = scramble ? std::clamp(score_get_rank_streak(id), 0, 3) : 0;
        // Setting the object up on every frame would hold its loop at the start, so it is done on
        // a change alone. At momentum 0 the release is all that happens.
        if (m != w->momentum_shown[id]) {
            aet_obj_release(&mom.obj);
            if (const char* comp = gsrw_momentum_comp(m)) {
                aet_obj_setup_comp(w->layout, uint32_t(AET_OBJ_LOOP), &mom.obj, comp, w->priority);
                mom.flags = 3;
            }
            w->momentum_shown[id] = m;
        }
        // Moved even when the momentum is unchanged, because the player's place may not be.
        if (mom.obj) {
            gsrw_ikioi_pos(w->kind, side, place, w->layout, pos);
            aet_obj_set_pos(&mom.obj, pos[0] * k, pos[1] * k, 0);
        }
    }
}

void release_list_rows(GsrwWork* w) {
    for (int id = 0; id < GSRW_ROWS; ++id) {
        aet_obj_release(&w->list_rows[id].obj);
        aet_obj_release(&w->momentum_rows[id].obj);
        w->momentum_shown[id] = 0;
    }
}

// Results mode of a normal battle: per team and medal kind, the first listed player holding
// the medal gets the team's medal plate at its plate, each further medal of the team 10 pixels
// on (to the left for this cabinet's team, to the right for the other).
void build_medals(GsrwWork* w) {
    // Done before the early return, so medals of an earlier build do not stay behind.
    release_medals(w);
    if (w->in_battle || w->kind != 0 || !is_normal_battle()) return;
    const AetScene* scene = aet_find_scene(w->layout);
    const float k = scene && scene->width > 0 ? float(scene->width) / 1024.0f : 1.0f;
    for (int t = 0; t < 2; ++t) {
        const int count = std::clamp(int(w->teams[t].count), 0, 12);
        for (int kind = 0; kind < 6; ++kind)
            for (int i = 0; i < count; ++i) {
                const int id = w->teams[t].ids[i];
                // One bit per kind, so kind 2 tests the value 4. A player with several bits set
                // can supply several of the team's medals.
                if (id < 0 || id >= GSRW_ROWS || !(gsrw_medal_kinds(id) & (1 << kind))) continue;
                const int side = w->rows[id].team == 1 ? 1 : 0;
                float pos[2];
                gsrw_place_pos_of(w->kind, side, i, w->layout, pos);
                // The third medal of side 0 stands 20 pixels left of its holder's plate position,
                // and that of side 1 stands 20 to the right.
                const float step = 10.0f * float(w->medals_placed[side]);
                AetSlot& m = w->medals[side][kind];
                aet_obj_setup_comp(w->layout, 0, &m.obj, side == 0 ? "medal_blue" : "medal_red", w->priority);
                m.flags = 3;
                aet_obj_set_pos(&m.obj, (pos[0] + (side == 0 ? -step : step)) * k, pos[1] * k, 0);
                for (const char* n : {"medal_DM", "medal_l_DM"}) aet_node_set_callback(n, &m.obj, gsrw_medal_cb, uintptr_t(kind));
                ++w->medals_placed[side];
                // One holder per kind: the slot is indexed by side and kind, so a second holder
                // would replace the first.
                break;
            }
    }
}

void release_empty_places(GsrwWork* w) {
    for (auto& team : w->empty)
        for (auto& place : team)
            for (AetSlot& s : place) aet_obj_release(&s.obj);
}

// The empty places of each team's list get the "no_entry" plates of its colour. The scramble
// lists every player of the other teams in one list, so only its listed places show.
void build_empty_places(GsrwWork* w) {
    release_empty_places(w);
    if (w->kind == 2) return;
    // Sixteen places in a normal battle make eight per team; a team of six then shows empty plates
    // at places 6 and 7.
    const int per_team = std::clamp(w->places / 2, 0, gsrw_team_places(w->kind));
    const AetScene* scene = aet_find_scene(w->layout);
    const float k = scene && scene->width > 0 && w->kind != 3 ? float(scene->width) / 1024.0f : 1.0f;
    for (int t = 0; t < 2; ++t) {
        // Sides go by the viewer, not by the team number: the list holding this cabinet's player
        // is side 0.
        const int side = t == w->own_list ? 0 : 1;
        for (int place = std::clamp(int(w->teams[t].count), 0, 12); place < per_team; ++place) {
            float pos[2];
            gsrw_place_pos_of(w->kind, side, place, w->layout, pos);
            const char* const comps[2] = {side == 0 ? "no_entry_chara_blue" : "no_entry_chara_red",
                                          side == 0 ? "no_entry_blue" : "no_entry_red"};
            for (int c = 0; c < 2; ++c) {
                AetSlot& s = w->empty[side][place][c];
                aet_obj_setup_comp(w->layout, 0, &s.obj, comps[c], w->priority);
                s.flags = 3;
                aet_obj_set_pos(&s.obj, pos[0] * k, pos[1] * k, 0);
                aet_node_set_callback("name_DM", &s.obj, gsrw_empty_place_cb, uintptr_t(side));
            }
        }
    }
}

// Marks the rows unlisted, fills in the listed ones, then builds or releases where the result
// differs from what stands. gsrw_take_result has to run first: it drops ids outside 0..23 and
// repeats, and the ids index the rows directly here.
void build_rows(GsrwWork* w) {
    const int own = get_local_player_index();
    for (GsrwRow& r : w->rows) {
        // Saved before the reset, so the last pass can tell a newcomer from a player who was
        // already listed.
        r.prev_state = r.state;
        r.state = 1;
        r.place = -1;
        r.card = -1;
    }
    int rivals = 0;  // scramble: the cards handed out, in the overall list's order
    w->own_list = 0;
    // Needs a pass of its own, because the colours of the first list depend on which list holds
    // this cabinet's player. It stays 0 when neither does.
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < w->teams[t].count; ++i)
            if (w->teams[t].ids[i] == own) w->own_list = t;
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < w->teams[t].count; ++i) {
            const int id = w->teams[t].ids[i];
            GsrwRow& r = w->rows[id];
            const PlayerWork* p = player(id);
            r.state = 2;
            r.list_team = t;
            r.place = i;
            r.human = !is_cpu(id);
            // In the scramble everybody else is an opponent; in the other kinds the list decides.
            r.team = id == own ? 2 : (w->kind == 2 ? 1 : (t == w->own_list ? 0 : 1));
            // This cabinet's player takes no rival card: when it is third in the list, the first
            // two rivals get cards 0 and 1 and the fourth player gets 2. After nine cards the rest
            // keep -1.
            if (w->kind == 2 && r.team == 1 && rivals < gsrw_team_places(2)) r.card = rivals++;
            r.chat_on = 0;  // the player records keep no voice-chat level
            // The same unit: both belong to one clan (its id, 0 none).
            const PlayerWork* me = player(own);
            r.same_unit = p && me && p->entry.clan != 0 && p->entry.clan == me->entry.clan;
        }
    // The scramble's own card shows however far down the list this cabinet's player places.
    if (w->kind == 2 && own >= 0 && own < GSRW_ROWS && w->own_overall >= 0 && w->rows[own].state != 2) {
        GsrwRow& r = w->rows[own];
        r.state = 2;
        r.list_team = 0;
        r.human = !is_cpu(own);
        r.team = 2;
        r.chat_on = r.same_unit = 0;
    }
    bool changed = !w->built;
    for (int id = 0; id < GSRW_ROWS; ++id) {
        GsrwRow& r = w->rows[id];
        // A newcomer, a changed place or card, or a missing plate calls for a rebuild; otherwise
        // the objects are kept and their animations run on.
        if (r.state == 2 && (r.prev_state != 2 || r.card != r.shown_card || r.place != r.shown_place || !r.plate.obj))
            setup_row(w, id, r), changed = true;
        else if (r.state != 2 && r.prev_state == 2) release_row(r), changed = true;
    }
    // Medals and empty places depend on the lists as a whole, so one changed row rebuilds both.
    if (changed) build_medals(w), build_empty_places(w);
    // Comes after the rows, whose state, place, team and name it reads.
    step_list_rows(w);
    w->built = 1;
}

// Opens the details window for a player, or closes it (-1); the close region is live while
// a player is selected.
void select(GsrwWork* w, int id) {
    AetSlot& win = w->frame[11];
    if (id >= 0) {
        const PlayerWork* p = player(id);
        gsrw_plain_name(p ? p->name : "", p ? sizeof p->name : 0, is_cpu(id), w->selected_name, sizeof w->selected_name);
        // The opening segment plays when nothing was selected before; otherwise the window stands
        // and just its contents are bound anew.
        if (w->selected < 0) {
            aet_obj_setup_segment(w->layout, 0, &win.obj, "win", nullptr, "loop_end", w->priority);
            win.flags = 3;
        }
        aet_node_set_callback("win_name_DM", &win.obj, aet_node_text_callback, uintptr_t(w->selected_name));
        // The details: the tag and the arms of the player's assembly for its robot type.
        const uintptr_t u = uintptr_t(id) & 0xFF;
        aet_node_set_callback("win_tag_DM", &win.obj, gsrw_tag_cb, u);
        const char* const weapons[5] = {"win_main_DM", "win_sub_DM", "win_extra_DM", "win_spe_DM", "win_ba_DM"};
        // The player is in the low byte and the weapon index in the next: player 5 with weapon 2
        // gives 0x205.
        for (int k = 0; k < 5; ++k) aet_node_set_callback(weapons[k], &win.obj, gsrw_weapon_cb, u | uintptr_t(k) << 8);
        AetSlot& close = w->frame[12];
        // The close button is set up once, then shown and hidden with the selection.
        if (!close.obj || !(close.obj->flags & AET_OBJ_SETUP)) {
            aet_obj_setup_comp(w->layout, 0, &close.obj, "win_btn_close", w->priority);
            close.flags = 3;
        }
        aet_obj_set_visible(&close.obj, true);
        scr_se(kCueSelect);
    } else {
        // The closing part is played instead of releasing the object, so the window is seen to
        // close.
        if (win.obj && (win.obj->flags & AET_OBJ_SETUP)) aet_obj_set_segment(&win.obj, "loop_end", "last");
        aet_obj_set_visible(&w->frame[12].obj, false);
        scr_se(kCueClose);
    }
    const int was = w->selected;
    // Stored before the table buttons are set up again, since they take their form from it; the
    // previous id is kept so that its button returns to the plain form.
    w->selected = id;
    // The table buttons of the player that was selected and the one now selected change form.
    for (int p : {was, id})
        if (p >= 0 && p < GSRW_ROWS && w->rows[p].state == 2 && w->rows[p].table_btn.obj) {
            float pos[2];
            row_pos(w, w->rows[p], pos);
            setup_table_button(w, p, w->rows[p], pos);
        }
    // The old marker goes in either case; a new one is made for the two scramble kinds when the
    // selected player is listed.
    aet_obj_release(&w->selection.obj);
    if (id >= 0 && (w->kind == 2 || w->kind == 3) && w->rows[id].state == 2) {
        float pos[2];
        row_pos(w, w->rows[id], pos);
        aet_obj_setup_comp(w->layout, 0, &w->selection.obj, w->rows[id].team == 1 ? "sel_list_enemy" : "sel_list_self",
                           w->priority);
        w->selection.flags = 3;
        aet_obj_set_pos(&w->selection.obj, pos[0], pos[1], 0);
    }
    // The region lasts as long as the window and is switched by its attribute, so touches there
    // count just while the details are open.
    if (w->close_region) {
        if (id >= 0) w->close_region->attr &= ~TOUCH_ATTR_NO_HITS;
        else w->close_region->attr |= TOUCH_ATTR_NO_HITS;
    }
}

void refresh_self_status(GsrwWork* w) {
    const GsrwSelfStatus st = gsrw_self_status(w->clamps);
    char texts[GSRW_SELF_TEXTS][16];
    gsrw_self_texts(st, texts);
    for (int i = 0; i < GSRW_SELF_TEXTS; ++i) std::memcpy(w->self_text[i], texts[i], sizeof texts[i]);
    w->self_rank = st.np_rank;
}

// The frame slots of the kind and mode (slots 11 and 12, the details window, open with a
// selection).
void build_frame(GsrwWork* w) {
    const int own = get_local_player_index();
    const PlayerWork* me = player(own);
    const GameResultSummary* r = game_flow().game_result;
    bool any_mvp = false;
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < std::clamp(int(w->teams[t].count), 0, 12); ++i) any_mvp |= gsrw_medal_kinds(w->teams[t].ids[i]) != 0;
    // Without a stored result the winner is passed as 255, which leaves out the win and lose
    // banners; a team of -1 leaves out the team mark too.
    const GsrwFrameChoice c = gsrw_frame_choice(
        w->kind, w->in_battle != 0, is_normal_battle(), me ? me->team : -1, r ? r->winner : 255, r && r->flag2,
        (game_flow().flags & (0x4000 | 0x10000)) != 0, any_mvp, pdata_is_loaded());
    for (int i = 0; i < 11; ++i) {
        AetSlot& s = w->frame[i];
        if (!*c.comps[i]) continue;
        aet_obj_setup_comp(w->layout, i == 0 && c.loop0 ? uint32_t(AET_OBJ_LOOP) : 0u, &s.obj, c.comps[i], w->priority);
        s.flags = 3;
    }
    aet_node_set_callback("info_DM", &w->frame[3].obj, gsrw_info_cb, 0);
    aet_node_set_callback("info_DM", &w->frame[7].obj, gsrw_info_cb, 0);
}

// Gives null unless the tagged task is active or awaiting its set-up, so the functions built on it
// can be called when no window is open.
GsrwWork* find_work() {
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    return t && t->tid == TASK_TID_TAGGED && (t->flags & (TASK_ACTIVE | TASK_INIT_PENDING)) && t->work
               ? static_cast<GsrwWork*>(t->work)
               : nullptr;
}

}  // namespace

// Works from its arguments alone; build_frame gathers the game state. The index into comps is the
// frame slot, so a slot moved here has to be moved in build_frame as well, which binds callbacks
// to 3 and 7.
GsrwFrameChoice gsrw_frame_choice(int kind, bool in_battle, bool normal_battle, int own_team, int winner, bool crushing,
                                  bool ending, bool any_mvp, bool has_card) {
    GsrwFrameChoice c;
    for (const char*& comp : c.comps) comp = "";
    c.loop0 = true;
    static const char* const kClass[4] = {"player_cnsl_rank", "player_cnsl_rank_union", "player_cnsl_rank_scramble",
                                          "player_cnsl_rank_tsc"};
    static const char* const kAvatar[4] = {"player_cnsl_rank_avator", "player_cnsl_rank_union_avator",
                                           "player_cnsl_rank_scramble_avator", "avator_tsc"};
    // The kind indexes the four-entry tables, so an unknown one is held to 0..3.
    kind = std::clamp(kind, 0, 3);
    c.comps[0] = kind == 2 ? "clan_ef_red" : "clan_ef_blue";
    if (in_battle) c.comps[1] = "base";
    c.comps[2] = "table";
    c.comps[3] = in_battle ? "index_friend" : "index_regist";
    c.comps[4] = kClass[kind];
    c.comps[5] = kAvatar[kind];
    if (!in_battle && kind == 0 && normal_battle && any_mvp) c.comps[6] = "mvp";
    if (!in_battle && has_card) c.comps[7] = "info_guide";
    if ((kind == 0 || kind == 3) && (own_team == 0 || own_team == 1)) c.comps[8] = own_team == 0 ? "y_team_vova" : "y_team_ziv";
    if (!in_battle && kind != 2 && winner != 255 && !ending && (own_team == 0 || own_team == 1)) {
        static const char* const kOwn[4] = {"b_rslt_win", "b_rslt_win_s", "b_rslt_lose", "b_rslt_lose_s"};
        static const char* const kOther[4] = {"r_rslt_win", "r_rslt_win_s", "r_rslt_lose", "r_rslt_lose_s"};
        const bool won = winner == own_team;
        // With own team 1, winner 0 and a crushing result this picks index 3, "b_rslt_lose_s", and
        // the other side gets index 1, "r_rslt_win_s".
        c.comps[9] = kOwn[(won ? 0 : 2) + (crushing ? 1 : 0)];
        // Kind 1 shows the own team's banner alone.
        if (kind != 1) c.comps[10] = kOther[(won ? 2 : 0) + (crushing ? 1 : 0)];
    }
    return c;
}

const char* gsrw_table_button(int robot_type, bool selected) {
    static const char* const kButtons[4][2] = {
        {"btn_main", "btn_main_on"}, {"btn_heavy", "btn_heavy_on"}, {"btn_snipe", "btn_snipe_on"}, {"btn_sup", "btn_sup_on"}};
    return robot_type >= 0 && robot_type <= 3 ? kButtons[robot_type][selected ? 1 : 0] : nullptr;
}


// Play type 7 gives kind 1 whatever battle kind the rule names, because it is tested first. Battle
// kinds not listed here fall back to 0, the normal layout.
int gsrw_kind() {
    const int bk = battle_setup().rule.battle_kind;
    if (game_flow().play_type == 7 || bk == kBattleKindCoop) return 1;
    if (bk == kBattleKindSolo) return 2;
    if (bk == kBattleKindTeamAether) return 3;
    return 0;
}

// The kinds with two teams need an even number, so 7 becomes 8, while the scramble keeps 7.
// Clamping comes last and holds the rounded value to 2..24.
int gsrw_places(int rule_places, int kind) {
    int p = rule_places;
    if (kind != 2 && (p & 1)) ++p;
    return std::clamp(p, 2, 24);
}

int gsrw_team_places(int kind) { return kind == 2 ? 9 : kind == 3 ? 5 : 12; }

// Keeps the table's order. The scramble takes the overall list, index 2, as team 0 and leaves team
// 1 empty. If the table cannot be copied, both lists are empty and the next build_rows releases
// the rows. Returns whether anyone was listed.
bool gsrw_take_result(GsrwWork* w) {
    RankTable t;
    const bool ok = score_copy_rank_table(&t);
    // Shared by both teams, so a player found in two lists is kept in the first.
    bool seen[24] = {};
    const bool scramble = w->kind == 2;
    const int cap = scramble ? GSRW_SCRAMBLE_ROWS : gsrw_team_places(w->kind);
    const int own = get_local_player_index();
    bool any = false;
    w->own_overall = -1;
    for (int team = 0; team < 2; ++team) {
        GsrwTeamList& out = w->teams[team];
        out.count = 0;
        if (!ok || (scramble && team == 1)) continue;
        const RankList& in = t.lists[scramble ? 2 : team];
        int listed = 0;
        // The count is limited before it bounds the loop; a differing one is logged and the
        // entries within the limit are still used.
        const int n = std::clamp(int(in.count), 0, 24);
        if (in.count != n) log_print(11, "gsrw: team %d lists %d players\n", team, int(in.count));
        for (int i = 0; i < n; ++i) {
            const int id = in.entries[i].player;
            if (id < 0 || id > 23 || seen[id]) {
                log_print(11, "gsrw: dropped player id %d of team %d\n", id, team);
                continue;
            }
            seen[id] = true;
            // Counts accepted players, so dropped entries leave no gap in the places.
            const int place = listed++;
            // Taken before the row limit is tested, so the place is known even when this cabinet's
            // player is too far down to be listed.
            if (scramble && id == own) w->own_overall = place;
            if (out.count >= cap) {
                // The scramble's list ends at its rows; this cabinet's player's place is still read.
                if (scramble) continue;
                if (!(w->overflow_told & (1u << team)))  // taken again every frame: once is enough
                    log_print(11, "gsrw: team %d lists more than %d places\n", team, cap);
                w->overflow_told |= uint8_t(1u << team);
                break;
            }
            out.ids[out.count++] = int8_t(id);
            any = true;
        }
    }
    return any;
}

// Copies a name as whole UTF-8 characters and drops stray and control bytes: "A", the byte 0x01
// and "B" come out as "AB". Reading ends at a zero byte, at in_cap or after 44 characters. A null
// input gives an empty text, or the CPU mark alone. Returns the bytes written, without the
// terminator.
size_t gsrw_plain_name(const char* in, size_t in_cap, bool cpu, char* out, size_t cap) {
    if (!out || cap == 0) return 0;
    size_t n = 0;
    out[0] = 0;
    auto put = [&](const char* s, size_t len) {
        // The terminator is counted in and a piece that does not fit is refused whole, so out
        // stays a terminated string.
        if (n + len + 1 > cap) return false;
        std::memcpy(out + n, s, len);
        n += len;
        out[n] = 0;
        return true;
    };
    if (cpu) put(kCpu, std::strlen(kCpu));
    size_t chars = 0;
    for (size_t i = 0; in && i < in_cap && in[i] && chars < kNameChars;) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        // The lead byte gives the length: 0xE3 shifted right by 4 is 14, so three bytes.
        // Continuation bytes, 0x80..0xBF, match no test and give 0.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > in_cap) {  // a stray byte: dropped
            ++i;
            continue;
        }
        bool whole = true;
        // Following bytes must have the top bits 10. If one does not, just the lead byte is
        // skipped, so a good character right after a broken one survives.
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(in[i + k]) & 0xC0) != 0x80) whole = false;
        // Control bytes carry the text printer's colour and layout codes: a name never does.
        if (!whole || (len == 1 && (c < 0x20 || c == 0x7F))) {
            ++i;
            continue;
        }
        // Stops at the first character without room, which cuts a long name between characters.
        if (!put(in + i, len)) break;
        i += len;
        ++chars;
    }
    return n;
}

// The value -2 stands for this cabinet's player, looked up at draw time; other negative ids find
// no player and draw nothing.
bool gsrw_name_cb(SprDraw* s, uintptr_t user) {
    int id = int(intptr_t(user));
    if (id == -2) id = get_local_player_index();
    const PlayerWork* p = player(id);
    if (!p) return true;
    char name[160];
    gsrw_plain_name(p->name, sizeof p->name, is_cpu(id), name, sizeof name);
    AetNode* n = aet_current_node();
    if (n) aet_node_draw_text(&n->params, name, s);
    return true;
}

bool gsrw_can_inspect(int id) {
    const PlayerWork* p = player(id);
    if (!p || p->id < 0) return false;
    // With this flag set, opponents can be inspected too. Without it they are refused, unless
    // there is no local player to compare teams with.
    if (game_flow().flags & cflag::POINTS_OUT) return true;
    const int own = get_local_player_index();
    return own < 0 || !is_other_team(own, id);
}

// Offsets in two columns, odd places beside the even ones and 8 lower: place 3 gives 130, 100 for
// team 0 and -130, 100 for the other.
void gsrw_place_pos(int team, int place, float out[2]) {
    const int p = std::max(place, 0);
    out[0] = (p & 1) ? (team == 0 ? 130.0f : -130.0f) : 0.0f;
    out[1] = float(p / 2) * 92.0f + ((p & 1) ? 8.0f : 0.0f);
}

// Place 3 of team 1 is odd and in the second row, so its card lies at 756, 166; kind 1 moves it to
// 766. A negative place is treated as 0.
void gsrw_card_rect(int kind, int team, int place, float out[4]) {
    const int p = std::max(place, 0);
    const bool odd = (p & 1) != 0;
    float x = team == 0 ? (odd ? 143.0f : 13.0f) : (odd ? 756.0f : 886.0f);
    if (kind == 1) x += 10.0f;
    out[0] = x;
    out[1] = (odd ? 74.0f : 66.0f) + float(p / 2) * 92.0f;
    out[2] = 126.0f;
    out[3] = 91.0f;
}

TaskInfo* gsrw_open(uint8_t in_battle) {
    TaskInfo* t = open_task_with(int(sizeof(GsrwWork)), TASK_TID_TAGGED, int32_t(kTag), 6,
                                 {gsrw_init, gsrw_update, gsrw_exit, gsrw_draw}, "gsrw");
    if (!t) return nullptr;
    t->flags |= TASK_SCREEN;
    // Has to be set before task_init_now, because gsrw_init builds the frame and rows from it.
    // gsrw_init does not clear the work, so the value survives.
    static_cast<GsrwWork*>(t->work)->in_battle = in_battle;
    task_init_now(t);
    return t;
}

void gsrw_close() {
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    GsrwWork* w = find_work();
    // A window with keep set ignores the call.
    if (t && w && !w->keep) t->flags |= TASK_CLOSING;
}

void gsrw_request() {
    if (GsrwWork* w = find_work()) w->request = 1;
}

GsrwWork* gsrw_work() { return find_work(); }

void gsrw_init(void* work) {
    GsrwWork* w = static_cast<GsrwWork*>(work);
    // The kind comes first: the places and the layout follow from it, and the objects and regions
    // below need the layout.
    w->kind = gsrw_kind();
    w->places = gsrw_places(battle_setup().rule.max_player, w->kind);
    w->layout = kLayouts[w->kind];
    w->priority = GSRW_PRIORITY;
    w->timer = 180;
    w->own_player = -1;
    w->selected = -1;
    touch_region_create(&w->close_region, w->layout, "t_m_close");
    // Takes no touches until select opens the details window.
    if (w->close_region) w->close_region->attr |= TOUCH_ATTR_NO_HITS;
    aet_obj_create_array(w->frame, 13);
    for (AetSlot& s : w->frame) s.flags = 3;
    const int32_t clamps[3][3] = {{1, -9, 99}, {1, -99, 999}, {1, -999, 9999}};
    std::memcpy(w->clamps, clamps, sizeof clamps);
    // Nothing is listed yet, so the first build_rows treats the listed players as newcomers.
    for (GsrwRow& r : w->rows) r.state = r.prev_state = 1;
    // The lists have to be there before build_frame, which searches them for medals.
    gsrw_take_result(w);
    build_frame(w);
    if (w->kind == 1) {
        refresh_self_status(w);
        for (AetSlot& s : w->frame)
            if (s.obj) gsrw_bind_self_status(&s.obj, w);
    }
    build_rows(w);
    w->own_player = get_local_player_index();
}

void gsrw_update(void* work) {
    GsrwWork* w = static_cast<GsrwWork*>(work);
    w->timer -= frame_ticks();
    if (w->timer <= 0) {
        // Adding instead of resetting carries the overshoot: 1 less 2 ticks is -1, which becomes
        // 179, so the alternation keeps its pace.
        w->timer += 180;
        w->alternation ^= 1;
    }
    // The standings are brought up to date before the touches, which are then tested against this
    // frame's rows.
    gsrw_take_result(w);
    build_rows(w);
    w->own_player = get_local_player_index();
    for (int id = 0; id < GSRW_ROWS; ++id) {
        GsrwRow& r = w->rows[id];
        if (r.state != 2) continue;
        PlayerWork* p = player(id);
        if (r.has_chat_switch && p && scr_region_pressed(r.button_region)) {
            // The mute bit is flipped in the player's own record; the switch then plays from its
            // old label to the new one.
            p->flags3 ^= GSRW_CHAT_MUTE;
            const bool muted = (p->flags3 & GSRW_CHAT_MUTE) != 0;
            aet_obj_set_segment(&r.chat.obj, muted ? "on" : "off", muted ? "off" : "on");
            scr_se(kCueSelect);
        }
        if (r.has_friend_button && p && scr_region_pressed(r.button2_region)) {
            const uint32_t card = p->entry.card_id;
            const bool friend_now = pdata_friend_status(card) == 1;
            if (friend_now) pdata_friend_remove(card);
            else pdata_friend_add(card);
            scr_se(kCueSelect);
        }
        // While one player's details are open, the table buttons of the others do nothing, and the
        // same player's button closes them. select changes w->selected at once, so this also holds
        // for later rows in the same frame.
        if (w->selected < 0 || w->selected == id) {
            if (r.table_region && scr_region_pressed(r.table_region)) select(w, w->selected == id ? -1 : id);
        }
        // Comes after the presses, since select may just have replaced the table button's object.
        for (AetSlot* s : {&r.plate, &r.chat, &r.friend_btn, &r.table_btn})
            if (s->obj) aet_obj_update(s->obj);
    }
    if (w->selected >= 0 && w->close_region && scr_region_pressed(w->close_region)) select(w, -1);
    if (w->kind == 1) refresh_self_status(w);
    for (AetSlot& s : w->frame)
        if (s.obj) aet_obj_update(s.obj);
    for (auto& team : w->medals)
        for (AetSlot& m : team)
            if (m.obj) aet_obj_update(m.obj);
    for (auto& team : w->empty)
        for (auto& place : team)
            for (AetSlot& e : place)
                if (e.obj) aet_obj_update(e.obj);
    if (w->selection.obj) aet_obj_update(w->selection.obj);
    for (int id = 0; id < GSRW_ROWS; ++id)
        for (AetSlot* s : {&w->list_rows[id], &w->momentum_rows[id]})
            if (s->obj) aet_obj_update(s->obj);
}

void gsrw_exit(void* work) {
    GsrwWork* w = static_cast<GsrwWork*>(work);
    for (GsrwRow& r : w->rows) release_row(r);
    release_medals(w);
    release_empty_places(w);
    release_list_rows(w);
    aet_obj_release(&w->selection.obj);
    aet_obj_free_array(w->frame, 13);
    if (w->close_region) touch_region_destroy(&w->close_region);
    w->close_region = nullptr;
}

void gsrw_draw(void* work) {
    GsrwWork* w = static_cast<GsrwWork*>(work);
    // The details window and its close button (slots 11, 12) go over the plates and the
    // list rows, which the window covers; the other frame slots lie under them.
    aet_obj_draw_array(w->frame, 11);
    for (auto& team : w->empty)
        for (auto& place : team)
            for (AetSlot& e : place)
                if (e.obj && (e.flags & AET_SLOT_DRAW)) aet_obj_draw(e.obj);
    // Drawn before the rows, so the marker lies under the plates.
    if (w->selection.obj && (w->selection.flags & AET_SLOT_DRAW)) aet_obj_draw(w->selection.obj);
    for (GsrwRow& r : w->rows) {
        if (r.state != 2) continue;
        for (AetSlot* s : {&r.plate, &r.chat, &r.friend_btn, &r.table_btn})
            if (s->obj && (s->flags & AET_SLOT_DRAW)) aet_obj_draw(s->obj);
    }
    for (auto& team : w->medals)
        for (AetSlot& m : team)
            if (m.obj && (m.flags & AET_SLOT_DRAW)) aet_obj_draw(m.obj);
    for (int id = 0; id < GSRW_ROWS; ++id)
        for (AetSlot* s : {&w->list_rows[id], &w->momentum_rows[id]})
            if (s->obj && (s->flags & AET_SLOT_DRAW)) aet_obj_draw(s->obj);
    aet_obj_draw_array(w->frame + 11, 2);
    gsrw_text(w);
}
