// Platform start-up, post-frame step and shutdown over kulib.
#include "core/platstart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/log.h"
#include "base/util.h"
#include "core/core_imports.h"
#include "core/frametiming.h"
#include "core/globals.h"
#include "core/launch.h"
#include "core/core_imports.h"
#include "core/modes.h"
#include "core/syssvc.h"
#include "input/input.h"
#include "kulib/credit.h"
#include "kulib/kulib.h"
#include "kulib/procs.h"
#include "kulib/sysdata.h"
#include "platform/paths.h"

// Brings up the board's services through kulib, advances them a little each frame and closes them
// at the end. plat_state records which services came up and where each step machine stands;
// plat_sysdata holds the working copies of the board's stored records. net_startup must come first
// because it clears plat_state and sets the flag platform_startup insists on, and
// platform_startup_finish then relies on what platform_startup found. The two board_post_frame
// functions poll pending requests instead of waiting for them. platform_shutdown saves the credits
// before it closes anything.
PlatState plat_state{};
PlatSysData plat_sysdata{};

namespace {

// Four bytes of this are compared with the board's history record. Changing them makes a board
// count as having last run another game, and the next start then clears its hard-disk data.
const char kGameId[] = "KTRX";
bool g_fail_net_stack = false;
void (*g_trace)(const char*) = nullptr;
std::vector<int>* g_dip_list = nullptr;   // kept for later use; nothing reads it yet
// It has static lifetime because the request that fills it is still running after the call that
// started it returns.
KuStorageInfo g_scan_info;                 // written by kulib when the presence answer arrives

void trace(const char* step) {
    if (g_trace) g_trace(step);
}

// Fifteen seconds of frames; QVD_TEST_SCAN_FRAMES (1..3600) from the environment
// shortens it for the end-to-end tests only.
int scan_period_frames() {
    // Read once, on the first call; later changes to the environment have no effect. Text that is
    // no number or is out of range becomes 0, which selects the normal period.
    static const long test_frames = [] {
        const char* s = std::getenv("QVD_TEST_SCAN_FRAMES");
        long n = s ? std::strtol(s, nullptr, 10) : 0;
        return n >= 1 && n <= 3600 ? n : 0;
    }();
    if (test_frames) return int(test_frames);
    // The rate is cut to a whole number: 59.94 gives 59 x 15 = 885 frames, and a rate that is not
    // positive gives 60 x 15 = 900.
    int fps = nominal_fps > 0.f ? int(nominal_fps) : 60;
    return fps * 15;
}

bool parse_ipv4(const char* s, uint8_t out[4]) {
    unsigned b[4];
    char tail;
    // The extra %c detects trailing text: a clean address converts exactly 4 items, while one with
    // a letter after it converts 5 and is refused.
    if (!s || std::sscanf(s, "%u.%u.%u.%u%c", &b[0], &b[1], &b[2], &b[3], &tail) != 4) return false;
    // Bytes are stored as they are checked, so out may be partly written when a later one exceeds
    // 255. reference_router overwrites all four in that case.
    for (int i = 0; i < 4; ++i) {
        if (b[i] > 255) return false;
        out[i] = uint8_t(b[i]);
    }
    return true;
}

// The board's reference router: QVD_BOARD_ROUTER, default 127.0.0.1.
void reference_router(uint8_t out[4]) {
    if (!parse_ipv4(std::getenv("QVD_BOARD_ROUTER"), out)) {
        out[0] = 127;
        out[1] = out[2] = 0;
        out[3] = 1;
    }
}

// The longest text is 15 characters, so 16 bytes hold it with its terminator.
void ip_text(char out[16], const uint8_t b[4]) { std::snprintf(out, 16, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]); }

