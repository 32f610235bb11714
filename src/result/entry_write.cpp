// The card-writing entry modes.
#include "result/entry_write.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "ui2d/debug_console.h"
#include "base/log.h"
#include "card/card_services.h"
#include "card/cardbackup.h"
#include "card/cardbuild.h"
#include "card/cardrec.h"
#include "card/cardsession.h"
#include "card/pdata.h"
#include "core/frametiming.h"
#include "customize/cstm_records.h"
#include "customize/cstm_modes.h"
#include "customize/cstm_table.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "customize/item_work.h"
#include "hud/popup.h"
#include "core/strtbl.h"
#include "model/robparts.h"
#include "result/results/rslt_info.h"
#include "screens/entry/card_entry.h"
#include "screens/entry/entry_notice.h"
#include "screens/entry/entry_unlocks.h"
#include "screens/screens_env.h"
#include "base/version.h"
#include "sound/sound.h"
#include "sound/stream.h"

using bytes::get_u16le;
using bytes::get_u32le;
using bytes::put_u32le;

namespace {

// This and the next two are counts of update() calls, since update() takes one off timer per call.
// The seconds beside them hold at 60 calls a second (900 / 60 = 15).
constexpr int32_t kCommitLimit = 900;   // 15 s
constexpr int32_t kWriteShown = 180;    // 3 s
constexpr int32_t kAfterFailure = 18;   // 0.3 s
constexpr int32_t kCueDone = 0x100C4;
constexpr int32_t kNoticeWriteFailed = 12;
constexpr float kNoticePriority = 20.0f;
constexpr size_t kPointCounter = 96;  // the stats block's old point counter (u32)
constexpr size_t kCardIdAt = 60;

// Flags the window to close and remove itself, then forgets it. Clearing the pointer makes a
// second call harmless, which matters because end() calls this again after phase 4 has already
// done so.
void release_popup(CardEntryWork* w) {
    if (!w->popup) return;
    w->popup->flags |= POPUP_W_CLOSE | POPUP_W_REMOVE;
    w->popup = nullptr;
}

void notice_cb(SprDraw* box, uintptr_t code) { entry_txt_notice(box, int32_t(code)); }

const char* material_name_of(int m) {
    CstmCounterInfo info;
    return cstm_counter_info_of_material(m, &info) ? info.name : nullptr;
}


// Returns 0 when the record cannot be read, so a caller cannot tell that case from a stored id of
// 0.
uint32_t current_card_id() {
    CardRecord rec;
    if (!card_get_record(0, rec)) return 0;
    return get_u32le(rec.b + kCardIdAt);
}

// The image about to be written goes into the card backup record before the server step:
// a write that fails later leaves it there for the card to catch up.
bool keep_pending_image() {
    CardRecord rec;
    return card_get_record(0, rec) && card_backup_keep(rec);
}

}  // namespace

// ---- Point conversion ----

void entry_convert_points_into(uint32_t points, EntryPointConversion& out,
                               const std::function<int(int, int)>& add) {
    // Books what add reports as really added, not what was asked for, so a counter at its cap
    // shows a smaller gain. With an empty add nothing is gained. Gains accumulate, so out.gains
    // must be zero on entry; begin() clears conversion for that.
    auto give = [&](int material, int amount) {
        if (amount <= 0) return;
        const int added = add ? add(material, amount) : 0;
        if (material >= 0 && material < ENTRY_MATERIALS) out.gains[material] += added;
    };
    uint32_t p = points;
    // The first 10000 points go out as up to 20 single pieces of material 30, and the rest is
    // split from the largest unit down. With 67300 points: 20 of material 30 leave 57300, then one
    // of 32 leaves 7300, one of 31 leaves 2300, four of 30 leave 300, and those 300 are dropped.
    for (int i = 0; i < 20 && p >= 500; ++i) {
        give(30, 1);
        p -= 500;
    }
    const struct {
        int material;
        uint32_t unit;
    } units[] = {{32, 50000}, {31, 5000}, {30, 500}};
    for (const auto& u : units) {
        give(u.material, int(p / u.unit));
        p %= u.unit;
    }
    // Three more of material 32 are given whatever the points were, even 0. In the 67300 example
    // the uncapped gains end at 24, 1 and 4 for materials 30, 31 and 32.
    give(32, 3);
    out.show = 1;
}

