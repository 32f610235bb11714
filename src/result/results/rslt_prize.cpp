// Results mode 2, the battle prize page.
#include "hud/wipe.h"
#include "result/results/rslt_prize.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "base/log.h"
#include "base/rand.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "core/genparam.h"
#include "customize/cstm_table.h"
#include "player/player.h"
#include "player/player_work.h"
#include "score/material_lottery.h"
#include "result/results/rslt_frame.h"
#include "result/results/rslt_task.h"
#include "result/results/rslt_steps.h"
#include "score/score_box.h"
#include "screens/screens_env.h"
#include "sound/stream.h"
#include "sound/sound.h"
#include "render/spr_queue.h"
#include "ui2d/spr_text.h"
#include "ui2d/touch.h"

namespace {

using rsltprize::obj_done;
using rsltprize::play;
using rsltprize::region_centre;
using rsltprize::stock_of;

constexpr uint32_t kHelpLayout = 0x2003D;
// Ours: the cells sit just above the screen layers (7.0) so the base never covers them.
constexpr float kCellDepth = 7.5f;
// The row is the material's category and the number runs from 1 to 8, which gives the 32 places of
// the stock list.
const char* const kStockRegions[4] = {"t_iron_%02d", "t_ene_%02d", "t_rare_%02d", "t_lsi_%02d"};
const rsltprize::CellSprites kCellSprites = {0xC0163, 0xC013B, {0xC01B8, 0xC01B9, 0xC01BA, 0xC01BC}};
constexpr int32_t kVoiceIntro = 0x44015799;
// Played by voice_step() in two chains that share their last entry: entries 0, 1, 3 when the scan
// bonus applies to this battle, and entries 2, 3 when a new one is granted.
const int32_t kVoiceSeq[4] = {0x440156AD, 0x440156AC, 0x440156AB, 0x440156AE};

using rsltui::region_enable;
using rsltui::elapsed;
bool bit(uint32_t v, uint32_t m) { return (v & m) != 0; }


// Materials are numbered 1 to 34. Any other number, or one without a descriptor, counts as grade
// 1, so the result is always between 1 and 7 and can pick a sprite or cue directly.
int grade_of(int material) {
    const MaterialDesc* d = material >= 1 && material <= 34 ? material_descriptor(material) : nullptr;
    return d ? std::clamp(int(d->tier), 1, 7) : 1;
}
int category_of(int material) {
    const MaterialDesc* d = material >= 1 && material <= 34 ? material_descriptor(material) : nullptr;
    return d ? int(d->family) : 0;
}


// The packed counter value of "nokori": style in the low 16 bits, the count above.
uintptr_t packed(int count, int style) { return uintptr_t(uint32_t(std::max(count, 0)) << 16 | uint32_t(style)); }

bool cb_counter(SprDraw* s, uintptr_t v) {
    const int count = int(v >> 16), style = int(v & 0xFFFF);
    const uint32_t base = style ? 0xC0196u : 0xC01A0u;
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%d", count);
    // Each digit is a sprite of its own, found by adding the digit to the first sprite of the
    // style, and stands 10 units to the right of the one before.
    for (int i = 0; i < n; ++i) rslt_draw_sprite_shifted(s, base + uint32_t(text[i] - '0'), 10.0f * float(i));
    return true;
}
// The first-time help window's title (black, on its light band) and its main text.
bool cb_help_title(SprDraw* s, uintptr_t) {
    if (s) spr_draw_text(10, "カスタマイズ素材", s, 20.0f, 0xFF000000u, 1, 0);
    return true;
}
bool cb_help_main(SprDraw* s, uintptr_t) {
    if (!s) return true;
    static const char* const kLines[2] = {"作戦の報酬として、素材が支給されます", "素材は武器やパーツの購入に必要です"};
    // Works on a copy, so that moving down for the second line does not change the caller's draw
    // data.
    SprDraw line = *s;
    for (const char* text : kLines) {
        spr_draw_text(10, text, &line, 14.0f, 0xFFFFFFFFu, 1, 0);
        // The next line 18 lower: at the printer's own pitch the two lines touch.
        if (line.flags & SPR_USE_MATRIX) line.matrix[13] += 18.0f * line.matrix[5];
        else line.pos[1] += 18.0f * line.scale[1];
    }
    return true;
}
bool cb_grade_mark(SprDraw* s, uintptr_t grade) {
    rsltprize::draw_grade_mark(s, kCellSprites, grade);
    return true;
}
bool cb_wish(SprDraw* s, uintptr_t on) {
    rsltprize::draw_wish(s, kCellSprites, on);
    return true;
}
bool cb_badge(SprDraw* s, uintptr_t q) {
    rsltprize::draw_badge(s, kCellSprites, q);
    return true;
}
bool cb_scan_plays(SprDraw* s, uintptr_t n) {
    rslt_draw_sprite_shifted(s, 0xC0175u + uint32_t(std::min<uintptr_t>(n, 5)), 0);
    return true;
}

using rsltprize::drop_if_missing;
// Flags 3 has bit 1 for drawing and bit 2 for updating; draw() and the step methods test them one
// by one.
void setup_layer(AetSlot& s, uint32_t layout, const char* comp, float depth) {
    aet_obj_setup_comp(layout, 0, &s.obj, comp, depth);
    drop_if_missing(&s.obj);
    s.flags = 3;
}

void voice_play(int32_t voice, float* timer) {
    // Other voices are stopped first, so lines do not overlap. The length put in the timer is
    // counted down by voice_step(), which waits for it before it plays the next entry of a chain.
    adx_stop_voices();
    snd_play_voice_exclusive(voice);
    *timer = float(adx_get_voice_length(voice));
}

}  // namespace

