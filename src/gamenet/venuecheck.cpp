// Venue start-up checks and the venue clock.
#include "gamenet/venuecheck.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/bytes.h"
#include "base/log.h"
#include "base/util.h"
#include "card/opsetting.h"
#include "core/gameflow.h"
#include "core/platstart.h"
#include "platform/board.h"
#include "gamenet/gamenet_imports.h"
#include "venue/venue_service.h"

using namespace bytes;

namespace {

constexpr int kFps = 60;

// What the checks and the clock read of the cabinet: the start-up mode, cabinet and
// division of the operator setting, the platform's address state, the game's debug flag
// 0x200 (a shorter venue wait), and whether the board's network settings want networking.
bool net_wanted() { return (board_settings().network_flags & 1u) != 0; }
int net_link() {
    if (!plat_state.addr_known) return -1;
    return net_link_ok() ? 1 : 0;
}
bool wait_shortcut() { return (game_debug_flags() & 0x200u) != 0; }
uint32_t now_us() { return uint32_t(gamenet_imports().clock_usec()); }
void startup_word(uint8_t w[4]) { op_setting_get_startup(w); }

struct VenueSub {
    int state = 0;
    int countdown = 600 * kFps;
    int result = CHECK_RUNNING;
    uint32_t flags = 0;
    bool manual = false;
    bool server_wait_done = false;
    int role = 0;
    int32_t conf_req = -1;
};

struct Checks {
    bool live = false;
    int state = 0;
    int countdown = 0;
    int result[6] = {0, 0, 0, 0, 0, CHECK_RUNNING};   // stages 0..4, overall
    uint32_t flags = 0;
    int retry = 15 * kFps;
    VenueSub venue;
};
Checks g_chk;

int role_for_mode(int mode) {
    if (mode <= 0) return 0;
    if (mode == 1 || mode == 2) return 1;
    if (mode == 3) return 2;
    return 0;
}

void link_check(bool on, uint32_t usec) { lfs_set_link_check(on, usec); }

void venue_sub_step(VenueSub& v) {
    switch (v.state) {
    // The venue task runs this cabinet's file server and client from its open, on the
    // settings' addresses and ports (venue/venue_task.h): the check only waits for the
    // local network, then for the task to have settled on the venue server's cabinet.
    case 0:
        if (net_link() == 1) v.state = 2;
        break;
    case 2:
        v.result = CHECK_RUNNING;
        v.state = v.role == 1 ? 3 : 4;
        break;
    case 3:
        if (lfs_server_state() == 2) v.state = 4;
        break;
    case 4:
        link_check(true, 5000000);
        v.state = 5;
        break;
    case 5: {
        if (v.countdown > 0) --v.countdown;
        if (!v.server_wait_done) {
            if (wait_shortcut() && !v.manual && v.countdown > 30 * kFps)
                v.countdown -= 10 * kFps;
            if (v.role == 1 && v.countdown <= 0) {
                v.server_wait_done = true;
                v.countdown = 10 * kFps;
                break;
            }
        }
        if (v.countdown <= 0) {
            link_check(false, 0);
            v.flags |= CHECK_FLAG_VENUE_FAILED;
            v.result = CHECK_FAILED;
            v.state = 8;
            break;
        }
        if (!(lfs_client_running() || lfs_peer_state() == -1) || lfs_busy()) break;
        v.flags &= ~uint32_t(CHECK_FLAG_EXTRA_SERVER | CHECK_FLAG_VENUE_FAILED | CHECK_FLAG_VENUE_SEARCHING |
                             CHECK_FLAG_VENUE_REJECTED);
        int outcome = 0;   // 1 pass, -1 fail, 0 wait
        switch (lfs_connection_kind()) {
        case 0: outcome = 1; break;
        case 6: outcome = 1; v.flags |= CHECK_FLAG_EXTRA_SERVER; break;
        case 2: v.flags |= CHECK_FLAG_VENUE_SEARCHING; break;
        case 3: outcome = -1; v.flags |= CHECK_FLAG_VENUE_REJECTED; break;
        default: outcome = -1; v.flags |= CHECK_FLAG_VENUE_FAILED; break;
        }
        if (outcome == 0) break;
        v.state = 8;
        link_check(false, 0);
        if (outcome > 0) {
            v.result = CHECK_PASSED;
            link_check(true, 30000000);
            if (v.role != 1 && !v.manual) {
                v.state = 6;
                v.result = CHECK_RUNNING;
            }
        } else {
            v.result = CHECK_FAILED;
        }
        break;
    }
    case 6:
        v.conf_req = lfs_client_request("shared_conf", nullptr, 0);
        if (v.conf_req < 0) {
            v.conf_req = -1;
            v.result = CHECK_FAILED;
            v.state = 8;
        } else {
            v.state = 7;
        }
        break;
    case 7: {
        std::string data;
        int st = lfs_request_poll(v.conf_req, &data);
        if (st > 0) break;
        if (st == 0 && data.size() == 20) {
            uint8_t block[20];
            std::memcpy(block, data.data(), 20);
            if (venue_shared_settings_apply(block))
                log_print(4, "venue: shared settings changed and saved\n");
            v.result = CHECK_PASSED;
        } else {
            log_print(3, "venue: shared_conf answer refused (status %d, %zu bytes)\n", st, data.size());
            v.result = CHECK_FAILED;
        }
        lfs_request_release(v.conf_req);
        v.conf_req = -1;
        v.state = 8;
        break;
    }
    case 8:
        v.manual = false;
        break;
    default:
        break;
    }
}

void checks_state_step(Checks& c) {
    switch (c.state) {
    case 0:
        c.countdown = 30 * kFps;
        c.result[0] = CHECK_RUNNING;
        c.state = 1;
        break;
    case 1: {
        if (c.countdown <= 0) {
            c.flags |= CHECK_FLAG_LAN_TIMEOUT;
            c.result[0] = CHECK_FAILED;
            c.state = 10;
            break;
        }
        const int link = net_link();
        if (link == 1) {
            c.result[0] = CHECK_PASSED;
            c.state = 2;
        } else if (link == 0) {
            c.flags |= CHECK_FLAG_LAN_DOWN;
            for (int& r : c.result) r = CHECK_FAILED;
            c.state = 10;
        }
        break;
    }
    case 2:
        c.countdown = 300 * kFps;
        c.result[1] = CHECK_RUNNING;
        c.state = 3;
        break;
    case 3:
        if (gamenet_imports().auth_failed()) c.countdown = 0;
        if (c.countdown <= 0) {
            c.result[1] = CHECK_FAILED;
            c.state = 8;
        } else if (gamenet_imports().session_online()) {
            c.result[1] = CHECK_PASSED;
            c.state = 4;
        }
        break;
    case 4:
        c.countdown = 30 * kFps;
        c.result[2] = CHECK_RUNNING;
        c.state = 5;
        break;
    case 5:
        if (c.countdown <= 0) {
            c.result[2] = CHECK_FAILED;
            c.state = 6;
        } else if (gamenet_imports().title_link_level() != 0) {
            c.result[2] = CHECK_PASSED;
            c.state = 6;
        }
        break;
    case 6:
        c.countdown = 30 * kFps;
        c.result[3] = CHECK_RUNNING;
        c.state = 7;
        break;
    case 7:
        if (c.countdown <= 0) {
            c.result[3] = CHECK_FAILED;
            c.state = 8;
        } else if (gamenet_imports().matching_usable()) {
            c.result[3] = CHECK_PASSED;
            c.state = 8;
        }
        break;
    case 8:
        c.countdown = 3600 * kFps;
        c.result[4] = CHECK_RUNNING;
        c.state = 9;
        break;
    case 9: {
        int r = c.venue.result;
        if (r != CHECK_PASSED && r != CHECK_FAILED && c.countdown <= 0) r = CHECK_FAILED;
        if (r == CHECK_PASSED || r == CHECK_FAILED) {
            c.result[4] = r;
            c.flags |= c.venue.flags;
            c.state = 10;
        }
        break;
    }
    case 10: {
        if (c.flags & CHECK_FLAG_DISABLED) break;
        if (c.result[5] == CHECK_RUNNING) {
            bool all = true;
            for (int i = 0; i < 5; ++i) all = all && c.result[i] == CHECK_PASSED;
            c.result[5] = all ? CHECK_PASSED : CHECK_FAILED;
            break;
        }
        if (c.result[5] != CHECK_FAILED) break;
        if (--c.retry > 0) break;
        c.retry = 15 * kFps;
        static constexpr int kStateOfStage[5] = {0, 2, 4, 6, 8};
        for (int i = 0; i < 5; ++i) {
            if (c.result[i] != CHECK_PASSED) {
                c.state = kStateOfStage[i];
                break;
            }
        }
        break;
    }
    default:
        break;
    }
}

// ---- venue clock ----
struct VenueClock {
    bool active = false;
    int cabinet_id = 0;
    int32_t announce_req = -1;
    uint8_t ann_id = 0;
    uint32_t ann_time = 0;
    int received = 0;
    uint32_t last_raw = 0;
    uint32_t venue = 0;
    uint32_t prev_venue = 0;
    int waiting = 0;
    uint32_t target = 0;
    int32_t time_req = -1;
    uint32_t time_req_sent = 0;
    int requery = 0;
};
VenueClock g_clk;

void send_req_time() {
    VenueClock& k = g_clk;
    uint8_t payload[8];
    const uint32_t now = now_us();
    put_u32le(payload, now);
    put_u32le(payload + 4, 0);
    k.time_req = lfs_client_request("req_time", payload, sizeof payload);
    if (k.time_req < 0) k.time_req = -1;
    k.time_req_sent = now;
}

// True when the answer was accepted (the clock within a frame's time of the estimate).
bool check_time_answer(const uint8_t ans[8]) {
    VenueClock& k = g_clk;
    const uint32_t echoed = get_u32le(ans);
    const uint32_t server = get_u32le(ans + 4);
    if (echoed != k.time_req_sent || !lfs_client_running()) return false;
    bool accepted = false;
    k.venue = venue_clock_correct(k.venue, echoed, server, now_us(), &accepted);
    return accepted;
}

}  // namespace

