// The field equipment's services: the null and real FieldEquipmentServices, and the
// adapters other seams take (object owners, item references, the weapon code's item
// links, received item forms).
#include "field/field_equipment_services.h"

#include <algorithm>
#include <cmath>

#include "arms/armsparam.h"
#include "field/field_services_adapters.h"
#include "field/item.h"
#include "field/happening.h"
#include "field/machine.h"
#include "field/marker.h"
#include "netform/forms.h"

namespace {

NullFieldEquipmentServices g_null;
// Never null, which is why field_equipment_services() can dereference it without a test.
FieldEquipmentServices* g_current = &g_null;

// The top bit accepts any owner, including -1; otherwise bit n stands for owner n, so mask 0x8
// accepts owner 3 alone. The range test comes before the shift because shifting by a negative
// count is undefined.
bool owner_in_mask(int owner, uint32_t mask) {
    if (mask & 0x80000000u) return true;
    return owner >= 0 && owner < 24 && ((mask >> owner) & 1u);
}

// Progress of one pass over the item list, handed to the callback through its void pointer because
// a lambda without captures cannot reach the locals.
struct Walk {
    FieldItemIter* it;
    int n = 0;
    bool found = false;
};

// The n-th live item (list order) that the iterator selects, from position `from`.
bool advance(FieldItemIter& it, int from) {
    ItemTaskWork* w = item_task_work();
    if (!w) return false;
    Walk walk{&it, 0, false};
    struct Ctx {
        Walk* walk;
        int from;
    } ctx{&walk, from};
    // Each step starts again at the head of the list and skips to the wanted position, since the
    // iterator keeps a position and not a pointer. The callback returns true to go on and false to
    // stop.
    item_for_each(
        [](ItemWork& item, void* u) {
            auto* c = static_cast<Ctx*>(u);
            FieldItemIter& i = *c->walk->it;
            // The position counts every item visited, including dead ones and those that do not
            // match. With a match, a dead item and another match, the index goes from 0 to 2, and
            // the next search starts at 3.
            const int pos = c->walk->n++;
            if (pos < c->from || !(item.flags & IF_LIVE) || (item.flags & IF_DEAD)) return true;
            // A key other than -1 decides alone and the owner mask is then ignored.
            const bool match = i.key != -1 ? item.key == uint32_t(i.key) : owner_in_mask(item.owner, i.owner_mask);
            if (!match) return true;
            i.index = pos;
            i.current = Key(item.key);
            c->walk->found = true;
            return false;
        },
        &ctx);
    // Clearing current makes the item accessors fail once the walk is over. The index keeps the
    // last match, so a further step searches only behind it.
    if (!walk.found) it.current = -1;
    return walk.found;
}

// A record already in the handle is used as it is; the lookup by key runs only when it is null.
// The result can still have a null record, which machine_get_state tests for.
MachineRef ref_of(Handle h) {
    MachineRef r{uint32_t(h.key), h.record};
    if (!r.record) machine_find(r.key, r);
    return r;
}

// Deriving from the null services means that a question not overridden here keeps its null answer,
// such as -1 from machine_group. The :: before many calls is needed because the members hide the
// global functions of the same name.
class RealFieldServices final : public NullFieldEquipmentServices {
public:
    // Machines.
    Key machine_of_player(PlayerId p) override { return ::machine_of_player(p); }
    int machine_type_class(Key key) override { return ::machine_type_class(uint32_t(key)); }
    int machine_handle_type_class(Handle h) override { return ::machine_type_class(uint32_t(h.key)); }
    bool machine_get_position(Handle h, Vec3& pos, Vec3& rot) override {
        return ::machine_get_position(&pos, &rot, ref_of(h));
    }
    // The global function takes the player first and the machine second, the reverse of this
    // interface. Rider and item count calls below swap their arguments too.
    int machine_get_seat_of(Key machine, PlayerId p) override { return ::machine_get_seat_of(p, uint32_t(machine)); }
    bool machine_find(Key key, Handle& out) override {
        MachineRef r = machine_ref_none();
        if (!::machine_find(uint32_t(key), r)) return false;
        // Written only after a successful lookup, so a failed one leaves the caller's handle
        // alone.
        out = {key, r.record};
        return true;
    }
    int machine_get_state(Handle h) override {
        const MachineRef r = ref_of(h);
        // The state is the record's whole flags word, not a small step number; -1 means there is
        // no record.
        return r.record ? int(static_cast<const MachineWork*>(r.record)->flags) : -1;
    }
    float machine_get_life_ratio(Handle h) override { return ::machine_get_life_ratio(ref_of(h)); }
    int machine_get_attr(Handle h) override { return ::machine_get_team(ref_of(h)); }
    int machine_get_count() override { return ::machine_get_count(); }
    Key machine_get_by_index(int n) override { return ::machine_get_by_index(n); }
    float machine_get_life(Handle h) override { return ::machine_get_life(ref_of(h)); }
    bool machine_can_return(Handle h) override { return ::machine_revive_flag(ref_of(h)); }
    int machine_elapsed(Key key) override {
        const MachineWork* m = machine_find_record(uint32_t(key));
        return m ? m->age : -1;
    }
    void machine_set_hidden(Key key, bool hidden) override { machine_set_inactive(uint32_t(key), hidden ? 1 : 0); }
    void machine_resend(Key key) override { machine_resend_state(uint32_t(key)); }
    int machine_find_on_sight(Vec3 from, Vec3 to, Vec3& hit) override {
        // The pick takes a start and a displacement, not an end point: from x = 1 to x = 4 passes
        // 3 along x. The vector keeps its length and is not normalised.
        return ::machine_pick(from, vec3_sub(to, from), hit);
    }
    bool machine_get_info(Key key, MachineInfo& out) override {
        const MachineWork* m = machine_find_record(uint32_t(key));
        if (!m) return false;
        out.type = m->type;
        out.team = m->team;
        // The pilot is whoever rides seat 0.
        out.pilot = m->seats[0].rider;
        return true;
    }
    int machine_get_entry_len(Key key) override { return machine_get_seat_count(uint32_t(key)); }
    PlayerId machine_get_rider(Key key, int seat) override { return ::machine_get_rider(seat, uint32_t(key)); }
    void machine_hit(const HitArgs& h) override {
        if (!std::isfinite(h.multiplier)) return;
        MachineHit hit;
        hit.key = uint32_t(h.key);
        // The machine's class is turned into a target kind, clamped to 0..11 so that the parameter
        // lookup gets no kind outside that range.
        const int kind = std::clamp(arms_target_kind(1, ::machine_type_class(uint32_t(h.key))), 0, 11);
        // The weapon's value for this target is scaled by the hit's multiplier: a value of 50 with
        // 1.5 gives 75.
        hit.amount = float(get_arms_param_value(h.arms_id, h.owner, kind, h.alt)) * h.multiplier;
        hit.arms = h.arms_id;
        hit.shooter = h.owner;
        machine_damage(h.owner, hit);
    }

