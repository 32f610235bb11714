// GAME ASSIGNMENTS ("TGAS"), CLOSE SETTING ("TCLS") and STARTUP MODE SETTING ("TSUP"):
// each change goes into the live operator setting record at once (CRC recomputed);
// leaving through EXIT commits the backup when the page's part differs from its start.
#include "testmenu/tm_settings.h"

#include <cstring>
#include <type_traits>

#include "base/bytes.h"
#include "base/heap.h"
#include "base/task.h"
#include "card/backup.h"
#include "card/opsetting.h"
#include "core/genparam.h"
#include "input/input.h"
#include "ui2d/txt.h"
#include "testmenu/testmenu.h"
#include "testmenu/tm_frame.h"
#include "testmenu/tm_pages.h"

using bytes::get_u16le;
using bytes::get_u32le;
using bytes::put_u16le;
using bytes::put_u32le;

namespace {

// Edits three parts of the operator settings through pages that work alike. An update copies its
// part of the live record into a local buffer, changes one value according to the cursor row and
// writes the buffer back; a frame without a step writes nothing. The work block keeps the bytes
// from when the page opened, and EXIT compares against them to decide on a backup commit. Draw
// reads the record again, so it shows what is stored. The helpers at the top hold the stepping
// rules for prices, closing times and coin bonuses and keep no state.
struct BonusOption {
    const char* text;
    int n, m;
};
// The index is what the record stores, and bit i of the bonus mask offers entry i. Reordering the
// table would therefore change the meaning of saved settings.
const BonusOption kBonus[14] = {
    {"OFF", 0, 0},
    {"5 COINS GIVE 1 EXTRA COIN", 5, 1},  {"5 COINS GIVE 2 EXTRA COINS", 5, 2}, {"5 COINS GIVE 3 EXTRA COINS", 5, 3},
    {"5 COINS GIVE 4 EXTRA COINS", 5, 4}, {"5 COINS GIVE 5 EXTRA COINS", 5, 5}, {"4 COINS GIVE 1 EXTRA COIN", 4, 1},
    {"4 COINS GIVE 2 EXTRA COINS", 4, 2}, {"4 COINS GIVE 3 EXTRA COINS", 4, 3}, {"4 COINS GIVE 4 EXTRA COINS", 4, 4},
    {"3 COINS GIVE 1 EXTRA COIN", 3, 1},  {"3 COINS GIVE 2 EXTRA COINS", 3, 2}, {"3 COINS GIVE 3 EXTRA COINS", 3, 3},
    {"2 COINS GIVE 1 EXTRA COIN", 2, 1},
};

// Uses the same eight slots as the price block in the record: 0 trial, 1 start, 3 full, 4
// continue, 6 bonus count, 7 bonus point.
const int16_t kPriceSets[2][8] = {{260, 520, 780, 1300, 260, 0, 5, 0}, {260, 580, 870, 1550, 260, 0, 5, 100}};
// For each combination type, the three price slots shown on the credit line; the same numbers
// index the credit cost table.
const int kCombination[3][3] = {{0, 1, 3}, {0, 1, 2}, {0, 2, 3}};

}  // namespace

// Jumps to the opposite end instead of carrying the excess over: 12 in the range 0 to 10 gives 0,
// not 1.
int tm_wrap(int value, int lo, int hi) { return value < lo ? hi : (value > hi ? lo : value); }

// Prices move in tens between 10 and 2000: one step up from 2000 gives 10, one step down from 10
// gives 2000.
int tm_step_price(int value, int step) { return tm_wrap(value + 10 * step, 10, 2000); }

// The hour is in the high byte and the minute in the low byte, with hours running past 24. The
// values form a ring of quarter hours from 19:00 to 30:45, closed by 0xFFFF for no closing time.
// Only the sign of the step counts.
uint16_t tm_step_closing(uint16_t time, int step) {
    const int s = step > 0 ? 1 : (step < 0 ? -1 : 0);
    if (s == 0) return time;
    // Leaving the no-time value enters the ring at its ends: up gives 0x1300 (19:00), down gives
    // 0x1E2D (30:45).
    if (time == 0xFFFF) return s > 0 ? 0x1300 : 0x1E2D;
    // 21:45 plus one step has minute 60 and becomes 22:00; 22:00 minus one step has minute -15 and
    // becomes 21:45.
    int h = time >> 8, m = (time & 0xFF) + 15 * s;
    if (m < 0) {
        --h;
        m = 45;
    } else if (m >= 60) {
        ++h;
        m = 0;
    }
    // Passing either end, 18:45 below or 31:00 above, returns to the no-time value.
    if (h < 19 || h >= 31) return 0xFFFF;
    return uint16_t(h * 256 + m);
}

