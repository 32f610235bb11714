#include "platform/clock.h"

#include <ctime>
#include <cerrno>

uint64_t plat_counter() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

uint64_t plat_counter_frequency() { return 1000000000ull; }

uint64_t plat_usec() { return plat_counter() / 1000ull; }

void plat_sleep_us(uint64_t us) {
    timespec ts{time_t(us / 1000000ull), long((us % 1000000ull) * 1000ull)};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void plat_sleep_until_us(uint64_t deadline_us) {
    timespec ts{time_t(deadline_us / 1000000ull), long((deadline_us % 1000000ull) * 1000ull)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

int64_t plat_wall_time() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec);
}

int64_t plat_wall_time_us() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}
