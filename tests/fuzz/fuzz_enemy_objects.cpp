// Fuzz target for the enemy-object form handlers: a run of forms from untrusted bytes
// (NetForm_EneObj, NetForm_EneObjNotify, NetForm_EneDamage, NetForm_EneHopper and any other
// kind) applied to a cabinet of a co-operative battle with a stage row of plant points,
// missile routes and hopper points, with an object frame after each.
// Input: [flags byte: bit 0 this cabinet is the master] then repeated
// [length u16 little-endian][form bytes].
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "enemy/ene_data.h"
#include "enemy/ene_event.h"
#include "enemy/ene_forms.h"
#include "enemy/ene_links.h"
#include "enemy/enemy_imports.h"
#include "enemy/ene_manager.h"
#include "enemy/object/ene_obj.h"
#include "form_stream.h"
#include "netform/forms.h"
#include "player/player.h"

namespace {

uint32_t g_now = 0;
bool g_master = false;

EnePlacement point(float x, float y, float z, int group, int step) {
    EnePlacement p;
    p.pos[0] = x, p.pos[1] = y, p.pos[2] = z;
    p.group = uint8_t(group), p.step = uint8_t(step);
    return p;
}

EneData make_data() {
    EneData d;
    EneStageRow row;
    row.enemy_team = 1;
    row.has_b = row.has_c = row.has_d = true;
    for (int i = 0; i < 6; ++i) row.b.entries.push_back(point(float(i) * 10, 0, 0, 0, 0));
    row.b.count = 6;
    EneRoute r;
    r.length = 600;
    r.divisor = 60;
    row.c.routes = {r, r};
    row.d.entries = {point(0, 0, 0, 0, 0),  point(30, 0, 0, 0, 1),  point(30, 0, 10, 0, 1), point(60, 5, 0, 0, 2),
                     point(90, 0, 0, 10, 0), point(90, 0, 30, 10, 1), point(-90, 0, 0, 11, 0)};
    row.d.count = int(row.d.entries.size());
    d.stages = {row};
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const EneData stage = make_data();
    if (size < 1) return 0;
    g_master = (data[0] & 1) != 0;
    game_flow().play_type = 7;
    ene_param_init();
    ene_data_install(&stage);
    ene_data_set_context_override(true, 0, 0);
    battle_setup().random_values.assign(61, 0);
    for (int i = 0; i < 61; ++i) battle_setup().random_values[size_t(i)] = (i * 4099) % 32768;
    EnemyImports& l = enemy_imports();
    l.send_now = [](AbstractNetForm&) { return true; };
    l.queue = [](AbstractNetForm&) {};
    l.battle_clock_ms = [] { return g_now; };
    l.own_spid = [] { return 0x10u; };
    set_local_player(0);
    set_master_player(g_master ? 0 : 3);
    ene_set_frame_advance_override(4.0f);
    g_now = 100000;
    ene_manager_begin(nullptr);
    ene_obj_list_init();
    fuzz_forms_len16(data, size, 1, [](AbstractNetForm* f) {
        if (f) ene_dispatch_form(*f);
        g_now += 700;
        ene_manager_update();
        ene_obj_list_update();
    });
    // Whatever arrived, the objects stay sound.
    const EneObjList* list = ene_obj_list();
    if (!list || list->objs.size() > 31u * 255u) std::abort();
    for (const EneObj& o : list->objs) {
        if (o.state < 0 || o.state > 5 || o.kind < 0 || o.kind > 2) std::abort();
        if (!std::isfinite(o.hp) || !std::isfinite(o.hp_max)) std::abort();
        if (enemy_id_event_key(o.id) < 1 || enemy_id_serial(o.id) < 1) std::abort();
    }
    ene_obj_list_term();
    ene_manager_end();
    enemy_imports() = enemy_imports_defaults();
    ene_set_frame_advance_override(0);
    ene_data_set_context_override(false, 0, 0);
    ene_data_install(nullptr);
    battle_setup().random_values.clear();
    game_flow().play_type = 0;
    return 0;
}
