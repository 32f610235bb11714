// The ranking cache and the fetch task. An answer is stored only after it passed the checks
// below, so the board and the page view read nothing they would have to bound again.
#include "attract/rank_cache.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "base/bytes.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/task.h"
#include "core/frametiming.h"
#include "core/genparam.h"
#include "core/modes.h"
#include "customize/custom_data.h"
#include "card/pdata.h"
#include "netservice/venuelink.h"
#include "screens/screens_imports.h"

// For kinds 2 and 4 the zone column is not sent: send() puts the id from event_ids[event_slot] in
// its place. Slots 0..2 must stay together and in order, and so must 3..5, because choose() reads
// a group's update bits at slot 0 or 3 and reuses the result for the slots that follow.
const RankPageEntry rank_page_entries[RANK_ENTRIES] = {
    {0, 0, 1, 0, 0x70001}, {0, 1, 10, 0, 0x70001}, {1, 0, 3, 0, 0x70001}, {1, 1, 10, 0, 0x70001},
    {2, 0, 10, 0, 0x70004}, {2, 0, 10, 1, 0x70004}, {2, 0, 10, 2, 0x70004}, {4, 0, 10, 3, 0x70004},
    {4, 0, 10, 4, 0x70004}, {4, 0, 10, 5, 0x70004},
};

