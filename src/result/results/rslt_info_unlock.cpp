// The unlock panel: brings the player's item block up to date, then tells what the battle
// unlocked (happenings achieved, licences, granted and supplied equipment, level rewards,
// new kinds of items) in notice windows and its own supply window, and stores the item
// block once with its announced copies brought level.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "arms/armsparam.h"
#include "base/bytes.h"
#include "base/log.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "core/frametiming.h"
#include "core/strtbl.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "customize/item_work.h"
#include "field/happening.h"
#include "hud/popup.h"
#include "customize/title_pick.h"
#include "model/robparts.h"
#include "result/results/rslt_frame.h"
#include "result/results/rslt_info.h"
#include "result/results/rslt_task.h"
#include "result/results/rslt_steps.h"
#include "score/score_box.h"
#include "screens/screens_env.h"
#include "ui2d/touch.h"

namespace {

const char* happening_name(int kind) {
    const char* n = happening_kind_name(kind);
    return n ? n : "";
}

constexpr uint32_t kSupplyLayout = 0x120008;
constexpr int kMaxLines = 8;
constexpr int kItemEnd = 18527;

// The order of entries is the order of lines in the notice. Checker 0 walks the table with a
// literal bound of 24, so an added entry needs that bound raised too.
const int kHappenings[24] = {75,  76,  77,  109, 110, 111, 112, 116, 133, 134, 146, 147,
                             148, 149, 165, 166, 154, 155, 156, 157, 158, 159, 160, 161};
// Two entries per class, in the order of kClassNames: an even index stands for slot 2 of the
// class, an odd one for slot 3. Index 5, licence item 16, is therefore class 2, slot 3.
const uint16_t kSlotLicences[8] = {7, 8, 11, 12, 15, 16, 19, 20};
const char* kClassNames[4] = {"強襲兵装", "重火力兵装", "遊撃兵装", "支援兵装"};
// The index must match both users: the slot number passed to cd_arms() for the licences, and the
// position of the weapon flag among 0x10, 0x20, 0x40 and 0x80 in supply_message_text_cb().
const char* kSlotNames[4] = {"主武器", "副武器", "補助装備", "特別装備"};

struct KindLine {
    uint32_t kind;
    const char* text;
};
// One line per kind of item, shown in this order by checker 6. The eight rows just fill a window
// of kMaxLines, as that checker puts them in a single message and does not split it.
const KindLine kKindLines[8] = {
    {0x40, "新しい武器が購入可能になりました。\n"},
    {0x1, "新しい機体パーツが購入可能になりました。\n"},
    {0x2, "新しい機体ペイントが選択可能になりました。\n"},
    {0x8, "新しいキャラクターパーツが選択可能になりました。\n"},
    {0x800, "新しい通り名を獲得しました。\n"},
    {0x400, "新しいエンブレムを獲得しました。\n"},
    {0x200, "新しいチップが開発可能になりました。\n"},
    {0x1000, "新しいボイスピッチが選択可能になりました。\n"},
};

// Usable ids run from 1 to 18526. kind_of() gives 0 for others, so a test of kind bits also
// rejects empty and out-of-range ids.
bool item_ok(uint32_t id) { return id != 0 && id != 0xFFFF && id < uint32_t(kItemEnd); }
uint32_t kind_of(uint32_t id) { return item_ok(id) ? cstm_item_kind(id) : 0; }
// Gives the arms number of an item, 0 to 1010. 1011 means there is no such item, and callers test
// for it before asking for flags; an item whose value is above 1010 falls back to arms 0.
int arms_of(uint32_t id) {
    const CustomItem* it = item_ok(id) ? cstm_get_item(id) : nullptr;
    if (!it) return 1011;
    return it->kind_value <= 1010 ? int(it->kind_value) : 0;
}
// Weapons with arms flag 0x100 get a supply window each from checker 3, and checker 6 leaves them
// out of the general line on new weapons, so that they are not announced twice.
bool granted_weapon(uint32_t id) {
    const int a = arms_of(id);
    return a < 1011 && (get_arms_flags(a, false) & 0x100);
}

// Appends text to the message, never past its end.
void append(char* msg, size_t cap, const char* text) {
    const size_t n = std::strlen(msg);
    // The write starts on the old terminator and snprintf ends the text within cap, so a long text
    // is cut short. With no room left for a character the message stays as it was.
    if (n + 1 < cap) std::snprintf(msg + n, cap - n, "%s", text ? text : "");
}
// A table text with its first "%s" replaced literally (the table's text is data, not a
// format for printf).
void append_with(char* msg, size_t cap, const char* pattern, const char* value) {
    // A missing pattern shows the value alone. A pattern without "%s" is shown as it stands and
    // the value is dropped.
    if (!pattern) pattern = "%s";
    const char* at = std::strstr(pattern, "%s");
    if (!at) {
        append(msg, cap, pattern);
        return;
    }
    std::string s(pattern, size_t(at - pattern));
    s += value ? value : "";
    s += at + 2;
    append(msg, cap, s.c_str());
}

using rsltui::obj_done;
using rsltui::region_enable;
using rsltui::region_pressed;

// Drops the bool that rslt_cb_text() returns, because the popup's text callback has to return
// nothing.
void popup_text_cb(SprDraw* box, uintptr_t text) { rslt_cb_text(box, text); }

}  // namespace