// Returns the number of lines written, at most 5. Entries of a kind not handled here take up no
// line, so the result can be lower than the number of boosts.
int prize_boost_texts(char out[5][256]) {
    const BoostList& l = pdata_current().boosts;
    int n = 0;
    const int count = std::clamp(int(l.count), 0, int(BOOST_ENTRIES));
    for (int i = 0; i < count && n < 5; ++i) {
        const BoostEntry& e = l.e[i];
        char name[33];
        std::memcpy(name, e.name, 32);
        // The stored name may fill its 32 bytes without a terminator, so it is copied and ended
        // here before it is printed.
        name[32] = 0;
        if (e.kind == 5) std::snprintf(out[n++], 256, "%s＋%d個", name, int(e.value));
        else if (e.kind == 0 || e.kind == 1 || e.kind == 4)
            std::snprintf(out[n++], 256, "%s×%.2f倍", name, double(int(e.value) + 100) * 0.01);
    }
    return n;
}

// Sets up the whole page ahead of time, including the seven panels that follow the boxes. The draw
// is settled here as well: which box the player opens later decides only which of the 18 records
// are received.
void RsltModePrize::begin(RsltWork* w) {
    w->limit_frames = 5940;
    w->lock_frames = 60;
    w->frame.next.state = 0;
    rslt_button_restart(&w->frame.next, 2);
    rslt_plate_setup(&w->frame);
    w->frame.hide_frame = 0;
    rslt_myrank_close(&w->myrank);
    region_enable(w->frame.op_region, true);
    region_enable(w->myrank.details_region, true);
    page = sub = voice_state = 0;
    voice_timer = 0;
    plan = prize_plan(prize_plan_inputs());
    // Counts the boxes that may still be opened. open_cell() takes one off each time, and no cell
    // opens once it is 0.
    remaining = plan.final_count;
    // The lottery: 18 records from the plan's table.
    LotteryRecord rec[PRIZE_CELLS];
    const int pt = game_flow().play_type;
    const bool normal_only = is_play_type_3_or_solo_flag() || pt == 4 || pt == 5;
    // The parameter is a signed byte in tenths, so 15 means a factor of 1.5.
    const float factor = float(int8_t(gen_param_get(nullptr)[kGpQuantityFactor])) * 0.1f;
    material_draw_prize(rec, PRIZE_CELLS, plan.table, factor, normal_only, false);
    // Wish-list needs.
    uint16_t cart[5] = {};
    if (pdata_get_cart(cart))
        for (uint16_t id : cart) {
            // Empty and out-of-range cart entries are passed over. What the remaining items cost
            // is added up per material and stops at 0xFFFF instead of wrapping round.
            if (id == 0 || id == 0xFFFF || id >= 18527) continue;
            const CustomItem* it = cstm_get_item(id);
            if (!it) continue;
            for (const auto& m : it->cond.materials)
                if (m[0] < 35) needs[m[0]] = uint16_t(std::min(int(needs[m[0]]) + int(m[1]), 0xFFFF));
        }
    PlayerStats st;
    pdata_get_stats(st);
    for (int i = 0; i < PRIZE_CELLS; ++i) {
        PrizeCell& c = cells[i];
        c = PrizeCell{};
        c.material = rec[i].material;
        c.quantity = rec[i].quantity;
        // Marks a material the cart still lacks: with 10 needed and 7 in stock the mark shows,
        // with 10 in stock it does not.
        c.wish = c.material >= 0 && c.material <= 34 && stock_of(st, c.material) < needs[c.material];
        char name[8];
        std::snprintf(name, sizeof name, "t_%02d", i + 1);
        touch_region_create(&c.region, PRIZE_LAYOUT, name);
        region_centre(c.region, &c.cx, &c.cy);
        for (AetSlot* s : {&c.box, &c.plate, &c.num, &c.get, &c.get45}) aet_obj_ensure(&s->obj), s->flags = 3;
    }
    for (AetSlot& s : layers) aet_obj_ensure(&s.obj), s.flags = 3;
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 8; ++k) {
            AetSlot& s = stock[c * 8 + k];
            s.flags = 3;
            char name[16];
            std::snprintf(name, sizeof name, kStockRegions[c], k + 1);
            TouchRegion* r = nullptr;
            int32_t x = 0, y = 0;
            // The region is made only to read its centre and is destroyed at once. Where the
            // layout has no such region the slot stays without an object. Category 2, k 3 is slot
            // 19, read from "t_rare_04".
            const bool found = touch_region_create(&r, PRIZE_LAYOUT, name) > 0 && region_centre(r, &x, &y);
            if (r) touch_region_destroy(&r);
            if (!found) continue;
            aet_obj_setup_segment_loop(PRIZE_LAYOUT, AET_OBJ_LOOP | AET_OBJ_ANCHOR_CENTRE, &s.obj, "item_cell", nullptr,
                                       nullptr, nullptr, nullptr, 7.0f);
            drop_if_missing(&s.obj);
            aet_obj_set_pos(&s.obj, float(x), float(y), 0);
            aet_obj_set_visible(&s.obj, false);
        }
    if (plan.scan) {
        prize_scan_bonus_date_text(st.b, date_text, sizeof date_text);
        scan_plays = st.b[kScanPlaysOffset];
        DateRec now;
        // The plan and the number of plays to show were both read before this, so the battle still
        // has its bonus after one play is used up. page_show() lowers the displayed number by one
        // when the boxes appear.
        if (date_set_now(&now) && scan_bonus_consume(st.b, now)) pdata_set_stats(st);
    }
    rslt_balloon_show(&w->frame, 3);
    voice_play(kVoiceIntro, &voice_timer);
    w->talk_time = voice_timer;
    // The timer goes back to 0 because the intro does not belong to a chain; its length is passed
    // on in talk_time only.
    voice_timer = 0;
    for (RsltInfoPanel* p : std::initializer_list<RsltInfoPanel*>{&ranking, &token, &chip, &unlock, &first_win,
                                                                   &play_bonus, &warning})
        p->begin(w);
}