uint32_t venue_clock_correct(uint32_t venue, uint32_t sent, uint32_t server, uint32_t now, bool* accepted) {
    const uint32_t estimate = ((now - sent) >> 1) + server;
    const int32_t error = int32_t(estimate - venue);
    const uint32_t mag = error < 0 ? uint32_t(0) - uint32_t(error) : uint32_t(error);
    *accepted = mag <= 16667u;
    if (*accepted || mag > 83335u) return estimate;
    return venue + uint32_t(error / 2);
}

void net_startup_checks_setup() {
    g_chk = Checks{};
    g_chk.live = true;
    uint8_t w[4];
    startup_word(w);
    g_chk.venue.role = role_for_mode(int(int8_t(w[0])));
    if (!net_wanted()) {
        g_chk.state = 10;
        g_chk.flags = CHECK_FLAG_DISABLED;
        for (int& r : g_chk.result) r = CHECK_FAILED;
    }
}

void net_startup_checks_release() {
    if (g_chk.venue.conf_req >= 0) lfs_request_release(g_chk.venue.conf_req);
    g_chk = Checks{};
}

void net_startup_checks_step() {
    Checks& c = g_chk;
    if (!c.live) return;
    if (c.countdown > 0) --c.countdown;
    checks_state_step(c);
    venue_sub_step(c.venue);
}

