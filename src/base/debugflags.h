// The 64-bit debug-flag set (zero at launch; set by options, configuration keys and
// debug screens) and the 32-bit application control flags.
#pragma once
#include <cstdint>

extern uint64_t debug_flags;
extern uint32_t app_ctrl_flags;

inline bool debug_flag_test(int bit) { return bit >= 0 && bit < 64 && ((debug_flags >> bit) & 1u); }
inline void debug_flag_set(int bit) { if (bit >= 0 && bit < 64) debug_flags |= uint64_t(1) << bit; }
inline void debug_flag_clear(int bit) { if (bit >= 0 && bit < 64) debug_flags &= ~(uint64_t(1) << bit); }
