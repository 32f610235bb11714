// The play-bonus panel: the bonuses the battle awarded and the items an ace level unlocked,
// shown one after the other in a window whose two frames take turns, each written into the
// player data when it is taken (OK, its 10-second hold, or the task closing).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/bytes.h"
#include "base/log.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/frametiming.h"
#include "core/genparam.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "customize/item_work.h"
#include "model/emblem.h"
#include "player/player.h"
#include "player/player_work.h"
#include "score/material_lottery.h"
#include "result/results/rslt_frame.h"
#include "result/results/rslt_info.h"
#include "result/results/rslt_prize_lottery.h"
#include "result/results/rslt_task.h"
#include "result/results/rslt_steps.h"
#include "score/score_box.h"
#include "screens/screens_env.h"
#include "render/spr_queue.h"
#include "ui2d/touch.h"

namespace {

constexpr uint32_t kLayout = 0x12000B;
constexpr int32_t kCueShow = 0x101DC, kCueOk = 0x100CE, kCueOpen = 0x100D4, kCueClose = 0x100E5;
// Indexed by the best material tier less one. step_once() clamps tiers to 1..7, so the table needs
// exactly seven entries.
constexpr int32_t kMaterialCues[7] = {0x10057, 0x10055, 0x1005C, 0x10059, 0x1005A, 0x1028D, 0x10692};
constexpr uint32_t kDigitSprite = 0x400107;
// Indexed by bonus kind. Entry 0 is null because kind 0 has no composition; step_once() reads this
// table for kinds 1 to 5 alone.
const char* const kFrameComps[6] = {nullptr, "frame_bonus", "frame_paint", "frame_emblem", "frame_torina",
                                    "frame_sozai"};

// Our own bonus table: the original's rows are data we do not have. Row 0 is empty; a
// handful of demo rows give each kind (the rest read as nothing).
struct DemoRow {
    int id;
    PlayBonusRow row;
};
const DemoRow kDemoRows[] = {
    {1, {0x01000001u, 0}},  // notice
    {2, {0x05000001u, 0}},  // three materials
    {3, {0x01010005u, 0}},  // notice, rank 1, count 5
    {4, {0x01040078u, 0}},  // notice, rank 4, count 120
};

// The materials bonus: a category, then a material of it (weights ours).
const RsltWeightRow kCategoryWeights[4] = {{40, 0}, {30, 1}, {20, 2}, {10, 3}};
// Each list of weights adds up to 100. The second field is the value handed back, counted from 0,
// so next() adds 1 to turn it into the grade that material_of() expects.
const RsltWeightRow kGradeWeights[7] = {{40, 0}, {25, 1}, {15, 2}, {10, 3}, {6, 4}, {3, 5}, {1, 6}};
// Material id of (category, grade 1..7): grades 1..5 at 5c + 1.., 6 and 7 at 16 + 2c, 17 + 2c;
// the integrated circuits (category 3) at 22..28.
int material_of(int category, int grade) {
    // The three formulas tile the ids 1..28 without overlap. Category 1, grade 3 gives 5 + 3 = 8;
    // category 1, grade 7 gives 16 + 2 + 1 = 19; category 3, grade 1 gives 22. Arguments outside
    // 0..3 and 1..7 would break the tiling, so next() clamps both first.
    if (category == 3) return 22 + grade - 1;
    return grade <= 5 ? 5 * category + grade : 16 + 2 * category + (grade - 6);
}

using rsltui::obj_done;
using rsltui::region_enable;
using rsltui::region_pressed;
using rsltui::elapsed;

constexpr auto own_player = rslt_own_player;

// Walks the item's chain of conditions, which starts with the one stored inside the item, and
// looks for a flagged condition at exactly this level. An unknown item has none. The guard ends
// the walk after 64 links, so a chain that loops cannot hang the panel.
bool has_ace_level(uint32_t id, int level) {
    const CustomItem* it = cstm_get_item(id);
    if (!it) return false;
    int guard = 0;
    for (const CustomCondition* c = &it->cond; c && guard < 64; c = cstm_condition_next(c), ++guard)
        if ((c->unlock & 0x4000000) && c->level == level) return true;
    return false;
}

// Zero and negative numbers count as one digit, and the count stops at 9. For 120 the division
// runs twice (12, then 1), giving 3.
int digits_of(int n) {
    int d = 1;
    while (n >= 10 && d < 9) n /= 10, ++d;
    return d;
}

// Can be called on a frame without an emblem. Resetting the key to -1 matters as much as the
// release, since emblem_item_draw_cb() draws nothing for a negative key.
void release_emblem(PlayBonusFrame& f) {
    if (f.emblem) {
        EmblemInst* e = static_cast<EmblemInst*>(f.emblem);
        emblem_release(&e);
        f.emblem = nullptr;
    }
    f.pool_key = -1;
}

// The emblem of an emblem item, from the pool under the first free key.
void emblem_prepare(PlayBonusFrame& f, uint16_t item) {
    // Releasing first keeps each frame to one pooled emblem at most. Each early return below
    // therefore leaves the frame with no emblem and key -1.
    release_emblem(f);
    const CustomItem* it = cstm_get_item(item);
    if (!it || !(it->kind_word & 0x400) || it->kind_value > 1193) return;
    const EmblemDef* def = emblem_def_get(int(it->kind_value));
    if (!def || def->name.empty()) return;
    EmblemItems parts;
    if (def->flags & 1) parts.item_a = item; else parts.item_b = item;
    for (int key = 0; key <= 32; ++key) {
        EmblemInst* found = nullptr;
        // A key that is found is in use, so the search moves on. When all 33 keys are taken the
        // loop runs out and the frame stays without an emblem.
        if (emblem_find(key, &found)) continue;
        EmblemInst* e = emblem_create(key);
        if (!e) return;
        emblem_set(&e, parts);
        emblem_update(e, false);
        // emblem_set() is given the address of e, so the pointer is kept only after that call. Key
        // and pointer are stored together: the key serves drawing, the pointer serves
        // release_emblem().
        f.emblem = e;
        f.pool_key = key;
        return;
    }
}

}  // namespace

