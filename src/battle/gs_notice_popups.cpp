/*
 * Keeps up to four HUD popups behind the handles 0 to 3. Opening takes the first free slot, and
 * each later call looks its handle up through notice_slot, which refuses one out of range and
 * empties the slot of a window that is gone.
 */
#include "battle/gs_notice_popups.h"

#include "hud/popup.h"

namespace {

constexpr int kNotices = 4;
PopupWindow* g_notices[kNotices] = {};

// A window that has gone (closed by itself, or its screen ended) leaves its handle free.
PopupWindow** notice_slot(int h) {
    if (h < 0 || h >= kNotices) return nullptr;
    if (g_notices[h] && !popup_exists(g_notices[h])) g_notices[h] = nullptr;
    return &g_notices[h];
}

}  // namespace

int gs_notice_open(int style, uint32_t flags, float seconds, float priority, const char* text) {
    for (int h = 0; h < kNotices; ++h) {
        PopupWindow** p = notice_slot(h);
        if (*p) continue;
        if (!popup_open(p, style, flags, seconds)) return -1;
        popup_set_priority(p, priority);
        popup_set_text(p, text);
        return h;
    }
    return -1;
}

bool gs_notice_timed_out(int h) {
    PopupWindow** p = notice_slot(h);
    return !p || !*p || popup_is_timed_out(p);
}

int gs_notice_result(int h) {
    PopupWindow** p = notice_slot(h);
    return p ? popup_get_result(p) : -1;
}

bool gs_notice_closed(int h) {
    PopupWindow** p = notice_slot(h);
    // A handle of -1 counts as closed, so a screen waiting on a notice that never opened is not
    // held up.
    return !p || popup_is_closed(p);
}

void gs_notice_pick_default(int h) {
    if (PopupWindow** p = notice_slot(h)) popup_set_cursor(p, 4);
}

void gs_notice_close(int h) {
    if (PopupWindow** p = notice_slot(h)) popup_close(p);
}