// Works on one local copy of the stats: the counts before are noted first, the adds change the
// copy, and it is stored once at the end. The real gain of an add is read as the difference of the
// u16 counter around pdata_add_counter, which is how a cap reaches the gains.
bool entry_convert_points(EntryPointConversion& out) {
    PlayerStats st;
    pdata_get_stats(st);
    for (int m = 0; m < ENTRY_MATERIALS; ++m) out.before[m] = get_u16le(st.b + pdstats::MATERIALS + 2 * size_t(m));
    const uint32_t points = get_u32le(st.b + kPointCounter);
    entry_convert_points_into(points, out, [&](int material, int amount) {
        const size_t o = pdstats::MATERIALS + 2 * size_t(material);
        const int before = get_u16le(st.b + o);
        pdata_add_counter(material, amount, st);
        return int(get_u16le(st.b + o)) - before;
    });
    // Zeroed before the block is stored, or the same points would be converted again next time.
    put_u32le(st.b + kPointCounter, 0);
    pdata_set_stats(st);
    return true;
}

// ---- The shared write ----

void EntryCardWriteMode::play_prepare(CardEntryWork* w, int balloon, int32_t voice) {
    w->status.balloon = balloon;
    snd_play_voice_exclusive(voice);
    w->status.talk_time = float(adx_get_voice_length(voice));
    // Makes phase 8 of update() give the card back after a success too; a failure does so without
    // this flag.
    return_card = 1;
}

// Covers a mode destroyed without end(), which clears the pointer itself.
EntryCardWriteMode::~EntryCardWriteMode() {
    if (seed_window) {
        seed_window_end(seed_window);
        delete seed_window;
    }
}

// Resets the shared state and starts at phase 0. The derived modes' step and write_requested are
// not touched here; they get their 0 from the initialisers of a new object. conversion and the
// notice flags are filled later, by commit().
void EntryCardWriteMode::begin(CardEntryWork* w) {
    timer = kCommitLimit;
    phase = 0;
    notice_kind = 0;
    success = failed = 0;
    prepare(w);
    // Comes to 3599: the product is -3600, and -1 - (-3600) = 3599.
    w->time_left = -1 - int32_t(60.0f * -60.0f);
    conversion = EntryPointConversion{};
    renewal = chip = class_point = 0;
    if (!seed_window) seed_window_create(&seed_window);
}

// Goes straight to the notice phase with kind 7. After that window phase 4 heads for the exit
// instead of next_notice(), so refunds or grants already collected are not shown.
void EntryCardWriteMode::fail() {
    failed = 1;
    notice_kind = 7;
    phase = 2;
}

// Phase 7 then holds the success state until the timer has run out, before the card is handed
// back.
void EntryCardWriteMode::succeed() {
    success = 1;
    timer = kWriteShown;
    scr_se(kCueDone);
    phase = 7;
}

namespace {
// The line just printed at out + used (k bytes, negative on an error) taken off the list,
// or, when it does not fit, cut off: no half line. The entry then waits for the next
// window, or is dropped when it cannot fit even alone (the notices would never end).
// False when the window is full.
template <typename T>
bool take_line(std::vector<T>& list, char* out, int cap, int k, int& used, int& lines) {
    // snprintf returns the length the whole line needs, without the terminator, so reaching cap
    // already means it was cut. With cap 1024 and 1000 bytes used, a line of 23 bytes fits and one
    // of 24 does not.
    if (k < 0 || used + k >= cap) {
        out[used] = 0;
        if (lines == 0) {
            log_print(3, "entry: a notice line does not fit; dropped\n");
            list.erase(list.begin());
        }
        return false;
    }
    list.erase(list.begin());
    used += k;
    ++lines;
    return true;
}
}  // namespace

// Consumes the list: printed entries are removed, and those beyond four lines or the buffer stay
// for a later window. next_notice() finds them because it tests whether the list is empty.
int entry_refund_text(std::vector<EntryRefund>& list, const char* (*name)(int), char* out, int cap) {
    if (!out || cap <= 0) return 0;
    out[0] = 0;
    int lines = 0, used = 0;
    while (!list.empty() && lines < 4) {
        const EntryRefund r = list.front();
        const char* n = name ? name(r.material) : nullptr;
        const int k = std::snprintf(out + used, size_t(cap - used), "%s × %d\n", n ? n : "", int(r.count));
        if (!take_line(list, out, cap, k, used, lines)) break;
    }
    return lines;
}

