// Update services over kulib's fetcher, deliverer, catcher and install clients.
// Each request is sent once and marked pending; later frames poll it (1 busy,
// 0 done, other values errors). Start-up and shutdown waits are bounded.
#include "venue/updsvc.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "base/bytes.h"
#include "base/log.h"
#include "base/debugflags.h"
#include "core/globals.h"
#include "core/platstart.h"
#include "core/syssvc.h"
#include "card/opsetting.h"
#include "netservice/ntau.h"
#include "platform/net.h"
#include "ui2d/txt.h"
#include "kulib/kulib.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/signals.h"

// Shared state of the services below. Requests are given pointers into it and are answered on
// later frames, so these buffers must stay in place while a request is pending.
UpdateServices update_services{};

namespace {

const char kGameId[] = "KTRX";
constexpr int kPatchSlotKind = 3;
constexpr int kWaitMs = 2000;             // one request at shutdown or in a role switch
int g_install_wait_ms = 5000;      // the install checks at start-up
int g_appdata_wait_ms = 10000;     // the application-data checks at start-up
// Counted in calls of fetcher_step, not in time; at 60 calls a second this would be five minutes.
constexpr int kIdleFrames = 18000;
constexpr uint32_t kDownloadAllowedBit = 1u << 10;

// Polls a client until its pending request is answered or the bound passes.
int wait_answer(int (*process)(), int ms) {
    // Polls before it looks at the clock, so the client is asked at least once even with a bound
    // of 0. A return of 1 means that time ran out and the request is still unanswered.
    uint64_t end = plat_usec() + uint64_t(ms) * 1000u;
    for (;;) {
        int r = process();
        if (r != 1) return r;
        if (plat_usec() >= end) return 1;
        plat_sleep_us(1000);
    }
}

// A request that could not be sent returns its error at once. Otherwise this blocks for up to 2
// seconds.
int send_and_wait(int sent, int (*process)()) { return sent == KU_OK ? wait_answer(process, kWaitMs) : sent; }

// What the title server's authentication says of downloads.
bool net_authenticated() { return ntau_is_authenticated(); }
// Never returns null, so callers may test the first character directly.
const char* net_download_url() {
    const char* u = ntau_get_dlinstr_uri();
    return u ? u : "";
}
bool net_has_download() { return net_download_url()[0] != 0; }
// The client's set-up gave up at its start (the glue's state 6).
bool net_auth_client_failed() { return ntau_state().enabled && ntau_state().glue_state == 6; }
int32_t net_auth_enabled() { return ntau_state().enabled ? 1 : 0; }
// Seconds since the epoch, with the server's broken-down time read as UTC; 0 when no server time
// is available.
int64_t net_server_time() {
    struct tm t {};
    return net_get_server_tm(&t) == 0 ? int64_t(timegm(&t)) : 0;
}
// The download instruction's host is a dotted IPv4 address (no name to resolve).
bool net_download_addr_numeric() {
    std::string host = net_download_url();
    const size_t scheme = host.find("://");
    if (scheme != std::string::npos) host.erase(0, scheme + 3);
    // Cuts the host off at a port, path, query or fragment. The length test below fits the longest
    // dotted form, four groups of three digits and three dots, 15 characters in all.
    host = host.substr(0, host.find_first_of(":/?#"));
    uint8_t a[4];
    return !host.empty() && host.size() < 16 && plat_parse_ipv4(host.c_str(), a);
}

bool has_download() {
    const FetcherRecord& f = update_services.fetcher;
    return f.fresh_start || f.resume_answer != 0;
}

// ---- fetcher ----

void fetcher_send(FetcherRecord& f, int rc, int next) {
    if (rc != KU_OK) return;   // not sent: tried again on the next frame
    f.pending = 1;
    // Becomes the state only when fetcher_step accepts the answer; after an error the old state
    // stays and sends its request again.
    f.next_state = next;
}

void fill_auth(FetcherRecord& f) {
    // Cleared first, so that an address from an earlier round does not linger when there is no
    // authenticated download now.
    f.auth = KuFetcherAuth{};
    f.auth.time = net_server_time();
    f.auth.word = net_auth_enabled();
    if (net_authenticated() && net_has_download()) {
        const char* url = net_download_url();
        std::snprintf(f.auth.url, sizeof f.auth.url, "%.128s", url ? url : "");
    }
}

// One request is in flight at a time. While it is unanswered the state does not move; once it is
// answered, the same call goes on into the switch and may send the next one.
void fetcher_step() {
    FetcherRecord& f = update_services.fetcher;
    if (f.pending) {
        int r = ku_fetcher_process();
        if (r == 1) return;
        f.pending = 0;
        f.last_error = r;
        // In state 3, -105 also counts as an answer. State 4 then decides by release_answer, which
        // starts at 2 and so does not read as a release unless the client stored 1.
        if (r == KU_OK || (r == -105 && f.state == 3)) {
            f.error_count = 0;
            f.state = f.next_state;
        } else if (r == -102 || r == KU_ERR_INVALID_REQ) {
            // ignored: the request is sent again
        } else {
            // Other errors repeat the request. The 101st without a success in between gives up on
            // the sequence and goes straight to the status query.
            f.error_copy = r;
            if (++f.error_count > 100) f.state = 5;
        }
    }
    switch (f.state) {
    case 0:
        if (net_authenticated()) f.download_allowed = 1;
        // Waits for a download address, but goes on without one when the authentication client has
        // failed or the idle limit has passed.
        if (net_has_download() || net_auth_client_failed() || ++f.idle_counter > kIdleFrames) {
            f.idle_counter = 0;
            fill_auth(f);
            f.state = 1;
        }
        break;
    case 1: fetcher_send(f, kuGfetcherReqSetAuthParams(&f.auth, 1), 2); break;
    case 2: fetcher_send(f, kuGfetcherReqResume(&f.resume_answer, 1), 3); break;
    case 3: fetcher_send(f, kuGfetcherReqIsRelease(&f.release_answer, 1), 4); break;
    case 4:
        // With a release ready the state stays at 4, so nothing more is sent and
        // update_quit_requested keeps answering true. The test of release_ready keeps the log to
        // one line.
        if (has_download() && f.release_answer == 1) {
            if (!f.release_ready) log_print(12, "update: a downloaded release is ready\n");
            f.release_ready = 1;
        } else {
            f.ready_to_deliver = 1;
            f.state = 5;
        }
        break;
    case 5:
        f.status_answer = kuGfetcherReqGetStatus(f.status, 1);
        fetcher_send(f, f.status_answer, 6);
        break;
    case 6: {
        // Readers use this copy, because the next status request is handed f.status again while
        // they may still want the last complete answer.
        std::memcpy(f.status_copy, f.status, sizeof f.status_copy);
        f.status_valid = 1;
        uint32_t w = bytes::get_u32le(f.status_copy + 4);
        // Words 2, 4 and 5 (CONF DOWNLOAD, DOWNLOAD and CHECK in the info text) ask for the status
        // again; any other word goes to rest in state 7.
        f.state = (w == 2 || w == 4 || w == 5) ? 5 : 7;
        break;
    }
    case 7:
        f.idle = 1;
        f.ready_to_deliver = 1;
        // The counter runs only while downloads are not allowed. Past the limit, and once
        // authenticated, states 8 and 9 pause the fetcher and start the sequence again from 0.
        if (!f.download_allowed && ++f.idle_counter > kIdleFrames && net_authenticated()) {
            f.idle_counter = 0;
            f.state = 8;
        }
        break;
    case 8:
        f.idle = 0;
        f.state = 9;
        break;
    case 9: fetcher_send(f, kuGfetcherReqPause(1), 0); break;
    default: f.state = 0; break;
    }
}

// ---- deliverer ----

void deliverer_step() {
    DelivererRecord& d = update_services.deliverer;
    if (d.pending) {
        int r = ku_deliver_process();
        if (r == 1) return;
        d.pending = 0;
        d.last_error = r;
        // -102 counts as started, like KU_OK. Any other answer returns to state 0, and the beacon
        // is requested again on a later call. In state 2 there is nothing left to do.
        if (d.state == 1) d.state = (r == KU_OK || r == -102) ? 2 : 0;
        return;
    }
    if (d.state == 0 && kuGdeliverSelfStartBeacon(1800, 20, 1) == KU_OK) {
        d.pending = 1;
        d.state = 1;
    } else if (d.state == 1) {
        d.state = 0;   // no answer outstanding: start again
    }
}

void deliverer_stop() {
    DelivererRecord& d = update_services.deliverer;
    if (!d.enabled) return;
    // The outstanding answer is collected first, so that it is not taken for the answer to the
    // terminate request. The two waits together can block for about 4 seconds.
    if (d.pending) wait_answer(ku_deliver_process, kWaitMs);
    send_and_wait(kuGdeliverSelfTerminateBeacon(0), ku_deliver_process);
    ku_deliver_close();
    d = DelivererRecord{};
}

void deliverer_start() {
    DelivererRecord& d = update_services.deliverer;
    d = DelivererRecord{};
    d.enabled = kuGdeliverInitSelf() == KU_OK;
}

// ---- catcher ----

void catcher_send(CatcherRecord& c, int rc, int next) {
    if (rc != KU_OK) return;
    c.pending = 1;
    c.next_state = next;
}

void catcher_step() {
    CatcherRecord& c = update_services.catcher;
    if (c.pending) {
        int r = ku_catcher_process();
        if (r == 1) return;
        c.pending = 0;
        // After an error the state stays, so the same request goes out again in this very call.
        c.last_was_error = r != KU_OK;
        if (r == KU_OK) c.state = c.next_state;
    }
    switch (c.state) {
    case 0: catcher_send(c, kuGcatcherReloadInfo(1), 1); break;
    case 1: catcher_send(c, kuGcatcherStartCatcher(1), 2); break;
    case 2: catcher_send(c, kuGcatcherIsUpdate(c.update, 1), 3); break;
    case 3:
        c.update_available = ku_catcher_update_test(c.update) != 0;
        if (c.update_available) log_print(12, "update: the catcher holds an update\n");
        // The update test is repeated after 300 more calls: state 4 counts down to 0 and then
        // hands over to state 2, which asks again on the call after that.
        c.countdown = 300;
        c.state = 4;
        break;
    case 4:
        if (--c.countdown <= 0) c.state = 2;
        break;
    default: c.state = 0; break;
    }
}

void catcher_start() {
    CatcherRecord& c = update_services.catcher;
    int r = kuGcatcherInit();
    c = CatcherRecord{};
    // Already initialised is fine: on a server, first_step has called the same init before a role
    // switch gets here.
    c.enabled = r == KU_OK || r == KU_ERR_ALREADY;
}

void catcher_stop() {
    CatcherRecord& c = update_services.catcher;
    if (c.pending) wait_answer(ku_catcher_process, kWaitMs);
    send_and_wait(kuGcatcherStopCatcher(0), ku_catcher_process);
    c.pending = 0;
    c.enabled = 0;
}

// Moves a server to the catcher role and back. A positive request stops the deliverer before the
// catcher starts; a negative one reverses this one frame later, in state 2. Returns true while the
// catcher role or the way back is active. The stops wait for answers, so these frames can be long.
bool role_switch_step() {
    UpdateServices& u = update_services;
    switch (u.switch_state) {
    case 0:
        if (u.switch_request > 0) {
            u.switch_request = 0;
            deliverer_stop();
            catcher_start();
            u.switch_state = 1;
        }
        break;
    case 1:
        if (u.switch_request < 0) {
            u.switch_request = 0;
            u.switch_state = 2;
        } else if (u.catcher.enabled) {
            catcher_step();
        }
        break;
    case 2:
        catcher_stop();
        deliverer_start();
        u.switch_state = 0;
        break;
    default: u.switch_state = 0; break;
    }
    return u.switch_state != 0;
}

void first_step() {
    UpdateServices& u = update_services;
    u.started = true;
    int role = operator_settings().startup_mode;
    // Start-up modes 1 and 2 make this machine a server, with fetcher and deliverer; any other
    // mode runs only the catcher.
    u.server = role == 1 || role == 2;
    if (!u.server) {
        catcher_start();
        return;
    }
    // Carried over the reset, because update_services_startup has already set it from the control
    // flags.
    uint8_t allowed = u.fetcher.download_allowed;
    u.fetcher = FetcherRecord{};
    u.fetcher.download_allowed = allowed;
    // Any value but 1 means no release, so state 4 cannot see one before the client has answered.
    u.fetcher.release_answer = 2;
    if (kuGfetcherInit() == KU_OK) {
        // Its answer is polled by the first fetcher step, which then stays idle.
        fetcher_send(u.fetcher, kuGfetcherReqPause(0), 0);
        u.fetcher.fresh_start = plat_state.first_start ? 1 : 0;
        u.fetcher.enabled = 1;
    }
    // A server must not be left catching, so the catcher is initialised and told to stop before
    // delivery is enabled. All three calls have to succeed, or the deliverer stays off.
    int a = kuGcatcherInit();
    int b = send_and_wait(kuGcatcherStopCatcher(0), ku_catcher_process);
    int c = kuGdeliverInitSelf();
    u.deliverer = DelivererRecord{};
    u.deliverer.enabled = a == KU_OK && b == KU_OK && c == KU_OK;
}

bool is_dot(const char* n) { return n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')); }

// false at the first failure.
bool clean_tree(const std::string& dir) {
    // Empties the folder depth first but leaves the folder itself in place. Links are unlinked,
    // not followed, because the type comes from lstat. The two extend image names are kept.
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    bool ok = true;
    while (ok) {
        dirent* e = ::readdir(d);
        if (!e) break;
        if (is_dot(e->d_name)) continue;
        std::string path = dir + "/" + e->d_name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            ok = false;
        } else if (S_ISDIR(st.st_mode)) {
            ok = clean_tree(path) && ::rmdir(path.c_str()) == 0;
            if (ok) log_print(13, "delete directory: %s\n", path.c_str());
        } else if (globals::extend_image_name() == e->d_name || globals::extend_image_complete() == e->d_name) {
            continue;
        } else {
            ok = ::unlink(path.c_str()) == 0;
            if (ok) log_print(13, "delete file: %s\n", path.c_str());
        }
    }
    ::closedir(d);
    return ok;
}

}  // namespace