// Opens a pickable cell: the material reaches the stock at once.
void RsltModePrize::open_cell(int i, bool with_cues) {
    PrizeCell& c = cells[i];
    // Cell states are 0 not yet offered, 1 pickable, 2 shown unopened at the end, 3 opened. This
    // test keeps a cell from being opened, and its material from being added, more than once.
    if (c.state != 1 || remaining <= 0) return;
    c.state = 3;
    --remaining;
    play(c.box, "loop_end", "point2", false);
    play(c.plate, "loop_end", "point2", false);
    if (c.quantity > 1) {
        aet_obj_setup_comp(PRIZE_LAYOUT, AET_OBJ_ANCHOR_CENTRE, &c.num.obj, "num", kCellDepth);
        drop_if_missing(&c.num.obj);
        aet_obj_set_pos(&c.num.obj, float(c.cx), float(c.cy), 0);
        aet_node_set_callback("num_DM", &c.num.obj, cb_badge, uintptr_t(c.quantity));
        aet_obj_pause(&c.num.obj);
        // A silent opening leaves this at 0. page_auto_open() then sets it for a single cell, so
        // the cues do not pile up.
        c.quantity_cue = with_cues;
    }
    aet_obj_setup_segment_loop(PRIZE_LAYOUT, AET_OBJ_ANCHOR_CENTRE, &c.get.obj, "box_get", "loop_st", nullptr,
                               "loop_st", nullptr, kCellDepth);
    drop_if_missing(&c.get.obj);
    aet_obj_set_pos(&c.get.obj, float(c.cx), float(c.cy), 0);
    aet_obj_pause(&c.get.obj);
    if (c.quantity > 3) {
        char name[8];
        // Quantity 4 uses "get4"; 5 and above share "get5".
        std::snprintf(name, sizeof name, "get%d", std::min(c.quantity, 5));
        aet_obj_setup_comp(PRIZE_LAYOUT, AET_OBJ_ANCHOR_CENTRE, &c.get45.obj, name, kCellDepth);
        drop_if_missing(&c.get45.obj);
        aet_obj_set_pos(&c.get45.obj, float(c.cx), float(c.cy), 0);
        aet_obj_pause(&c.get45.obj);
    }
    if (with_cues) scr_se(prize_grade_cue(grade_of(c.material)));
    // The stock is changed before the animation has run, so leaving the page early loses nothing
    // that was opened. Later reads of the stats in the same frame already include it.
    prize_add_material(c.quantity, c.material);
    // Only the first 18 materials are recorded, while adds goes on counting.
    if (adds < PRIZE_CELLS) opened_materials[adds] = c.material;
    ++adds;
    last_opened = i;
}

// Makes the cells pickable and chooses the next page: 1 for picking by hand if the show ran to its
// end, 2 for automatic opening if it was cut short, and 3 if there is nothing to open.
void RsltModePrize::end_show(RsltWork* w, bool completed) {
    for (PrizeCell& c : cells) {
        c.state = 1;
        region_enable(c.region, true);
        if (plan.scan) play(c.box, "loop_st", "point3", false), play(c.plate, "loop_st", "point3", false);
        else play(c.box, "loop_st", "loop_end", true), play(c.plate, "loop_st", "loop_end", true);
    }
    if (remaining > 0) {
        page = completed ? 1 : 2;
        if (!completed) rslt_frame_retire_next(&w->frame, w->lock_frames > 0);
    } else {
        rslt_frame_retire_next(&w->frame, w->lock_frames > 0);
        page = 3;
    }
}

// Shared by the two places that can lead into this stage, so that the window, the counter's move
// to its doubled value and the delayed sound start together.
void RsltModePrize::start_doubleup() {
    aet_obj_setup_segment(PRIZE_LAYOUT, 0, &layers[9].obj, plan.sp_doubleup ? "SP_DOUBLEUP_CHANCE" : "DOUBLEUP_CHANCE",
                          nullptr, "point", 8.0f);
    drop_if_missing(&layers[9].obj);
    layers[9].flags = 3;
    scr_se(0x1028E);
    play(layers[1], "stop", "stop2", false);
    rslt_se_delayed(0x10291, 60);
}