bool is_dir(const std::string& host) {
    struct stat st {};
    return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string marker_host(const std::string& name) { return syssvc_host_path(globals::data_root() + "/" + name); }

// A good read is kept as it is. Any other answer replaces the whole record with its default,
// whatever the read left in it. write_back also stores that default, so that the next start finds
// a readable record. Negative answers are logged; positive ones only when log_positive is set.
template <class R>
void read_or_reset(int kind, R* rec, void (*dflt)(R*), const char* text, bool write_back, bool log_positive) {
    int h = ku_sysdata_handle(kind);
    int r = ku_sysdata_read(h, rec);
    if (r == KU_OK) return;
    dflt(rec);
    if (write_back) ku_sysdata_write(h, rec);
    if (r < 0 || log_positive) log_print(11, text, r);
}

// All records get their defaults first, so the rest of the start-up has usable values even when
// the EEPROM or the SRAM does not come up.
void system_data_setup() {
    PlatState& s = plat_state;
    PlatSysData& d = plat_sysdata;
    ku_sysdata_default_static(&d.st);
    ku_sysdata_default_credit(&d.credit);
    ku_sysdata_default_network0(&d.net0);
    ku_sysdata_default_network1(&d.net1);
    ku_sysdata_default_history(&d.history);
    ku_sysdata_default_backup(&d.backup);
    int r = kuEepromInit();
    if (r != KU_OK) log_print(11, "kuEepromInit() failed.\n");
    s.eeprom_ok = r == KU_OK;
    r = kuSramInit();
    if (r != KU_OK) log_print(11, "kuSramInit() failed.\n");
    s.sram_ok = r == KU_OK;
    if (ku_sysdata_ready() == KU_OK) {
        // A static record that cannot be read is replaced in memory only; the other records are
        // also written back.
        if (s.eeprom_ok) {
            // A never-written record (positive answer) takes its default quietly.
            read_or_reset(KU_SYSDATA_STATIC, &d.st, ku_sysdata_default_static,
                          "KU_SYSDATAwH_STATIC       is broken. (err = %d)\n", false, false);
            read_or_reset(KU_SYSDATA_CREDIT, &d.credit, ku_sysdata_default_credit,
                          "KU_SYSDATAwH_CREDIT       is broken. (err = %d)\n", true, false);
            read_or_reset(KU_SYSDATA_NETWORK0, &d.net0, ku_sysdata_default_network0,
                          "KU_SYSDATAwH_NETWORK eth0 is broken. (err = %d)\n", true, false);
            read_or_reset(KU_SYSDATA_NETWORK1, &d.net1, ku_sysdata_default_network1,
                          "KU_SYSDATAwH_NETWORK eth1 is broken. (err = %d)\n", true, false);
            read_or_reset(KU_SYSDATA_HISTORY, &d.history, ku_sysdata_default_history,
                          "KU_SYSDATAwH_HISTORY is broken. (err = %d)\n", true, false);
        }
        if (s.sram_ok)
            read_or_reset(KU_SYSDATA_BACKUP, &d.backup, ku_sysdata_default_backup,
                          "KU_SYSDATAwH_BACKUP is broken. (err = %d)\n", true, false);
    }
    s.game_id_matched = game_id_matches();
    // game_id_matches also answers false when the EEPROM failed, hence the separate eeprom_ok
    // test: an unreadable board must not lose its disk data. The log file is closed before the
    // data is removed. The new game id is written later, in platform_startup_finish.
    if (s.eeprom_ok && !s.game_id_matched) {
        log_print(12, "storage: the board last ran another game; clearing the hard-disk data\n");
        log_close_file();
        clear_hdd_remove(3);
        storage_reset_tmp();
    }
}

void coin_credit_setup() {
    PlatSysData& d = plat_sysdata;
    static const uint8_t kPairs[5][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 5}, {4, 1}};
    uint8_t values[4];
    // Looks up keys 1 to 4 in the pairs, which gives the values 2, 3, 5 and 1. Bytes 4 to 8 of the
    // setting thus become 1, 2, 3, 5, 1.
    for (int k = 1; k <= 4; ++k) {
        values[k - 1] = 0;
        for (const auto& p : kPairs)
            if (p[0] == k) values[k - 1] = p[1];
    }
    bool reset = false;
    // A nonzero answer means the saved credit state is not valid; the setting then restarts from
    // its default and counts as changed.
    if (ku_credit_state_valid(&d.backup.credit) != 0) {
        ku_sysdata_default_credit(&d.credit);
        reset = true;
    }
    uint8_t* b = d.credit.bytes;
    const uint8_t want[5] = {1, values[0], values[1], values[2], values[3]};
    // This must be worked out before the bytes are overwritten below, as it decides whether the
    // record is written at all. Byte 2 is the free-play switch, so each start turns free play off
    // again.
    bool changed = reset || std::memcmp(b + 4, want, 5) != 0 || b[0] != 1 || b[1] != 1 || b[2] != 0 || b[3] != 1;
    b[0] = 1;
    b[1] = 1;
    b[2] = 0;
    b[3] = 1;
    std::memcpy(b + 4, want, 5);
    int r = kuCreditInit(&d.backup.credit, d.backup.bookkeeping, d.backup.counters, 24, 9, 1);
    if (r < 0) log_print(11, "kuCreditInit() failed. (err = %d)\n", r);
    if (changed) {
        ku_sysdata_write(ku_sysdata_handle(KU_SYSDATA_CREDIT), &d.credit);
        // kulib read the stored setting at its start; hand it the new one.
        ku_credit_apply_setting(d.credit.bytes);
    }
}

