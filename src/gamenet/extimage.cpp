// Extend-image install and link monitor. Times of the install are frames at 60 Hz.
#include "gamenet/extimage.h"

#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "card/opsetting.h"
#include "base/task.h"
#include "core/platstart.h"
#include "core/modes.h"
#include "render/screen.h"
#include "ui2d/txt.h"
#include "core/syssvc.h"
#include "gamenet/gamenet_imports.h"
#include "venue/venue_service.h"
#include "platform/board.h"
#include "platform/paths.h"

namespace {

constexpr int kFps = 60;
constexpr uint64_t kSmallPart = 0xA00000;   // 10 MiB: transferred in one piece

// The board's install flag byte: 0 enables the install.
bool install_enabled() { return board_settings().install_flag == 0; }
int startup_mode() {
    uint8_t w[4];
    op_setting_get_startup(w);
    return w[0];
}
// The top-level system screen 14 is the start-up check, which runs as its own task here.
bool on_startup_check_screen() { return task_is_alive(STARTCHECK_TASK_ID); }
// No download option is kept by the application: transfers go without option bit 8.
bool download_option() { return false; }
// The cast keeps the low 32 bits, so the value wraps after about 49.7 days; compare times only by
// unsigned subtraction.
uint32_t now_ms() { return uint32_t(gamenet_imports().clock_usec() / 1000u); }

// Kept outside Install so that the reset in setup does not lose a configured path. Setup copies
// these, so a change takes effect at the next setup.
std::string g_part_path[2] = {"E:/extend/image0.bin", "E:/extend/image1.bin"};

// State of the one install, replaced whole by setup and release. States run 0 idle, 1 wait for the
// connection, 2 to 4 query each part's size, 5 set weights, 7 to 9 transfer each part, 10 finish.
// 6 waits before a new size query, 13 counts down to the reboot, and 11 and 12 are final.
struct Install {
    bool live = false;
    int state = 0;
    std::string part_name[2];
    int part = 0;
    int countdown = 0;
    bool enabled = false;
    bool start_requested = false;
    bool forced = false;
    // Per part, the low 32 bits then the high 32 bits: 0x120000000 bytes is stored as {0x20000000,
    // 1}.
    uint32_t size[2][2] = {};
    float weight[2] = {};
    int error = 0;
    float progress = 0.0f;
    bool has_name = false;
    std::string name;
};
Install g_ins;

// Progress of the link monitor: found ends the one-time interface lookup, and entry_valid tells
// whether the latest poll read a status.
struct Monitor {
    bool live = false;
    bool found = false;
    bool timer_running = false;
    uint32_t timer_start = 0;
    bool have_table = false;
    int table_count = 0;
    bool entry_valid = false;
    int index = 0;
    int oper_status = 0;
};
Monitor g_mon;

bool name_char_ok(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-' || c == ':';
}

uint64_t part_size(int i) { return uint64_t(g_ins.size[i][0]) | (uint64_t(g_ins.size[i][1]) << 32); }

}  // namespace

void extimage_reset_part_paths() {
    g_part_path[0] = "E:/extend/image0.bin";
    g_part_path[1] = "E:/extend/image1.bin";
}

// Builds the option bits for one transfer. An unforced part 1 of exactly 10 MiB gives 1 | 0x20 =
// 0x21, since the size bound is inclusive; one byte more gives 0x20.
uint32_t extimage_transfer_options(uint64_t size, bool forced, int part, bool download_option) {
    uint32_t opt = 0;
    if (size <= kSmallPart) opt |= 1;   // below 4 GiB as well, by the bound
    if (forced) opt |= 4;
    if (part == 1) opt |= 0x20;
    if (download_option) opt |= 8;
    return opt;
}

// Call before setup. A null becomes an empty path, which fails the confinement check there and
// turns the install off.
void extimage_set_part_paths(const char* part0, const char* part1) {
    g_part_path[0] = part0 ? part0 : "";
    g_part_path[1] = part1 ? part1 : "";
}