// Plays the opening show in numbered steps: set up, wait for the page change, help window,
// counters, the chance and bonus stages, the boxes appearing. Steps that the plan does not call
// for are passed over. The part below the switch deals with a skip or the end of the time.
void RsltModePrize::page_show(RsltWork* w) {
    const PrizeBoxTier& tier = prize_box_tier(plan.tier);
    switch (sub) {
    case 0: {
        if (!layers_made) {
            layers_made = 1;
            setup_layer(layers[0], PRIZE_LAYOUT, "item_base", 7.0f);
            aet_obj_setup_segment_loop(PRIZE_LAYOUT, AET_OBJ_LOOP, &layers[7].obj, "scan_count",
                                       plan.scan ? "loop_st" : nullptr, plan.scan ? nullptr : "loop_st", "loop_st",
                                       nullptr, 8.0f);
            drop_if_missing(&layers[7].obj);
            if (plan.scan) {
                aet_node_set_callback("nitiji_DM", &layers[7].obj, rslt_cb_text, uintptr_t(date_text));
                aet_node_set_callback("nokori_DM", &layers[7].obj, cb_scan_plays, scan_plays);
            } else {
                // Without a scan bonus the display is held still; page_scan_bonus() sets it going
                // if a bonus is won.
                aet_obj_pause(&layers[7].obj);
            }
            ticket_count = prize_boost_texts(tickets);
            if (ticket_count > 0) {
                setup_layer(layers[5], PRIZE_LAYOUT, "boost_ticket", 7.0f);
                for (int i = 0; i < ticket_count; ++i) {
                    char node[24];
                    std::snprintf(node, sizeof node, "ticket%02d_DM", (i + 1) % 100);
                    // The text is handed over by address, so it sits in a member of the page and
                    // not in a local buffer; date_text is used in the same way.
                    aet_node_set_callback(node, &layers[5].obj, rslt_cb_text, uintptr_t(tickets[i]));
                }
            }
            for (PrizeCell& c : cells) {
                aet_obj_setup_segment(PRIZE_LAYOUT, AET_OBJ_ANCHOR_CENTRE, &c.box.obj, tier.box, nullptr, "loop_st", kCellDepth);
                drop_if_missing(&c.box.obj);
                aet_obj_set_pos(&c.box.obj, float(c.cx), float(c.cy), 0);
                aet_obj_rewind(c.box.obj);
                aet_obj_pause(&c.box.obj);
                aet_node_set_callback("item_icon_DM", &c.box.obj, material_icon_cb, uintptr_t(c.material));
                aet_node_set_callback("item_rare_DM", &c.box.obj, cb_grade_mark, uintptr_t(grade_of(c.material)));
                aet_node_set_callback("cart_icon_DM", &c.box.obj, cb_wish, c.wish);
                char plate[32];
                const int cat = c.material >= 1 && c.material <= 34 ? category_of(c.material) : 0;
                // The letter comes from the category, A to D: category 2 gives C. A material
                // number outside 1 to 34 gets A.
                std::snprintf(plate, sizeof plate, "%s_%c", tier.plate_prefix, 'A' + std::clamp(cat, 0, 3));
                aet_obj_setup_segment(PRIZE_LAYOUT, AET_OBJ_ANCHOR_CENTRE, &c.plate.obj, plate, nullptr, "loop_st", kCellDepth);
                drop_if_missing(&c.plate.obj);
                aet_obj_set_pos(&c.plate.obj, float(c.cx), float(c.cy), 0);
                aet_obj_rewind(c.plate.obj);
                aet_obj_pause(&c.plate.obj);
                aet_node_set_callback("item_name_DM", &c.plate.obj, material_name_text_cb,
                                      uintptr_t(c.material < 2 ? 1 : c.material));
            }
        }
        sub = 1;
        [[fallthrough]];
    }
    case 1: {
        const AetSlot& change = w->frame.slots[2];
        const bool wiping = wipe_is_active();
        if ((change.obj && !obj_done(change)) || wiping) break;
        const int own = rslt_own_player();
        const PlayerWork* pw = own >= 0 ? get_player_work(own) : nullptr;
        // A player with a rank above 0 skips the explanation of materials. Without a ranked player
        // entry the help window is shown first.
        sub = pw && pw->rank > 0 ? 3 : 2;
        if (sub == 2) {
            aet_obj_setup_segment_loop(kHelpLayout, AET_OBJ_LOOP, &layers[11].obj, "win_information", nullptr, "loop_st",
                                       "loop_st", "loop_end", 8.0f);
            drop_if_missing(&layers[11].obj);
            layers[11].flags = 3;
            aet_node_set_callback("help_title_DM", &layers[11].obj, cb_help_title, 0);
            aet_node_set_callback("help_main_DM", &layers[11].obj, cb_help_main, 0);
            help_timer = 300;
        }
        break;
    }
    case 2:
        help_timer -= elapsed();
        // True only on the frame in which the timer passes 0, so the closing animation starts
        // once. From 1 with 2 frames elapsed the timer is -1, and -1 + 2 is above 0; a frame later
        // it is -3, and the test fails.
        if (help_timer <= 0 && help_timer + elapsed() > 0) play(layers[11], "loop_end", nullptr, false);
        if (help_timer <= 0 && obj_done(layers[11])) sub = 3;
        break;
    case 3: {
        // This step is entered again on every frame while the counter animation runs, and r3 keeps
        // it from being set up afresh each time.
        if (layers[1].r3 == 0) {  // the counters are set up once
            layers[1].r3 = 1;
            aet_obj_setup_segment(PRIZE_LAYOUT, 0, &layers[1].obj, "nokori", nullptr, "stop", 7.0f);
            drop_if_missing(&layers[1].obj);
            layers[1].flags = 3;
            aet_node_set_callback("nokori_DM", &layers[1].obj, cb_counter, packed(plan.total, 0));
            aet_node_set_callback("nokori_dc_DM", &layers[1].obj, cb_counter, packed(plan.after_double, 0));
            aet_node_set_callback("nokori_dc_l_DM", &layers[1].obj, cb_counter, packed(plan.after_double, 1));
            aet_node_set_callback("nokori_boost_DM", &layers[1].obj, cb_counter, packed(plan.final_count, 0));
            aet_node_set_callback("nokori_boost_l_DM", &layers[1].obj, cb_counter, packed(plan.final_count, 1));
            if (plan.bonus_boxes > 0) {
                setup_layer(layers[2], PRIZE_LAYOUT, "bns_winlose", 7.0f);
                rslt_se_delayed(0x10052, 60);
            }
            if (plan.score_boxes > 0) {
                setup_layer(layers[3], PRIZE_LAYOUT, "bns_scr", 7.0f);
                rslt_se_delayed(0x10052, 70);
            }
        }
        if (!obj_done(layers[1])) break;
        // Takes the first stage the plan contains, and steps 4, 5 and 6 go on with the same order.
        // A plan with only the double-up and the scan bonus runs 5, 7, 8.
        sub = plan.break_chance ? 4 : plan.doubleup ? 5 : plan.boost_boxes > 0 ? 6 : plan.scan ? 7 : 8;
        if (sub == 4) {
            aet_obj_setup_segment(PRIZE_LAYOUT, 0, &layers[8].obj, plan.sp_break ? "SP_BREAK_CHANCE" : "BREAK_CHANCE",
                                  nullptr, "point", 8.0f);
            drop_if_missing(&layers[8].obj);
            layers[8].flags = 3;
            scr_se(0x1028E);
        } else if (sub == 5) {
            start_doubleup();
        }
        break;
    }
    case 4:
        if (!obj_done(layers[8])) break;
        play(layers[8], "loop_st", nullptr, true);
        sub = plan.doubleup ? 5 : plan.boost_boxes > 0 ? 6 : plan.scan ? 7 : 8;
        if (sub == 5) {
            start_doubleup();
        }
        break;
    case 5:
        if (!obj_done(layers[9])) break;
        play(layers[9], "loop_st", nullptr, true);
        sub = plan.boost_boxes > 0 ? 6 : plan.scan ? 7 : 8;
        if (sub == 6) play(layers[1], "stop2", nullptr, false), scr_se(0x1054B);
        break;
    case 6:
        if (!obj_done(layers[1])) break;
        sub = plan.scan ? 7 : 8;
        break;
    case 7:
        setup_layer(layers[10], PRIZE_LAYOUT, "SCAN_BONUS", 8.0f);
        play(layers[10], "loop_st", nullptr, true);
        scr_se(0x104E4);
        voice_state = 1;
        // Holds the Next button locked while the bonus voices play.
        w->lock_frames = 5940;
        sub = 8;
        break;
    case 8:
        for (PrizeCell& c : cells) aet_obj_resume(&c.box.obj), aet_obj_resume(&c.plate.obj);
        // Shows one play fewer, as begin() has already used it up, and does not go below 0.
        if (plan.scan) aet_node_set_callback("nokori_DM", &layers[7].obj, cb_scan_plays, scan_plays ? scan_plays - 1 : 0);
        scr_se(tier.cue);
        sub = 9;
        break;
    case 9: {
        bool all = true;
        for (const PrizeCell& c : cells) all = all && obj_done(c.box);
        if (all) sub = 10;
        break;
    }
    default: break;
    }
    if (sub == 10) {
        end_show(w, true);
        return;
    }
    if (!page_done) return;
    // The player's skip or the time limit.
    if (sub == 2) {
        play(layers[11], "loop_end", nullptr, false);
        // Skipping in the early steps leads to step 3 and not to the end, because the counters
        // have to be set up before the branch below can put them on their last frame.
        sub = 3;
    } else if (sub <= 1 || sub == 6) {
        sub = 3;
    } else {
        if (layers[8].obj) play(layers[8], "loop_st", nullptr, true);
        if (layers[9].obj) play(layers[9], "loop_st", nullptr, true);
        snd_stop_by_key(0x10291);
        if (plan.scan) {
            setup_layer(layers[10], PRIZE_LAYOUT, "SCAN_BONUS", 8.0f);
            play(layers[10], "loop_st", nullptr, true);
            if (voice_state == 0) voice_state = 1;
        }
        // Puts the counter and the two bonus displays on their final frame, so the totals are
        // right although their animations were cut.
        for (int i = 1; i <= 3; ++i) aet_obj_set_frame_ratio(&layers[i].obj, 1.0f);
        if (plan.scan && w->limit_frames > 0) {
            w->lock_frames = 5940;
            // With a scan bonus and time left, the skip only jumps ahead to the boxes appearing.
            // The button is restarted, since its finished state would otherwise skip that part
            // too.
            w->frame.next.state = 0;
            rslt_button_restart(&w->frame.next, 2);
            sub = 8;
        } else {
            end_show(w, false);
        }
    }
}

