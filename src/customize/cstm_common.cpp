// The mode factory, the Robot and Shop modes and the functions the modes share (see
// cstm_modes.h).
#include <cstdio>
#include <cstring>
#include <new>

#include "arms/armstable.h"
#include "base/bytes.h"
#include "base/heap.h"
#include "base/log.h"
#include "card/card_services.h"
#include "card/cardrec.h"
#include "customize/chip_table.h"
#include "customize/cstm_drive.h"
#include "customize/customize_imports.h"
#include "customize/cstm_records.h"
#include "customize/cstm_modes.h"
#include "customize/cstm_select.h"
#include "customize/cstm_shared.h"
#include "customize/cstm_table.h"
#include "customize/cstm_task.h"
#include "customize/cstm_token.h"
#include "customize/custom_data.h"
#include "customize/item_work.h"
#include "customize/shop.h"
#include "hud/msg_window.h"
#include "sound/sound.h"
#include "sound/stream.h"

using bytes::get_u16le;
using bytes::put_u16le;

namespace {

// Creates and destroys the customise modes, runs the Robot and Shop modes, and holds the rules the
// modes share for chip cost, comparison, storing, fees and material transfers. Storing goes from
// player data to save slot 0 and then to the card, and a refusal leaves the first two changed, so
// callers keep a copy to go back to. The fee question is split in two: the ask step opens the
// window and sets state 1, and the answer step leads from there back to 0 or on to the end.
constexpr uint32_t kModeTag = make_tag("CSMD");
constexpr int kPaintFee = 100, kAvatarFee = 100;

// Builds the mode by placement new in tagged heap memory, so it must be destroyed through
// destroy_customize_mode and never with delete. A null result covers both a failed allocation and
// a constructor that ran out of memory.
template <class T>
cstm::CustomizeModeBase* make_mode() {
    void* p = mem_alloc_tagged(sizeof(T), kModeTag);
    if (!p) return nullptr;
    try {
        return new (p) T();
    } catch (const std::bad_alloc&) {
        // A mode that cannot be built is no mode: the task runs without one.
        mem_free(p);
        log_print(11, "cstm: no memory for a customise mode\n");
        return nullptr;
    }
}

bool chip_row_of(uint16_t id, CstmChipRow* out) {
    const CustomItem* it = cstm_get_item(id);
    if (!it || (it->kind_word & CSTM_KIND_MASK) != CSTM_KIND_CHIP) return false;
    const int32_t sub = int32_t(it->kind_value);
    if (sub < 0 || sub > 318) return false;
    return chip_table_row(sub, out);
}

// Walks the chips to the one at which the running cost first exceeds the capacity.
int overflow_index(const uint16_t chips[16], int capacity, CstmChipRow* row) {
    // A capacity of 12 or more counts as no limit, whatever the chips cost.
    if (!chips || capacity >= 12) return -1;
    int sum = 0;
    for (int i = 0; i < 16; ++i) {
        const uint16_t id = chips[i];
        // Empty slots, and below ids without a chip row, cost nothing and do not end the walk.
        if (id == 0 || id == 0xFFFF || id > CSTM_ID_MAX) continue;
        CstmChipRow r;
        if (!chip_row_of(id, &r)) continue;
        sum += r.cost;
        // Reaching the capacity exactly is allowed. With capacity 3 and costs 2, 1, 2 the sums are
        // 2, 3, 5, so the third chip (index 2) is the one returned.
        if (sum > capacity) {
            if (row) *row = r;
            return i;
        }
    }
    return -1;
}

bool read_request(CstmTransferRequest* r) {
    return cstm_imports().transfer_request(r);
}

int held(const PlayerStats& st, int m) {
    // An index outside 0..34 counts as nothing held instead of reading past the counters.
    return m >= 0 && m < 35 ? get_u16le(st.b + pdstats::MATERIALS + 2 * size_t(m)) : 0;
}

}  // namespace

// ---- factory ------------------------------------------------------------------------

cstm::CustomizeModeBase* create_customize_mode(int id) {
    switch (id) {
    case 0: return make_mode<cstm::CustomizeModeMenu>();
    case 1: return make_mode<cstm::CustomizeModeRobot>();
    case 2: return make_mode<cstm::CustomizeModeShop>();
    case 3: return make_mode<cstm::CustomizeModePaint>();
    case 4: return make_mode<cstm::CustomizeModeAvatar>();
    case 5: return make_mode<cstm::CustomizeModeToken>();
    case 6: return make_mode<cstm::CustomizeModeChip>();
    case 7: return make_mode<cstm::CustomizeModeTest>();
    default: return nullptr;
    }
}