bool extimage_name_acceptable(const char* name) {
    if (!name) return false;
    size_t n = std::strlen(name);
    if (n == 0 || n > 63 || name[0] == '.') return false;
    for (size_t i = 0; i < n; ++i)
        if (!name_char_ok(name[i])) return false;
    // Two dots are refused anywhere in the name, so "a..b" fails although each character is
    // allowed.
    if (std::strstr(name, "..")) return false;
    // "X:" at the start reads as a drive.
    if (n >= 2 && name[1] == ':' && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z')))
        return false;
    return true;
}

// Accepts only an absolute drive path of at least four characters, such as "E:/x", that maps to a
// place inside the storage root.
bool extimage_path_confined(const char* p) {
    if (!p || std::strlen(p) < 4) return false;
    const char c = p[0];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) || p[1] != ':' || (p[2] != '/' && p[2] != '\\')) return false;
    // Refuses a component that begins with two dots, whichever slash precedes it; "a..b" passes
    // here because its dots follow a letter.
    for (const char* s = p + 3; *s; ++s)
        if (s[0] == '.' && s[1] == '.' && (s == p + 3 || s[-1] == '/' || s[-1] == '\\')) return false;
    return plat_path_inside(plat_storage_root(), plat_map_path(p));
}

// ---------------------------------------------------------------- install

void net_extend_image_setup() {
    g_ins = Install{};
    g_ins.live = true;
    g_ins.enabled = install_enabled();
    for (int i = 0; i < 2; ++i) {
        if (!extimage_path_confined(g_part_path[i].c_str())) {
            log_print(3, "extend image: part path \"%s\" lies outside the storage root; install off\n",
                      g_part_path[i].c_str());
            // One bad path disables both parts. The loop goes on, so a second bad path is logged
            // too.
            g_ins.enabled = false;
        }
        g_ins.part_name[i] = g_part_path[i];
    }
}

void net_extend_image_release() { g_ins = Install{}; }

// Only records the request; the next step acts on it. Once the state has left 0, further names are
// refused until setup runs again.
bool net_start_extend_image_install(const char* name) {
    if (!g_ins.live || !g_ins.enabled || g_ins.state != 0 || !name) return false;
    if (!extimage_name_acceptable(name)) {
        log_print(3, "extend image: name refused\n");
        return false;
    }
    g_ins.name = name;
    g_ins.has_name = true;
    g_ins.start_requested = true;
    return true;
}

// Needs no name, so the install then ends without the reboot countdown and draws nothing. It does
// not override a disabled install, because the step still checks enabled.
void extimage_request_forced() {
    if (!g_ins.live) return;
    g_ins.start_requested = true;
    g_ins.forced = true;
}

int extimage_state() { return g_ins.state; }

// Folds the internal states into a few codes. Progress is written only with code 2 and the error
// only with code 4; either pointer may be null.
int net_get_extend_image_status(int* error_code, float* progress) {
    const int s = g_ins.state;
    if (s >= 1 && s <= 6) return 1;
    if (s >= 7 && s <= 10) {
        if (progress) *progress = g_ins.progress;
        return 2;
    }
    if (s == 11) return 3;
    if (s == 12) {
        if (error_code) *error_code = g_ins.error;
        return 4;
    }
    return 0;
}

