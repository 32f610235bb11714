// The card's imports: a program without the network service.
#include "card/card_imports.h"

#include "card/closing.h"

namespace {
bool not_sent(const uint8_t*, size_t, uint32_t, uint32_t) { return false; }
bool unlock_not_sent(const uint8_t*, size_t, uint32_t) { return false; }
int no_answer() { return -1; }
// Without the start-up layer no override is kept: the schedule's time stands.
int schedule_remaining() { return closing_seconds_to_close(); }
// Without the front end there is no overlay to open or close.
void no_overlay(bool) {}
}  // namespace

const CardImports& card_imports_defaults() {
    static const CardImports t = {not_sent, unlock_not_sent, no_answer, schedule_remaining, no_overlay};
    return t;
}

CardImports& card_imports() {
    static CardImports t = card_imports_defaults();
    return t;
}
