// Fuzz target for the received player forms: a run of forms from untrusted bytes,
// each with the station it claims to come from, applied to a cabinet whose pilot
// and one remote player are in the battle, with a player update after each form.
// Input: repeated [station byte][length u16 little-endian][form bytes].
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "netform/forms.h"
#include "player/player_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto p = std::make_unique<PlayerSystem>();
    p->enter_local(1, false, 0, "pilot");
    NetForm_EntryPlayer5 entry;
    entry.pid = 3;
    entry.team = 1;
    p->net_apply_player_form_from(NetSource{0, 0x0A}, &entry);
    p->update_frame();
    size_t at = 0;
    int forms = 0;
    while (at + 3 <= size && forms < 64) {
        const uint8_t station = data[at];
        const size_t len = size_t(data[at + 1]) | size_t(data[at + 2]) << 8;
        at += 3;
        if (len > size - at) break;
        std::unique_ptr<AbstractNetForm> f = net_form_read(data + at, len);
        at += len;
        ++forms;
        if (!f) continue;
        // Stations 0x0A and 0x0B, the game server's relay, or this process.
        const NetSource src = station < 0x40 ? NetSource{0, 0x0A} : station < 0x80 ? NetSource{0, 0x0B}
                              : station < 0xC0 ? NetSource{-3, 0x0C}
                                               : NetSource{0, 0};
        p->net_apply_player_form_from(src, f.get());
        p->update_frame();
    }
    // Whatever arrived, the records stay within their ranges.
    for (int i = 0; i < kPlayerCount; ++i) {
        const PlayerWork& w = p->records()[size_t(i)];
        if (w.state < 0 || w.state > 127 || w.id != i) std::abort();
    }
    if (p->pickups().size() > size_t(kPickupSlots)) std::abort();
    return 0;
}
