// The customise Menu and the material transfer (see cstm_modes.h).
#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "card/card_services.h"
#include "card/opsetting.h"
#include "customize/customize_imports.h"
#include "customize/cstm_records.h"
#include "customize/cstm_modes.h"
#include "customize/cstm_select.h"
#include "customize/cstm_task.h"
#include "customize/shop.h"
#include "hud/msg_window.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "ui2d/touch.h"

namespace {

constexpr int32_t kMenuVoice = 0x44015720;
// The position in this table is the menu entry's number throughout: it indexes enabled and
// item_regions, and update turns it into a mode id by adding one, so reordering the names changes
// which mode each button opens.
const char* const kItemNodes[5] = {"t_kitai", "t_shop", "t_color", "t_chara", "t_token"};

const char* kRequestLine = "ＯＲＶＩＸから素材送信リクエストがあります。";
const char* kResetLine = "素材送信リクエストはＯＲＶＩＸで再設定できます。";

bool shop_closed() { return (op_setting_flags() & 0x20) != 0; }

void open_text(CustomizeTaskWork& w, int tag, const char* text, uint32_t buttons) {
    cstm_msg_open(w, tag, text, buttons, -1);
}

// Opens the window for one stage of the transfer dialogue. The tag is kept with the window and
// read back in step 1 of update, where 35 is the one tag that asks a real question and the others
// just report a result. A tag without a case opens nothing.
void open_request(CustomizeTaskWork& w, int tag) {
    char red[256], text[1024];
    switch (tag) {
    case 35:
        cstm_red_line(red, sizeof red, "送信を行った素材は、カードに戻せません。");
        std::snprintf(text, sizeof text, "%s\n\n素材送信を行いますか？\n%s", kRequestLine, red);
        open_text(w, tag, text, MSGWIN_YES | MSGWIN_NO);
        break;
    case 39:
        cstm_red_line(red, sizeof red, kResetLine);
        std::snprintf(text, sizeof text, "%s\n\nカードの所持素材が足りないため、リクエストをキャンセルしました。\n%s",
                      kRequestLine, red);
        open_text(w, tag, text, MSGWIN_OK);
        break;
    case 37:
        cstm_red_line(red, sizeof red, "素材の所持数に変化はありません。");
        std::snprintf(text, sizeof text, "素材送信を中止しました。\n%s\n再度、素材送信を行ってください。", red);
        open_text(w, tag, text, MSGWIN_OK);
        break;
    case 38:
        cstm_red_line(red, sizeof red, kResetLine);
        std::snprintf(text, sizeof text, "\nリクエストをキャンセルしました。\n%s", red);
        open_text(w, tag, text, MSGWIN_OK);
        break;
    default: break;
    }
}

}  // namespace

// The text of a sent transfer: the first line, then one line per listed material.
void cstm_transfer_sent_text(char* out, size_t cap) {
    if (!out || cap == 0) return;
    int n = std::snprintf(out, cap, "%s", "送信を完了しました。");
    CstmTransferRequest r;
    if (!cstm_imports().transfer_request(&r)) return;
    PlayerStats st;
    pdata_get_stats(st);
    // snprintf returns the length it wanted to write, so n can pass cap once the text is cut.
    // Testing n against cap before each line ends the loop there and keeps cap - n from wrapping
    // round.
    for (int i = 0; i < 4 && n >= 0 && size_t(n) < cap; ++i) {
        const int m = r.index[i];
        // Skips unused slots: the default index 0xFFFF is above 34, and 0 is no material either.
        if (m < 1 || m > 34) continue;
        CstmCounterInfo info;
        const char* name = cstm_counter_info_of_material(m, &info) && info.name ? info.name : "";
        // Counts are 16-bit, so material 3 lies 6 bytes past MATERIALS. update calls this function
        // after the transfer is settled, so the figure is the holding at that point.
        const int have = bytes::get_u16le(st.b + pdstats::MATERIALS + 2 * size_t(m));
        n += std::snprintf(out + n, cap - size_t(n), "\n%s %d個 送信完了 （所持数 %d個）", name, int(r.amount[i]), have);
    }
}