    bool item_iter_begin(FieldItemIter& it, Key key, uint32_t owner_mask) override {
        it.key = key;
        it.owner_mask = owner_mask;
        // Set before the search so that, if nothing matches, the index stays -1 and item_iter_next
        // refuses to go on.
        it.index = -1;
        return advance(it, 0);
    }
    bool item_iter_begin_owner(FieldItemIter& it, int owner) override {
        // Only owners 1..23 get their own bit, so owner 3 gives 0x8. Owner 0, negative owners and
        // those from 24 up select all owners; to walk player 0's items alone, call item_iter_begin
        // with mask 1.
        return item_iter_begin(it, -1, owner == 0 || owner < 0 || owner >= 24 ? 0x80000000u : 1u << owner);
    }
    // Restarts the walk from the head with a new mask but the same key, so the mask matters only
    // while that key is -1.
    bool item_iter_match(FieldItemIter& it, uint32_t mask) override { return item_iter_begin(it, it.key, mask); }
    bool item_iter_next(FieldItemIter& it) override { return it.index >= 0 && advance(it, it.index + 1); }
    bool item_iter_is_ready(const FieldItemIter& it) override {
        // The item is looked up again by key on each question, so no record pointer is held
        // between steps and a null result simply answers false.
        ItemWork* w = it.current == -1 ? nullptr : item_get(uint32_t(it.current));
        return w && w->state >= 1 && w->state <= 3;
    }
    bool item_get_position(const FieldItemIter& it, Vec3& out) override {
        ItemWork* w = it.current == -1 ? nullptr : item_get(uint32_t(it.current));
        if (!w) return false;
        out = w->pos;
        return true;
    }
    bool item_get_gun_matrix(const FieldItemIter& it, Vec3& out) override {
        ItemWork* w = it.current == -1 ? nullptr : item_get(uint32_t(it.current));
        if (!w) return false;
        // Despite the method's name the result is a direction: the item's local +Z axis turned by
        // its matrix.
        mat_transform_dir(w->matrix, {0, 0, 1}, out);
        return true;
    }
    bool item_find(Key key, Handle& out) override {
        ItemRefPair r;
        if (!::item_find(uint32_t(key), &r)) return false;
        out = {key, r.record};
        return true;
    }
    PlayerId item_owner_player(Key key) override {
        ItemWork* w = item_get(uint32_t(key));
        return w ? w->owner : -1;
    }
    Key item_create(const ItemCreate& c) override {
        ItemPlaceRequest r;
        // The two handle names cross: the caller's handle is the new item's key, while the
        // caller's target goes into the request's handle.
        r.key = uint32_t(c.handle);
        r.owner = c.owner;
        r.def_index = c.kind;
        r.handle = uint32_t(c.target);
        r.pos = c.position;
        r.dir = c.direction;
        r.speed = c.speed;
        r.life = c.life;
        // The comma joins both assignments under the if, so angles are copied only together with
        // the flag that announces them.
        if (c.flags & 1u) r.flags |= IPR_ANGLES, r.angles = c.angles;
        r.alt_mode = c.variant ? 1 : 0;
        return Key(item_place(r));
    }
    int item_count(int owner, int arms) override { return ::item_count(arms, owner); }
    int item_count_of(int owner, int kind) override { return item_count_def(kind, owner); }
    // Bit k of the mask selects item kind k: 0x22 adds up kinds 1 and 5. The last argument is
    // ignored. The shift needs ITEM_KIND_COUNT to be at most 64.
    int item_count_by_key(int owner, uint64_t mask, bool) override {
        int n = 0;
        for (int k = 0; k < ITEM_KIND_COUNT; ++k)
            if ((mask >> k) & 1u) n += item_count_kind(k, owner);
        return n;
    }
    // A kind outside the table is clamped, so -1 answers with the limit of definition 0. The trim
    // below ignores such a kind instead, so it cannot remove items of another definition.
    int item_kind_limit(int kind) override { return item_def_limit(std::clamp(kind, 0, ITEM_DEF_COUNT - 1)); }
    void item_trim_owner_kind(int owner, int kind, int n) override {
        if (kind >= 0 && kind < ITEM_DEF_COUNT) item_enforce_limit(owner, kind, n);
    }
    // The mode and the extra argument are dropped; only the owner and the item's key reach the
    // trigger.
    bool item_trigger(int, int owner, int, Key key) override { return ::item_trigger(owner, ITEM_KEY_NONE, uint32_t(key)); }
    bool item_recall(Key key) override { return item_remove(uint32_t(key)); }
    int item_kind_of_arms(int arms) override { return ::item_kind_of_arms(arms); }
    const ItemKindRow* item_kind_row(int row) override {
        if (row < 0 || row >= ITEM_DEF_COUNT) return nullptr;
        // The table is static so that the returned pointer stays valid after the call. A call
        // rewrites only its own row, so pointers to several rows can be held at once.
        static ItemKindRow rows[ITEM_DEF_COUNT];
        const ItemDef* d = item_def_get(row);
        rows[row] = {d->arms_id, std::clamp(d->kind, 0, ITEM_KIND_COUNT - 1)};
        return &rows[row];
    }
    void item_set_detected(Key key, PlayerId p, float s) override { item_set_mark(uint32_t(key), p, s); }
    // Makes the same call as item_set_detected, so a reveal and a detection are not told apart
    // here.
    void item_reveal(Key key, PlayerId p, float s) override { item_set_mark(uint32_t(key), p, s); }
    bool item_hit_test(const HitProbe& probe, Key key, float r) override {
        ItemWork* w = item_get(uint32_t(key));
        // The probe's radius and the extra reach are added into one: 0.5 and 1.0 test as 1.5
        // around the point.
        return w && ::item_hit_test(probe.point, probe.radius + r, w->pos, *w, 0, nullptr, nullptr, probe.player);
    }
    int item_release_on_owner(Key handle, ItemFilter* filter) override {
        return item_remove_attached(uint32_t(handle), filter);
    }
    int item_get_class(Key key) override { return item_get_kind(uint32_t(key)); }
    // The map's view of an item: its team (bit 0 for team 0), live (0x80000), the alternate
    // arms bit (0x400000) as the item keeps it; its direction, age and life in frames,
    // arms and reach. Markers and happenings have no task here yet: nothing to answer.
    bool item_map_state(Key key, ItemMapState& out) override {
        const ItemWork* it = item_get(uint32_t(key));
        if (!it) return false;
        // Cleared only once the item is found. Fields not filled below, such as spotted and
        // deployed, therefore report their defaults.
        out = ItemMapState{};
        out.kind = item_get_kind(uint32_t(key));
        // The alternate arms bit is copied without shifting, so IF_ALT_MODE has to stay equal to
        // the 0x400000 that ItemMapState documents.
        out.flags = (it->target_bits & 1u) | (it->flags & IF_ALT_MODE);
        if ((it->flags & IF_LIVE) && !(it->flags & IF_DEAD)) out.flags |= 0x80000u;
        out.direction = it->dir;
        out.frame = int(it->age);
        out.end_frame = it->life_frames;
        // An item without a definition reports 1011, the same value ItemMapState starts with.
        out.arms_id = it->def ? it->def->arms_id : 1011;
        out.range = it->radius;
        out.usage = it->state;
        return true;
    }
    void item_hit(const HitArgs& h) override { field_item_hit(h); }
    // The network hands the machine forms with the machines' system number; every other
    // caller hands item forms.
    void on_form(int source, AbstractNetForm& form) override {
        // Any source not named here falls through to the items, so a new family needs its own
        // branch before the last else.
        if (source == kFieldSourceMachines) machine_on_form(form);
        else if (source == kFieldSourceMarkers) marker_receive(form);
        else if (source == kFieldSourceHappenings) happening_on_form(form);
        else item_on_form(form);
    }
    void seed(SeedKind k) override {
        if (k == SeedKind::items) item_hand_to_server();
        else if (k == SeedKind::machines) machine_hand_to_server();
        else if (k == SeedKind::markers) marker_report_to_server();
        else if (k == SeedKind::happenings) happening_hand_to_server();
    }
    // Markers (marker.h) and the happenings' active kinds (happening.h).
    bool marker_find(Key key, Handle& out) override {
        MarkerRef r = nullptr;
        if (!::marker_find(r, uint32_t(key))) return false;
        // The handle's record holds the marker reference itself, but marker_get_point below
        // ignores it and finds the marker again by key.
        out = {key, r};
        return true;
    }
    bool marker_get_point(Handle h, Vec3& out) override {
        MarkerRef r = nullptr;
        return ::marker_find(r, uint32_t(h.key)) && ::marker_get_position(r, &out, ::marker_get_class(r));
    }
    int marker_find_index(Key player) override { return ::marker_find_index(player); }
    void marker_set_detect_timer(PlayerId p, int index, float s) override {
        // An index with no marker gives key -1, and then no timer is set.
        const int32_t key = marker_key_from_index(index);
        if (key != -1) ::marker_set_player_view(p, uint32_t(key), s);
    }
    int marker_create(const MarkerCreate& c) override {
        // Only the low 16 bits of the key are passed on, as a plain number, and the range loses
        // its fraction: 2.7 becomes 2.
        return ::marker_set(int(uint32_t(c.key) & 0xFFFFu), c.pos, c.rot, c.param[0], c.param[1], c.flag ? 1 : 0,
                            int(c.range));
    }
    bool marker_first(MarkerIter& it) override {
        MarkerRef r = nullptr;
        if (!::marker_first(r) || !r) return false;
        it.index = 0;
        it.key = Key(r->key);
        return true;
    }
    bool marker_next(MarkerIter& it) override {
        MarkerRef r = nullptr;
        // The walk resumes from the stored key, so it ends if that marker can no longer be found.
        // marker_next moves r on in place, and at the end the iterator keeps its last marker.
        if (!::marker_find(r, uint32_t(it.key)) || !::marker_next(r)) return false;
        ++it.index;
        it.key = Key(r->key);
        return true;
    }
    void marker_set_player_view(PlayerId p, int key, int seconds) override {
        ::marker_set_player_view(p, uint32_t(key), float(seconds));
    }
    void markers_refresh() override { marker_wake_all(); }
    // An armed marker burns what stands in its reach (kind 9), on its deployer's account.
    bool marker_damage_area(const MarkerIter& it, MarkerDamageArea& out) override {
        MarkerRef r = nullptr;
        // Only state 9 has a damage area; in any other state the answer is false and out is left
        // alone.
        if (!::marker_find(r, uint32_t(it.key)) || r->state != 9) return false;
        out = MarkerDamageArea{9, r->pos, r->param->armed_radius, float(r->param->armed_damage), r->deployer};
        return true;
    }
    bool marker_map_state(const MarkerIter& it, MarkerMapState& out) override {
        MarkerRef r = nullptr;
        if (!::marker_find(r, uint32_t(it.key))) return false;
        out = MarkerMapState{};
        out.type = ::marker_get_class(r);
        out.fallback = out.type;
        out.holder = r->carrier;
        out.owner = r->team;
        // Kind 1 alone is reported as timed.
        out.timed = r->kind == 1 ? 1 : 0;
        out.pos = r->pos;
        out.start = float(r->occupied_time);
        out.duration = float(r->hold_limit_ms);
        // A marker counts as stopped once it has a deployer, and the deploy time is then its stop
        // time.
        out.stopped = r->deployer != -1;
        out.stop_time = float(r->deploy_time);
        out.spotted = r->spotted_frames > 0 ? 1 : 0;
        return true;
    }
    bool happening_flag(int n) override { return happening_is_active(n); }
};

RealFieldServices g_real;

}  // namespace

FieldEquipmentServices& field_equipment_services() { return *g_current; }
// Only the pointer is kept, so the installed object must outlive its use here or be replaced
// first. Passing null goes back to the null services.
void install_field_equipment_services(FieldEquipmentServices* s) { g_current = s ? s : &g_null; }
// Hands the object out without installing it; a caller has to pass it to
// install_field_equipment_services.
FieldEquipmentServices& field_equipment_services_real() { return g_real; }
void target_query_init(TargetQuery& q) { q = TargetQuery{}; }

void field_item_hit(const HitArgs& h) {
    ItemWork* w = item_get(uint32_t(h.key));
    if (!w || !std::isfinite(h.multiplier)) return;
    // The item's target kind chooses which of the weapon's values applies, and the multiplier then
    // scales it: 40 with 0.5 deals 20.
    const float base = float(get_arms_param_value(h.arms_id, h.owner, item_target_kind(uint32_t(h.key)), h.alt));
    item_damage(h.owner, uint32_t(h.key), base * h.multiplier, false, h.source, false);
}