int startup_check_result(int stage) {
    if (!g_chk.live) return CHECK_FAILED;
    if (stage < 0) return g_chk.result[5];
    return stage < 5 ? g_chk.result[stage] : CHECK_FAILED;
}
uint32_t startup_check_flags() { return g_chk.flags; }
int startup_check_state() { return g_chk.state; }
int venue_sync_result() { return g_chk.live ? g_chk.venue.result : CHECK_FAILED; }
int venue_sub_state() { return g_chk.venue.state; }
int venue_role() { return g_chk.venue.role; }

void net_restart_venue_check() {
    if (!g_chk.live) return;
    lfs_reload();
    VenueSub& v = g_chk.venue;
    v.state = 5;
    v.countdown = 300 * kFps;
    v.result = CHECK_RUNNING;
    v.flags = 0;
    v.manual = true;
}

void net_venue_clock_setup() {
    net_venue_clock_release();
    VenueClock& k = g_clk;
    uint8_t w[4];
    startup_word(w);
    k.cabinet_id = int(int8_t(w[1]));
    k.ann_id = uint8_t(k.cabinet_id);
    const uint32_t now = now_us();
    k.last_raw = k.venue = k.prev_venue = k.target = k.time_req_sent = now;
}

void net_venue_clock_release() {
    if (g_clk.announce_req >= 0) lfs_request_release(g_clk.announce_req);
    if (g_clk.time_req >= 0) lfs_request_release(g_clk.time_req);
    g_clk = VenueClock{};
}

