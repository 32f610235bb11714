// What the rest of the game asks of the field equipment (machines, items, markers, the
// target search and the received forms): one interface. The null version answers as if
// the families' tasks were absent; the real one (field_services.cpp) answers the items
// and machines and keeps the null answers for the families not built yet (markers, the
// target search). Tests install FakeFieldEquipmentServices (tests/fakes).
#pragma once
#include <cstdint>

#include "core/neighbour_types.h"

class AbstractNetForm;

struct MachineInfo {
    int type = -1;
    int team = -1;
    PlayerId pilot = -1;
};

// Walks items: by key (one item) or every item whose owner's bit is in the mask
// (0x80000000 = all owners). `index` is the walk position, `current` the item's key.
struct FieldItemIter {
    Key key = -1;
    uint32_t owner_mask = 0;
    int selector = 0;
    int index = -1;
    Key current = -1;
};

struct ItemCreate {
    Key handle = -1;  // -1: a new item
    PlayerId owner = -1;
    int kind = -1;    // definition row 0..159
    Key target = -1;
    Vec3 position{0, 0, 0}, direction{0, 0, 1};
    float speed = 0, life = 0;
    uint32_t flags = 0;  // bit 0: angles given
    Vec3 angles{0, 0, 0};
    uint8_t variant = 0;
};

struct ItemKindRow {
    int arms_id;
    int kind;
};

// A point or sphere tested against an item.
struct HitProbe {
    Vec3 point{0, 0, 0};
    float radius = 0;
    PlayerId player = -1;
};

struct MarkerIter {
    int index = -1;
    Key key = -1;
};
struct MarkerCreate {
    Key key = -1;
    Vec3 pos{0, 0, 0}, rot{0, 0, 0};
    float param[2] = {0, 0};
    bool flag = false;
    float range = 0;
};
struct TargetQuery {
    int id = -1;
    int limit = 10;
    float weight = 1.0f;
};
struct TargetHit {
    Key key = -1;
    Vec3 point{0, 0, 0};
};
enum class SeedKind { items, machines, markers, happenings };
// on_form's source for the machine forms (kinds 53..61, 70, 108); other sources hand item forms.
constexpr int kFieldSourceMachines = 5;
// on_form's sources for the marker forms (70, 73, 120..124) and the happening forms (126, 127).
constexpr int kFieldSourceMarkers = 6;
constexpr int kFieldSourceHappenings = 7;

// What the map shows of an item beyond its key, owner and position.
struct ItemMapState {
    int kind = -1;            // the item's type word
    uint32_t type_bits = 0;   // bit 2: revealed by the search option
    int usage = 0;
    uint32_t flags = 0;       // bit 0 team 0 (clear: team 1); 0x80000 active; 0x200000; 0x400000 alternate arms
    Vec3 direction{0, 0, 0};
    int frame = 0, end_frame = 0;
    int arms_id = 1011;
    float range = 0;
    bool spotted = false;     // by the other team's sensors
    bool deployed = false;
    Vec3 deployed_pos{0, 0, 0}, deployed_dir{0, 0, 0};
};
// A marker's damage area (kind 9 burns what stands in it): centre, radius, power per
// second and the player it goes on.
struct MarkerDamageArea {
    int kind = 0;
    Vec3 pos{0, 0, 0};
    float radius = 0, power = 0;
    PlayerId attacker = -1;
};
// What the map shows of a marker of the marker task.
struct MarkerMapState {
    int type = 0, fallback = 0;  // type words 0..9
    PlayerId holder = -1;
    int owner = -1;              // owner team, -1 neutral
    int timed = 0;
    Vec3 pos{0, 0, 0};
    float start = 0, duration = 0;  // milliseconds of the battle clock
    bool stopped = false;
    float stop_time = 0;
    int spotted = 0;
};

using ItemCallback = void (*)(Key key, void* arg);

