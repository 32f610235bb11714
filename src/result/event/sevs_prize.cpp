// Screen 9, the event prize exchange: five tries of spending event points on an avatar
// part, a paint or three materials of one category. An avatar part or paint is drawn among
// the items not yet owned and may be drawn again a few times; the item shown is kept.
// The points paid and what they bought are stored together, so leaving between the pick and
// the decision loses neither.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "card/card_services.h"
#include "core/frametiming.h"
#include "core/gamesettings.h"
#include "customize/cstm_table.h"
#include "customize/item_work.h"
#include "model/avatar.h"
#include "platform/script.h"
#include "result/result_imports.h"
#include "result/event/sevs.h"
#include "result/event/sevs_frame.h"
#include "result/event/sevs_screen_steps.h"
#include "result/event/sevs_gauge.h"
#include "result/event/sevs_screens.h"
#include "score/material_lottery.h"
#include "result/results/rslt_frame.h"
#include "result/results/rslt_steps.h"
#include "score/score_box.h"
#include "screens/screens_env.h"
#include "sound/sound.h"
#include "ui2d/touch.h"

namespace {

using sevs::finished;
using sevs::frames;
using sevs::has;
using sevs::se;

// Runs the exchange as a numbered state machine in update(): 0 waits for the intro, 1 takes the
// choice, 2 and 3 play the button and count the points down to the draw, 4 and 5 confirm
// materials, 6 to 8 decide or redraw an item, 9 closes the window, and 10 to 12 leave. The state
// switch runs first and raises signals that last one update; steps() then turns them into
// animation steps, and the next switch waits on those. A payment stays in pending_cost, already
// taken off the balance, until store_paid() writes it.
constexpr uint32_t kLayout = 0x100005;
constexpr float kPrio = 7.0f;
// The two frame counts are 20 and 10 seconds at the 60 frames per second used for the displayed
// time.
constexpr int kKinds = 5, kCells = 6, kTries = 5, kPickFrames = 1200, kDecideFrames = 600;
constexpr int32_t kVoice = 0x44014B02;

struct KindRow {
    const char* button;
    const char* cost_node;
    const char* region;
    const char* sold_out;
};
// The row number is the kind used throughout: 0 avatar part, 1 paint, 2 to 4 materials. price(),
// the window names and the material class (selected - 2) all depend on this order, so rows cannot
// be moved alone. Materials have no sold-out composition because they can be drawn without limit.
const KindRow kKindRows[kKinds] = {
    {"btn_avatar", "ep_ava_DM", "t_01", "x_ava"}, {"btn_paint", "ep_paint_DM", "t_02", "x_paint"},
    {"btn_metal", "ep_metal_DM", "t_03", nullptr}, {"btn_ena", "ep_ena_DM", "t_04", nullptr},
    {"btn_rare", "ep_rare_DM", "t_05", nullptr},
};

using rsltui::region_enable;
constexpr auto pressed = rsltui::region_pressed;
void draw_slot(AetSlot& s) {
    if ((s.flags & AET_SLOT_DRAW) && s.obj && !s.obj->failed) aet_obj_draw(s.obj);
}
// Bit 2 of the flags gates the update, separately from the draw bit, so a slot needs both to
// animate on screen; the flags value 3 used below includes bit 2.
void step_slot(AetSlot& s) {
    if ((s.flags & 2) && s.obj) aet_obj_update(s.obj);
}
// Plays in and then loops between loop_st and loop_end. The matching exit elsewhere is a play-out
// from loop_end, so a composition started here needs both markers.
void intro_loop(AetSlot& s, const char* comp) {
    aet_obj_setup_segment_loop(kLayout, AET_OBJ_LOOP, &s.obj, comp, nullptr, "loop_st", "loop_st", "loop_end", kPrio);
    s.flags = 3;
}

// Splits the two flows: items show one cell, can be redrawn and are stored at the decision, while
// the other kinds show three cells and are stored at the draw.
bool is_item_kind(int kind) { return kind == 0 || kind == 1; }
uint32_t item_kind_mask(int kind) { return kind == 0 ? CSTM_KIND_AVATAR : CSTM_KIND_COLOUR; }

}  // namespace

// One kind's button with its grey filter and sold-out mark. available is the number of items still
// obtainable as of the last store, and left_after_draw is the number left in the working pool
// after the latest draw; the first gates the kind, the second gates a retry.
struct SevsPrizeButton {
    AetSlot button{}, filter{};
    TouchRegion* region = nullptr;
    int32_t cost = 0;
    uint8_t enabled = 0;
    int32_t available = 0;
    int32_t left_after_draw = 0;
    AetSlot sold_out{};
    int32_t step = 0;
};

// One drawn prize. step runs 0 idle, 1 waiting for its staggered turn, 2 shown, 3 playing out. The
// cell owns its avatar reference, which has to be released before the cell is reused.
struct SevsPrizeCell {
    AetSlot slot{};
    uint16_t item = 0;
    int32_t key = 0;  // the avatar key, or the paint icon index
    AvatarInst* avatar = nullptr;
    uint8_t type = 0;
    uint8_t shown = 0;
    char name[128] = {};
    int32_t sound_class = 0;
    int32_t step = 0;
};