// Each failed call ends the setup and leaves the remaining fields as net_startup cleared them.
// Reaching the end puts master_step at 0, the state in which the master step accepts a log
// request.
void master_client_setup() {
    PlatState& s = plat_state;
    if (kuMasterInit() != KU_OK) return;
    int v = 0;
    if (kuMasterGetFirstApplicationStart(&v) != KU_OK) return;
    s.first_start = v != 0;
    if (kuMasterGetProcessCount(s.first_start ? 1 : 0, &s.process_count, 2) != KU_OK) return;
    if (kuMasterIsDevelop(&v) != KU_OK) return;
    s.develop = v == 1;
    if (kuMasterSetBackupEventLogParam(1, 1, 300, 60) != KU_OK) return;
    s.master_step = 0;
}

void dip_setup() {
    if (kuDipswInit() != KU_OK) return;
    // Allocated only when absent, so a repeated start does not leak the list; platform_shutdown
    // frees it.
    if (!g_dip_list) g_dip_list = new std::vector<int>();
    dip_read();
    ku_dipsw_poll_value(10);
}

}  // namespace

// Takes effect at the next net_startup, which then returns false after it has already cleared
// plat_state.
void platstart_test_fail_net_stack(bool fail) { g_fail_net_stack = fail; }
void platstart_test_set_trace(void (*t)(const char*)) { g_trace = t; }
void platstart_trace(const char* step) { trace(step); }

// Clearing plat_state forgets which services are open, so this must not be called again before
// platform_shutdown. The master setup comes here because platform_startup needs its process count
// and its develop flag.
bool net_startup() {
    plat_state = PlatState{};
    // The network stack of this platform needs no start-up; the hook stands in for a failure.
    if (g_fail_net_stack) return false;
    plat_state.net_ready = true;
    master_client_setup();
    dip_setup();
    return true;
}

// Returns false only when net_startup has not succeeded. Other failures are recorded in the state
// flags, and the run goes on without that service. The system data must be read before the error
// log, credit and network steps, which use its records.
bool platform_startup() {
    PlatState& s = plat_state;
    if (!s.net_ready) return false;
    int r = kuStorageInit();
    if (r < 0) log_print(11, "kuStorageInit failed.\n");
    s.storage_ok = r == KU_OK;
    s.mounted_drive = 0;
    r = kuLogInit();
    if (r < 0) log_print(11, "kuLogInit() failed.\n");
    s.log_ok = r == KU_OK;
    system_data_setup();
    if (s.sram_ok) {
        r = kuLibSetupErrorLogInfo(&plat_sysdata.st, s.process_count, kGameId);
        if (r < 0) log_print(11, "kuLibSetupErrorLogInfo failed.\n");
        s.errlog_on = r == KU_OK;
    }
    coin_credit_setup();
    if (kuNetworkInit() == KU_OK) {
        // Bit 0 of the eth0 flags makes the network machine begin with DHCP (state 0); otherwise
        // it asks for the address directly (state 3).
        s.net_state = (plat_sysdata.net0.flags & 1) ? 0 : 3;
        s.net_pending = false;
        s.net_retries = 0;
    }
    extend_storage_check();
    return true;
}