namespace {

// The default custom data the reset rows take their robot blocks from, made once: making it
// draws a colour from the game's random numbers, which the rows must not keep drawing.
const CustomData* default_custom_data() {
    static CustomData cd;
    // Both statics are set up on the first call, so a failed init is remembered as well: later
    // calls return null without another try, and rank_row_reset has to do without the default set.
    static const bool made = cstm_custom_data_init(&cd);
    return made ? &cd : nullptr;
}

constexpr uint32_t kTag = make_tag("RKPL");
constexpr int kTaskId = 80, kPriority = 6;
constexpr uint16_t kItemLimit = 18527;
constexpr size_t kAnswerMonth = 33;  // the low byte of the ranking's month

RankCacheEntry g_cache[RANK_ENTRIES];

// Row 50 starts at 36 + 50 * 260 = 13036 and ends at 13296, which is exactly RANK_ANSWER_SIZE.
// Nothing is bounded here, so callers keep the row within 0..50.
uint8_t* row_of(uint8_t* answer, int row) { return answer + RANK_ROWS_OFS + size_t(row) * RANK_ROW_SIZE; }

int16_t rank_of(const uint8_t* row) { return int16_t(bytes::get_u16le(row + RROW_RANK)); }

// Bytes 4..11 act as the marker of a filled answer: rank_cache_clear leaves them zero, so an entry
// without a ranking fails here whatever its rows hold.
bool has_data(const RankCacheEntry& e) { return bytes::get_u64le(e.answer + 4) != 0; }

bool nul_within(const uint8_t* p, size_t n) { return std::memchr(p, 0, n) != nullptr; }

// An item id a row may carry: none (0 or 0xFFFF) or one inside the customise item table.
bool item_ok(uint16_t id) { return id == 0 || id == 0xFFFF || id < kItemLimit; }

// The checks of one row that holds an entry; false sends it to NO-ENTRY. Only rows 1..3 carry
// a robot block in the title server's answer (the showcase robots): the rows below may hold
// zeros there, so only their item ids are bounded.
bool row_ok(const uint8_t* r, int index) {
    const int16_t rank = rank_of(r);
    if (rank < 1 || rank > 50) return false;
    if (!nul_within(r + RROW_NAME, RROW_NAME_LEN) || !nul_within(r + RROW_SHOP, RROW_SHOP_LEN)) return false;
    if (bytes::get_u16le(r + RROW_GRADE) > 45) return false;
    const uint32_t cls = bytes::get_u32le(r + RROW_CLASS);
    if (cls > 3) return false;
    for (int i = 0; i < 4; ++i) {
        const uint16_t part = bytes::get_u16le(r + RROW_PARTS + 4 * size_t(i));
        const bool shown = index <= 3;  // a shown robot needs its four parts
        // The part is the first half of a 4-byte pair; its partner, checked next, may be none in
        // any row. A part of 0 refuses row 2 but passes in row 7.
        if (shown ? (part == 0 || part == 0xFFFF || part >= kItemLimit) : !item_ok(part)) return false;
        if (!item_ok(bytes::get_u16le(r + RROW_PARTS + 4 * size_t(i) + 2))) return false;
    }
    for (int i = 0; i < 6; ++i)
        if (!item_ok(bytes::get_u16le(r + RROW_AVATAR + 2 * size_t(i)))) return false;
    for (int i = 0; i < 4; ++i)
        if (!item_ok(bytes::get_u16le(r + RROW_WEAPONS + 2 * size_t(i)))) return false;
    for (int i = 0; i < 12; ++i)
        if (!item_ok(bytes::get_u16le(r + RROW_CHIPS + 2 * size_t(i)))) return false;
    return item_ok(uint16_t(bytes::get_u32le(r + RROW_BA)));
}

void put_text(uint8_t* dst, size_t cap, const char* s) {
    std::memset(dst, 0, cap);
    std::memcpy(dst, s, std::strlen(s) < cap - 1 ? std::strlen(s) : cap - 1);
}

int frames_elapsed() { return frame_step_scale > 0 ? int(frame_step_scale) : 1; }

TaskInfo* live_task() {
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    return t && t->work ? t : nullptr;
}

int link_level() { return screens_imports().title_link_level(); }
bool flag_test(int n) { return venue_test_update_bit(n); }
void flag_clear(int n) { venue_clear_update_bit(n); }

bool valid_event(uint16_t id) {
    const int cat = id >> 12;
    return id != 0 && (cat == 0 || cat == 2 || cat == 3 || cat == 4);
}

void send(RkplWork* w) {
    const RankPageEntry& pe = rank_page_entries[w->entry];
    int zone = pe.zone;
    if (pe.kind == 2 || pe.kind == 4) {
        const uint16_t id = w->event_ids[pe.event_slot];
        if (!valid_event(id)) {
            w->to_fetch[w->entry] = 0;  // no ranking for this event: nothing to wait for
            w->state = 0;
            return;
        }
        zone = id;
    }
    char text[256];
    std::snprintf(text, sizeof text, "get_ranking -kind %d -zone %d", pe.kind, zone);
    w->request = venue_request(text);
    log_print(5, "get_ranking request kind=%d, zone=%d lfs_req=%d\n", pe.kind, zone, w->request);
    w->pending_entry = w->entry;
    // A negative request number means nothing is on its way, so the state returns to 0 and
    // choose() moves on; an entry whose to_fetch flag is set keeps it and is asked for again on a
    // later round.
    w->state = w->request >= 0 ? 2 : 0;
}

void wait(RkplWork* w) {
    std::string answer;
    const int32_t r = venue_take_response(w->request, &answer);
    // Above 0 the answer is still pending: the state stays 2 and the next update asks again. 0
    // delivers the answer, and a negative value drops through to the lines that forget the
    // request.
    if (r > 0) return;
    const auto* data = reinterpret_cast<const uint8_t*>(answer.data());
    const size_t size = answer.size();
    const RankPageEntry& pe = rank_page_entries[w->entry];
    if (r == 0 && data && size == RANK_ANSWER_SIZE) {
        RankCacheEntry& e = g_cache[w->entry];
        uint8_t copy[RANK_ANSWER_SIZE];
        // The checks rewrite rows as they go, so they run on a local copy and the cached entry
        // changes only after they are through.
        std::memcpy(copy, data, RANK_ANSWER_SIZE);
        int reset = 0;
        if (rank_answer_vet(copy, size, &reset)) {
            std::memcpy(e.answer, copy, RANK_ANSWER_SIZE);
            e.valid = 1;
            // New bytes have not been through the page view's name, shop and item fixes yet. With
            // vetted left at 1, vet_row() and start_loads() would skip them.
            e.vetted = 0;
            if (pe.kind == 2 || pe.kind == 4) e.event_id = w->event_ids[pe.event_slot];
            w->to_fetch[w->entry] = 0;  // stored: the flag's work is done
            if (reset) log_print(11, "get_ranking: %d rows of entry %d refused\n", reset, w->entry);
            log_print(5, "get_ranking successed lfs_req=%d\n", w->request);
        }
    } else if (r == 0) {
        log_print(11, "get_ranking: answer of %zu bytes refused (entry %d)\n", size, w->entry);
    }
    w->request = -1;
    w->pending_entry = -1;
    w->state = 0;
}

bool choose(RkplWork* w) {
    if (w->pause > 0) {
        w->pause -= frames_elapsed();
        if (w->pause > 0) return false;
    }
    // Round robin over the ten entries. Arriving at entry 0 sets a pause of 60 seconds' worth of
    // frames, 3600 at 60 fps, but entry 0 is still handled in this call; the wait falls before
    // entry 1.
    w->entry = (w->entry + 1) % RANK_ENTRIES;
    if (w->entry == 0) w->pause = int(nominal_fps * 60.0f);
    const RankPageEntry& pe = rank_page_entries[w->entry];
    const bool event = pe.kind == 2 || pe.kind == 4;
    if (w->to_fetch[w->entry]) return !event || w->ids_loaded;
    if (!event) {
        // Maps kind and zone to an update bit: kind 0 uses bits 1 and 2, kind 1 bits 4 and 5. The
        // bit is cleared as soon as it is seen, so one update starts one fetch.
        const int n = 3 * pe.kind + pe.zone + 1;
        if (!flag_test(n)) return false;
        flag_clear(n);
        return true;
    }
    // Kind 2 owns bits 7..9 and kind 4 bits 13..15. They are read and cleared at the group's first
    // slot, and group_updated carries the outcome to the next two, which relies on entries being
    // visited in table order.
    if (pe.event_slot == 0 || pe.event_slot == 3) {
        w->group_updated = false;
        bool any = false;
        for (int i = 0; i < 3; ++i) any = flag_test(3 * pe.kind + 1 + i) || any;
        if (any) {
            w->group_updated = true;
            for (int i = 0; i < 3; ++i) flag_clear(3 * pe.kind + 1 + i);
        }
    }
    return w->group_updated;
}

void rkpl_init(void* p) {
    // The object is built in the task's own memory, and the exit callback runs its destructor.
    // With the cache cleared and each to_fetch flag set, the first round asks for the whole table.
    auto* w = new (p) RkplWork();
    rank_cache_clear();
    for (uint8_t& f : w->to_fetch) f = 1;
}

void rkpl_update(void* p) {
    auto* w = static_cast<RkplWork*>(p);
    if (!w->ids_loaded && link_level() != 0) {
        const uint8_t* gp = gen_param_get(nullptr);
        for (int i = 0; i < 6; ++i)
            w->event_ids[i] = gp ? bytes::get_u16le(gp + GP_EVENT_OFS + size_t(i) * GP_EVENT_SIZE) : 0;
        w->ids_loaded = true;
    }
    if (w->state == 1) send(w);
    else if (w->state == 2) wait(w);
    // A request that just ended leaves state 0, so the next entry can be picked in the same update
    // and sent in the following one. The link and mode tests below hold back new picks only; a
    // running request is still waited for.
    if (w->state != 0) return;
    const int mode = sysmode_state().mode;
    if (!venue_available() || mode == 8 || mode == 13 || mode == 15) return;
    if (choose(w)) w->state = 1;  // the to-fetch flag is cleared once the answer is stored
}

}  // namespace

