// Enemy objects on one cabinet: the enemy fixture's cabinet, a stage row with plant points,
// missile routes and a hopper point table (two routes and two final groups), a shared
// random table, the object list and the score records. `open(own)` opens the cabinet as
// player `own` (player 0 is the master); `receive` hands a form to the enemy forms;
// `scored_kills` lists the players whose records counted an object's destruction.
#pragma once
#include <vector>

#include "core/battlesetup.h"
#include "enemy/object/ene_obj.h"
#include "score/score.h"
#include "score/score_record.h"
#include "ene_battle_fixture.h"

inline EnePlacement ene_point(float x, float y, float z, int group, int step) {
    EnePlacement p;
    p.pos[0] = x, p.pos[1] = y, p.pos[2] = z;
    p.group = uint8_t(group), p.step = uint8_t(step);
    return p;
}

class EneObjCabinet {
public:
    void open(int own, int master = 0) {
        EneStageRow row;
        row.stage = 0;
        row.enemy_team = 1;
        row.has_b = row.has_c = row.has_d = true;
        for (int i = 0; i < 14; ++i) row.b.entries.push_back(ene_point(float(i) * 10, 0, 50, 0, 0));
        row.b.count = int(row.b.entries.size());
        row.d.entries = {ene_point(0, 0, 0, 0, 0),    ene_point(30, 0, 0, 0, 1),   ene_point(30, 0, 10, 0, 1),
                         ene_point(60, 5, 0, 0, 2),   ene_point(0, 0, 100, 1, 0),  ene_point(30, 0, 100, 1, 1),
                         ene_point(90, 0, 0, 10, 0),  ene_point(90, 0, 30, 10, 1), ene_point(-90, 0, 0, 11, 0),
                         ene_point(-90, 0, 30, 11, 1)};
        row.d.count = int(row.d.entries.size());
        data.stages = {row};
        data.group_sets.clear();
        ene_data_install(&data);
        ene_data_set_context_override(true, 0, 0);
        battle_setup().random_values.clear();
        for (int i = 0; i < 97; ++i) battle_setup().random_values.push_back((i * 7919 + 13) % 32768);
        cab.open();
        set_local_player(own);
        set_master_player(master);
        for (int p = 0; p < 3; ++p) cab.players.records[size_t(p)].flags |= pflag::ENTERED;
        cab.players.records[size_t(own)].flags |= pflag::HERE;
        // Every player's record takes part, so that whichever cabinet scores a kill shows.
        score_task_init();
        for (int p = 0; p < 24; ++p) {
            score_record_setup(p);
            score_record(p)->active = 1;
        }
        ene_obj_list_init();
    }
    void close() {
        ene_obj_list_term();
        score_task_exit();
        cab.close();
        battle_setup().random_values.clear();
        ene_data_set_context_override(false, 0, 0);
        ene_data_install(nullptr);
    }
    bool receive(AbstractNetForm& f) { return ene_dispatch_form(f); }
    // The appearance event `key` (sub-kind 2 plants, 3 missiles, 4 hoppers) running from `start`.
    void event(int key, int sub_kind, uint32_t start, int16_t seconds = 300) {
        NetForm_EneTerm t = ene_term_form(key, 3, sub_kind, 0, seconds, start);
        t.obj_total = 8;
        receive(t);
    }
    // One object frame at battle time `now`.
    void frame_at(uint32_t now) {
        cab.wire.now = now;
        ene_situation_set_now(now);
        ene_obj_list_update();
    }
    EneObj* obj(EnemyId id) { return ene_find_object(ene_obj_list(), id); }
    std::vector<int> scored_kills() const {
        std::vector<int> out;
        for (int p = 0; p < 24; ++p)
            for (int k = 0; k < score_record(p)->enemy_objects_destroyed; ++k) out.push_back(p);
        return out;
    }

    EneData data;
    EneCabinet cab;
};

// A NetForm_EneObj for a hopper of route `route` and final group `final_group`.
inline NetForm_EneObj hopper_form(int key, int serial, uint32_t base, uint32_t end, int route = 0, int final_group = 10,
                                  uint32_t variants = 0) {
    NetForm_EneObj f;
    f.eneid = ene_obj_make_id(key, serial);
    f.objcnt = uint8_t(serial);
    f.term = uint8_t(key);
    f.vital = f.vital_max = 1000.0f;
    f.cparam[0] = int32_t(2u | uint32_t(route) << 8 | uint32_t(final_group) << 16);
    f.cparam[1] = int32_t(variants);
    f.cparam[2] = int32_t(base);
    f.cparam[3] = int32_t(end);
    return f;
}

inline NetForm_EneObj plant_form(int key, int serial, int point, uint32_t appear, float hp = 50.0f) {
    NetForm_EneObj f;
    f.eneid = ene_obj_make_id(key, serial);
    f.objcnt = uint8_t(serial);
    f.term = uint8_t(key);
    f.vital = f.vital_max = hp;
    f.cparam[0] = 0;
    f.cparam[1] = point;
    f.cparam[2] = int32_t(appear);
    return f;
}
