// The core's imports with the answers that hold without the subsystems above it.
#include "core/core_imports.h"

namespace {

int g_defrag_day = 0xFF;   // never, while no operator settings are there

int zero() { return 0; }
int one() { return 1; }
int minus_one() { return -1; }
int stats_byte_none(int) { return 0; }
bool no_block(int32_t*) { return false; }
uint32_t no_flags() { return 0; }
bool no() { return false; }
void nothing() {}
int day_get() { return g_defrag_day; }
void day_set(int v) { g_defrag_day = v & 0xFF; }
int32_t clock_none() { return 0; }
void leave_none(int, int) {}
int32_t place_none() { return 0; }
const char* empty_text() { return ""; }
int64_t no_time() { return 0; }
int32_t no_word() { return 0; }
void no_draw(int, int, int, int, int, const char*) {}
void* no_list() { return nullptr; }
void no_list_op(void*) {}
void no_age(void*, int) {}

CoreImports defaults() {
    CoreImports c;
    c.pilot_rank = zero;
    c.stats_byte = stats_byte_none;
    c.ranking_block = no_block;
    c.status_word = zero;
    c.game_points = one;   // without player data a credit never runs out of points
    c.grade_sum = zero;
    c.clan_flags = no_flags;
    c.rematch_byte_take = no;
    c.reset_local_player = nothing;
    c.cabinet_role = zero;
    c.defrag_day = day_get;
    c.set_defrag_day = day_set;
    c.backup_commit = nothing;
    c.bookkeeping_count_disconnect = nothing;
    c.store_event_window = no;
    c.battle_clock_ms = clock_none;
    c.net_leave_lobby = leave_none;
    c.net_abandon_battle = no;
    c.network_battle_blocked = no;
    c.place_id = place_none;
    c.title_link_level = one;
    c.net_authenticated = no;
    c.net_has_download = no;
    c.net_download_url = empty_text;
    c.net_auth_client_failed = no;
    c.net_server_time = no_time;
    c.net_auth_enabled = no_word;
    c.net_download_addr_numeric = no;
    c.event_restriction_bits = zero;
    c.evaluated_event_entry = zero;
    c.rank_rise = no;
    c.coop_below_threshold = no;
    c.coop_final_level = no;
    c.winner_differs_from_team = no;
    c.pending_result_counter = no;
    c.event_rank = zero;
    c.pilot_rank_updated = minus_one;
    c.text_draw = no_draw;
    c.lines_create = no_list;
    c.lines_destroy = no_list_op;
    c.lines_clear = no_list_op;
    c.lines_age = no_age;
    return c;
}

CoreImports g_imports = defaults();

}  // namespace

CoreImports& core_imports() { return g_imports; }

void core_imports_reset() {
    g_defrag_day = 0xFF;
    g_imports = defaults();
}
