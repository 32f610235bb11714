// The chip-development panel: the chip under development, this battle's points with the
// bonuses that lit up, the gauge count-up and the completion; then the new points are
// stored and a completed chip is granted and the queue moves up (once).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/bytes.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "customize/chip_table.h"
#include "customize/cstm_records.h"
#include "customize/cstm_nodes.h"
#include "customize/cstm_table.h"
#include "customize/item_work.h"
#include "player/player.h"
#include "score/material_lottery.h"
#include "result/results/rslt_frame.h"
#include "result/results/rslt_info.h"
#include "result/results/rslt_task.h"
#include "result/results/rslt_steps.h"
#include "score/score.h"
#include "score/score_record.h"
#include "screens/screens_env.h"
#include "sound/stream.h"
#include "sound/sound.h"
#include "render/spr_queue.h"
#include "ui2d/touch.h"

using namespace bytes;

namespace {

constexpr uint32_t kLayout = 0x160002;
// The chip development record of the stats block: points, the chip, the next two.
constexpr int kPoints = 980, kChip = 982, kNext = 984, kAfter = 986;
constexpr int32_t kCueBonus = 0x10311, kCuePoints = 0x10313, kCueComplete = 0x10312;
constexpr int32_t kCueTick = 0x10062, kCueTickEnd = 0x10061;

using rsltui::obj_done;
using rsltui::region_enable;
using rsltui::region_pressed;
using rsltui::elapsed;

// The chip's points needed: its development cost in the item table.
int32_t chip_need(uint16_t chip) { return std::max(cstm_chip_develop_cost(chip), 0); }

// The position is the slot number, and step_once() treats slots by number, so the order must not
// change. Slots 5 to 10 are the bonus plates, in the same order as lit[0] to lit[5].
const char* kComps[16] = {"chip_base_blk", "chip_win", "grant_talk", "chip_icon", "next", "bonus_score",
                          "bonus_win", "bonus_class", "bonus_diff", "bonus_rank", "bonus_daily", "chip_pointup",
                          "chip_gauge", "complete", "btn_ok", "open"};

// Fill of the gauge from 0 to 1: 150 of 600 points gives 0.25. A chip that needs no points counts
// as full, which also avoids dividing by zero.
float ratio_of(int v, int need) {
    if (need <= 0) return 1.0f;
    const float r = float(v) / float(need);
    return std::isnan(r) ? 1.0f : std::clamp(r, 0.0f, 1.0f);
}

}  // namespace

// Resets the counters and, if there is a chip to show, loads the sixteen slots paused. Nothing
// moves until step_once() raises ev_first.
void RsltChipDevelopInfo::begin(RsltWork*) {
    state = 0;
    step = 0;
    done = 0;
    enabled = rslt_has_chip_develop();
    counting = 0;
    start = target = gain = shown = need = 0;
    start_ratio = target_ratio = shown_ratio = 0;
    hold = 600;
    left = total = fade_in = fade_out = 0;
    complete = written = stats_read = 0;
    tick = 0;
    cues = RsltCueList();
    if (!enabled) return;
    const bool k56 = is_aether_battle(), coop = is_coop_battle();
    for (int i = 0; i < 16; ++i) {
        const char* comp = kComps[i];
        if (i == 5 && k56) comp = "bonus_score2";
        if (i == 10 && k56) comp = "bonus_daily2";
        aet_obj_setup_comp(kLayout, 0, &slots[i].obj, comp, 8.0f);
        if (slots[i].obj) aet_obj_pause(&slots[i].obj);
        slots[i].flags = 3;
        slot_step[i] = 0;
    }
    aet_obj_set_visible(&slots[2].obj, false);
    // Hides the plates that do not belong to the mode: slot 6 in an aether battle, slot 7 in
    // aether and coop battles, slot 8 outside coop and slot 9 outside aether battles. The lit[]
    // conditions for the last three follow the same split.
    if (k56) aet_obj_set_visible(&slots[6].obj, false);
    if (coop || k56) aet_obj_set_visible(&slots[7].obj, false);
    if (!coop) aet_obj_set_visible(&slots[8].obj, false);
    if (!k56) aet_obj_set_visible(&slots[9].obj, false);
    aet_obj_set_visible(&slots[12].obj, false);
    aet_obj_set_visible(&slots[13].obj, false);
    touch_region_create(&ok, kLayout, "t_ok");
    region_enable(ok, false);
}