// Consumes the list like entry_refund_text, up to five lines. Skipped weapons are removed without
// counting as a line, so the result can be 0 with the list emptied.
int entry_grant_text(std::vector<EntryGrant>& list, char* out, int cap) {
    static const char* const kClass[4] = {"強襲", "重火力", "遊撃", "支援"};
    static const char* const kCategory[4] = {"主武器", "副武器", "補助装備", "特別装備"};
    if (!out || cap <= 0) return 0;
    out[0] = 0;
    int lines = 0, used = 0;
    while (!list.empty() && lines < 5) {
        const EntryGrant g = list.front();
        int k = 0;
        if (g.weapon) {
            if (g.arms < 0 || g.arms > 1010) {
                list.erase(list.begin());
                continue;
            }
            int c = -1, t = -1;
            // The lowest set bit wins in both groups. Flags 0x42 give c = 1 from bit 0x2 and t = 2
            // from bit 0x40, which prints 重火力 and 補助装備.
            for (int i = 0; i < 4; ++i) {
                if (c < 0 && (g.arms_flags & (0x1u << i))) c = i;
                if (t < 0 && (g.arms_flags & (0x10u << i))) t = i;
            }
            if (c < 0 || t < 0) {  // no class or category: skipped
                list.erase(list.begin());
                continue;
            }
            k = std::snprintf(out + used, size_t(cap - used), "%s兵装の%s「%s」\n", kClass[c], kCategory[t],
                              g.name ? g.name : "");
        } else {
            k = std::snprintf(out + used, size_t(cap - used), "機体パーツ「%s」\n", g.name ? g.name : "");
        }
        if (!take_line(list, out, cap, k, used, lines)) break;
    }
    return lines;
}

// One or two lines give 0x2101, three or more 0x4101. No lines give 0x1101, the word phase 2 also
// uses for its plain notices.
uint32_t entry_list_notice_flags(int lines) {
    if (lines <= 0) return 0x1101;
    return lines <= 2 ? 0x2101 : 0x4101;
}

bool material_order_less(int a, int b) { return cstm_cmp_material_order(a, b); }

// Items equal in both rank and the low byte of kind_word compare false both ways, so the stable
// sort of the grants leaves them in ascending id order.
bool item_order_less(uint32_t a, uint32_t b) {
    const CustomItem* ia = cstm_get_item(a);
    const CustomItem* ib = cstm_get_item(b);
    if (!ia || !ib) return false;
    if (ia->sort_rank != ib->sort_rank) return ia->sort_rank < ib->sort_rank;
    return (ia->kind_word & 0xFF) < (ib->kind_word & 0xFF);
}

// ---- Version-up grants and refunds ----

namespace {

constexpr uint32_t kItemLast = 18526;
constexpr int kPartTypes = 31;
// The current ownership runs from OWNED up to OWNED_SAVED, so the difference of the offsets is its
// length. The same number of bytes is copied onto the saved half after a grant.
constexpr size_t kOwnedBytes = iwoff::OWNED_SAVED - iwoff::OWNED;

// Adds the counts to the player's materials (the counter's caps apply) and stores them.
void add_materials(const uint16_t (&counts)[ENTRY_MATERIALS]) {
    PlayerStats st;
    pdata_get_stats(st);
    for (int m = 0; m < ENTRY_MATERIALS; ++m)
        if (counts[m]) pdata_add_counter(m, counts[m], st);
    pdata_set_stats(st);
}

// Builds the display entry for one item; false for an unknown id or one that is neither weapon nor
// part. The name is stored as a pointer, so the table's string must outlive the list.
bool grant_of(uint32_t id, EntryGrant& out) {
    const CustomItem* it = cstm_get_item(id);
    if (!it) return false;
    const uint32_t kind = it->kind_word & CSTM_KIND_MASK;
    out = EntryGrant{id, false, 1011, 0, ""};
    if (kind == CSTM_KIND_ARMS) {
        out.weapon = true;
        // An index above 1010 becomes 1011, the mark for no weapon, and entry_grant_text drops
        // such an entry.
        out.arms = it->kind_value <= 1010 ? int32_t(it->kind_value) : 1011;
        if (out.arms <= 1010) {
            out.arms_flags = get_arms_record(out.arms, false).flags;
            const char* n = get_arms_name(out.arms);
            out.name = n ? n : "";
        }
        return true;
    }
    if (kind == CSTM_KIND_PART) {
        const RobPartRow* p = rob_parts_get(it->kind_value);
        const char* n = p ? strtbl_get(uint32_t(p->name)) : nullptr;
        out.name = n ? n : "";
        return true;
    }
    return false;
}

}  // namespace

