// The storage-defragment tool's start by the operator setting's day.
#include "card/defrag_day.h"

#include <ctime>

#include "base/localtime.h"
#include "base/log.h"
#include "card/backup.h"
#include "card/opsetting.h"
#include "core/syssvc.h"

bool defrag_start() {
    DefragState& d = defrag_state;
    if (d.state != 0) return false;
    struct tm now {};
    int today = time_get_local(&now) ? now.tm_mday : 0;
    int day = op_setting_defrag_day() & 0xFF;
    bool may_run;
    if (day == 0xFE) {
        may_run = true;
    } else if (day == 0xFF) {
        may_run = false;
    } else {
        may_run = day != today;
        if (today > 0) op_setting_store_defrag_day(today);
    }
    backup_commit_records();
    // The tool is a program of the original platform; it is never run here.
    if (may_run) log_print(13, "storage: the storage-defragment tool is not run on this platform (SKIP)\n");
    d.state = 2;
    d.result = 0;
    d.running = 0;
    return true;
}
