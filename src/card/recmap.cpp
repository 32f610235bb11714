// One table of the save record's fields with their places in the card record.
#include "card/recmap.h"

#include <cstring>

#include "card/cardrec.h"
#include "card/pdata.h"

namespace {

enum : uint8_t { kStats = 1 };

// `count` elements of `size` bytes at save + i * save_step; the card holds
// `card_count` of them at card + i * card_step (card -1: not on the card).
struct Row {
    const char* name;
    int save;
    int card;
    int size;
    int count;
    int card_count;
    // The steps differ from the size where elements are interleaved. A soldier is 24 bytes, placed
    // every 28 bytes in the save record and every 24 on the card, so soldier 1 sits at save 2092
    // and card 1804. The favorite_point rows fill the byte right behind each soldier in the save
    // record.
    int save_step;
    int card_step;
    // kStats marks the rows that also live in the stats block, at their save offset less
    // SAVE_STATS_BASE.
    uint8_t flags;
};

// Builds a row of packed elements, where both steps equal the size. Leaving out card_count means
// the card holds as many elements as the save record.
constexpr Row R(const char* n, int s, int c, int size, int count = 1, int card_count = -1, uint8_t f = 0) {
    return {n, s, c, size, count, card_count < 0 ? count : card_count, size, size, f};
}
constexpr Row S(const char* n, int s, int c, int size, int count = 1, int card_count = -1) {
    return R(n, s, c, size, count, card_count, kStats);
}

// Row order is visible outside: it sets the order of the changed names and the index of
// recmap_card_field. A row with a card place needs a card_count of at least 1. Where the card has
// less room the row gives both counts: materials keeps 40 elements in the save record but 32 on
// the card, at 1048 to 1111.
const Row kRows[] = {
    R("flags", 212, 204, 4),              // ours: the save flags travel with the card
    R("web_reg_no", 232, 208, 4),         // ours: web-service registration number
    R("web_id", 1928, 212, 1, 32),        // ours: web-service identification block
    R("security_code", 256, 248, 2),
    R("play_count", 216, 250, 2),         // ours: the card keeps the plays the save record counts
    R("day_plays", 218, 252, 2),          // ours: the day's plays and their window's start
    R("day_start", 220, 256, 8),
    R("robot_unit", 276, 268, 2, 8),      // four units: part, colour
    R("avatar_item", 292, 284, 2, 6),
    R("soldier_arms", 304, 296, 2, 16),
    R("chip_item", 336, 328, 2, 16),
    R("emblem_parts", 368, 360, 1, 64),   // sixteen parts: id u16, two colour bytes
    R("nick_name_parts", 432, 424, 2, 2),
    R("request_arms", 436, 428, 2),
    R("personal_setting", 440, 432, 1, 5),  // mouse, volume, flag u16, voice pitch
    R("have_item", 448, 440, 1, 604, 464),
    R("have_avatar", 1052, 904, 1, 148, 128),
    R("avatar_type", 1200, 1032, 1),
    S("career_flag", 1204, 1036, 4),
    S("total_point", 1208, 1040, 4),
    S("rank_point", 1212, 1044, 4),
    S("materials", 1216, 1048, 2, 40, 32),
    S("play_times", 1296, 1112, 4, 4),    // play, battle, avatar battle, global match
    S("honor", 1312, 1128, 2, 180, 170),
    S("battle_totals", 1672, 1468, 4, 34),  // round..conquer, then clan, event, team rows
    S("mission_rank_counters", 1808, 1604, 1, 44),
    S("experience", 1852, 1648, 4),
    S("level", 1856, 1652, 2),
    S("stamp", 1858, 1654, 1),
    S("eval_point_history", 1859, 1655, 1, 5),
    S("rank_battle_count", 1864, 1660, 2, 5),
    S("scrm_rank_highest", 1874, 1670, 1, 2),
    S("material_bonus_start", 1876, 1672, 4),
    S("scrm_counts", 1880, 1676, 1, 8),
    S("scrm_battle", 1888, 1684, 4, 2),
    S("team_scrm_rank", 1896, 1692, 1, 2),
    S("coop_lv2", 1898, 1708, 1, 2),
    S("ev_result_mvp", 1900, -1, 1, 12),
    S("first_win_advanced_ace", 1912, -1, 1, 4),
    S("rnkbtl_result", 1916, -1, 1, 4),
    S("ribbon", 1920, -1, 2, 3),
    S("condition", 1926, -1, 1),
    S("event_records", 1960, 1724, 16, 6, 3),
    S("event_entry", 2056, 1772, 2),
    S("event_point", 2060, 1776, 4),
    {"soldiers", 2064, 1780, 24, 4, 4, 28, 24, kStats},
    {"favorite_point", 2088, -1, 1, 4, 0, 28, 0, kStats},
    S("chipdev", 2176, 1876, 1, 16),
    S("favorite_chip", 2192, -1, 2, 12),
};

// Copies n bytes when both ranges lie inside their images.
void copy(uint8_t* dst, size_t dst_size, long dofs, const uint8_t* src, size_t src_size, long sofs, int n) {
    // The negative test comes first because the cast to size_t would turn a negative offset into a
    // huge one. An element that does not fit is skipped whole and without notice.
    if (dofs < 0 || sofs < 0 || size_t(dofs) + n > dst_size || size_t(sofs) + n > src_size) return;
    std::memcpy(dst + dofs, src + sofs, size_t(n));
}

}  // namespace

