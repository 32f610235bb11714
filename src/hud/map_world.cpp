// The map's view of the battle: each question asked of its owner.
#include "hud/map_world.h"

#include <cstring>
#include <deque>

#include "arms/armstable.h"
#include "field/happening.h"
#include "field/item.h"
#include "field/machine.h"
#include "field/marker.h"
#include "objective/aether.h"
#include "objective/ctpt.h"
#include "objective/ctpt_query.h"
#include "objective/facility.h"
#include "objective/stage_info.h"
#include "objective/vehicle.h"

#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/ene_director.h"
#include "enemy/ene_id.h"
#include "enemy/ene_event.h"
#include "enemy/ene_hits.h"
#include "enemy/object/ene_obj.h"
#include "enemy/zako/zako.h"
#include "hud/hud_imports.h"
#include "hud/battle_clock.h"
#include "player/player.h"
#include "player/player_work.h"
#include "render/camera/camera.h"
#include "render/camera/cmac_state.h"
#include "render/screen.h"
#include "score/score_rank.h"
#include "sound/sound.h"
#include "stage/scene.h"

namespace {
// Items of one type word (-1 any) and owner (-1 any), in the item task's order.
void fill_item(const ItemWork& item, int kind, int owner, MapItem* out, int& n) {
    const int type = item_get_kind(item.key);
    const int who = item.owner;
    // Both filters run before a slot is taken, so a refused item neither writes to `out` nor moves
    // `n`. A filter of -1 lets any value through.
    if ((kind != -1 && type != kind) || (owner != -1 && who != owner)) return;
    // The slot counts from here on: an item without map state is still reported, with its key,
    // kind, owner, position and gun direction, and with defaults in the other fields.
    MapItem& m = out[n++];
    m = MapItem{};
    m.key = Key(item.key);
    m.kind = type;
    m.owner = who;
    m.pos = item.pos;
    // The gun direction is the item's local z axis turned by its matrix.
    mat_transform_dir(item.matrix, {0, 0, 1}, m.gun);
    ItemMapState st;
    if (!item_map_state(item.key, st)) return;
    // The state's kind replaces the one read from the key; the filter above has already compared
    // the key's.
    m.kind = st.kind;
    m.type_bits = st.type_bits;
    m.usage = st.usage;
    m.flags = st.flags;
    m.dir = st.direction;
    m.frame = st.frame;
    m.end_frame = st.end_frame;
    m.arms = st.arms_id;
    m.range = st.range;
    m.spotted = st.spotted;
    m.deployed = st.deployed;
    m.deployed_pos = st.deployed_pos;
    m.deployed_dir = st.deployed_dir;
}
int walk_items(int kind, int owner, MapItem* out, int max) {
    if (!out || max <= 0) return 0;
    // Carries the filters, the output and the running count through the untyped pointer, since the
    // callback captures nothing.
    struct Walk {
        int kind, owner, max, n;
        MapItem* out;
    } walk{kind, owner, max, 0, out};
    item_for_each(
        [](ItemWork& item, void* u) {
            auto* w = static_cast<Walk*>(u);
            // Tested before the write, so `out` gets no more than `max` entries: with `max` 2 and
            // `n` at 2, the next item is turned away without being written.
            if (w->n >= w->max) return false;
            // fill_item moves the count only for a match, so `max` limits the items reported, not
            // the items looked at.
            if ((item.flags & IF_LIVE) && !(item.flags & IF_DEAD)) fill_item(item, w->kind, w->owner, w->out, w->n);
            return true;
        },
        &walk);
    return walk.n;
}
}  // namespace

