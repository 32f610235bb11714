// Card record conversions, driven by one table of where every field lives.
#include "netservice/cardconv.h"

#include <cstring>
#include <ctime>
#include <string>

#include "base/base64.h"
#include "base/bytes.h"
#include "netservice/nupl_commands.h"
#include "netservice/nutext.h"
#include "titleproto/mvr_records.h"

using namespace bytes;

namespace {

// In memory every table field is an int32_t, so this width decides how load widens a stored value.
// S8 is sign-extended, while U8 and U16 are zero-extended. U32 and S32 behave alike, because both
// carry the same 32 bits. Signedness matters only when reading: store cuts S8 and U8 to the same
// byte.
enum class W : uint8_t { U8, S8, U16, U32, S32 };

// Where element i of a field sits in one record: base + (i / group) * group_step +
// (i % group) * step (group 0: base + i * step). `held`: how many elements the record
// holds (0 = none).
struct Col {
    // Byte offset of element 0 from the start of the record.
    int base;
    int step;
    // May be smaller than the row's count. The loops check it before they use an offset, so an
    // element the record has no room for is never addressed.
    int held;
    W w;
    int group = 0;
    int group_step = 0;
    // The grouped form serves lists nested in larger entries. The save column of event_record is
    // {1964, 2, 36, U16, 6, 16}: element 7 gives 1964 + (7 / 6) * 16 + (7 % 6) * 2 = 1982, the
    // second value of the second 16-byte entry.
    int at(int i) const { return group ? base + (i / group) * group_step + (i % group) * step : base + i * step; }
};

// Marks a field that one of the records does not hold. With held at 0 no loop reaches the -1 base,
// so it never becomes an address.
constexpr Col kNone{-1, 0, 0, W::U8};

using Field = int32_t& (*)(MvrCard&, int);

// Ties one MvrCard field to its place in both records. The save column is used for reading and
// writing, the card column only for writing, so an offset changed here moves both directions of
// the save conversion together.
struct Row {
    // Returns a reference, so the same accessor serves to fill the field and to read it.
    Field field;
    // Number of elements in MvrCard, not in the records. Reading a save sets the elements from
    // held up to count to 0; writing skips them.
    int count;
    Col save;
    Col card;
};

// Step 0 is enough because a single field is only asked for element 0.
constexpr Col one(int ofs, W w) { return {ofs, 0, 1, w}; }
// Leaves group at 0, so elements are evenly spaced. A nested list needs all six Col values written
// out, as event_record does.
constexpr Col arr(int ofs, int step, int held, W w) { return {ofs, step, held, w}; }

// For single fields: the index is ignored. The lambda captures nothing, which is what lets it
// convert to the plain function pointer Field.
#define F1(expr) [](MvrCard& c, int) -> int32_t& { return c.expr; }
// The expression must name its index i, the lambda's parameter. That also flattens nested arrays:
// with soldier_arms[i / 4].arm_id[i % 4], element 6 is arm_id[2] of soldier_arms[1].
#define FI(expr) [](MvrCard& c, int i) -> int32_t& { return c.expr; }

// Offsets are absolute bytes, and the two records drift apart early: security_code is at 256 in
// the save but 248 on the card. Some fields interleave. The save's per-mode totals repeat every 36
// bytes from 1672, and total_point[1] at 1700 and total_battletime[1] at 1704 fill the gap before
// total_round[1] at 1708. Element 0 of those two lives elsewhere, at 1208 and 1300, so each
// element has a row of its own. Texts, item blocks and the dates held in 64 bits do not fit an
// int32_t reference and go through Layout instead.
const Row kRows[] = {
    {F1(card_form_version), 1, one(8, W::U32), kNone},
    {F1(card_last_count), 1, one(48, W::U16), one(48, W::U16)},
    {F1(card_use_count), 1, one(52, W::U32), one(52, W::U32)},
    {F1(location), 1, one(44, W::U32), one(44, W::U32)},
    {F1(card_condition), 1, one(56, W::U32), one(56, W::U32)},
    {F1(card_reissued_count), 1, one(76, W::U16), one(76, W::U16)},
    {F1(cheat_count), 1, one(50, W::U16), one(50, W::U16)},
    {F1(security_code), 1, one(256, W::U16), one(248, W::U16)},
    {F1(quit_count), 1, one(78, W::U8), one(78, W::U8)},
    {F1(quit_date), 1, one(84, W::U32), one(84, W::U32)},
    {F1(orvix_param), 1, one(79, W::U8), one(79, W::U8)},
    {FI(custom.robot_unit[i].parts), 4, arr(276, 4, 4, W::U16), arr(268, 4, 4, W::U16)},
    {FI(custom.robot_unit[i].color), 4, arr(278, 4, 4, W::U16), arr(270, 4, 4, W::U16)},
    {FI(custom.avatar_item[i]), 6, arr(292, 2, 6, W::U16), arr(284, 2, 6, W::U16)},
    {FI(custom.soldier_arms[i / 4].arm_id[i % 4]), 16, arr(304, 2, 16, W::U16), arr(296, 2, 16, W::U16)},
    {FI(custom.request_arms[i]), 2, arr(436, 2, 1, W::U16), arr(428, 2, 1, W::U16)},
    {FI(custom.chip_item[i]), 16, arr(336, 2, 16, W::U16), arr(328, 2, 16, W::U16)},
    {FI(custom.emblem_parts[i / 2].emblem_parts[i % 2].emblem_id), 16, arr(368, 4, 16, W::U16),
     arr(360, 4, 16, W::U16)},
    {FI(custom.emblem_parts[i / 2].emblem_parts[i % 2].emblem_color), 16, arr(370, 4, 16, W::S8),
     arr(362, 4, 16, W::U8)},
    {FI(custom.emblem_parts[i / 2].emblem_parts[i % 2].emblem_edge_color), 16, arr(371, 4, 16, W::S8),
     arr(363, 4, 16, W::U8)},
    {FI(custom.nick_name_parts[i]), 2, arr(432, 2, 2, W::U16), arr(424, 2, 2, W::U16)},
    {F1(custom.personal_mouse), 1, one(440, W::U8), one(432, W::U8)},
    {F1(custom.personal_volume), 1, one(441, W::U8), one(433, W::U8)},
    {F1(custom.personal_flg), 1, one(442, W::U16), one(434, W::U16)},
    {F1(custom.personal_voice_pitch), 1, one(444, W::S8), one(436, W::U8)},
    {F1(custom.avater_type), 1, one(1200, W::S8), one(1032, W::U8)},
    {F1(career_flag), 1, one(1204, W::U32), one(1036, W::U32)},
    {F1(total_point[0]), 1, one(1208, W::U32), one(1040, W::U32)},
    {F1(total_point[1]), 1, one(1700, W::U32), one(1496, W::U32)},
    {F1(total_point[2]), 1, one(1736, W::U32), one(1532, W::U32)},
    {F1(total_point[3]), 1, one(1772, W::U32), one(1568, W::U32)},
    {F1(rank_point), 1, one(1212, W::U32), one(1044, W::U32)},
    {FI(materials[i]), 40, arr(1216, 2, 40, W::U16), arr(1048, 2, 32, W::U16)},
    {F1(total_playtime), 1, one(1296, W::U32), one(1112, W::U32)},
    {F1(total_battletime[0]), 1, one(1300, W::U32), one(1116, W::U32)},
    {F1(total_battletime[1]), 1, one(1704, W::U32), one(1500, W::U32)},
    {F1(total_battletime[2]), 1, one(1740, W::U32), one(1536, W::U32)},
    {F1(total_battletime[3]), 1, one(1776, W::U32), one(1572, W::U32)},
    {F1(avatar_total_battle), 1, one(1304, W::U32), one(1120, W::U32)},
    {F1(global_match_time), 1, one(1308, W::U32), one(1124, W::U32)},
    {FI(honor[i]), 256, arr(1312, 2, 180, W::U16), arr(1128, 2, 170, W::U16)},
    {FI(total_round[i]), 4, arr(1672, 36, 4, W::U32), arr(1468, 36, 4, W::U32)},
    {FI(total_win[i]), 4, arr(1676, 36, 4, W::U32), arr(1472, 36, 4, W::U32)},
    {FI(total_lose[i]), 4, arr(1680, 36, 4, W::U32), arr(1476, 36, 4, W::U32)},
    {FI(total_kill[i]), 4, arr(1684, 36, 4, W::U32), arr(1480, 36, 4, W::U32)},
    {FI(total_downed[i]), 4, arr(1688, 36, 4, W::U32), arr(1484, 36, 4, W::U32)},
    {FI(total_destroyed[i]), 4, arr(1692, 36, 4, W::U32), arr(1488, 36, 4, W::U32)},
    {FI(total_conquer[i]), 4, arr(1696, 36, 4, W::U32), arr(1492, 36, 4, W::U32)},
    {F1(rank), 1, one(1813, W::U8), one(1609, W::U8)},
    {F1(submission), 1, one(1812, W::U8), one(1608, W::U8)},
    {F1(mission_timelimit), 1, one(1808, W::U16), one(1604, W::U16)},
    {F1(mission_point), 1, one(1810, W::U16), one(1606, W::U16)},
    {F1(kill_knife), 1, one(1815, W::U8), one(1611, W::U8)},
    {F1(kill_combat), 1, one(1814, W::U8), one(1610, W::U8)},
    {F1(kill_headshot), 1, one(1816, W::U8), one(1612, W::U8)},
    {F1(kill_item), 1, one(1819, W::U8), one(1615, W::U8)},
    {F1(kill_bombard), 1, one(1820, W::U8), one(1616, W::U8)},
    {F1(kill_machine), 1, one(1817, W::U8), one(1613, W::U8)},
    {F1(kill_vehicle), 1, one(1818, W::U8), one(1614, W::U8)},
    {F1(kill_riding), 1, one(1821, W::U8), one(1617, W::U8)},
    {F1(dest_plant), 1, one(1823, W::U8), one(1619, W::U8)},
    {F1(dest_machine), 1, one(1822, W::U8), one(1618, W::U8)},
    {F1(count_assist), 1, one(1825, W::U8), one(1621, W::U8)},
    {F1(count_support), 1, one(1826, W::U8), one(1622, W::U8)},
    {F1(count_deffense), 1, one(1827, W::U8), one(1623, W::U8)},
    {F1(count_revive), 1, one(1828, W::U8), one(1624, W::U8)},
    {F1(count_driver_bonus), 1, one(1831, W::U8), one(1627, W::U8)},
    {F1(count_dest_item), 1, one(1824, W::U8), one(1620, W::U8)},
    {F1(count_conquer_exclusive), 1, one(1829, W::U8), one(1625, W::U8)},
    {F1(count_conquer_thwarted), 1, one(1830, W::U8), one(1626, W::U8)},
    {F1(count_backattack), 1, one(1832, W::U8), one(1628, W::U8)},
    {F1(count_backattack_thwarted), 1, one(1833, W::U8), one(1629, W::U8)},
    {F1(count_landfall), 1, one(1834, W::U8), one(1630, W::U8)},
    {F1(count_deadbeat), 1, one(1835, W::U8), one(1631, W::U8)},
    {F1(count_win_continuous), 1, one(1836, W::U8), one(1632, W::U8)},
    {F1(count_ranking_leader), 1, one(1837, W::U8), one(1633, W::U8)},
    {F1(count_battle_leader), 1, one(1838, W::U8), one(1634, W::U8)},
    {F1(count_conquer_leader), 1, one(1839, W::U8), one(1635, W::U8)},
    {F1(count_support_leader), 1, one(1840, W::U8), one(1636, W::U8)},
    {F1(rank_highest), 1, one(1841, W::U8), one(1637, W::U8)},
    {FI(prize[i]), 2, arr(1842, 1, 2, W::U8), arr(1638, 1, 2, W::U8)},
    {FI(event_id[i]), 6, arr(1960, 16, 6, W::U16), arr(1724, 16, 3, W::U16)},
    {FI(event_count[i]), 6, arr(1962, 16, 6, W::U16), arr(1726, 16, 3, W::U16)},
    {FI(event_record[i]), 36, {1964, 2, 36, W::U16, 6, 16}, {1728, 2, 18, W::U16, 6, 16}},
    {F1(event_stat_point), 1, one(2060, W::U32), one(1776, W::U32)},
    {F1(event_stat_entry), 1, one(2056, W::U16), one(1772, W::U16)},
    {FI(soldier_tolal_play[i]), 4, arr(2064, 28, 4, W::U32), arr(1780, 24, 4, W::U32)},
    {FI(soldier_total_sortie[i]), 4, arr(2068, 28, 4, W::U32), arr(1784, 24, 4, W::U32)},
    {FI(soldier_total_point[i]), 4, arr(2072, 28, 4, W::U32), arr(1788, 24, 4, W::U32)},
    {FI(soldier_clan_total_point[i]), 4, arr(2076, 28, 4, W::U32), arr(1792, 24, 4, W::U32)},
    {FI(soldier_event_total_point[i]), 4, arr(2080, 28, 4, W::U32), arr(1796, 24, 4, W::U32)},
    {FI(soldier_team_total_point[i]), 4, arr(2084, 28, 4, W::U32), arr(1800, 24, 4, W::U32)},
    {FI(favorite_point[i]), 4, arr(2088, 28, 4, W::U8), kNone},
    {F1(chipdev_point), 1, one(2176, W::U32), one(1876, W::U32)},
    {F1(chipdev_battletime), 1, one(2180, W::U32), one(1880, W::U32)},
    {F1(chipdev_devpoint), 1, one(2184, W::U16), one(1884, W::U16)},
    {F1(chipdev_chip), 1, one(2186, W::U16), one(1886, W::U16)},
    {FI(chipdev_reserve[i]), 2, arr(2188, 2, 2, W::U16), arr(1888, 2, 2, W::U16)},
    {F1(count_core_attack_leader), 1, one(1844, W::U8), one(1640, W::U8)},
    {F1(kill_zako), 1, one(1845, W::U8), one(1641, W::U8)},
    {F1(kill_emy_bot), 1, one(1846, W::U8), one(1642, W::U8)},
    {F1(kill_ace_bot), 1, one(1847, W::U8), one(1643, W::U8)},
    {F1(count_marker_boss_attack), 1, one(1848, W::U8), one(1644, W::U8)},
    {F1(count_coop_win), 1, one(1849, W::U8), one(1645, W::U8)},
    {F1(count_coop_landfall), 1, one(1850, W::U8), one(1646, W::U8)},
    {F1(experience), 1, one(1852, W::U32), one(1648, W::U32)},
    {F1(level), 1, one(1856, W::U16), one(1652, W::U16)},
    {F1(stamp), 1, one(1858, W::U8), one(1654, W::U8)},
    {FI(eval_point_history[i]), 5, arr(1859, 1, 5, W::U8), arr(1655, 1, 5, W::U8)},
    {F1(material_bonus_count), 1, one(1851, W::U8), one(1647, W::U8)},
    {F1(material_bonus_start), 1, one(1876, W::U32), one(1672, W::U32)},
    {FI(rank_battle_count[i]), 5, arr(1864, 2, 5, W::U16), arr(1660, 2, 5, W::U16)},
    {F1(count_scrm_kill), 1, one(1880, W::U8), one(1676, W::U8)},
    {F1(count_scrm_kill_lv2), 1, one(1881, W::U8), one(1677, W::U8)},
    {F1(count_scrm_ranking_leader), 1, one(1882, W::U8), one(1678, W::U8)},
    {F1(count_scrm_ranking_leader_lv2), 1, one(1883, W::U8), one(1679, W::U8)},
    {F1(count_scrm_qualified), 1, one(1884, W::U8), one(1680, W::U8)},
    {F1(count_scrm_qualified_lv2), 1, one(1885, W::U8), one(1681, W::U8)},
    {F1(scrm_rank), 1, one(1886, W::U8), one(1682, W::U8)},
    {F1(scrm_rankpoint), 1, one(1887, W::S8), one(1683, W::U8)},
    {F1(scrm_battle_round), 1, one(1888, W::U32), one(1684, W::U32)},
    {F1(scrm_battle_destroyed), 1, one(1892, W::U32), one(1688, W::U32)},
    {F1(scrm_rank_highest), 1, one(1874, W::U8), one(1670, W::U8)},
    {F1(team_scrm_rank), 1, one(1896, W::U8), one(1692, W::U8)},
    {F1(team_scrm_rank_highest), 1, one(1875, W::U8), one(1671, W::U8)},
    {F1(team_scrm_rankpoint), 1, one(1897, W::S8), one(1693, W::U8)},
    {F1(count_coop_win_lv2), 1, one(1898, W::U8), one(1708, W::U8)},
    {F1(count_coop_landfall_lv2), 1, one(1899, W::U8), one(1709, W::U8)},
    {FI(count_ev_result[i]), 4, arr(1900, 1, 4, W::U8), kNone},
    {F1(count_coop_win_subsp), 1, one(1904, W::U8), kNone},
    {F1(count_coop_landfall_subsp), 1, one(1905, W::U8), kNone},
    {FI(count_mvp[i]), 6, arr(1906, 1, 6, W::U8), kNone},
    {F1(first_win_daily), 1, one(1912, W::U8), kNone},
    {F1(first_win_weekly), 1, one(1913, W::U8), kNone},
    {F1(advanced_ace_round), 1, one(1914, W::U8), kNone},
    {F1(advanced_ace_round_highest), 1, one(1915, W::U8), kNone},
    {F1(count_rnkbtl_result), 1, one(1916, W::U8), kNone},
    {F1(count_rnkbtl_result_bronze), 1, one(1917, W::U8), kNone},
    {F1(count_rnkbtl_result_sliver), 1, one(1918, W::U8), kNone},
    {F1(count_rnkbtl_result_gold), 1, one(1919, W::U8), kNone},
    {FI(ribbon[i]), 3, arr(1920, 2, 3, W::U16), kNone},
    {FI(favorite_chip[i]), 12, arr(2192, 2, 12, W::U16), kNone},
    {F1(condition), 1, one(1926, W::S8), kNone},
};

#undef F1
#undef FI

// Does no bounds check, so the record must reach past every offset in its column. For a save the
// last field is favorite_chip, 12 values of 2 bytes from 2192, so at least 2216 bytes are read.
int32_t load(const uint8_t* rec, int ofs, W w) {
    switch (w) {
    case W::U8: return rec[ofs];
    // Byte 0xFF becomes -1 here, where U8 would give 255.
    case W::S8: return int8_t(rec[ofs]);
    case W::U16: return get_u16le(rec + ofs);
    case W::U32:
    // A stored value above 2147483647 turns negative in memory: 3000000000 is held as -1294967296.
    // The bits are unchanged, so store writes the same four bytes back, but code comparing the
    // field must cast it to unsigned first.
    case W::S32: return int32_t(get_u32le(rec + ofs));
    }
    return 0;
}

// Keeps the low bits and does not clamp: 300 in a U8 field is stored as 44, and -1 in either 8-bit
// width as 0xFF. A caller that wants a ceiling must apply it before converting.
void store(uint8_t* rec, int ofs, W w, int32_t v) {
    switch (w) {
    case W::U8:
    case W::S8: rec[ofs] = uint8_t(v); return;
    case W::U16: put_u16le(rec + ofs, uint16_t(v)); return;
    case W::U32:
    case W::S32: put_u32le(rec + ofs, uint32_t(v)); return;
    }
}

// Places of the fields that kRows cannot carry, one instance for each record. The instances are
// filled by position, so members must stay in this order or both initialisers must change too.
struct Layout {
    bool save;  // which column
    // Each is a slot of kNameBytes.
    int name_ofs, nick_ofs;
    // Lengths count raw bytes in the record, not characters of the base64 text that MvrCard holds.
    int item_ofs, item_len;
    int avatar_ofs, avatar_len;
    // The first two take 8 bytes each, the last two only 4.
    int first_time, last_time, cheat_date, orvix_date;
};
// The regions adjoin: the name slot ends at 124 + 44 = 168, where the nickname starts; the items
// end at 448 + 604 = 1052, where the avatar block starts; and that ends at 1200, the offset of
// avater_type in kRows. Lengthening one would overwrite its neighbour.
constexpr Layout kSave{true, 124, 168, 448, 604, 1052, 148, 28, 36, 72, 80};
constexpr Layout kCard{false, 116, 160, 440, 464, 904, 128, 28, 36, 72, 80};
// Counted in bytes, not characters.
constexpr int kNameBytes = 44;

// A name that fills all 44 bytes has no terminator in the record, so the scan is bounded instead
// of trusting a zero to be there.
std::string text_at(const uint8_t* rec, int ofs) {
    const char* p = reinterpret_cast<const char*>(rec + ofs);
    return std::string(p, strnlen(p, kNameBytes));
}

// Longer text is cut at 44 bytes, and a text of exactly 44 is stored without a terminator, which
// text_at accepts.
void put_text(uint8_t* rec, int ofs, const std::string& s) {
    const size_t n = s.size() < size_t(kNameBytes) ? s.size() : size_t(kNameBytes);
    std::memcpy(rec + ofs, s.data(), n);
    // Only one zero is written. A 5-byte name sets bytes 0 to 5 of the slot and leaves 6 to 43 as
    // they were; text_at stops at the zero and does not see them.
    if (n < size_t(kNameBytes)) rec[ofs + int(n)] = 0;
}

std::string encode_block(const uint8_t* p, size_t n) {
    std::string out(base64_encoded_size(n, 0) + 1, '\0');
    // Goes in as the room available and is read back as the length produced, to which the string
    // is then trimmed.
    size_t len = out.size();
    base64_encode(out.data(), &len, p, n, 0);
    out.resize(len);
    return out;
}

// Clears the block first, so text that decodes to fewer than len bytes leaves zeros behind it and
// no remains of the former contents. len is also handed to the decoder as its limit, as another
// field follows directly.
void decode_block(uint8_t* dst, int len, const std::string& text) {
    std::memset(dst, 0, size_t(len));
    base64_decode_capped(dst, text.c_str(), uint32_t(text.size()), uint32_t(len));
}

// Writer shared by both record kinds. It touches only the bytes named by the table and the layout;
// everything else in rec stays as the caller left it, so the caller decides whether to start from
// an existing record or a cleared one.
void mvr_to_record(const MvrCard& in_const, uint8_t* rec, const Layout& L) {
    // The references are only read from here, so the caller's const object is not changed.
    MvrCard& in = const_cast<MvrCard&>(in_const);  // the field table reaches fields by reference
    for (const Row& r : kRows) {
        const Col& c = L.save ? r.save : r.card;
        // Both limits are needed: count protects the MvrCard array and held protects the record.
        // Of the 40 materials a card takes the first 32, and a kNone column writes nothing.
        for (int i = 0; i < r.count && i < c.held; ++i) store(rec, c.at(i), c.w, r.field(in, i));
    }
    // Low half first, then the high half 4 bytes on, which makes one little-endian 64-bit value.
    // 0x100000002 is stored as 2 at offset 28 and 1 at offset 32.
    put_u32le(rec + L.first_time, uint32_t(uint64_t(in.card_first_time)));
    put_u32le(rec + L.first_time + 4, uint32_t(uint64_t(in.card_first_time) >> 32));
    put_u32le(rec + L.last_time, uint32_t(uint64_t(in.card_last_time)));
    put_u32le(rec + L.last_time + 4, uint32_t(uint64_t(in.card_last_time) >> 32));
    // Only the low 32 bits of these two dates are kept.
    put_u32le(rec + L.cheat_date, uint32_t(uint64_t(in.cheat_date)));
    put_u32le(rec + L.orvix_date, uint32_t(uint64_t(in.orvix_date)));
    put_text(rec, L.name_ofs, in.card_name.name);
    put_text(rec, L.nick_ofs, in.card_name.nick_name);
    decode_block(rec + L.item_ofs, L.item_len, in.custom.have_item);
    decode_block(rec + L.avatar_ofs, L.avatar_len, in.custom.have_avater);
}

}  // namespace

