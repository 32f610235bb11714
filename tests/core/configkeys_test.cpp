/*
 * Checks how keys from a parsed config text act on the launch block, the flag words and the log
 * level after the command line has set them. These are all globals, so the tests reset what they
 * rely on and clear the config store at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/config.h"
#include "base/log.h"
#include "core/configkeys.h"
#include "base/debugflags.h"
#include "core/launch.h"
#include "core/options.h"

namespace {
void apply_text(const char* text) {
    ConfigStore** h = config_holder();
    // Emptied first, so keys from an earlier text cannot apply again.
    config_store_reset(h);
    ASSERT_TRUE(config_parse_text(text, *h, std::strlen(text)));
    apply_config_keys();
}
}  // namespace

TEST(ConfigKeys, KeysOverrideAndFlagsAdd) {
    launch_block_reset();
    debug_flags = 0;
    app_ctrl_flags = 0;
    // Strings rather than literals, because argv needs writable characters.
    std::string a0 = "qvd", a1 = "-id=3", a2 = "-show-verinfo";
    char* argv[] = {a0.data(), a1.data(), a2.data()};
    parse_command_line(3, argv);
    apply_text(
        "CabinetId = 12\n"
        "SetDebugFlag = {14, 45, 64, 20}\n"
        "ClrDebugFlag = {20}\n"
        "AppCtrlFlag = {9, 40}\n"
        "AppArgs = \"-full\t-hd\"\n"
        "ShowVerinfo = false\n"
        "DebugLogLevel = 6\n");
    EXPECT_EQ(launch_block.cabinet_id, 12);
    EXPECT_TRUE(debug_flag_test(14));
    EXPECT_TRUE(debug_flag_test(45));
    EXPECT_FALSE(debug_flag_test(20));  // cleared after being set
    // Only bit 9 is set: 40 lies outside the 32-bit word and is dropped, not wrapped round to bit
    // 8.
    EXPECT_EQ(app_ctrl_flags, 1u << 9);
    EXPECT_EQ(launch_block.full_screen, 1);
    EXPECT_EQ(launch_block.screen_mode, 15);
    EXPECT_EQ(launch_block.launch_flags & (1u << 5), 0u);
    EXPECT_EQ(log_get_level(), 6);
    log_set_level(4);
    debug_flags = 0;
    app_ctrl_flags = 0;
    config_store_reset(config_holder());
}

TEST(ConfigKeys, MissingKeysLeaveTheCommandLine) {
    launch_block_reset();
    launch_block.cabinet_id = 5;
    apply_text("Unrelated = 1\n");
    EXPECT_EQ(launch_block.cabinet_id, 5);
    config_store_reset(config_holder());
}
