// The Chip mode: the owned chips, and confirming or dropping a changed chip set (the
// changed set is the task's `saved` copy; `edited` is what the player data holds).
#include <algorithm>
#include <cstring>

#include "base/log.h"
#include "card/card_services.h"
#include "customize/cstm_modes.h"
#include "customize/cstm_select.h"
#include "customize/cstm_shared.h"
#include "customize/cstm_table.h"
#include "customize/cstm_task.h"
#include "customize/custom_data.h"
#include "customize/item_work.h"
#include "hud/msg_window.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "ui2d/touch.h"

namespace {

// Lists the owned chips and asks whether to keep or drop a changed chip set. State 0 waits for a
// button, 1 for the answer, 2 for the window to close before choosing again, and 3 for it to close
// before the mode reports that it is done. Only the chip bytes pass between w.saved and w.edited,
// so the other fields are left as they are.
constexpr int32_t kChipVoice = 0x44015729;
constexpr int kTagConfirm = 33;
constexpr int kTagLeave = 34;
const char* kConfirmText = "現在の設定を確定して、カスタマイズメニューに戻ります。\nよろしいですか？";

void copy_chips(CustomData& to, const CustomData& from) {
    // Thirty-two bytes are the sixteen chip slots of 16 bits each.
    std::memcpy(to.b + cdoff::CHIPS, from.b + cdoff::CHIPS, 32);
}

}  // namespace

namespace cstm {

void CustomizeModeChip::begin(CustomizeTaskWork& w) {
    cstm_edit_begin(w);
    state = 0;
    selected = -1;
    count = top = page = 0;
    list_shown = at_first = at_last = false;
    // Ids are gathered in rising order and stop at the array's size, before sorting; once the
    // array is full, higher ids are left out.
    for (uint32_t id = 1; id <= CSTM_ID_MAX && count < kMaxEntries; ++id)
        if ((cstm_item_kind(id) & CSTM_KIND_CHIP) && cstm_item_work_is_owned(&w.item_work, id))
            entries[count++] = uint16_t(id);
    std::stable_sort(entries, entries + count, [](uint16_t a, uint16_t b) { return cstm_cmp_item_code(a, b); });
    selected = 0;
    // The whole list is one page, so top stays 0 and both the first-page and last-page flags hold.
    page = count;
    at_first = top < 1;
    at_last = top + page >= count;
    list_shown = true;
    cstm_decide_regions(&confirm_region, &leave_region, TOUCH_ATTR_NO_FRONT);
    cstm_play_mode_voice(w, kChipVoice);
}

bool CustomizeModeChip::update(CustomizeTaskWork& w) {
    bool done = false, asked_confirm = false, asked_leave = false;
    switch (state) {
    case 0:
        // Both in one frame: the later question wins the window.
        if (region_tapped(confirm_region)) {
            cstm_cue(0x100CE);
            cstm_msg_open(w, kTagConfirm, kConfirmText, MSGWIN_YES | MSGWIN_NO, CSTM_QUESTION_FRAMES);
            asked_confirm = true;
            state = 1;
        }
        if (region_tapped(leave_region)) {
            cstm_cue(0x100DA);
            cstm_msg_open(w, kTagLeave, CSTM_LEAVE_TEXT, MSGWIN_YES | MSGWIN_NO, CSTM_QUESTION_FRAMES);
            asked_leave = true;
            // Only the question that stays open is reported in the events.
            asked_confirm = false;
            state = 1;
        }
        break;
    case 1: {
        const int answer = cstm_msg_answer(w);
        if (answer == 1) {
            if (w.message_tag == kTagConfirm) {
                // Two separate copies are kept for going back: the task's own set, and the one in
                // the player data, which the commit overwrites.
                const CustomData before = w.edited;
                CustomData held;
                pdata_get_custom(held);
                copy_chips(w.edited, w.saved);
                // A set the card will not take is not confirmed: the player data, save slot
                // 0 and both copies go back to the set held before.
                if (!cstm_commit_custom(&w.edited)) {
                    log_print(11, "cstm: the chip set was not written; kept the previous set\n");
                    pdata_set_custom(held);
                    // The failed commit has already stored the new set in the slot, so the slot
                    // must be stored again after the player data is put back.
                    save_slot_store_pdata(0, 0);
                    w.edited = before;
                    // Must follow the line above it, because it copies from the restored w.edited.
                    copy_chips(w.saved, w.edited);
                }
            } else if (w.message_tag == kTagLeave) {
                copy_chips(w.saved, w.edited);
            }
            // Reached after a refused write as well: the mode closes with the earlier set in
            // force.
            state = 3;
            w.message_tag = 0;
        } else if (answer == 2 || answer == -2) {
            // No, a timed-out question, or no window to ask with: back to choosing.
            state = 2;
            w.message_tag = 0;
        }
        break;
    }
    case 2:
        // Buttons are not read until the window is gone, so a second question cannot open over a
        // closing one.
        if (!cstm_msg_is_open(w)) state = 0;
        break;
    case 3:
        done = !cstm_msg_is_open(w);
        break;
    default: break;
    }
    at_first = top < 1;
    at_last = top + page >= count;
    list_shown = true;
    CstmChipShared& s = w.shared.chip;
    s.chip_list_sel = selected;
    s.chip_list_count = count;
    s.chip_list_top = top;
    s.chip_list_page = page;
    s.chip_list = entries;
    uint32_t* ev = w.shared.events;
    // The two question bits come from locals that start false, so each lasts for one update. Bits
    // above the low four belong to others and are kept.
    ev[0] = (ev[0] & ~0xFu) | (list_shown ? 2u : 0u) | (asked_confirm ? 4u : 0u) | (asked_leave ? 8u : 0u);
    // This mode does not turn pages, so page-turn bits left by another mode are cleared.
    ev[2] &= ~(0x1000u | 0x40000000u | 0x80000000u);
    ev[3] = (ev[3] & ~0xFu) | (at_first ? 4u : 0u) | (at_last ? 8u : 0u);
    return done;
}

void CustomizeModeChip::end(CustomizeTaskWork& w) {
    pdata_copy_custom_block(w.item_work);
    for (uint32_t id = 1; id <= CSTM_ID_MAX; ++id)
        if (cstm_item_kind(id) & CSTM_KIND_CHIP) cstm_item_work_recent_update(&w.item_work, id, false);
    pdata_set_items(w.item_work);
    count = top = page = 0;
    // The list lives inside this mode object, so the shared pointer must not outlast it.
    w.shared.chip.chip_list = nullptr;
    w.shared.chip.chip_list_count = 0;
    touch_region_destroy(&confirm_region);
    touch_region_destroy(&leave_region);
    snd_stop_cues_and_streams(true);
}

}  // namespace cstm