// The vector index is lost once zero counts are left out, so each entry carries its material
// number for the sort and the name lookup.
void entry_refund_list(const uint16_t (&counts)[ENTRY_MATERIALS], std::vector<EntryRefund>& out) {
    out.clear();
    for (int m = 0; m < ENTRY_MATERIALS; ++m)
        if (counts[m]) out.push_back({m, counts[m]});
    std::stable_sort(out.begin(), out.end(),
                     [](const EntryRefund& a, const EntryRefund& b) { return material_order_less(a.material, b.material); });
}

bool entry_grant_version_items(std::vector<EntryRefund>& owned_refund, std::vector<EntryGrant>& granted,
                               uint32_t version) {
    CustomItemWork owned;
    pdata_copy_custom_block(owned);
    // Taken before anything is granted: the items to announce are those owned afterwards but not
    // in this copy.
    const CustomItemWork before = owned;
    bool changed = false;
    uint16_t counts[ENTRY_MATERIALS] = {};
    // The customise table's unlock list is the list of equipment supplied by game version.
    entry_refund_supplied(counts, owned, version);
    entry_refund_list(counts, owned_refund);
    if (!owned_refund.empty()) {
        add_materials(counts);
        changed = true;
    }
    granted.clear();
    if (entry_grant_supplied(owned, version)) {
        // Limits the notice to one robot part per part type, the one with the lowest id, while new
        // weapons are all collected. If two new parts share type 3, the second stays owned but is
        // not announced.
        bool part_type_seen[kPartTypes] = {};
        std::vector<uint32_t> ids;
        for (uint32_t id = 1; id <= kItemLast; ++id) {
            const uint32_t kind = cstm_item_kind(id);
            if (kind != CSTM_KIND_PART && kind != CSTM_KIND_ARMS) continue;
            if (!cstm_item_work_is_owned(&owned, id) || cstm_item_work_is_owned(&before, id)) continue;
            if (kind == CSTM_KIND_PART) {
                const CustomItem* it = cstm_get_item(id);
                const RobPartRow* p = it ? rob_parts_get(it->kind_value) : nullptr;
                const int type = p ? p->kind : -1;
                if (type < 0 || type >= kPartTypes || part_type_seen[type]) continue;
                part_type_seen[type] = true;
            }
            ids.push_back(id);
        }
        std::stable_sort(ids.begin(), ids.end(), item_order_less);
        for (uint32_t id : ids) {
            EntryGrant g;
            if (grant_of(id, g)) granted.push_back(g);
        }
        if (!granted.empty()) {
            // The previous-ownership half follows, so the grant is not found again.
            std::memcpy(owned.b + iwoff::OWNED_SAVED, owned.b + iwoff::OWNED, kOwnedBytes);
            pdata_set_items(owned);
            changed = true;
        }
    }
    if (changed) {
        card_build_update_record();
        save_slot_store_pdata(0, 0);
    }
    return changed;
}

// Scraps into local copies first, so when none of the four items is there to scrap, the function
// returns false with the player's data untouched. It does not look at the version, and running it
// again after the chips are gone changes nothing.
bool entry_refund_aim_chips(uint32_t& chip_flags, std::vector<EntryRefund>& chip_refund) {
    chip_refund.clear();
    CustomItemWork owned;
    pdata_copy_custom_block(owned);
    uint16_t counts[ENTRY_MATERIALS] = {};
    bool changed = false;
    for (uint32_t item : {4459u, 6282u, 6283u, 6284u}) {
        if (!cstm_item_scrap(item, &owned, counts)) continue;
        changed = true;
        // Item 4459 is refunded like the others but does not set the flag.
        if (item != 4459u) chip_flags |= 1u;
    }
    if (!changed) return false;
    entry_refund_list(counts, chip_refund);
    pdata_set_items(owned);
    add_materials(counts);
    pdata_recompute_custom();
    card_build_update_record();
    save_slot_store_pdata(0, 0);
    return true;
}

