// The form trace: one text line for each battle form the game-network client sends
// or receives, chosen per form kind. The finished line goes to a sink that nothing in
// the program sets (tests read it).
#pragma once
#include <cstdint>

class AbstractNetForm;

constexpr int NET_TRACE_KINDS = 134;

// Per kind four bits: 0x1 client origin sent, 0x2 client origin received, 0x4 server
// origin sent, 0x8 server origin received (origin and direction are tested apart).
struct NetFormTrace {
    uint8_t mask[NET_TRACE_KINDS] = {};
    uint32_t running = 0;
    void (*sink)(const char* line, void* user) = nullptr;
    void* user = nullptr;
};

// Builds the line(s) of one form (a bundle: one per member); answers how many.
int net_form_trace(NetFormTrace& trace, const AbstractNetForm& form, bool server_origin, bool sent, int number);
