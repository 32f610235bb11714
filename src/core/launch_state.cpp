// The launch block's answers the whole run asks of it: the error flags (and the dated log an
// error opens), the test mode and the quiet level. Below every subsystem that reports an error.
#include "core/launch.h"

#include "base/log.h"
#include "core/modes.h"

namespace {
constexpr uint32_t kErrorOpensLog = 0x200000u;  // an error that opens a dated log file
}  // namespace

void app_set_error_flags(uint32_t bits) {
    launch_block.error_word |= bits;
    launch_block.error_count += 1;
    if ((bits & kErrorOpensLog) && !launch_block.error_log_open && log_state.file_name[0] == 0) {
        log_set_file_name(nullptr, true);
        launch_block.error_log_open = 1;
    }
}

void app_clear_error_flags() {
    launch_block.error_word = 0;
    launch_block.error_count = 0;
    if (launch_block.error_log_open) {
        log_state.file_name[0] = 0;
        log_close_file();
    }
    launch_block.error_log_open = 0;
}

bool app_is_test_mode() { return launch_block.test_mode != 0 || sysmode_state().mode == SM_TEST_MENU; }

bool app_quiet_at_least(int level) { return launch_block.quiet_level > 0 && launch_block.quiet_level >= level; }
