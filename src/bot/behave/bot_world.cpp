// The arms facts the behaviour library reads and the HUD's co-operative order flag.
#include "bot/behave/bot_world.h"

#include <cmath>

#include "arms/armstable.h"
#include "bot/bot_stage.h"
#include "hud/hud_request.h"

bool bot_coop_order_flag() { return hud_coop_order_flag(); }

// The arms values the evaluation reads from an arms record: its class as the range kind (0
// the melee class, 10, or another), the shock-wave radius as the blast radius, bit 7 of the
// flag word, the bombard ranges and lock value of the parameters, the magazine as the count,
// the bullet speed, the flag word's class bits and the charge hold time.
BotArmsFacts bot_world_arms(int arms_id) {
    BotArmsFacts f;
    if (arms_id < 0 || arms_id > 1010 || !arms_table_loaded()) return f;
    const ArmsRecord& r = get_arms_record(arms_id, false);
    auto fin = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    f.range_kind = r.arms_class;
    f.blast = fin(r.value_a) > 0.0f ? r.value_a : 0.0f;
    f.flag7 = (r.flags & 0x80u) != 0;
    f.outer = fin(r.params[0]);
    f.inner = fin(r.params[1]);
    f.lock = fin(r.params[5]);
    f.count = r.mag_size;
    f.launch_speed = fin(r.bullet_speed);
    f.class_bits = r.flags;
    f.charge_time = fin(r.charge_hold);
    return f;
}