// Moves the shown points and the gauge towards the target in a straight line. From 100 to 160 over
// 30 frames with 20 left, 10 are done, so 100 + 60 * 10 / 30 = 120 is shown.
void RsltChipDevelopInfo::count_step() {
    if (!counting) return;
    // Reached once the frames have run out, or at once when the count was started with 0 frames.
    // It takes the exact target, so rounding leaves no gap.
    if (left < 1 || total <= 0) {
        shown = target;
        shown_ratio = target_ratio;
        counting = 0;
    } else {
        left -= elapsed();
        // One step may take more than what is left, so the remainder is held at 0 and the finished
        // share never exceeds the whole.
        const int done_frames = total - std::max(left, 0);
        shown = std::min(start + (target - start) * done_frames / total, target);
        shown_ratio = std::min(start_ratio + (target_ratio - start_ratio) * float(done_frames) / float(total), target_ratio);
    }
    ev_changed = 1;
    // The ticking sound is held for the length of the count, so it has to be stopped by key here;
    // the flag prevents stopping it twice.
    if (!counting && tick) {
        scr_se(kCueTickEnd);
        snd_stop_by_key(kCueTick);
        tick = 0;
    }
}

// Runs one frame: timer, count, step, then the slots. The ev_ flags are cleared before
// count_step() because that call may raise ev_changed, and they are read by the slot loop at the
// bottom. Returns true when the panel has finished.
bool RsltChipDevelopInfo::step_once() {
    if (!enabled) return true;
    if (hold > 0) hold -= elapsed();
    const bool skip = hold <= 0 || region_pressed(ok) || rslt_is_time_up();
    ev_first = ev_changed = ev_skip = ev_complete = ev_close = 0;
    count_step();
    auto start_counting = [&](int frames) {
        counting = 1;
        total = left = frames;
        if (!tick) {
            scr_se(kCueTick);  // held until the count ends
            tick = 1;
        }
    };
    // Shared by steps 1 to 3 when the player skips or time runs out. It jumps to step 5 with the
    // completion settled. A count of 0 frames makes the next count_step() land on the target, and
    // the hold of 45 keeps the final figures up before step 6 closes.
    auto skip_path = [&] {
        step = 5;
        ev_skip = 1;
        if (target >= need) complete = 1, ev_complete = 1;
        if (shown != target) start_counting(0);
        hold = 45;
        // Cues asked for with a delay would otherwise still sound after the skip.
        cues.stop_all();
    };
    switch (step) {
    case 0: {
        const uint16_t cur = get_u16le(stats.b + kChip), nxt = get_u16le(stats.b + kNext);
        const CustomItem* it = cstm_get_item(cur);
        chip = cur;
        // An unknown next chip becomes 0, which hides slot 4 further down.
        next_chip = cstm_get_item(nxt) ? nxt : 0;
        // Without a known chip there is nothing to show, so the panel ends here; write() makes the
        // same test and stores nothing.
        if (!it) {
            log_print(11, "rslt: chip %u under development is not in the item table\n", unsigned(cur));
            return true;
        }
        RsltScoreBlock b;
        const bool have = rslt_score_block(b);
        gain = have ? b.chip_points : 0;
        start = get_u16le(stats.b + kPoints);
        need = chip_need(cur);
        // The display stops at the need: 950 points plus 100 with a need of 1000 gives a target of
        // 1000. The gain itself stays whole, for the points plate and for write().
        target = std::min(std::max(start + gain, 0), need);
        start = std::min(std::max(start, 0), need);
        shown = start;
        target_ratio = ratio_of(target, need);
        start_ratio = shown_ratio = ratio_of(start, need);
        const bool k56 = is_aether_battle(), coop = is_coop_battle();
        const ScoreRecord* own = score_record(-2);
        // Aether battles are judged by the player's own score in the record, and a missing record
        // counts as 0. Other battles use the points sum.
        const int32_t score = k56 ? (own ? own->individual_score : 0) : int32_t(score_get_points_sum(-2));
        lit[0] = score > 0;
        const int winner = rslt_winner_side();
        const int side = rslt_own_side();
        // A winner value other than 0 or 1 lights nothing, even if it equals the own side.
        lit[1] = winner >= 0 && winner <= 1 && winner == side;
        // The class bonus lights one of two plates: slot 7 in ordinary battles, slot 9 (lit[4]) in
        // aether battles.
        lit[2] = have && !coop && !k56 && b.class_bonus;
        lit[3] = have && coop && b.difficulty_bonus;
        lit[4] = have && k56 && b.class_bonus;
        lit[5] = have && b.daily_bonus;
        region_enable(ok, true);
        fade_in = 15;
        ev_first = ev_changed = 1;
        step = 1;
    }
        [[fallthrough]];
    case 1:
        if (skip) {
            skip_path();
            break;
        }
        // Waits for the points plate. Its slot step is still 0 in the frame that falls through
        // from step 0, so the count cannot begin before the plate has started.
        if (step == 1 && slot_step[11] >= 1 && obj_done(slots[11])) {
            // Small gains take one frame per point and larger ones 30 at most: 12 points count for
            // 12 frames, 200 for 30.
            if (shown != target) start_counting(std::min(gain, 30));
            step = 2;
        } else
            break;
        [[fallthrough]];
    case 2:
        if (skip) {
            skip_path();
            break;
        }
        if (left > 0 && counting) count_step();
        else {
            if (counting) {
                left = 0;
                count_step();  // takes the target and ends the tick
            }
            shown = target;
            shown_ratio = target_ratio;
            // With enough points the completion animation runs in step 3; otherwise the panel goes
            // straight to waiting for OK in step 4.
            if (target >= need) {
                complete = 1;
                ev_complete = 1;
                step = 3;
            } else
                step = 4;
        }
        break;
    case 3:
        if (skip) {
            skip_path();
            break;
        }
        if (obj_done(slots[13]) && slot_step[13] >= 1) step = 4;
        break;
    case 4:
        if (skip) {
            // The player has already seen the result, so no hold is left and step 6 closes as soon
            // as the button animation ends.
            hold = 0;
            step = 5;
        }
        break;
    case 5:
        if (obj_done(slots[14])) step = 6;
        else break;
        [[fallthrough]];
    case 6:
        // Nothing is left to wait for after OK in step 4; after skip_path() the 45 run out here.
        if (hold > 0) break;
        ev_close = 1;
        fade_out = 5;
        step = 7;
        break;
    case 7:
        if (obj_done(slots[0])) {
            region_enable(ok, false);
            return true;
        }
        break;
    default: return true;
    }

    // Slots.
    static const int kBonusDelay[6] = {80, 85, 90, 90, 90, 95};
    // Each slot keeps its own small state in slot_step: 0 is not started, 1 is on screen, and
    // higher values mean it is leaving or gone.
    for (int i = 0; i < 16; ++i) {
        AetSlot& s = slots[i];
        int& st = slot_step[i];
        if (i >= 5 && i <= 10) {
            const int bonus = i - 5;
            if (st == 0 && ev_first) {
                // A lit plate plays on to "loop_end" and asks for a delayed cue; an unlit one
                // stops at "loop_st" and stays silent.
                if (lit[bonus]) {
                    aet_obj_set_segment(&s.obj, nullptr, "loop_end");
                    int d = kBonusDelay[bonus];
                    if (bonus == 0 && is_aether_battle()) d = 85;
                    cues.request(kCueBonus, d);
                } else
                    aet_obj_set_segment(&s.obj, nullptr, "loop_st");
                aet_obj_resume(&s.obj);
                st = 1;
            } else if (st == 1) {
                // On a skip the plate jumps to its last frame, and its pending cue is dropped.
                if (ev_skip) aet_obj_set_frame_ratio(&s.obj, 1.0f), cues.stop(kCueBonus);
                if (ev_close) st = 2;
            }
        } else if (i == 11) {
            if (st == 0 && ev_first) {
                aet_obj_set_segment(&s.obj, nullptr, "loop_st");
                aet_obj_resume(&s.obj);
                cues.request(kCuePoints, 125);
                st = 1;
            } else if (st == 1) {
                if (ev_skip) aet_obj_set_frame_ratio(&s.obj, 1.0f), cues.stop(kCuePoints);
                if (ev_close) aet_obj_set_segment(&s.obj, "loop_st", nullptr), aet_obj_resume(&s.obj), st = 2;
            }
        } else if (i == 12) {
            if (ev_first) aet_obj_set_visible(&s.obj, true);
            // The fill is an animation position: a ratio of 0.25 puts the object a quarter of the
            // way through.
            aet_obj_set_frame_ratio(&s.obj, shown_ratio);
        } else if (i == 13) {
            // The state test keeps the completion from being played twice when the player skips
            // during step 3, where skip_path() raises ev_complete again.
            if (st == 0 && ev_complete) {
                aet_obj_set_visible(&s.obj, true);
                aet_obj_resume(&s.obj);
                if (ev_skip) aet_obj_set_frame_ratio(&s.obj, 1.0f);
                scr_se(kCueComplete);
                st = 1;
            } else if (st == 1 && ev_close) {
                aet_obj_set_visible(&s.obj, false);
                st = 2;
            }
        } else if (i == 14) {
            if (st == 0 && ev_first) aet_obj_resume(&s.obj), st = 1;
            else if (st == 1 && ev_skip) aet_obj_set_segment(&s.obj, "loop_end", "point"), aet_obj_resume(&s.obj), scr_se(0x100CE), st = 2;
            else if (st == 1 && step == 5) aet_obj_set_segment(&s.obj, "loop_end", "point"), aet_obj_resume(&s.obj), scr_se(0x100CE), st = 2;
            else if (st == 2 && ev_close) aet_obj_set_segment(&s.obj, "point", nullptr), aet_obj_resume(&s.obj), st = 3;
        } else if (i != 2) {
            if (st == 0 && ev_first) {
                if (i == 1) scr_se(0x100D4);
                if (i == 4 && !next_chip) aet_obj_set_visible(&s.obj, false);
                aet_obj_resume(&s.obj);
                st = 1;
            } else if (st == 1) {
                if (ev_skip) aet_obj_set_frame_ratio(&s.obj, 1.0f);
                // The chip icon leaves when the chip is complete, while the other slots in this
                // branch wait for ev_close.
                if (i == 3 && ev_complete) aet_obj_set_segment(&s.obj, "loop_end", nullptr), aet_obj_resume(&s.obj);
                if (ev_close) {
                    if (i == 1) scr_se(0x100E5);
                    if (i == 3) aet_obj_set_visible(&s.obj, false);
                    else aet_obj_set_segment(&s.obj, "loop_end", nullptr), aet_obj_resume(&s.obj);
                    st = 2;
                }
            }
        }
    }
    return false;
}

