// BOOKKEEPING ("TBKP"): four pages of counters. Coins and credits are read live from the
// credit module; the rest from a copy of the bookkeeping record taken at open.
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "base/bytes.h"
#include "base/heap.h"
#include "base/task.h"
#include "card/bookkeep.h"
#include "input/input.h"
#include "kulib/credit.h"
#include "ui2d/txt.h"
#include "testmenu/tm_bookkeep.h"
#include "testmenu/tm_frame.h"
#include "testmenu/tm_pages.h"

using bytes::get_u32le;

namespace {

// `page` counts from 0 to last_page and selects the painter; the title shows it plus one. The
// update moves it, the draw only reads it.
struct BkWork {
    int32_t page, last_page, page_count;
    uint8_t snapshot[BOOKKEEP_SIZE];
};
// bk_page_init clears the struct with memset, which needs a trivially copyable type; a std::string
// member would stop the build here.
static_assert(std::is_trivially_copyable_v<BkWork>);

// Shared by bk_format_duration and count_text. Each formatted result overwrites the last, so a
// line can hold only one of them and must be printed before the next is made.
char g_text[256];

// The caller keeps ofs + 4 within BOOKKEEP_SIZE; the bytes are assembled as little-endian, so the
// offset needs no alignment.
uint32_t u32(const BkWork* w, int ofs) { return get_u32le(w->snapshot + ofs); }

// The memset leaves `page` at 0, the coin page. last_page and page_count must agree with the four
// entries of kPainters.
void bk_page_init(void* p) {
    BkWork* w = static_cast<BkWork*>(p);
    std::memset(w, 0, sizeof *w);
    w->last_page = 3;
    w->page_count = 4;
    bookkeeping_copy(w->snapshot);
}

void bk_page_update(void* p) {
    BkWork* w = static_cast<BkWork*>(p);
    // A direction press goes back one page whichever way it points. The value step is read second
    // and wins, so a test button press (+1) moves forward even when a direction arrives in the
    // same frame.
    int step = test_input_direction() != 0 ? -1 : 0;
    if (const int v = test_input_value_step()) step = v;
    // Checked before the page moves: on page 3 a step of +1 closes the task, where the clamp below
    // would just hold it on page 3.
    if (test_input_exit_combination() || (w->page == w->last_page && step > 0)) {
        close_current_task();
        return;
    }
    w->page += step;
    if (w->page < 0) w->page = 0;
    if (w->page > w->last_page) w->page = w->last_page;
}

// Opens a centred block `width` characters wide from row 10. Each painter sets the tab back to 0
// when done, so it does not carry over to whatever is drawn next.
void block(int width, int tab) {
    test_text_block_origin(10, 0, width);
    tm_set_tab(tab);
}

void bk_draw_coins(const BkWork*) {
    // Zeroed first, so an entry the credit module leaves alone prints as 0.
    uint32_t c[8] = {};
    kuCreditGetCoinCounter(c);
    block(26, 20);
    tm_printf("COIN 1                \r%5d\n\n", int(c[0]));
    tm_printf("COIN 2                \r%5d\n\n", int(c[1]));
    tm_printf("TOTAL COINS           \r%5d\n\n", int(c[4]));
    tm_printf("\n");
    tm_printf("COIN CREDITS          \r%5d\n\n", int(c[5]));
    tm_printf("SERVICE CREDITS       \r%5d\n\n", int(c[6]));
    tm_printf("TOTAL CREDITS         \r%5d\n\n", int(c[7]));
    tm_set_tab(0);
}

void bk_draw_play_times(const BkWork* w) {
    block(26, 20);
    // This counter is divided by 60 to get seconds; the other times on the page are passed with 1,
    // so they count as whole seconds already.
    tm_printf("筐体通電時間\t\t\t\r%s\n\n", bk_format_duration(u32(w, 4), 60));
    tm_printf("総プレイ時間\t\t\t\r%s\n\n", bk_format_duration(u32(w, 12), 1));
    tm_printf("\t全国対戦モードプレイ時間\t\t\r%s\n\n", bk_format_duration(u32(w, 348), 1));
    tm_printf("\tイベントバトルモードプレイ時間\t\r%s\n\n", bk_format_duration(u32(w, 352), 1));
    tm_printf("\tユニオンバトルモードプレイ時間\t\r%s\n\n", bk_format_duration(u32(w, 368), 1));
    tm_printf("\tクラン演習モードプレイ時間\t\r%s\n\n", bk_format_duration(u32(w, 356), 1));
    tm_printf("\t個人演習モードプレイ時間\t\t\r%s\n\n", bk_format_duration(u32(w, 156), 1));
    tm_printf("\t店内演習モードプレイ時間\t\t\r%s\n\n", bk_format_duration(u32(w, 364), 1));
    tm_printf("\tカスタマイズモードプレイ時間\t\r%s\n\n", bk_format_duration(u32(w, 160), 1));
    tm_printf("\tチュートリアルモードプレイ時間\t\r%s\n\n", bk_format_duration(u32(w, 164), 1));
    const float avg = bytes::get_f32le(w->snapshot + 16);
    // A damaged float (NaN, negative or beyond 32 bits) shows as 0 rather than as garbage.
    const uint32_t secs = avg >= 0.f && avg < 4294967040.f ? uint32_t(avg) : 0;
    tm_printf("平均プレイ時間\t\t\t\r%s\n\n", bk_format_duration(secs, 1));
    tm_set_tab(0);
}

void bk_draw_play_counts(const BkWork* w) {
    const uint8_t* costs = input_credit_costs();
    block(32, 28);
    tm_printf("総プレイ回数\t\t\t\r%10d\n\n", int(u32(w, 184)));
    tm_printf("\tカード使用プレイ回数\t\t\r%10d\n\n", int(u32(w, 188)));
    // Derived, not read: total plays minus plays with a card, so 120 and 90 give 30.
    tm_printf("\tカードなしプレイ回数\t\t\r%10d\n\n", int(u32(w, 184) - u32(w, 188)));
    tm_printf("\n");
    // k indexes the cost table and both groups of counters together: k = 3 takes costs[3] and the
    // counters at 208 and 260. Without a cost table the counts still print, with 0 as the credits.
    for (int k = 3; k >= 0; --k) {
        const int credits = costs ? costs[k] : 0;
        tm_printf("\t%d CREDIT(S) ゲームスタート回数\t\r%10d\n\n", credits, int(u32(w, 196 + 4 * k)));
        tm_printf("\t%d CREDIT(S) コンティニュー回数\t\r%10d\n\n", credits, int(u32(w, 248 + 4 * k)));
    }
    // The fifth counter of each group (offsets 212 and 264) has no entry in the cost loop, so it
    // gets its own line.
    tm_printf("\tGP 復旧 ゲームスタート回数\t\r%10d\n\n", int(u32(w, 196 + 16)));
    tm_printf("\tGP 復旧 コンティニュー回数\t\r%10d\n\n", int(u32(w, 248 + 16)));
    tm_printf("\n");
    tm_printf("\tコンティニューＧＰボーナス回数\t\r%10d\n\n", int(u32(w, 288)));
    tm_set_tab(0);
}

// The overflow mark is tested before the conversion to int, which would print it as -1.
const char* count_text(uint32_t v) {
    if (v == 0xFFFFFFFFu) return "OVERFLOW";
    std::snprintf(g_text, sizeof g_text, "%d", int(v));
    return g_text;
}

void bk_draw_purchases(const BkWork* w) {
    block(32, 28);
    // The total is summed from the same three values the rows below print, so one overflowed part
    // makes the total read OVERFLOW as well.
    const uint32_t parts[3] = {u32(w, 308), u32(w, 312), u32(w, 316)};
    tm_printf("総アイテム購入回数\t\t\t\r%10s\n\n", count_text(bk_purchase_total(parts, 3)));
    tm_printf("\t武器・パーツ購入回数\t\t\r%10s\n\n", count_text(parts[0]));
    tm_printf("\t機体ペイント切替回数\t\t\r%10s\n\n", count_text(parts[1]));
    tm_printf("\tキャラクターパーツ切替回数\t\r%10s\n\n", count_text(parts[2]));
    tm_printf("総購入ＧＰ数\t\t\t\r%10s\n\n", count_text(u32(w, 324)));
    tm_printf("\t時間消費ＧＰ数\t\t\t\r%10s\n\n", count_text(u32(w, 328)));
    tm_printf("\t武器・パーツ購入ＧＰ数\t\t\r%10s\n\n", count_text(u32(w, 332)));
    tm_printf("\t機体ペイント切替ＧＰ数\t\t\r%10s\n\n", count_text(u32(w, 336)));
    tm_printf("\tキャラクターパーツ切替ＧＰ数\t\r%10s\n\n", count_text(u32(w, 340)));
    tm_set_tab(0);
}

// Indexed by BkWork::page, so the order here is the page order.
void (*const kPainters[4])(const BkWork*) = {bk_draw_coins, bk_draw_play_times, bk_draw_play_counts,
                                              bk_draw_purchases};

void bk_page_draw(void* p) {
    BkWork* w = static_cast<BkWork*>(p);
    test_text_reset();
    char title[128];
    std::snprintf(title, sizeof title, "BOOKKEEPING  (%d/%d)", w->page + 1, w->page_count);
    test_draw_title(title);
    if (w->page >= 0 && w->page < 4) kPainters[w->page](w);
    if (w->page == w->last_page) test_draw_footer_exit();
    else test_draw_footer_continue();
}

}  // namespace

