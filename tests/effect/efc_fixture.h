// A running effect manager over a particle file that holds a definition at every index
// the effect tables name (0..2599, one plain record each), with every emitter request
// recorded, the scene objects' effect links installed and fake players with robot models.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effect/efc_oso.h"
#include "base/task.h"
#include "effect/emitter.h"
#include "support/test_players.h"
#include "fx_fixture.h"
#include "model/robmodel.h"
#include "model/scnobj.h"
#include "stgobj/stgobj.h"
#include "model/model_imports.h"
#include "support/scoped_imports.h"

struct SpawnSeen {
    int emitter;
    int32_t locator;
    float scale, alpha, rate;
    bool has_pos;
    float pos[3];
};

inline std::vector<SpawnSeen>& spawns_seen() {
    static std::vector<SpawnSeen> v;
    return v;
}

inline void record_spawn(int emitter, int32_t locator, const EmitterParams& p) {
    SpawnSeen s{emitter, locator, p.scale, p.alpha, p.rate_scale, p.position != nullptr, {0, 0, 0}};
    if (p.position)
        for (int k = 0; k < 3; ++k) s.pos[k] = p.position[k];
    spawns_seen().push_back(s);
}

// The scene's sound gate the effects ask: field sounds are on while the stage-object task
// lives.
inline void efc_field_sounds(bool on) {
    if (on && !task_head()) task_system_init();
    if (on && !stgobj_work()) stgobj_task_create();
    if (on) return;
    if (TaskInfo* t = find_task_by_uid(STGOBJ_TID); t && t->tid == STGOBJ_TID) {
        if (!(t->flags & TASK_INIT_PENDING) && t->exit) t->exit(t->work);
        t->exit = nullptr;
        del_task_info(t);
    }
}

// Players whose robot models the test sets.
using RobotPlayers = TestPlayers;

class EfcTest : public FxTest {
protected:
    ScopedImports<ModelImports> effects{model_imports()};  // the node effects, put back after the test
    RobotPlayers players;
    void SetUp() override {
        FxTest::SetUp();
        std::vector<ParticleDefData> defs;
        SubEmitterDef r = fx_plain_record();
        r.duration = 1;
        for (int i = 0; i < 2600; ++i) defs.push_back(fx_def({r}));
        use(defs);
        spawns_seen().clear();
        emitter_set_spawn_observer(record_spawn);
        effects->oso_effect_spawn = efc_oso_link_spawn;
        effects->oso_effect_detach = efc_oso_link_detach;
        effects->oso_effect_enable = efc_oso_link_enable;
        set_local_player(0);  // player 5 is another cabinet's
    }
    void TearDown() override {
        emitter_set_spawn_observer(nullptr);
        for (PlayerWork& w : players.records)
            if (w.robot_model) rob_model_destroy(w.robot_model), w.robot_model = nullptr;
        FxTest::TearDown();
    }
    static int count_of(int emitter) {
        int n = 0;
        for (const SpawnSeen& s : spawns_seen()) n += s.emitter == emitter;
        return n;
    }
    static const SpawnSeen* last_of(int emitter) {
        const SpawnSeen* f = nullptr;
        for (const SpawnSeen& s : spawns_seen())
            if (s.emitter == emitter) f = &s;
        return f;
    }
    RobModel* give_robot(int player, int kind = 2) {
        RobModel* m = rob_model_create();
        if (!m) return nullptr;
        rob_model_set_kind(m, kind);
        players.robot[size_t(player)] = m;
        return m;
    }
};