// Stores the gain once: written blocks a second call, and stats_read makes sure the block was
// really read. It works on a copy of the stats taken when the panel started.
void RsltChipDevelopInfo::write() {
    if (written || !stats_read || !cstm_get_item(get_u16le(stats.b + kChip))) return;
    written = 1;
    PlayerStats st = stats;
    const int before = get_u16le(st.b + kPoints);
    // The record field has 16 bits, hence the limit. Unlike the target on screen, this sum is not
    // cut at the need.
    const int points = std::clamp(before + gain, 0, 0xFFFF);
    put_u16le(st.b + kPoints, uint16_t(points));
    CustomItemWork items;
    pdata_copy_custom_block(items);
    const uint16_t cur = get_u16le(st.b + kChip);
    const CustomItem* it = cstm_get_item(cur);
    const bool completed = it && (it->kind_word & 0x200) && points >= chip_need(cur);
    log_print(LOG_SEV_NOTICE, "rslt: chip %u development %d + %d of %d points%s\n", unsigned(cur), before, int(gain),
              int(chip_need(cur)), completed ? ", completed" : "");
    // With 950 + 100 points and a need of 1000, the chip is granted, the next two chips each move
    // up a place, the last place becomes 0 and the points restart at 0.
    if (completed) {
        cstm_item_work_grant(cur, &items);
        // The order matters: each place is read before it is overwritten, so moving kAfter first
        // would lose the chip in kNext.
        put_u16le(st.b + kChip, get_u16le(st.b + kNext));
        put_u16le(st.b + kNext, get_u16le(st.b + kAfter));
        put_u16le(st.b + kAfter, 0);
        put_u16le(st.b + kPoints, 0);  // points above the need are not carried over
    }
    pdata_set_items(items);
    pdata_set_stats(st);
    // Comes last, once the items and the stats are both stored.
    pdata_recalc_stats();
}

