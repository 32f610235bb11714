// The command-line parser. Every argument (the program name included) is compared
// with the options in a fixed order; the first match decides; unknown arguments are
// ignored without a message.
#include "core/options.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/log.h"
#include "base/debugflags.h"
#include "core/launch.h"
#include "platform/cabinet.h"

// Turns the argument list into settings for the whole process: the launch block, the network
// defaults, the debug flags and the log settings. scan_image_option and scan_cabinet_option each
// walk argv for one option, while parse_command_line handles the others in a single pass.
// auto_screen_mode works on what the parser left in screen_mode and screen_option, so it has to
// run after it. launch_block_reset wipes those results and therefore belongs before all of them.
LaunchBlock launch_block;
NetLaunchDefaults net_launch_defaults{-1, -1, -1, -1};

#ifndef QVD_BUILD_USER
#define QVD_BUILD_USER "qvd"
#endif

// Clearing the bytes also drops the config_file and name_arg pointers and sets net_check_off to 0,
// which leaves network checking on. Fields where 0 is a real value get -1 to mean "not given".
// Screen mode 8 is the one "-wsvga" selects, and auto_screen_mode replaces the mode only while it
// is still 8.
void launch_block_reset() {
    std::memset(&launch_block, 0, sizeof launch_block);
    launch_block.cabinet_id = -1;
    launch_block.screen_mode = 8;
    launch_block.screen_option = -1;
    launch_block.vblank_wait = 1;
    launch_block.closing_override = -1;
    net_launch_defaults = {-1, -1, -1, -1};
}

