// Monotonic and wall clocks of the platform layer.
#pragma once
#include <cstdint>

uint64_t plat_usec();                 // monotonic microseconds (performance-counter semantics)
uint64_t plat_counter();              // monotonic counter ticks
uint64_t plat_counter_frequency();    // ticks per second
void plat_sleep_us(uint64_t us);
void plat_sleep_until_us(uint64_t deadline_us);  // against plat_usec()
int64_t plat_wall_time();             // seconds since 1970-01-01 UTC
int64_t plat_wall_time_us();          // microseconds since 1970-01-01 UTC