void platform_startup_finish() {
    PlatState& s = plat_state;
    extend_storage_check();
    int r = kuHmInit();
    if (r < 0) log_print(11, "kuHmInit() failed.\n");
    s.hm_ok = r == KU_OK;
    if (s.hm_ok) {
        kuHmSetEnable();
        int flag = 0;
        // A caution flag already set at start-up becomes error 13, unless an earlier error holds
        // the code.
        if (kuHmGetCautionFlag(&flag) == KU_OK && flag) {
            if (launch_block.error_code == 0) launch_block.error_code = 13;
            kuHmResetCautionFlag();
        }
    }
    kuRtcInit();
    // The board now runs this game: stamped once the start-up's checks for another
    // game's data are done, so that the clear belongs to the first start only.
    if (s.eeprom_ok && !s.game_id_matched && !game_id_stamp())
        log_print(11, "storage: the board's game record could not be stamped\n");
    storage_reset_tmp();
}

void dip_read() {
    uint8_t a = 0, b = 0;
    ku_dipsw_read_a(&a);
    ku_dipsw_read_b(&b);
    // Switches of a fill bits 0 and 1, those of b bits 2 to 9. With a = 1 and b = 0x32 the flags
    // are 0xC9 and the monitor setting is 3. Both start at 0, so a read that stores nothing counts
    // as all switches off.
    plat_state.dip_flags = uint32_t(a & 3) | (uint32_t(b) << 2);
    plat_state.monitor_setting = (b >> 4) & 7;
}

void credit_save() {
    PlatState& s = plat_state;
    PlatSysData& d = plat_sysdata;
    bool changed = false;
    if (ku_credit_changed()) {
        ku_credit_refresh(&d.backup.credit);
        changed = true;
    }
    if (ku_coin_counter_changed()) {
        kuCreditGetCoinCounter(d.backup.counters);
        changed = true;
    }
    // The pending flag outlives this call: after a failed write a later call tries again even if
    // nothing has changed since.
    if (changed) s.credit_save_pending = true;
    if (s.credit_save_pending && ku_sysdata_write(ku_sysdata_handle(KU_SYSDATA_BACKUP), &d.backup) == KU_OK)
        s.credit_save_pending = false;
}

// Writes the credit state, the credit configuration and the coin counters as they
// are now into the board's backup system data; false when the write failed (the
// post-frame step then retries it).
bool credit_store_system_data() {
    PlatSysData& d = plat_sysdata;
    ku_credit_refresh(&d.backup.credit);
    kuCreditGetCoinCounter(d.backup.counters);
    // The configuration is refreshed only here; credit_save takes just the credit state and the
    // coin counters.
    kuCreditGetConfig(d.backup.bookkeeping);
    bool ok = ku_sysdata_write(ku_sysdata_handle(KU_SYSDATA_BACKUP), &d.backup) == KU_OK;
    plat_state.credit_save_pending = !ok;
    return ok;
}