// Returns a reference, so the empty row is static and outlives the call. Ids out of range and ids
// with no demo row both end up there.
const PlayBonusRow& play_bonus_row(int id) {
    static const PlayBonusRow kEmpty;
    if (id <= 0 || id >= kPlayBonusRows) return kEmpty;
    for (const DemoRow& r : kDemoRows)
        if (r.id == id) return r.row;
    return kEmpty;
}

// Classes 15 to 34 fall into bands 0 to 3, five classes each, and 35 to 45 form band 4: class 27
// gives 12 / 5 = 2. Band 6, for classes outside 15..45, lies above the ranks compared with it, so
// the 'b' message is not chosen there.
int play_bonus_class_band(int c) {
    if (c < 15 || c > 45) return 6;
    return c >= 35 ? 4 : (c - 15) / 5;
}

// Picks the message composition by case and by digit count. Ace level 12 gives "mes_c_02". Rank 1
// with count 5 and cap 22 gives band 1, so 1 >= 1 holds and the name is "mes_b_01"; with cap 27
// the band is 2 and the name is "mes_a_01". From rank 4 up, the token bonus is compared with the
// cap itself.
void play_bonus_message_comp(int ace_level, int rank, int count, int cap, char out[16]) {
    const int n = ace_level > 0 ? ace_level : std::abs(count);
    const int d = digits_of(n);
    if (ace_level > 0) {
        std::snprintf(out, 16, "mes_c_%02d", d);
        return;
    }
    bool b;
    if (rank < 4) b = rank >= play_bonus_class_band(cap);
    else b = token_bonus_of_kind(rank) >= cap;
    std::snprintf(out, 16, "mes_%c_%02d", b ? 'b' : 'a', d);
}