// Picks the first thing still to be shown, in a fixed order, and comes back here after each window
// closes. Phase 2 clears the flag or takes entries off the list it shows, so the round ends. Six
// refunds, for example, take two windows of the same kind, with four lines and then two.
void EntryCardWriteMode::next_notice() {
    if (renewal) notice_kind = 1;
    else if (chip) notice_kind = 2;
    else if (class_point) notice_kind = 3;
    else if (!chip_refund.empty()) notice_kind = 4;
    else if (!owned_refund.empty()) notice_kind = 5;
    else if (!granted.empty()) notice_kind = 6;
    else notice_kind = 0;
    if (notice_kind) {
        phase = 2;
        return;
    }
    // The materials of the conversion in the seed window, then the write counts as done.
    if (conversion.show) {
        phase = 5;
        return;
    }
    succeed();
}

// Runs one phase per frame: 0 commit, 1 wait for the write, 2 open a notice, 3 wait for its
// answer, 4 wait until it has closed, 5 and 6 the seed window, 7 a pause, 8 hand back and leave, 9
// idle. The return value is false throughout; leaving is signalled through pending_mode and
// closing.
bool EntryCardWriteMode::update(CardEntryWork* w) {
    if (timer > 0) --timer;
    w->hold_time = 1;
    writing = 0;
    const bool reader_busy = card_is_busy(0) || card_is_processing(0);
    switch (phase) {
    case 0:
        // The limit covers the whole of phase 0, including the wait for the server. It is tested
        // before commit(), so no new write is requested in the frame the time runs out.
        if (timer <= 0 || has_failed(w)) {
            fail();
        } else if (!reader_busy && commit(w)) {
            // commit() is polled until it returns true, and only while the reader is idle. From
            // here the timer no longer means the commit limit but the least time the writing state
            // is shown.
            timer = kWriteShown;
            phase = 1;
        }
        break;
    case 1:
        if (timer > 0) writing = 1;
        // Both must be over: a quick write still shows for the full time, and a slow one holds the
        // phase after the timer has reached 0.
        if (writing || reader_busy) break;
        // A server step that failed in the commit's own frame is a failure too, not a write
        // with nothing wrong.
        if (card_write_failed(0) || has_failed(w)) {
            fail();
        } else {
            if (server_ahead) {
                // The backup is dropped only once the write is known to be good. On the failure
                // branch above, both it and server_ahead stay.
                card_backup_drop(current_card_id());
                server_ahead = 0;
            }
            next_notice();
        }
        break;
    case 2: {
        uint32_t flags = 0x1101;
        float seconds = 10.0f;
        int32_t code = -1;
        switch (notice_kind) {
        case 1:
            // Cleared as the notice opens, or next_notice() would choose it again. This kind
            // leaves code at -1, so its window gets no text callback.
            renewal = 0;
            flags = 0x804101;
            seconds = 20.0f;
            break;
        case 2:
            chip = 0;
            code = 20;
            break;
        case 3:
            class_point = 0;
            code = 19;
            break;
        case 4:
        case 5:
        case 6: {
            // Building the text removes the entries, so this must run once per window. The
            // callback is handed the address of list_text, a member, which therefore has to stay
            // unchanged while the window is open; phases 3 and 4 wait for it to close before the
            // next text is built.
            const int lines = notice_kind == 6 ? entry_grant_text(granted, list_text, int(sizeof list_text))
                                               : entry_refund_text(notice_kind == 4 ? chip_refund : owned_refund,
                                                                   material_name_of, list_text, int(sizeof list_text));
            flags = entry_list_notice_flags(lines);
            if (popup_open(&w->popup, 8, flags, seconds) && w->popup) {
                popup_set_text_callback(&w->popup, notice_kind == 4 ? entry_txt_aim_refund
                                                                     : (notice_kind == 5 ? entry_txt_owned_refund : entry_txt_grant),
                                        uintptr_t(list_text));
                popup_set_priority(&w->popup, kNoticePriority);
            }
            phase = 3;
            break;
        }
        case 7:
            code = kNoticeWriteFailed;
            if (server_ahead)
                log_print(3, "entry: the card write failed after the server step; the card is behind the server\n");
            break;
        default:
            phase = 7;
            break;
        }
        // Kinds 4 to 6 have already opened their own window and the default case wants none, so
        // the shared opening below must be skipped for them.
        if (phase == 7 || phase == 3) break;
        if (popup_open(&w->popup, 8, flags, seconds) && w->popup) {
            if (code >= 0) popup_set_text_callback(&w->popup, notice_cb, uintptr_t(code));
            popup_set_priority(&w->popup, kNoticePriority);
        }
        phase = 3;
        break;
    }
    case 3:
        // A window that could not be opened counts as answered, here and in phase 4, so the mode
        // cannot hang on it. On a timeout only the cursor is set; the phase moves on when a later
        // frame reads result 0.
        if (!w->popup || popup_get_result(&w->popup) == 0) {
            phase = 4;
        } else if (popup_is_timed_out(&w->popup)) {
            popup_set_cursor(&w->popup, 4);
        }
        break;
    case 4:
        if (!w->popup || popup_is_closed(&w->popup)) {
            release_popup(w);
            // Kinds 1 to 6 go on to whatever is left to show. Kind 7, the failure, pauses for 18
            // frames and leaves.
            if (notice_kind >= 1 && notice_kind <= 6) {
                next_notice();
            } else {
                timer = kAfterFailure;
                phase = 7;
            }
        }
        break;
    case 5:
        if (seed_window) {
            seed_window_show_counts(seed_window, conversion.before, conversion.gains);
            seed_window_raise_depth(seed_window);
        }
        conversion.show = 0;
        phase = 6;
        break;
    case 6:
        // Looked at from the frame after phase 5 on, so the window has had at least one
        // seed_window_update since it was raised. Without a window the write counts as done at
        // once.
        if (!seed_window || seed_window->state == 0) succeed();
        break;
    case 7:
        if (timer <= 0) phase = 8;
        break;
    case 8:
        if ((return_card || !success) && card_is_in_use(0)) entry_reset_card(this, true);
        w->pending_mode = ENTRY_CHECK_CARD;
        w->closing = 1;
        // Phase 9 has no case, so the hand-back and the mode change happen once even if update()
        // is called again while closing.
        phase = 9;
        break;
    default:
        break;
    }
    if (seed_window) seed_window_update(seed_window);
    w->status.writing = writing;
    w->status.write_succeeded = success;
    w->status.write_failed = failed;
    return false;
}