// State 0 leaves the panel idle: update() does no work on the findings until the owning page sets
// state to 1. The objects and the OK region are made here, ahead of that, so draw() and
// supply_update() can run on each frame from now on.
void RsltUnlockInfo::begin(RsltWork*) {
    state = step = 0;
    notice_flags = 0;
    done = 0;
    lines = cursor = checker = 0;
    message[0] = 0;
    item_id = 0;
    notice = nullptr;
    refresh = 0;
    std::memset(ran_once, 0, sizeof ran_once);
    supplied_count = 0;
    reward_pending = 0;
    prepared = written = 0;
    supply_state = supply_hold = 0;
    shown_count = 0;
    for (AetSlot& s : supply_slots) aet_obj_ensure(&s.obj);
    touch_region_create(&supply_ok, kSupplyLayout, "t_payment_ok");
    // The region takes no presses until supply_update() puts a window on screen.
    region_enable(supply_ok, false);
}

// Replaces the two title words kept side by side at NAME and NAME + 2 of the custom data. False
// means that nothing was stored: the option is off, there is no custom data, or no title was
// picked. On true the caller has the player's plate rebuilt.
bool rslt_auto_title(const CustomItemWork& items) {
    if (!pdata_auto_title_enabled()) return false;
    CustomData cd;
    if (!pdata_get_custom(cd)) return false;
    uint16_t titles[2] = {cd_u16(cd, cdoff::NAME), cd_u16(cd, cdoff::NAME + 2)};
    if (!title_pick_newest(titles, items)) return false;
    cd_set_u16(cd, cdoff::NAME, titles[0]);
    cd_set_u16(cd, cdoff::NAME + 2, titles[1]);
    pdata_set_custom(cd);
    return true;
}

// Works on the panel's own item block. The results reach the card data only through commit(), so
// the announcements compare the new state with the saved one for as long as the panel runs.
void RsltUnlockInfo::prepare() {
    pdata_copy_custom_block(items);
    if (cstm_unlock_list_count(0) > 0) cstm_item_work_eval_unlock_list(&items, false);
    // The place in the sequence matters: after the unlock list and before the two general
    // evaluations. The supply windows thus cover what was newly owned at this point, and items
    // that the later steps grant do not get into the queue.
    unlock_collect_supplied();
    cstm_item_work_eval_unlocks(&items, 0);
    cstm_item_work_eval_grants(&items, 0);
    cstm_item_work_collect_recent(&items);
    // Ace-level titles are the play-bonus panel's to present.
    for (uint32_t id = 1; id < uint32_t(kItemEnd); ++id) {
        if (!(kind_of(id) & 0x800)) continue;
        const CustomItem* it = cstm_get_item(id);
        // Clearing the owned mark on this block keeps such a title out of the notices here and out
        // of what commit() stores.
        if (it && (it->cond.unlock & 0x4000000) && cstm_item_work_owned_change(&items, id) == 1)
            cstm_item_work_set_owned(&items, id, false);
    }
    prepared = 1;
}

