// Fuzz target for the communication message handler: received message forms from
// untrusted bytes, handed to a cabinet with its own player, two bots here and remote
// players around it, on the real player records.
// Input: repeated [length u8][form bytes]; the form's kind byte is forced to the
// message kind, so every input reaches the handler.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/task.h"
#include "gamenet/lifecycle.h"
#include "hud/hud_imports.h"
#include "hud/msg_comm.h"
#include "player/player.h"
#include "player/player_system.h"
#include "player/player_work.h"
#include "netform/forms.h"

namespace {
// Cabinet of player 2 with bots 7 and 15 run here; players 12..23 are the other team and
// stand 20 units apart along x; the network task's gate is answered by a real session task.
void install_cabinet() {
    auto& records = player_system().records();
    for (int p = 0; p < kPlayerCount; ++p) {
        PlayerWork& w = records[size_t(p)];
        w = PlayerWork{};
        w.id = p;
        w.state = 5;
        w.team = w.team2 = p >= 12 ? 1 : 0;
        w.bot_index = p == 7 || p == 15 ? p : -1;
        w.flags = pflag::ENTERED | (p == 2 || p == 7 || p == 15 ? pflag::HERE : pflag::REMOTE);
        w.voice_type = uint8_t(p % 23);
        w.pos = Vec3{float(p * 20), 0, 0};
    }
    set_local_player(2);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        msgdb_build_index();
        task_system_init();
        net_session_task_open();
        hud_imports().line_voice = [](int32_t, int) { return 1; };
        hud_imports().net_queue_form = [](AbstractNetForm&, int) {};
        hud_imports().net_send_form = [](AbstractNetForm&, int) { return true; };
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
    return 0;
}