namespace {

constexpr int kMaxVblankWait = 60;

// The C library's integer conversion, but saturating instead of undefined on overflow.
int to_int(const char* s) {
    // Conversion stops at the first character that is not a digit and gives 0 when there is none,
    // so "-id=7x" yields 7 and a bare "-c" yields 0. A value such as 99999999999 comes out as
    // INT32_MAX.
    long long v = std::strtoll(s, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return int(v);
}

// A match says nothing about what follows the prefix: "-c" also accepts "-credit". Callers must
// therefore test longer names before shorter ones.
bool prefix(const char* a, const char* p) { return std::strncmp(a, p, std::strlen(p)) == 0; }

struct ScreenOpt { const char* name; int mode; };
// Names here are compared whole and before the "-s[n]" form, so "-svga" and "-sxga" never reach
// the numeric branch. The numbers are launch_block.screen_mode values.
const ScreenOpt kScreenOpts[] = {
    {"-qvga", 0}, {"-svga", 2}, {"-wvga", 7}, {"-xga", 3}, {"-sxga", 4}, {"-wsvga", 8},
    {"-wsvga4x3", 30}, {"-wsvga-in-sxga", 31}, {"-wsvga-in-wuxga", 32}, {"-wuxga-asp", 33},
    {"-wsvga-in-hd", 34}, {"-wsvga-in-fwxga_p", 36}, {"-wsvga2wxga", 17}, {"-hd", 15},
    {"-2vga", 18}, {"-2wvga", 19},
};

// The parser does not read this text, so a new option needs an entry here as well as a branch in
// parse_command_line. The "-p[n]" entry is two adjacent literals without a comma between them,
// which makes them one string.
const char* const kUsage[] = {
    "  -help --help      show this message.\n",
    "  -full             full screen mode.\n",
    "  -qvga             screen mode QVGA ( 320 x  240).\n",
    "  -vga              screen mode VGA  ( 640 x  480) <default>.\n",
    "  -svga             screen mode SVGA ( 800 x  600).\n",
    "  -xga              screen mode XGA  (1024 x  768).\n",
    "  -sxga             screen mode SXGA (1280 x 1024).\n",
    "  -wsvga            screen mode WSVGA(1024 x  600).\n",
    "  -wsvga4x3         screen mode WSVGA in XGA(1024 x  600).\n",
    "  -wsvga-in-sxga    screen mode WSVGA in SXGA(1024 x  600).\n",
    "  -wsvga-in-wuxga   screen mode WSVGA in WUXGA(1024 x 600).\n",
    "  -wsvga-in-fwxga_p screen mode WSVGA in FWXGA_P(1024 x 600).\n",
    "  -wuxga-asp        screen mode WSVGA in WUXGA keeping AspectRatio(1024 x 600).\n",
    "  -wsvga2wxga       screen mode WSVGA in WXGA(1024 x  600).\n",
    "  -hd               screen mode HD   (1280 x  720).\n",
    "  -2vga             screen mode VGAx2(1280 x  480 [VGA + VGA]).\n",
    "  -s[n]             screen mode N (N = screen mode index).\n",
    "  -v[n]             vblank wait count (n >= 1) <default n = 1>.\n",
    "  -c[n]             screen capture mode.\n",
    "  -sc               screen correction.\n",
    "  -id=[n]           cabinet id.\n",
    "  -special[=n]      special version.\n",
    "  -smp              input sampling enable.\n",
    "  -E                time extend.\n",
    "  -t|-test          test mode.\n",
    "  -d                debug mode.\n",
    "  -gdb              running on gdb.\n",
    "  -img              launch from image-file.\n",
    "  -clear-backup     clear backup data.\n",
    "  -clear-hdd        clear hdd data.\n",
    "  -kswap            show kswap information.\n",
    "  -wo               set window offset.\n",
    "  -logfile[=fname]  set log-file.\n",
    "  -logmask=n        set log-mask.\n",
    "  -log[n]           set log-level.\n",
    "  -verlog           show version log.\n",
    "  -show-version     show version.\n",
    "  -free|-freeplay   set freeplay.\n",
    "  -credit           set coin-operation.\n",
    "  -Q                set quiet mode for recording\n",
    "  -p[n]             cabinet n (1..200) of several on one machine: address 127.0.0.(10+n),\n"
    "                    storage root ./var/cab<n>/drive, its own serial links.\n",
    "  -nc               network-checking enable.\n",
    "  -nnc              network-checking disable.\n",
    "  -gsid=n           quarlet game server ID.\n",
    "  -nll=n            network log level.\n",
    "  -df               clr debug_flag (bit num).\n",
    "  +df               set debug_flag (bit num).\n",
    "  -svrmd-normal     server mode normal (0) <default>.\n",
    "  -svrmd-emu        server mode emuration (1) .\n",
    "  -svrmd-local      server mode local (2) .\n",
    "  -warning          remove warning file.\n",
    "  -cf=[fname]       set default config file.\n",
};

const char* build_dir() {
#ifdef QVD_BUILD_DIR
    return QVD_BUILD_DIR;
#else
    return ".";
#endif
}

// The date and time are those of compiling this source file, so rebuilding other files alone does
// not change them.
void print_build_info(const char* version_line_label, const char* version) {
    std::fprintf(stderr, "BUILD-INFORMATION\n");
    std::fprintf(stderr, "  DATE    : %s %s\n", __DATE__, __TIME__);
    std::fprintf(stderr, "  %s : %s\n", version_line_label, version);
}

}  // namespace

void print_usage(const char* program) {
    std::fprintf(stderr, "Usage: %s [option...]\n", program ? program : "qvd");
    std::fprintf(stderr, " [option]\n");
    for (const char* line : kUsage) std::fputs(line, stderr);
    std::fprintf(stderr, "\n");
    print_build_info("VERSION", "Release");
    std::fprintf(stderr, "  USER    : %s\n", QVD_BUILD_USER);
    std::fprintf(stderr, "  DIR     : %s\n", build_dir());
}

// parse_command_line has no branch for "-img", so bit 1 is set only here. The bit is ORed in,
// which keeps flags that are already set, but a later launch_block_reset would lose it.
void scan_image_option(int argc, char** argv) {
    for (int i = 0; i < argc; ++i)
        if (argv[i] && std::strncmp(argv[i], "-img", 4) == 0) launch_block.launch_flags |= 1u << 1;
}

// Every argument that begins with "-p" must be a valid cabinet number, otherwise the scan stops
// with false. With several valid ones the last wins, and with none the function returns true
// without touching the cabinet setting. The scan starts at 1 because argv[0] is the program name.
bool scan_cabinet_option(int argc, char** argv, std::string* why) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!a || !prefix(a, "-p")) continue;
        // Plain decimal digits only: "-p1x", "-p1e3" or "-p-1" would otherwise become
        // another cabinet (or the default) without a word.
        const char* d = a + 2;
        size_t n = 0;
        while (d[n] >= '0' && d[n] <= '9') ++n;
        // Three digits at most, with nothing after them; anything else becomes 0, which the range
        // test below refuses. "-p12" gives 12 and "-p007" gives 7, while "-p" and "-p0012" give 0.
        const int k = n > 0 && n <= 3 && d[n] == '\0' ? to_int(d) : 0;
        if (k < 1 || k > kPlatMaxCabinet) {
            if (why) *why = "\"" + std::string(a) + "\": a cabinet is -p1 .. -p" + std::to_string(kPlatMaxCabinet);
            return false;
        }
        plat_cabinet_set(k);
    }
    return true;
}