void update_services_test_set_waits(int install_ms, int appdata_ms) {
    // Zero or a negative value brings back the default bound.
    g_install_wait_ms = install_ms > 0 ? install_ms : 5000;
    g_appdata_wait_ms = appdata_ms > 0 ? appdata_ms : 10000;
}

void update_services_reset() {
    update_services = UpdateServices{};
    update_services.fetcher.release_answer = 2;
}

// ---- start-up ----

bool install_step() {
    // Odd states send a request and even states wait for its answer; 7 is the end, and the only
    // state that returns true. A busy answer steps back to send again, while any other error moves
    // on, so one failed query does not hold up the start.
    InstallRecord& in = update_services.install;
    if (in.pending) {
        int r = ku_install_process();
        if (r == 1) return false;
        in.pending = 0;
        in.last_error = r;
        bool busy = r == KU_ERR_BUSY;
        if (in.state == 2) {
            in.state = busy ? 1 : 3;
            // Either of bits 2 and 3 selects slot kind 6 instead of 2 for the next query: an
            // app_status of 4 does, 3 does not.
            if (!busy) in.wide_slot = (in.app_status & 0xC) != 0;
        } else if (in.state == 4) {
            in.state = busy ? 3 : 5;
        } else if (in.state == 6) {
            in.state = busy ? 5 : 7;
        }
        return in.state == 7;
    }
    switch (in.state) {
    case 1:
        if (kuInstallGetApplicationStatus(&in.app_status) == KU_OK) {
            in.pending = 1;
            in.state = 2;
        }
        break;
    case 3:
        if (kuInstallGetSlotStatus(in.wide_slot ? 6 : 2, in.slot[0]) == KU_OK) {
            in.pending = 1;
            in.state = 4;
        }
        break;
    case 5:
        if (kuInstallGetSlotStatus(kPatchSlotKind, in.slot[1]) == KU_OK) {
            in.pending = 1;
            in.state = 6;
        }
        break;
    default: break;
    }
    return in.state == 7;
}

