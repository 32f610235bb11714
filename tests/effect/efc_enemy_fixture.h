// The enemy, boss, coin and cut-scene effects' tests: the effect fixture with scene-object
// files for the zako units (file 6), the boss (file 40), the small effect models (file 3)
// and the field-object models (file 55), the sound entries of the effects' imports recording
// what plays, a battle rule of kind 5 and field sounds on.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "effect/efc_callbacks.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "effect/efc_env.h"
#include "effect/effect_imports.h"
#include "render/camera/camera.h"
#include "efc_fixture.h"
#include "model/robdata_write.h"

struct EnemySound {
    char what;  // 'p' one-shot, 'h' held, 'm' moved, 'r' released
    int32_t cue;
};
inline std::vector<EnemySound>& enemy_sounds() {
    static std::vector<EnemySound> v;
    return v;
}
inline int enemy_sound_count(char what, int32_t cue = -1) {
    int n = 0;
    for (const EnemySound& s : enemy_sounds()) n += s.what == what && (cue < 0 || s.cue == cue);
    return n;
}
inline void enemy_record_sounds(EffectImports& e) {
    e.sound_play_at = [](int32_t cue, const Vec3&, float) { enemy_sounds().push_back({'p', cue}); };
    e.sound_hold_at = [](int32_t cue, const Vec3&, float) {
        enemy_sounds().push_back({'h', cue});
        return reinterpret_cast<SoundRequest*>(uintptr_t(enemy_sounds().size()));
    };
    e.sound_move = [](SoundRequest*, const Vec3&, float) { enemy_sounds().push_back({'m', -1}); };
    e.sound_release = [](SoundRequest** h) {
        if (*h) enemy_sounds().push_back({'r', -1});
        *h = nullptr;
    };
}

inline OsoWriteNode enemy_node(const std::string& name, std::vector<OsoWriteNode> children = {}) {
    OsoWriteNode n;
    n.name = name;
    n.children = std::move(children);
    return n;
}

// A file whose description at each index of `named` has that tree (others a bare root).
struct EnemyModelSpec {
    int index;
    std::vector<std::string> nodes;    // children of the root, nodes 2.. in order
    std::vector<std::string> motions;  // each one-shot over 0..10 unless looping
    std::vector<std::pair<int, int>> table;  // index table entries: slot -> node number
    bool loop = false;
};
inline std::vector<uint8_t> enemy_model_file(const std::vector<EnemyModelSpec>& specs, int count) {
    std::vector<OsoWriteDesc> d(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        d[size_t(i)].name = "E_M" + std::to_string(i);
        d[size_t(i)].entries.push_back(OsoWriteEntry{0, {enemy_node("ROOT")}});
    }
    for (const EnemyModelSpec& s : specs) {
        std::vector<OsoWriteNode> kids;
        for (const std::string& n : s.nodes) kids.push_back(enemy_node(n));
        std::vector<std::array<float, 3>> times(s.motions.size(), std::array<float, 3>{s.loop ? 1.0f : 0.0f, 0, 10});
        OsoWriteEntry e{0, {enemy_node("ROOT", kids)}, s.motions, times};
        if (!s.table.empty()) {
            e.index_table.assign(64, 0);
            for (auto [slot, node] : s.table) e.index_table[size_t(slot)] = uint8_t(node);
        }
        d[size_t(s.index)].entries[0] = e;
    }
    return oso_file_write(d);
}

inline std::vector<std::string> hatch_motions() {
    std::vector<std::string> m = {"default0", "atkend0", "down0", "atk0"};
    for (int i = 0; i < 8; ++i) m.push_back("atkopen" + std::to_string(i));
    return m;
}

class EfcEnemyTest : public EfcTest {
protected:
    void SetUp() override {
        EfcTest::SetUp();
        // Zako models 0x601700..0x601B00: thruster nodes 17, 18 and the extra node 22.
        std::vector<EnemyModelSpec> zako;
        for (int i = 0x17; i <= 0x1B; ++i) zako.push_back({i, {"T1", "T2", "X"}, {}, {{17, 2}, {18, 3}, {22, 4}}});
        install(6, enemy_model_file(zako, 0x1C));
        // The boss: main bodies 0 and 7 with the named nodes the stages look for.
        const std::vector<std::string> main_nodes = {"EFC_BOTTOM", "CORE01", "ROT_Y", "DMZL01", "INNER",
                                                     "WEP_A_01_01", "WEP_B_01_01", "SUBCR01", "ENTRY01"};
        const std::vector<std::string> motions = {"default0", "atkend0", "down0", "atk0", "alert0"};
        std::vector<EnemyModelSpec> boss = {{0, main_nodes, motions, {{17, 2}, {20, 3}, {21, 4}, {22, 5}, {23, 6}}, true},
                                            {7, main_nodes, motions, {{17, 2}}, true},
                                            {3, {"MZL"}, hatch_motions(), {{0, 2}}, true},
                                            {0x13, {"MZL"}, motions, {{0, 2}}, true},
                                            {0x17, {"P17", "P18"}, {"drop0"}, {{17, 2}, {18, 3}}}};
        install(40, enemy_model_file(boss, 0x26));
        // Small effect models (ring, flash, muzzles, the plant's top) and the field objects.
        install(3, enemy_model_file({{0x24, {}, {"flash0"}, {}}, {0x2E, {}, {"top0"}, {}}}, 0x45));
        install(55, enemy_model_file({{2, {}, {"burst0"}, {}}}, 6));
        // A plant with "start0" and "default0" and a HONTAI node; a missile with node 0.
        install(7, enemy_model_file({{0, {"HONTAI", "P17"}, {"start0", "default0"}, {{17, 3}}, true},
                                     {1, {"N0"}, {"fly0"}, {{0, 2}}, true},
                                     {2, {"MMZL01", "ASI_L", "ASI_R", "BODY"}, {"jumpstart0", "jump0", "jumpend0"},
                                      {{17, 2}, {18, 3}, {20, 4}, {21, 5}}}},
                                    3));
        oso_pool_init();
        enemy_record_sounds(*sound);
        rule_before = game_flow().rule;
        rule.battle_kind = 5;
        game_flow().rule = &rule;
        efc_field_sounds(true);
        enemy_sounds().clear();
    }
    void TearDown() override {
        efc_field_sounds(false);
        camera_table.primary = nullptr;
        game_flow().rule = rule_before;
        EfcTest::TearDown();
        oso_pool_exit();
    }
    ScopedImports<EffectImports> sound{effect_imports()};
    GameRuleRecord rule{};  // the battle kind the effects read
    GameRuleRecord* rule_before = nullptr;
    Camera camera{};
    // The scene camera the effects read, its eye at `eye`.
    void camera_at(const Vec3& eye) {
        camera.in_use = 1;
        camera.eye[0] = eye.x, camera.eye[1] = eye.y, camera.eye[2] = eye.z;
        camera_table.primary = &camera;
    }
    void install(int n, const std::vector<uint8_t>& img) {
        ASSERT_TRUE(oso_install_file(n, img.data(), img.size())) << n;
    }
    static OsoHandle make(OsoObjectId id, Vec3 at = Vec3{0, 0, 0}) {
        OsoHandle h = oso_create(id, &at, nullptr);
        if (h) oso_update_instance(oso_get_instance(h), 1.0f);
        return h;
    }
};