void RsltModePrize::page_pick(RsltWork* w) {
    for (int i = 0; i < PRIZE_CELLS; ++i) {
        PrizeCell& c = cells[i];
        if (c.state == 1 && rsltui::region_pressed(c.region)) open_cell(i, true);
    }
    if (remaining <= 0) {
        rslt_frame_retire_next(&w->frame, w->lock_frames > 0);
        // Stays on the page until the last cell picked has finished opening. last_opened is -1 if
        // none was opened, and then there is nothing to wait for.
        if (last_opened < 0 || cells[last_opened].opened) page_done = 1;
    }
    if (page_done) {
        rslt_frame_retire_next(&w->frame, w->lock_frames > 0);
        // Cells left to the player when the time ends or the button is used are opened on page 2.
        page = remaining > 0 ? 2 : 3;
    }
}

// Opens the remaining number of boxes in cell order, in one frame and without their own sounds.
// One cue for the best grade among them stands for the whole batch.
void RsltModePrize::page_auto_open(RsltWork*) {
    if (sub == 0) {
        int best_grade = 0, best_cell = -1, best_q = 1;
        for (int i = 0; i < PRIZE_CELLS && remaining > 0; ++i) {
            if (cells[i].state != 1) continue;
            open_cell(i, false);
            best_grade = std::max(best_grade, grade_of(cells[i].material));
            // The search starts at 1, so single pieces do not count, and on a tie the earlier cell
            // keeps the cue.
            if (cells[i].quantity > best_q) best_q = cells[i].quantity, best_cell = i;
        }
        if (best_grade > 0) scr_se(prize_grade_cue(best_grade));
        if (best_cell >= 0) cells[best_cell].quantity_cue = 1;
        sub = 1;
    }
    if (last_opened < 0 || cells[last_opened].opened) page = 3;
}