// Newly owned robot parts and weapons the battle supplied, in item order.
void RsltUnlockInfo::unlock_collect_supplied() {
    supplied_count = 0;
    // Of the robot parts only the first of each series (its parts share their type): a new
    // robot's four parts make one window, not four.
    std::vector<uint16_t> series_seen;
    // The cap of 64 applies in id order, before the sort: if there were more, the items with the
    // highest ids would be left out.
    for (uint32_t id = 1; id < uint32_t(kItemEnd) && supplied_count < 64; ++id) {
        const uint32_t k = kind_of(id);
        if (!(k & 0x41) || cstm_item_work_owned_change(&items, id) != 1) continue;
        if (!(k & 0x40)) {
            const CustomItem* it = cstm_get_item(id);
            const RobPartRow* row = it ? rob_parts_get(it->kind_value) : nullptr;
            // Parts without a table row share series 0, so one of them at most is kept. Weapons
            // skip this test and are queued one by one.
            const uint16_t series = row ? row->series : 0;
            if (std::find(series_seen.begin(), series_seen.end(), series) != series_seen.end()) continue;
            series_seen.push_back(series);
        }
        supplied[supplied_count++] = uint16_t(id);
    }
    // Sorts by the kind word as a signed number, then by the level of the unlock row, where no row
    // counts as level 0. The sort is stable, so items equal in both keep their id order.
    std::stable_sort(supplied, supplied + supplied_count, [](uint16_t a, uint16_t b) {
        const int32_t ka = int32_t(cstm_item_kind_word(a)), kb = int32_t(cstm_item_kind_word(b));
        if (ka != kb) return ka < kb;
        const CustomUnlockRow* ra = cstm_item_unlock_row(a);
        const CustomUnlockRow* rb = cstm_item_unlock_row(b);
        return (ra ? ra->level : 0) < (rb ? rb->level : 0);
    });
}

// Looks for the next finding of one checker and returns true if there is something to show. The
// cursor keeps the place between calls, so step_once() asks the same checker again until it
// returns false and resets the cursor only when it moves on to the next.
bool RsltUnlockInfo::run_checker(int index) {
    message[0] = 0;
    lines = 0;
    switch (index) {
    case 0: {
        RsltScoreBlock b;
        if (!rslt_score_block(b)) return false;
        const char* pattern = strtbl_get(0x80000BFu);
        // Leaves the cursor on the first entry not yet looked at. With 10 happenings achieved the
        // first call fills 8 lines, the second gives the other 2 and the third returns false.
        for (; cursor < 24 && lines < kMaxLines; ++cursor) {
            const int k = kHappenings[cursor];
            if (b.happenings[k] <= 0) continue;
            append_with(message, sizeof message, pattern && *pattern ? pattern : "%s\n",
                        happening_name(k));
            ++lines;
        }
        return lines > 0;
    }
    case 1: {
        if (ran_once[1]) return false;
        ran_once[1] = 1;
        const uint16_t ids[3] = {3, 4, 2};
        const uint32_t bits[3] = {0x100000, 0x200000, 0x80000};
        // The ids are tried in the order 3, 4, 2 and the first newly owned one wins; the others
        // get no notice of their own. ran_once then keeps this checker from finding the same item
        // again.
        for (int i = 0; i < 3; ++i)
            if (cstm_item_work_owned_change(&items, ids[i]) == 1) {
                notice_flags = bits[i];
                // There is no text in this notice, its content comes from the flag bits. The count
                // of 8 only makes step_once() choose the largest window.
                lines = 8;
                return true;
            }
        return false;
    }
    case 2: {
        CustomData fresh;
        const bool have_fresh = cstm_custom_data_init(&fresh);
        // Each licence takes two lines, so a window holds four at most and the next call goes on
        // with the rest.
        for (; cursor < 8 && lines + 2 <= kMaxLines; ++cursor) {
            if (cstm_item_work_owned_change(&items, kSlotLicences[cursor]) == 0) continue;
            const int cls = cursor / 2, slot = cursor % 2 == 0 ? 2 : 3;
            // The weapon named is the one a freshly initialised custom block carries in that slot,
            // not the one the player has fitted now.
            const uint16_t weapon = have_fresh ? cd_arms(fresh, cls, slot) : 0;
            const char* name = (kind_of(weapon) & 0x40) ? get_arms_name(arms_of(weapon)) : nullptr;
            char line[256];
            // A slot the fresh block leaves without a weapon is named alone (not with empty quotes).
            if (name && *name)
                std::snprintf(line, sizeof line, "%sの%s「%s」が\n使用可能になりました。\n", kClassNames[cls],
                              kSlotNames[slot], name);
            else
                std::snprintf(line, sizeof line, "%sの%sが\n使用可能になりました。\n", kClassNames[cls], kSlotNames[slot]);
            append(message, sizeof message, line);
            lines += 2;
        }
        return lines > 0;
    }
    case 3:
        for (; cursor < kItemEnd; ++cursor) {
            const uint32_t id = uint32_t(cursor);
            if (!(kind_of(id) & 0x40) || cstm_item_work_owned_change(&items, id) != 1 || !granted_weapon(id)) continue;
            item_id = uint16_t(id);
            // Returning skips the loop's own increment. Without this step the next call would find
            // the same weapon again and the panel would never get past it.
            ++cursor;
            return true;
        }
        return false;
    case 4:
        if (supplied_count <= 0) return false;
        item_id = supplied[0];
        // Takes the front item off the queue. The count is lowered inside the size expression, so
        // exactly the remaining entries move down by one.
        std::memmove(supplied, supplied + 1, sizeof(uint16_t) * size_t(--supplied_count));
        return true;
    case 5: {
        const int l0 = rslt_get_start_level();
        PlayerStats st;
        pdata_get_stats(st);
        const int l1 = int(bytes::get_u16le(st.b + rsltstats::LEVEL));
        // The cursor counts levels above the starting one. From level 10 to 12 it tries 11 and
        // then 12, passing over a level without a reward. A player who gained no level gets false
        // at once.
        for (; l0 + 1 + cursor <= l1; ++cursor) {
            if (!level_reward_lookup(l0 + 1 + cursor, reward)) continue;
            ++cursor;
            // The reward is only marked here. It is added when its window has closed, or by end()
            // if the panel is cut off.
            reward_pending = 1;
            return true;
        }
        return false;
    }
    case 6: {
        if (ran_once[6]) return false;
        ran_once[6] = 1;
        for (const KindLine& k : kKindLines) {
            bool found = false;
            // One match is enough for a kind, so the search stops at the first item found and
            // several new items of a kind still make a single line.
            for (uint32_t id = 1; id < uint32_t(kItemEnd) && !found; ++id) {
                if (!(kind_of(id) & k.kind)) continue;
                // Weapons, robot parts and chips count when they become obtainable, so the unlock
                // change is tested. The other kinds are announced when the player owns them, less
                // those with one of the three unlock conditions masked out below.
                if (k.kind == 0x40 || k.kind == 0x1 || k.kind == 0x200) {
                    found = cstm_item_work_unlock_change(&items, id) == 1 && !cstm_item_is_unlock_listed(id) &&
                            !(k.kind == 0x40 && granted_weapon(id));
                } else {
                    const CustomItem* it = cstm_get_item(id);
                    found = it && !(it->cond.unlock & (0x4000000 | 0x80000 | 0x40000)) &&
                            cstm_item_work_owned_change(&items, id) == 1;
                }
            }
            if (found) {
                append(message, sizeof message, k.text);
                ++lines;
            }
            // The title is picked before the recent marks of the titles are updated just below, so
            // the pick still sees them as prepare() left them. refresh is up for this one update;
            // the page tests it right after the call.
            if (k.kind == 0x800 && rslt_auto_title(items)) refresh = 1;
            if (k.kind == 0x800)
                for (uint32_t id = 1; id < uint32_t(kItemEnd); ++id)
                    if (kind_of(id) & 0x800) cstm_item_work_recent_update(&items, id, false);
        }
        return lines > 0;
    }
    default: return false;
    }
}

