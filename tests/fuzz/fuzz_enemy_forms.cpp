// Fuzz target for the received enemy forms: a run of forms from untrusted bytes applied
// to the master cabinet of a co-operative battle, with a manager frame after each.
// Input: repeated [length u16 little-endian][form bytes].
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/gameflow.h"
#include "enemy/ene_data.h"
#include "enemy/ene_event.h"
#include "enemy/ene_forms.h"
#include "enemy/ene_id.h"
#include "enemy/ene_links.h"
#include "enemy/enemy_imports.h"
#include "enemy/ene_manager.h"
#include "enemy/ene_record.h"
#include "form_stream.h"
#include "netform/forms.h"
#include "player/player.h"

namespace {

uint32_t g_now = 0;
int g_sent = 0;

EneGroupTable make_table() {
    EneGroupTable t;
    EneGroup zako;
    zako.event_type = 2;
    zako.weight = 1;
    zako.size = 4;
    for (int i = 0; i < 4; ++i) zako.members.push_back({5, 1, 0, 0});
    EneGroup robots;
    robots.event_type = 4;
    robots.weight = 2;
    robots.size = 6;
    robots.members = {{1, 0, 0, 0}, {2, 0, 1, 0}};
    EneGroup boss;
    boss.event_type = 3;
    boss.weight = 1;
    boss.size = 3;
    boss.members = {{3, 0, 2, 0}, {4, 1, 0, 0}};
    t.groups = {zako, robots, boss};
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const EneGroupTable table = make_table();
    game_flow().play_type = 7;
    EnemyImports& l = enemy_imports();
    l.send_now = [](AbstractNetForm&) { return ++g_sent, true; };
    l.queue = [](AbstractNetForm&) { ++g_sent; };
    l.queue_as = [](AbstractNetForm&, int) { ++g_sent; };
    l.battle_clock_ms = [] { return g_now; };
    l.own_spid = [] { return 0x10u; };
    set_local_player(0);
    set_master_player(0);
    ene_set_frame_advance_override(30.0f);   // half a second a frame: timers run out
    g_now = 100000;
    ene_manager_begin(nullptr);
    ene_set_current_group_table(&table);
    fuzz_forms_len16(data, size, 0, [](AbstractNetForm* f) {
        if (f) ene_dispatch_form(*f);
        g_now += 500;
        ene_manager_update();
    });
    // Whatever arrived, the lists stay within their bounds.
    const auto* list = ene_event_list();
    if (!list || list->size() > size_t(ENE_EVENT_KEY_MAX)) std::abort();
    for (const EneEvent& e : *list)
        if (e.key < 1 || e.key > ENE_EVENT_KEY_MAX) std::abort();
    if (ene_record_count() > ENE_RECORD_MAX) std::abort();
    for (int cp = 0; cp < ENE_CONTROL_POINTS; ++cp)
        if (ene_control_point_state(cp) < 0 || ene_control_point_state(cp) > 3) std::abort();
    ene_manager_end();
    ene_set_current_group_table(nullptr);
    enemy_imports() = enemy_imports_defaults();
    ene_set_frame_advance_override(0);
    game_flow().play_type = 0;
    return 0;
}
