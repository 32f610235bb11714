// The screens' imports: answers for a program without the unused-game-point prompt, and
// the real title-server client.
#include "screens/screens_imports.h"

#include "base/localtime.h"
#include "base/util.h"
#include "gamenet/net_session.h"
#include "netservice/nupl.h"
#include "netservice/nupl_cardcmds.h"
#include "netservice/nupl_commands.h"

namespace {
bool no_prompt() { return false; }
bool network_battle_possible() { return net_can_start_network_battle(0); }
// The game's time (UTC+9, the network service's clock while it has one), not the host's zone.
std::tm machine_local_time() {
    std::tm out{};
    time_get_local(&out);
    return out;
}
// A process without the attract's rankings (the screens' own tests) knows no ranking.
int32_t no_rank(int32_t, int32_t) { return -1; }
int32_t no_event_entry(uint16_t) { return 10; }
}  // namespace

const ScreensImports& screens_imports_defaults() {
    static const ScreensImports t = {
        no_prompt,          no_prompt,          nupl_is_online,     nupl_send_cardinfo, nupl_recv_cardinfo,
        nupl_send_netentry, nupl_recv_netentry, nupl_send_reissued, nupl_recv_reissued, nupl_send_carddata,
        nupl_recv_carddata, network_battle_possible, nupl_get_link_level, time_get_usec, machine_local_time,
        no_rank,            no_event_entry,
    };
    return t;
}

ScreensImports& screens_imports() {
    static ScreensImports t = screens_imports_defaults();
    return t;
}
