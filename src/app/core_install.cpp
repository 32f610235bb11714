// Start-up: the real functions of the application core's imports (core_imports.h).
#include <cstring>

#include "arms/armstable.h"
#include "attract/autoscene.h"
#include "base/imports_rows.h"
#include "card/card_services.h"
#include "card/backup.h"
#include "card/gamepoints.h"
#include "card/opsetting.h"
#include "card/pdata.h"
#include "core/core_imports.h"
#include "field/machine.h"
#include "field/objaccess.h"
#include "gamenet/net_session.h"
#include "netservice/ntau.h"
#include "netservice/nupl.h"
#include "platform/reboot.h"
#include "screens/gameseq/sortie.h"
#include "core/syssvc.h"
#include "objective/stage_info.h"
#include "player/player.h"
#include "player/player_work.h"
#include "model/robdata.h"
#include "model/robmodel.h"
#include "render/render_thread.h"
#include "stgobj/stgobj.h"
#include "score/event_sched.h"
#include "score/score.h"
#include "score/score_tables.h"

namespace {

// ---- player data ----
// A byte of the stats block, signed (class and grades are signed bytes); 0 outside it.
int stats_byte(int ofs) {
    // Both ends are tested before the array is touched, and the size is cast to int so that a
    // negative offset is compared as a signed number instead of turning into a huge unsigned one.
    // The int8_t cast carries the sign through: a stored 0xFF comes back as -1 and 0x80 as -128. A
    // result of 0 can mean a stored zero or an offset outside the block.
    return ofs >= 0 && ofs < int(PDATA_STATS_SIZE) ? int(int8_t(pdata_current().stats.b[ofs])) : 0;
}
// Adds five neighbouring bytes starting at pdstats::GRADES, each read as signed: bytes 3, 2, 0xFF,
// 0, 1 give 3 + 2 - 1 + 0 + 1 = 5. The loop has no range test of its own, unlike stats_byte, so it
// relies on GRADES + 5 staying within the block.
int grade_sum() {
    const PlayerStats& st = pdata_current().stats;
    int sum = 0;
    for (size_t i = pdstats::GRADES; i < pdstats::GRADES + 5; ++i) sum += int8_t(st.b[i]);
    return sum;
}
// This cabinet's pilot's team word in the battle.
int own_battle_team() { return has_local_player() ? get_player_team(PlayerId(get_local_player_index())) : -1; }

// ---- session ----
int32_t battle_clock_ms() { return int32_t(net_get_sync_time()); }
void leave_lobby(int kind, int flag) { net_leave_lobby(kind, flag); }
// The sense flips here: the session answers whether a battle can start, the import asks whether it
// is blocked, so a false from the session becomes true.
bool network_battle_blocked() { return !net_can_start_network_battle(0); }

// ---- the object accessors ----
bool object_part_matrix(uint32_t handle, int part, Mat4* out) { return obj_handle_part_matrix(handle, part, out); }

// core_install and core_imports_check both run this one list, so an import added here reaches
// both, and the ImportsRows passed in settles how the rows are handled.
void rows(ImportsRows& r) {
    CoreImports& t = r.table("core", core_imports());
    r.row("now_us", t.now_us, core_clock_us);
    r.row("set_swap_interval", t.set_swap_interval, render_thread_set_swap_interval);
    r.row("render_thread_running", t.render_thread_running, render_thread_running);
    r.row("wait_render_frame_done", t.wait_render_frame_done, render_thread_sync);
    r.row("render_frame_us", t.render_frame_us, render_thread_frame_us);
    r.row("arms_tuning", t.arms_tuning, arms_apply_tuning);
    r.row("score_tuning", t.score_tuning, score_tuning_apply);
    r.row("cutscene_playing", t.cutscene_playing, autoscene_is_playing);
    r.row("cutscene_objects_visible", t.cutscene_objects_visible, autoscene_objects_visible);
    r.row("sortie_screen_open", t.sortie_screen_open, sortie_screen_is_open);
    r.row("pilot_rank", t.pilot_rank, pdata_get_class);
    r.row("stats_byte", t.stats_byte, stats_byte);
    r.row("game_points", t.game_points, game_points_current);
    r.row("grade_sum", t.grade_sum, grade_sum);
    r.row("team_record", t.team_record, pdata_team_record);
    // Goes through own_battle_team because the player index may be asked for only once a local
    // player exists; without one the answer is -1.
    r.row("own_team", t.own_team, own_battle_team);
    r.row("battle_clock_ms", t.battle_clock_ms, battle_clock_ms);
    r.row("net_leave_lobby", t.net_leave_lobby, leave_lobby);
    r.row("network_battle_blocked", t.network_battle_blocked, network_battle_blocked);
    r.row("place_id", t.place_id, net_get_place_id_word);
    r.row("title_link_level", t.title_link_level, nupl_get_link_level);
    r.row("event_state", t.event_state, event_sched_eval_id);
    r.row("battle_rank_move", t.battle_rank_move, score_battle_rank_move);
    r.row("object_part_matrix", t.object_part_matrix, object_part_matrix);
}

}  // namespace

void core_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
    // This handler is not a row of the table, so core_imports_check leaves it alone.
    plat_reboot_install(app_reboot);  // the closing notice's restart (off unless enabled)
}

void core_imports_check(ImportsRows& r) { rows(r); }
