#include "card/prices.h"

#include <cstdint>

#include "base/bytes.h"
#include "card/opsetting.h"

int gp_price_mode() {
    int m = operator_settings().gp_bonus;
    return m >= 0 && m <= 2 ? m : 0;
}

namespace cardimpl {
int op_setting_get_price(int, int play_kind) {
    uint8_t set[16];
    op_setting_get_price_set(set);
    if (play_kind < 0 || play_kind > 7) play_kind = 0;
    int v = int16_t(bytes::get_u16le(set + 2 * play_kind));
    return v > 0 ? v : 0;
}
}  // namespace cardimpl
