// The switching rules of the tasks that own screen objects.
#include "screens/screen_object.h"

#include "base/log.h"

namespace {
// card entry, mode select, results, event reports
const ScreenSwitchRule kRules[4] = {
    {-1, false, false, true, 10},
    {-1, true, false, true, 0x7FFFFFFF},
    {10, false, true, false, 10},
    {-1, false, false, true, 0x7FFFFFFF},
};
}  // namespace

const ScreenSwitchRule& screen_switch_rule(ScreenOwner owner) {
    int i = int(owner);
    return kRules[i >= 0 && i < 4 ? i : 0];
}

bool screen_switch_refuse(ScreenOwner owner, int32_t number) {
    const ScreenSwitchRule& r = screen_switch_rule(owner);
    if (number >= 0 && number <= r.highest) return false;
    log_print(11, "screens: screen number %d refused (owner %d)\n", int(number), int(owner));
    return true;
}
