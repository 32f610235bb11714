// The battle the map tests read, in the real owners: the player records, the game flow's
// rule, the arms table and, on demand, the machine, item and marker tasks. Everything is
// put back when the handle goes, so no state leaks into the next suite.
#pragma once
#include <deque>
#include <vector>

#include "arms/armstable.h"
#include "base/task.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "field/item.h"
#include "field/item_table.h"
#include "field/machine.h"
#include "field/marker.h"
#include "objective/plant.h"
#include "stgobj/stgobj.h"
#include "player/player_work.h"
#include "support/test_players.h"

class MapBattle {
public:
    TestPlayers players;

    MapBattle() : saved_rule_(battle_setup().rule), saved_flow_rule_(game_flow().rule) {
        game_flow().rule = &battle_setup().rule;
        arms_.assign(1011, arms_record_blank());
        alts_.assign(14, arms_record_blank());
    }
    ~MapBattle() {
        markers_clear();
        if (tasks_) close_all_tasks();
        if (items_open_) item_table_clear();
        arms_table_clear();
        battle_setup().rule = saved_rule_;
        game_flow().rule = saved_flow_rule_;
    }
    MapBattle(const MapBattle&) = delete;
    MapBattle& operator=(const MapBattle&) = delete;

    GameRuleRecord& rule() { return battle_setup().rule; }

    // This cabinet's player (-1: none).
    static void own(int id) { set_local_player(id); }

    // A player active on the field (state 5, entered), spotted by the own team.
    PlayerWork& player(int i, int team, float x = 0, float z = 0) {
        PlayerWork& p = players.records[size_t(i)];
        p.id = i;
        p.state = 5;
        p.flags |= pflag::ENTERED;
        p.team = team;
        p.pos = {x, 0, z};
        p.spotted[0] = 1;
        return p;
    }
    static void unseen(PlayerWork& p) { p.spotted[0] = p.spotted[1] = 0; }

    // Arms records: the kind word (byte 264), the fire rate (word 2) and the float at byte
    // 188 the strike countdown reads; `arms_install` puts the table in place.
    ArmsRecord& arms(int id) { return arms_[size_t(id)]; }
    static void set_kind(ArmsRecord& r, int32_t kind) { put(r, 264, &kind); }
    static void set_delay(ArmsRecord& r, float delay) { put(r, 188, &delay); }
    // A strike countdown of `seconds`: one shot a second, that many shots of delay.
    static void set_strike_seconds(ArmsRecord& r, float seconds) {
        r.fire_rate = 60;
        set_delay(r, seconds);
    }
    void arms_install() {
        ArmsTableImage img;
        img.records = arms_;
        img.alts = alts_;
        arms_table_install(img);
    }

    // A machine of the type (its kind, bits 12..19 of the key) and team (-1 neutral) at a
    // place, at full life (life ratio 0: destroyed); its key.
    uint32_t machine(int type, int team, Vec3 pos = {0, 0, 0}, float life_ratio = 1) {
        open_tasks();
        if (!machine_task_work()) machine_open_task();
        MachineSpawnParam p;
        p.type = type;
        p.serial = serial_++;
        p.team = team;
        p.seat_count = 2;
        p.life = 100;
        p.pos = pos;
        const uint32_t key = machine_spawn(p);
        if (MachineWork* m = machine_find_record(key)) m->life = 100 * life_ratio;
        return key;
    }
    // A player riding a machine's seat.
    static void ride(uint32_t key, int player, int seat = 0) {
        if (MachineWork* m = machine_find_record(key)) {
            m->seats[seat].rider = int8_t(player);
            ++m->rider_count;
        }
    }

    // Items, in the real item task over a table whose definition k (k < 35) is of item kind
    // k; `item_def` gives a further definition a kind and an arms id before the first item.
    void item_def(int def, int kind, int arms_id) {
        table();
        defs_.defs[size_t(def)].kind = kind;
        defs_.defs[size_t(def)].arms_id = arms_id;
    }
    // A live item of a definition, owned by a player, of team 0 or 1 (the flag word's bit 0
    // says team 0).
    ItemWork& item(int def, int owner, int team, Vec3 pos = {0, 0, 0}) {
        open_tasks();
        if (!items_open_) {
            item_table_install(table());
            item_serial_reset(0);
            items_open_ = true;
        }
        if (!item_task_work()) item_task_open();
        ItemWork* it = item_create(ITEM_KEY_NONE, *item_task_work(), owner, def);
        it->pos = pos;
        it->target_bits = team == 0 ? 1u : 0u;
        return *it;
    }
    static void spot(ItemWork& it) { it.mark_time = 60; }

    // A marker of the marker task in a state (its type word: states 0, 2, 6, 4 carried, 8
    // and 9 give types 0 to 5), owned by a team.
    // Every marker goes.
    void markers_clear() {
        if (!markers_open_) return;
        marker_task_exit(marker_block_);
        marker_set_work_override(nullptr);
        markers_open_ = false;
    }
    MarkerWork& marker(int state, int team, Vec3 pos = {0, 0, 0}) {
        if (!markers_open_) {
            marker_task_init(marker_block_);
            marker_set_work_override(reinterpret_cast<MarkerTaskWork*>(marker_block_));
            markers_open_ = true;
        }
        MarkerWork* m = marker_create(reinterpret_cast<MarkerTaskWork*>(marker_block_), 0);
        m->key = marker_key_of(marker_serial_++);
        m->state = m->prev_state = state;
        m->team = team;
        m->pos = pos;
        return *m;
    }

    // A field object of the plant registry: its kind code, team, life and maximum life,
    // placed by a stage object it owns unless `placed` is false; its key.
    int32_t field_object(int kind, int team, float life, float life_max, bool placed = true, Vec3 pos = {0, 0, 0},
                         float yaw = 0) {
        open_tasks();
        if (!plant_task_live()) plant_task_open();
        const int32_t key = plant_set(kind, serial_++, team, life_max, false);
        if (PlantRecord* p = plant_find(key)) p->vital = life;
        if (placed) {
            if (!stgobj_work()) stgobj_task_create();
            StgObject o;
            o.owner_key = key;
            o.pos = pos;
            o.rot = {0, yaw, 0};
            stgobj_work()->objects.push_back(o);
        }
        return key;
    }
private:
    ItemTables& table() {
        if (defs_.defs.empty()) {
            defs_.defs.resize(ITEM_DEF_COUNT);
            for (int i = 0; i < ITEM_KIND_COUNT; ++i) defs_.defs[size_t(i)].kind = i;
            defs_.kinds.resize(ITEM_KIND_COUNT);
        }
        return defs_;
    }
    void open_tasks() {
        if (!task_head()) task_system_init();
        tasks_ = true;
    }
    static void put(ArmsRecord& r, size_t at, const void* v) {
        const auto* b = static_cast<const uint8_t*>(v);
        for (size_t i = 0; i < 4; ++i) r.raw[at + i] = b[i];
    }
    GameRuleRecord saved_rule_;
    GameRuleRecord* saved_flow_rule_;
    std::vector<ArmsRecord> arms_, alts_;
    ItemTables defs_;
    int serial_ = 0, marker_serial_ = 0;
    bool tasks_ = false, items_open_ = false, markers_open_ = false;
    alignas(MarkerTaskWork) unsigned char marker_block_[sizeof(MarkerTaskWork)];
};