RankCacheEntry* rank_cache_entry(int entry) { return entry >= 0 && entry < RANK_ENTRIES ? &g_cache[entry] : nullptr; }

uint8_t* rank_cache_row(int entry, int row) {
    if (entry < 0 || entry >= RANK_ENTRIES || row < 0 || row >= RANK_ROWS) return nullptr;
    return row_of(g_cache[entry].answer, row);
}

void rank_cache_clear() {
    for (RankCacheEntry& e : g_cache) {
        e.valid = e.vetted = 0;
        e.event_id = 0;
        std::memset(e.answer, 0, sizeof e.answer);
        // Resetting after the memset gives the rows their NO-ENTRY text and default robots while
        // the marker at offset 4 stays zero, so the entry still counts as holding no ranking.
        for (int r = 0; r < RANK_ROWS; ++r) rank_row_reset(row_of(e.answer, r), r);
    }
}

void rank_row_reset(uint8_t* r, int index) {
    if (!r) return;
    bytes::put_u16le(r + RROW_RANK, 0);
    bytes::put_u16le(r + RROW_PREV_RANK, 0);
    bytes::put_u32le(r + RROW_WORD4, 0);
    bytes::put_u32le(r + RROW_SCORE, 0);
    put_text(r + RROW_NAME, RROW_NAME_LEN, "NO-ENTRY");
    bytes::put_u32le(r + RROW_NICK, 0);
    bytes::put_u16le(r + RROW_GRADE, 0);
    bytes::put_u16le(r + RROW_WORD84, 0);
    put_text(r + RROW_SHOP, RROW_SHOP_LEN, "－");
    // Robot block: the default custom data's, rows 1..3 their built-in robots.
    std::memset(r + RROW_PARTS, 0, RANK_ROW_SIZE - RROW_PARTS);
    for (int i = 0; i < 16; ++i) bytes::put_u16le(r + RROW_CHIPS + 2 * size_t(i), 0xFFFF);
    const CustomData* cd = default_custom_data();
    static const uint16_t kParts[3] = {122, 134, 146}, kColour[3] = {218, 219, 220};
    static const uint32_t kClass[3] = {0, 1, 3};
    static const int kAvatar[3] = {0, 2, 6};
    const bool top = index >= 1 && index <= 3;
    const int cls = top ? int(kClass[index - 1]) : 0;
    if (cd) {
        std::memcpy(r + RROW_PARTS, cd->b + cdoff::UNITS, 16);
        std::memcpy(r + RROW_AVATAR, cd->b + cdoff::AVATAR, 12);
        for (int i = 0; i < 16; ++i) bytes::put_u16le(r + RROW_CHIPS + 2 * size_t(i), cd_chip(*cd, i) ? cd_chip(*cd, i) : 0xFFFF);
        std::memcpy(r + RROW_EMBLEM, cd->b + cdoff::EMBLEM, 8);
    }
    if (top) {
        for (int i = 0; i < 4; ++i) {
            // Row 1 gets parts 122..125 in colour 218, row 3 parts 146..149 in colour 220. This
            // must follow the copy of the default set, which would overwrite it.
            bytes::put_u16le(r + RROW_PARTS + 4 * size_t(i), uint16_t(kParts[index - 1] + i));
            bytes::put_u16le(r + RROW_PARTS + 4 * size_t(i) + 2, kColour[index - 1]);
        }
        uint16_t av[6];
        if (cstm_avatar_preset_parts(kAvatar[index - 1], av))
            for (int i = 0; i < 6; ++i) bytes::put_u16le(r + RROW_AVATAR + 2 * size_t(i), av[i]);
    }
    if (cd)
        for (int i = 0; i < 4; ++i) bytes::put_u16le(r + RROW_WEAPONS + 2 * size_t(i), cd_arms(*cd, cls, i));
    bytes::put_u32le(r + RROW_CLASS, uint32_t(cls));
}

