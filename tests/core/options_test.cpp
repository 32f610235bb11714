/*
 * Feeds command lines to the parser and checks the launch block, network defaults, debug flags and
 * log settings that come out. All of these are process-wide and no fixture clears them, so the
 * tests reset what they depend on before parsing, and some parse a second time without a reset to
 * show one option undoing another. The image scan and the automatic screen mode are called
 * directly, and the help option is run in a child process because it exits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log.h"
#include "base/debugflags.h"
#include "core/launch.h"
#include "core/options.h"

namespace {
// Results such as config_file and name_arg are read after the call, so the texts must not die with
// args. When keep grows, the inner vectors are moved and their strings stay where they are on the
// heap, so pointers from earlier calls remain valid, even for short strings.
void parse(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    static std::vector<std::vector<std::string>> keep;  // argv texts outlive the call
    keep.push_back(args);
    // The pointers gathered so far lead into args, which ends with this call; they are replaced by
    // pointers into the kept copy.
    argv.clear();
    for (auto& a : keep.back()) argv.push_back(a.data());
    // No null pointer ends this argv, so the count is the only limit the parser has.
    parse_command_line(int(argv.size()), argv.data());
}
}  // namespace

TEST(Options, TableOfCases) {
    struct Case {
        std::vector<std::string> args;
        int screen_mode, screen_option, vblank, test_mode, cabinet;
    };
    // The first row shows the defaults. The frame wait is held to 1..60, so 0 and -3 give 1 and 61
    // gives 60. With two screen options the last one wins: -xga then -2vga ends at 18. A cabinet
    // number too large for an int stops at 2147483647.
    const Case cases[] = {
        {{"qvd"}, 8, -1, 1, 0, -1},
        {{"qvd", "-s12"}, 12, 12, 1, 0, -1},
        {{"qvd", "-sc", "-smp"}, 8, -1, 1, 0, -1},
        {{"qvd", "-v0"}, 8, -1, 1, 0, -1},
        {{"qvd", "-v3"}, 8, -1, 3, 0, -1},
        {{"qvd", "-v-3"}, 8, -1, 1, 0, -1},
        {{"qvd", "-v60"}, 8, -1, 60, 0, -1},
        {{"qvd", "-v61"}, 8, -1, 60, 0, -1},
        {{"qvd", "-v2147483647"}, 8, -1, 60, 0, -1},  // once overflowed the frame interval
        {{"qvd", "-hd", "-t"}, 15, 15, 1, 1, -1},
        {{"qvd", "-vga"}, 1, 1, 1, 0, -1},
        {{"qvd", "-xga", "-2vga"}, 18, 18, 1, 0, -1},
        {{"-t"}, 8, -1, 1, 1, -1},  // the program name is compared too
        {{"qvd", "-id=7"}, 8, -1, 1, 0, 7},
        {{"qvd", "-id=99999999999"}, 8, -1, 1, 0, 2147483647},
    };
    for (const auto& c : cases) {
        launch_block_reset();
        debug_flags = 0;
        parse(c.args);
        std::string label = c.args.back();
        EXPECT_EQ(launch_block.screen_mode, c.screen_mode) << label;
        EXPECT_EQ(launch_block.screen_option, c.screen_option) << label;
        EXPECT_EQ(launch_block.vblank_wait, c.vblank) << label;
        EXPECT_EQ(launch_block.test_mode, c.test_mode) << label;
        EXPECT_EQ(launch_block.cabinet_id, c.cabinet) << label;
    }
}

TEST(Options, FlagsCaptureAndNetwork) {
    launch_block_reset();
    debug_flags = 0;
    parse({"qvd", "+df=14", "+df=46", "-df=31", "-free", "-clearx", "-clear-backup", "-cf=my.conf",
           "-svrmd-emu", "-gsid=12", "-nll=3", "-autoinput", "-wo", "-Q=4"});
    EXPECT_TRUE(debug_flag_test(14));
    // Flag 46 stays off although +df=46 asks for it.
    EXPECT_FALSE(debug_flag_test(46));
    EXPECT_TRUE(debug_flag_test(21));
    EXPECT_TRUE(debug_flag_test(32));
    EXPECT_EQ(launch_block.capture_on, 1);  // "-clearx" is "-c"
    EXPECT_EQ(launch_block.capture_mode, 0);
    EXPECT_EQ(launch_block.launch_flags, 1u << 2);
    EXPECT_STREQ(launch_block.config_file, "my.conf");
    EXPECT_EQ(net_launch_defaults.server_mode, 1);
    EXPECT_EQ(net_launch_defaults.game_server_id, 12);
    EXPECT_EQ(net_launch_defaults.net_log_level, 3);
    EXPECT_EQ(launch_block.window_x, 40.0f);
    EXPECT_EQ(launch_block.quiet_level, 4);
    // There is no reset before this second parse: -credit has to clear flag 21, which -free set
    // above. It also stands in the program name's place and is still obeyed.
    parse({"-credit", "-log6", "-logmask=0x0"});
    EXPECT_FALSE(debug_flag_test(21));
    EXPECT_EQ(log_get_level(), 6);
    EXPECT_EQ(log_get_mask(), 0u);  // decimal conversion stops at the "x"
    // Level and mask outlive the test; left alone, later tests would run with a mask of 0.
    log_set_level(4);
    log_set_mask(0xFF);
}

TEST(Options, ImageScanAndAutoScreenMode) {
    launch_block_reset();
    std::string a0 = "qvd", a1 = "-imgfoo";
    char* argv[] = {a0.data(), a1.data()};
    // The option is matched by its beginning, so -imgfoo counts and sets bit 1.
    scan_image_option(2, argv);
    EXPECT_EQ(launch_block.launch_flags, 1u << 1);

    struct Case { bool full; int setting; int want; };
    // In a window the default 8 stays whatever the setting. In full screen 0 and 6 give 30, 2
    // gives 8, and the setting 9 ends at 17 just as 4 does.
    const Case cases[] = {{true, 4, 17}, {true, 2, 8}, {true, 0, 30}, {true, 6, 30}, {true, 9, 17}, {false, 4, 8}};
    for (const auto& c : cases) {
        launch_block_reset();
        launch_block.full_screen = c.full;
        auto_screen_mode(c.setting);
        EXPECT_EQ(launch_block.screen_mode, c.want) << c.setting;
    }
}

TEST(Options, HelpPrintsUsageAndExitsOne) {
    // The parse runs in a child process, so its exit does not end the test run. The pattern is
    // matched against stderr, where the usage text must go.
    EXPECT_EXIT(parse({"qvd", "-help"}), ::testing::ExitedWithCode(1), "Usage: qvd \\[option...\\]");
}

TEST(Options, EveryScreenOptionAndFlag) {
    struct Screen { const char* arg; int mode; };
    const Screen screens[] = {
        {"-qvga", 0}, {"-vga", 1}, {"-svga", 2}, {"-wvga", 7}, {"-xga", 3}, {"-sxga", 4}, {"-wsvga", 8},
        {"-wsvga4x3", 30}, {"-wsvga-in-sxga", 31}, {"-wsvga-in-wuxga", 32}, {"-wuxga-asp", 33},
        {"-wsvga-in-hd", 34}, {"-wsvga-in-fwxga_p", 36}, {"-wsvga2wxga", 17}, {"-hd", 15}, {"-2vga", 18},
        {"-2wvga", 19}, {"-s37", 37},
    };
    for (const auto& c : screens) {
        launch_block_reset();
        parse({"qvd", c.arg});
        EXPECT_EQ(launch_block.screen_mode, c.mode) << c.arg;
        EXPECT_EQ(launch_block.screen_option, c.mode) << c.arg;
    }
    struct Flag { const char* arg; int bit; };
    const Flag flags[] = {{"-sc", 10}, {"-smp", 22}, {"-kswap", 26}, {"-freeplay", 21}, {"-autoinput", 32}};
    for (const auto& c : flags) {
        debug_flags = 0;
        parse({"qvd", c.arg});
        EXPECT_TRUE(debug_flag_test(c.bit)) << c.arg;
    }
    debug_flags = 0;
    launch_block_reset();
    // Options without a value fall back to 1 here, as -Q and -special show, and an unknown option
    // is passed over.
    parse({"qvd", "-Q", "-special", "-name=cab", "-gdb", "-nnc", "-p7", "-svrmd-local", "-clear-hdd", "-show-verinfo",
           "-d", "-rec", "-warning", "-localdir=x", "-unknown"});
    EXPECT_EQ(launch_block.quiet_level, 1);
    EXPECT_EQ(launch_block.special_version, 1);
    EXPECT_STREQ(launch_block.name_arg, "cab");
    // The whole word is compared, so no other option in this list may set a launch flag.
    EXPECT_EQ(launch_block.launch_flags, (1u << 0) | (1u << 3) | (1u << 5));
    EXPECT_EQ(launch_block.net_check_off, 1);
    EXPECT_EQ(net_launch_defaults.net_param, 7);
    EXPECT_EQ(net_launch_defaults.server_mode, 2);
    // Parsed on top of the previous line, these options must overwrite its values: the special
    // version goes from 1 to 4, the server mode from 2 to 0, and -nc takes back -nnc.
    parse({"-special=4", "-svrmd-normal", "-nc", "-c3"});
    EXPECT_EQ(launch_block.special_version, 4);
    EXPECT_EQ(net_launch_defaults.server_mode, 0);
    EXPECT_EQ(launch_block.net_check_off, 0);
    EXPECT_EQ(launch_block.capture_mode, 3);
}