// Shows what was in the boxes left unopened. Their materials are not added to the stock; they only
// change to a filtered look with their badge at its last frame.
void RsltModePrize::page_reveal(RsltWork* w) {
    if (sub == 0) {
        for (PrizeCell& c : cells) {
            if (c.state != 1) continue;
            c.state = 2;
            aet_obj_setup_comp(PRIZE_LAYOUT, AET_OBJ_ANCHOR_CENTRE, &c.box.obj, "box_filter", kCellDepth);
            drop_if_missing(&c.box.obj);
            aet_obj_set_pos(&c.box.obj, float(c.cx), float(c.cy), 0);
            aet_node_set_callback("item_icon_DM", &c.box.obj, material_icon_cb, uintptr_t(c.material));
            aet_node_set_callback("item_name_DM", &c.box.obj, rslt_cb_nothing, 0);
            aet_obj_release(&c.plate.obj);
            if (c.quantity > 1) {
                aet_obj_setup_comp(PRIZE_LAYOUT, AET_OBJ_ANCHOR_CENTRE, &c.num.obj, "num", kCellDepth);
                drop_if_missing(&c.num.obj);
                aet_obj_set_pos(&c.num.obj, float(c.cx), float(c.cy), 0);
                aet_node_set_callback("num_DM", &c.num.obj, cb_badge, uintptr_t(c.quantity));
                aet_obj_set_frame_ratio(&c.num.obj, 1.0f);
            }
        }
        for (PrizeCell& c : cells) region_enable(c.region, false);
        sub = 1;
    }
    if (!page_done) return;
    // update() sets the time limit to 0 on entering this page, so page_done comes as soon as the
    // Next button is out of state 2, without a further wait.
    page = after_reveal();
    if (!w->frame.hide_frame) region_enable(w->frame.op_region, false);
    region_enable(w->myrank.details_region, false);
}

// The three after_ methods pick the next page and skip panels that do not apply: 4 ranking, 5
// token, 6 chip, 7 unlock. Each one hands over to the next when its own panel is left out.
int RsltModePrize::after_token() const {
    const GameFlowState& g = game_flow();
    return (bit(g.flags, 0x80) || bit(g.flags, 0x40) || (g.play_type >= 3 && g.play_type <= 5)) ? 7 : 6;
}
int RsltModePrize::after_ranking() const {
    const GameFlowState& g = game_flow();
    const uint32_t rf = battle_setup().rule.flags;
    if (!bit(g.flags, 0x80000000u | 0x4000 | 0x100) && !bit(rf, 8) && bit(rf, 0x4000)) return 5;
    return after_token();
}
int RsltModePrize::after_reveal() const {
    const GameFlowState& g = game_flow();
    // The top digit of the event code has to be 5: 0x5123 >> 12 is 5 and leads to the ranking.
    if ((g.play_type == 1 || g.play_type == 2) && (g.event_code >> 12) == 5) return 4;
    return after_ranking();
}

