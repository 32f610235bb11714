// The attract task. A page that cannot start (no movie, no board, no layout) ends on its
// first update or, for the title page, after its nominal time, so the attract always goes on.
#include "attract/adv.h"

#include <new>

#include "attract/rank_board.h"
#include "attract/rank_cache.h"
#include "base/task.h"
#include "base/task_open.h"
#include "card/opsetting.h"
#include "core/frametiming.h"
#include "score/event_sched.h"
#include "sound/movie_task.h"
#include "sound/sound.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "render/spr_download.h"
#include "render/spr.h"

// Runs one attract page per task: adv_start_step opens the task and writes the step, adv_init
// turns the step into a page kind through the current order, and adv_page_start begins that page.
// adv_update then polls adv_page_is_done and closes the task, after which adv_exit ends the page
// and gives back the layout, the banks and the sound block. The step has to be written before
// adv_init runs, as page_kind is taken from it there and nowhere else. A page kind with no branch
// of its own counts as done at once.
const int32_t adv_page_order[5] = {1, 3, 8, 6, 7};

namespace {

const int32_t* g_order = adv_page_order;

// Wraps in both directions, so a negative step still lands in the table: -1 gives 4 and 7 gives 2.
int32_t order_at(int32_t n) {
    const int32_t m = ((n % 5) + 5) % 5;
    return g_order[m];
}

TaskInfo* find_adv() {
    for (TaskInfo* t = task_head(); t; t = t->next)
        if (t->flags && t->tid == ADV_TASK_ID && t->uid == ADV_TASK_ID) return t;
    return nullptr;
}

bool movie_kind(int k) { return k >= 1 && k <= 3; }

bool board_open(int mode) { return rank_board_open(mode) != nullptr; }
bool board_running() { return !rank_board_is_gone(); }
void board_close() { rank_board_close(); }
bool board_kind(int k) { return k >= 6 && k <= 8; }

void adv_init(void* p) {
    auto* w = static_cast<AdvWork*>(p);
    w->page_kind = order_at(w->step);
    w->title_index = 0;
    w->frames = 0;
    w->silent = operator_settings().advertise_sound == 0 ? 1 : 0;
    if (w->silent) snd_block_requests(true);
    // The downloaded event and advertisement images are taken afresh for every page.
    spr_event_banks_free();
    spr_event_banks_load(false);
    spr_advert_banks_free();
    spr_advert_banks_load();
    aet_load_bank(8);
    spr_load_bank(10);
    if (!w->layout) w->layout = aet_obj_create();
    adv_page_start(w);
    if (w->title_index == 1 && w->layout) {
        // Runs after adv_page_start because title_index is set there, for kind 4. The layout
        // pointer is passed by address, so it is tested again before the flag is set.
        aet_obj_setup_comp(0x80000, 0, &w->layout, "title_demo", 20.0f);
        if (w->layout) w->layout->flags |= AET_OBJ_LOOP;
    }
}

void adv_update(void* p) {
    auto* w = static_cast<AdvWork*>(p);
    // Tested before the frame is counted, so a page's first test sees frames at 0.
    const bool done = adv_page_is_done(w);
    ++w->frames;
    if (w->layout) aet_obj_update(w->layout);
    if (done) close_current_task();
}

void adv_draw(void* p) {
    auto* w = static_cast<AdvWork*>(p);
    if (w->layout && w->title_index) aet_obj_draw(w->layout);
}

void adv_exit(void* p) {
    auto* w = static_cast<AdvWork*>(p);
    adv_page_end(w);
    if (w->layout) {
        aet_obj_clear_nodes(w->layout);
        aet_obj_free(w->layout);
        w->layout = nullptr;
    }
    aet_free_bank(8);
    spr_free_bank(10);
    snd_unblock_next_step();
    snd_set_master_volume(0.3f);
    // The work was built by placement new in the task's memory, so it is destroyed by hand and not
    // deleted.
    w->~AdvWork();
}

}  // namespace