namespace mapw {
MapRule rule() {
    MapRule r;
    // Without a rule record the defaults of MapRule stand; the co-operative flag is asked
    // separately and is filled either way.
    if (const GameRuleRecord* g = game_flow().rule) {
        r.battle_kind = g->battle_kind;
        r.flags = g->flags;
        r.show_every_player = g->show_every_player != 0;
        r.cp_word = g->cp_word;
    }
    r.coop = is_coop_battle();
    return r;
}

int own_player() { return has_local_player() ? get_local_player_index() : -1; }

namespace {
// Ids from 0 to 31 have a held copy; player() reads any other id directly, because it would index
// outside these arrays.
constexpr int kHeldSlots = 32;
// `read` says a slot was asked for during this hold and `found` what the answer was, so a slot
// without a record is remembered too and not asked again.
struct HeldPlayers {
    bool on = false;
    bool read[kHeldSlots] = {}, found[kHeldSlots] = {};
    MapPlayer slot[kHeldSlots];
    // A flag of its own beside the value, so that whatever team comes back, -1 included, counts as
    // read.
    bool own_team_read = false;
    int own_team = -1;
} g_held;

// The own team the spotting asks with: read once while the slots are held.
int own_team_for_spotting() {
    if (!g_held.on) return get_player_team(-2);
    if (!g_held.own_team_read) {
        g_held.own_team_read = true;
        g_held.own_team = get_player_team(-2);
    }
    return g_held.own_team;
}

// Declared ahead because player() calls it; the definition below reopens the same unnamed
// namespace.
bool read_player(int id, MapPlayer& out);
}  // namespace

void hold_players(bool on) {
    g_held.on = on;
    // Cleared on taking and on releasing the hold, so a new hold starts with fresh reads. `found`
    // and `slot` may keep old contents: they are looked at only after `read` is set again.
    std::memset(g_held.read, 0, sizeof g_held.read);
    g_held.own_team_read = false;
}

bool player(int id, MapPlayer& out) {
    if (!g_held.on || id < 0 || id >= kHeldSlots) return read_player(id, out);
    if (!g_held.read[id]) {
        g_held.read[id] = true;
        g_held.found[id] = read_player(id, g_held.slot[id]);
    }
    if (g_held.found[id]) out = g_held.slot[id];  // a slot without a record leaves `out` as it was
    return g_held.found[id];
}

namespace {
bool read_player(int id, MapPlayer& out) {
    const PlayerWork* w = get_player_work(id);
    // Returns before `out` is touched, which player() relies on when it promises to leave `out`
    // alone for a slot without a record.
    if (!w) return false;
    // Fields not filled below, such as the squad colour, keep their defaults instead of values
    // from an earlier player.
    out = MapPlayer{};
    out.present = is_player_present(id);
    out.extra_ok = !(w->flags & 0x20u) || (w->flags2 & 1u);
    out.state = w->state;
    out.down = is_player_down(id);
    out.bot = is_player_bot(id);
    out.team = w->team;
    out.team2 = w->team2;
    out.pos = w->pos;
    out.rot = w->view_angles;
    out.aim = w->aim_angles;
    out.chat = player_has_chat(id);
    // Goes through the held answer, so a pass over all slots during a hold asks for the own team
    // once.
    const int own_team = own_team_for_spotting();
    out.seen = player_spotted(id, own_team, 0) || player_spotted(id, own_team, 1);
    // A life maximum of 0 or less gives a ratio of 0 instead of a division by zero.
    out.life_ratio = w->life_max > 0 ? w->life / w->life_max : 0.0f;
    out.machine = w->ridden_object;
    out.enemy_id = w->enemy_id;
    out.target_point = w->target_cp;
    out.arrow_flags = w->target_cp_bits;
    return true;
}
}  // namespace

// Machines from the machine records; a turret's own yaw from the gunner seat's aim. A
// machine is seen while one of its riders is spotted by the own team; an inactive one is
// hidden.
int machine_count() { return machine_get_count(); }
// Resolves the index to a key and the key to a machine reference, then gathers the rest from both.
// The reset comes first, so on failure `out` holds no data of an earlier machine and its key is
// still -1.
bool machine_at(int index, MapMachine& out) {
    out = MapMachine{};
    const int32_t key = machine_get_by_index(index);
    MachineRef h = machine_ref_none();
    // The sign is tested before the cast, which would turn a negative key into a large unsigned
    // one.
    if (key < 0 || !machine_find(uint32_t(key), h)) return false;
    Vec3 rot{0, 0, 0};
    if (!machine_get_position(&out.pos, &rot, h)) return false;
    const int team = machine_get_team(h);
    out.key = key;
    uint8_t inactive = 0;
    // Hidden needs both an answered question and a nonzero byte; a machine whose inactive state
    // can't be read stays shown.
    out.hidden = machine_get_inactive(uint32_t(key), inactive) && inactive != 0;
    // Teams other than 0 and 1 are folded to -1, the neutral owner: a team word of 2 gives -1.
    out.owner = team == 0 || team == 1 ? team : -1;
    out.yaw = rot.y;
    out.life_ratio = machine_get_life_ratio(h);
    const int own_team = get_player_team(-2);
    // One spotted rider is enough, so the loop ends at the first one.
    for (int s = 0; s < machine_get_seat_count(uint32_t(key)) && !out.rider_seen; ++s) {
        const int rider = machine_get_rider(s, uint32_t(key));
        // A negative rider is passed over before the spotting is asked, and the loop goes on to
        // the next seat.
        out.rider_seen = rider >= 0 && (player_spotted(rider, own_team, 0) || player_spotted(rider, own_team, 1));
    }
    out.ridden_by_own = has_local_player() && machine_of_player(get_local_player_index()) == key;
    if (const Vehicle* v = vehicle_find(uint32_t(key))) {
        Vec3 aim;
        // The flag is set together with the angle; for a machine that is no vehicle, or whose seat
        // 1 gives no angles, it stays false and the yaw stays 0.
        if (vehicle_seat_view_angles(aim, v, 1)) out.has_extra_yaw = true, out.extra_yaw = aim.y;
    }
    return true;
}

// The item markers are the items of kind 33; the map shows one (flag bit 31) while it is
// active, the items keeping no shown bit of their own.
int item_marks(MapItemMark* out, int max) {
    // Scratch space shared by all calls and overwritten by each; the marks are copied out of it
    // below, so callers hold no pointer into it.
    static MapItem items[256];
    if (!out) return 0;
    // `max` is capped at the scratch size, and a `max` of 0 or less makes walk_items return 0.
    const int n = walk_items(33, -1, items, max < 256 ? max : 256);
    for (int i = 0; i < n; ++i) {
        // Bit 19 is translated to bit 31 and the other bits are kept: flags 0x80001 come out as
        // 0x80080001.
        const uint32_t shown = (items[i].flags & 0x80000u) ? 0x80000000u : 0u;
        out[i] = MapItemMark{items[i].pos, items[i].flags | shown, items[i].spotted};
    }
    return n;
}

int markers(MapMarker* out, int max) {
    if (!out) return 0;
    MarkerRef it = nullptr;
    int n = 0;
    for (bool ok = marker_first(it) && it; ok && n < max; ok = marker_next(it)) {
        MarkerMapState m;
        // A marker without map state takes no slot; `continue` still runs marker_next, so the walk
        // moves on.
        if (!marker_map_state(it, m)) continue;
        MapMarker& o = out[n++];
        o = MapMarker{};
        o.id = Key(it->key);
        o.type = m.type;
        o.fallback = m.fallback;
        o.holder = m.holder;
        o.owner = m.owner;
        o.timed = m.timed;
        o.pos = m.pos;
        o.start = m.start;
        o.duration = m.duration;
        o.stopped = m.stopped;
        o.stop_time = m.stop_time;
        o.spotted = m.spotted;
    }
    return n;
}

// The stage-information objects beside the points are the recon facilities.
int info_object_count() {
    const StageInfoTaskWork* w = stage_info_work();
    return w ? w->facility_count : -1;
}
bool info_object(int n, MapInfoObject& out) {
    const ReconFacility* f = facility_get_record(n);
    if (!f) return false;
    out = MapInfoObject{};
    // `entry` is the stage-information entry that info_owner takes to find the owning team.
    out.entry = f->objective;
    out.pos = f->pos;
    out.rot = f->rot;
    out.size = f->radius;
    return true;
}

// Despite the parameter's name, this goes to the kind filter and is compared with the type word of
// an item, not with its own key. -1 lists the items of all kinds.
int items_of_key(int key, MapItem* out, int max) { return walk_items(key, -1, out, max); }
int items_of_owner(int owner, MapItem* out, int max) { return walk_items(-1, owner, out, max); }
bool arms(int id, bool alt, MapArms& out) {
    // The table must be loaded and the id within 0..1010 before a record is fetched; on refusal
    // `out` is left as it was.
    if (!arms_table_loaded() || id < 0 || id > 1010) return false;
    const ArmsRecord& r = get_arms_record(id, alt);
    // The range kind, search angles and strike time aren't filled here and keep their defaults.
    out = MapArms{};
    int32_t kind = 0;
    float delay = 0;
    std::memcpy(&kind, r.raw + 264, 4);  // little-endian host, as the table is read
    std::memcpy(&delay, r.raw + 188, 4);
    out.kind_word = kind;
    out.rate = r.fire_rate;
    out.delay = delay;
    return true;
}

// The boss's revival is the first boss event of the schedule not finished yet, due at its
// start on the battle clock.
float boss_revival_in() {
    const std::deque<EneEvent>* list = ene_event_list();
    if (!list) return -1;
    // Events are taken in list order, not sorted by start. Both values become floats before the
    // subtraction, so a start already passed gives a negative result: start 90000 is 30 seconds at
    // clock 60000 and -5 at 95000.
    for (const EneEvent& e : *list)
        if (e.type == ENE_EV_BOSS && e.state != 3 && e.start != 0)
            return (float(e.start) - float(hud_battle_clock_ms())) / 1000.0f;
    return -1;
}
// A zako unit is alert while it sees its target (its sight counter above 0).
int zako_units(MapZako* out, int max) {
    ZakoList* list = zako_list();
    if (!list || !out) return 0;
    int n = 0;
    for (const ZakoUnit& u : list->units) {
        if (n >= max) break;
        MapZako& z = out[n++];
        z = MapZako{};
        z.state = u.state;
        z.alert = float(u.mind.seen);
        z.pos = u.body.pos;
        z.seen = ene_is_detected(u.id) || ene_is_detected_by_device(u.id);
    }
    return n;
}
// An enemy object's type word is its state: 1..4 while it stands in the field.
int enemy_objects(MapEnemyObject* out, int max) {
    EneObjList* list = ene_obj_list();
    if (!list || !out) return 0;
    int n = 0;
    // Objects in any state are reported, so the reader has to sort them by `type`.
    for (const EneObj& o : list->objs) {
        if (n >= max) break;
        MapEnemyObject& m = out[n++];
        m = MapEnemyObject{};
        m.type = o.state;
        m.subkind = o.kind;
        m.matrix = o.matrix;
        m.life = o.hp;
        m.seen = ene_is_detected(o.id) || ene_is_detected_by_device(o.id);
    }
    return n;
}
}  // namespace mapw