void appdata_clean(const char* host_folder) {
    if (!host_folder) return;
    struct stat st {};
    // Only a real folder inside the storage root is walked.
    if (::lstat(host_folder, &st) != 0 || !S_ISDIR(st.st_mode) || !syssvc_under_storage_root(host_folder)) {
        log_print(11, "update: application-data area %s not cleaned\n", host_folder);
        return;
    }
    clean_tree(host_folder);
}

// Returns true while there is more to do. False means an end of either kind: state 7 when done, 8
// after a failure.
bool appdata_step() {
    InstallRecord& in = update_services.install;
    switch (in.appdata_state) {
    case 0:
    case 1:
        if (ku_install_check_appdata() != KU_OK) {
            log_print(11, "Failed to check application data area.\n");
            in.appdata_state = 8;
            return false;
        }
        in.appdata_state = 2;
        return true;
    case 2: {
        int r = ku_install_process();
        if (r == 1) return true;
        // The check's own result is not used; the status query in state 3 supplies what the
        // decision rests on.
        in.appdata_state = 3;
        return true;
    }
    case 3:
        if (kuInstallGetAppdataStatus(&in.format_state, in.game_id) != KU_OK) {
            log_print(11, "Failed to get appdata status.\n");
            in.appdata_state = 8;
            return false;
        }
        in.appdata_state = 4;
        return true;
    case 4: {
        // Format state 3 always formats. In states 4 and 5 a matching game id keeps the data; with
        // a foreign id the area is formatted, unless an extend image is present, which formatting
        // would destroy. Then the other files are deleted instead, except on a development
        // machine. Other format states change nothing.
        int need = 0;
        if (in.format_state == 3) {
            need = 1;
        } else if (in.format_state == 4 || in.format_state == 5) {
            if (game_id_matches()) {
                need = 0;
            } else if (extend_image_present()) {
                // The area keeps the extend image; everything else in it goes.
                if (!plat_state.develop) appdata_clean(plat_map_path("Y:").c_str());
            } else {
                need = 1;
            }
        }
        log_print(13, "Storage: format=%d game_id=%02x%02x%02x%02x need_format=%d\n", in.format_state, in.game_id[0],
                  in.game_id[1], in.game_id[2], in.game_id[3], need);
        // For example, format state 4 with a foreign id and no extend image sets need to 1 and
        // runs 5, 6, 7; a matching id goes straight to 7.
        in.appdata_state = need ? 5 : 7;
        return true;
    }
    case 5:
        if (kuInstallRequestFormatAppdata(kGameId) != KU_OK) {
            log_print(8, "Failed to format application data area.\n");
            in.appdata_state = 8;
            return false;
        }
        in.appdata_state = 6;
        return true;
    case 6: {
        int r = ku_install_process();
        if (r == 1) return true;
        if (r != KU_OK) {
            log_print(8, "Failed to format application data area.\n");
            in.appdata_state = 8;
            return false;
        }
        log_print(13, "Storage: success formating application data area.\n");
        in.appdata_state = 7;
        return true;
    }
    default: return false;
    }
}

