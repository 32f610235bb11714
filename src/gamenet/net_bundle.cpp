// Bundles of battle forms, the client's sending side and the null sender.
#include "gamenet/net_bundle.h"

#include "base/log.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "netform/forms.h"

// Collects battle forms into one bundle and hands the bundle to a sending side in a single call. A
// queue does nothing until setup gives it a bundle and a sender; then push adds forms and flushes
// by itself when the byte limit would be passed, while a call to flush sends the remainder. The
// base sender's methods drop what they get, so a side overrides just the routes it serves.
PacketSenderBase::~PacketSenderBase() = default;
void PacketSenderBase::send_to_group(int, AbstractNetForm&) {}
void PacketSenderBase::send_to_destination(int, AbstractNetForm&) {}
void PacketSenderBase::send_to_game_server(AbstractNetForm&) {}

void ClientPacketSender::send_to_game_server(AbstractNetForm& form) {
    if (net_get_task()) net_send_form(form, net_get_my_player_id());
}

ClientPacketSender& ClientPacketSender::instance() {
    static ClientPacketSender s;
    return s;
}

SenderIF::~SenderIF() = default;

SenderIF& net_null_sender() {
    static SenderIF* const s = new SenderIF();  // never destroyed: receivers may ask at exit
    return *s;
}

MultiFormQueue::MultiFormQueue() = default;
MultiFormQueue::~MultiFormQueue() = default;

void MultiFormQueue::setup(bool reliable, uint32_t limit, PacketSenderBase* side) {
    mode = to_game_server;
    destination = -1;
    group = 0;
    byte_limit = limit;
    sender = side;
    if (reliable) bundle = std::make_unique<NetForm_Multi>();
    else bundle = std::make_unique<NetForm_UdpMulti>();
    // The count starts at the table size of kind 0 rather than at zero, so the limit covers that
    // fixed part too.
    current_size = uint32_t(net_form_table_size(0));
}

void MultiFormQueue::push(const AbstractNetForm& form) {
    if (!sender || !bundle) return;
    if (form.form_list()) {
        // The wire cannot carry a bundle inside a bundle.
        log_print(11, "gamenet: a bundle is not queued into a bundle\n");
        return;
    }
    const uint32_t size = uint32_t(form.wire_size());
    // With a limit of 1000, a count of 950 and a form of 100 bytes, the held forms go out first
    // and this one opens the next bundle. A form larger than the limit is still queued, alone.
    if (current_size + size > byte_limit) flush();
    bundle->form_list()->push_back(net_form_share(form));
    current_size += size;
}

void MultiFormQueue::flush() {
    if (!sender || !bundle) return;
    if (bundle->form_list()->empty()) return;
    switch (mode) {
        case to_game_server: sender->send_to_game_server(*bundle); break;
        case to_destination: sender->send_to_destination(destination, *bundle); break;
        case to_group: sender->send_to_group(group, *bundle); break;
        default: break;
    }
    // Cleared whatever the sender did, so forms dropped for want of a session task are not sent
    // again.
    clear();
}

void MultiFormQueue::clear() {
    if (bundle) bundle->form_list()->clear();
    current_size = uint32_t(net_form_table_size(0));
}

void MultiFormQueue::reset() {
    mode = to_game_server;
    destination = -1;
    group = 0;
    current_size = 0;
    byte_limit = 0;
    sender = nullptr;
    bundle.reset();
}

int MultiFormQueue::count() const { return bundle ? int(bundle->form_list()->size()) : 0; }