// Fills the two queues that next() empties: bonuses from the score block, then items tied to ace
// levels. With no score block the first queue stays empty, and the second is still built.
void RsltPlayBonusInfo::collect() {
    bonus_count = ace_count = 0;
    RsltScoreBlock b;
    if (rslt_score_block(b) && b.play_bonus) {
        int n = b.play_bonus_count;
        if (n < 0 || n > 12) {
            log_print(11, "rslt: %d play bonuses listed; held to 0..12\n", int(n));
            n = std::clamp(n, 0, 12);
        }
        for (int i = 0; i < n; ++i) bonuses[bonus_count++] = b.play_bonus_ids[i];
    }
    const int own = own_player();
    const PlayerWork* pw = own >= 0 ? get_player_work(own) : nullptr;
    // With no player work the level counts as 0, so conditions at level 0 are still looked up; a
    // negative level skips the search.
    const int ace = pw ? pw->ace_level : 0;
    if (ace < 0) return;
    // The unlocks are evaluated on a local copy that is dropped on return, so collecting stores
    // nothing. Both evaluations have to run before the loop, which reads the changes they leave in
    // the copy.
    CustomItemWork items;
    pdata_copy_custom_block(items);
    cstm_item_work_eval_unlocks(&items, 0);
    cstm_item_work_eval_grants(&items, 0);
    // Levels form the outer loop, so the queue runs by rising level and, within a level, by rising
    // item id. That is also the order of display.
    for (int g = 0; g <= ace && g <= 255; ++g)
        for (uint32_t id = 1; id <= CSTM_ID_MAX; ++id) {
            if (cstm_item_work_owned_change(&items, id) != 1 || !has_ace_level(id, g)) continue;
            // The scan goes on when the queue is full, so that each item left out gets its own log
            // line.
            if (ace_count >= 64) {
                log_print(11, "rslt: more than 64 ace-level unlocks; item %u not shown\n", unsigned(id));
                continue;
            }
            aces[ace_count++] = Ace{uint16_t(id), uint16_t(g)};
        }
}

// Leaves the panel in state 0; RsltPanelChain::update() moves it to 1 when its turn comes. With
// both queues empty it returns before creating any object, and the other methods rely on enabled
// to know that.
void RsltPlayBonusInfo::begin(RsltWork*) {
    state = step = 0;
    enabled = done = refresh = 0;
    hold = 600;
    shown = applied = 0;
    shows = applies = 0;
    message[0] = 0;
    collect();
    enabled = bonus_count > 0 || ace_count > 0;
    if (!enabled) return;
    current = PlayBonus{};
    for (PlayBonusFrame& f : frames) {
        aet_obj_ensure(&f.slot.obj);
        // Bit 1 lets draw() use the slot and bit 2 lets update() advance it, so 3 turns on both.
        f.slot.flags = 3;
        f.emblem = nullptr;
        f.pool_key = -1;
        // Kind -1 marks a frame that has shown nothing yet. step_once() tests for it before it
        // plays a leaving animation.
        f.kind = -1;
    }
    // New bonuses go into next_frame, so the first one appears in frames[1] while frames[0] is
    // still blank.
    cur_frame = &frames[0];
    next_frame = &frames[1];
    aet_obj_setup_comp(kLayout, 0, &slots[0].obj, "win_soz_bonus", 8.0f);
    aet_obj_ensure(&slots[1].obj);
    aet_obj_ensure(&slots[2].obj);
    aet_obj_setup_comp(kLayout, 0, &slots[3].obj, "btn_ok", 8.0f);
    for (int i = 0; i < 4; ++i) {
        if (slots[i].obj) aet_obj_pause(&slots[i].obj);
        slots[i].flags = 3;
        slot_step[i] = 0;
    }
    touch_region_create(&ok, kLayout, "t_ok");
    // The button stays dead until step 0, so a touch made while another panel runs is not taken
    // here.
    region_enable(ok, false);
}

