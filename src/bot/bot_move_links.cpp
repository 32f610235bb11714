// The navigation set-up's stage probes over the dynamic collision world, and the ace
// tackle's target in the movement controller.
#include "bot/bot_move_links.h"

#include "base/objhandle.h"
#include "bot/behave/bot_world.h"
#include "movectrl/robctrl.h"
#include "objective/plant.h"
#include "player/player.h"
#include "player/player_work.h"
#include "model/colworld.h"
#include "stgobj/stgobj.h"

namespace {

constexpr float kRayLength = 9999.0f;

// The owner of the first dynamic body a ray straight down from `from` meets; none when it
// meets nothing.
uint32_t first_owner_below(const float from[3]) {
    const ColSegment seg{Vec3{from[0], from[1], from[2]}, 0.0f, Vec3{from[0], from[1] - kRayLength, from[2]}};
    ColHit h{};
    if (!colquery_line(seg, nullptr) || !colquery_get_result_default(&h)) return OBJ_HANDLE_NONE;
    return h.owner;
}

// A field object's key carries its type in bits 12..19.
bool field_object_of_type(uint32_t owner, int type) {
    return owner != OBJ_HANDLE_NONE && obj_handle_kind(owner) == OBJ_KIND_FIELD_OBJECT && int((owner >> 12) & 0xFFu) == type;
}

}  // namespace

bool bot_stage_cell_probe(const float centre[3], uint32_t keys[2], int* unit) {
    keys[0] = keys[1] = 0xFFFFFFFFu;
    if (unit) *unit = -1;
    if (!colworld() || !centre) return false;
    const float under[3] = {centre[0], centre[1] - 0.5f, centre[2]};
    const uint32_t a = first_owner_below(under);
    if (field_object_of_type(a, BOT_BARRIER_UNDER_TYPE)) {
        keys[0] = a;
    } else if (a != OBJ_HANDLE_NONE && obj_handle_kind(a) == OBJ_KIND_STGOBJ_UNIT && unit) {
        const int32_t u = int32_t(a & 0x0FFFFFFFu);
        // Units the stage objects do not hold (a stale body) are not taken.
        if (!stgobj_work() || u < stgobj_unit_count()) *unit = u;
    }
    const float over[3] = {centre[0], centre[1] + 2.5f, centre[2]};
    const uint32_t b = first_owner_below(over);
    if (field_object_of_type(b, BOT_BARRIER_OVER_TYPE)) keys[1] = b;
    return true;
}

bool bot_stage_object_alive(uint32_t key) {
    if (key >= 0xF0000000u) return false;
    // A stage object still waiting for its field object stands; a live one stands while it
    // has life left.
    if (const StgObject* o = stgobj_find_object(int32_t(key))) return o->state == 0 || o->life_ratio > 0.0f;
    if (const PlantRecord* p = plant_find(int32_t(key))) return !(p->flags & PLF_DESTROYED);
    return false;
}

int bot_stage_lift_count() {
    const StgObjWork* w = stgobj_work();
    int n = 0;
    if (w)
        for (const StgObject& o : w->objects) n += o.kind == 5;
    return n;
}

bool bot_stage_lift(int index, float pos[3], int* id) {
    const StgObjWork* w = stgobj_work();
    if (!w || index < 0) return false;
    for (const StgObject& o : w->objects) {
        if (o.kind != 5 || index-- > 0) continue;
        pos[0] = o.pos.x, pos[1] = o.pos.y, pos[2] = o.pos.z;
        if (id) *id = o.owner_key;
        return true;
    }
    return false;
}

bool bot_stage_lift_stop_pair(int index, float a[3], float b[3]) {
    Vec3 p{}, q{};
    if (!stgobj_get_point(index, &p, &q)) return false;
    a[0] = p.x, a[1] = p.y, a[2] = p.z;
    b[0] = q.x, b[1] = q.y, b[2] = q.z;
    return true;
}

void bot_tackle_target(int player, int32_t target, int option) {
    if (player < 0 || player >= 24) return;
    PlayerWork* w = get_player_work(PlayerId(player));
    RobCtrl* r = w ? w->robctrl : nullptr;
    if (!r) return;
    r->target_handle = target;
    r->special_arg = option;
}