// A confirm button. busy is raised once the button accepts touches and drops when its press
// animation ends, so the state machine waits for it to clear before moving on.
struct SevsActionButton {
    AetSlot main{}, overlay{};
    TouchRegion* region = nullptr;
    uint8_t busy = 0;
    int32_t step = 0;
};

class SEVSPrize : public SEVSBase {
public:
    int32_t timer = 0;
    AetSlot slots[6] = {};
    SevsPrizeButton buttons[kKinds];
    int32_t selected = -1;
    SevsCounter ep;
    int32_t tries = kTries;
    char tries_text[32] = {};
    uint8_t bank = 0;
    // The working pool for draws. pick() reloads it from the player's data, and the redraws of
    // that same pick go on using it.
    CustomItemWork items;
    int32_t draws_left = 0;
    SevsPrizeCell rows[2][kCells];
    // The two rows trade places on a retry: the rejected item plays out in one while the new one
    // appears in the other. Go through these pointers, since either may point at either row.
    SevsPrizeCell* previous = rows[0];
    SevsPrizeCell* current = rows[1];
    int32_t drawn = 0;
    SevsActionButton ok, decide, retry;  // OK for materials, decide and retry for items
    int32_t decision_frames = kDecideFrames;
    // Its playing flag is cleared at the start of every update and set again in state 3, so the
    // sound lasts exactly as long as the count.
    SevsCountSound count_sound;
    // Ours: a pick paid but not yet stored with what it bought.
    int32_t pending_cost = 0;
    uint8_t pending = 0;

    ~SEVSPrize() override { release(); }

    // Builds all the screen's objects and resets the run. work has to be set first, because
    // price() reads the event record through it and gives 0 without it.
    void begin(SevsWork* w) override {
        work = w;
        ep.value = ep.target = balance(w);
        // A starting value only; pick() replaces it with a speed fitted to the price before state
        // 3 counts.
        ep.step = -9;
        if (frame) frame->flags |= SEVS_F_START | SEVS_F_INACTIVE | SEVS_F_DIM;
        state = 0;
        selected = -1;
        tries = kTries;
        std::snprintf(tries_text, sizeof tries_text, "%d", tries);
        drawn = 0;
        decision_frames = kDecideFrames;
        draws_left = 0;
        count_sound = SevsCountSound{0x101DD, nullptr, 0};
        w->countdown = 60;
        timer = kPickFrames;
        pdata_copy_custom_block(items);
        bank = 0;
        if (AvatarInst* a = avatar_find(w->owner_key)) {
            // The bank narrows the avatar pool to parts for the player's avatar. Banks outside
            // 0..20 become 255, and the bank stays 0 when no avatar is found for the owner key.
            bank = a->bank >= 0 && a->bank <= 20 ? uint8_t(a->bank) : 255;
            avatar_release(&a);
        }
        aet_obj_setup_comp(kLayout, AET_OBJ_LOOP, &slots[0].obj, "gauge_base", kPrio);
        aet_obj_setup_comp(kLayout, AET_OBJ_LOOP, &slots[1].obj, "base", kPrio);
        slots[0].flags = slots[1].flags = 3;
        // The callback gets the address of ep.value, not a number, so state 3 changes the
        // displayed total just by changing the field.
        aet_node_set_callback("total_ep_iti_DM", &slots[1].obj, sevs_num_small, uintptr_t(&ep.value));
        intro_loop(slots[2], "time");
        intro_loop(slots[3], "info");
        // The node keeps pointing at this buffer, so pick() rewrites the text in place and need
        // not set the callback again.
        aet_node_set_callback("kaisu_DM", &slots[3].obj, aet_node_text_callback, uintptr_t(tries_text));
        for (int i : {4, 5}) {
            aet_obj_ensure(&slots[i].obj);
            slots[i].flags = 3;
        }
        // A separate copy for counting what is still obtainable, so the counts do not touch the
        // draw pool in items.
        CustomItemWork fresh;
        pdata_copy_custom_block(fresh);
        for (int k = 0; k < kKinds; ++k) {
            SevsPrizeButton& b = buttons[k];
            const KindRow& r = kKindRows[k];
            aet_obj_setup_segment_loop(kLayout, 0, &b.button.obj, r.button, nullptr, "loop_st", nullptr, nullptr, kPrio);
            b.button.flags = 3;
            // Prices are read once here; the displayed cost, the enable test and the payment all
            // use this stored value.
            b.cost = price(k);
            aet_node_set_callback(r.cost_node, &b.button.obj, sevs_num_plus_centred, uintptr_t(intptr_t(b.cost)));
            aet_obj_setup_comp(kLayout, 0, &b.filter.obj, "btn_filter", kPrio);
            b.filter.flags = 3;
            aet_obj_set_visible(&b.filter.obj, false);
            if (r.sold_out) {
                aet_obj_setup_segment_loop(kLayout, AET_OBJ_LOOP, &b.sold_out.obj, r.sold_out, nullptr, nullptr, nullptr,
                                           nullptr, kPrio);
                b.sold_out.flags = 3;
            }
            if (!b.region) touch_region_create(&b.region, kLayout, r.region);
            // Touches stay off until state 0 has waited out the intro countdown.
            region_enable(b.region, false);
            AetRegion g;
            float x = 0, y = 0;
            // Button and filter are placed at the centre of the touch region: left 100 and width
            // 51 give 125.5, cut to 125. If the layout has no such region, or it is of another
            // kind, they stay at 0, 0.
            if (aet_find_region(&g, kLayout, r.region) && g.kind == 0) {
                x = std::trunc(g.v[0] + g.v[2] / 2);
                y = std::trunc(g.v[1] + g.v[3] / 2);
            }
            aet_obj_set_pos(&b.button.obj, x, y, 0);
            aet_obj_set_pos(&b.filter.obj, x, y, 0);
            // Paint is counted with bank 0, as it does not depend on the avatar. Materials get a
            // constant 1, so for them the availability test always passes.
            b.available = is_item_kind(k) ? cstm_pool_count_a(&fresh, item_kind_mask(k), k == 0 ? bank : 0) : 1;
            b.left_after_draw = 0;
            b.step = 0;
        }
        for (auto& row : rows)
            for (SevsPrizeCell& c : row) aet_obj_ensure(&c.slot.obj), c.slot.flags = 3;
        // Both rows are emptied, so it does not matter which way round an earlier retry left the
        // two pointers.
        sevs_prize_row_reset(0);
        sevs_prize_row_reset(1);
        for (SevsActionButton* a : {&ok, &decide, &retry}) {
            const char* comp = a == &ok ? "btn_ok" : a == &decide ? "btn_dete" : "btn_re";
            const char* region = a == &ok ? "t_06" : a == &decide ? "t_dete" : "t_re";
            aet_obj_setup_comp(kLayout, 0, &a->main.obj, comp, kPrio);
            a->main.flags = 3;
            aet_obj_set_visible(&a->main.obj, false);
            if (!a->region) touch_region_create(&a->region, kLayout, region);
            region_enable(a->region, false);
            a->busy = 0;
            a->step = 0;
        }
        // Only retry has an overlay: the dark version laid over it when no further draw is
        // possible.
        aet_obj_setup_comp(kLayout, 0, &retry.overlay.obj, "btn_re_black", kPrio);
        retry.overlay.flags = 3;
        aet_obj_set_visible(&retry.overlay.obj, false);
        const ResultImports& l = result_imports();
        l.voice_play(kVoice);
        // A negative voice length is treated as 0, so the talk time cannot go below zero.
        w->talk_time = float(std::max(0, l.voice_length(kVoice)));
    }

