// The attract task (task 16): one page per attract step (an advertisement movie, the title
// composition or the ranking board in one of its modes), chosen from a five-entry order by
// the step number. Main thread only.
#pragma once
#include <cstdint>

struct AetObj;
struct TaskInfo;

constexpr int ADV_TASK_ID = 16;
extern const int32_t adv_page_order[5];
// Another five-entry order (null: adv_page_order); the kinds 2, 4 and 5 need one.
void adv_set_order(const int32_t* order5);

struct AdvWork {
    int32_t page_kind = 0;
    int32_t step = 0;
    uint8_t silent = 0;
    uint8_t stop_requested = 0;
    int32_t title_index = 0;
    AetObj* layout = nullptr;
    int32_t frames = 0;       // frames the page has shown
    uint8_t board_opened = 0;
};

// Seconds a title page shows before it ends by itself.
constexpr int ADV_TITLE_SECONDS = 30;

int32_t adv_start_step(int32_t step);
bool adv_prev_page_is_kind2(int32_t counter);
void adv_request_stop();
TaskInfo* adv_task_open();
AdvWork* adv_work();  // null without the task
bool adv_task_alive();  // the task is there and not closing (the attract mode waits on it)
// The page kinds' dispatch (exposed for the page-by-page tests).
void adv_page_start(AdvWork* w);
bool adv_page_is_done(AdvWork* w);
void adv_page_end(AdvWork* w);