// Bit 0 is forced on, so OFF can be chosen whatever the mask says. The range test comes first and
// keeps the shift within the mask.
bool tm_bonus_offered(int option, uint32_t mask) {
    return option >= 0 && option < 14 && ((mask | 1u) & (1u << option));
}

int tm_step_bonus_adder(int current, int step, uint32_t mask) {
    // From a value that is not offered, starting at -step makes the first try land on 0, so the
    // setting goes to OFF.
    int v = tm_bonus_offered(current, mask) ? current : -step;
    // Skips options missing from the mask. With mask 0x3 a step up from 1 passes 2 to 13, wraps
    // and returns 0. Fourteen single steps cover the ring, so the search also ends when the
    // current option is the only match.
    for (int i = 0; i < 14; ++i) {
        v = tm_wrap(v + step, 0, 13);
        if (tm_bonus_offered(v, mask)) return v;
    }
    return 0;
}

// Counts coin by coin: one credit each, plus the bonus at each full group. "3 COINS GIVE 1 EXTRA
// COIN" with 7 coins gives 7 + 2 = 9. An option outside the table counts as OFF.
int tm_bonus_credits(int option, int coins) {
    if (option < 0 || option > 13) option = 0;
    int credits = 0;
    for (int j = 1; j <= coins; ++j) {
        credits += 1;
        if (kBonus[option].n > 0 && j % kBonus[option].n == 0) credits += kBonus[option].m;
    }
    return credits;
}

// A stored option that the mask does not offer is shown as OTHER, and the setting itself is left
// alone.
const char* tm_bonus_text(int option, uint32_t mask) {
    return tm_bonus_offered(option, mask) ? kBonus[option].text : "OTHER";
}