class FieldEquipmentServices {
public:
    virtual ~FieldEquipmentServices() = default;
    // Machines.
    virtual Key machine_of_player(PlayerId) = 0;
    virtual int machine_type_class(Key) = 0;
    virtual int machine_handle_type_class(Handle) = 0;
    virtual bool machine_get_position(Handle, Vec3& pos, Vec3& rot) = 0;
    virtual int machine_get_seat_of(Key machine, PlayerId) = 0;
    virtual bool machine_find(Key, Handle& out) = 0;
    virtual int machine_group(Handle) = 0;
    virtual int machine_get_state(Handle) = 0;
    virtual float machine_get_life_ratio(Handle) = 0;
    virtual int machine_get_attr(Handle) = 0;
    virtual int machine_get_count() = 0;
    virtual Key machine_get_by_index(int) = 0;
    virtual float machine_get_life(Handle) = 0;
    virtual bool machine_can_return(Handle) = 0;
    virtual int machine_elapsed(Key) = 0;
    virtual int machine_presence(Key) = 0;
    virtual void machine_set_hidden(Key, bool) = 0;
    virtual void machine_resend(Key) = 0;
    virtual int machine_find_on_sight(Vec3 from, Vec3 to, Vec3& hit) = 0;
    virtual bool machine_get_info(Key, MachineInfo&) = 0;
    virtual int machine_get_entry_len(Key) = 0;
    virtual PlayerId machine_get_rider(Key, int seat) = 0;
    virtual void machine_hit(const HitArgs&) = 0;
    virtual void machine_part_hit(const HitArgs&) = 0;
    virtual void machine_special_hit(Key, int, int, int) = 0;
    virtual void composite_hit(Key, float, PlayerId, int) = 0;
    // Items.
    virtual bool item_iter_begin(FieldItemIter&, Key, uint32_t owner_mask) = 0;
    virtual bool item_iter_begin_owner(FieldItemIter&, int owner) = 0;
    virtual bool item_iter_match(FieldItemIter&, uint32_t mask) = 0;
    virtual void item_iter_init(FieldItemIter&, Key, int selector) = 0;
    virtual bool item_iter_next(FieldItemIter&) = 0;
    virtual bool item_iter_is_ready(const FieldItemIter&) = 0;
    virtual bool item_get_position(const FieldItemIter&, Vec3&) = 0;
    virtual bool item_get_gun_matrix(const FieldItemIter&, Vec3&) = 0;
    virtual bool item_find(Key, Handle& out) = 0;
    virtual PlayerId item_owner_player(Key) = 0;
    virtual Key item_create(const ItemCreate&) = 0;
    virtual int item_count(int owner, int arms) = 0;
    virtual int item_count_of(int owner, int kind) = 0;
    virtual int item_count_by_key(int owner, uint64_t mask, bool check) = 0;
    virtual int item_for_each_of_owner(int owner, uint32_t class_mask, void* arg, ItemCallback cb) = 0;
    virtual int item_kind_limit(int kind) = 0;
    virtual void item_trim_owner_kind(int owner, int kind, int n) = 0;
    virtual bool item_trigger(int mode, int owner, int arg, Key) = 0;
    virtual bool item_recall(Key) = 0;
    virtual int item_kind_of_arms(int arms) = 0;
    virtual const ItemKindRow* item_kind_row(int row) = 0;  // null outside 0..159
    virtual void item_set_detected(Key, PlayerId, float s) = 0;
    virtual void item_reveal(Key, PlayerId, float s) = 0;
    virtual void item_search(PlayerId, int kind) = 0;
    virtual bool item_hit_test(const HitProbe&, Key, float r) = 0;
    virtual void item_release_model(Key) = 0;
    virtual int item_release_on_owner(Key, ItemFilter* filter = nullptr) = 0;
    virtual int item_get_class(Key) = 0;
    virtual bool item_accepts_hit(Key, Vec3) = 0;
    virtual void item_note_hit(Key, Vec3) = 0;
    virtual void item_hit(const HitArgs&) = 0;
    virtual bool item_area_check(PlayerId, int) = 0;
    virtual void item_fire_reaction(Key) = 0;
    virtual int carried_object_weight(int kind) = 0;
    // Markers.
    virtual bool marker_find(Key, Handle& out) = 0;
    virtual bool marker_get_point(Handle, Vec3&) = 0;
    virtual int marker_find_index(Key) = 0;
    virtual void marker_set_detect_timer(PlayerId, int index, float s) = 0;
    virtual int marker_create(const MarkerCreate&) = 0;
    virtual bool marker_first(MarkerIter&) = 0;
    virtual bool marker_next(MarkerIter&) = 0;
    virtual void marker_set_player_view(PlayerId, int, int) = 0;
    virtual void markers_refresh() = 0;
    // The marker's damage area (false: none; markers are not built yet).
    virtual bool marker_damage_area(const MarkerIter&, MarkerDamageArea&) { return false; }
    // The map's questions: an item's state, a marker's state (false when there is none),
    // and happening flag n (1 jamming, 2 occupation rise, 3 core down; false without the task).
    virtual bool item_map_state(Key, ItemMapState&) = 0;
    virtual bool marker_map_state(const MarkerIter&, MarkerMapState&) = 0;
    virtual bool happening_flag(int n) = 0;
    // Target search.
    virtual bool target_search(const TargetQuery&, const Mat4&, TargetHit&) = 0;
    // Received forms and the take-over's seeding steps.
    virtual void on_form(int source, AbstractNetForm& form) = 0;
    virtual void seed(SeedKind) = 0;
};