// Starts the panel on the first call and then waits for its done flag. page_done is overwritten,
// so neither the button nor the time limit leaves the page before the panel itself has finished.
// The flag comes from the panel's update later in the frame, so the page changes on the following
// one.
void RsltModePrize::page_panel(RsltWork*, RsltInfoPanel& p, int next) {
    if (p.state == 0) p.state = 1;
    page_done = p.done;
    if (page_done) page = next;
}

void RsltModePrize::page_scan_bonus(RsltWork* w) {
    if (sub == 0) {
        PlayerStats st;
        pdata_get_stats(st);
        DateRec now;
        const bool have_now = date_set_now(&now);
        BoostEntry e;
        const int boost = boost_get_kind(&e, 4, pdata_current().boosts) ? e.value : -1;
        const int chance = int8_t(gen_param_get(nullptr)[kGpScanBonusChance]);
        // The tests run from left to right, so the roll is made only with a valid date and no
        // bonus already active. Without a boost of kind 4, -1 is passed in place of its value.
        if (!have_now || scan_bonus_is_active(st.b, now) || !scan_bonus_roll(st.b, now, chance, boost, game_rand())) {
            page_done = 1;
        } else {
            scan_bonus_grant(st.b, now);
            // Granted and stored before the announcement plays, so leaving the page early does not
            // lose the bonus.
            pdata_set_stats(st);
            prize_scan_bonus_date_text(st.b, date_text, sizeof date_text);
            scan_plays = st.b[kScanPlaysOffset];
            w->frame.next.state = 0;
            rslt_button_restart(&w->frame.next, 0);
            w->lock_frames = 60;
            sub = 1;
        }
    } else if (sub == 1) {
        setup_layer(layers[6], PRIZE_LAYOUT, "scan_on", 8.0f);
        if (!plan.scan) aet_obj_resume(&layers[7].obj);
        aet_node_set_callback("nitiji_DM", &layers[7].obj, rslt_cb_text, uintptr_t(date_text));
        aet_node_set_callback("nokori_DM", &layers[7].obj, cb_scan_plays, scan_plays);
        scr_se(0x104E3);
        voice_state = 3;
        sub = 2;
    } else if (sub == 2) {
        // Waits for the animation and for the whole voice chain: state 0 says that no entry is
        // left, the timer that the last one has ended.
        if (obj_done(layers[6]) && voice_state == 0 && voice_timer <= 0) page_done = 1;
    }
    if (page_done) {
        rslt_frame_retire_next(&w->frame, w->lock_frames > 0);
        page = 12;
    }
}

// Called each frame until the wipe has covered the screen. Page 13 then makes update() report that
// the mode is over.
void RsltModePrize::page_wipe(RsltWork*) {
    if (!wipe_cover(1)) {
        snd_stop_by_key(0x104E3);
        page = 13;
    }
}

void RsltModePrize::cells_step() {
    PlayerStats st;
    // The stats are read afresh on each frame because open_cell() may just have changed the stock.
    pdata_get_stats(st);
    for (PrizeCell& c : cells) {
        rsltprize::cell_box_step(c, st, needs, cb_wish);
        for (AetSlot* s : {&c.box, &c.plate, &c.num, &c.get, &c.get45})
            if (s->obj && (s->flags & 2)) aet_obj_update(s->obj);
    }
}

// Rebuilds the list on each frame. Materials in stock fill the places of their category from the
// left in number order, so a newly won one can move those behind it. Materials 29 to 34 are not
// listed, nor is a ninth one in a category.
void RsltModePrize::stock_step() {
    PlayerStats st;
    pdata_get_stats(st);
    int shown[4] = {};
    for (int m = 1; m <= 28; ++m) {
        const int n = stock_of(st, m);
        if (n == 0) continue;
        const int c = category_of(m);
        if (c < 0 || c > 3 || shown[c] >= 8) continue;
        // With materials 3 and 7 the only ones of category 1 in stock, 3 takes slot 8 and 7 takes
        // slot 9.
        const int i = c * 8 + shown[c]++;
        std::snprintf(stock_text[i], sizeof stock_text[i], "%d", std::min(n, 9999));
        AetSlot& s = stock[i];
        aet_node_set_callback("ilist_icon_DM", &s.obj, material_icon_cb, uintptr_t(m));
        aet_node_set_callback("ilist_name_DM", &s.obj, rslt_cb_text, uintptr_t(stock_text[i]));
        aet_node_set_callback("cart_icon_DM", &s.obj, cb_wish, n < needs[m]);
        aet_obj_set_visible(&s.obj, true);
    }
    // Hides the places left over, which may still show an entry from an earlier frame.
    for (int c = 0; c < 4; ++c)
        for (int k = shown[c]; k < 8; ++k) aet_obj_set_visible(&stock[c * 8 + k].obj, false);
    for (AetSlot& s : stock)
        if (s.obj && (s.flags & 2)) aet_obj_update(s.obj);
    for (AetSlot& s : layers)
        if (s.obj && (s.flags & 2)) aet_obj_update(s.obj);
}

