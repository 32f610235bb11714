// Radio windows and the centre announcement: set up when posted, shown for one run of
// their animation (the radio) or their countdown (the announcement), then played out.
#include "core/gamerule.h"
#include "hud/radio.h"

#include <algorithm>
#include <cstdio>

#include "core/gameflow.h"
#include "core/strtbl.h"
#include "hud/battle_hud.h"
#include "hud/feed.h"
#include "core/frame_clock.h"
#include "hud/msg_db.h"
#include "hud/overlay_env.h"
#include "objective/ctpt_query.h"
#include "player/player.h"
#include "render/spr_queue.h"
#include "ui2d/spr_text.h"

namespace {
// Plays two radio windows and one centre announcement held in the shared hud_feed_work(). A record
// waits in state 1, the next update builds its compositions and moves it to 2, and the end of its
// animation returns it to 0. Avatar, name and text are drawn by callbacks attached to nodes of
// those compositions; the radio ones receive the channel number and look the channel up again.
// Setup must run before the first update, as it provides the objects in the slots, and release
// gives them back.
enum { SIDE_FRIEND = 0, SIDE_ENEMY = 1, SIDE_ACE = 2 };

// Columns 0 to 3 are compositions, 4 to 6 are nodes inside the base, and 7 to 9 are the text nodes
// of plates 1 to 3. The order must match the indices used in radio_start. The ace row reuses the
// enemy node names.
const char* const kRows[3][10] = {
    {"b_base", "b_attack", "b_support", "b_occupation", "b_chara_DM", "b_serif_DM", "b_name_DM", "b_con_att_DM",
     "b_con_sup_DM", "b_con_occ_DM"},
    {"r_base", "r_attack", "r_support", "r_occupation", "r_chara_DM", "r_serif_DM", "r_name_DM", "r_con_att_DM",
     "r_con_sup_DM", "r_con_occ_DM"},
    {"ace_cutin", "r_ace_attack", "r_ace_support", "r_ace_occupation", "r_chara_DM", "r_serif_DM", "r_name_DM",
     "r_con_att_DM", "r_con_sup_DM", "r_con_occ_DM"},
};
// Channel 1 replaces only the four friend compositions; its node names still come from kRows.
const char* const kFriendRight[4] = {"b_base_r", "b_attack_r", "b_support_r", "b_occupation_r"};

// The icon matters only on the enemy side, where any value but -1 selects the ace style.
int channel_side(const RadioChannel& c) {
    if (!c.enemy_side) return SIDE_FRIEND;
    return c.icon != -1 ? SIDE_ACE : SIDE_ENEMY;
}
// The callback value is unsigned, so this one comparison also rejects a negative number that was
// cast.
const RadioChannel* channel(uintptr_t ch) { return ch < 2 ? &hud_feed_work().radio[ch] : nullptr; }

// Clearing the flags keeps the update loops from stepping a stopped slot.
void stop_slots(AetSlot* slots, int n) {
    for (int i = 0; i < n; ++i) {
        if (slots[i].obj) aet_obj_stop(&slots[i].obj);
        slots[i].flags = 0;
    }
}

void radio_start(RadioChannel& c, int ch) {
    hud_cue(c.enemy_side ? 65584 : 65585, 2);
    // A new message can arrive while the old one still plays. Stopping first keeps the old plate
    // from staying up if a setup below fails.
    stop_slots(c.slots, 5);
    const int side = channel_side(c);
    const uintptr_t user = uintptr_t(ch);
    AetObj** base = &c.slots[0].obj;
    if (aet_obj_setup_comp(kRadioLayout, 0, base, radio_row_name(ch, side, 0), 11.0f)) {
        // Bit 2 is what the update loop tests before stepping. A failed setup leaves the flags at
        // 0.
        c.slots[0].flags = 3;
        aet_node_set_callback(radio_row_name(ch, side, 4), base, radio_draw_avatar, user);
        aet_node_set_callback(radio_row_name(ch, side, 5), base, radio_draw_text, user);
        aet_node_set_callback(radio_row_name(ch, side, 6), base, radio_draw_name, user);
    }
    const int plate = radio_order_plate(c.key[1]);
    AetObj** order = &c.slots[4].obj;
    if (aet_obj_setup_comp(kRadioLayout, 0, order, radio_row_name(ch, side, plate), 11.0f)) {
        c.slots[4].flags = 3;
        // The text node sits six columns after its plate: order type 2 gives plate 3, so column 9,
        // "b_con_occ_DM" on the friend side.
        aet_node_set_callback(radio_row_name(ch, side, 6 + plate), order, radio_draw_order, user);
    }
}

void radio_update_channel(RadioChannel& c, int ch, int fe) {
    if (c.countdown > 0) c.countdown = std::max(0, c.countdown - fe);
    // The voice has its own count, apart from the window's state, so it can outlast the window or
    // end before it.
    if (c.voice_length > 0) {
        c.voice_length = std::max(0, c.voice_length - fe);
        if (c.voice_length == 0) c.voice = -1;
    }
    if (c.state == 1) {
        radio_start(c, ch);
        c.state = 2;
    } else if (c.state == 2) {
        AetObj* base = c.slots[0].obj;
        // The window ends with its animation, not with the countdown. An object that never got set
        // up also ends here on the next update, so a failed start cannot hold the channel.
        if (!base || !(base->flags & AET_OBJ_SETUP) || (base->flags & AET_OBJ_FINISHED)) {
            c.state = 0;
            c.active = 0;
            stop_slots(c.slots, 5);
        }
    }
    for (AetSlot& s : c.slots)
        if (s.obj && (s.flags & 2)) aet_obj_update(s.obj);
}

void announce_start(CentreAnnouncement& a) {
    const int side = announce_side(a.team);
    // The message records carry no expression class yet: every announcement looks normal.
    (void)side;
    a.expression = 0;
    for (int i = 0; i < 5; ++i) {
        AetSlot& s = a.slots[i];
        char buf[64];
        const char* comp = announce_comp(i, side, a.expression, a.flag == 1, buf, sizeof buf);
        a.slot_state[i] = 0;
        s.flags = 0;
        // Slot 4 has no composition without the flag; stopping it removes what an earlier
        // announcement may have left there.
        if (!comp) {
            if (s.obj) aet_obj_stop(&s.obj);
            continue;
        }
        // The stay part loops until announce_update sends the slot to "loop_end". If the setup
        // fails, flags and slot_state stay 0 and the slot is ignored.
        if (!aet_obj_setup_segment_loop(kAnnounceLayout, AET_OBJ_LOOP, &s.obj, comp, nullptr, "loop_st", "loop_st",
                                        "loop_end", 11.0f))
            continue;
        s.flags = 3;
        a.slot_state[i] = 1;
        if (i == 0) aet_node_set_callback("txt01_DM", &s.obj, announce_draw_text, 0);
    }
}

void announce_update(CentreAnnouncement& a, int fe) {
    if (a.countdown > 0) a.countdown = std::max(0, a.countdown - fe);
    if (a.state == 1) {
        announce_start(a);
        a.state = 2;
    } else if (a.state == 2 && a.countdown <= 0) {
        // Closing takes at least two updates: the first moves running slots from 1 to 2, later
        // ones look for a finished slot. The first slot to finish ends the whole announcement, and
        // if none ever started it ends at once.
        bool any = false, ended = false;
        for (int i = 0; i < 5; ++i) {
            AetSlot& s = a.slots[i];
            if (a.slot_state[i] == 1 && s.obj) {
                // The loop flag goes before the closing segment is set, so that the segment plays
                // once and can finish.
                s.obj->flags &= ~AET_OBJ_LOOP;
                aet_obj_set_segment(&s.obj, "loop_end", nullptr);
                a.slot_state[i] = 2;
            } else if (a.slot_state[i] == 2 && aet_obj_is_finished(&s.obj)) {
                ended = true;
            }
            if (a.slot_state[i] != 0) any = true;
        }
        if (ended || !any) {
            a.state = 0;
            a.active = 0;
            stop_slots(a.slots, 5);
            for (int32_t& st : a.slot_state) st = 0;
            // Messages 52..54 would tell the cut-scene companion the announcement is over; no
            // companion task listens for it yet.
        }
    }
    for (AetSlot& s : a.slots)
        if (s.obj && (s.flags & 2)) aet_obj_update(s.obj);
}

bool node_text(SprDraw* sprite, const char* text, float size, uint32_t colour) {
    if (!sprite || !text) return false;
    // Drawing works on a copy, so the node's own sprite keeps its values.
    SprDraw copy = *sprite;
    return spr_draw_text(-1, text, &copy, size, colour, 0, 0);
}
}  // namespace

