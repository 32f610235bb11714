// The minimap of a full battle, per frame: 24 players moving, 16 machines, 64 items, full
// sensor lists (6 x 120) and a full strike list (256) held by the map, updated and queued
// (map_update + map_draw) as the battle HUD does each frame; the main thread's share of a
// 16.7 ms frame. Queue only: no GL, the sprite banks are not loaded.
#include <benchmark/benchmark.h>

#include <cmath>

#include "base/mtxstack.h"
#include "hud/map_hud.h"
#include "hud/map_world.h"
#include "ui2d/spr_queue.h"

namespace {

class BattleWorld : public MapWorld {
public:
    MapPlayer players[24];
    MapMachine machines[16];
    MapItemMark items[64];
    int frame = 0;

    BattleWorld() {
        for (int i = 0; i < 24; ++i) {
            MapPlayer& p = players[i];
            p.present = true;
            p.state = 6;
            p.team = i % 2;
            p.seen = (i % 3) != 0;
            p.colour = i % 4;
            p.life_ratio = i % 5 == 0 ? 0.2f : 1.0f;
            p.chat = i % 7 == 0;
        }
        for (int i = 0; i < 16; ++i) {
            MapMachine& m = machines[i];
            m.key = ((i % 11) << 12) | i;
            m.owner = i % 3 - 1;
            m.pos = {float(i * 40 - 300), 0, float(i * 25 - 200)};
            m.life_ratio = 1;
            m.rider_seen = true;
        }
        for (int i = 0; i < 64; ++i) items[i] = {{float(i * 9 - 288), 0, float(i * 7 - 220)}, 0x80000000u | (i & 1), true};
    }
    void step() {
        ++frame;
        for (int i = 0; i < 24; ++i) {
            const float a = 0.01f * float(frame) + float(i);
            players[i].pos = {400 * std::cos(a), 0, 400 * std::sin(a)};
            players[i].rot = {0, a, 0};
        }
    }
    MapRule rule() override { return {}; }
    int own_player() override { return 0; }
    bool player(int id, MapPlayer& out) override {
        if (id == -2) id = 0;
        if (id < 0 || id >= 24) return false;
        out = players[id];
        return true;
    }
    int machine_count() override { return 16; }
    bool machine_at(int i, MapMachine& out) override {
        if (i < 0 || i >= 16) return false;
        out = machines[i];
        return true;
    }
    int item_marks(MapItemMark* out, int max) override {
        int n = 0;
        for (; n < 64 && n < max; ++n) out[n] = items[n];
        return n;
    }
};

void BM_MinimapFrame(benchmark::State& state) {
    mtx_init();
    spr_queue_clear();
    BattleWorld world;
    install_map_world(&world);
    MapHud* map = nullptr;
    map_create(&map);
    map->width = map->height = 512;  // the demo map's size, without loading its bank
    map->mode = 1;
    map->layer = 12;
    map->flags |= MAP_FOLLOW | MAP_TURN;
    map->zoom_level = 1;  // the large-map layers too
    map->display_rule = 0;
    for (int list = 0; list < 6; ++list)
        while (map_sensor_add(map, list)) {
        }
    while (map_strike_entry_new(map)) {
    }
    int queued = 0;
    for (auto _ : state) {
        world.step();
        spr_queue_reset();
        map_update(map);
        map_draw(map);
        queued = spr_queue_used(false);
        benchmark::DoNotOptimize(queued);
    }
    state.counters["sprites"] = queued;
    state.counters["sensors"] = map->sensors[0].size() * 6;
    state.counters["strikes"] = map->strikes->size();
    map_release(map);
    map_destroy(map);
    install_map_world(nullptr);
    spr_queue_clear();
}
BENCHMARK(BM_MinimapFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
