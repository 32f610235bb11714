// Game-network client.
#include "gamenet/net_cli.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "base/log.h"
#include "base/log_levels.h"
#include "base/util.h"
#include "base/version.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "card/servparam.h"
#include "core/launch.h"
#include "gamenet/gamenet_imports.h"
#include "gamenet/gn_endpoints.h"
#include "gamenet/game_setup.h"
#include "core/gameflow.h"
#include "gamenet/gamenet_imports.h"
#include "gamenet/net_session.h"
#include "gamenet/qu_core.h"
#include "gamenet/qu_session.h"
#include "netform/forms.h"
#include "venue/lifecycle.h"
#include "venue/venue_service.h"

namespace ncli {

namespace {

// Takes a cabinet from matching to a game-server connection and carries net forms both ways.
// Requests start a step and the wrapper's callbacks complete it, with state_ recording progress:
// ping a slot, start matching, take the result, leave the matching server, join the distributor,
// create or join the room, learn the game server's id. The update call polls the library,
// receives, pings and watches the leave timeouts, so it must run regularly. Exceptions in guarded
// steps end in close_all, which drops the sessions and marks ERROR.
constexpr uint32_t kFormVersion = 0x0E00E00E;
// While one of these bits is set slot_step starts no ping. ROOM_CREATOR, LOST_CONNECTION_GS and
// ERROR lie above the mask, so pinging resumes after a failure and can make a slot usable again.
constexpr uint32_t kBusyBits = 0x1FF;  // CONNECTING_MS .. MATCH_FAILED

const char* const kStateNames[12] = {"CONNECTING_MS",      "CONNECTING_DIST", "CONNECTED_MS",    "CONNECTED_DIST",
                                     "CONNECTED_GS",       "DISCONNECTING_MS", "DISCONNECTING_DIST", "MATCH_SUCCEEDED",
                                     "MATCH_FAILED",       "ROOM_CREATOR",    "LOST_CONNECTION_GS", "ERROR"};

int32_t read_reason(const uint8_t* p) {
    if (!p) return 0;
    int32_t v;
    std::memcpy(&v, p, 4);  // the library posts the code in host order
    return v;
}

void set_error_flags(uint32_t bits) {
    app_set_error_flags(bits);
}

}  // namespace

const char* state_bit_name(int bit) { return bit >= 0 && bit < 12 ? kStateNames[bit] : nullptr; }

NetCli* net_cli_create(int mode, int trace_period, uint8_t game_server_id) {
    return new NetCli(mode, trace_period, game_server_id);
}

// Each slot gets 15 s to see its address offered before slot_step tries to read it anyway, and the
// ping timer starts with a zero period so that the first known address is pinged without delay.
// The two leave timers stay disabled until a leave is sent.
NetCli::NetCli(int mode, int trace_period, uint8_t game_server_id)
    : ReceiverIF(0), mode_(mode), game_server_id_(game_server_id) {
    (void)trace_period;  // the form trace has no periodic report here
    slot_timer_.m_mode = 1;
    slot_timer_.clock = net_get_monotonic_msec32;
    net_timer_start(slot_timer_, 0);
    for (int i = 0; i < 2; ++i) {
        slots_[i].index = i;
        slots_[i].address_timer.clock = net_get_monotonic_msec32;
        net_timer_start(slots_[i].address_timer, 15000);
    }
    for (NetTimer* t : {&ms_leave_timer_, &dist_leave_timer_}) {
        t->clock = net_get_monotonic_msec32;
        t->m_time = 5000;
        t->m_enable = false;
    }
    wrapper_.init(this);
}

NetCli::~NetCli() = default;

void NetCli::log_fault(const char* what) {
    if (last_fault_ == what) return;
    last_fault_ = what;
    log_print(13, "%s (logged once while it repeats)\n", what);
}

// Runs one step and turns an exception into a logged fault, error flag 0x10 and close_all(0),
// returning false. close_all has its own handlers and does not come back through here, so a
// failure while closing cannot recurse.
template <class F>
bool NetCli::guarded(const char* where, F&& body) {
    (void)where;  // the original left the location text empty
    try {
        body();
        return true;
    } catch (const qulib::QuException& e) {
        log_fault((std::string("QuException caught at : ") + e.what()).c_str());
    } catch (const std::exception& e) {
        log_fault((std::string("exception caught at : ") + e.what()).c_str());
    } catch (...) {
        log_fault("unknown exception at .");
    }
    set_error_flags(0x10);
    close_all(0);
    return false;
}

void NetCli::reset_matching_record() {
    slot_in_use_ = -1;
    ms_address_[0] = 0;
    ms_port_ = 0;
    lobby_attr_ = 0;
    room_attr_ = 0;
    gs_version_ = kFormVersion;
}

// ---- SenderIF --------------------------------------------------------------------------

void NetCli::set_local_address(int32_t ipv4) {
    // Kept once: the wrapper's value is set only while it is still unknown.
    if (!local_address_set_) {
        wrapper_.set_local_address(ipv4);
        local_address_set_ = true;
    }
}

// Clears the marks that a later ping answer sets again, and makes the next ping due at once
// instead of after the rest of its 60 s. Returns false when no slot has an address to ping.
bool NetCli::refresh_matching_slots() {
    bool any = false;
    for (MatchingSlot& s : slots_) {
        s.fresh = false;
        if (s.address_known) any = true;
    }
    if (any) net_timer_start(slot_timer_, 0);
    return any;
}

bool NetCli::is_slot_fresh(int slot) { return this->slot(slot).fresh; }
// The current rule's conditions, the pilot's name and clan, and the versions the matching
// server pairs cabinets by: the title server's parameter, capability and seal data and
// this program's.
void matching_request_fill(NetForm_MatchReqExt4& f) {
    matching_fill_request_ext(f);
    const PlayerData& pd = pdata_current();
    // Copies a fixed count, not up to the terminator, so pd.name must be at least that long; the
    // last byte is set to zero because a full-length name brings none.
    std::memcpy(f.name, pd.name, sizeof f.name - 1);
    f.name[sizeof f.name - 1] = '\0';
    f.clan = pd.team.clan_id;
    const TitleDataVersions tv = title_data_versions();
    f.version[1] = tv.param;
    f.version[2] = tv.capability;
    f.version[3] = tv.seal;
    f.version[4] = uint32_t(version_to_int(nullptr));
    // No answer of the network service announces a patch data version: the installed one.
    f.version[5] = uint32_t(lfs_installed_patch_version());
    f.lan_id = lfs_lan_id();
}

bool NetCli::is_slot_usable(int slot) { return this->slot(slot).usable; }

// Refuses unless the slot's ping has answered, both wrapper handles are gone and no matching
// session is under way or leaving. After a disconnect the leave therefore has to be answered, or
// time out, before the next start.
bool NetCli::start_matching(const char* address, int port, int slot) {
    if (slot == -1 || slot == 2 || !this->slot(slot).usable || !address) return false;
    if (wrapper_.matching_handle() || wrapper_.room_handle()) return false;
    if (state_ & (CONNECTING_MS | CONNECTED_MS | DISCONNECTING_MS)) return false;
    return guarded("start_matching", [&] {
        // Assigned, not or-ed, so leftovers of the previous attempt such as MATCH_SUCCEEDED,
        // LOST_CONNECTION_GS and ERROR are dropped here.
        state_ = CONNECTING_MS;
        slot_in_use_ = slot < 0 ? 0 : (slot > 1 ? 1 : slot);
        std::snprintf(ms_address_, sizeof ms_address_, "%s", address);
        ms_port_ = uint16_t(port);
        wrapper_.stop_ping();
        NetForm_MatchReq req;
        matching_fill_request(req);
        req.version = kFormVersion;
        req.time_stamp = time_get_usec();
        const std::vector<uint8_t> bytes = net_form_to_bytes(req);
        wrapper_.start_matching(bytes.data(), int(bytes.size()), ms_address_, ms_port_);
    });
}

bool NetCli::retry_matching(int slot) {
    const MatchingSlot& s = this->slot(slot);
    return start_matching(s.address, s.matching_port, slot);
}

// Possible only after a successful match and once the leave from the matching server is complete.
// The next step, on_distributor_joined, acts only while CONNECTING_DIST is set.
bool NetCli::join_distributor() {
    if (!is_matching_finished()) return false;
    return guarded("join_distributor", [&] {
        wrapper_.join_distributor();
        state_ |= CONNECTING_DIST;
    });
}

// The extended form carries rule, pilot and version data for pairing; the short one just request
// code 3. Both are marked reliable with pid -1, and neither is sent outside CONNECTED_MS.
bool NetCli::send_matching_request(bool extended) {
    if (!(state_ & CONNECTED_MS)) return false;
    if (extended) {
        NetForm_MatchReqExt4 f;
        matching_request_fill(f);
        f.pid = -1;
        f.hdr_flag = kNetFlagReliable;
        f.time_stamp = time_get_usec();
        f.src_spid = own_spid();
        f.gsid = game_server_id_;
        f.satellite = int8_t(gn_cabinet_id());
        send_to_matching_server(f);
    } else {
        NetForm_MatchServerRequest f;
        f.pid = -1;
        f.hdr_flag = kNetFlagReliable;
        f.time_stamp = time_get_usec();
        f.src_spid = own_spid();
        f.request = 3;
        send_to_matching_server(f);
    }
    return true;
}

// Starts the leaves and returns; they are complete when on_matching_left and on_distributor_left
// arrive. The DISCONNECTING checks keep a second call from sending another leave or restarting the
// 5 s timeout. LOST_CONNECTION_GS survives this call, unlike ERROR.
bool NetCli::disconnect() {
    return guarded("disconnect", [&] {
        if ((state_ & (CONNECTING_MS | CONNECTED_MS)) && !(state_ & DISCONNECTING_MS)) {
            if (wrapper_.matching_handle()) wrapper_.mc_leave();
            net_timer_start(ms_leave_timer_, 5000);
            state_ = (state_ & ~(CONNECTING_MS | CONNECTED_MS)) | DISCONNECTING_MS;
        }
        if ((state_ & (CONNECTING_DIST | CONNECTED_DIST)) && !(state_ & DISCONNECTING_DIST)) {
            wrapper_.clear_member_ids();
            // Forgotten before the leave, so a late form from that id no longer counts as the game
            // server's.
            gs_spid_ = 0;
            uint16_t id = 0;
            if (wrapper_.room_handle()) wrapper_.leave_distributor(&id);
            net_timer_start(dist_leave_timer_, 5000);
            state_ = (state_ & ~(CONNECTING_DIST | CONNECTED_DIST)) | DISCONNECTING_DIST;
        }
        state_ &= ~(CONNECTED_GS | MATCH_SUCCEEDED | MATCH_FAILED | ROOM_CREATOR | ERROR);
        reset_matching_record();
    });
}

// MATCH_SUCCEEDED alone is not enough: it is set while the leave from the matching server is still
// running, and joining has to wait until DISCONNECTING_MS and both handles are clear.
bool NetCli::is_matching_finished() {
    return (state_ & MATCH_SUCCEEDED) && !(state_ & DISCONNECTING_MS) && !wrapper_.matching_handle() &&
           !wrapper_.room_handle();
}

bool NetCli::send_to_matching_server(AbstractNetForm& form) {
    return guarded("send_to_matching_server", [&] {
        const std::vector<uint8_t> bytes = net_form_to_bytes(form);
        net_trace_bytes(bytes.data(), int(bytes.size()));
        wrapper_.mc_send_game_data((form.hdr_flag & kNetFlagReliable) ? 16 : 17, bytes.data(), int(bytes.size()));
    });
}

bool NetCli::send_to_distributor(AbstractNetForm& form) {
    return guarded("send_to_distributor", [&] {
        const std::vector<uint8_t> bytes = net_form_to_bytes(form);
        net_trace_bytes(bytes.data(), int(bytes.size()));
        uint16_t id = 0;
        wrapper_.send_app_cmd(bytes.data(), int(bytes.size()), &id);
    });
}

// Destinations -2, -5 and -6 go to the room and -3 to the game server; numbers 0 to 23 are
// accepted only in mode 1 and are sent to the room id too. Others return false.
bool NetCli::send_to_peer(int destination, AbstractNetForm& form) {
    if (!(state_ & CONNECTED_GS)) return false;
    uint32_t target = 0;
    if (destination == -2 || destination == -5 || destination == -6) target = wrapper_.room_id();
    else if (destination == -3) target = gs_spid_;
    else if (destination >= 0 && destination <= 23 && mode_ == 1) target = wrapper_.room_id();
    else return false;
    if (form.validate() != 0) return false;
    bool ok = false;
    guarded("send_to_peer", [&] {
        const std::vector<uint8_t> bytes = net_form_to_bytes(form);
        // An empty result leaves ok false, which is why guarded's own return value, true in this
        // case, is not used.
        if (bytes.empty()) return;
        wrapper_.put_game_data(target, (form.hdr_flag & kNetFlagReliable) ? 16 : 17, bytes.data(), int(bytes.size()));
        ok = true;
    });
    return ok;
}

void NetCli::update() {
    guarded("update", [&] {
        wrapper_.try_init_ping();
        quPollRecv();
        quPollSend();
        wrapper_.recv_pump();
        // Runs after the receive steps, so a state change they deliver decides whether this update
        // may ping.
        slot_step();
    });
    // An unanswered leave closes every session, the game server's too: said once, by name.
    if (ms_leave_timer_.m_enable && net_timer_expired(ms_leave_timer_)) {
        log_print(13, "the matching server did not answer the leave in 5 s; every session closed\n");
        close_all(0);
    }
    if (dist_leave_timer_.m_enable && net_timer_expired(dist_leave_timer_)) {
        log_print(13, "the distributor did not answer the leave in 5 s; every session closed\n");
        close_all(0);
    }
}

void NetCli::close_all(int reason) {
    try {
        wrapper_.close_sessions();
    } catch (const qulib::QuException& e) {
        log_print(13, "QuException caught at %s: %s\n", "", e.what());
        set_error_flags(0x10);
    } catch (const std::exception& e) {
        log_print(13, "exception caught at %s: %s\n", "", e.what());
        set_error_flags(0x10);
    } catch (...) {
        log_print(13, "unknown exception at %s.\n", "");
        set_error_flags(0x10);
    }
    // Clears bits 0 to 9, CONNECTING_MS to ROOM_CREATOR; LOST_CONNECTION_GS is bit 10 and stays
    // for the caller to see.
    state_ &= ~0x3FFu;
    gs_spid_ = 0;
    reset_matching_record();
    ms_leave_timer_.m_enable = false;
    dist_leave_timer_.m_enable = false;
    // start_matching is refused until a new ping answer marks the slot usable again; the address
    // itself is kept.
    for (MatchingSlot& s : slots_) s.usable = false;
    if (reason == 0 || reason == 1) state_ |= ERROR;
}

// ---- matching slots ------------------------------------------------------------------

void NetCli::slot_step() {
    for (int i = 0; i < 2; ++i) {
        MatchingSlot& s = slots_[i];
        if (s.address_known || !wrapper_.ping_initialised() || i == 1) continue;  // slot 1 never gets one
        // Read once the title server offers it, or, failing that, after the slot's 15 s.
        if (!gn_matching_server_available() && !net_timer_expired(s.address_timer)) continue;
        char addr[64] = {0};
        int mport = 0;
        int pport = 0;
        // A failed read is tried again on the next update; a good one is kept, since address_known
        // skips the slot from then on.
        if (!gn_matching_server_info(addr, int(sizeof addr), &mport, &pport)) continue;
        std::snprintf(s.address, sizeof s.address, "%s", addr);
        if (mport > 0 && mport < 65536) s.matching_port = mport;
        if (pport > 0 && pport < 65536) s.ping_port = pport;
        s.address_known = true;
        QWS_PING_TARGET_REC rec;
        // The library keeps endpoints as numbers (a<<24|b<<16|c<<8|d, port as is).
        rec.addr = ntohl(uint32_t(inet_addr(s.address)));
        rec.port = uint32_t(s.ping_port);
        rec.probe_id = 102030;
        rec.timeout_ms = 2000;
        wrapper_.add_ping_target(i, rec);
    }
    if (state_ & kBusyBits) return;
    if (!slot_timer_.m_enable || !net_timer_expired(slot_timer_)) return;
    for (MatchingSlot& s : slots_) {
        if (!s.address_known) continue;
        if (!wrapper_.start_ping())
            for (MatchingSlot& o : slots_) o.usable = false;
        // Restarted only when a slot has an address; without one the timer stays expired, so the
        // first address to arrive is pinged in that same update if no busy bit is set.
        net_timer_start(slot_timer_, 60000);
        return;
    }
}

// ---- wrapper callbacks ---------------------------------------------------------------------

void NetCli::on_matching_connected() {
    if (state_ & CONNECTING_MS) state_ = (state_ & ~CONNECTING_MS) | CONNECTED_MS;
}

// The first result ends the session whether it is good, bad or of another kind: DISCONNECTING_MS
// is set at once, so a second result is ignored. After a success, is_matching_finished turns true
// when the leave completes.
void NetCli::on_matching_result(const uint8_t* bytes, int length) {
    if (state_ & DISCONNECTING_MS) return;
    state_ = (state_ & ~CONNECTED_MS) | DISCONNECTING_MS;
    if (bytes && length > 0 && bytes[0] == NetForm_MatchResult2::KIND) apply_match_result(bytes, length);
    wrapper_.mc_leave();
    net_timer_start(ms_leave_timer_, 5000);
}

void NetCli::apply_match_result(const uint8_t* bytes, int length) {
    std::unique_ptr<AbstractNetForm> f = net_form_read(bytes, size_t(length));
    if (!f || f->kind() != NetForm_MatchResult2::KIND) return;
    auto& r = static_cast<NetForm_MatchResult2&>(*f);
    // Result 0 succeeds, 1 sets MATCH_FAILED, and 0x21 sets neither because bit 0x20 is present;
    // then only the leave follows.
    if (r.result == 0) {
        state_ |= MATCH_SUCCEEDED;
        matching_take_result(r);
        lobby_attr_ = uint16_t(r.lobby_attr);
        room_attr_ = uint16_t(r.room_attr);
        gs_version_ = r.gs_version;
    } else if (!(r.result & 0x20)) {
        state_ |= MATCH_FAILED;
    }
}

void NetCli::on_matching_left() {
    state_ &= ~DISCONNECTING_MS;
    ms_leave_timer_.m_enable = false;
}

void NetCli::on_matching_lost(const uint8_t* reason) {
    close_all(0);
    refresh_matching_slots();
    log_print(13, "disconnected from ms. (matching aborted:%d\n", int(read_reason(reason)));
}

void NetCli::on_distributor_joined() {
    if (!(state_ & CONNECTING_DIST)) return;
    QWS_ROOM_REC room;
    room.lobby_key = uint32_t(lobby_attr_) | 0x80000000u;
    // The top bits tell the two keys apart: lobby 5 becomes 0x80000005 and room 5 becomes
    // 0xA0000005.
    room.room_key = uint32_t(room_attr_) | 0xA0000000u;
    const bool lobby = gamenet_imports().lobby_is_joined();
    char text[64];
    // In mode 1, outside a lobby and with the default version, this gives "-rm 1 -cl 0
    // -ver0e00e00e".
    std::snprintf(text, sizeof text, "-rm %d -cl %d -ver%08x", mode_ == 1 ? 1 : 0, lobby ? 1 : 0, gs_version_);
    QWS_ROOM_OPT opt;
    opt.value[0] = 10000;
    opt.value[1] = 28;
    opt.room_kind = game_server_id_;
    opt.text = text;
    opt.text_len = int32_t(std::strlen(text));
    uint16_t id = 0;
    wrapper_.create_join_room(room, opt, &id);
}

void NetCli::on_room_joined(const uint8_t* reply) {
    if (state_ & CONNECTING_DIST) state_ = (state_ & ~CONNECTING_DIST) | CONNECTED_DIST;
    // Bit 0x04 of byte 6 marks this cabinet as the creator, so a non-null reply must have at least
    // seven bytes.
    if (reply && (reply[6] & 0x04)) state_ |= ROOM_CREATOR;
    gs_spid_ = wrapper_.game_server_id();
    // The game server may not be known yet; then gs_spid_ stays 0 and on_GsLaunch sets
    // CONNECTED_GS later. Until then send_to_peer refuses everything.
    if (gs_spid_ != 0) state_ |= CONNECTED_GS;
}

void NetCli::on_distributor_left() {
    state_ &= ~DISCONNECTING_DIST;
    dist_leave_timer_.m_enable = false;
}

// No length comes with the data, so the kind's table size decides how much is read and the buffer
// must hold that much. Bundles are refused, since their size depends on their contents.
void NetCli::on_app_data(const uint8_t* data) {
    if (!data) return;
    const int kind = data[0];
    if (kind >= kNetFormKindCount || kind == NetForm_Multi::KIND || kind == NetForm_UdpMulti::KIND) return;
    const int size = net_form_table_size(kind);
    if (size <= 0) return;
    net_trace_bytes(data, size);
    on_game_data(0, data, size);
}

void NetCli::on_game_server_lost(const uint8_t* reason) {
    refresh_matching_slots();
    // Set before close_all, whose mask leaves this bit alone, so the loss stays visible until the
    // next start_matching.
    state_ |= LOST_CONNECTION_GS;
    close_all(0);
    log_print(13, "disconnected from gs. (connection aborted:%d)\n", int(read_reason(reason)));
}

void NetCli::on_game_data(uint32_t sender, const uint8_t* data, int length) {
    if (!data || length <= 0) return;
    std::unique_ptr<AbstractNetForm> f = net_form_read(data, size_t(length));
    if (!f) return;
    if (f->validate() != 0) return;
    const bool server_mark = (f->hdr_flag & kNetFlagServer) != 0;
    // Mode 0 takes only server-marked forms; mode 1 also passes unmarked ones on to the game
    // server's receivers.
    if (!server_mark && mode_ == 0) return;
    int code = 0;
    // Zero ids are excluded because gs_spid_ is 0 before the server is known, and a sender of 0
    // would otherwise match it.
    if (sender != 0 && sender == wrapper_.room_id()) code = -2;
    else if (sender != 0 && sender == gs_spid_) code = -3;
    // The mark is written by whoever sends: a server-marked form counts only when the
    // transport says it came from the game server or the room.
    if (server_mark && code == 0) {
        log_print(11, "gamenet: server-marked %s from member 0x%08x dropped\n", net_form_kind_name(f->kind()), sender);
        return;
    }
    net_dispatch_form(server_mark ? 0 : 1, NetSource(code, sender), *f);
}

void NetCli::on_ping_result(int slot, int state) {
    if (slot < 0 || slot > 1) return;
    MatchingSlot& s = slots_[slot];
    const bool was = s.usable;
    // State 1 makes the slot usable, 2 and 3 make it unusable, and another value changes nothing.
    if (state == 1) {
        s.usable = true;
        s.fresh = true;
    } else if (state == 2 || state == 3) {
        s.usable = false;
    }
    // Once per change: what opens and closes the network battles' entries. The first time a
    // slot is usable is said at the default level (the network entries open); the later
    // changes of a ping that comes and goes only in detail.
    static bool said_usable[2] = {false, false};
    if (s.usable != was) {
        const bool first = s.usable && !said_usable[slot];
        said_usable[slot] = said_usable[slot] || s.usable;
        log_print(first ? LOG_SEV_NOTICE : 13, "gamenet: matching slot %d %s\n", slot,
                  s.usable ? "usable (its ping answered)" : "unusable");
    }
}

// Completes the connection when the room was joined before its game server had an id. That first
// announcement has to come with code -2, since -3 needs gs_spid_ to be known already.
bool NetCli::on_GsLaunch(NetSource source, NetForm_GsLaunch& form) {
    if (source.code != -2 && source.code != -3) return false;  // only the room or its game server names it
    gs_spid_ = form.gs_spid;
    state_ |= CONNECTED_GS;
    return true;
}

}  // namespace ncli