    // Advances the state machine by one update, then the animations and the count sound. Returns
    // true in the update that leaves state 11, when the frame has finished closing or there is no
    // frame.
    bool update(SevsWork* w) override {
        work = w;
        bool done = false;
        count_sound.playing = 0;
        // The choice timer runs in state 1 alone; the animations, the draw and the decision do not
        // use up the player's time to choose.
        if (state == 1 && timer > 0) timer -= frames();
        // A press on the frame overrides whatever state is running and goes straight to the
        // closing wait.
        if (frame && (frame->flags & SEVS_F_PRESSED)) state = 11;
        for (int k = 0; k < kKinds; ++k) {
            SevsPrizeButton& b = buttons[k];
            // A price of 0 or below (free, or paying points out) disables its kind.
            b.enabled = tries > 0 && b.available > 0 && b.cost > 0 && uint32_t(balance(w)) >= uint32_t(b.cost);
        }
        // Signals live for one update: the switch below raises them and steps() reads them at the
        // end of the same call. One left set would start its animation again.
        signal_pick = signal_picked = signal_redraw = signal_leave = false;
        switch (state) {
        case 0:
            if (w->countdown <= 0) {
                if (frame) frame->flags &= ~(SEVS_F_INACTIVE | SEVS_F_DIM);
                // All five regions are switched on, affordable or not; pick() tests enabled itself
                // and passes over the kinds that are not.
                for (SevsPrizeButton& b : buttons) region_enable(b.region, true);
                state = 1;
                plat_script_state_entered(sevs_script_wait(SEVS_SCREENS));
            }
            break;
        case 1: pick(w); break;
        case 2:
            // The play-out was started by button_steps() in the update that took the pick. This
            // test comes before button_steps() rewinds the button in the same update, so the end
            // is seen here first.
            if (finished(buttons[std::max(0, selected)].button)) state = 3;
            break;
        case 3:
            count_sound.playing = 1;
            // ep.step is negative, so the total runs down. The last step may overshoot, and the
            // value is then set to the target exactly.
            ep.value += ep.step;
            if (ep.value <= ep.target) {
                ep.value = ep.target;
                if (frame) frame->flags |= SEVS_F_ACCEPTED;
                // The draw waits for the count to end. For materials it also stores the payment
                // and the prizes, so nothing is left pending in state 4.
                buttons[selected].left_after_draw = sevs_prize_draw(w);
                log_drawn();
                plat_script_state_entered(sevs_script_wait(SEVS_SCREENS + 1));
                // The countdown is both the time limit for the decision and the clock that
                // row_steps() uses to stagger the cells, so it has to be set before steps() runs.
                w->countdown = decision_frames;
                signal_picked = true;
                state = is_item_kind(selected) ? 6 : 4;
            }
            break;
        case 4:
            // ok_confirm stays set until state 9 clears it, because confirm_button() acts on it
            // only once the button has reached its waiting step.
            if (pressed(ok.region) || w->countdown <= 0) ok_confirm = true;
            if (ok_confirm) state = 5;
            break;
        case 5:
            // Waits for the button's press animation and, with several materials, until the last
            // cell has been revealed. With three drawn, that is cell index 2.
            if (!ok.busy && (drawn < 2 || current[drawn - 1].step >= 2)) {
                signal_leave = true;
                state = 9;
            }
            break;
        case 6: {
            // Timing out counts as deciding, and deciding is tested before retry, so if both
            // happen in one update the shown item is kept.
            decide_confirm = pressed(decide.region) || w->countdown <= 0;
            retry_accepted = false;
            if (decide_confirm) {
                draws_left = 0;
                commit_item();
                CustomItemWork now;
                // Counted again from the stored data after the grant, so the kind is marked sold
                // out as soon as its last item has been taken.
                pdata_copy_custom_block(now);
                buttons[selected].available = cstm_pool_count_a(&now, item_kind_mask(selected), selected == 0 ? bank : 0);
                state = 8;
            } else if (pressed(retry.region)) {
                // Both limits apply: redraws left for this pick and candidates left in the pool.
                // When either is used up, the touch plays a sound and changes nothing.
                if (draws_left < 1 || buttons[selected].left_after_draw < 1) {
                    se(0x100BF);
                } else {
                    --draws_left;
                    retry_accepted = true;
                    state = 7;
                }
            }
            break;
        }
        case 7:
            // Waits for the retry button's press animation. The swap then sends the shown item to
            // the previous row, and the reset clears the row the new draw will fill, releasing its
            // old avatar.
            if (!retry.busy) {
                std::swap(previous, current);
                sevs_prize_row_reset(1);
                buttons[selected].left_after_draw = sevs_prize_draw(w);
                // Both signals are raised: picked brings in the new cell, and redraw plays out the
                // old one and keeps the already open window from being opened again.
                signal_picked = signal_redraw = true;
                // Each redraw gives the full decision time again.
                w->countdown = decision_frames;
                state = 6;
            }
            break;
        case 8:
            if (!decide.busy) {
                signal_leave = true;
                state = 9;
            }
            break;
        case 9:
            // slots[4] is the window, whose play-out began with signal_leave. The test comes
            // before window_steps() stops the object in this same update.
            if (finished(slots[4])) {
                for (SevsPrizeButton& b : buttons) region_enable(b.region, true);
                sevs_prize_row_reset(1);
                if (frame) frame->flags &= ~(SEVS_F_INACTIVE | SEVS_F_DIM | SEVS_F_ACCEPTED);
                // Cleared only after the window has gone, because the window, message and button
                // steps still look up the kind while closing.
                selected = -1;
                ok_confirm = decide_confirm = false;
                // With tries left the choice opens again; otherwise a short pause of 30 leads to
                // the end of the screen.
                if (tries <= 0) {
                    w->countdown = 30;
                    state = 10;
                } else {
                    state = 1;
                    plat_script_state_entered(sevs_script_wait(SEVS_SCREENS));
                }
            }
            break;
        case 10:
            if (w->countdown <= 0) {
                if (frame) frame->flags |= SEVS_F_END;
                state = 11;
            }
            break;
        case 11:
            if (!frame || (frame->flags & SEVS_F_DONE)) {
                if (frame) frame->flags |= SEVS_F_ACCEPTED;
                for (SevsPrizeButton& b : buttons) region_enable(b.region, false);
                state = 12;
                done = true;
            }
            break;
        }
        // Has to follow the switch, since it reads the signals raised there and the countdown set
        // there.
        steps(w);
        sevs_count_sound_step(&count_sound);
        return done;
    }