const char* radio_row_name(int ch, int side, int which) {
    if (ch < 0 || ch > 1 || side < 0 || side > 2 || which < 0 || which > 9) return nullptr;
    if (ch == 1 && side == SIDE_FRIEND && which < 4) return kFriendRight[which];
    return kRows[side][which];
}

// Types 2 and 3 swap, because the name rows list support before occupation.
int radio_order_plate(int order_type) { return order_type == 2 ? 3 : order_type == 3 ? 2 : 1; }

// Play type 7 is neutral too, whatever the battle kind. Otherwise every team but 1 gives side 0,
// negative numbers included.
int announce_side(int team) {
    if (game_flow().play_type == 7 || battle_hud_work().rule.battle_kind == kBattleKindCoop || battle_hud_work().rule.battle_kind == kBattleKindSolo)
        return 2;
    return team == 1 ? 1 : 0;
}

// Only slots 1 and 2 write to buf, so their result lasts until the buffer is reused; the others
// return constant names. Slot 1, side 0, expression 1 gives "operator_alpha_op_glad".
const char* announce_comp(int slot, int side, int expression, bool flag, char* buf, int size) {
    static const char* const kBase[3] = {"base_n", "base_g", "base_m"};
    static const char* const kName[3] = {"operator_alpha", "operator_bravo", "operator_mag"};
    static const char* const kSuffix[3] = {"", "_glad", "_ang"};
    side = std::clamp(side, 0, 2);
    expression = std::clamp(expression, 0, 2);
    switch (slot) {
    case 0: return kBase[side];
    case 1: std::snprintf(buf, size_t(size), "%s_op%s", kName[side], kSuffix[expression]); return buf;
    case 2: std::snprintf(buf, size_t(size), "%s_talk%s", kName[side], kSuffix[expression]); return buf;
    case 3: return kName[side];
    case 4: return flag ? "base_w" : nullptr;
    default: return nullptr;
    }
}