void RsltUnlockInfo::add_reward() {
    if (!reward_pending) return;
    // The mark is cleared before anything is added, so a second call, from step 3 or from end(),
    // cannot add the same reward twice.
    reward_pending = 0;
    PlayerStats st;
    pdata_get_stats(st);
    for (int m = 0; m < 35; ++m)
        if (reward[m]) pdata_add_counter(m, reward[m], st);
    pdata_set_stats(st);
}

// Kind 0 is a granted weapon, kind 1 an item from the supplied queue, both described by item_id;
// kind 2 is a level reward read from reward. Kind 2 stays for 600 frames at normal speed, the
// others for 300.
void RsltUnlockInfo::open_supply(int kind) {
    supply_hold = kind == 2 ? 600 : 300;
    static const char* kComps[4] = {"payment_base", nullptr, "btn_ok", "open"};
    const char* content = kind == 0 ? "payment_win2" : kind == 1 ? "payment_win" : "payment_win3";
    for (int i = 0; i < 4; ++i) {
        AetSlot& s = supply_slots[i];
        aet_obj_setup_comp(kSupplyLayout, 0, &s.obj, i == 1 ? content : kComps[i], 8.0f);
        // The four parts stay paused until supply_update() starts them together in state 1.
        if (s.obj) aet_obj_pause(&s.obj);
        s.flags = 3;
    }
    AetSlot& c = supply_slots[1];
    if (kind == 2) {
        aet_node_set_callback("txt01_DM", &c.obj, rslt_cb_text, uintptr_t(strtbl_get(0x80000BCu)));
        aet_node_set_callback("txt02_DM", &c.obj, rslt_cb_text, uintptr_t(strtbl_get(0x80000BDu)));
        // Counts per grade: every material of a grade receives the grade's count.
        int per_grade[7] = {};
        for (int m = 1; m < 35; ++m)
            if (reward[m]) {
                const MaterialDesc* d = material_descriptor(m);
                const int g = d ? std::clamp(int(d->tier), 1, 7) : 1;
                per_grade[g - 1] = reward[m];
            }
        char node[24];
        for (int i = 1; i <= 6; ++i) {
            std::snprintf(node, sizeof node, "num%02d_DM", i);
            aet_node_set_visible_by_name(node, &c.obj, false);
            std::snprintf(node, sizeof node, "icon%02d_DM", i);
            aet_node_set_visible_by_name(node, &c.obj, false);
        }
        int n = 0;
        for (int g = 0; g < 7; ++g) n += per_grade[g] != 0;
        n = std::min(n, 6);
        // Centres the used places among the six. Two grades start at (6 - 2) / 2 + 1 = 3 and take
        // places 3 and 4; three grades start at 2; six start at 1. If seven grades were present,
        // the highest would not be shown.
        int at = (6 - n) / 2 + 1;
        for (int g = 0; g < 7 && at <= 6; ++g) {
            if (!per_grade[g]) continue;
            std::snprintf(node, sizeof node, "num%02d_DM", at);
            aet_node_set_visible_by_name(node, &c.obj, true);
            aet_node_set_callback(node, &c.obj, times_count_text_cb, uintptr_t(per_grade[g]));
            std::snprintf(node, sizeof node, "icon%02d_DM", at);
            aet_node_set_visible_by_name(node, &c.obj, true);
            // g counts from 0 here and there are six icons, so grades 6 and 7 share the last one.
            aet_node_set_callback(node, &c.obj, grade_icon_cb, uintptr_t(std::min(g, 5)));
            ++at;
        }
    } else {
        aet_node_set_callback("name_DM", &c.obj, supply_name_text_cb, uintptr_t(item_id));
        aet_node_set_callback("sescription_DM", &c.obj, supply_description_text_cb, uintptr_t(item_id));
        if (kind == 0) {
            aet_node_set_callback("txt01_DM", &c.obj, rslt_cb_text, uintptr_t(strtbl_get(0x80000BAu)));
            aet_node_set_callback("txt02_DM", &c.obj, rslt_cb_text, uintptr_t(strtbl_get(0x80000BBu)));
        } else {
            aet_node_set_callback("txt01_DM", &c.obj, supply_kind_text_cb, uintptr_t(item_id));
            aet_node_set_callback("txt02_DM", &c.obj, supply_message_text_cb, uintptr_t(item_id));
            aet_node_set_callback("category_icon_DM", &c.obj, supply_category_icon_cb, uintptr_t(item_id));
        }
    }
    supply_state = 1;
}