    void draw(SevsWork*) override {
        for (int i = 0; i < 4; ++i) draw_slot(slots[i]);
        for (SevsPrizeButton& b : buttons) {
            draw_slot(b.button);
            draw_slot(b.filter);
            draw_slot(b.sold_out);
        }
    }
    // Drawn after the main layer so that the result window covers the kind buttons. Within it the
    // order is window, message, action buttons and then the cells, which end up on top.
    void draw_late(SevsWork*) override {
        draw_slot(slots[4]);
        draw_slot(slots[5]);
        for (SevsActionButton* a : {&ok, &decide, &retry}) {
            draw_slot(a->main);
            draw_slot(a->overlay);
        }
        for (auto& row : rows)
            for (SevsPrizeCell& c : row) draw_slot(c.slot);
    }
    void end(SevsWork* w) override {
        work = w;
        // Leaving with a drawn item still on show keeps it, as the decision's timeout would;
        // leaving before the draw stores nothing, so nothing was paid.
        if (pending && state >= 6 && selected >= 0 && is_item_kind(selected)) commit_item();
        release();
    }

    // Fills the current row for the selected kind; the candidates left (items) or 0.
    int sevs_prize_draw(SevsWork*) {
        // Without a selected kind there is nothing to draw, and the indexing by kind below is not
        // reached.
        if (selected < 0) return 0;
        drawn = std::clamp(is_item_kind(selected) ? 1 : 3, 1, kCells);
        int left = 0;
        for (int i = 0; i < drawn; ++i) {
            SevsPrizeCell& c = current[i];
            if (selected == 0) {
                // Draws from items, the same pool that is counted afterwards, so left describes
                // the pool as this draw leaves it.
                c.item = cstm_pool_draw(0x40000, &items, CSTM_KIND_AVATAR, bank, 0);
                if (sevs_prize_avatar_item_set(&c)) {
                    const char* comp = c.type == 3 ? "frame_body" : c.type == 4 ? "frame_decor" : "frame_head";
                    aet_obj_setup_segment_loop(kLayout, 0, &c.slot.obj, comp, nullptr, "loop_st", "loop_st", "loop_end", kPrio);
                    // Two values are packed into one callback argument, the avatar key in the low
                    // 16 bits and the part type above them: key 5 with type 3 gives 0x30005.
                    aet_node_set_callback("char_icon_DM", &c.slot.obj, sevs_avatar_node,
                                          uintptr_t(uint32_t(c.key) & 0xFFFF) | uintptr_t(c.type) << 16);
                    aet_node_set_callback("char_name_DM", &c.slot.obj, rslt_cb_text, uintptr_t(c.name));
                    c.shown = 1;
                }
                left = cstm_pool_count_a(&items, CSTM_KIND_AVATAR, bank);
            } else if (selected == 1) {
                c.item = cstm_pool_draw(0x40000, &items, CSTM_KIND_COLOUR, 0, 0);
                const CustomItem* it = c.item ? cstm_get_item(c.item) : nullptr;
                if (it && (it->kind_word & CSTM_KIND_COLOUR)) {
                    c.key = int32_t(it->kind_value);
                    std::snprintf(c.name, sizeof c.name, "%s", cstm_item_display_name(it->id));
                    aet_obj_setup_segment_loop(kLayout, 0, &c.slot.obj, "frame_paint", nullptr, "loop_st", "loop_st",
                                               "loop_end", kPrio);
                    aet_node_set_callback("paint_icon_DM", &c.slot.obj, sevs_sprite_node_glow, uintptr_t(-1));
                    aet_node_set_callback("paint_name_DM", &c.slot.obj, rslt_cb_text, uintptr_t(c.name));
                    c.shown = 1;
                }
                left = cstm_pool_count_a(&items, CSTM_KIND_COLOUR, 0);
            } else {
                // Kinds 2, 3 and 4 map to material classes 0, 1 and 2.
                int id = material_pick_by_class(selected - 2);
                const uint16_t u = uint16_t(id);
                // Forces the id into 1..34 after cutting it to 16 bits: 0 becomes 1, and -1
                // becomes 65535 and so 34. The id is later used as a counter number in
                // store_paid().
                id = u == 0 ? 1 : u > 34 ? 34 : u;
                c.item = uint16_t(id);
                const MaterialDesc* d = material_descriptor(id);
                std::snprintf(c.name, sizeof c.name, "%s", d && d->name ? d->name : "");
                // Tiers from 1 up become sound index 0 up, held within 0..6: tier 3 gives 2, and a
                // missing descriptor gives 0.
                c.sound_class = std::clamp(d ? int(d->tier) - 1 : 0, 0, 6);
                aet_obj_setup_segment_loop(kLayout, 0, &c.slot.obj, "frame_sozai", nullptr, "loop_st", "loop_st", "loop_end",
                                           kPrio);
                aet_node_set_callback("sozai_icon_DM", &c.slot.obj, sevs_sprite_node_glow, uintptr_t(d ? uint32_t(d->icon) : ~0u));
                aet_node_set_callback("sozai_name_DM", &c.slot.obj, rslt_cb_text, uintptr_t(c.name));
                c.shown = 1;
                // Spreads the cells evenly around the centre over a width of 652. For three cells
                // the spacing is about 217.3, which gives x = -216, 0 and 217 after adding 0.5 and
                // cutting the fraction.
                const float x = std::trunc((float(i) - float(drawn - 1) * 0.5f) * (652.0f / float(drawn)) + 0.5f);
                aet_obj_set_pos(&c.slot.obj, x, 0, 0);
            }
            // The cell is held on its first frame until row_steps() resumes it at its staggered
            // turn.
            if (c.slot.obj) aet_obj_pause(&c.slot.obj);
            c.step = 0;
        }
        // Materials are added at once: the points paid go into the same store.
        if (!is_item_kind(selected)) store_paid();
        return is_item_kind(selected) ? left : 0;
    }

