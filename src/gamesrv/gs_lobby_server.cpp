// The lobby server: the member table of an open lobby, its announcements, clock
// answers, ping echoes, silence time-outs and the start request to the distributor.
#include <cstring>

#include "base/log.h"
#include "base/text.h"
#include "gamenet/net_sender.h"
#include "gamesrv/gs_lobby.h"
#include "gamesrv/gs_lobby_internal.h"

namespace gsm {
namespace {

// Keeps a table of 24 member slots for an open lobby and tells the members who enters and leaves.
// Forms arrive through the on_ handlers. Announcements to everybody and replies go out at once
// through the sender, while notices for one member wait in that member's bundle until update()
// flushes it. update() also frees slots whose silence timer has run out, so it must be called
// steadily. A start request from a member goes to the distributor and closes the lobby to
// newcomers.
constexpr uint32_t kFlushUs = 16000;
// Milliseconds, read against the millisecond clock; the flush period above is in microseconds, so
// 16000 there is 16 ms.
constexpr uint32_t kSilenceMs = 10000;
constexpr uint32_t kHasRule = 0x01;
constexpr uint32_t kClosed = 0x04;

void default_rule(NetForm_GameRule& r) {
    r = NetForm_GameRule();
    r.pid = -1;
    r.hdr_flag = kNetFlagReliable;
}

}  // namespace

// A null sender is replaced by the null sender object, so the handlers can send without checking.
GsLobbyImpl::GsLobbyImpl(SenderIF* s) : ReceiverIF(1), sender(s ? s : &net_null_sender()) {
    for (int i = 0; i < kLobbySlots; ++i) {
        LobbyMember& m = members[i];
        m.silence_timer.m_mode = 1;
        m.silence_timer.clock = net_get_monotonic_msec32;
        m.silence_timer.m_time = kSilenceMs;
        m.bundle.setup(true, kBundleLimitServer, this);
        m.bundle.mode = MultiFormQueue::to_destination;
        // The bundle's destination is the slot number, which comes back as the destination
        // argument of send_to_destination() when the bundle flushes.
        m.bundle.destination = i;
        m.bundle.group = 0;
        // Puts the slot into the same empty state that a leaving member leaves behind, with index
        // -1 as the mark of a free slot.
        free_slot(i);
    }
    start_ms = net_get_monotonic_msec32();
    flush_timer.m_mode = 2;
    flush_timer.clock = net_get_monotonic_usec;
    net_timer_start(flush_timer, kFlushUs);
    default_rule(rule);
}

GsLobbyImpl::~GsLobbyImpl() {
    for (LobbyMember& m : members) {
        m.bundle.clear();
        m.bundle.reset();
        m.bundle.bundle.reset();
    }
}

uint32_t GsLobbyImpl::station_of(NetSource source, const AbstractNetForm& form) {
    // With peer 7, a header naming 7 gives 7 and a header naming 9 gives 0. The 0 then finds no
    // member, so such a form cannot act for somebody else.
    if (source.peer == 0) return form.src_spid;
    return source.peer == form.src_spid ? source.peer : 0;
}

int GsLobbyImpl::find_member(uint32_t spid) const {
    // 0 stands for no station and must not match a slot.
    if (spid == 0) return -1;
    for (int i = 0; i < kLobbySlots; ++i)
        if (members[i].index >= 0 && members[i].spid == spid) return i;
    return -1;
}

// Call it only after the leave notice is built, because it wipes the spid that leave_form() reads.
void GsLobbyImpl::free_slot(int slot) {
    if (slot < 0 || slot >= kLobbySlots) return;
    LobbyMember& m = members[slot];
    m.index = -1;
    m.spid = 0;
    std::memset(m.name, 0, sizeof m.name);
    std::memset(m.clanname, 0, sizeof m.clanname);
    m.rank = m.scrm_rank = m.team_scrm_rank = m.difficulty = 0;
    m.level = 0;
    m.clan = m.place_id = m.card_id = 0;
    std::memset(m.avatar, 0, sizeof m.avatar);
    std::memset(m.nickname, 0, sizeof m.nickname);
    m.ribbon_gold = 0;
    m.silence_timer.m_enable = false;
    // Drops notices still queued for the old member, so the next one to take this slot does not
    // receive them.
    m.bundle.clear();
}

// Describes an occupied slot as an entry notice: pid carries the slot and cli_spid the member's
// station, while src_spid 0 and the server flag mark the lobby server as the origin. The slot is
// not range-checked here.
NetForm_EnterLobbyExt GsLobbyImpl::entry_form(int slot) const {
    const LobbyMember& m = members[slot];
    NetForm_EnterLobbyExt f;
    f.pid = int8_t(slot);
    f.hdr_flag = kNetFlagReliable | kNetFlagServer;
    f.src_spid = 0;
    f.time_stamp = net_get_monotonic_usec();
    f.cli_spid = m.spid;
    f.place_id = m.place_id;
    f.card_id = m.card_id;
    f.clan = m.clan;
    std::memset(f.clanname, 0, sizeof f.clanname);
    // Copies no more than the smaller of the two arrays; the memset before it leaves zeros in the
    // rest.
    std::memcpy(f.clanname, m.clanname, sizeof f.clanname < sizeof m.clanname ? sizeof f.clanname : sizeof m.clanname);
    copy_text_field(f.name, m.name, 31);
    std::memcpy(f.avatar, m.avatar, sizeof f.avatar);
    std::memcpy(f.nickname, m.nickname, sizeof f.nickname);
    f.rank = m.rank;
    f.scrm_rank = m.scrm_rank;
    f.team_scrm_rank = m.team_scrm_rank;
    f.difficulty = m.difficulty;
    f.level = m.level;
    f.ribbon_gold = m.ribbon_gold;
    f.padding = 0;
    return f;
}

NetForm_LeaveLobby GsLobbyImpl::leave_form(int slot) const {
    NetForm_LeaveLobby f;
    f.pid = int8_t(slot);
    f.hdr_flag = kNetFlagReliable | kNetFlagServer;
    f.src_spid = 0;
    f.time_stamp = net_get_monotonic_usec();
    f.cli_spid = members[slot].spid;
    return f;
}

// The time is taken when the form really goes out, so a form that waited in a bundle does not
// carry the time it was queued.
void GsLobbyImpl::stamp_and_send(int destination, AbstractNetForm& form) {
    form.hdr_flag |= kNetFlagServer;
    form.src_spid = 0;
    form.time_stamp = net_get_monotonic_usec();
    sender->send_to_peer(destination, form);
}

void GsLobbyImpl::send_to(int destination, AbstractNetForm& form) {
    if (destination == kNetDestRoomEach) {
        stamp_and_send(destination, form);
    } else if (destination >= 0 && destination < kLobbySlots && members[destination].index >= 0) {
        // Queued until a flush. A destination that is a free slot or out of range drops the form
        // without notice.
        members[destination].bundle.push(form);
    }
}

void GsLobbyImpl::send_to_destination(int destination, AbstractNetForm& form) { stamp_and_send(destination, form); }

void GsLobbyImpl::update() {
    // Bundles are flushed before the silence check, because free_slot() would throw away what is
    // still queued.
    if (net_timer_expired(flush_timer)) {
        for (LobbyMember& m : members)
            if (m.index >= 0) m.bundle.flush();
        // Restarts from the current clock rather than from the missed deadline, so a late update
        // causes one flush and not a burst.
        flush_timer.m_start_time = flush_timer.m_now = flush_timer.clock();
    }
    for (int i = 0; i < kLobbySlots; ++i) {
        LobbyMember& m = members[i];
        if (m.index < 0 || !net_timer_expired(m.silence_timer)) continue;
        // Built while the slot still holds the spid; everybody is told before the slot is reused.
        NetForm_LeaveLobby leave = leave_form(i);
        sender->send_to_peer(kNetDestRoomEach, leave);
        free_slot(i);
    }
}

// Admits a station to the lowest free slot. With slots 0 and 1 taken, the newcomer gets slot 2,
// the entries of 0 and 1 are queued in its bundle, and its own entry with pid 2 goes to everybody
// at once.
bool GsLobbyImpl::on_EnterLobbyExt(NetSource source, NetForm_EnterLobbyExt& form) {
    const uint32_t spid = station_of(source, form);
    if (form.src_spid == 0 || spid == 0) return true;
    // A repeated entry is ignored, so one station cannot hold two slots. It does not restart the
    // silence timer either.
    if (find_member(spid) >= 0) return true;
    int slot = -1;
    for (int i = 0; i < kLobbySlots && slot < 0; ++i)
        if (members[i].index < 0) slot = i;
    // A full table and a closed lobby get the same refusal: an entry form with pid -1 and the
    // asker's own spid, sent only as a reply.
    if (slot < 0 || (flags & kClosed)) {
        NetForm_EnterLobbyExt refusal;
        refusal.pid = -1;
        refusal.hdr_flag = kNetFlagReliable | kNetFlagServer;
        refusal.src_spid = spid;
        refusal.time_stamp = net_get_monotonic_usec();
        refusal.cli_spid = spid;
        sender->send_to_peer(kNetDestReply, refusal);
        return true;
    }
    LobbyMember& m = members[slot];
    m.index = slot;
    m.spid = spid;
    copy_text_field(m.name, form.name, 31);
    std::memset(m.clanname, 0, sizeof m.clanname);
    std::memcpy(m.clanname, form.clanname, sizeof form.clanname);
    m.rank = form.rank;
    m.scrm_rank = form.scrm_rank;
    m.team_scrm_rank = form.team_scrm_rank;
    m.difficulty = form.difficulty;
    m.level = form.level;
    m.clan = form.clan;
    m.place_id = form.place_id;
    m.card_id = form.card_id;
    std::memcpy(m.avatar, form.avatar, sizeof m.avatar);
    std::memcpy(m.nickname, form.nickname, sizeof m.nickname);
    m.ribbon_gold = form.ribbon_gold;
    // From here the member must ping within 10 seconds or update() removes it.
    net_timer_start(m.silence_timer, kSilenceMs);
    for (int i = 0; i < kLobbySlots; ++i) {
        if (i == slot || members[i].index < 0 || members[i].spid == spid) continue;
        NetForm_EnterLobbyExt earlier = entry_form(i);
        send_to(slot, earlier);
    }
    NetForm_EnterLobbyExt mine = entry_form(slot);
    send_to(kNetDestRoomEach, mine);
    return true;
}

// Turns the short entry form into the extended one and dispatches it to this same object, so both
// kinds follow one admission path. The source and src_spid pass through unchanged because
// station_of() compares them.
bool GsLobbyImpl::on_EnterLobby(NetSource source, NetForm_EnterLobby& form) {
    NetForm_EnterLobbyExt ext;
    ext.pid = form.pid;
    ext.src_spid = form.src_spid;
    ext.time_stamp = form.time_stamp;
    ext.cli_spid = form.cli_spid;
    ext.hdr_flag = kNetFlagReliable;
    copy_text_field(ext.name, form.name, 31);
    ext.rank = form.rank;
    return ext.dispatch(source, *this);
}

// A second leave from the same station finds no slot and is ignored, so the departure is announced
// once.
bool GsLobbyImpl::on_LeaveLobby(NetSource source, NetForm_LeaveLobby& form) {
    const int slot = find_member(station_of(source, form));
    if (slot < 0) return true;
    NetForm_LeaveLobby leave = leave_form(slot);
    sender->send_to_peer(kNetDestRoomEach, leave);
    free_slot(slot);
    return true;
}

// Answers any asker, member or not. client_time returns untouched so the asker can match the
// answer to its question.
bool GsLobbyImpl::on_QueryTime(NetSource, NetForm_QueryTime& form) {
    NetForm_ResponseTime r;
    r.pid = -1;
    r.hdr_flag = kNetFlagReliable | kNetFlagServer;
    r.src_spid = form.src_spid;
    r.time_stamp = net_get_monotonic_usec();
    r.cli_spid = form.cli_spid;
    r.client_time = form.client_time;
    // Milliseconds since this lobby server was created: start 5000 and now 12500 give 7500. The
    // unsigned subtraction stays right when the clock wraps once.
    r.server_time = net_get_monotonic_msec32() - start_ms;
    sender->send_to_peer(kNetDestReply, r);
    return true;
}

bool GsLobbyImpl::on_GameRule(NetSource source, NetForm_GameRule& form) {
    const uint32_t spid = station_of(source, form);
    if (form.src_spid != 0 && spid == 0) return true;
    // The first rule to arrive is kept for the life of the object. Later senders get that rule
    // back instead of their own, so all of them end up with the same one.
    if (!(flags & kHasRule)) {
        rule = form;
        flags |= kHasRule;
    }
    NetForm_GameRule answer = rule;
    answer.hdr_flag |= kNetFlagServer;
    answer.src_spid = form.src_spid;
    answer.time_stamp = net_get_monotonic_usec();
    sender->send_to_peer(kNetDestReply, answer);
    return true;
}

bool GsLobbyImpl::on_Ping2(NetSource source, NetForm_Ping2& form) {
    const int slot = find_member(station_of(source, form));
    if (slot < 0) return true;
    // Besides entry, this is the only place that restarts the silence timer; other forms from a
    // member do not keep it in the lobby.
    net_timer_start(members[slot].silence_timer, kSilenceMs);
    NetForm_Ping2 echo = form;
    echo.hdr_flag |= kNetFlagServer;
    echo.time_stamp = net_get_monotonic_usec();
    sender->send_to_peer(kNetDestReply, echo);
    return true;
}

bool GsLobbyImpl::on_NotifyLobby(NetSource source, NetForm_NotifyLobby& form) {
    if (form.purpose == 0) {
        if ((flags & kClosed) || find_member(station_of(source, form)) < 0) return true;
        // The start request carries the lowest difficulty among the members, held within 0..2.
        // Members with 2, 1 and 2 give 1, a lobby where everybody has 3 gives 2, and a negative
        // value gives 0.
        int lowest = 2;
        for (const LobbyMember& m : members)
            if (m.index >= 0 && m.difficulty < lowest) lowest = m.difficulty;
        if (lowest < 0) lowest = 0;
        NetForm_NotifyLobby start;
        start.pid = -1;
        start.hdr_flag = kNetFlagReliable | kNetFlagServer;
        start.src_spid = 0;
        start.time_stamp = net_get_monotonic_usec();
        start.purpose = 1;
        start.param8 = uint8_t(lowest);
        start.param16 = 0;
        start.param32 = 0;
        sender->send_to_distributor(start);
        // Set after the first request, so a second start is ignored and new entries are refused.
        // Nothing here clears it again.
        flags |= kClosed;
    } else if (form.purpose == 2) {
        // The distributor's answer comes as its application reply (no member station);
        // a member cannot close the lobby for everybody by claiming to be it.
        if (source.peer != 0) return true;
        NetForm_NotifyLobby notice;
        notice.pid = -1;
        notice.hdr_flag = kNetFlagReliable | kNetFlagServer;
        notice.purpose = 2;
        notice.param16 = form.param16;
        notice.param8 = 0;
        notice.param32 = 0;
        // Goes through send_to() because the notice has no src_spid or time stamp yet;
        // stamp_and_send() fills both.
        send_to(kNetDestRoomEach, notice);
    }
    return true;
}

}  // namespace gsm

// The caller owns the object and must hand it back to destroy_lobby_server(); null is accepted
// there and by the update.
gsm::GsLobbyImpl* create_lobby_server(SenderIF* sender) { return new gsm::GsLobbyImpl(sender); }
void destroy_lobby_server(gsm::GsLobbyImpl* server) { delete server; }
void lobby_server_update(gsm::GsLobbyImpl* server) {
    if (server) server->update();
}