// Takes one entry off the queues, table bonuses before ace items, and makes it current. Nothing is
// stored here; clearing applied is what allows apply() to store this entry once.
void RsltPlayBonusInfo::next() {
    current = PlayBonus{};
    if (bonus_count > 0) {
        const int id = bonuses[0];
        // The count drops before the move, so with three ids the last two slide down by one.
        // Source and target overlap, which memmove allows.
        std::memmove(bonuses, bonuses + 1, sizeof(uint16_t) * size_t(--bonus_count));
        if (id >= kPlayBonusRows) log_print(11, "rslt: play bonus %d is outside the table; row 0 read\n", id);
        const PlayBonusRow& r = play_bonus_row(id);
        // The code holds the kind in its top byte, the rank in the next and the count in the low
        // 16 bits: 0x01040078 splits into 1, 4 and 0x78 = 120. A kind outside 1..5 becomes 0, and
        // the rank byte is read as signed.
        const int k = int(r.code >> 24);
        current.kind = k >= 1 && k <= 5 ? k : 0;
        current.rank = int8_t(r.code >> 16);
        current.count = int(r.code & 0xFFFF);
        current.item = r.item;
    } else if (ace_count > 0) {
        const Ace a = aces[0];
        std::memmove(aces, aces + 1, sizeof(Ace) * size_t(--ace_count));
        const uint32_t kind = cstm_get_item(a.item) ? (cstm_item_kind_word(a.item) & 0x1FFF) : 0;
        // An ace item of another kind, or one missing from the table, leaves current at its
        // defaults. It is off the queue all the same, so the queue still shrinks.
        const int k = kind == 0x2 ? 2 : kind == 0x400 ? 3 : kind == 0x800 ? 4 : 0;
        if (k) {
            current.kind = k;
            current.item = a.item;
            current.ace_level = a.level;
        }
    }
    // The emblem is loaded into the frame about to appear, because cur_frame may still be drawing
    // the previous one. In end() the same frame is used again and again, and emblem_prepare()
    // frees the last emblem each time.
    if (current.kind == 3) emblem_prepare(*next_frame, current.item);
    // The materials are drawn here and kept in current, so the three shown are the three that
    // apply() stores. A failed draw falls back to the first category or grade.
    if (current.kind == 5)
        for (int& m : current.materials) {
            int32_t c = 0, g = 0;
            if (!rslt_pick_weighted(4, kCategoryWeights, &c)) c = 0;
            if (!rslt_pick_weighted(7, kGradeWeights, &g)) g = 0;
            m = material_of(std::clamp(int(c), 0, 3), std::clamp(int(g), 0, 6) + 1);
        }
    shown = 1;
    applied = 0;
    ++shows;
}

// Writes the current bonus into the player data. The shown and applied flags make a second call do
// nothing, so step_once() and end() can both call it for the same bonus.
void RsltPlayBonusInfo::apply() {
    if (!shown || applied) return;
    applied = 1;
    const PlayBonus& b = current;
    // Kinds 0 and 1 are just displayed. They are still marked as applied, but do not raise the
    // applies count.
    if (b.kind < 2 || b.kind > 5) return;
    ++applies;
    if (b.kind == 5) {
        PlayerStats st;
        pdata_get_stats(st);
        for (int m : b.materials)
            if (m >= 0 && m <= 34) pdata_add_counter(m, 1, st);  // a counter at its limit stays
        pdata_set_stats(st);
        return;
    }
    if (!b.item || !cstm_get_item(b.item)) return;
    if ((b.kind == 2 || b.kind == 3) && b.ace_level > 0) return;  // the unlock panel stored those
    CustomItemWork items;
    pdata_copy_custom_block(items);
    if (b.kind == 4) {
        // A title from an ace level is marked as owned directly, while one from the bonus table
        // goes through the grant call.
        if (b.ace_level > 0) cstm_item_work_set_owned(&items, b.item, true);
        else cstm_item_work_grant(b.item, &items);
        cstm_item_work_recent_update(&items, b.item, false);
        // The flag is raised when the automatic title call reports true. update() clears it on
        // entry, so a reader has to look before the next update.
        if (rslt_auto_title(items)) refresh = 1;
    } else {
        cstm_item_work_grant(b.item, &items);
        cstm_item_work_recent_update(&items, b.item, true);
    }
    cstm_item_work_save(&items);
    pdata_set_items(items);
}