// voice_state is the next thing to play and 0 means nothing is. States 1 and 3 start a chain at
// once; 2 and 4 wait until the timer has run out.
void RsltModePrize::voice_step() {
    if (voice_timer > 0) voice_timer -= float(elapsed());
    switch (voice_state) {
    case 1: voice_play(kVoiceSeq[0], &voice_timer), voice_state = 2; break;
    case 2: if (voice_timer <= 0) voice_play(kVoiceSeq[1], &voice_timer), voice_state = 4; break;
    case 3: voice_play(kVoiceSeq[2], &voice_timer), voice_state = 4; break;
    case 4: if (voice_timer <= 0) voice_play(kVoiceSeq[3], &voice_timer), voice_state = 0; break;
    default: break;
    }
}

bool RsltModePrize::update(RsltWork* w) {
    const RsltButton& next = w->frame.next;
    // Set anew on each frame. The time limit does not count while the button is in state 2, but
    // button state 3 always does; the page methods may change the result afterwards.
    page_done = (w->limit_frames < 1 && next.state != 2) || next.state == 3;
    const int before = page;
    switch (page) {
    case 0: page_show(w); break;
    case 1:
        if (w->limit_frames < 1 && next.state != 2) page_done = 1;
        page_pick(w);
        break;
    case 2: page_auto_open(w); break;
    case 3: page_reveal(w); break;
    case 4: page_panel(w, ranking, after_ranking()); break;
    case 5: page_panel(w, token, after_token()); break;
    case 6: page_panel(w, chip, 7); break;
    case 7:
        page_panel(w, unlock, 8);
        // Drops voices still waiting to be played when the unlock panel is left.
        if (page == 8) voice_state = 0;
        break;
    case 8: page_panel(w, first_win, 9); break;
    case 9: {
        const GameFlowState& g = game_flow();
        const bool short_end = rslt_play_source() == 1 || bit(g.flags, 0x40) ||
                               (g.play_type >= 3 && g.play_type <= 5) || bit(battle_setup().rule.flags, 8) ||
                               bit(g.flags, 0x80000000u);
        // A short ending goes from the play bonus straight to the wipe and passes over the warning
        // and the scan bonus roll.
        page_panel(w, play_bonus, short_end ? 12 : 10);
        break;
    }
    case 10: page_panel(w, warning, 11); break;
    case 11: page_scan_bonus(w); break;
    case 12: page_wipe(w); break;
    default: break;
    }
    stock_step();
    cells_step();
    if (page != before) {
        // Each page starts at sub 0 with a time limit of its own, so the page methods only have to
        // set page. Picking by hand gets 660 frames, and pages 3 and 12 get none.
        sub = 0;
        w->limit_frames = page == 1 ? 660 : (page == 3 || page == 12) ? 0 : 5940;
    }
    voice_step();
    for (RsltInfoPanel* p : std::initializer_list<RsltInfoPanel*>{&ranking, &token, &chip, &unlock, &first_win,
                                                                   &play_bonus, &warning}) {
        // Panels are updated on each frame, whichever page is up; those not yet started sit in
        // state 0. This comes after the page method, so a panel set to state 1 there starts in the
        // same frame.
        p->update(w);
        if ((p == &unlock && unlock.refresh) || (p == &play_bonus && play_bonus.refresh)) rslt_plate_setup(&w->frame);
    }
    return page >= 13;
}

void RsltModePrize::end(RsltWork* w) {
    // Boxes the battle earned and the task's exit cut off are opened now, silently, so the
    // materials reach the stock once.
    if (page <= 2 && remaining > 0) {
        for (int i = 0; i < PRIZE_CELLS && remaining > 0; ++i) {
            if (cells[i].state == 0) cells[i].state = 1;
            open_cell(i, false);
        }
    }
    for (PrizeCell& c : cells) {
        for (AetSlot* s : {&c.box, &c.plate, &c.num, &c.get, &c.get45}) aet_obj_release(&s->obj);
        touch_region_destroy(&c.region);
    }
    for (AetSlot& s : stock) aet_obj_release(&s.obj);
    for (AetSlot& s : layers) aet_obj_release(&s.obj);
    adx_stop_voices();
    for (RsltInfoPanel* p : std::initializer_list<RsltInfoPanel*>{&ranking, &token, &chip, &unlock, &first_win,
                                                                   &play_bonus, &warning})
        p->end(w);
}

// Layers 0 to 7 hold the base, counters and bonus displays, and 11 the help window. Layers 8 to
// 10, the break chance, double-up and scan bonus windows, are submitted after the cells, and the
// panels last.
void RsltModePrize::draw(RsltWork* w) {
    for (int i = 0; i < 8; ++i)
        if (layers[i].obj && (layers[i].flags & 1)) aet_obj_draw(layers[i].obj);
    if (layers[11].obj && (layers[11].flags & 1)) aet_obj_draw(layers[11].obj);
    for (AetSlot& s : stock)
        if (s.obj && (s.flags & 1)) aet_obj_draw(s.obj);
    for (PrizeCell& c : cells)
        for (AetSlot* s : {&c.box, &c.plate, &c.num, &c.get, &c.get45})
            if (s->obj && (s->flags & 1)) aet_obj_draw(s->obj);
    for (int i = 8; i <= 10; ++i)
        if (layers[i].obj && (layers[i].flags & 1)) aet_obj_draw(layers[i].obj);
    for (RsltInfoPanel* p : std::initializer_list<RsltInfoPanel*>{&ranking, &token, &chip, &unlock, &first_win,
                                                                   &play_bonus, &warning})
        p->draw(w);
}