    // Row 0 is the previous row, row 1 the current one.
    void sevs_prize_row_reset(int row) {
        SevsPrizeCell* cells = row == 0 ? previous : current;
        for (int i = 0; i < kCells; ++i) {
            SevsPrizeCell& c = cells[i];
            aet_obj_stop(&c.slot.obj);
            c.step = 0;
            c.item = 0;
            c.key = 0;
            c.sound_class = 0;
            c.shown = 0;
            if (c.avatar) avatar_release(&c.avatar);
            c.avatar = nullptr;
            c.name[0] = 0;
        }
    }

    // The avatar preview of the cell's avatar-part item; true when it can be shown.
    bool sevs_prize_avatar_item_set(SevsPrizeCell* c) {
        const CustomItem* it = c->item >= 1 && c->item <= 18526 ? cstm_get_item(c->item) : nullptr;
        const AvatarPart* part = it && (it->kind_word & CSTM_KIND_AVATAR) ? avatar_part_get(int(it->kind_value)) : nullptr;
        if (!part || part->kind == 0) {
            c->name[0] = 0;
            c->type = 6;
            return false;
        }
        // Looks for the first of keys 0..32 with no avatar on it. A successful avatar_find() gives
        // a reference that has to be released again. On a retry the rejected item's avatar still
        // holds its key while it plays out, so the new preview gets another one.
        int key = -1;
        for (int k = 0; k <= 32 && key < 0; ++k) {
            AvatarInst* a = avatar_find(k);
            if (!a) key = k;
            else avatar_release(&a);
        }
        if (key < 0 || !avatar_create_from_parts(&c->avatar, key, c->item, false, true)) {
            c->name[0] = 0;
            c->type = 6;
            return false;
        }
        c->key = key;
        std::snprintf(c->name, sizeof c->name, "%s", cstm_item_display_name(it->id));
        c->type = part->kind;
        return true;
    }

private:
    SevsWork* work = nullptr;
    bool signal_pick = false, signal_picked = false, signal_redraw = false, signal_leave = false;
    bool ok_confirm = false, decide_confirm = false, retry_accepted = false;

