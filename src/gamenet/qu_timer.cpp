// Timer lists: each list holds timers of one segment length in due order, because
// every timer joins at the tail with the same segment length.
#include "gamenet/qu_timer.h"

#include <cstring>

#include "gamenet/qu_core.h"

namespace {

struct TimerList {
    QWS_TIMER head;  // ring sentinel
    uint32_t segment = 0;
    int32_t count = 0;
};

TimerList g_lists[2];
bool g_ready = false;

void list_reset(TimerList& l, uint32_t segment) {
    std::memset(static_cast<void*>(&l.head), 0, sizeof l.head);
    l.head.next = l.head.prev = &l.head;
    l.segment = segment;
    l.count = 0;
}

void unlink(QWS_TIMER* t) {
    TimerList& l = g_lists[t->list];
    t->prev->next = t->next;
    t->next->prev = t->prev;
    t->next = t->prev = t;
    l.count--;
    t->list = -1;
}

void ensure_ready() {
    if (!g_ready) quTmrMngInit();
}

}  // namespace

void quTmrMngInit() {
    list_reset(g_lists[0], quMsToTicks(1000));
    list_reset(g_lists[1], quMsToTicks(200));
    g_ready = true;
}

QWS_TIMER* quTmrMngCreate(QWS_TIMER* t, QuTimerHandler handler, void* user) {
    if (t == nullptr || handler == nullptr) return nullptr;
    std::memset(static_cast<void*>(t), 0, sizeof *t);
    t->next = t->prev = t;
    t->state = QU_TIMER_IDLE;
    t->handler = handler;
    t->user = user;
    t->list = -1;
    t->magic = QU_TIMER_MAGIC;
    return t;
}

int quTmrMngStart(QWS_TIMER* t, int32_t delay) {
    if (t == nullptr || t->magic != QU_TIMER_MAGIC) return -2;
    if (delay < 0) return -1;
    ensure_ready();
    int result = 0;
    if (t->state == QU_TIMER_RUNNING) {
        if (t->list >= 0) unlink(t);
        t->state = QU_TIMER_IDLE;
        result = 1;
    }
    uint32_t d = uint32_t(delay);
    int idx = d >= g_lists[0].segment ? 0 : 1;
    TimerList& l = g_lists[idx];
    if (d < l.segment) d = l.segment;
    t->due = quClockTicks() + l.segment;
    t->remaining = d - l.segment;
    t->prev = l.head.prev;
    t->next = &l.head;
    l.head.prev->next = t;
    l.head.prev = t;
    l.count++;
    t->list = int16_t(idx);
    t->state = QU_TIMER_RUNNING;
    return result;
}

int quTmrMngStop(QWS_TIMER* t) {
    if (t == nullptr || t->magic != QU_TIMER_MAGIC) return -2;
    if (t->state == QU_TIMER_RUNNING && t->list >= 0 && t->list <= 1) {
        unlink(t);
        t->state = QU_TIMER_IDLE;
        return 0;
    }
    if (t->state == QU_TIMER_IDLE && t->list == -1) return 2;
    return -2;
}

int quTmrMngDelete(QWS_TIMER* t) {
    if (t == nullptr) return 0;
    if (t->magic == QU_TIMER_MAGIC && t->state == QU_TIMER_RUNNING) quTmrMngStop(t);
    t->magic = 0;
    return 0;
}

bool quTmrMngRunning(const QWS_TIMER* t) {
    return t != nullptr && t->magic == QU_TIMER_MAGIC && t->state == QU_TIMER_RUNNING;
}

void quTmrMngTick() {
    ensure_ready();
    uint32_t now = quClockTicks();
    for (int i = 0; i < 2; ++i) {
        TimerList& l = g_lists[i];
        while (l.count > 0) {
            QWS_TIMER* t = l.head.next;
            if (quTickDiff(now, t->due) < 0) break;
            unlink(t);
            t->state = QU_TIMER_IDLE;
            if (t->remaining != 0) {
                quTmrMngStart(t, int32_t(t->remaining));
            } else {
                t->handler(t->user);
            }
        }
    }
}

int quTmrMngCount(int list) {
    if (list < 0 || list > 1) return 0;
    return g_lists[list].count;
}