// Works down from whole seconds: 5403660 at 60 ticks per second is 90061 seconds, which prints as
// 1 day, 1 hour, 1 minute and 1 second. A tick rate of 0 is taken as 1 to avoid dividing by zero.
const char* bk_format_duration(uint32_t value, uint32_t ticks_per_second) {
    if (value == 0xFFFFFFFFu) return "OVERFLOW";
    const uint32_t t = ticks_per_second ? ticks_per_second : 1;
    const uint32_t secs = value / t;
    std::snprintf(g_text, sizeof g_text, "%4u日%2u時間%2u分%2u秒", secs / 86400u, (secs / 3600u) % 24u,
                  (secs / 60u) % 60u, secs % 60u);
    return g_text;
}

uint32_t bk_purchase_total(const uint32_t* counters, int n) {
    if (!counters || n <= 0) return 0;
    // Summed in 64 bits so the carry is kept: 0xFFFFFFFF + 5 is seen to pass 32 bits and is cut to
    // 0xFFFFFFFF, where a 32-bit sum would wrap to 4.
    uint64_t total = 0;
    for (int i = 0; i < n; ++i) total += counters[i];
    return total > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(total);
}

// The exit callback wakes the menu that tm_open_page put to sleep; without it the parent would
// stay asleep after the page closes.
TaskInfo* bk_page_open() {
    return tm_open_page(make_tag('T', 'B', 'K', 'P'), sizeof(BkWork), bk_page_init, bk_page_update, dbg_screen_wake_parent,
                        bk_page_draw);
}
