// One-shot timers of the game-network library, fired from the library's poll. Two
// lists with fixed segment lengths (1000 ms and 200 ms) keep start, stop and firing
// constant-time; longer delays are served in segments.
#pragma once
#include <cstdint>

using QuTimerHandler = void (*)(void* user);

constexpr uint16_t QU_TIMER_MAGIC = 0x5447;

struct QWS_TIMER {
    QWS_TIMER* next;
    QWS_TIMER* prev;
    uint32_t due;        // ticks
    uint32_t remaining;  // ticks still to serve after this segment
    int32_t state;       // 1 idle, 2 running
    QuTimerHandler handler;
    void* user;
    int16_t list;  // 0, 1, or -1 when in no list
    uint16_t magic;
};

enum : int32_t { QU_TIMER_IDLE = 1, QU_TIMER_RUNNING = 2 };

void quTmrMngInit();
QWS_TIMER* quTmrMngCreate(QWS_TIMER* storage, QuTimerHandler handler, void* user);
int quTmrMngStart(QWS_TIMER* t, int32_t delay_ticks);
int quTmrMngStop(QWS_TIMER* t);
int quTmrMngDelete(QWS_TIMER* t);
void quTmrMngTick();
int quTmrMngCount(int list);
bool quTmrMngRunning(const QWS_TIMER* t);