    static int32_t score(const SevsWork* w) { return int32_t(bytes::get_u32le(w->stats.b + pdstats::EVENT_POINT)); }
    // The balance with a pick paid but not yet stored taken off.
    int32_t balance(const SevsWork* w) const { return score(w) - (pending ? pending_cost : 0); }
    int32_t price(int kind) const {
        if (!work) return 0;
        // The record's price order differs from the kind order: field 0 is the shared material
        // price, 1 the avatar part, 2 the paint. Values are signed 16-bit, so 0xFFFF reads as -1
        // and disables the kind.
        const int field = kind >= 2 ? 0 : kind == 0 ? 1 : 2;
        return int16_t(bytes::get_u16le(work->event_record + sevsrec::PRICES + 2 * size_t(field)));
    }

    // Takes the first enabled kind that was pressed, so two touches in one update still make one
    // pick. If none was pressed and the timer has run out, it starts the exit.
    void pick(SevsWork* w) {
        for (int k = 0; k < kKinds; ++k) {
            SevsPrizeButton& b = buttons[k];
            if (!b.enabled || !pressed(b.region)) continue;
            selected = k;
            // Cost and flag are set before the target is computed, because balance() subtracts
            // them; in the other order the total would not count down.
            pending_cost = b.cost;
            pending = 1;
            ep.target = balance(w);
            // Scales the speed so the count takes a similar time at any larger price: 120 goes
            // down by 3 in 40 updates, and 500 by 12 in 42. Below 120 it goes down by 1, since the
            // integer division would give a step of 0.
            ep.step = b.cost < 120 ? -1 : -3 * (b.cost / 120);
            const GameSettingsBlock& gs = game_settings_block();
            draws_left = k == 0 ? gs.prize_part_draws : k == 1 ? gs.prize_paint_draws : 0;
            // Taken afresh at each pick, so items granted by an earlier try count as owned in this
            // draw.
            pdata_copy_custom_block(items);
            --tries;
            std::snprintf(tries_text, sizeof tries_text, "%d", tries);
            // Every kind is locked, not just the chosen one, until state 9 opens them again.
            for (SevsPrizeButton& o : buttons) region_enable(o.region, false);
            if (frame) frame->flags |= SEVS_F_INACTIVE | SEVS_F_DIM;
            timer = kPickFrames;
            se(0x101A0);
            signal_pick = true;
            state = 2;
            return;
        }
        if (timer <= 0) {
            w->countdown = 30;
            state = 10;
        }
    }

    void log_drawn() const {
        char items_text[96] = {};
        size_t n = 0;
        // Eight bytes are kept free because one entry takes at most a space, five digits and the
        // terminator.
        for (int i = 0; i < drawn && n + 8 < sizeof items_text; ++i)
            n += size_t(std::snprintf(items_text + n, sizeof items_text - n, "%s%u", i ? " " : "", unsigned(current[i].item)));
        log_print(LOG_SEV_NOTICE, "sevs: prize exchange: kind %d for %d EP drew item %s; %d tries left\n", int(selected),
                  int(buttons[selected].cost), items_text, int(tries));
    }

    // The paid points into the player's stats block, with the materials a material pick drew.
    void store_paid() {
        if (!pending) return;
        // Works on a fresh copy of the stats, and stores the lower total and the materials with a
        // single write, so one cannot be saved without the other.
        PlayerStats st;
        pdata_get_stats(st);
        const int32_t now = int32_t(bytes::get_u32le(st.b + pdstats::EVENT_POINT));
        bytes::put_u32le(st.b + pdstats::EVENT_POINT, uint32_t(now - pending_cost));
        if (selected >= 2)
            for (int i = 0; i < drawn; ++i)
                if (current[i].item) pdata_add_counter(current[i].item, 1, st);
        pdata_set_stats(st);
        // The screen's own stats have to be refreshed before pending is cleared, or balance()
        // would jump back to the unpaid total.
        if (work) work->stats = st;
        pending = 0;
        pending_cost = 0;
    }
    // The item on show into the player's item block, and the points paid with it.
    void commit_item() {
        if (!pending) return;
        // Item kinds draw a single cell, so the item is always in cell 0 of the current row.
        const uint16_t item = current[0].item;
        if (item) {
            CustomItemWork now;
            pdata_copy_custom_block(now);
            cstm_item_work_grant(item, &now);
            cstm_item_work_recent_update(&now, item, true);
            cstm_item_work_save(&now);
            pdata_set_items(now);
        }
        store_paid();
    }