// Runs the window through its states: 1 start, 2 hold, 3 button reaction, 4 start closing, 5 wait
// for the base to finish, then 0. The ev_ flags are reset on each call and so last one frame. The
// slots are advanced even in state 0.
void RsltUnlockInfo::supply_update() {
    ev_first = ev_skip = ev_close = 0;
    if (supply_state != 0) {
        if (supply_hold > 0) supply_hold -= int(frame_step_scale);
        const bool skip = supply_hold <= 0 || region_pressed(supply_ok) || rslt_is_time_up();
        switch (supply_state) {
        case 1:
            region_enable(supply_ok, true);
            scr_se(0x100D4);
            ev_first = 1;
            for (int i : {0, 1, 2, 3}) aet_obj_resume(&supply_slots[i].obj);
            supply_state = 2;
            break;
        case 2:
            if (!skip) break;
            scr_se(0x100CE);
            // An early press also ends the hold time, otherwise state 4 would keep the window open
            // for what was left of it.
            supply_hold = 0;
            ev_skip = 1;
            aet_obj_set_segment(&supply_slots[2].obj, "loop_end", "point");
            aet_obj_resume(&supply_slots[2].obj);
            supply_state = 3;
            break;
        case 3:
            if (obj_done(supply_slots[2])) supply_state = 4;
            break;
        case 4:
            if (supply_hold > 0) break;
            scr_se(0x100E5);
            ev_close = 1;
            for (int i : {0, 1}) aet_obj_set_segment(&supply_slots[i].obj, "loop_end", nullptr), aet_obj_resume(&supply_slots[i].obj);
            aet_obj_set_segment(&supply_slots[2].obj, "point", nullptr);
            supply_state = 5;
            break;
        case 5:
            if (!obj_done(supply_slots[0])) break;
            region_enable(supply_ok, false);
            // State 0 is what step_once() waits for before it goes on to the next finding.
            supply_state = 0;
            break;
        default: supply_state = 0; break;
        }
    }
    for (AetSlot& s : supply_slots)
        if (s.obj && (s.flags & 2)) aet_obj_update(s.obj);
}