// Goes from the start signal (1) through running (2) and storing (3) to finished (4). The stats
// are read on the start signal, not in begin(), so changes stored by panels that ran earlier are
// included. done is set after write(), so the next panel starts from stored data.
bool RsltChipDevelopInfo::update(RsltWork*) {
    bool result = state >= 4;
    if (state == 1) {
        pdata_get_stats(stats);
        stats_read = 1;
        state = 2;
    }
    if (state == 2) {
        if (step_once()) state = 3;
    }
    if (state == 3) {
        write();
        state = 4;
        result = true;
    }
    if (enabled) {
        // Bound again in each update, because the shown points change during the count.
        bind_digits();
        for (AetSlot& s : slots)
            if (s.obj && (s.flags & 2)) aet_obj_update(s.obj);
    }
    done = result;
    return result;
}

void RsltChipDevelopInfo::end(RsltWork*) {
    // A task that closes mid-panel still stores what the battle earned.
    if (state >= 2 && state < 4) {
        // The gain is worked out in step 0, so that step has to run before write() can add it.
        if (step == 0) step_once();
        write();
    }
    if (!enabled) return;
    cues.stop_all();
    // A task that closes during the count would leave the held tick sounding.
    if (tick) {
        snd_stop_by_key(kCueTick);
        tick = 0;
    }
    for (AetSlot& s : slots) aet_obj_release(&s.obj);
    touch_region_destroy(&ok);
    adx_stop_voices();
}

