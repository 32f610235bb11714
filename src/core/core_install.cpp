// Start-up: the real functions of the application core's imports (core_imports.h).
#include "arms/armstable.h"
#include "base/imports_rows.h"
#include "card/backup.h"
#include "card/opsetting.h"
#include "core/core_imports.h"
#include "core/sysmode.h"
#include "render/capture.h"
#include "render/render_thread.h"
#include "score/score_tables.h"

namespace {

void rows(ImportsRows& r) {
    CoreImports& t = r.table("core", core_imports());
    r.row("now_us", t.now_us, core_clock_us);
    r.row("set_swap_interval", t.set_swap_interval, render_thread_set_swap_interval);
    r.row("render_thread_running", t.render_thread_running, render_thread_running);
    r.row("wait_render_frame_done", t.wait_render_frame_done, render_thread_sync);
    r.row("render_frame_us", t.render_frame_us, render_thread_frame_us);
    r.row("arms_tuning", t.arms_tuning, arms_apply_tuning);
    r.row("score_tuning", t.score_tuning, score_tuning_apply);
    r.row("system_mode", t.system_mode, sysmode_mode);
    r.row("defrag_day", t.defrag_day, op_setting_defrag_day);
    r.row("set_defrag_day", t.set_defrag_day, op_setting_store_defrag_day);
    r.row("backup_commit", t.backup_commit, backup_commit_records);
    r.row("capture_mode", t.capture_mode, capture_render_mode);
}

}  // namespace

void core_install() {
    ImportsRows r(ImportsRows::kInstall);
    rows(r);
}

void core_imports_check(ImportsRows& r) { rows(r); }