// Steps through find and open (1), wait (2) and close (3), then returns to 1 with the same
// checker. True comes only when checker 6 has nothing more to show.
bool RsltUnlockInfo::step_once() {
    for (;;) {
        switch (step) {
        case 0:
            cursor = 0;
            notice_flags = 0;
            lines = 0;
            message[0] = 0;
            item_id = 0;
            step = 1;
            [[fallthrough]];
        case 1: {
            notice_flags = 0;
            while (checker <= 6 && !run_checker(checker)) {
                ++checker;
                cursor = 0;
            }
            if (checker > 6) return true;
            if (shown_count < 32) shown[shown_count++] = {checker, lines, 0, item_id};
            log_print(4, "rslt: the unlock panel shows finding %d (item %u, %d lines)\n", checker, unsigned(item_id), lines);
            if (checker >= 3 && checker <= 5) {
                open_supply(checker == 5 ? 2 : checker - 3);
            } else {
                // The window size follows the line count: 4 lines or fewer, 5 or 6, and above that
                // the size for 8.
                const uint32_t size = lines <= 4 ? POPUP_SIZE4 : lines <= 6 ? POPUP_SIZE6 : POPUP_SIZE8;
                const uint32_t flags = notice_flags | 0x101 | size;
                if (shown_count <= 32) shown[shown_count - 1].flags = flags;
                if (!popup_open(&notice, 8, flags, 5.0f)) {
                    // Nothing would answer a window that did not open: the finding is dropped.
                    log_print(11, "rslt: an unlock notice could not be opened\n");
                    continue;
                }
                popup_set_text_callback(&notice, popup_text_cb, uintptr_t(message));
                popup_set_priority(&notice, 21.0f);
            }
            step = 2;
            return false;
        }
        case 2:
            if (checker >= 3 && checker <= 5) {
                if (supply_state != 0) return false;
            } else if (notice) {
                if ((popup_is_timed_out(&notice) || rslt_is_time_up()) && notice->result == -1) {
                    const uint32_t o = notice->options;
                    // An unanswered notice must not stop the panel, so on timeout it is given the
                    // first choice it offers: result 0 if 0x100 is among the options, else 1 for
                    // 0x200, else 2 for 0x400.
                    notice->result = notice->selected = (o & 0x100) ? 0 : (o & 0x200) ? 1 : (o & 0x400) ? 2 : 255;
                    notice->flags |= POPUP_W_ANSWERED;
                }
                if (notice->result == -1 && notice->state < 3) return false;
            }
            step = 3;
            [[fallthrough]];
        case 3:
            if (checker == 5) add_reward();
            if (checker < 3 || checker == 6) {
                // The notice is closed only once it has reached state 4. Until then step stays 3,
                // and the next call comes straight back here.
                if (notice && notice->state != 4) return false;
                if (notice) popup_close(&notice);
            }
            step = 1;
            return false;
        default: return true;
        }
    }
}

// Stores the block at most once, and not before prepare() has filled it. That makes the second
// call from end() harmless after a panel that ran to its end.
void RsltUnlockInfo::commit() {
    if (written || !prepared) return;
    written = 1;
    // The saved copies are what the change tests compare against. Brought level with the live
    // ones, today's findings will not count as new the next time. The length is the distance
    // between the two offsets, so each saved copy has to follow directly on its live part.
    std::memcpy(iw_set_ptr(items, iwoff::UNLOCKED_SAVED), iw_set_ptr(items, iwoff::UNLOCKED),
                iwoff::UNLOCKED_SAVED - iwoff::UNLOCKED);
    std::memcpy(iw_set_ptr(items, iwoff::OWNED_SAVED), iw_set_ptr(items, iwoff::OWNED), iwoff::OWNED_SAVED - iwoff::OWNED);
    pdata_set_items(items);
}

bool RsltUnlockInfo::update(RsltWork*) {
    refresh = 0;
    bool result = state >= 4;
    if (state == 1) {
        prepare();
        state = 2;
    }
    if (state == 2 && step_once()) state = 3;
    if (state == 3 && !notice) {
        commit();
        state = 4;
        result = true;
    }
    // Comes after step_once(), so a window opened in this call already starts in the same frame.
    supply_update();
    done = result;
    return result;
}