// Runs the install queries and then the application-data check to their end before any frame is
// drawn, each under its own time bound. A timeout or a quit signal is logged and the start goes
// on.
void update_services_startup() {
    UpdateServices& u = update_services;
    u.fetcher.download_allowed = (app_ctrl_flags & kDownloadAllowedBit) ? 1 : 0;
    u.fetcher.error_count = 0;
    u.fetcher.idle_counter = 0;
    u.fetcher.long_counter = 0;
    u.install = InstallRecord{};
    if (kuInstallInit() == KU_OK) {
        u.install.state = 1;
        uint64_t end = plat_usec() + uint64_t(g_install_wait_ms) * 1000u;
        while (!install_step()) {
            if (plat_usec() >= end || plat_quit_signalled()) {
                log_print(11, "update: the install process did not answer (state %d); going on\n", u.install.state);
                // Drop the unanswered request so that the application-data check can be sent.
                ku_install_exit();
                kuInstallInit();
                u.install.pending = 0;
                break;
            }
            // Sleeps only while an answer is outstanding; otherwise the next state is run at once.
            if (u.install.pending) plat_sleep_us(1000);
        }
    }
    // A fresh deadline, so a slow install query does not use up the time of this check. It also
    // runs when the install client failed to initialise.
    uint64_t end = plat_usec() + uint64_t(g_appdata_wait_ms) * 1000u;
    while (appdata_step()) {
        if (plat_usec() >= end || plat_quit_signalled()) {
            log_print(11, "update: the application-data check did not finish (state %d); going on\n",
                      u.install.appdata_state);
            break;
        }
        if (u.install.appdata_state == 2 || u.install.appdata_state == 6) plat_sleep_us(1000);
    }
}