namespace cstm {

void CustomizeModeMenu::begin(CustomizeTaskWork& w) {
    w.camera_button_enabled = 0;
    w.camera_turned = 0;
    if (w.camera_region) w.camera_region->attr |= TOUCH_ATTR_NO_HITS;
    state = 0;
    transfer_step = 0;
    cursor = 0;
    for (uint8_t& e : enabled) e = 1;
    // A pending transfer takes over the menu on the first entry alone. The flag is cleared just
    // below whether or not one was found, so coming back from another mode starts at the choice.
    if (cstm_transfer_pending() && w.first_entry) {
        state = 3;
        transfer_step = 0;
    }
    w.first_entry = 0;
    enabled[4] = cstm_exchange_count() > 0;
    // Must come after the exchange test above, because a closed shop also switches entry 4 off
    // when there are exchanges to offer. Entry 0 stays usable.
    if (shop_closed())
        for (int i = 1; i <= 4; ++i) enabled[i] = 0;
    for (int i = 0; i < 5; ++i) region_make(&item_regions[i], CSTM_LAYOUT_MENU, kItemNodes[i], TOUCH_ATTR_NO_FRONT);
    region_make(&leave_region, CSTM_LAYOUT_MENU, "t_menu", TOUCH_ATTR_NO_FRONT);
    cstm_play_mode_voice(w, kMenuVoice);
}

// Runs one frame of the menu. A tap in state 0 sets state 1 or 2 but still returns false, so its
// event bit is published for a frame; the next call fills in the destination and returns true.
// State 3 walks the transfer steps and ends in state 0.
bool CustomizeModeMenu::update(CustomizeTaskWork& w) {
    bool done = false, chosen = false, leave = false;
    switch (state) {
    case 0: {
        int pick = -1;
        // The search stops at the first usable entry tapped. A tapped entry that is switched off
        // gives the refusal cue and the loop goes on.
        for (int i = 0; i < 6 && pick < 0; ++i) {
            if (!region_tapped(item_regions[i])) continue;
            if (enabled[i]) pick = i;
            else cstm_cue(0x100BF);
        }
        if (pick >= 0) {
            cursor = pick;
            state = 1;
            chosen = true;
        } else if (region_tapped(leave_region)) {
            state = 2;
            leave = true;
        }
        if (chosen || leave) cstm_cue(0x100CE);
        break;
    }
    case 1:
        // Mode ids start at 1 here: cursor 2 gives mode 3. A cursor outside 0 to 4 falls back to
        // mode 1.
        w.next_mode_id = cursor >= 0 && cursor <= 4 ? cursor + 1 : 1;
        done = true;
        break;
    case 2:
        w.finish_requested = 1;
        done = true;
        break;
    case 3:
        switch (transfer_step) {
        case 0:
            // When the card lacks the materials, the refusal is recorded before its window opens,
            // so the result does not depend on the player closing it.
            if (cstm_transfer_can_send()) {
                open_request(w, 35);
            } else {
                cstm_transfer_settle(3);
                open_request(w, 39);
            }
            transfer_step = 1;
            break;
        case 1: {
            // Taken before the answer is fetched and before the branches below zero message_tag,
            // since the tag decides what the answer means.
            const int tag = w.message_tag;
            const int answer = cstm_msg_answer(w);
            if (answer == -2) {
                // No window to ask with: nothing is sent.
                if (tag == 35) cstm_transfer_settle(3);
                transfer_step = 5;
            } else if (answer == 2) {
                if (tag == 35) {
                    cstm_transfer_settle(2);
                    transfer_step = 4;
                } else {
                    transfer_step = 5;
                }
                w.message_tag = 0;
            } else if (answer == 0 || answer == 1) {
                if (tag == 35) {
                    // The settle call returns the answer it really recorded. If the materials
                    // could not be taken it is not 1, and step 3 then tells the player that
                    // nothing was sent.
                    if (cstm_transfer_settle(1) == 1) {
                        pdata_get_stats(w.stats);
                        transfer_step = 2;
                    } else {
                        transfer_step = 3;
                    }
                } else {
                    transfer_step = 5;
                }
                w.message_tag = 0;
            }
            break;
        }
        case 2:
            // Steps 2 to 4 wait for the question window to close before opening the result window,
            // then go back to step 1. The new tag is not 35, so any answer there leads on to step
            // 5.
            if (!cstm_msg_is_open(w)) {
                char text[1024];
                cstm_transfer_sent_text(text, sizeof text);
                open_text(w, 36, text, MSGWIN_OK);
                transfer_step = 1;
            }
            break;
        case 3:
            if (!cstm_msg_is_open(w)) {
                open_request(w, 37);
                transfer_step = 1;
            }
            break;
        case 4:
            if (!cstm_msg_is_open(w)) {
                open_request(w, 38);
                transfer_step = 1;
            }
            break;
        case 5:
            // The save slot is rebuilt before the card write is requested, so the write carries
            // the settled data. Moving straight to step 6 makes this happen once.
            save_slot_store_pdata(0, 0);
            save_slot_write_card(nullptr);
            transfer_step = 6;
            break;
        default:
            if (!cstm_msg_is_open(w)) state = 0;
            break;
        }
        break;
    default: break;
    }
    w.shared.menu_enabled = enabled;
    w.shared.menu_cursor = cursor;
    uint32_t& ev = w.shared.events[0];
    // Bits 0 and 2 are rewritten each frame and the other bits kept, so a choice (1) or a leave
    // (4) shows for a single update.
    ev = (ev & ~5u) | (chosen ? 1u : 0u) | (leave ? 4u : 0u);
    return done;
}

void CustomizeModeMenu::end(CustomizeTaskWork&) {
    for (TouchRegion*& r : item_regions) touch_region_destroy(&r);
    touch_region_destroy(&leave_region);
    snd_stop_cues_and_streams(true);
}

}  // namespace cstm