// May come in the middle of a notice, so the window is flagged for closing here too. Clearing
// seed_window keeps the destructor from freeing it a second time.
void EntryCardWriteMode::end(CardEntryWork* w) {
    adx_stop_voices();
    release_popup(w);
    if (seed_window) {
        seed_window_end(seed_window);
        seed_window_destroy(seed_window);
        delete seed_window;
        seed_window = nullptr;
    }
}

void EntryCardWriteMode::draw(CardEntryWork*) {
    con_locate_cell(5.0f, 5.0f);
    con_printf("phase:%d\n", phase);
    if (seed_window) seed_window_draw(seed_window);
}

// ---- Registration ----

void EntryModeRegist::prepare(CardEntryWork* w) { play_prepare(w, 3, 0x44015601); }

// Returns true while waiting and is called again each frame. Step 0 prepares the record and sends
// it, step 1 waits for the session; false means step holds the outcome, 2 or 3.
bool entry_regist_steps(CardEntryWork* w, EntryModeRegist* m) {
    switch (m->step) {
    case 0: {
        // With a forced rename the record is marked registered only for a new registration.
        // Without one it is marked either way, and new_registration decides between updating the
        // record and card_record_fill_new().
        if (w->forced_rename) {
            if (w->new_registration) card_record_mark_registered();
            card_build_update_record();
        } else if (w->new_registration) {
            card_record_mark_registered();
            card_build_update_record();
        } else {
            card_record_mark_registered();
            card_record_fill_new();
        }
        card_record_to_save_slot();
        save_slot_store_pdata(0, 0);
        if (!keep_pending_image()) log_print(3, "entry: the card image was not kept before the server step\n");
        // Set before the outcome is known, so a failure from here on, a timeout included, is
        // logged as the card being behind the server.
        m->server_ahead = 1;
        card_session_send_card();
        m->step = 1;
        return true;
    }
    case 1:
        // There is no limit of its own here; the timer of phase 0 ends a session that does not
        // open again.
        if (card_session().state != CARD_SESSION_OPEN) return true;
        card_build_update_record();
        m->step = card_session().success ? 2 : 3;
        return false;
    default:
        return false;
    }
}