// Keeps the pointer and copies nothing: the caller's five entries must outlive their use here.
void adv_set_order(const int32_t* order5) { g_order = order5 ? order5 : adv_page_order; }

void adv_page_start(AdvWork* w) {
    const int k = w->page_kind;
    if (movie_kind(k)) {
        // Indexed by page kind; kind 2 plays movie 4. Entry 0 is never reached, since movie_kind
        // admits 1 to 3.
        static const int kMovie[4] = {0, 1, 4, 3};
        movie_task_create();
        movie_play(kMovie[k], false, false);
        movie_set_volume(w->silent ? 0.0f : 0.85f);
        // The movie is held here and let go by the first adv_page_is_done call.
        movie_pause(1);
    } else if (k == 4) {
        w->title_index = 1;
    } else if (k == 6 || k == 7) {
        w->board_opened = board_open(k - 6);
        if (!w->silent) snd_bgm_play(k == 6 ? 27 : 14);
    } else if (k == 8) {
        // Without a ranking event the board is not opened, board_opened stays 0 and the page is
        // done at its first update.
        w->board_opened = rkpl_has_event() && board_open(2);
    }
}

bool adv_page_is_done(AdvWork* w) {
    const int k = w->page_kind;
    if (movie_kind(k)) {
        movie_pause(0);
        return !movie_is_playing();
    }
    // At 60 frames a second the limit is 60 * 30 = 1800 frames.
    if (k == 4) return w->frames >= int(nominal_fps) * ADV_TITLE_SECONDS;  // a title never ends by itself
    if (board_kind(k)) return !w->board_opened || !board_running();
    return true;
}

void adv_page_end(AdvWork* w) {
    const int k = w->page_kind;
    if (movie_kind(k)) {
        movie_stop();
        movie_task_end();
    } else if (board_kind(k)) {
        if (w->board_opened) board_close();
        w->board_opened = 0;
        // Kind 8 started no music in adv_page_start, so it stops none.
        if (k != 8) snd_bgm_stop(0);
    }
}

TaskInfo* adv_task_open() {
    TaskInfo* t = open_task_with(int(sizeof(AdvWork)), ADV_TASK_ID, ADV_TASK_ID, 1,
                                 {adv_init, adv_update, adv_exit, adv_draw});
    if (!t) return nullptr;
    t->flags |= TASK_RUN_PAUSED;
    new (t->work) AdvWork();
    return t;
}

bool adv_task_alive() {
    const TaskInfo* t = find_adv();
    return t && t->work && !(t->flags & TASK_CLOSING);
}

AdvWork* adv_work() {
    TaskInfo* t = find_adv();
    return t && t->work ? static_cast<AdvWork*>(t->work) : nullptr;
}

// Returns how many steps were taken, 0 when no task could be had. With the default order and no
// event held, step 2 (kind 8) becomes step 3 (kind 6) and 2 is returned, so that the caller can
// count past both.
int32_t adv_start_step(int32_t n) {
    TaskInfo* t = find_adv();
    if (!t || !t->work) {
        adv_task_open();
        t = find_adv();
        if (!t || !t->work) return 0;
    }
    auto* w = static_cast<AdvWork*>(t->work);
    w->step = n;
    int32_t used = 1;
    const int held = event_sched_count(0x42);   // events held or in their ranking period
    if (order_at(n) == 8 && held <= 0) {
        w->step = n + 1;
        used = 2;
    }
    return used;
}

bool adv_prev_page_is_kind2(int32_t counter) {
    const int32_t m = ((counter % 5) + 5) % 5;
    // Entry 0 is preceded by entry 4, as the order is a ring.
    return g_order[m == 0 ? 4 : m - 1] == 2;
}

void adv_request_stop() {
    if (AdvWork* w = adv_work()) w->stop_requested = 1;
}