// Runs one frame in two halves: the switch moves the step and raises ev_ flags, then the code
// below turns those flags into animation. The flags are cleared on each call, so an event lasts
// one frame. Returns true once the panel has finished, at once if it is not enabled.
bool RsltPlayBonusInfo::step_once() {
    if (!enabled) return true;
    if (hold > 0) hold -= elapsed();
    const bool skip = hold <= 0 || region_pressed(ok) || rslt_is_time_up();
    ev_first = ev_show = ev_skip = ev_close = 0;
    bool finished = false;
    switch (step) {
    // Falls through, so the window opening and the first bonus happen in the same frame.
    case 0:
        ev_first = 1;
        region_enable(ok, true);
        step = 1;
        [[fallthrough]];
    case 1: {
        next();
        ev_show = 1;
        int32_t cue = kCueShow;
        if (current.kind == 5) {
            // The cue follows the best of the three materials: tiers 2, 5 and 3 give 5, hence
            // entry 4. Materials without a descriptor are skipped, and with none at all the tier
            // stays 1.
            int best = 1;
            for (int m : current.materials) {
                const MaterialDesc* d = material_descriptor(m);
                if (d) best = std::max(best, std::clamp(int(d->tier), 1, 7));
            }
            cue = kMaterialCues[best - 1];
        }
        scr_se(cue);
        step = 2;
        break;
    }
    case 2:
        if (skip) {
            // The bonus is stored as soon as it is taken, before the button animation, so closing
            // the task during step 3 does not lose it.
            apply();
            scr_se(kCueOk);
            ev_skip = 1;
            step = 3;
        }
        break;
    case 3:
        if (obj_done(slots[3])) {
            if (bonus_count == 0 && ace_count == 0) {
                hold = 0;
                step = 4;
            } else {
                // The frame just shown becomes cur_frame, which plays its way out, and the other
                // one is free for the next bonus. The hold has to be refilled, or the next bonus
                // would be skipped at once.
                std::swap(cur_frame, next_frame);
                hold = 600;
                step = 1;
            }
        }
        break;
    case 4:
        if (hold <= 0) {
            ev_close = 1;
            step = 5;
        }
        break;
    case 5:
        if (obj_done(slots[0])) {
            region_enable(ok, false);
            finished = true;
        }
        break;
    default: finished = true;
    }

    // Window.
    if (slot_step[0] == 0 && ev_first) aet_obj_resume(&slots[0].obj), scr_se(kCueOpen), slot_step[0] = 1;
    else if (slot_step[0] == 1 && ev_close) {
        scr_se(kCueClose);
        aet_obj_set_segment(&slots[0].obj, "loop_end", nullptr), aet_obj_resume(&slots[0].obj);
        slot_step[0] = 2;
    } else if (slot_step[0] == 1 && obj_done(slots[0]))
        aet_obj_set_segment_loop(&slots[0].obj, "loop_st", "loop_end", "loop_st", "loop_end");
    // Message and caution.
    if (ev_show) {
        const int cap = int8_t(gen_param_get(nullptr)[5]);
        play_bonus_message_comp(current.ace_level, current.rank, current.count, cap, message);
        aet_obj_setup_segment_loop(kLayout, 0, &slots[1].obj, message, nullptr, "loop_st", "loop_st", "loop_end", 8.0f);
        // This has to be the same number that play_bonus_message_comp() measured, since the
        // composition was chosen for that many digits.
        const int n = current.ace_level > 0 ? current.ace_level : std::abs(current.count);
        char digits[16];
        const int d = std::snprintf(digits, sizeof digits, "%d", n);
        for (int i = 0; i < d && i < 9; ++i) {
            char node[16];
            // Nodes are numbered from the units upwards while the text runs from the left: 120
            // puts '1' on num03, '2' on num02 and '0' on num01.
            std::snprintf(node, sizeof node, "num%02d_DM", d - i);
            aet_node_set_callback(node, &slots[1].obj, rslt_cb_sprite_scaled,
                                  uintptr_t(kDigitSprite + uint32_t(digits[i] - '0')));
        }
        if (current.ace_level == 0)
            aet_node_set_callback("rank_DM", &slots[1].obj, rslt_cb_token_icon, uintptr_t(std::clamp(current.rank, 0, 4)));
        aet_obj_setup_comp(kLayout, 0, &slots[2].obj, "txt_caution_a", 8.0f);
        aet_obj_set_visible(&slots[2].obj, false);
        slot_step[1] = slot_step[2] = 1;
    }
    for (int i = 1; i <= 2; ++i) {
        if (ev_close && slot_step[i] == 1) aet_obj_set_segment(&slots[i].obj, "loop_end", nullptr), slot_step[i] = 2;
    }
    // OK button.
    int& ks = slot_step[3];
    if (ks == 0 && ev_first) aet_obj_resume(&slots[3].obj), ks = 1;
    else if (ks == 1 && ev_skip) aet_obj_set_segment(&slots[3].obj, "loop_end", "point"), aet_obj_resume(&slots[3].obj), ks = 2;
    else if (ks == 2 && obj_done(slots[3])) {
        // The switch above has already moved the step, so this tells whether more bonuses follow.
        // If so the button goes back to its loop and can be pressed again; in step 4 it plays to
        // its end.
        if (step == 4) aet_obj_set_segment(&slots[3].obj, "point", nullptr);
        else aet_obj_set_segment_loop(&slots[3].obj, "loop_st", "loop_end", "loop_st", "loop_end");
        aet_obj_resume(&slots[3].obj);
        ks = step == 4 ? 3 : 1;
    }
    // Frames: the previous bonus leaves, the new one comes in.
    if (ev_show) {
        if (cur_frame->kind >= 0) aet_obj_set_segment(&cur_frame->slot.obj, "out", nullptr);
        PlayBonusFrame& f = *next_frame;
        if (current.kind >= 1 && current.kind <= 5) {
            f.kind = current.kind;
            aet_obj_setup_segment_loop(kLayout, 0, &f.slot.obj, kFrameComps[current.kind], nullptr, "loop_st", "loop_st",
                                       "loop_end", 8.0f);
            AetObj** o = &f.slot.obj;
            switch (current.kind) {
            case 1: aet_node_set_callback("num_cp_DM", o, bonus_count_digits_cb, 1); break;
            case 2:
                aet_node_set_callback("paint_icon_DM", o, paint_item_icon_cb, current.item);
                aet_node_set_callback("paint_name_DM", o, paint_item_name_text_cb, current.item);
                break;
            case 3:
                // The pool key is passed instead of the pointer, so the callback looks the emblem
                // up at each draw. The casts carry a key of -1 through unchanged.
                aet_node_set_callback("emblem_icon_DM", o, emblem_item_draw_cb, uintptr_t(intptr_t(f.pool_key)));
                aet_node_set_callback("emblem_name_DM", o, emblem_item_name_text_cb, current.item);
                break;
            case 4: aet_node_set_callback("num_cp_DM", o, title_item_name_text_cb, current.item); break;
            case 5:
                for (int i = 0; i < 3; ++i) {
                    char node[24];
                    std::snprintf(node, sizeof node, "sozai_icon%d_DM", i + 1);
                    aet_node_set_callback(node, o, material_icon_cb, uintptr_t(current.materials[i]));
                    std::snprintf(node, sizeof node, "sozai_name%d_DM", i + 1);
                    aet_node_set_callback(node, o, material_name_text_cb, uintptr_t(current.materials[i]));
                }
                break;
            }
        } else if (f.kind >= 1) {
            aet_obj_restart(&f.slot.obj);  // kind 0 replays what the frame last held
        }
    }
    // No swap took place after the last bonus, so the frame still on screen is next_frame.
    if (ev_close && next_frame->kind >= 0) aet_obj_set_segment(&next_frame->slot.obj, "out", nullptr);
    return finished;
}

