// Fuzz target for the communication message handler: received message forms from
// untrusted bytes, handed to a cabinet with its own player, two bots here, remote
// players around it and a few control points.
// Input: repeated [length u8][form bytes]; the form's kind byte is forced to the
// message kind, so every input reaches the handler.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "hud/msg_comm.h"
#include "netform/forms.h"

namespace {
void install_cabinet() {
    CommLinks l;
    l.local_player = [] { return 2; };
    l.simulated_here = [](int p) { return p == 2 || p == 7 || p == 15; };
    l.computer_driven = [](int p) { return p == 7 || p == 15; };
    l.is_enemy_of_local = [](int p) { return p >= 12 && p < 24; };
    l.same_team = [](int a, int b) { return (a >= 12) == (b >= 12); };
    l.team = [](int p) { return p >= 0 && p < 24 ? (p >= 12) : -1; };
    l.position = [](int p, Vec3& out) {
        if (p < 0 || p >= 24) return false;
        out = Vec3{float(p * 20), 0, 0};
        return true;
    };
    l.network_task = [] { return true; };
    l.control_point_name = [](int i) -> const char* { return i >= 0 && i < 5 ? "P" : nullptr; };
    l.speaker = [](int p) { return MsgSpeaker{p >= 0 && p < 24, -1, p % 23}; };
    l.play_voice = [](uint32_t, bool, int, int) { return 1; };
    l.play_stream_voice = [](uint32_t) { return 2; };
    l.post_chat_notice = [](int, int, const char* t, int, int) { (void)t[0]; };
    l.console_print = [](int, const char* t, int) { (void)t[0]; };
    l.bot_receive_chat = [](int, int, int, int, int) {};
    comm_set_links(l);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        msgdb_build_index();
        ready = true;
    }
    install_cabinet();
    size_t at = 0;
    int forms = 0;
    std::vector<uint8_t> buf;
    while (at < size && forms < 64) {
        const size_t len = data[at++];
        if (len == 0 || len > size - at) break;
        buf.assign(data + at, data + at + len);
        at += len;
        ++forms;
        buf[0] = uint8_t(NetForm_Message::KIND);
        std::unique_ptr<AbstractNetForm> f = net_form_read(buf.data(), buf.size());
        if (f) comm_receive_message_form(*f);
    }
    comm_links_reset();
    return 0;
}