// With either pointer null it returns and leaves out untouched. The time and date offsets below
// are written as numbers and must stay equal to those in kSave, or a save would be read from other
// places than it is written to.
void cardconv_save_to_mvr(const uint8_t* save, MvrCard* out) {
    if (!save || !out) return;
    MvrCard& c = *out;
    // Elements the save does not hold are set to 0, so a reused MvrCard keeps no old values:
    // request_arms[1] ends up 0, as the save has room for one element.
    for (const Row& r : kRows)
        for (int i = 0; i < r.count; ++i) r.field(c, i) = i < r.save.held ? load(save, r.save.at(i), r.save.w) : 0;
    // No row or layout entry stores this flag, so it is reset instead of keeping its earlier
    // value.
    c.card_flg = 0;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // The shift binds tighter than the |, so the halves are joined last.
    c.card_first_time = int64_t(uint64_t(get_u32le(save + 28)) | uint64_t(get_u32le(save + 32)) << 32);
    c.card_last_time = int64_t(uint64_t(get_u32le(save + 36)) | uint64_t(get_u32le(save + 40)) << 32);
    // Sign-extended from 32 bits, so a stored 0xFFFFFFFF comes back as -1 and is written out again
    // as the same four bytes.
    c.cheat_date = int64_t(int32_t(get_u32le(save + 72)));
    c.orvix_date = int64_t(int32_t(get_u32le(save + 80)));
    c.card_name.name = text_at(save, kSave.name_ofs);
    c.card_name.nick_name = text_at(save, kSave.nick_ofs);
    // The raw block becomes text here, and decode_block reverses it on the way back.
    c.custom.have_item = encode_block(save + kSave.item_ofs, size_t(kSave.item_len));
    c.custom.have_avater = encode_block(save + kSave.avatar_ofs, size_t(kSave.avatar_len));
}