// A step machine with at most one request under way. The usual DHCP path is 0 (ask), 1 (read the
// answer), 3 (ask for the address), 4 (read it); state 2 renews and returns to 0. Once the address
// is known, only the update call runs.
void net_status_step() {
    PlatState& s = plat_state;
    if (s.addr_known) {
        ku_network_update();
        return;
    }
    if (s.net_pending) {
        int r = ku_network_result();
        // Answer 1 means the request is still running. On an error net_state is left as it was,
        // which is what makes the same request go out again.
        if (r == 1) return;
        s.net_pending = false;
        if (r != KU_OK) {
            // Remembered; the same request is sent again on a later frame.
            s.net_error = r;
            ++s.net_retries;
            return;
        }
        if (s.net_state == 0) s.net_state = 1;
        else if (s.net_state == 2) s.net_state = 0;
        else if (s.net_state == 3) s.net_state = 4;
        return;
    }
    switch (s.net_state) {
    case 0:
        // A refused request leaves net_pending false and the state unchanged, so the next call
        // repeats it.
        s.net_pending = ku_network_ask_dhcp(1) == KU_OK;
        break;
    case 1: {
        int st = 0;
        ku_network_read_dhcp(&st);
        // Status 3 goes on to ask for the address, 0 leads to a renewal, and any other value asks
        // DHCP again.
        s.net_state = st == 3 ? 3 : (st == 0 ? 2 : 0);
        break;
    }
    case 2:
        s.net_pending = ku_network_renew(1) == KU_OK;
        break;
    case 3:
        s.net_pending = ku_network_ask_address(1) == KU_OK;
        break;
    case 4: {
        uint8_t addr[4], mask[4], bcast[4], router[4];
        int r = ku_network_read_address(addr, mask);
        if (r != KU_OK) {
            s.net_error = r;
            ++s.net_retries;
            s.net_state = 3;
            break;
        }
        // Sets all host bits: an address byte 20 with mask byte 240 gives 20 | 15 = 31. The cast
        // drops the upper bits that ~ sets after promotion to int.
        for (int i = 0; i < 4; ++i) bcast[i] = uint8_t(addr[i] | ~mask[i]);
        ip_text(s.ip_text, addr);
        ip_text(s.bcast_text, bcast);
        ip_text(s.mask_text, mask);
        s.addr_known = true;
        reference_router(router);
        s.same_subnet = true;
        // Compared once only, since addr_known keeps later calls out of this state. A single
        // differing network byte makes net_link_ok false.
        for (int i = 0; i < 4; ++i)
            if ((router[i] & mask[i]) != (addr[i] & mask[i])) s.same_subnet = false;
        break;
    }
    default:
        s.net_state = 0;
        break;
    }
}

bool net_link_ok() { return plat_state.addr_known && plat_state.same_subnet; }

// Looks for a storage labelled SHDBG, mounts it as drive m and then checks now and then that it is
// still there. Even states start a request, odd states wait for its answer. Without working
// storage or with DIP flag bit 3 off, the machine stands still and resumes in the same state
// later.
void storage_scan_step() {
    PlatState& s = plat_state;
    if (!s.storage_ok || !(s.dip_flags & (1u << 3))) return;
    if (s.scan_pending) {
        int r = ku_storage_process();
        if (r == 1) return;
        s.scan_pending = false;
        switch (s.scan_state) {
        case 1:   // storage count
            s.scan_index = 0;
            s.scan_state = r == KU_OK ? 2 : 0;
            break;
        case 3:   // volume label of scan_index
            // Another label or a failed read moves on to the next storage.
            if (r == KU_OK && std::strcmp(s.scan_label, "SHDBG") == 0) {
                s.scan_state = 4;
            } else {
                ++s.scan_index;
                s.scan_state = 2;
            }
            break;
        case 5:   // mount answer
            if (r == KU_OK) {
                s.mounted_drive = 'm';
                s.scan_state = 6;
            } else {
                s.scan_state = 0;
            }
            break;
        case 7:   // presence of the mounted drive
            // Only a successful answer that says "not present" drops the drive. A failed question
            // keeps it mounted and is asked again after another period.
            if (r == KU_OK && !g_scan_info.present) {
                s.mounted_drive = 0;
                s.scan_state = 0;
            } else {
                s.scan_state = 6;
            }
            break;
        default:
            s.scan_state = 0;
            break;
        }
        return;
    }
    switch (s.scan_state) {
    case 0:
        // scan_counter counts calls and is shared with state 6. It is cleared before the request,
        // so a refused count waits a full period again.
        if (++s.scan_counter < scan_period_frames()) return;
        s.scan_counter = 0;
        s.scan_count = 0;
        if (kuStorageGetStorageCount(&s.scan_count) == KU_OK) {
            s.scan_pending = true;
            s.scan_state = 1;
        }
        break;
    case 2:
        // At most 16 storages are examined; when none matches, the machine waits in state 0 for
        // the next period.
        if (s.scan_index >= s.scan_count || s.scan_index >= 16) {
            s.scan_state = 0;
            break;
        }
        // Cleared so that the label of the previous storage cannot be taken for this one.
        s.scan_label[0] = '\0';
        if (kuStorageGetVolume(s.scan_index, s.scan_label, sizeof s.scan_label) == KU_OK) {
            s.scan_pending = true;
            s.scan_state = 3;
        }
        break;
    case 4:
        if (kuStorageRequestMount(s.scan_index, 'm') == KU_OK) {
            s.scan_pending = true;
            s.scan_state = 5;
        }
        break;
    case 6:
        if (++s.scan_counter < scan_period_frames()) return;
        s.scan_counter = 0;
        g_scan_info = KuStorageInfo{};
        if (kuStorageGetStorageInfo(s.scan_index, &g_scan_info) == KU_OK) {
            s.scan_pending = true;
            s.scan_state = 7;
        }
        break;
    case 7:
        break;
    default:
        s.scan_state = 0;
        break;
    }
}