void RsltChipDevelopInfo::draw(RsltWork*) {
    if (!enabled) return;
    for (AetSlot& s : slots)
        if (s.obj && (s.flags & 1)) aet_obj_draw(s.obj);
}

// ---- node callbacks (user value: the chip table index) ----
namespace {
// The parameter is unsigned, so a negative index turns into a huge one and fails the same test as
// one above 318.
bool chip_row_of(uintptr_t chip, CstmChipRow* out) {
    return chip <= 318 && chip_table_row(int(chip), out);
}
bool stars(SprDraw* s, uintptr_t chip, uint32_t sprite) {
    CstmChipRow r;
    if (!chip_row_of(chip, &r)) return true;
    const int n = std::clamp(int(r.stars), 0, 10);
    const float width = 12.0f;  // one star's width (ours: the star cells of our art)
    // Stars run to the right from the node: three of them sit at 0, 12 and 24.
    for (int i = 0; i < n; ++i) rslt_draw_sprite_shifted(s, sprite, width * float(i));
    return true;
}
}  // namespace

bool chip_name_text_cb(SprDraw* s, uintptr_t chip) {
    CstmChipRow r;
    if (!chip_row_of(chip, &r) || !r.name) return true;
    return rslt_cb_text(s, uintptr_t(r.name));
}
// The 142-row type icon table is customise data not reachable yet: the icons draw nothing.
void chip_digit_sprites(int kind, int value, uint32_t out[5]) {
    // 0 stands for no sprite, and digit_sprite_cb() skips it. Blanks in the padded text stay 0
    // that way.
    for (int k = 0; k < 5; ++k) out[k] = 0;
    char text[16];
    if (kind == 0 || kind == 1) {
        // Kind 0 is aligned left and kind 1 right: 250 as kind 0 fills the first three places, 75
        // as kind 1 the last two. The limit of 9999 keeps the text to four characters.
        std::snprintf(text, sizeof text, kind == 0 ? "%-4d" : "%4d", std::clamp(value, 0, 9999));
        const uint32_t base = kind == 0 ? 0x7C0037u : 0x7C002Du;
        for (int k = 0; k < 4; ++k)
            if (text[k] >= '0' && text[k] <= '9') out[k] = base + uint32_t(text[k] - '0');
    } else if (kind == 2) {
        std::snprintf(text, sizeof text, "%+5d", std::clamp(value, 0, 9999));
        for (int i = 0; i < 5; ++i) {
            const char c = text[i];
            // The order is reversed here, so out[0] holds the units: a gain of 120 reads " +120"
            // and gives '0', '2', '1', '+' and an empty place. A negative gain was raised to 0 and
            // shows as +0.
            out[4 - i] = c == '+' ? 0x7C002Cu : (c >= '0' && c <= '9') ? 0x7C0022u + uint32_t(c - '0') : 0u;
        }
    }
}