bool rank_answer_vet(uint8_t* answer, size_t size, int* rows_reset) {
    if (rows_reset) *rows_reset = 0;
    if (!answer || size != RANK_ANSWER_SIZE) return false;
    for (int i = 0; i < RANK_ROWS; ++i) {
        uint8_t* r = row_of(answer, i);
        // An empty row is normalised without being counted; rows_reset counts rows that claimed a
        // rank and failed, row 0 among them since it must not hold one. The result stays true even
        // if every row was reset.
        if (rank_of(r) <= 0) {
            rank_row_reset(r, i);
            continue;
        }
        if (i == 0 || !row_ok(r, i)) {
            rank_row_reset(r, i);
            if (rows_reset) ++*rows_reset;
        }
    }
    return true;
}

int32_t rank_cache_rank_for_score(int32_t entry, int32_t score) {
    const RankCacheEntry* e = rank_cache_entry(entry);
    if (!e || !e->valid || !has_data(*e)) return -1;
    bool any = false;
    // Rows 1..50 are the ranks the board shows; rank 50 is one of them.
    for (int i = 1; i < RANK_ROWS; ++i) {
        const uint8_t* r = row_of(const_cast<uint8_t*>(e->answer), i);
        const int16_t rank = rank_of(r);
        if (rank == 0) continue;
        any = true;
        // Walking down from the top, the first score not above the given one marks the place: with
        // 50000, 49000 and 48000, a score of 49500 returns rank 2, and so does 49000. This needs
        // rows in falling score order. A result of 0 means below all listed rows.
        if (int32_t(bytes::get_u32le(r + RROW_SCORE)) <= score) return rank;
    }
    return any ? 0 : -1;
}

