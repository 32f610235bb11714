#include "platform/reboot.h"

#include <cstdlib>
#include <cstring>

#include "platform/log.h"

namespace {
void (*g_restart)() = nullptr;
int g_allowed = -1;  // -1: not decided yet, the environment decides
}  // namespace

void plat_reboot_install(void (*restart)()) { g_restart = restart; }
void plat_reboot_allow(bool allowed) { g_allowed = allowed ? 1 : 0; }

bool plat_reboot_allowed() {
    if (g_allowed < 0) {
        const char* env = std::getenv("QVD_ALLOW_REBOOT");
        g_allowed = env && std::strcmp(env, "1") == 0 ? 1 : 0;
    }
    return g_allowed == 1;
}

bool plat_reboot_request(const char* reason) {
    if (!plat_reboot_allowed() || !g_restart) {
        plat_log(4, "reboot: %s (not enabled: nothing done)\n", reason ? reason : "requested");
        return false;
    }
    plat_log(4, "reboot: %s\n", reason ? reason : "requested");
    g_restart();
    return true;
}
