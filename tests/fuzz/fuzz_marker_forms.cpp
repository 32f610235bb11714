// Fuzz target for the marker and happening form handlers: a run of forms from untrusted
// bytes, applied to the master's cabinet holding three markers and a planned repair-box
// and capsule happening over four drop points, with a task pass after each form.
// Input: repeated [kind selector u8][length u8][form bytes]; the form's kind byte is
// replaced by the selected kind (RepairEvent, AriseEvent4, SetMarker, UpdateMarker,
// MarkerStatus, TouchMarker, DamageMarker, SetHappening, NotifyHappening).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/task.h"
#include "core/battlesetup.h"
#include "field/happening.h"
#include "field/marker.h"
#include "form_stream.h"
#include "netform/forms.h"
#include "player/player_system.h"

namespace {

void rule(GameRuleRecord& r) {
    game_rule_init(&r);
    r.stage = 0;
    r.time = 600;
    r.flags &= ~(1u << 3);  // happenings allowed
    HappeningRule h;
    h.chance = 100;
    h.fewest = h.most = 2;
    h.slots[0] = {4, 10, 3, 6, 0, 0, 5, 0};
    h.slots[1] = {5, 10, 3, 6, 10, 20, 4, 0};
    happening_rule_store(h, r);
}

std::vector<HappeningStagePoint> points() {
    std::vector<HappeningStagePoint> v;
    for (int i = 0; i < 4; ++i) v.push_back({0, {{float(i) * 10, 0, 0}, 7 | (i & 1 ? 8 : 16), 0}});
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint8_t kKinds[] = {70, 73, 120, 121, 122, 123, 124, 126, 127};
    task_system_init();
    player_reset();
    player_system().enter_local(0, false, 0, "pilot");
    set_master_player(0);
    rule(battle_setup().rule);
    happening_points_set(points());
    marker_task_open();
    happening_task_open();
    for (int i = 0; i < 3; ++i) marker_set(i + 1, {float(i) * 20, 0, 0}, {0, 0, 0}, 1, 90, i == 2 ? 1 : 0, 0);
    fuzz_forms_kinded(data, size, kKinds, sizeof kKinds, [](AbstractNetForm& f) {
        if (f.kind() == 126 || f.kind() == 127) happening_on_form(f);
        else marker_receive(f);
        run_tasks();
    });
    // Whatever arrived, every marker keeps a state, a team and a carrier it can have, and
    // the carried table names markers of the list or none.
    MarkerTaskWork* w = marker_task_work();
    if (!w || w->count != 3) std::abort();
    MarkerRef r = nullptr;
    for (bool ok = marker_first(r) && r; ok; ok = marker_next(r)) {
        if (r->state < 0 || r->state > 14 || r->team < -1 || r->team > 1) std::abort();
        if (r->carrier < -1 || r->carrier > 23 || r->last_carrier < -1 || r->last_carrier > 23) std::abort();
    }
    for (int32_t c : w->carried) {
        MarkerRef m = nullptr;
        if (c != -1 && !marker_find(m, uint32_t(c))) std::abort();
    }
    if (std::vector<Happening>* list = happening_list()) {
        for (const Happening& h : *list)
            for (const HappeningUnit& u : h.units)
                if (u.point < -1 || u.point > 3 || u.state < 0 || u.state > 4) std::abort();
    }
    close_all_tasks();
    player_reset();
    game_rule_init(&battle_setup().rule);
    happening_points_reset();
    return 0;
}