void RsltUnlockInfo::end(RsltWork*) {
    // A task that closes mid-panel: level rewards not yet added still are, once each, and
    // the item block is stored.
    if (state >= 2 && state < 4) {
        add_reward();
        if (checker <= 5) {
            // Checkers before 5 are skipped, as their findings are announcements only. If checker
            // 5 was already running, its cursor is kept and the levels handled so far are not paid
            // again.
            if (checker < 5) checker = 5, cursor = 0;
            while (run_checker(5)) add_reward();
        }
        commit();
    }
    if (notice) {
        notice->flags &= ~POPUP_W_ALIVE;
        popup_close(&notice);
    }
    for (AetSlot& s : supply_slots) aet_obj_release(&s.obj);
    touch_region_destroy(&supply_ok);
}

void RsltUnlockInfo::draw(RsltWork*) {
    for (AetSlot& s : supply_slots)
        if (s.obj && (s.flags & 1)) aet_obj_draw(s.obj);
}

// ---- supply window callbacks (customise item ids; 0, 0xFFFF and 18527 and above draw nothing) ----
bool supply_name_text_cb(SprDraw* s, uintptr_t id) {
    if (!item_ok(uint32_t(id))) return true;
    if (kind_of(uint32_t(id)) & 0x40) return rslt_cb_text(s, uintptr_t(get_arms_name(arms_of(uint32_t(id)))));
    return rslt_cb_text(s, uintptr_t(cstm_item_display_name(uint32_t(id))));
}
namespace {
// Gives the lowest of arms flags 0 to 3 that is set, or -1 if there is none or the item has no
// arms. The kind text and the category icon both add this number to the id of their first entry.
int class_bit(uint32_t id) {
    const int a = arms_of(id);
    if (a >= 1011) return -1;
    const uint32_t f = get_arms_flags(a, false);
    for (int i = 0; i < 4; ++i)
        if (f & (1u << i)) return i;
    return -1;
}
}  // namespace
namespace {
struct FixedText {
    int arms;
    const char* text;
};
const FixedText kFixedDescriptions[] = {
    {557, "条件を満たして要請することで、\n所属陣営より転送される巨大機関砲。\n二門の砲身から発射される大口径弾は、\n通常の武器とは一線を画す火力を誇る。"},
    {558, "高速移動用の噴射口を備えた大型戦闘杭。\n突進力のある特殊攻撃は、攻撃だけでなく\n移動手段としても活用できる。"},
    {559, "Aボタンを押し続けて設置することで、\n航空機による援護爆撃を要請できる通信機器。\n飛来した爆撃機は前方に向かって飛翔し、\n連続爆撃を行う。"},
    {561, "ロケット弾を高速連射する大型自律兵器。\nAボタンを押し続けることで設置する。\n設置後に60秒が経過、または全弾を撃ち尽くすと、\n自動的に消滅。"},
    {603, "Aボタンを押し続けることで\n大気中のエーテル粒子を吸引、圧縮し、\n破壊力を増大させられるエーテルキャノン。\n最大充填時には着弾地点に爆風を発生させる。"},
    {604, "Aボタンを押し続けて設置することで、\n大型偵察機による援護を要請できる通信機器。\n設置位置の後方から偵察を開始し、\n感知した敵機を長時間通知する。"},
    {605, "Bボタンでロックオンサイトに切り替わり、\n複数対象を同時に捕捉可能なミサイルランチャー。\n合計4回までロックオンでき、\n1回につき2発を発射。"},
    {607, "Aボタンを押し続けて設置すると一定高度まで浮上、\n周囲の味方に修復用エーテルを放つ自律修理装置。\n設置後に60秒が経過、\nまたはエネルギー切れで消滅。"},
    {703, "外部からの攻撃を遮断する大型防弾兵器。\nAボタン押し続け、またはBボタンで投てきして設置。\n設置後一定時間が経過、\nまたは耐久力が無くなると消滅。"},
    {778, "巨大な弾頭を射出する大型グレネードランチャー。\n着弾後は4方向に子爆弾が拡散し、\n広範囲に凄まじい爆発を起こすことができる。"},
    {780, "時限爆弾。"},
};
}  // namespace
const char* supply_fixed_description(int arms) {
    for (const FixedText& f : kFixedDescriptions)
        if (f.arms == arms) return f.text;
    // Null sends the caller on to the description in the arms record.
    return nullptr;
}
const char* supply_part_description(int type) {
    switch (type) {
    case 1: return "装甲を重視した重量型機体パーツ。\n機動性能や挙動面では標準型より劣るが、\nトップクラスの装甲を誇る。";
    case 2: return "機動性能に特化した軽量型機体パーツ。\n標準型より高い機動性能を持つが、\n装甲は薄いため慎重な運用が必要。";
    case 3:
        return "汎用性の高さを追求し、\n軽量化と重量耐性強化を図った標準型機体。\nブースターの容量も大きく、あらゆる戦局に対応しやすい。";
    case 4:
        return "遠距離戦闘を想定した標準型機体パーツ。\n遠距離戦闘に高い適正を持つが、\n機体バランスが良いため、様々な局面に対応できる。";
    case 10:
        return "水上や空中での機動性を主眼に開発された、\n初のホバー型機体。\n機体制御に大きなエネルギーを必要とするため、\nブースターの消費は激しい。";
    default: return nullptr;
    }
}
// Type 0 stands for anything that is not a robot part or has no raw record.
// supply_part_description() has no text for it, so the window's description stays empty.
int supply_part_type(uint32_t id) {
    if (!item_ok(id) || !(kind_of(id) & 0x1)) return 0;
    const CustomItem* it = cstm_get_item(id);
    const RobPartRow* row = it ? rob_parts_get(it->kind_value) : nullptr;
    return row && row->raw ? int32_t(bytes::get_u32le(row->raw + SUPPLY_PART_TYPE_AT)) : 0;
}
// A weapon's fixed text, else its arms record's description; a robot part's text by its type.
bool supply_description_text_cb(SprDraw* s, uintptr_t id) {
    if (!item_ok(uint32_t(id))) return true;
    if (kind_of(uint32_t(id)) & 0x40) {
        const int arms = arms_of(uint32_t(id));
        const char* t = supply_fixed_description(arms);
        if (!t) t = arms >= 0 && arms < 1011 ? get_arms_description(arms) : "";
        return t && *t ? rslt_cb_text(s, uintptr_t(t)) : true;
    }
    const char* t = supply_part_description(supply_part_type(uint32_t(id)));
    return t ? rslt_cb_text(s, uintptr_t(t)) : true;
}
bool supply_kind_text_cb(SprDraw* s, uintptr_t id) {
    if (!item_ok(uint32_t(id)) || !(kind_of(uint32_t(id)) & 0x40)) return true;
    const int c = class_bit(uint32_t(id));
    if (c < 0) return true;
    char msg[256] = {};
    // Class 0 to 3 picks one of the strings 0x80000C0 to 0x80000C3, which is then set into the
    // pattern 0x80000C4.
    append_with(msg, sizeof msg, strtbl_get(0x80000C4u), strtbl_get(0x80000C0u + uint32_t(c)));
    return rslt_cb_text(s, uintptr_t(msg));
}
bool supply_message_text_cb(SprDraw* s, uintptr_t id) {
    if (!item_ok(uint32_t(id))) return true;
    const uint32_t k = kind_of(uint32_t(id));
    static char msg[128];
    if (k & 0x40) {
        const int a = arms_of(uint32_t(id));
        const uint32_t f = a < 1011 ? get_arms_flags(a, false) : 0;
        int slot = -1;
        // The lowest slot flag decides: 0x20 gives slot 1, so the text names 副武器. A weapon without
        // any of the four flags draws no message.
        for (int i = 0; i < 4 && slot < 0; ++i)
            if (f & (0x10u << i)) slot = i;
        if (slot < 0) return true;
        std::snprintf(msg, sizeof msg, "%sが支給されました！", kSlotNames[slot]);
    } else if (k & 0x1) {
        std::snprintf(msg, sizeof msg, "%s", "機体パーツが支給されました！");
    } else
        return true;
    return rslt_cb_text(s, uintptr_t(msg));
}
bool supply_category_icon_cb(SprDraw* s, uintptr_t id) {
    if (!item_ok(uint32_t(id)) || !(kind_of(uint32_t(id)) & 0x40)) return true;
    const int c = class_bit(uint32_t(id));
    if (c >= 0) rslt_draw_sprite_centred(s, 0x4000BBu + uint32_t(c));
    return true;
}
bool times_count_text_cb(SprDraw* s, uintptr_t n) {
    char msg[24];
    std::snprintf(msg, sizeof msg, "×%d", int(n & 0xFFFF));
    return rslt_cb_text(s, uintptr_t(msg));
}
bool grade_icon_cb(SprDraw* s, uintptr_t g) {
    rslt_draw_sprite_shifted(s, 0x4000C0u + uint32_t(std::min<uintptr_t>(g, 5)), 0);
    return true;
}