// The answers of absent families.
class NullFieldEquipmentServices : public FieldEquipmentServices {
public:
    Key machine_of_player(PlayerId) override { return -1; }
    int machine_type_class(Key) override { return 3; }
    int machine_handle_type_class(Handle) override { return 3; }
    bool machine_get_position(Handle, Vec3&, Vec3&) override { return false; }
    int machine_get_seat_of(Key, PlayerId) override { return -1; }
    bool machine_find(Key, Handle&) override { return false; }
    int machine_group(Handle) override { return -1; }
    int machine_get_state(Handle) override { return -1; }
    float machine_get_life_ratio(Handle) override { return 0; }
    int machine_get_attr(Handle) override { return -1; }
    int machine_get_count() override { return 0; }
    Key machine_get_by_index(int) override { return -1; }
    float machine_get_life(Handle) override { return 0; }
    bool machine_can_return(Handle) override { return false; }
    int machine_elapsed(Key) override { return -1; }
    int machine_presence(Key) override { return 0; }
    void machine_set_hidden(Key, bool) override {}
    void machine_resend(Key) override {}
    int machine_find_on_sight(Vec3, Vec3, Vec3&) override { return -1; }
    bool machine_get_info(Key, MachineInfo&) override { return false; }
    int machine_get_entry_len(Key) override { return -1; }
    PlayerId machine_get_rider(Key, int) override { return -1; }
    void machine_hit(const HitArgs&) override {}
    void machine_part_hit(const HitArgs&) override {}
    void machine_special_hit(Key, int, int, int) override {}
    void composite_hit(Key, float, PlayerId, int) override {}
    bool item_iter_begin(FieldItemIter&, Key, uint32_t) override { return false; }
    bool item_iter_begin_owner(FieldItemIter&, int) override { return false; }
    bool item_iter_match(FieldItemIter&, uint32_t) override { return false; }
    void item_iter_init(FieldItemIter& it, Key key, int selector) override {
        it = FieldItemIter{};
        it.key = key;
        it.selector = selector;
    }
    bool item_iter_next(FieldItemIter&) override { return false; }
    bool item_iter_is_ready(const FieldItemIter&) override { return false; }
    bool item_get_position(const FieldItemIter&, Vec3&) override { return false; }
    bool item_get_gun_matrix(const FieldItemIter&, Vec3&) override { return false; }
    bool item_find(Key, Handle&) override { return false; }
    PlayerId item_owner_player(Key) override { return -1; }
    Key item_create(const ItemCreate&) override { return -1; }
    int item_count(int, int) override { return 0; }
    int item_count_of(int, int) override { return 0; }
    int item_count_by_key(int, uint64_t, bool) override { return 0; }
    int item_for_each_of_owner(int, uint32_t, void*, ItemCallback) override { return 0; }
    int item_kind_limit(int) override { return 0; }
    void item_trim_owner_kind(int, int, int) override {}
    bool item_trigger(int, int, int, Key) override { return false; }
    bool item_recall(Key) override { return false; }
    int item_kind_of_arms(int) override { return -1; }
    const ItemKindRow* item_kind_row(int) override { return nullptr; }
    void item_set_detected(Key, PlayerId, float) override {}
    void item_reveal(Key, PlayerId, float) override {}
    void item_search(PlayerId, int) override {}
    bool item_hit_test(const HitProbe&, Key, float) override { return false; }
    void item_release_model(Key) override {}
    int item_release_on_owner(Key, ItemFilter*) override { return 0; }
    int item_get_class(Key) override { return -1; }
    bool item_accepts_hit(Key, Vec3) override { return false; }
    void item_note_hit(Key, Vec3) override {}
    void item_hit(const HitArgs&) override {}
    bool item_area_check(PlayerId, int) override { return false; }
    void item_fire_reaction(Key) override {}
    int carried_object_weight(int) override { return 0; }
    bool marker_find(Key, Handle&) override { return false; }
    bool marker_get_point(Handle, Vec3&) override { return false; }
    int marker_find_index(Key) override { return -1; }
    void marker_set_detect_timer(PlayerId, int, float) override {}
    int marker_create(const MarkerCreate&) override { return -1; }
    bool marker_first(MarkerIter&) override { return false; }
    bool marker_next(MarkerIter&) override { return false; }
    void marker_set_player_view(PlayerId, int, int) override {}
    void markers_refresh() override {}
    bool item_map_state(Key, ItemMapState&) override { return false; }
    bool marker_map_state(const MarkerIter&, MarkerMapState&) override { return false; }
    bool happening_flag(int) override { return false; }
    bool target_search(const TargetQuery&, const Mat4&, TargetHit&) override { return false; }
    void on_form(int, AbstractNetForm&) override {}
    void seed(SeedKind) override {}
};

// Never null: the null services until something is installed (null restores them).
FieldEquipmentServices& field_equipment_services();
void install_field_equipment_services(FieldEquipmentServices* services);
// The real services over the field families built so far.
FieldEquipmentServices& field_equipment_services_real();
// The target query's defaults (id -1, limit 10, weight 1.0).
void target_query_init(TargetQuery& q);
