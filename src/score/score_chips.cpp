/*
 * Keeps a player's chip development queue, the list of developed chips and the points that pay for
 * development. One chip is current and two wait behind it; finishing or dropping the current one
 * shifts the others up and clears the progress. Ownership bits in the item block and the withheld
 * bitmap of the general parameters decide which chips may stay. The functions work on records the
 * caller passes in and hold no state of their own.
 */
#include "score/score_chips.h"

#include <algorithm>
#include <cmath>

#include "base/bytes.h"
#include "core/genparam.h"
#include "score/score_imports.h"

namespace {

// Item-info bitmaps: held at item block offset 4, developed at 1516, withheld at general
// parameter offset 900.
constexpr int kHeldOfs = 4, kDevelopedOfs = 1516, kWithheldOfs = 900;

// Id 0 stands for an empty slot throughout, so it must never count as a chip.
bool is_chip(int id) {
    if (id <= 0 || id > 18526 || id == 0xFFFF) return false;
    return score_imports().item_is_chip(id);
}
bool withheld(int id) { return score_imports().item_owned(gen_param_get(nullptr) + kWithheldOfs, id); }
bool held(const uint8_t* b, int id) { return b && score_imports().item_owned(b + kHeldOfs, id); }
bool developed(const uint8_t* b, int id) { return b && score_imports().item_owned(b + kDevelopedOfs, id); }
// Queue and list want opposite things: a queued chip must not be developed yet, a listed one must
// be.
bool queueable(const uint8_t* b, int id) { return is_chip(id) && held(b, id) && !developed(b, id) && !withheld(id); }
bool keepable(const uint8_t* b, int id) { return is_chip(id) && held(b, id) && developed(b, id) && !withheld(id); }

// Progress belongs to the current chip and is not carried over to the next one.
void advance(ChipDevelopRecord& r) {
    r.current = r.queue[0];
    r.queue[0] = r.queue[1];
    r.queue[1] = 0;
    r.progress = 0;
}

}  // namespace


// Answers 0 when the id became current, 1 when it was queued, -2 when it is already there and -1
// when it is refused or the queue is full.
int chip_queue_push(ChipDevelopRecord* r, int id) {
    if (!r) return -1;
    // Id 0 is a command: drop the current chip and move the queue up, answering 0 only if a chip
    // is now current.
    if (id == 0) {
        advance(*r);
        return is_chip(r->current) ? 0 : -1;
    }
    if (!is_chip(id)) return -1;
    if (r->current == 0) {
        r->current = uint16_t(id), r->progress = 0;
        return 0;
    }
    if (r->current == id) return -2;
    // The first empty slot is taken without looking at the one after it, so the duplicate test
    // relies on the queue having no gap.
    for (uint16_t& slot : r->queue) {
        if (slot == 0) {
            slot = uint16_t(id);
            return 1;
        }
        if (slot == id) return -2;
    }
    return -1;
}

bool chip_queue_cancel_current(ChipDevelopRecord* r) {
    if (!r) return false;
    if (r->current != 0) advance(*r);
    return true;
}

bool chip_queue_complete(ChipDevelopRecord* r, uint8_t* block) {
    if (!r || r->current == 0 || !is_chip(r->current)) return false;
    if (int64_t(r->progress) < int64_t(score_imports().chip_cost(r->current))) return false;
    // With a null block this only tells whether the chip is finished: nothing is marked and the
    // queue stays.
    if (block) {
        score_imports().item_set_owned(block + kDevelopedOfs, r->current);
        advance(*r);
    }
    return true;
}

bool chip_queue_validate(ChipDevelopRecord* r, const uint8_t* block) {
    if (!r || !block) return false;
    int count = 0;
    for (uint16_t& slot : r->queue)
        if (!queueable(block, slot)) slot = 0, ++count;
    // The gap is closed before the current chip is tested, so that advance brings up a waiting
    // chip that has already passed.
    if (count > 0 && r->queue[0] == 0 && r->queue[1] != 0) r->queue[0] = r->queue[1], r->queue[1] = 0;
    if (r->current != 0 && !queueable(block, r->current)) advance(*r), ++count;
    return count > 0;
}

// With an empty record and reservations A, B, C, D, A becomes current, B and C wait, D is kept and
// the answer is 3. Duplicates are dropped without being counted.
int chip_queue_take_reservations(ChipReservations* res, ChipDevelopRecord* r) {
    if (!res || !r) return 0;
    int taken = 0, stop = 10;
    for (int i = 0; i < 10; ++i) {
        const int id = res->ids[i];
        if (!is_chip(id)) continue;
        const int k = chip_queue_push(r, id);
        if (k == 0 || k == 1) ++taken;
        // The id has already passed is_chip, so -1 here means the queue is full. This id and those
        // after it stay reserved.
        if (k == -1) {
            stop = i;
            break;
        }
    }
    ChipReservations fresh;
    for (int i = stop; i < 10; ++i)
        if (is_chip(res->ids[i])) fresh.ids[fresh.count++] = res->ids[i];
    *res = fresh;
    return taken;
}

bool chip_list_validate(uint16_t* list, const uint8_t* block) {
    if (!list || !block) return false;
    int count = 0;
    for (int i = 0; i < kChipListSize; ++i)
        if (!keepable(block, list[i])) list[i] = 0, ++count;
    if (count > 0) {
        int n = 0;
        // Packs in place and keeps the order; n never runs ahead of i, so no unread entry is
        // overwritten.
        for (int i = 0; i < kChipListSize; ++i)
            if (list[i] != 0) list[n++] = list[i];
        while (n < kChipListSize) list[n++] = 0;
    }
    return count > 0;
}

// At a rate of 2, 330 seconds give floor(5.5 x 2) = 11 points; with a time limit of 300 they give
// 10. Part points are lost.
int32_t score_chip_points(float played_s) {
    const uint8_t* g = gen_param_get(nullptr);
    const float rate = bytes::get_f32le(g + 0x34);
    const uint32_t time_limit = bytes::get_u32le(g + 0x08);
    const uint16_t cap = bytes::get_u16le(g + 0x3A);
    if (!std::isfinite(played_s) || played_s <= 0 || !std::isfinite(rate) || rate <= 0) return 0;
    float seconds = played_s;
    if (time_limit > 0) seconds = std::min(seconds, float(time_limit));
    const double points = std::floor(double(seconds) / 60.0 * double(rate));
    // Bounded before the conversion, since turning a too large double into an int is undefined.
    int32_t gain = int32_t(std::min(points, 65535.0));
    if (cap > 0) gain = std::min<int32_t>(gain, cap);
    return gain;
}