// ---- per frame ----

bool update_services_step() {
    UpdateServices& u = update_services;
    // The first call only sets the services up; regular stepping starts with the next one.
    if (!u.started) {
        first_step();
        return false;
    }
    if (!u.server) {
        if (u.catcher.enabled) catcher_step();
        return false;
    }
    if (u.fetcher.enabled) fetcher_step();
    // Delivery waits until the fetcher has set ready_to_deliver, and needs a download to hand out.
    // During a role switch enabled is 0, which keeps the deliverer still.
    if (u.fetcher.ready_to_deliver && has_download() && u.deliverer.enabled) deliverer_step();
    // Here the bit is only ever set, so the permission outlasts a later loss of authentication.
    // The next line copies it to the fetcher, whose state 7 looks at it.
    if (net_authenticated() && net_download_addr_numeric()) app_ctrl_flags |= kDownloadAllowedBit;
    u.fetcher.download_allowed = (app_ctrl_flags & kDownloadAllowedBit) ? 1 : 0;
    return role_switch_step();
}

int update_services_shutdown() {
    UpdateServices& u = update_services;
    if (u.server) {
        if (u.fetcher.enabled) {
            // Each client is drained of its pending request, then told to pause or stop, then
            // closed. Every wait is bounded, so an unresponsive client delays shutdown but cannot
            // hang it.
            if (u.fetcher.pending) wait_answer(ku_fetcher_process, kWaitMs);
            send_and_wait(kuGfetcherReqPause(0), ku_fetcher_process);
            ku_fetcher_close();
            u.fetcher.enabled = 0;
            u.fetcher.pending = 0;
        }
        deliverer_stop();
    }
    if (u.catcher.enabled || u.server) {
        if (u.catcher.pending) wait_answer(ku_catcher_process, kWaitMs);
        if (u.catcher.enabled) send_and_wait(kuGcatcherStopCatcher(0), ku_catcher_process);
    }
    ku_catcher_close();
    u.catcher = CatcherRecord{};
    InstallRecord& in = u.install;
    // Only the even states have a request on its way. The answer is dropped, as the record is
    // cleared right after.
    if ((in.state == 2 || in.state == 4 || in.state == 6) && in.pending) wait_answer(ku_install_process, kWaitMs);
    in = InstallRecord{};
    // Lets a later update_services_step run the set-up again.
    u.started = false;
    return ku_install_exit() == KU_OK ? 0 : -3;
}