void radio_display_setup(BattleHudWork*) {
    HudFeedWork& f = hud_feed_work();
    for (RadioChannel& c : f.radio) {
        // Dropping the state discards a message posted before setup, so the first update does not
        // start it.
        c.state = 0;
        c.active = 0;
        c.voice = -1;
        c.voice_length = 0;
        for (AetSlot& s : c.slots) {
            aet_obj_ensure(&s.obj);
            s.flags = 0;
        }
    }
    f.announcement.state = 0;
    f.announcement.active = 0;
    for (AetSlot& s : f.announcement.slots) {
        aet_obj_ensure(&s.obj);
        s.flags = 0;
    }
}

void radio_display_update(BattleHudWork*) {
    HudFeedWork& f = hud_feed_work();
    const int fe = frames_elapsed();
    for (int ch = 0; ch < 2; ++ch) radio_update_channel(f.radio[ch], ch, fe);
    announce_update(f.announcement, fe);
    // A separate count from each channel's voice_length; it runs down whether or not a window is
    // showing.
    if (f.voice_busy > 0) f.voice_busy = std::max(0, f.voice_busy - fe);
    // The balloon's own display counts with the balloons; here only its time runs out.
    if (f.balloon.active && (f.balloon.countdown -= fe) <= 0) f.balloon.active = 0;
}