void destroy_customize_mode(cstm::CustomizeModeBase** mode) {
    if (!mode || !*mode) return;
    (*mode)->~CustomizeModeBase();
    // The mode came from placement new, so its destructor is called by hand first. It is called
    // through the base class and must stay virtual for the derived parts to be released.
    mem_free(*mode);
    *mode = nullptr;
}

// ---- Robot and Shop -----------------------------------------------------------------

namespace cstm {

CustomizeModeRobot::CustomizeModeRobot() {
    void* p = mem_alloc_tagged(sizeof(CustomizeCategorySelect), make_tag("CSSL"));
    // make_mode catches this and frees the mode's own memory, so a Robot mode never exists without
    // its select object.
    if (!p) throw std::bad_alloc();
    select = new (p) CustomizeCategorySelect();
}

CustomizeModeRobot::~CustomizeModeRobot() {
    if (select) {
        // Mirrors the placement new in the constructor: destroy, then return the memory to the
        // same heap.
        select->~CustomizeCategorySelect();
        mem_free(select);
        select = nullptr;
    }
}

void CustomizeModeRobot::begin(CustomizeTaskWork& w) {
    // Keeps the chip slots found in the stats at entry, next to two copies of the held set: saved
    // to work on and revert to go back to.
    std::memcpy(w.chip_slots_saved, w.stats.b + CSTM_STATS_FAB_CHIPS, sizeof w.chip_slots_saved);
    w.saved = w.edited;
    w.revert = w.edited;
    select->begin(w, 5);
    cstm_play_mode_voice(w, 0x44035701);
}

bool CustomizeModeRobot::update(CustomizeTaskWork& w) { return select->update(w); }

void CustomizeModeRobot::end(CustomizeTaskWork& w) {
    pdata_copy_custom_block(w.item_work);
    // Weapons whose arms record is scoped leave the recent list.
    for (uint32_t id = 1; id <= CSTM_ID_MAX; ++id) {
        const CustomItem* it = cstm_get_item(id);
        if (!it || (it->kind_word & CSTM_KIND_MASK) != CSTM_KIND_ARMS) continue;
        // Higher kind values are all read as record 1010.
        const int arms = int(it->kind_value > 1010 ? 1010 : it->kind_value);
        if (get_arms_record(arms, false).flags & 0x100) cstm_item_work_recent_update(&w.item_work, id, false);
    }
    // Follows the loop so that the player data receives the updated marks.
    pdata_set_items(w.item_work);
    select->end(w);
    snd_stop_cues_and_streams(true);
}

void CustomizeModeRobot::draw(CustomizeTaskWork& w) {
    if (select->mask & 8) select->stock_view.draw();
    (void)w;
}

void CustomizeModeShop::begin(CustomizeTaskWork& w) {
    w.saved = w.edited;
    select->begin(w, 10);
    cstm_play_mode_voice(w, 0x4402570b);
}

void CustomizeModeShop::end(CustomizeTaskWork& w) {
    pdata_copy_custom_block(w.item_work);
    for (uint32_t id = 1; id <= CSTM_ID_MAX; ++id)
        if (cstm_item_kind(id) & 0x241) cstm_item_work_recent_update(&w.item_work, id, false);
    pdata_set_items(w.item_work);
    select->end(w);
    snd_stop_cues_and_streams(true);
}

}  // namespace cstm

// ---- chip capacity, comparison, commit ------------------------------------------------

uint16_t cstm_chip_overflow_item(const uint16_t chips[16], int capacity) {
    // Returns the item id of the first chip that does not fit, or 0 when they all do.
    const int i = overflow_index(chips, capacity, nullptr);
    return i < 0 ? 0 : chips[i];
}

bool cstm_chip_overflow_row(const uint16_t chips[16], int capacity, CstmChipRow* out) {
    return overflow_index(chips, capacity, out) >= 0;
}

int cstm_chip_capacity(const CustomData& cd) {
    uint16_t units[8];
    cstm_units_of(cd, units);
    // The parameter sum over the eight units is divided by ten and cut off: a sum of 79 gives a
    // capacity of 7.
    return cstm_item_param_sum(units, false) / 10;
}