    void steps(SevsWork* w) {
        // This callback takes the number itself, so it is set again on every update. 1200 frames
        // show as 20, 1199 as 19, and a timer below zero as 0.
        aet_node_set_callback("time_DM", &slots[2].obj, sevs_text_2d, uintptr_t(std::max(0, timer) / 60));
        window_steps();
        button_steps();
        row_steps(w);
        action_steps();
        for (AetSlot& s : slots) step_slot(s);
    }
    // Drives the result window and the message beneath it, using r0 as the step: 0 closed, 1 open,
    // 2 playing out.
    void window_steps() {
        AetSlot& win = slots[4];
        static const char* const kWin[kKinds] = {"win_char", "win_paint", "win_soz_metal", "win_soz_ena", "win_soz_rare"};
        switch (int(win.r0)) {
        case 0:
            // A redraw raises signal_picked as well, so it is excluded here to leave the open
            // window alone.
            if (signal_picked && selected >= 0 && !signal_redraw) {
                se(0x100D4);
                intro_loop(win, kWin[selected]);
                win.r0 = 1;
            }
            break;
        case 1:
            if (signal_leave) {
                aet_obj_play_out(&win.obj, "loop_end", nullptr);
                win.r0 = 2;
            }
            break;
        case 2:
            if (finished(win)) {
                aet_obj_stop(&win.obj);
                win.r0 = 0;
            }
            break;
        }
        AetSlot& mes = slots[5];
        if (selected >= 0 && is_item_kind(selected) && (signal_picked || signal_redraw)) {
            // Running out of redraws comes before running out of candidates: no draws left gives
            // mes2, two draws but an empty pool gives mes3, and otherwise mes1. It is chosen again
            // after each redraw.
            const char* m = draws_left < 1 ? "mes2" : buttons[selected].left_after_draw < 1 ? "mes3" : "mes1";
            intro_loop(mes, m);
            mes.r0 = 1;
        } else if (int(mes.r0) == 1 && signal_leave) {
            aet_obj_play_out(&mes.obj, "loop_end", nullptr);
            mes.r0 = 2;
        } else if (int(mes.r0) == 2 && finished(mes)) {
            aet_obj_stop(&mes.obj);
            mes.r0 = 0;
        }
    }
    void button_steps() {
        for (int k = 0; k < kKinds; ++k) {
            SevsPrizeButton& b = buttons[k];
            if (signal_pick && k == selected) {
                aet_obj_play_out(&b.button.obj, "loop_st", nullptr);
                b.step = 1;
            } else if (b.step == 1 && finished(b.button)) {
                // Once the press has played out, the button runs its opening part again, ready for
                // the next try.
                aet_obj_play_out(&b.button.obj, nullptr, "loop_st");
                b.step = 0;
            }
            // The filter greys out a kind for any reason that disables it, be it tries, points,
            // stock or price, while the sold-out mark depends on stock alone.
            aet_obj_set_visible(&b.filter.obj, !b.enabled);
            aet_obj_set_visible(&b.sold_out.obj, b.available <= 0);
            step_slot(b.button);
            step_slot(b.filter);
            step_slot(b.sold_out);
        }
    }
    void row_steps(SevsWork* w) {
        static const int32_t kMaterialSounds[7] = {0x10057, 0x10055, 0x1005C, 0x10059, 0x1005A, 0x1028D, 0x10692};
        for (int i = 0; i < kCells; ++i) {
            SevsPrizeCell& p = previous[i];
            // On a redraw, the swap has already moved the rejected item into this row, so it
            // leaves here while the current row brings in the new one.
            if (p.step <= 2 && signal_redraw && p.shown) {
                aet_obj_play_out(&p.slot.obj, "loop_end", nullptr);
                p.step = 3;
            } else if (p.step == 3 && finished(p.slot)) {
                p.step = 0;
            }
            SevsPrizeCell& c = current[i];
            if (c.step == 0 && signal_picked && c.shown) {
                aet_obj_play_loop(&c.slot.obj, nullptr, "loop_st", "loop_st", "loop_end");
                c.step = 1;
            }
            // Reveals the cells five frames apart: with 600 decision frames, cell 0 starts at
            // once, cell 1 at 595 and cell 2 at 590. The sound plays together with its cell.
            if (c.step == 1 && w->countdown <= decision_frames - 5 * i) {
                se(selected >= 0 && is_item_kind(selected) ? 0x101DC : kMaterialSounds[std::clamp(c.sound_class, 0, 6)]);
                aet_obj_resume(&c.slot.obj);
                c.step = 2;
            } else if (c.step == 2 && signal_leave) {
                aet_obj_play_out(&c.slot.obj, "loop_end", nullptr);
                c.step = 3;
            } else if (c.step == 3 && finished(c.slot)) {
                c.step = 0;
            }
        }
        for (auto& row : rows)
            for (SevsPrizeCell& c : row) step_slot(c.slot);
    }
    // The OK / decide buttons: shown with the draw, busy while waiting for their touch.
    void confirm_button(SevsActionButton& a, bool sort, bool confirm) {
        switch (a.step) {
        case 0:
            if (sort && signal_picked) {
                aet_obj_play_out(&a.main.obj, nullptr, "loop_st");
                aet_obj_set_visible(&a.main.obj, true);
                a.step = 1;
            }
            break;
        case 1:
            if (finished(a.main)) {
                // Touch is accepted only after the button has come in, and busy is raised at the
                // same moment so that the state machine can wait for the press to finish.
                a.busy = 1;
                region_enable(a.region, true);
                aet_obj_play_loop(&a.main.obj, "loop_st", "loop_end", "loop_st", "loop_end");
                a.step = 2;
            }
            break;
        case 2:
            if (confirm) {
                se(0x100CE);
                aet_obj_play_out(&a.main.obj, "loop_end", "point");
                region_enable(a.region, false);
                a.step = 3;
            }
            break;
        case 3:
            if (finished(a.main)) {
                // busy drops before the button has fully left, so the window can start closing
                // while the button is still playing out.
                a.busy = 0;
                aet_obj_play_out(&a.main.obj, "point", nullptr);
                a.step = 4;
            }
            break;
        case 4:
            if (finished(a.main)) {
                aet_obj_set_visible(&a.main.obj, false);
                a.step = 0;
            }
            break;
        }
        step_slot(a.main);
    }
    void action_steps() {
        const bool items_pick = selected >= 0 && is_item_kind(selected);
        confirm_button(ok, selected >= 2, ok_confirm);
        // The state test holds the press animation back until state 8, when the item has been
        // stored. During redraws the button stays in its waiting step.
        confirm_button(decide, items_pick, decide_confirm && state >= 8);
        const bool grey = draws_left < 1 || (selected >= 0 && buttons[selected].left_after_draw < 1);
        // Once decide starts to leave, retry leaves too, from whatever step it is in. The test for
        // steps below 4 keeps an exit already under way from starting over.
        if (decide.step == 4 && retry.step < 4) {
            region_enable(retry.region, false);
            retry.step = 4;
        }
        switch (retry.step) {
        case 0:
            if (items_pick && signal_picked) {
                for (AetSlot* s : {&retry.main, &retry.overlay})
                    aet_obj_play_out(&s->obj, nullptr, "loop_st");
                aet_obj_set_visible(&retry.main.obj, true);
                aet_obj_set_visible(&retry.overlay.obj, grey);
                retry.step = 1;
            }
            break;
        case 1:
            if (finished(retry.main)) {
                retry.busy = 1;
                // Judged again each time the button comes back, as the redraw just made may have
                // used up the last draw or the last candidate.
                aet_obj_set_visible(&retry.overlay.obj, grey);
                region_enable(retry.region, true);
                for (AetSlot* s : {&retry.main, &retry.overlay})
                    aet_obj_play_loop(&s->obj, "loop_st", "loop_end", "loop_st", "loop_end");
                retry.step = 2;
            }
            break;
        case 2:
            if (retry_accepted) {
                se(0x100CE);
                for (AetSlot* s : {&retry.main, &retry.overlay})
                    aet_obj_play_out(&s->obj, "loop_end", "point");
                region_enable(retry.region, false);
                retry.step = 3;
            }
            break;
        case 3:
            if (finished(retry.main)) {
                retry.busy = 0;
                // Returns to step 1 instead of 0 because the button stays on screen: it becomes
                // touchable again with the new item.
                retry.step = 1;
            }
            break;
        case 4:
            aet_obj_play_out(&retry.main.obj, "point", nullptr);
            aet_obj_play_out(&retry.overlay.obj, "loop_end", nullptr);
            retry.busy = 0;
            retry.step = 5;
            break;
        case 5:
            if (finished(retry.main)) {
                aet_obj_set_visible(&retry.main.obj, false);
                aet_obj_set_visible(&retry.overlay.obj, false);
                retry.step = 0;
            }
            break;
        }
        step_slot(retry.main);
        step_slot(retry.overlay);
    }

    // Called from both end() and the destructor, so region and avatar pointers are set to null
    // once freed and a second call passes over them.
    void release() {
        sevs_count_sound_release(&count_sound);
        aet_obj_free_array(slots, 6);
        for (SevsPrizeButton& b : buttons) {
            for (AetSlot* s : {&b.button, &b.filter, &b.sold_out}) aet_obj_release(&s->obj);
            if (b.region) touch_region_destroy(&b.region);
            b.region = nullptr;
        }
        for (auto& row : rows)
            for (SevsPrizeCell& c : row) {
                aet_obj_release(&c.slot.obj);
                if (c.avatar) avatar_release(&c.avatar);
                c.avatar = nullptr;
            }
        for (SevsActionButton* a : {&ok, &decide, &retry}) {
            aet_obj_release(&a->main.obj);
            aet_obj_release(&a->overlay.obj);
            if (a->region) touch_region_destroy(&a->region);
            a->region = nullptr;
        }
    }
};

SEVSBase* sevs_make_prize() { return new SEVSPrize; }