// Later arguments override earlier ones. Within the chain the order matters: "-cf=", "-credit" and
// "-clear-*" stand before the catch-all "-c", and "-logfile" and "-logmask=" before "-log".
// config_file and name_arg point into argv, so argv must live as long as they are used. The
// numbers of "-df=" and "+df=" wrap to 0..31: 33 means flag 1 and -1 means flag 31.
void parse_command_line(int argc, char** argv) {
    int screen = -1;
    for (int i = 0; i < argc; ++i) {
        const char* a = argv[i];
        if (!a) continue;
        if (std::strcmp(a, "-vga") == 0) { screen = 1; continue; }
        bool matched = false;
        // The break leaves only this inner loop, so matched carries the hit out to the continue
        // that skips the option chain.
        for (const auto& s : kScreenOpts) {
            if (std::strcmp(a, s.name) == 0) { screen = s.mode; matched = true; break; }
        }
        if (matched) continue;
        // "-s" and "-v" count as numeric forms only when a digit follows, which lets "-sc",
        // "-smp", "-special" and "-verlog" fall through to their own branches. The cast is needed
        // because isdigit is undefined for negative char values.
        if (std::strcmp(a, "-full") == 0) launch_block.full_screen = 1;
        else if (prefix(a, "-s") && std::isdigit(static_cast<unsigned char>(a[2]))) screen = to_int(a + 2);
        else if (prefix(a, "-v") && std::isdigit(static_cast<unsigned char>(a[2]))) {
            // Bounded: the frame interval (count x 16667 us) stays far inside 32 bits and
            // a frame still ends within a second, so a signal is seen.
            int v = to_int(a + 2);
            // "-v0" becomes 1 and "-v200" becomes 60.
            launch_block.vblank_wait = v < 1 ? 1 : (v > kMaxVblankWait ? kMaxVblankWait : v);
        } else if (!std::strcmp(a, "-free") || !std::strcmp(a, "-freeplay")) debug_flag_set(21);
        else if (!std::strcmp(a, "-credit")) debug_flag_clear(21);
        else if (!std::strcmp(a, "-Q")) launch_block.quiet_level = 1;
        else if (prefix(a, "-Q=")) launch_block.quiet_level = to_int(a + 3);
        else if (!std::strcmp(a, "-clear-backup")) launch_block.launch_flags |= 1u << 2;
        else if (!std::strcmp(a, "-clear-hdd")) launch_block.launch_flags |= 1u << 3;
        else if (prefix(a, "-cf=")) launch_block.config_file = a + 4;
        else if (prefix(a, "-c")) {
            // Whatever else starts with "-c" ends up here and turns capture on: "-c2" selects mode
            // 2, a bare "-c" mode 0.
            launch_block.capture_on = 1;
            launch_block.capture_mode = to_int(a + 2);
            debug_flag_clear(45);
        } else if (!std::strcmp(a, "-sc")) debug_flag_set(10);
        else if (prefix(a, "-id=")) launch_block.cabinet_id = to_int(a + 4);
        else if (prefix(a, "-name=")) launch_block.name_arg = a + 6;
        else if (prefix(a, "-special")) {
            // "-special=3" gives 3; without the equals sign the version is 1, whatever follows.
            launch_block.special_version = prefix(a, "-special=") ? to_int(a + 9) : 1;
        } else if (!std::strcmp(a, "-smp")) debug_flag_set(22);
        else if (!std::strcmp(a, "-t") || !std::strcmp(a, "-test")) launch_block.test_mode = 1;
        else if (!std::strcmp(a, "-d")) {
        } else if (!std::strcmp(a, "-gdb")) launch_block.launch_flags |= 1u << 0;
        else if (!std::strcmp(a, "-kswap")) debug_flag_set(26);
        else if (!std::strcmp(a, "-autoinput")) debug_flag_set(32);
        else if (prefix(a, "-wo")) launch_block.window_x = launch_block.window_y = 40.0f;
        else if (prefix(a, "-logfile")) {
            // "-logfile" is 8 characters long and "-logfile=" is 9. Length 8 passes no name, more
            // than 9 passes the text from the tenth character on, and exactly 9 changes nothing.
            size_t n = std::strlen(a);
            if (n == 8) log_set_file_name(nullptr, false);
            else if (n > 9) log_set_file_name(a + 9, false);
        } else if (prefix(a, "-logmask=")) log_set_mask(uint32_t(to_int(a + 9)));
        else if (prefix(a, "-log")) log_set_level(to_int(a + 4));
        else if (prefix(a, "-verlog")) {
            // Printing does not end the run; parsing goes on with the next argument.
            std::fprintf(stderr, "LAUNCH-INFORMATION\n  ");
            for (int k = 0; k < argc; ++k) std::fprintf(stderr, "%s ", argv[k] ? argv[k] : "");
            std::fprintf(stderr, "\n");
            print_build_info("VERSION", "qvd");
            std::fprintf(stderr, "  BUILD   : %s\n", "Release");
            std::fprintf(stderr, "  USER    : %s\n", QVD_BUILD_USER);
            std::fprintf(stderr, "  DIR     : %s\n", build_dir());
        } else if (!std::strcmp(a, "-show-verinfo")) launch_block.launch_flags |= 1u << 5;
        else if (!std::strcmp(a, "-nc")) launch_block.net_check_off = 0;
        else if (!std::strcmp(a, "-nnc")) launch_block.net_check_off = 1;
        else if (prefix(a, "-p")) net_launch_defaults.net_param = to_int(a + 2);
        else if (!std::strcmp(a, "-rec") || !std::strcmp(a, "-rep")) {
        } else if (!std::strcmp(a, "-svrmd-normal")) net_launch_defaults.server_mode = 0;
        else if (prefix(a, "-svrmd-emu")) net_launch_defaults.server_mode = 1;
        else if (prefix(a, "-svrmd-local")) net_launch_defaults.server_mode = 2;
        else if (prefix(a, "-gsid=")) net_launch_defaults.game_server_id = to_int(a + 6);
        else if (prefix(a, "-nll=")) net_launch_defaults.net_log_level = to_int(a + 5);
        else if (prefix(a, "-df=")) debug_flag_clear(int(unsigned(to_int(a + 4)) % 32u));
        else if (prefix(a, "+df=")) debug_flag_set(int(unsigned(to_int(a + 4)) % 32u));
        else if (!std::strcmp(a, "-help") || !std::strcmp(a, "--help")) {
            // The process ends in the middle of the pass, so arguments after "-help" are not
            // looked at.
            print_usage(argv[0]);
            std::exit(1);
        }
    }
    // screen_option stays -1 when no screen option was given, and screen_mode then keeps its
    // earlier value. This is how auto_screen_mode tells an explicit "-s8" from the default 8.
    launch_block.screen_option = screen;
    if (screen >= 0) launch_block.screen_mode = screen;
}

void auto_screen_mode(int monitor_setting) {
    if (monitor_setting > 7) monitor_setting = 7;
    if (monitor_setting < 0) monitor_setting = 0;
    // An explicit choice, a windowed run or a mode already changed from 8 is left alone.
    if (!launch_block.full_screen || launch_block.screen_option != -1 || launch_block.screen_mode != 8) return;
    // Indexed by the monitor setting. Setting 4 gives type 15 and ends as mode 17; setting 3 gives
    // type 3 and ends as mode 30; setting 2 gives type 8, which keeps the current mode.
    static const int kMonitor[8] = {-1, 1, 8, 3, 15, 4, 10, 16};
    int type = kMonitor[monitor_setting];
    if (type == 8) return;
    // Of the types in the table only 15 and 16 reach the first group, whose result is the mode of
    // "-wsvga2wxga". The others, including -1 for setting 0, take mode 30, that of "-wsvga4x3".
    switch (type) {
    case 7: case 9: case 11: case 12: case 13: case 15: case 16:
        launch_block.screen_mode = 17;
        break;
    default:
        launch_block.screen_mode = 30;
        break;
    }
}
