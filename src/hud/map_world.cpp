// The map's view of the battle: the installed world (tests install a fake) and the live
// one over the player services, the game flow, the screen and the sound layer.
#include "hud/map_world.h"

#include <cstring>

#include "arms/armstable.h"
#include "field/field_equipment_services.h"
#include "objective/objective_services.h"

#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "player/player.h"
#include "player/player_work.h"
#include "render/camera/camera.h"
#include "render/camera/cmac.h"
#include "render/screen.h"
#include "sound/sound.h"
#include "testmenu/dbg_camera.h"
#include "testmenu/watch_view.h"

namespace {
MapWorld g_none;
MapWorld* g_world = &g_none;

class LiveWorld : public MapWorld {
public:
    MapRule rule() override {
        MapRule r;
        const GameRuleRecord* g = game_flow().rule;
        if (g) {
            r.battle_kind = g->battle_kind;
            r.flags = g->flags;
        }
        r.coop = is_coop_battle();
        return r;
    }
    int stage_number() override { return game_flow().stage_id; }
    void screen_size(float& w, float& h) override {
        w = screen_width();
        h = screen_height();
    }
    float frame_step() override { return frame_step_scale; }
    bool camera_mode_8() override {
        const CmacWork* c = cmac_work();
        return c && c->state == 8;
    }
    Vec3 camera_eye() override {
        float e[3] = {};
        camera_get_eye(e);
        return {e[0], e[1], e[2]};
    }
    float camera_yaw() override {
        float a[3] = {};
        camera_get_angles(a);
        return a[1];
    }
    bool view_follows_camera() override {
        const WatchViewWork* watch = watch_view_find();
        return dbg_camera_is_active() || (watch && watch->mode == 1);
    }

    int own_player() override {
        return has_local_player() ? get_local_player_index() : -1;
    }
    bool player(int id, MapPlayer& out) override {
        const PlayerWork* w = get_player_work(id);
        if (!w) return false;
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
        const int own_team = get_player_team(-2);
        out.seen = player_spotted(id, own_team, 0) || player_spotted(id, own_team, 1);
        out.life_ratio = w->life_max > 0 ? w->life / w->life_max : 0.0f;
        out.machine = w->ridden_object;
        out.enemy_id = w->enemy_id;
        out.target_point = w->target_cp;
        out.arrow_flags = w->target_cp_bits;
        return true;
    }
    bool own_sees_every_strike() override {
        const PlayerWork* w = has_local_player() ? get_player_work(get_local_player_index()) : nullptr;
        return w && w->assembly.strike_visibility > 0;
    }
    bool own_takes_part() override {
        const int own = has_local_player() ? get_local_player_index() : 0;
        const PlayerWork* w = get_player_work(own);
        return w && ((w->flags2 & (1u << 21)) || w->state == 6 || w->state == 7);
    }
    bool own_record_exists() override { return has_local_player(); }
    float low_life_threshold() override { return player_low_life_threshold(1); }
    bool play_cue(int32_t cue) override { return snd_se_request(cue, 1.0f, SND_MERGE, 0.0f, 0.0f) != nullptr; }