bool rank_cache_board_list(int entry, int* month, uint32_t ids[RANK_BOARD_IDS]) {
    *month = 0;
    std::memset(ids, 0, sizeof(uint32_t) * RANK_BOARD_IDS);
    const RankCacheEntry* e = rank_cache_entry(entry);
    if (!e || !e->valid || !has_data(*e)) return false;
    *month = int8_t(e->answer[kAnswerMonth]);
    for (int i = 0; i < RANK_BOARD_IDS; ++i) {
        const uint8_t* r = e->answer + RANK_ROWS_OFS + size_t(i + 1) * RANK_ROW_SIZE;
        if (rank_of(r) > 0) ids[i] = bytes::get_u32le(r + RROW_WORD4);
    }
    return true;
}

int32_t rank_cache_find_event(uint16_t id) {
    // Id 0 is turned away because the national and store entries keep event_id 0 and would match.
    // RANK_ENTRIES, 10, stands for not found, so callers must test the result before using it as
    // an index.
    if (id == 0) return RANK_ENTRIES;
    for (int e = 0; e < RANK_ENTRIES; ++e)
        if (g_cache[e].valid && has_data(g_cache[e]) && g_cache[e].event_id == id) return e;
    return RANK_ENTRIES;
}

TaskInfo* rkpl_task_open() {
    if (TaskInfo* t = live_task()) return t;
    TaskInfo* t = open_task(int(sizeof(RkplWork)), kTaskId, int32_t(kTag), kPriority);
    if (!t) return nullptr;
    t->flags |= TASK_PROTECTED;  // kept through every system-mode change
    t->init = rkpl_init;
    t->update = rkpl_update;
    t->exit = [](void* p) { static_cast<RkplWork*>(p)->~RkplWork(); };
    t->draw = [](void*) {};
    return t;
}

RkplWork* rkpl_work() {
    TaskInfo* t = live_task();
    return t && (t->flags & (TASK_ACTIVE | TASK_INIT_PENDING)) ? static_cast<RkplWork*>(t->work) : nullptr;
}

void rkpl_get_event_ids(uint16_t out[6]) {
    const RkplWork* w = rkpl_work();
    for (int i = 0; i < 6; ++i) out[i] = w ? w->event_ids[i] : 0;
}

bool rkpl_has_event() {
    const RkplWork* w = rkpl_work();
    if (!w) return false;
    for (uint16_t id : w->event_ids)
        if (id) return true;
    return false;
}