bool cstm_custom_equal(const CustomData* a, const CustomData* b) {
    // A missing set equals nothing, not even another missing one.
    if (!a || !b) return false;
    auto same16 = [&](size_t off) { return cd_u16(*a, off) == cd_u16(*b, off); };
    // Compares chosen ranges rather than the whole block, so a difference in the name, for
    // example, does not count as a change and costs no fee.
    for (size_t off = cdoff::UNITS; off < cdoff::EMBLEM; off += 2)  // parts, colours, avatar, arms, chips
        if (!same16(off)) return false;
    if (!same16(cdoff::REQ_ARMS)) return false;
    for (int e = 0; e < 2; ++e) {
        const size_t off = cdoff::EMBLEM + 4 * size_t(e);
        // Each emblem entry takes four bytes, of which a 16-bit value and the byte after it are
        // compared; the fourth is ignored.
        if (!same16(off) || a->b[off + 2] != b->b[off + 2]) return false;
    }
    return a->b[cdoff::PITCH] == b->b[cdoff::PITCH];
}

bool cstm_commit_custom(const CustomData* cd) {
    // With null, the player data is stored as it stands.
    if (cd) {
        CustomData mine;
        pdata_get_custom(mine);
        // The set is laid over the current player data in two pieces, so the name and whatever
        // lies outside them keep their current values even if cd holds older ones.
        std::memcpy(mine.b, cd->b, cdoff::NAME);
        std::memcpy(mine.b + cdoff::REQ_ARMS, cd->b + cdoff::REQ_ARMS, cdoff::INFO - cdoff::REQ_ARMS);
        pdata_set_custom(mine);
    }
    save_slot_store_pdata(0, 0);
    // On failure the player data and save slot 0 already hold the new set. Nothing is undone here;
    // the caller must do that.
    if (!save_slot_write_card(nullptr)) return false;
    const CustomData& now = pdata_current().custom;
    // Pairs set apart by commas: eight numbers joined by single marks read to the log's
    // masking as an access code.
    log_print(13, "cstm: robot stored for the card: parts and colours %u/%u, %u/%u, %u/%u, %u/%u\n", cd_part(now, 0),
              cd_colour(now, 0), cd_part(now, 1), cd_colour(now, 1), cd_part(now, 2), cd_colour(now, 2), cd_part(now, 3),
              cd_colour(now, 3));
    return true;
}

int cstm_paint_fee() { return kPaintFee; }
int cstm_avatar_fee() { return kAvatarFee; }

bool cstm_commit_with_fee(const CustomData& changed, int fee, void (*count)(uint32_t gp)) {
    // Tested before anything changes. A fee of 0 skips this test, the payment and the bookkeeping.
    if (fee > 0 && pdata_get_game_points() < float(fee)) {
        log_print(11, "cstm: %d GP needed, the change is not stored\n", fee);
        return false;
    }
    // The whole player data is copied before the payment, since both the points and the set must
    // come back if the write is refused.
    const PlayerData before = pdata_current();
    if (fee > 0) pdata_expend_game_points(float(fee), true);
    if (!cstm_commit_custom(&changed)) {
        log_print(11, "cstm: the card write was refused; the change and its fee are dropped\n");
        pdata_current() = before;
        // Overwrites the changed set that the failed commit left in the slot.
        save_slot_store_pdata(0, 0);
        return false;
    }
    // Counted only after the card has taken the change, so a refused write leaves no fee in the
    // books.
    if (fee > 0 && count) count(uint32_t(fee));
    return true;
}

void cstm_check_confirm_funds(CustomizeTaskWork* w) {
    if (!w || !w->message_window || !cstm_msg_is_open(*w)) return;
    bool payable;
    // The tags tell which question is open: 30, for example, is the avatar mode's kTagFee, so a
    // tag changed there must be changed here too.
    switch (w->message_tag) {
    case 5:
    case 6: payable = cstm_shop_item_buyable(w->shared.buy_item, &w->item_work, true, true); break;
    case 27: payable = pdata_get_game_points() >= float(kPaintFee); break;
    case 30: payable = pdata_get_game_points() >= float(kAvatarFee); break;
    default: return;
    }
    MsgWindow* m = w->message_window;
    if (!(m->flags & MSGWIN_YES)) return;
    // Worked out anew on each call, so Yes becomes available again if the points arrive while the
    // window is open.
    if (payable) m->disabled &= ~2u;
    else m->disabled |= 2u;
}

// ---- material transfer ----------------------------------------------------------------

bool cstm_transfer_pending() {
    CstmTransferRequest r;
    PlayerSaveRecord rec;
    // Without a usable card, a request or a save record, nothing is pending.
    if (!card_is_usable(0) || !read_request(&r) || !cstm_save_record(rec)) return false;
    // The record keeps the low bit of the last answered sequence number in bit 2. With seq 5 and a
    // stored byte of 1 the bits are 1 and 0, so a request is pending; once answered with 1 the
    // byte is 5 and the bits agree.
    return ((rec.b[CSTM_SAVE_TRANSFER_BYTE] >> 2) & 1) != (r.seq & 1);
}