namespace {

// ---- GAME ASSIGNMENTS ----

enum AssignRow {
    // The order must match kAssignRows, since the values serve as row numbers. The page init also
    // relies on A_DATABASE to A_BONUS_POINT being one unbroken run.
    A_ADVERTISE, A_CARD, A_DATABASE, A_LANGUAGE, A_COUNTRY, A_TRIAL, A_START, A_FULL, A_CONTINUE, A_BONUS_COUNT,
    A_BONUS_POINT, A_EXTEND, A_GP_BONUS, A_COMBINATION, A_BONUS_ADDER, A_SHOP_EVENT, A_FREE_PLAY, A_EXIT, A_COUNT
};
const TestMenuRow kAssignRows[] = {
    {0, 2, "ADVERTISE SOUND"},     {0, 2, "CARD SYSTEM"},          {0, 2, "DATABASE"},
    {0, 2, "LANGUAGE"},            {0, 2, "COUNTRY"},              {0, 2, "GAMEPOINT [TRIAL]"},
    {0, 2, "GAMEPOINT [START]"},   {0, 2, "GAMEPOINT [FULL]"},     {0, 2, "GAMEPOINT [CONTINUE]"},
    {0, 2, "GAMEPOINT BONUS COUNT"}, {0, 2, "GAMEPOINT BONUS POINT"}, {0, 2, "GAME POINT EXTEND"},
    {0, 2, "GAME POINT BONUS"},    {0, 2, "GAME START COMBINATION"}, {0, 2, "BONUS ADDER"},
    {0, 2, "SHOP EVENT SETTING"},  {0, 2, "FREE PLAY"},            {0, 2, "EXIT"},
    {0, 0, nullptr},
};
// Offsets in the 40-byte assignments block (record offset - 8).
enum : int { B_FREE_PLAY = 0, B_ADVERTISE = 2, B_COUNTRY = 3, B_LANGUAGE = 4, B_COMBINATION = 6, B_GP_BONUS = 7, B_PRICES = 8,
             // The eight 16-bit prices fill bytes 8 to 23, which is why the flags begin at 24.
             B_FLAGS = 24, B_MASK = 28, B_ADDER = 32 };

struct AssignWork {
    TestMenuState list;
    // Compared on EXIT; equal bytes mean that no backup is written.
    uint8_t at_open[OP_SYSTEM_BLOCK_SIZE];
    // Highest bonus type this session can reach by stepping, 1 or 2.
    int32_t gp_bonus_bound;
    // Bonus options on offer, with bit 0 already set.
    uint32_t mask;
};
static_assert(std::is_trivially_copyable_v<AssignWork>);

// Prices are little-endian and signed, so the cast through int16_t keeps a negative stored value
// negative.
int price(const uint8_t* b, int i) { return int16_t(get_u16le(b + B_PRICES + 2 * i)); }
void set_price(uint8_t* b, int i, int v) { put_u16le(b + B_PRICES + 2 * i, uint16_t(int16_t(v))); }
void flip_flag(uint8_t* b, int bit) { b[B_FLAGS] ^= uint8_t(1u << bit); }

void assign_page_init(void* w) {
    AssignWork* a = static_cast<AssignWork*>(w);
    op_setting_get_assignments(a->at_open);
    tm_list_setup(&a->list, kAssignRows, A_COUNT, A_EXIT, 10, 26);
    // Hides the nine rows from DATABASE to GAMEPOINT BONUS POINT. Their cases stay in update and
    // draw, so clearing a hidden flag is enough to bring a row back.
    for (int i = A_DATABASE; i <= A_BONUS_POINT; ++i) a->list.hidden[i] = 1;
    const uint8_t* g = gen_param_get(nullptr);
    const bool gp_flag = g && (g[0] & 0x10);
    // Type 2 can be reached if the record already holds it or bit 0x10 of the general parameters
    // is set; otherwise stepping alternates between 0 and 1.
    a->gp_bonus_bound = (a->at_open[B_GP_BONUS] == 2 || gp_flag) ? 2 : 1;
    uint32_t mask = get_u32le(a->at_open + B_MASK);
    // An empty mask means OFF and the first bonus option; in a mask that is set, OFF is added.
    a->mask = (mask == 0 ? 0x3u : mask) | 1u;
}

void assign_page_update(void* w) {
    AssignWork* a = static_cast<AssignWork*>(w);
    uint8_t b[OP_SYSTEM_BLOCK_SIZE];
    op_setting_get_assignments(b);
    test_menu_move_cursor(&a->list, test_input_direction());
    const int row = a->list.cursor;
    // EXIT reacts to decide alone, so the repeat buttons that change values cannot leave the page.
    const int step = row == A_EXIT ? (test_input_decide() ? 1 : 0) : test_input_value_step();
    if (step == 0) return;
    switch (row) {
    case A_ADVERTISE: b[B_ADVERTISE] = b[B_ADVERTISE] ? 0 : 1; break;
    case A_FREE_PLAY: b[B_FREE_PLAY] = b[B_FREE_PLAY] ? 0 : 1; break;
    // Flags flip whichever way the step goes.
    case A_CARD: flip_flag(b, 0); break;
    case A_DATABASE: flip_flag(b, 1); break;
    case A_EXTEND: flip_flag(b, 3); break;
    case A_SHOP_EVENT: flip_flag(b, 5); break;
    case A_LANGUAGE: b[B_LANGUAGE] = uint8_t(tm_wrap(b[B_LANGUAGE] + step, 0, 1)); break;
    case A_COUNTRY: b[B_COUNTRY] = uint8_t(tm_wrap(b[B_COUNTRY] + step, 0, 2)); break;
    case A_COMBINATION: b[B_COMBINATION] = uint8_t(tm_wrap(b[B_COMBINATION] + step, 0, 2)); break;
    case A_TRIAL: set_price(b, 0, tm_step_price(price(b, 0), step)); break;
    case A_START: set_price(b, 1, tm_step_price(price(b, 1), step)); break;
    case A_FULL: set_price(b, 3, tm_step_price(price(b, 3), step)); break;
    case A_CONTINUE: set_price(b, 4, tm_step_price(price(b, 4), step)); break;
    case A_BONUS_POINT: set_price(b, 7, tm_step_price(price(b, 7), step)); break;
    case A_BONUS_COUNT: set_price(b, 6, tm_wrap(price(b, 6) + step, 2, 10)); break;
    case A_GP_BONUS: {
        const int v = tm_wrap(b[B_GP_BONUS] + step, 0, a->gp_bonus_bound);
        b[B_GP_BONUS] = uint8_t(v);
        // Flag 0x10 follows the bonus type, set for nonzero and clear for 0. The credit line in
        // draw chooses its pricing by this flag, so the two have to change together.
        if (v) b[B_FLAGS] |= 0x10;
        else b[B_FLAGS] &= uint8_t(~0x10);
        break;
    }
    case A_BONUS_ADDER:
        // The byte is read as signed: 0xFF becomes -1, which is not an offered option, so the
        // first step leads to OFF.
        b[B_ADDER] = uint8_t(tm_step_bonus_adder(int8_t(b[B_ADDER]), step, a->mask));
        break;
    case A_EXIT:
        close_current_task();
        // The buffer was read from the live record in this same call and EXIT changes nothing in
        // it, so the commit can come before the write below.
        if (std::memcmp(b, a->at_open, sizeof b) != 0) backup_commit();
        break;
    default: break;
    }
    op_setting_set_assignments(b);
}

void assign_page_exit(void* w) { dbg_screen_wake_parent(w); }

void assign_page_draw(void* w) {
    AssignWork* a = static_cast<AssignWork*>(w);
    uint8_t b[OP_SYSTEM_BLOCK_SIZE];
    op_setting_get_assignments(b);
    test_text_reset();
    test_draw_title("GAME ASSIGNMENTS");
    a->list.first_row = 10;
    a->list.width = 26;
    test_menu_draw_items(&a->list);
    test_menu_draw_cursor(&a->list);
    static const char* const kLanguage[] = {"JAPANESE", "ENGLISH"};
    static const char* const kCountry[] = {"JAPAN", "USA", "EXPORT"};
    for (int row = 0; row < A_EXIT; ++row) {
        if (a->list.hidden[row]) continue;
        test_menu_locate_value(&a->list, row);
        switch (row) {
        case A_ADVERTISE: tm_printf("%s", test_on_off_text(b[B_ADVERTISE] != 0)); break;
        case A_FREE_PLAY: tm_printf("%s", test_on_off_text(b[B_FREE_PLAY] != 0)); break;
        case A_CARD: tm_printf("%s", test_on_off_text(b[B_FLAGS] & 0x1)); break;
        case A_DATABASE: tm_printf("%s", test_on_off_text(b[B_FLAGS] & 0x2)); break;
        case A_EXTEND: tm_printf("%s", test_on_off_text(b[B_FLAGS] & 0x8)); break;
        case A_SHOP_EVENT: tm_printf("%s", test_on_off_text(b[B_FLAGS] & 0x20)); break;
        case A_LANGUAGE: tm_printf("%s", kLanguage[b[B_LANGUAGE] ? 1 : 0]); break;
        case A_COUNTRY: tm_printf("%s", kCountry[b[B_COUNTRY] < 2 ? b[B_COUNTRY] : 2]); break;
        case A_TRIAL: tm_printf("%d", price(b, 0)); break;
        case A_START: tm_printf("%d", price(b, 1)); break;
        case A_FULL: tm_printf("%d", price(b, 3)); break;
        case A_CONTINUE: tm_printf("%d", price(b, 4)); break;
        case A_BONUS_COUNT: tm_printf("%d", price(b, 6)); break;
        case A_BONUS_POINT: tm_printf("%d", price(b, 7)); break;
        case A_GP_BONUS: {
            const int v = b[B_GP_BONUS] > 12 ? 12 : b[B_GP_BONUS];
            if (v == 0) tm_printf("OFF");
            else tm_printf("TYPE %c", char(0x40 + v));
            break;
        }
        case A_COMBINATION: tm_printf("TYPE %c", char('A' + (b[B_COMBINATION] < 3 ? b[B_COMBINATION] : 0))); break;
        case A_BONUS_ADDER: tm_printf("%s", tm_bonus_text(int8_t(b[B_ADDER]), a->mask)); break;
        default: break;
        }
    }
    if (!a->list.hidden[A_COMBINATION]) {
        const uint8_t* costs = input_credit_costs();
        int16_t set[8];
        const int gb = b[B_GP_BONUS];
        // Type 0 uses the first built-in price set, type 1 the second, and higher types use the
        // prices in the record.
        for (int i = 0; i < 8; ++i) set[i] = gb == 0 ? kPriceSets[0][i] : (gb == 1 ? kPriceSets[1][i] : int16_t(price(b, i)));
        const int c = b[B_COMBINATION] < 3 ? b[B_COMBINATION] : 0;
        int cr[3], pt[3];
        for (int k = 0; k < 3; ++k) {
            const int p = kCombination[c][k];
            // A missing cost table gives 0 credits instead of a read through null.
            cr[k] = costs && p >= 0 && p <= 4 ? costs[p] : 0;
            // With flag 0x10 the slot's own price is shown; without it, the trial price times the
            // credits. Type 1 with combination A shows 260, 580 and 1550. Type 0 without the flag
            // shows 260 * 2 = 520 for a cost of 2.
            pt[k] = (b[B_FLAGS] & 0x10) ? set[p] : set[0] * cr[k];
        }
        test_draw_centred_printf(0, 30, "\x02%d CREDIT: %dGP / %d CREDIT: %dGP / %d CREDIT: %dGP\n", cr[0], pt[0], cr[1],
                                 pt[1], cr[2], pt[2]);
    }
    if (!a->list.hidden[A_BONUS_ADDER]) {
        txt_locate_cell(28, 33);
        tm_printf("COIN\nCREDIT");
        // A bonus that is not offered is calculated as OFF, so the table then shows one credit per
        // coin.
        const int opt = tm_bonus_offered(int8_t(b[B_ADDER]), a->mask) ? int8_t(b[B_ADDER]) : 0;
        for (int i = 1; i <= 9; ++i) {
            // Right-aligned columns at cells 35, 38 and so on up to 59 for 1 to 9 coins, so
            // numbers with two digits stay in line.
            txt_locate_cell(float(32 + 3 * i), 33);
            txt_set_flags(TXT_RIGHT);
            tm_printf("%d\n%d", i, tm_bonus_credits(opt, i));
            txt_set_flags(0);
        }
    }
    test_draw_footer_select();
}

// ---- CLOSE SETTING ----

const TestMenuRow kCloseRows[] = {
    {0, 3, "SCHEDULE TYPE"}, {0, 3, "(EVERYDAY)"}, {0, 2, "(SUN)"}, {0, 2, "(MON)"}, {0, 2, "(TUE)"},
    {0, 2, "(WED)"},         {0, 2, "(THU)"},      {0, 2, "(FRI)"}, {0, 3, "(SAT)"}, {0, 2, "EXIT"},
    {0, 0, nullptr},
};
constexpr int C_EXIT = 9;

struct CloseWork {
    TestMenuState list;
    uint8_t at_open[OP_CLOSE_SCHEDULE_SIZE];
};
static_assert(std::is_trivially_copyable_v<CloseWork>);

// Shows the rows that belong to the schedule type: EVERYDAY for 1, the seven weekdays for 2, and
// neither for other values. SCHEDULE TYPE and EXIT are not touched, so the cursor has somewhere to
// go.
void close_visibility(CloseWork* c, uint32_t type) {
    for (int i = 1; i < C_EXIT; ++i) c->list.hidden[i] = 1;
    if (type == 1) c->list.hidden[1] = 0;
    if (type == 2)
        for (int i = 2; i <= 8; ++i) c->list.hidden[i] = 0;
}

void close_page_init(void* w) {
    CloseWork* c = static_cast<CloseWork*>(w);
    op_setting_get_close_schedule(c->at_open);
    tm_list_setup(&c->list, kCloseRows, 10, C_EXIT, 9, 26);
    close_visibility(c, get_u32le(c->at_open));
}

void close_page_update(void* w) {
    CloseWork* c = static_cast<CloseWork*>(w);
    uint8_t s[OP_CLOSE_SCHEDULE_SIZE];
    op_setting_get_close_schedule(s);
    test_menu_move_cursor(&c->list, test_input_direction());
    const int row = c->list.cursor;
    const int step = row == C_EXIT ? (test_input_decide() ? 1 : 0) : test_input_value_step();
    if (step == 0) return;
    if (row == 0) {
        // The type moves forward for a step in either direction: OFF, EVERYDAY, WEEK and back to
        // OFF. A stored value above 2 counts as 2, so its next step gives OFF.
        const uint32_t type = uint32_t(tm_wrap(int(get_u32le(s) > 2 ? 2 : get_u32le(s)) + 1, 0, 2));
        put_u32le(s, type);
        // The rows must follow the new type at once, since the cursor and draw work from the
        // hidden flags.
        close_visibility(c, type);
    } else if (row < C_EXIT) {
        // The times follow the 4-byte type, two bytes each: EVERYDAY at 4, SUN at 6, SAT at 18.
        uint8_t* t = s + 4 + 2 * (row - 1);
        put_u16le(t, tm_step_closing(get_u16le(t), step));
    } else {
        close_current_task();
        // This compares with the state when the page opened. The main menu makes its own
        // comparison with its snapshot to decide on the restart notice.
        if (std::memcmp(s, c->at_open, sizeof s) != 0) backup_commit();
    }
    op_setting_set_close_schedule(s);
}

void close_page_draw(void* w) {
    CloseWork* c = static_cast<CloseWork*>(w);
    uint8_t s[OP_CLOSE_SCHEDULE_SIZE];
    op_setting_get_close_schedule(s);
    test_text_reset();
    test_draw_title("CLOSE SETTING");
    c->list.first_row = 9;
    c->list.width = 26;
    test_menu_draw_items(&c->list);
    test_menu_draw_cursor(&c->list);
    static const char* const kTypes[] = {"OFF", "EVERYDAY", "WEEK"};
    for (int row = 0; row < C_EXIT; ++row) {
        if (c->list.hidden[row]) continue;
        test_menu_locate_value(&c->list, row);
        if (row == 0) {
            const uint32_t type = get_u32le(s);
            // A type outside the table reads OFF, in line with close_visibility, which shows no
            // time rows for it.
            tm_printf("%s", type <= 2 ? kTypes[type] : "OFF");
        } else {
            const uint16_t t = get_u16le(s + 4 + 2 * (row - 1));
            if (t == 0xFFFF) tm_printf("ALL TIME");
            else tm_printf("%02d:%02d", t >> 8, t & 0xFF);
        }
    }
    test_draw_footer_select();
}

// ---- STARTUP MODE SETTING ----

const TestMenuRow kStartupRows[] = {
    {0, 2, "STARTUP MODE"}, {0, 2, "CABINET ID"}, {0, 2, "DIVISION ID"}, {0, 2, "IFNO"}, {0, 2, "EXIT"},
    {0, 0, nullptr},
};
enum { S_MODE, S_CABINET, S_DIVISION, S_IFNO, S_EXIT };

struct StartupWork {
    // The four startup bytes in record order: mode, cabinet, division, IFNO.
    uint8_t at_open[4];
    TestMenuState list;
    // Indexed by mode; stepping passes over entries that are 0.
    uint8_t allowed[4];
    // Highest cabinet number that can be set, 10 or, when extended, 32.
    int32_t bound;
    uint8_t extended;
    // Direction steps counted while decide is held, as for the main menu's hidden row.
    int32_t unlock;
};
static_assert(std::is_trivially_copyable_v<StartupWork>);

void startup_page_init(void* w) {
    StartupWork* s = static_cast<StartupWork*>(w);
    op_setting_get_startup(s->at_open);
    tm_list_setup(&s->list, kStartupRows, 5, S_EXIT, 10, 26);
    s->list.hidden[S_DIVISION] = 1;
    s->list.hidden[S_IFNO] = 1;
    s->allowed[0] = s->allowed[1] = 1;
    // A cabinet number above 10 can only be kept in the wide range, so such a record opens with it
    // already unlocked.
    s->extended = int8_t(s->at_open[1]) > 10;
    s->bound = s->extended ? 32 : 10;
}

void startup_page_update(void* w) {
    StartupWork* s = static_cast<StartupWork*>(w);
    const int dir = test_input_direction();
    if (!s->extended) {
        if (!test_input_decide_held()) s->unlock = 0;
        else if (dir != 0) ++s->unlock;
        // Strictly greater: an unlock value of 5 needs 6 steps in one hold. Once extended, the
        // page stays so until it closes.
        if (s->unlock > test_menu_settings().cabinet_unlock) {
            s->extended = 1;
            s->bound = 32;
        }
    }
    uint8_t word[4];
    op_setting_get_startup(word);
    // Set before the cursor moves, so the move already sees the row as hidden. Title server and
    // live modes have no cabinet row.
    s->list.hidden[S_CABINET] = word[0] == STARTUP_TITLE_SERVER || word[0] == STARTUP_LIVE;
    test_menu_move_cursor(&s->list, dir);
    const int row = s->list.cursor;
    const int step = row == S_EXIT ? (test_input_decide() ? 1 : 0) : test_input_value_step();
    if (step == 0) return;
    switch (row) {
    case S_MODE: {
        int m = tm_wrap(word[0] + step, 0, 3);
        // Carries on in the same direction until it meets an allowed mode. If 0 and 1 alone are
        // allowed, a step up from 1 tries 2 and 3 and then settles on 0. The limit of four tries
        // ends the loop even if nothing is allowed.
        for (int i = 0; i < 4 && !s->allowed[m]; ++i) m = tm_wrap(m + (step < 0 ? -1 : 1), 0, 3);
        word[0] = uint8_t(m);
        s->list.hidden[S_CABINET] = m == STARTUP_TITLE_SERVER || m == STARTUP_LIVE;
        uint8_t snap[OP_SETTING_SIZE];
        // A mode step puts back the close schedule from when the menu opened, discarding edits
        // made in CLOSE SETTING since then. The menu's EXIT comparison then finds it unchanged
        // unless it is edited again.
        if (test_menu_get_setting_snapshot(snap)) op_setting_set_close_schedule(snap + 108);
        break;
    }
    // Runs from 1 to the bound and never gives 0: with a bound of 10, a step up from 10 gives 1.
    case S_CABINET: word[1] = uint8_t(tm_wrap(int8_t(word[1]) + step, 1, s->bound)); break;
    case S_DIVISION: word[2] = uint8_t(tm_wrap(word[2] + step, 0, 7)); break;
    case S_IFNO: word[3] = word[3] ? 0 : 1; break;
    case S_EXIT:
        close_current_task();
        // Covers the four startup bytes only; a schedule put back by a mode step does not count
        // here by itself.
        if (std::memcmp(word, s->at_open, 4) != 0) backup_commit();
        break;
    default: break;
    }
    op_setting_set_startup(word);
}

void startup_page_exit(void* w) {
    // The mode may have changed, so the main list's rows are worked out again before the menu
    // wakes and takes input. A null list makes this call do nothing.
    test_menu_apply_visibility(test_menu_screen_list());
    dbg_screen_wake_parent(w);
}

void startup_page_draw(void* w) {
    StartupWork* s = static_cast<StartupWork*>(w);
    uint8_t word[4];
    op_setting_get_startup(word);
    test_text_reset();
    test_draw_title("STARTUP MODE SETTING");
    test_draw_footer_select();
    s->list.first_row = 10;
    s->list.width = 26;
    test_menu_draw_items(&s->list);
    test_menu_draw_cursor(&s->list);
    static const char* const kModes[] = {"SATELLITE", "SERVER", "TITLE SERVER", "LIVE"};
    for (int row = 0; row < S_EXIT; ++row) {
        if (s->list.hidden[row]) continue;
        test_menu_locate_value(&s->list, row);
        switch (row) {
        case S_MODE: tm_printf("%s\n", word[0] < 4 ? kModes[word[0]] : "SATELLITE"); break;
        case S_CABINET:
            // The wide range shows its limit as well, for example 05/32, which tells the operator
            // that the unlock worked.
            if (s->extended) tm_printf("%02d/%02d\n", int(int8_t(word[1])), s->bound);
            else tm_printf("%02d\n", int(int8_t(word[1])));
            break;
        case S_DIVISION: tm_printf("%d\n", word[2]); break;
        case S_IFNO: tm_printf("%d\n", word[3]); break;
        default: break;
        }
    }
}

}  // namespace

TaskInfo* assign_page_open() {
    return tm_open_page(make_tag('T', 'G', 'A', 'S'), sizeof(AssignWork), assign_page_init, assign_page_update,
                        assign_page_exit, assign_page_draw);
}
TaskInfo* close_page_open() {
    return tm_open_page(make_tag('T', 'C', 'L', 'S'), sizeof(CloseWork), close_page_init, close_page_update,
                        dbg_screen_wake_parent, close_page_draw);
}
TaskInfo* startup_page_open() {
    return tm_open_page(make_tag('T', 'S', 'U', 'P'), sizeof(StartupWork), startup_page_init, startup_page_update, startup_page_exit,
                        startup_page_draw);
}