// log_request tells how far a request is: 0 none, 1 asked for, 2 under way, 3 done, 4 failed.
// Result 1 means the master is still busy and nothing moves on. An error parks master_step at 3,
// where no further log request is taken up, and marks the one under way as failed.
void master_step() {
    PlatState& s = plat_state;
    kuMasterUpdate();
    int r = kuMasterGetResult();
    if (r == 1) return;
    if (r != KU_OK) {
        s.master_step = 3;
        if (s.log_request == 2) s.log_request = 4;
        return;
    }
    switch (s.master_step) {
    case 0:
        if (s.log_request == 1) {
            s.master_step = 1;
            s.log_request = 2;
        }
        break;
    case 1:
        // The outcome is only remembered here; state 2 reports it once the master is no longer
        // busy.
        s.log_send_failed = kuMasterOutputLog() != KU_OK;
        s.master_step = 2;
        break;
    case 2:
        s.master_step = 0;
        if (s.log_request == 2) s.log_request = s.log_send_failed ? 4 : 3;
        break;
    default:
        break;
    }
}

void master_log_request() {
    // A request that is waiting or under way is left alone; a finished result nobody has fetched
    // is replaced by the new request.
    if (plat_state.log_request == 0 || plat_state.log_request >= 3) plat_state.log_request = 1;
}

// True means finished, whether it succeeded or failed. Fetching the result sets the request back
// to 0, so the answer is given once.
bool master_log_done(std::string* folder) {
    int q = plat_state.log_request;
    if (q != 3 && q != 4) return false;
    if (folder) *folder = q == 3 ? ku_master_log_folder() : "";
    plat_state.log_request = 0;
    return true;
}

// On a develop board nothing is checked or deleted, and the image counts as absent. Otherwise both
// the image and its completion marker must exist, so a half-finished copy is not accepted.
void extend_storage_check() {
    PlatState& s = plat_state;
    s.extend_image_present = false;
    if (s.develop) return;
    std::string a = marker_host(globals::extend_image_name());
    std::string b = marker_host(globals::extend_image_complete());
    if (is_dir(plat_map_path("W:/"))) {
        s.extend_image_present = fs_exists(a) && fs_exists(b);
    } else {
        // Without the W: directory both files are removed; left in place, they would satisfy the
        // check as soon as the directory is back.
        fs_delete_file(a);
        fs_delete_file(b);
    }
}

bool extend_image_present() { return plat_state.extend_image_present; }

void board_post_frame_inputs() {
    trace("input");
    input_post_step();
    trace("dip");
    dip_read();
    // Mode 13 is SM_TEST_MENU. While the test mode runs nothing is saved from here, and a pending
    // retry waits too.
    if (launch_block.test_mode == 0 && sysmode_state().mode != 13) {
        trace("credit");
        credit_save();
    }
    trace("net_status");
    net_status_step();
}

void board_post_frame_checks() {
    if (plat_state.hm_ok) {
        trace("hm");
        // Answer 4 becomes error 14, but an error code that is already set is kept.
        if (kuHmUpdate(0) == 4) {
            if (launch_block.error_code == 0) launch_block.error_code = 14;
            kuHmResetCautionFlag();
        }
    }
    trace("storage_scan");
    storage_scan_step();
    trace("master");
    master_step();
}

