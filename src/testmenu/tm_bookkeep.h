// Text helpers of the BOOKKEEPING pages.
#pragma once
#include <cstdint>

// "OVERFLOW" for 0xFFFFFFFF, else days, hours, minutes and seconds of value / ticks
// per second; the text lives in a shared buffer until the next call.
const char* bk_format_duration(uint32_t value, uint32_t ticks_per_second);
// Saturating sum of the purchase counters: an overflowed counter (0xFFFFFFFF) or a
// sum past 32 bits gives 0xFFFFFFFF.
uint32_t bk_purchase_total(const uint32_t* counters, int n);
