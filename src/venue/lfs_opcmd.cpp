#include "venue/lfs_opcmd.h"

#include "base/log.h"
#include "netservice/nupl.h"
#include "venue/lfs_store.h"

namespace {
volatile bool* g_refresh = nullptr;
int32_t g_last_clear = 0, g_last_refresh = 0;

// The session hands a command again with every answer that repeats it; each
// command id runs once.
int clear_roots_handler(int32_t* response, const NuplOpCommand& cmd, void*) {
    if (cmd.id != g_last_clear) {
        g_last_clear = cmd.id;
        log_print(2, "lfs: operator command %d empties the venue folders\n", cmd.id);
        lfs_clear_roots();
    }
    *response = 0;
    return 2;
}

int refresh_handler(int32_t* response, const NuplOpCommand& cmd, void*) {
    if (cmd.id != g_last_refresh) {
        g_last_refresh = cmd.id;
        if (g_refresh) *g_refresh = true;
    }
    *response = 0;
    return 2;
}

}  // namespace

void lfs_clear_roots() {
    const std::string& base = lfs_storage_base();
    lfs_delete_listed(base + "/./lfs_server/*");
    lfs_delete_listed(base + "/./lfs_client/*");
}

void lfs_install_operator_commands(bool server_refresh, volatile bool* refresh_flag) {
    nupl_opcmd_install(1, clear_roots_handler, nullptr);
    g_refresh = refresh_flag;
    // Without the server nobody can take a refresh: the entry stays empty and the command
    // is reported as not run.
    nupl_opcmd_install(2, server_refresh ? refresh_handler : nullptr, nullptr);
}