void radio_display_release(BattleHudWork*) {
    HudFeedWork& f = hud_feed_work();
    for (RadioChannel& c : f.radio) {
        for (AetSlot& s : c.slots) {
            aet_obj_release(&s.obj);
            s.flags = 0;
        }
        c.state = 0;
        c.active = 0;
    }
    for (AetSlot& s : f.announcement.slots) {
        aet_obj_release(&s.obj);
        s.flags = 0;
    }
    // slot_state is left as it is, because announce_start resets each entry before using it.
    f.announcement.state = 0;
    f.announcement.active = 0;
}

void radio_display_draw(BattleHudWork*) {
    HudFeedWork& f = hud_feed_work();
    const float a = hud_overlay_opacity();
    // The radio windows go by active, the announcement by state; both are cleared together when
    // the display ends.
    for (RadioChannel& c : f.radio)
        if (c.active) aet_obj_draw_array_alpha(c.slots, 5, a);
    if (f.announcement.state != 0) aet_obj_draw_array_alpha(f.announcement.slots, 5, a);
}

bool radio_draw_avatar(SprDraw* sprite, uintptr_t ch) {
    const RadioChannel* c = channel(ch);
    if (!c || !sprite || c->speaker == -1) return false;
    int key = c->speaker;
    // Speakers 0 to 23 are looked up as pilots, while -10 and -63 to -32 use the channel's icon.
    // Any other number except -1 is itself the key: 30 is passed on unchanged, -40 becomes the
    // icon.
    if (c->speaker >= 0 && c->speaker < 24) key = hud_pilot_avatar_key(c->speaker);
    else if (c->speaker == -10 || (c->speaker >= -63 && c->speaker <= -32)) key = c->icon;
    SprDraw copy = *sprite;
    return hud_draw_avatar(&copy, key, 64.0f);
}

bool radio_draw_text(SprDraw* sprite, uintptr_t ch) {
    const RadioChannel* c = channel(ch);
    return c && node_text(sprite, c->text, 13.0f, 0xFF000000u);
}

bool radio_draw_name(SprDraw* sprite, uintptr_t ch) {
    const RadioChannel* c = channel(ch);
    // Aces are on the enemy side, so they share its name colour.
    return c && node_text(sprite, c->name, 13.0f, c->enemy_side ? 0xFFFF4646u : 0xFF00DEFFu);
}

bool radio_draw_order(SprDraw* sprite, uintptr_t ch) {
    const RadioChannel* c = channel(ch);
    if (!c || !sprite) return false;
    ChatNotice cn{};
    if (!msgdb_get_chat_notice(c->key[0], &cn)) return false;
    const char* raw = strtbl_get(cn.text_id);
    char text[256];
    char name[128] = "";
    // Only these two notices put a point's name before the text. For others name stays empty, and
    // a missing string also counts as empty, so the line may be blank but is never null.
    if (c->key[0] == 224 || c->key[0] == 225) {
        feed_clean_text(name, ctpt_get_point_name(c->argument), sizeof name);
    }
    std::snprintf(text, sizeof text, "%s%s", name, raw ? raw : "");
    SprDraw copy = *sprite;
    // The colour follows the same order types as the plates: 2 for occupation, 3 for support,
    // anything else for attack.
    copy.color2 = c->key[1] == 2 ? 0xFF73FF3Cu : c->key[1] == 3 ? 0xFF76FFFDu : 0x00FFD800u;
    return spr_draw_text(-1, text, &copy, 18.0f, 0xFF000000u, 0, 0);
}

bool announce_draw_text(SprDraw* sprite, uintptr_t) {
    return node_text(sprite, hud_feed_work().announcement.text, 12.0f, 0xFF000000u);
}