void platform_shutdown() {
    PlatState& s = plat_state;
    // This must stay first: it still needs the credit and backup-memory services that are closed
    // below.
    credit_save();
    ku_network_exit();
    ku_credit_exit();
    kuRtcFinalize();
    kuSramExit();
    kuEepromExit();
    if (s.log_ok) ku_log_exit();
    if (s.hm_ok) kuHmExit();
    if (s.storage_ok) ku_storage_exit();
    kuDipswExit();
    delete g_dip_list;
    g_dip_list = nullptr;
    kuMasterExitA(launch_block.test_mode != 0 ? 3 : 1);
    // Makes platform_startup refuse to run until net_startup has succeeded again.
    s.net_ready = false;
}

bool set_display_resolution(int width, int height) {
    static const int kModes[][2] = {{640, 480},   {1024, 600},  {1024, 768}, {1280, 720},
                                    {1280, 1024}, {1360, 768},  {1920, 1080}, {1280, 768},
                                    {1440, 900},  {1680, 1050}, {1600, 1200}};
    bool listed = false;
    for (const auto& m : kModes)
        if (m[0] == width && m[1] == height) listed = true;
    // A size outside the list is refused without a log line; the two calls below log their
    // failures.
    if (!listed) return false;
    KuDotClockTiming t{};
    if (kuSysDataGetDotClockTiming(width, height, &t) < 0) {
        log_print(11, "kuSysDataGetDotClockTiming() failed.\n");
        return false;
    }
    if (kuPlatformSetDisplayResolution(&t) < 0) {
        log_print(11, "kuPlatformSetDisplayResolution() failed.\n");
        return false;
    }
    return true;
}

bool log_to_event_log(int level, const char* text) {
    if (!plat_state.log_ok || !text) return false;
    // Levels that have no case, such as 5, keep kind 3 and category 0. Levels 0 to 3 share kind 1
    // and differ by category: 3, 3, 2, 1.
    int kind = 3, category = 0;
    switch (level) {
    case 0:
    case 1: kind = 1; category = 3; break;
    case 2: kind = 1; category = 2; break;
    case 3: kind = 1; category = 1; break;
    case 4: kind = 2; category = 0; break;
    case 6:
    case 7: kind = 0; category = 0; break;
    default: break;
    }
    // The sequence number advances even when the call fails, so numbers can be skipped but not
    // reused.
    if (ku_event_log_params(plat_state.event_seq++, category, kind, "qvd") != KU_OK) return false;
    return ku_event_log_write(text) == KU_OK;
}

char platstart_debug_drive_letter() {
    // Gives 0 when no drive is mounted, otherwise the letter in upper case: 'M' for 'm'.
    return plat_state.mounted_drive ? char(std::toupper(static_cast<unsigned char>(plat_state.mounted_drive))) : 0;
}

bool platstart_dip_switch2() { return (plat_state.dip_flags & (1u << 3)) != 0; }

bool error_log_set(int value) {
    if (!plat_state.errlog_on) return false;
    if (kuLibSetErrorLog(value) != KU_OK) return false;
    ++plat_state.errlog_count;
    return true;
}

bool game_id_matches() {
    const PlatSysData& d = plat_sysdata;
    // The board number must match as well, so a history record carried over from another board
    // does not count.
    return plat_state.eeprom_ok && std::memcmp(d.history.game_id, kGameId, 4) == 0 && d.history.board == d.st.board;
}

bool game_id_stamp() {
    // Also false when the record already matches, so a caller has to check that first to tell it
    // from a failure. A failed write still leaves the copy in memory changed: game_id_matches then
    // answers true for this run, while the stored record stays old.
    if (!plat_state.eeprom_ok || game_id_matches()) return false;
    PlatSysData& d = plat_sysdata;
    std::memcpy(d.history.game_id, kGameId, 4);
    d.history.board = d.st.board;
    return ku_sysdata_write(ku_sysdata_handle(KU_SYSDATA_HISTORY), &d.history) == KU_OK;
}

void coin_credit_set_free_play(bool on) {
    uint8_t* b = plat_sysdata.credit.bytes;
    // Changes the copy in memory and the running service, not the stored record. As
    // coin_credit_setup resets this byte, the call has to come after it in each run.
    b[2] = on ? 1 : 0;
    ku_credit_apply_setting(b);
    if (on) log_print(12, "credit: free play\n");
}