// State 1 is the chain's start signal and becomes 2 within the same call; 4 means finished. The
// objects are advanced in each state as long as the panel is enabled.
bool RsltPlayBonusInfo::update(RsltWork*) {
    refresh = 0;
    bool result = state >= 4;
    if (state == 1) state = 2;
    if (state == 2 && step_once()) {
        state = 4;
        result = true;
    }
    if (enabled) {
        for (AetSlot& s : slots)
            if (s.obj && (s.flags & 2)) aet_obj_update(s.obj);
        for (PlayBonusFrame& f : frames)
            if (f.slot.obj && (f.slot.flags & 2)) aet_obj_update(f.slot.obj);
    }
    done = result;
    return result;
}

void RsltPlayBonusInfo::end(RsltWork*) {
    // A task that closes mid-panel still hands out every bonus: the shown one and the rest.
    if (state >= 2 && state < 4 && enabled) {
        // If the shown bonus was already taken, this call does nothing. The loop ends because each
        // next() shortens one of the queues.
        apply();
        while (bonus_count > 0 || ace_count > 0) {
            next();
            apply();
        }
    }
    if (!enabled) return;
    for (AetSlot& s : slots) aet_obj_release(&s.obj);
    for (PlayBonusFrame& f : frames) {
        aet_obj_release(&f.slot.obj);
        release_emblem(f);
    }
    touch_region_destroy(&ok);
    // Clearing enabled makes later calls to draw() or end() return without touching the released
    // objects.
    enabled = 0;
}