bool cstm_transfer_can_send() {
    CstmTransferRequest r;
    if (!read_request(&r)) return false;
    PlayerStats st;
    pdata_get_stats(st);
    bool used = false;
    for (int i = 0; i < 4; ++i) {
        // An index above 34 marks an unused entry.
        if (r.index[i] > 34) continue;
        used = true;
        if (held(st, r.index[i]) < r.amount[i]) return false;
    }
    // A request that names no material cannot be sent.
    return used;
}

bool cstm_transfer_consume() {
    // Every entry is checked before the first subtraction, so an entry asking for more than is
    // held leaves the stats as they were.
    if (!cstm_transfer_can_send()) return false;
    CstmTransferRequest r;
    read_request(&r);
    PlayerStats st;
    pdata_get_stats(st);
    for (int i = 0; i < 4; ++i) {
        const int m = r.index[i];
        // Also keeps the subtraction below from wrapping round in 16 bits.
        if (m > 34 || held(st, m) < r.amount[i]) continue;
        put_u16le(st.b + pdstats::MATERIALS + 2 * size_t(m), uint16_t(held(st, m) - r.amount[i]));
    }
    // The amounts are taken from a local copy, and the player data receives them in one step.
    pdata_set_stats(st);
    return true;
}

bool cstm_transfer_record_answer(int answer) {
    CstmTransferRequest r;
    if (!read_request(&r)) return false;
    PlayerSaveRecord rec;
    if (!cstm_save_record(rec)) {
        log_print(11, "cstm: no save record for the transfer answer\n");
        return false;
    }
    // Bit 2 takes the low bit of the sequence number and bits 0 and 1 the answer: seq 5 with
    // answer 3 gives 7. This bit is what stops cstm_transfer_pending from reporting the same
    // request again.
    rec.b[CSTM_SAVE_TRANSFER_BYTE] = uint8_t(((r.seq & 1) << 2) | (answer & 3));
    // A resealed copy: the save slot keeps it as this player's record.
    save_record_seal(rec);
    save_slot_to_card_record(&rec, 0);
    return true;
}

int cstm_transfer_settle(int answer) {
    CstmTransferRequest r;
    if (!read_request(&r)) return 0;
    // A yes that cannot be paid is recorded as 3, and the caller learns this from the return
    // value.
    if (answer == 1 && !cstm_transfer_consume()) answer = 3;
    // The consumed stats reach the save slot first; the answer then goes into the same
    // record, which is merged into the card record once.
    save_slot_store_pdata(0, 0);
    cstm_transfer_record_answer(answer);
    return answer;
}

// ---- comparators ------------------------------------------------------------------------

bool cstm_cmp_material_order(int a, int b) {
    if (a < 1 || a > 34 || b < 1 || b > 34) return false;
    CstmCounterInfo ia, ib;
    if (!cstm_counter_info_of_material(a, &ia) || !cstm_counter_info_of_material(b, &ib)) return false;
    // Family decides first, and rarity only orders materials within one family.
    if (ia.family != ib.family) return ia.family < ib.family;
    return ia.rarity < ib.rarity;
}

bool cstm_cmp_medal_order(int a, int b) {
    if (a < 0 || a > 168 || b < 0 || b > 168) return false;
    CstmMedalInfo ma, mb;
    if (!cstm_medal_info(a, &ma) || !cstm_medal_info(b, &mb)) return false;
    return ma.order < mb.order;
}

bool cstm_cmp_second_word(const uint32_t* a, const uint32_t* b) { return a && b && a[1] < b[1]; }

bool cstm_cmp_colour_byte(const uint8_t* a, const uint8_t* b) { return a && b && a[2] < b[2]; }

bool cstm_cmp_item_sub(uint16_t a, uint16_t b) {
    const CustomItem* ia = cstm_get_item(a);
    const CustomItem* ib = cstm_get_item(b);
    // Compared as signed so that negative pitch levels sort first: 0xFFFFFFFC is -4 and comes
    // before 1. An id without an item counts as 0.
    return int32_t(ia ? ia->kind_value : 0) < int32_t(ib ? ib->kind_value : 0);
}

void cstm_play_mode_voice(CustomizeTaskWork& w, int32_t voice) {
    // Stops whatever the previous mode left playing before the new voice starts; its length goes
    // to the shared block.
    snd_stop_cues_and_streams(true);
    snd_play_voice_exclusive(voice);
    w.shared.voice_time = float(adx_get_voice_length(voice));
}

