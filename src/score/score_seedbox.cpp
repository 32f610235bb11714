/*
 * Holds one battle's seed-box list and ace-battle mode in file-level state. g_has_list separates a
 * battle without a list from one whose list has a count of 0.
 */
#include "score/score_seedbox.h"

#include <algorithm>

#include "base/log.h"

namespace {

ScoreSeedBoxList g_list;
bool g_has_list = false;
int g_ace_mode = 0;

}  // namespace

bool score_seedbox_list(ScoreSeedBoxList* out) {
    if (!g_has_list) return false;
    if (out) *out = g_list;
    return true;
}

void score_seedbox_set(const ScoreSeedBox* boxes, int count) {
    if (count < 0) {
        score_seedbox_clear();
        return;
    }
    if (count > SCORE_SEEDBOX_COUNT_MAX) {
        log_print(11, "score: seed-box count %d held to %d\n", count, SCORE_SEEDBOX_COUNT_MAX);
        count = SCORE_SEEDBOX_COUNT_MAX;
    }
    g_list = ScoreSeedBoxList{};
    g_list.count = count;
    // The count and the boxes kept are separate: 12 boxes store ten entries but leave count at 12.
    // Null boxes with a positive count give default entries.
    const int kept = boxes ? std::min(count, SCORE_SEEDBOX_ENTRIES) : 0;
    for (int i = 0; i < kept; ++i) g_list.box[i] = boxes[i];
    g_has_list = true;
}

void score_seedbox_clear() {
    g_list = ScoreSeedBoxList{};
    g_has_list = false;
}

int score_ace_mode() { return g_ace_mode; }

void score_set_ace_mode(int mode) {
    if (mode < 0 || mode > 2) {
        log_print(11, "score: ace-battle mode %d is none\n", mode);
        mode = 0;
    }
    g_ace_mode = mode;
}
