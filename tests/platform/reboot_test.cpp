// The reboot service: a logged no-op unless the setting enables it and a service is
// installed.
#include "platform/reboot.h"

#include <gtest/gtest.h>

namespace {
int g_restarts = 0;
void restart() { ++g_restarts; }

TEST(Reboot, OnlyWhenEnabledAndInstalled) {
    g_restarts = 0;
    plat_reboot_install(restart);
    plat_reboot_allow(false);
    EXPECT_FALSE(plat_reboot_request("test"));
    EXPECT_EQ(g_restarts, 0);
    plat_reboot_allow(true);
    EXPECT_TRUE(plat_reboot_request("test"));
    EXPECT_EQ(g_restarts, 1);
    plat_reboot_install(nullptr);
    EXPECT_FALSE(plat_reboot_request("test"));
    plat_reboot_allow(false);
}
}  // namespace