bool update_quit_requested() {
    // Either role can ask for it: a server through a fetched release, the others through the
    // catcher.
    return update_services.fetcher.release_ready != 0 || update_services.catcher.update_available != 0;
}

bool fetcher_status_copy(uint8_t out[kKuFetcherStatusSize]) {
    const FetcherRecord& f = update_services.fetcher;
    // False until a first status answer has been copied, and again once shutdown has disabled the
    // fetcher; out is then left untouched.
    if (!out || !f.enabled || !f.status_valid) return false;
    std::memcpy(out, f.status_copy, kKuFetcherStatusSize);
    uint32_t second = bytes::get_u32le(out + 4);
    uint32_t third = bytes::get_u32le(out + 8);
    // The word at offset 8 is replaced by one from the first slot's status when it is 0, or when
    // the word before it is 0 or at least 7. A pair of 4 and 9 stays as it is; 7 and 9 has its
    // second word replaced.
    if (third == 0 || second == 0 || second >= 7)
        bytes::put_u32le(out + 8, bytes::get_u32le(update_services.install.slot[0] + 12));
    return true;
}

bool update_request_switch(int value) {
    if (!update_services.server || !(app_ctrl_flags & kDownloadAllowedBit)) return false;
    // Only noted here; role_switch_step acts on its sign in a later frame. A second call before
    // that overwrites the first.
    update_services.switch_request = value;
    return true;
}