// Updates the record in place without clearing it, so bytes that no row or layout entry covers,
// such as the version at offset 4, keep their contents. The caller must supply a record whose
// remaining bytes already make sense.
void cardconv_mvr_to_save(const MvrCard& in, uint8_t* save) {
    if (save) mvr_to_record(in, save, kSave);
}

void cardconv_mvr_to_card(const MvrCard& in, uint8_t* card) {
    if (!card) return;
    // Unlike the save, the card record is built from nothing: fields with a kNone card column and
    // the gaps between fields must read as zero. The buffer must hold CARDCONV_CARD_BYTES. This
    // also wipes the version at offset 4, so cardconv_store_version_and_load_time has to run after
    // this conversion, not before.
    std::memset(card, 0, CARDCONV_CARD_BYTES);
    mvr_to_record(in, card, kCard);
}

// Fills two header values that the conversions do not take from MvrCard. The version is written
// first and does not depend on the text, so a null or unreadable time still leaves the record with
// the new version and its former load time.
void cardconv_store_version_and_load_time(uint8_t* record, uint32_t version_index, const char* load_time_text) {
    if (!record) return;
    put_u32le(record + 4, uint32_t(nupl_card_game_version(version_index)));
    if (!load_time_text) return;
    struct tm t {};
    // Nothing is stored when parsing fails. Otherwise 9 * 3600 = 32400 seconds come off, so a text
    // of 09:00:00 is stored as the count for 00:00:00 of the same day.
    if (!time_text_to_tm(load_time_text, &t)) return;
    // The server's calendar time is UTC+9.
    put_u64le(record + NUPL_CARD_LOAD_TIME_OFS, uint64_t(nutext_tm_to_seconds(&t) - 32400));
}