namespace {
bool digit_sprite_cb(SprDraw* s, uintptr_t sprite) {
    if (sprite) rslt_draw_sprite_shifted(s, uint32_t(sprite), 0);
    return true;
}
}  // namespace

// The need and the shown points on the chip window, the gain on the points plate.
void RsltChipDevelopInfo::bind_digits() {
    uint32_t d[5];
    char node[24];
    chip_digit_sprites(0, need, d);
    for (int k = 0; k < 4; ++k) {
        std::snprintf(node, sizeof node, "denomi_%d_DM", k + 1);
        aet_node_set_callback(node, &slots[1].obj, digit_sprite_cb, d[k]);
    }
    chip_digit_sprites(1, shown, d);
    for (int k = 0; k < 4; ++k) {
        std::snprintf(node, sizeof node, "mole_%d_DM", k + 1);
        aet_node_set_callback(node, &slots[1].obj, digit_sprite_cb, d[k]);
    }
    chip_digit_sprites(2, gain, d);
    for (int k = 0; k < 5; ++k) {
        // The f and n nodes get the same sprites. Node 1 is the units digit because of the
        // reversed order for kind 2.
        std::snprintf(node, sizeof node, "point_f%d_DM", k + 1);
        aet_node_set_callback(node, &slots[11].obj, digit_sprite_cb, d[k]);
        std::snprintf(node, sizeof node, "point_n%d_DM", k + 1);
        aet_node_set_callback(node, &slots[11].obj, digit_sprite_cb, d[k]);
    }
}

// Both an unknown chip and an id that is not positive come back as 0, which the two callbacks
// below take as nothing to draw.
uint32_t chip_type_icon_sprite(uintptr_t chip, bool next) {
    CstmChipRow r;
    if (!chip_row_of(chip, &r)) return 0;
    // The customise table's type icons: the first column, or its second for the next chip.
    const int32_t id = cstm_chip_type_sprite(r.icon_type, next);
    return id > 0 ? uint32_t(id) : 0;
}
bool chip_type_icon_cb(SprDraw* s, uintptr_t chip) {
    if (const uint32_t id = chip_type_icon_sprite(chip, false)) rslt_draw_sprite_centred(s, id);
    return true;
}
bool chip_next_type_icon_cb(SprDraw* s, uintptr_t chip) {
    if (const uint32_t id = chip_type_icon_sprite(chip, true)) rslt_draw_sprite_centred(s, id);
    return true;
}
bool chip_star_cb(SprDraw* s, uintptr_t chip) { return stars(s, chip, 0x7C00E5); }
bool chip_next_star_cb(SprDraw* s, uintptr_t chip) { return stars(s, chip, 0x7C016A); }
bool chip_line_icon_cb(SprDraw* s, uintptr_t chip) {
    CstmChipRow r;
    if (!chip_row_of(chip, &r) || r.group < 0 || r.group > 2) return true;
    // Five sprites per group: group 1 with 3 stars is the base plus 8. Clamping the stars to 4
    // keeps a chip from reaching into the next group's sprites.
    rslt_draw_sprite_shifted(s, 0x7C0000u + uint32_t(5 * r.group + std::clamp(int(r.stars), 0, 4)), 0);
    return true;
}