void cstm_edit_begin(CustomizeTaskWork& w) {
    w.camera_button_enabled = 1;
    w.camera_turned = 0;
    pdata_copy_custom_block(w.item_work);
    // Edits go to w.saved, which starts equal to the held set.
    w.saved = w.edited;
    cstm::region_set_live(w.camera_region, true);
}

void cstm_decide_regions(TouchRegion** confirm, TouchRegion** leave, uint32_t attr) {
    cstm::region_make(confirm, CSTM_LAYOUT_DECIDE, "t_01", attr);
    cstm::region_make(leave, CSTM_LAYOUT_DECIDE, "t_02", attr);
}

const char* const CSTM_LEAVE_TEXT = "現在の設定を変更せずに、カスタマイズメニューに戻ります。\nよろしいですか？";

// To be called in state 0 only. The return value says whether a tap was used, also when that tap
// opened no window.
bool cstm_fee_ask_step(CustomizeTaskWork& w, const CstmFeeQuestion& q, TouchRegion* confirm, TouchRegion* leave,
                       bool can_confirm, uint32_t& ev0, int& state) {
    static const char* const kSameText =
        "現在の設定を確定して、カスタマイズメニューに戻ります。\n設定が変更されていないため、ＧＰは消費しません。\nよろしいですか？";
    static const char* const kFeeText = "現在の設定を確定して、カスタマイズメニューに戻ります。\n%dＧＰかかりますがよろしいですか？";
    bool taken = false;
    if (cstm::region_tapped(confirm)) {
        taken = true;
        // Without enough points the tap only plays another cue: no window opens and the state
        // stays.
        if (can_confirm) {
            char text[256];
            // An unchanged set gets its own tag as well as its own text, because the tag is what
            // later tells the answer step to charge nothing.
            const bool same = cstm_custom_equal(&w.edited, &w.saved);
            if (!same) std::snprintf(text, sizeof text, kFeeText, q.fee());
            cstm_msg_open(w, same ? q.tag_same : q.tag_fee, same ? kSameText : text, MSGWIN_YES | MSGWIN_NO,
                          CSTM_QUESTION_FRAMES);
            ev0 |= 0x4;
            cstm_cue(0x100CE);
            state = 1;
        } else {
            cstm_cue(0x100BF);
        }
    }
    // When both buttons are tapped in one frame, confirm wins here.
    if (!taken && cstm::region_tapped(leave)) {
        taken = true;
        cstm_msg_open(w, q.tag_leave, CSTM_LEAVE_TEXT, MSGWIN_YES | MSGWIN_NO, CSTM_QUESTION_FRAMES);
        ev0 |= 0x8;
        cstm_cue(0x100DA);
        state = 1;
    }
    return taken;
}

void cstm_fee_answer_step(CustomizeTaskWork& w, const CstmFeeQuestion& q, int& state, bool& done) {
    switch (state) {
    case 1: {
        // Runs on each frame of the question, so Yes follows the player's current points.
        cstm_check_confirm_funds(&w);
        const int answer = cstm_msg_answer(w);
        if (answer == 1) {
            if (w.message_tag == q.tag_fee) {
                // Starts from the held set and takes over only the fields this mode is paid for.
                // w.edited itself changes only after the commit has succeeded.
                CustomData changed = w.edited;
                q.keep(changed, w.saved);
                // The fields, the fee and the bookkeeping change together or not at all.
                if (cstm_commit_with_fee(changed, q.fee(), q.count)) {
                    w.edited = changed;
                    state = 3;
                } else {
                    // After a refused commit the player returns to choosing, with the choices
                    // still in w.saved.
                    state = 2;
                }
            } else if (w.message_tag == q.tag_same || w.message_tag == q.tag_leave) {
                // Nothing is charged or written on this path; the working copy simply takes the
                // held values again.
                q.restore(w.saved, w.edited);
                state = 4;
            } else {
                state = 2;
            }
            // Cleared only after the branches above have read it. With any answer not handled
            // here, state 1 stays and the question is looked at again on the next call.
            w.message_tag = 0;
        } else if (answer == 2 || answer == -2) {
            state = 2;
            w.message_tag = 0;
        }
        break;
    }
    case 2:
        if (!cstm_msg_is_open(w)) state = 0;
        break;
    case 3:
        // The cue waits for the window to close and plays once, as the state moves on at the same
        // time. The fall-through then reports done in the same call.
        if (cstm_msg_is_open(w)) break;
        cstm_cue(0x100D3);
        state = 4;
        [[fallthrough]];
    default:
        done = !cstm_msg_is_open(w);
        break;
    }
}