    // ---- Field equipment: happenings, markers, items.
    bool jamming() override { return field_equipment_services().happening_flag(1); }
    bool happening(int n) override { return field_equipment_services().happening_flag(n); }
    int markers(MapMarker* out, int max) override {
        FieldEquipmentServices& f = field_equipment_services();
        MarkerIter it;
        int n = 0;
        for (bool ok = f.marker_first(it); ok && n < max; ok = f.marker_next(it)) {
            MarkerMapState m;
            if (!f.marker_map_state(it, m)) continue;
            MapMarker& o = out[n++];
            o = MapMarker{};
            o.id = it.key;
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
    int items_of_key(int key, MapItem* out, int max) override { return walk_items(key, -1, out, max); }
    int items_of_owner(int owner, MapItem* out, int max) override { return walk_items(-1, owner, out, max); }
    bool arms(int id, bool alt, MapArms& out) override {
        if (!arms_table_loaded() || id < 0 || id > 1010) return false;
        const ArmsRecord& r = get_arms_record(id, alt);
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

    // ---- Objectives: control points, cores, plants, the stage-information table.
    int cp_state_team() override { return objective_services().ctpt_get_point_owner(-1); }
    int plants_held(int team) override {
        return team == 0 || team == 1 ? objective_services().ctpt_point_team_value(team) : 0;
    }
    int core_point(int team) override {
        CtptCore c;
        return objective_services().ctpt_get_core(team, c) ? c.point : -1;
    }
    bool point_position(int point, Vec3& out) override { return objective_services().ctpt_get_point(point, out); }
    int point_count() override { return objective_services().ctpt_point_team_value(-1); }
    bool point_at(int n, MapPoint& out) override {
        ObjectiveServices& o = objective_services();
        out = MapPoint{};
        if (!o.ctpt_get_point(n, out.pos)) return false;
        out.owner = o.ctpt_get_point_info(n);
        CtptCore c;
        out.core = (o.ctpt_get_core(0, c) && c.point == n) || (o.ctpt_get_core(1, c) && c.point == n);
        const int kind = o.ctpt_get_point_kind(n);
        out.letter = kind >= 'A' && kind <= 'Z' ? kind : 'A';
        out.hidden = !o.ctpt_point_is_open(n);  // a closed point is not shown
        out.stage_team = o.objective_owner(n);  // the control points are stage-information entries 0..19
        out.core_state = o.ctpt_get_core_state(n);
        out.core_taken = out.core && out.core_state == 3;
        return true;
    }
    int point_front_side() override { return objective_services().ctpt_attacking_side(); }
    int point_owner_team() override { return objective_services().ctpt_get_point_owner(-1); }
    bool point_may_attack(int team, int n) override { return objective_services().ctpt_team_may_attack(team, n); }
    int info_object_count() override { return objective_services().stage_info_object_count(); }
    bool info_object(int n, MapInfoObject& out) override {
        StageInfoObject o;
        if (!objective_services().stage_info_object(n, o)) return false;
        out.entry = o.entry;
        out.pos = o.pos;
        out.rot = o.rot;
        out.size = o.size;
        return true;
    }
    int info_owner(int entry) override { return objective_services().objective_owner(entry); }
    // Machines from the machine records; a turret's own yaw from the gunner seat's aim.
    // Machines have no sight record of their own yet: their riders count as seen.
    int machine_count() override { return field_equipment_services().machine_get_count(); }
    bool machine_at(int index, MapMachine& out) override {
        FieldEquipmentServices& f = field_equipment_services();
        out = MapMachine{};
        const Key key = f.machine_get_by_index(index);
        Handle h;
        if (key < 0 || !f.machine_find(key, h)) return false;
        Vec3 rot{0, 0, 0};
        if (!f.machine_get_position(h, out.pos, rot)) return false;
        MachineInfo info;
        if (!f.machine_get_info(key, info)) return false;
        out.key = int32_t(key);
        out.owner = info.team == 0 || info.team == 1 ? info.team : -1;
        out.yaw = rot.y;
        out.life_ratio = f.machine_get_life_ratio(h);
        out.rider_seen = true;
        out.ridden_by_own = has_local_player() && f.machine_of_player(get_local_player_index()) == key;
        ObjectiveServices& o = objective_services();
        if (const Vehicle* v = o.vehicle_find(key)) {
            Vec3 aim;
            if (o.vehicle_seat_angles(v, 1, aim)) out.has_extra_yaw = true, out.extra_yaw = aim.y;
        }
        return true;
    }

private:
    // Items of one type word (-1 any) and owner (-1 any), in the item task's order.
    int walk_items(int kind, int owner, MapItem* out, int max) {
        FieldEquipmentServices& f = field_equipment_services();
        FieldItemIter it;
        int n = 0;
        for (bool ok = f.item_iter_begin_owner(it, 0); ok && n < max; ok = f.item_iter_next(it)) {
            const Key key = it.current;
            const int type = f.item_get_class(key);
            const int who = f.item_owner_player(key);
            if ((kind != -1 && type != kind) || (owner != -1 && who != owner)) continue;
            MapItem& m = out[n++];
            m = MapItem{};
            m.key = key;
            m.kind = type;
            m.owner = who;
            f.item_get_position(it, m.pos);
            f.item_get_gun_matrix(it, m.gun);
            ItemMapState st;
            if (f.item_map_state(key, st)) {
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
            } else {
                // Until the items answer their state: the owner's team, active.
                m.flags = (get_player_team(who) == 0 ? 1u : 0u) | 0x80000u;
            }
        }
        return n;
    }
};
LiveWorld g_live;
}  // namespace

MapWorld& map_world() { return *g_world; }
void install_map_world(MapWorld* w) { g_world = w ? w : &g_none; }
MapWorld* map_world_live() { return &g_live; }