// Call once per frame: the countdowns count calls. Each call runs one case, so a state change
// takes effect on the following call.
void net_extend_image_step() {
    Install& r = g_ins;
    if (!r.live || !r.enabled) return;
    switch (r.state) {
    case 0:
        if (!r.start_requested) break;
        if (r.has_name && !r.name.empty()) {
            const int m = startup_mode();
            // The name is handed over before state 1 waits for the client. In other startup modes
            // the install goes on without passing it.
            if (m == 1 || m == 2) lfs_set_extend_image_name(r.name.c_str());
        }
        r.state = 1;
        break;
    case 1:
        if (lfs_client_connected()) r.state = 2;
        break;
    case 2:
        r.part = 0;
        r.state = 3;
        break;
    case 3:
        binary_sync_start(r.part_name[r.part].c_str(), 2, 0);
        r.state = 4;
        break;
    case 4: {
        float f = 0.0f;
        uint64_t size = 0;
        int st = binary_sync_poll(&f, &size);
        if (st == 3) {
            r.size[r.part][0] = uint32_t(size);
            r.size[r.part][1] = uint32_t(size >> 32);
            ++r.part;
            // Part 0 returns to state 3 for part 1's size; after part 1 both sizes are known and
            // the transfers can begin.
            r.state = r.part >= 2 ? 5 : 3;
        } else if (st == 4) {
            r.state = 6;
        }
        break;
    }
    case 5:
        r.weight[0] = 0.99f;
        r.weight[1] = 0.01f;
        r.state = 7;
        break;
    case 6:
        // The countdown starts at 0, so the first failure retries at once. It is then loaded with
        // 900 frames, so each later failure waits 15 s. The retry passes through state 2, which
        // queries both parts again.
        --r.countdown;
        if (r.countdown <= 0) {
            r.countdown = 15 * kFps;
            r.state = 1;
        }
        break;
    case 7:
        r.part = 0;
        r.state = 8;
        break;
    case 8: {
        binary_sync_start(r.part_name[r.part].c_str(), 0,
                          extimage_transfer_options(part_size(r.part), r.forced, r.part, download_option()));
        r.state = 9;
        break;
    }
    case 9: {
        float f = 0.0f;
        uint64_t size = 0;
        int st = binary_sync_poll(&f, &size);
        if (st == 2) {
            float done = 0.0f;
            // Finished parts count in full: part 1 half done gives 0.99 + 0.01 * 0.5 = 0.995.
            // Clamping f keeps a part within its own share.
            for (int i = 0; i < r.part; ++i) done += r.weight[i];
            if (f < 0.0f) f = 0.0f;
            if (f > 1.0f) f = 1.0f;
            r.progress = done + r.weight[r.part] * f;
        } else if (st == 3) {
            ++r.part;
            r.state = r.part >= 2 ? 10 : 8;
        } else if (st == 4) {
            // Unlike a failed size query, a failed transfer is final: no case leaves state 12.
            r.error = 35;
            r.state = 12;
        }
        break;
    }
    case 10:
        r.progress = 1.0f;
        r.state = 11;
        // A named install replaces state 11 with the 300-frame countdown to the reboot.
        if (r.has_name) {
            r.countdown = 5 * kFps;
            r.state = 13;
        }
        break;
    case 13:
        --r.countdown;
        if (r.countdown <= 0) {
            gamenet_imports().reboot();
            // Leaves state 13 so that the reboot is requested once even if the call returns.
            r.state = 11;
        }
        break;
    default:   // 11 complete, 12 failed
        break;
    }
}

void net_extend_image_draw() {
    if (!g_ins.live || !g_ins.has_name || !on_startup_check_screen()) return;
    char line[96];
    // The text after \x02 must not begin with a hex digit, or the compiler would read it as part
    // of the escape.
    std::snprintf(line, sizeof line, "\x02Install Extend Image: %.1f%% (%d)\n", double(g_ins.progress * 100.0f),
                  g_ins.state);
    screen_draw_text(2, 2, line);
    if (g_ins.state == 13) {
        std::snprintf(line, sizeof line, "\x02Reboot: %.1f\n", double(g_ins.countdown) / kFps);
        screen_draw_text(2, 3, line);
    }
}

// ---------------------------------------------------------------- link monitor

void net_link_monitor_setup() {
    g_mon = Monitor{};
    g_mon.live = true;
}

// Call after setup, which clears these fields. Without a table the step never reads a status.
void net_link_monitor_read_table() {
    g_mon.table_count = gamenet_imports().iface_count();
    g_mon.have_table = g_mon.table_count > 0;
}

void net_link_monitor_release() { g_mon = Monitor{}; }

bool link_monitor_active() { return g_mon.live && g_mon.found; }

// Reports false until the interface lookup has run. From then on a missing status counts as down,
// including the time before the first poll.
bool link_monitor_is_down() {
    if (!link_monitor_active()) return false;
    return !g_mon.entry_valid || (g_mon.oper_status != 4 && g_mon.oper_status != 5);
}

void net_link_monitor_step() {
    Monitor& m = g_mon;
    if (!m.live) return;
    const GamenetImports& im = gamenet_imports();
    const uint32_t now = now_ms();
    if (!m.found) {
        if (!lfs_client_running()) return;
        uint8_t local[4];
        if (im.tcp_local_addr_for_port(30000, local)) {
            const int idx = im.iface_index_for_addr(local);
            // An index outside 1 to table_count is ignored and index stays 0. The lookup is not
            // repeated, since found is set either way.
            if (idx != 0 && idx <= m.table_count) m.index = idx;
        }
        m.found = true;
        m.timer_running = true;
        m.timer_start = now;
        return;
    }
    // Polls at most every 500 ms. Unsigned subtraction survives the clock's wrap: from 0xFFFFFF00
    // to 0x00000100 is 512 ms.
    if (!m.timer_running || now - m.timer_start < 500u) return;
    m.timer_start = now;
    // Cleared before the read, so a failed query does not leave the previous status standing as
    // current.
    m.entry_valid = false;
    if (!m.have_table) return;
    int st = 0;
    if (im.iface_oper_status(m.index, &st)) {
        m.entry_valid = true;
        m.oper_status = st;
    }
}