bool EntryModeRegist::commit(CardEntryWork* w) {
    if (entry_regist_steps(w, this)) return false;
    // After a failed server step no write is requested, yet commit() returns true. That moves
    // update() to phase 1, where has_failed() turns it into the failure notice.
    if (step != 3 && !write_requested) {
        card_request_write(0, nullptr, false, nullptr);
        write_requested = 1;
    }
    return true;
}

// ---- Transfer to a new card ----

void EntryModeUpdateCard::prepare(CardEntryWork* w) { play_prepare(w, 2, 0x4401560B); }

// Returning false means try again next frame, until the commit limit. The takeover is requested
// only with exactly two data sets counted and a block status other than 0x80000000.
bool EntryModeUpdateCard::commit(CardEntryWork*) {
    if (card_get_data_count(0) != 2 || card_get_block_status(-1) == 0x80000000u) return false;
    return card_request_takeover();
}

// ---- Version-up ----

void EntryModeVersionUp::prepare(CardEntryWork* w) { play_prepare(w, 10, 0x44015615); }

// Works like entry_regist_steps, but step 0 also converts the old data and collects what the
// notices will show: point conversion, grants, chip refunds and version flags. All of that is done
// before the send.
bool entry_versionup_steps(EntryModeVersionUp* m, CardEntryWork* w) {
    switch (m->step) {
    case 0: {
        const bool ok = card_reload_current_record();
        CardRecord rec;
        // Without a readable record the version counts as 0.
        uint32_t v = card_get_record(0, rec) ? get_u32le(rec.b + 4) : 0;
        if (w->keep_old_record) {
            card_record_to_save_slot();
            save_record_convert_from_card(rec, uint32_t(w->server_values[0]), uint32_t(w->server_values[1]));
            save_slot_load_pdata(-3, false);
            // Must follow the load above, since it converts the point counter in the player's
            // current stats.
            entry_convert_points(m->conversion);
        }
        if (!ok) log_print(3, "entry: the old card record was not reloaded\n");
        // Equipment supplied since the card's version, and the withdrawn aim-correction chips.
        const uint32_t running = uint32_t(version_to_int(version_game_text()));
        // After a good reload, grants need an unsealed record older than the running version and
        // at least one item supplied since. With v equal to running nothing is granted. A failed
        // reload skips those tests.
        if (!ok || (!card_record_is_sealed(0) && v < running && entry_items_since(v) > 0))
            entry_grant_version_items(m->owned_refund, m->granted, v);
        entry_refund_aim_chips(m->chip_flags, m->chip_refund);
        VersionNotices n;
        save_record_convert_old(int(v), n);
        m->renewal = n.renewal;
        m->chip = n.chip;
        m->class_point = n.class_point;
        save_slot_load_pdata(-3, false);
        save_slot_store_pdata(0, 0);
        // The data goes from the converted save record to the player data, to slot 0 and then to
        // the card record. The backup image below is read from that record, so it has to be kept
        // after this line.
        save_slot_to_card_record(nullptr, 0);
        if (!keep_pending_image()) log_print(3, "entry: the card image was not kept before the server step\n");
        m->server_ahead = 1;
        card_session_send_save();
        m->step = 1;
        return true;
    }
    case 1: {
        const CardSession& s = card_session();
        if (s.state != CARD_SESSION_OPEN) return true;
        card_build_update_record();
        // Stricter than registration: a session that reports success with second set also counts
        // as failed.
        m->step = (s.success && !s.second) ? 2 : 3;
        return false;
    }
    default:
        return false;
    }
}

bool EntryModeVersionUp::commit(CardEntryWork* w) {
    if (entry_versionup_steps(this, w)) return false;
    if (step != 3 && !write_requested) {
        card_request_write(0, nullptr, false, nullptr);
        write_requested = 1;
    }
    return true;
}

// Each call returns a new heap object, which is what starts step and write_requested at 0 for the
// mode.
EntryModeBase* entry_regist_make() { return new EntryModeRegist; }
EntryModeBase* entry_update_card_make() { return new EntryModeUpdateCard; }
EntryModeBase* entry_versionup_make() { return new EntryModeVersionUp; }

void entry_write_register() {
    entry_mode_register(ENTRY_REGIST, entry_regist_make);
    entry_mode_register(ENTRY_UPDATE_CARD, entry_update_card_make);
    entry_mode_register(ENTRY_VERSION_UP, entry_versionup_make);
}
