// Start-up: the core's imports reach the card module, the network session and the
// title-server link. What no subsystem keeps yet (the ranking-battle block, the rematch
// byte, the scoring's after-battle conditions, the network service's download fields,
// the text layer and the message-line lists) keeps the answer without it.
#include "card/backup.h"
#include "card/bookkeep.h"
#include "card/gamepoints.h"
#include "card/opsetting.h"
#include "card/pdata.h"
#include "core/core_imports.h"
#include "core/wiring.h"
#include "gamenet/net_session.h"
#include "netservice/ntau.h"
#include "netservice/nupl.h"

namespace {

// A byte of the stats block, signed (class and grades are signed bytes); 0 outside it.
int stats_byte(int ofs) {
    return ofs >= 0 && ofs < int(PDATA_STATS_SIZE) ? int(int8_t(cardimpl::pdata_current().stats.b[ofs])) : 0;
}
int status_word() { return int(cardimpl::pdata_current().status); }
int grade_sum() {
    const PlayerStats& st = cardimpl::pdata_current().stats;
    int sum = 0;
    for (int i = 655; i <= 659; ++i) sum += int8_t(st.b[i]);
    return sum;
}
int cabinet_role() { return operator_settings().startup_mode; }
int defrag_day() {
    uint8_t block[OP_SYSTEM_BLOCK_SIZE];
    op_setting_read_system_block(block);
    return block[33];
}
void set_defrag_day(int v) { op_setting_set_byte41(uint8_t(v)); }
int32_t battle_clock_ms() { return int32_t(net_get_sync_time()); }
void leave_lobby(int kind, int flag) { net_leave_lobby(kind, flag); }
bool network_battle_blocked() { return !net_can_start_network_battle(0); }

}  // namespace

void core_install() {
    CoreImports& c = core_imports();
    c.stats_byte = stats_byte;
    c.status_word = status_word;
    c.game_points = game_points_current;
    c.grade_sum = grade_sum;
    c.cabinet_role = cabinet_role;
    c.defrag_day = defrag_day;
    c.set_defrag_day = set_defrag_day;
    c.backup_commit = [] { backup_commit(); };
    c.bookkeeping_count_disconnect = bookkeeping_count_disconnect;
    c.battle_clock_ms = battle_clock_ms;
    c.net_leave_lobby = leave_lobby;
    c.network_battle_blocked = network_battle_blocked;
    c.place_id = net_get_place_id_word;
    c.title_link_level = nupl_get_link_level;
    c.net_authenticated = ntau_is_authenticated;
}