void RsltPlayBonusInfo::draw(RsltWork*) {
    if (!enabled) return;
    for (AetSlot& s : slots)
        if (s.obj && (s.flags & 1)) aet_obj_draw(s.obj);
    for (PlayBonusFrame& f : frames)
        if (f.slot.obj && (f.slot.flags & 1)) aet_obj_draw(f.slot.obj);
}

// ---- node callbacks ----
bool bonus_count_digits_cb(SprDraw* s, uintptr_t count) {
    char text[16];
    std::snprintf(text, sizeof text, ":%u", unsigned(count & 0xFFFF));
    // Digits 0x4000AA..0x4000B3, ':' 0x4000B4, laid out from the node's centre.
    const float advance = 8.0f;
    const int n = int(std::strlen(text));
    for (int i = 0; i < n; ++i) {
        const uint32_t sprite = text[i] == ':' ? 0x4000B4u : 0x4000AAu + uint32_t(text[i] - '0');
        rslt_draw_sprite_shifted(s, sprite, advance * (float(i) - float(n - 1) * 0.5f));
    }
    return true;
}

// Draws nothing while the emblem is still loading, or when the frame has no key or the pool no
// longer knows it. It reports true in each case.
bool emblem_item_draw_cb(SprDraw* s, uintptr_t key) {
    const int32_t k = int32_t(intptr_t(key));
    EmblemInst* e = nullptr;
    if (k < 0 || !emblem_find(k, &e) || !e || emblem_is_loading(e)) return true;
    emblem_draw(e, s, 0);
    return true;
}