bool update_switch_active() { return update_services.switch_state != 0; }

std::string fetcher_info_text() {
    const FetcherRecord& f = update_services.fetcher;
    // The empty string tells fetcher_info_page to draw nothing.
    if (!debug_flag_test(17) || !update_services.server || !f.enabled) return "";
    static const char* const kNames[] = {"UNKNOWN",        "IDLE",   "CONF DOWNLOAD", "CONF INCORRECT",
                                         "DOWNLOAD",       "CHECK",  "COMPLETE",      "UPDATE READY",
                                         "UPDATE NEEDED",  "UP TO DATE", "ERROR"};
    std::string t = "--- GFETCHER INFO ---\n";
    char line[128];
    std::snprintf(line, sizeof line, "DOWNLOAD SEQ   \r: %d\n", f.state);
    t += line;
    t += "GFETCHER STATUS\r: ";
    if (f.last_error != 0) {
        std::snprintf(line, sizeof line, "%d", f.last_error);
        t += line;
    }
    t += "\n";
    if (f.status_valid) {
        uint32_t w = bytes::get_u32le(f.status_copy + 4);
        // The bound equals the number of names in kNames; a larger word prints an empty name
        // instead of reading past the table.
        std::snprintf(line, sizeof line, "DOWNLOAD STAT  \r: %s\n", w < 11 ? kNames[w] : "");
        t += line;
        uint32_t done = bytes::get_u32le(f.status_copy + 12);
        uint32_t total = bytes::get_u32le(f.status_copy + 16);
        std::snprintf(line, sizeof line, "DOWNLOAD SEGS  \r: %d / %d\n", int(done), int(total));
        t += line;
        // Guards against a total of 0 before any segments are known. One of 8 segments gives 12.5.
        double ratio = total ? 100.0 * double(done) / double(total) : 0.0;
        std::snprintf(line, sizeof line, "DOWNLOAD RATIO \r: %.1f\n", ratio);
        t += line;
    }
    return t;
}

void fetcher_info_page() {
    const std::string t = fetcher_info_text();
    if (t.empty()) return;
    txt_reset(10);
    txt_set_size(12.0f, 12.0f);
    // Its values start past the longest label (each label ends in a carriage return, which
    // goes to the tab column), and it reads over the authentication page that the same flag
    // shows from 320, 32: on a box, above that page's priority (27).
    txt_set_tab(16.0f);
    txt_set_priority(28.0f);
    int32_t rect[4];
    // The text is measured first because the box has to be drawn before it, or it would cover the
    // text. The position is then set again, so that the text starts where it was measured.
    txt_locate(350.0f, 50.0f);
    txt_measure(rect, t.c_str());
    txt_draw_box(rect, 4.0f, 0xC0000000u);
    txt_locate(350.0f, 50.0f);
    txt_print(t.c_str());
}