void net_venue_clock_step() {
    VenueClock& k = g_clk;
    k.active = lfs_client_running();
    if (!k.active) return;
    k.received = 0;
    std::string pushed;
    if (lfs_pushed_message(&pushed)) {
        if (pushed.size() == 8 && uint8_t(pushed[0]) != uint8_t(k.cabinet_id)) {
            k.ann_id = uint8_t(pushed[0]);
            k.ann_time = get_u32le(reinterpret_cast<const uint8_t*>(pushed.data()) + 4);
            k.received = 1;
        }
    }
    if (k.announce_req >= 0 && lfs_request_finished(k.announce_req)) {
        lfs_request_release(k.announce_req);
        k.announce_req = -1;
    }
    const uint32_t now = now_us();
    k.prev_venue = k.venue;
    k.venue += now - k.last_raw;
    k.last_raw = now;
    if (k.requery > 0) --k.requery;
    if (k.requery <= 0) {
        if (k.time_req < 0) send_req_time();
        k.requery = 900 * kFps;
    }
    if (k.time_req >= 0) {
        std::string data;
        int st = lfs_request_poll(k.time_req, &data);
        if (st <= 0) {
            bool accepted = false;
            if (st == 0 && data.size() == 8) accepted = check_time_answer(reinterpret_cast<const uint8_t*>(data.data()));
            lfs_request_release(k.time_req);
            k.time_req = -1;
            if (!accepted) send_req_time();
        }
    }
}

bool net_venue_sync_announce() {
    VenueClock& k = g_clk;
    if (!lfs_client_running() || net_venue_sync_pending()) return false;
    if (k.announce_req >= 0) {
        lfs_request_release(k.announce_req);
        k.announce_req = -1;
    }
    char cmd[32];
    std::snprintf(cmd, sizeof cmd, "sync_client -type %d", 1);
    uint8_t payload[8];
    const uint32_t target = k.venue + 1000000u;
    put_u32le(payload, uint32_t(k.cabinet_id));
    put_u32le(payload + 4, target);
    const int32_t id = lfs_client_request(cmd, payload, sizeof payload);
    if (id < 0) return false;
    k.announce_req = id;
    if (k.active) {
        k.waiting = 1;
        k.target = target;
    }
    return true;
}

bool net_arm_venue_clock_check() {
    VenueClock& k = g_clk;
    if (!k.active || !k.received) return false;
    k.waiting = 1;
    k.target = k.ann_time;
    return true;
}

bool net_venue_sync_pending() {
    const VenueClock& k = g_clk;
    if (!k.active || !k.waiting) return false;
    const int32_t past = int32_t(k.venue - k.target);
    return past < 0 || past > 30000000;
}

bool venue_clock_active() { return g_clk.active; }
uint32_t venue_clock_time() { return g_clk.venue; }