namespace mapw {
int stage_number() { return game_flow().stage_id; }
void screen_size(float& w, float& h) {
    w = screen_width();
    h = screen_height();
}
float frame_step() { return frame_step_scale; }
bool camera_mode_8() {
    const CmacWork* c = cmac_work();
    return c && c->state == 8;
}
Vec3 camera_eye() {
    float e[3] = {};
    camera_get_eye(e);
    return {e[0], e[1], e[2]};
}
float camera_yaw() {
    float a[3] = {};
    camera_get_angles(a);
    return a[1];
}
bool view_follows_camera() { return hud_imports().view_follows_free_camera(); }
// Our tutorials are the basic controls (0) and the game rules (1): none is tutorial 9.
bool tutorial_9() { return false; }
const char* stage_name(int stage, int which) {
    const ScnRow& row = scn_row(stage);
    // Any `which` other than 0 gives the subtitle. The text belongs to the stage row, and the
    // caller must not free it.
    return which == 0 ? row.name.c_str() : row.subtitle.c_str();
}
int ranking_count() {
    const int n = score_rank_table().lists[2].count;
    // Clamped to 0..24, so ranking_player and ranking_place, which test their row against this
    // count, index the entries within that range: a count of 30 gives 24.
    return n < 0 ? 0 : n > 24 ? 24 : n;
}
int ranking_player(int row) {
    return row >= 0 && row < ranking_count() ? score_rank_table().lists[2].entries[row].player : -1;
}
int ranking_place(int row) {
    return row >= 0 && row < ranking_count() ? score_rank_table().lists[2].entries[row].place : -1;
}
bool jamming() { return happening_is_active(1); }
bool happening(int n) { return happening_is_active(n); }
// A unit counts while it stands on a point and is placed, dropping or landed.
int happenings(int kind, MapHappening* out, int max) {
    // Exactly one of the two bits is accepted: 48, which has both, gives 0.
    if ((kind != 16 && kind != 32) || !out) return 0;
    int n = 0;
    HappeningUnitIter it;
    for (bool ok = happening_unit_first(it, uint32_t(kind)); ok && it.current && n < max; ok = happening_unit_next(it)) {
        const HappeningUnit& u = *it.current;
        MapHappening& h = out[n++];
        h = MapHappening{};
        // A unit without a position still takes a slot, as index -1 and inactive, so the count
        // returned includes it.
        const bool placed = happening_unit_position(u, h.pos);
        h.index = placed ? u.index : -1;
        h.active = placed && u.state >= 1 && u.state <= 3;
    }
    return n;
}
bool boss(MapBoss& out) {
    const BossRecord* b = ene_boss();
    if (!b) return false;
    out = MapBoss{};
    out.state = b->state;
    // Kinds other than 1 are folded to 0, keeping the two values MapBoss allows.
    out.kind = ene_boss_kind() == 1 ? 1 : 0;
    ene_boss_motion_pos_rot(&out.pos, &out.angles);
    return true;
}
bool enemy_member_ready(int enemy_id) { return enemy_id != -1 && ene_member_is_ready(EnemyId(enemy_id)); }
int enemy_display_code(int enemy_id) { return ene_get_marker_code(EnemyId(enemy_id), false); }
bool enemy_member_special(int enemy_id) { return enemy_id != -1 && ene_member_kind_check(EnemyId(enemy_id)); }
bool collectible_group(int g) { return g >= 1 && g <= 3 && aether_manager(); }
int collectibles(int g, MapCollectible* out, int max) {
    // The group range is checked along with the manager, because `g` indexes its lists directly
    // below.
    AetherManager* m = aether_manager();
    if (!m || g < 1 || g > 3 || !out) return 0;
    int n = 0;
    for (const AetherObj* o : m->lists[g]) {
        if (n >= max) break;
        // Empty list entries are passed over without using up a slot.
        if (!o) continue;
        MapCollectible& c = out[n++];
        c = MapCollectible{};
        c.key = o->key;
        o->get_position(c.pos);
        c.a = o->is_active();
        c.b = o->is_pending();
    }
    return n;
}
int point_count() { return ctpt_count_owned(-1); }
bool point_at(int n, MapPoint& out) {
    out = MapPoint{};
    const ControlPointWork* p = ctpt_point(n);
    if (!p) return false;
    out.pos = p->pos;
    out.owner = ctpt_get_point_team(n);
    // The point is a core when either team's core stands on it.
    out.core = ctpt_get_core(0) == n || ctpt_get_core(1) == n;
    const int letter = ctpt_get_point_letter(n);
    // A letter outside A to Z falls back to 'A', so the reader can index by it.
    out.letter = letter >= 'A' && letter <= 'Z' ? letter : 'A';
    out.hidden = (p->flags & CPF_CLOSED) != 0;  // a closed point is not shown
    int entry = n;                               // the control points are stage-information entries 0..19
    out.stage_team = objective_owner(&entry);
    out.core_state = ctpt_get_state(n);
    // State 3 counts as taken only on a core point; on an ordinary point `core_taken` stays false.
    out.core_taken = out.core && out.core_state == 3;
    return true;
}
int point_front_side() { return ctpt_get_attacker_team(-1); }
int point_owner_team() { return ctpt_get_all_owner(); }
int cp_state_team() { return ctpt_get_all_owner(); }
// Other teams are answered here, because -1 passed on would ask for the same count as point_count.
int plants_held(int team) { return team == 0 || team == 1 ? ctpt_count_owned(team) : 0; }
// A team may go for a point that is not its own and is open to it by the capture rules.
bool point_may_attack(int team, int n) {
    // A neutral point has team -1, which differs from both sides, so it passes on to the capture
    // rules.
    return (team == 0 || team == 1) && ctpt_get_point_team(n) != team && ctpt_point_capturable(team, n);
}
int info_owner(int entry) { return objective_owner(&entry); }
int coop_phase() { return ene_phase_word(); }
bool coop_point(int n, MapCoopPoint& out) {
    uint32_t due = 0;
    out = MapCoopPoint{};
    out.pending = ene_pending_request_at(n, &due);
    // The due time is passed on only with a pending request; otherwise it is 0, and `pending`
    // tells that apart from a real time.
    out.due_ms = out.pending ? float(due) : 0.0f;
    out.key_active = ene_list_has_active_key(n);
    return true;
}
float battle_clock_ms() { return float(hud_battle_clock_ms()); }
int core_point(int team) { return ctpt_get_core(team); }
bool point_position(int point, Vec3& out) { return ctpt_get_point_position(point, out); }
float low_life_threshold() { return player_low_life_threshold(1); }
// The arms task keeps no overhead-warning byte: no warning.
bool overhead_warning() { return false; }
namespace {
// Null without an own player; the option questions below then answer false and own_side -1.
const PlayerWork* own_record() { return has_local_player() ? get_player_work(get_local_player_index()) : nullptr; }
}  // namespace
bool own_record_exists() { return own_record() != nullptr; }
int own_side() {
    const PlayerWork* w = own_record();
    return w ? w->side : -1;
}
bool own_takes_part() {
    // Record 0 stands in only when there is no own player; an own player without a record doesn't
    // take part.
    const PlayerWork* w = has_local_player() ? own_record() : get_player_work(0);
    return w && ((w->flags2 & (1u << 21)) || w->state == 6 || w->state == 7);
}
bool own_low_life_option() {
    const PlayerWork* w = own_record();
    return w && w->assembly.low_life_display;
}
bool own_destroyed_mark_option() {
    const PlayerWork* w = own_record();
    return w && w->assembly.mark_destroyed;
}
bool own_search_option() {
    const PlayerWork* w = own_record();
    return w && w->assembly.search_option;
}
bool own_sees_every_strike() {
    const PlayerWork* w = own_record();
    return w && w->assembly.strike_visibility > 0;
}
// True means the sound layer handed back a request, not that the cue has been heard.
bool play_cue(int32_t cue) { return snd_se_request(cue, 1.0f, SND_MERGE, 0.0f, 0.0f) != nullptr; }
}  // namespace mapw