void recmap_save_to_card(const PlayerSaveRecord& save, CardRecord& card) {
    for (const Row& r : kRows) {
        if (r.card < 0) continue;
        // Counting to card_count rather than count keeps a longer save field from running into the
        // card's next field: 464 of the 604 have_item bytes are copied.
        for (int i = 0; i < r.card_count; ++i)
            copy(card.b, sizeof card.b, r.card + i * r.card_step, save.b, sizeof save.b, r.save + i * r.save_step, r.size);
    }
}

void recmap_save_to_card_range(const PlayerSaveRecord& save, CardRecord& card, size_t lo, size_t hi) {
    for (const Row& r : kRows) {
        // Only the start of a row is compared with the range. A row that begins inside is copied
        // whole even if it runs past hi, and one that begins before lo is left out even if it
        // reaches into the range.
        if (r.card < 0 || size_t(r.save) < lo || size_t(r.save) >= hi) continue;
        for (int i = 0; i < r.card_count; ++i)
            copy(card.b, sizeof card.b, r.card + i * r.card_step, save.b, sizeof save.b, r.save + i * r.save_step, r.size);
    }
}

void recmap_card_to_save(const CardRecord& card, PlayerSaveRecord& save) {
    for (const Row& r : kRows) {
        // Fields without a card place, such as ribbon and condition, keep the value the save
        // record already has.
        if (r.card < 0) continue;
        for (int i = 0; i < r.card_count; ++i)
            copy(save.b, sizeof save.b, r.save + i * r.save_step, card.b, sizeof card.b, r.card + i * r.card_step, r.size);
    }
}

std::vector<std::string> recmap_card_fields_changed(const CardRecord& before, const CardRecord& after) {
    std::vector<std::string> out;
    for (const Row& r : kRows) {
        if (r.card < 0) continue;
        // The span runs from the first element to the end of the last, for soldiers 24 * 3 + 24 =
        // 96 bytes. The field is named once, however many of its elements differ.
        const size_t at = size_t(r.card), n = size_t(r.card_step) * size_t(r.card_count - 1) + size_t(r.size);
        if (at + n <= sizeof before.b && std::memcmp(before.b + at, after.b + at, n) != 0) out.push_back(r.name);
    }
    return out;
}

// The index counts only rows with a place on the card, so event_records comes directly after
// coop_lv2 although other rows stand between them. Callers can count up from 0 until it returns
// false, which leaves out untouched.
bool recmap_card_field(size_t index, RecmapCardField* out) {
    size_t k = 0;
    for (const Row& r : kRows) {
        if (r.card < 0 || r.card_count <= 0) continue;
        if (k++ != index) continue;
        *out = {r.name, size_t(r.card), size_t(r.size), size_t(r.card_count), size_t(r.card_step)};
        return true;
    }
    return false;
}

void recmap_save_to_stats(const PlayerSaveRecord& save, PlayerStats& stats) {
    for (const Row& r : kRows) {
        if (!(r.flags & kStats)) continue;
        // The stats block has the save record's room, so this goes to count and includes elements
        // the card cannot hold. total_point at save offset 1208 lands at 1208 - 1204 = 4.
        for (int i = 0; i < r.count; ++i) {
            const long s = r.save + i * r.save_step;
            copy(stats.b, sizeof stats.b, s - long(SAVE_STATS_BASE), save.b, sizeof save.b, s, r.size);
        }
    }
}

void recmap_stats_to_save(const PlayerStats& stats, PlayerSaveRecord& save) {
    for (const Row& r : kRows) {
        if (!(r.flags & kStats)) continue;
        for (int i = 0; i < r.count; ++i) {
            const long s = r.save + i * r.save_step;
            copy(save.b, sizeof save.b, s, stats.b, sizeof stats.b, s - long(SAVE_STATS_BASE), r.size);
        }
    }
}

bool recmap_stats_to_prev(const PlayerStats* stats, uint8_t* dest) {
    if (!stats || !dest) return false;
    // The fields do not cover the whole previous layout: nothing is copied to bytes 658 to 671,
    // between team_scrm_rank and coop_lv2, so they must be cleared here.
    std::memset(dest, 0, PREV_STATS_SIZE);
    for (const Row& r : kRows) {
        if (!(r.flags & kStats) || r.card < 0) continue;
        // Each side is taken relative to its own base. For honor element 1 the source is 1314 -
        // 1204 = 110 and the destination 1130 - 1036 = 94.
        for (int i = 0; i < r.card_count; ++i)
            copy(dest, PREV_STATS_SIZE, r.card + i * r.card_step - long(CARD_STATS_BASE), stats->b, sizeof stats->b,
                 r.save + i * r.save_step - long(SAVE_STATS_BASE), r.size);
    }
    return true;
}
