// The minimap of a full battle, per frame: 24 players moving, 16 machines, 64 items, full
// sensor lists (6 x 120) and a full strike list (256) held by the map, updated and queued
// (map_update + map_draw) as the battle HUD does each frame; the main thread's share of a
// 16.7 ms frame. Queue only: no GL, the sprite banks are not loaded. The battle is the real
// owners' records, as the map tests build it.
#include <benchmark/benchmark.h>

#include <cmath>

#include "base/mtxstack.h"
#include "support/map_battle.h"
#include "hud/map_hud.h"
#include "render/spr_queue.h"

namespace {

void BM_MinimapFrame(benchmark::State& state) {
    mtx_init();
    spr_queue_clear();
    MapBattle battle;
    MapBattle::own(0);
    for (int i = 0; i < 24; ++i) battle.player(i, i % 2);
    for (int i = 0; i < 16; ++i) {
        const uint32_t key = battle.machine(i % 11, i % 2, {float(i * 40 - 300), 0, float(i * 25 - 200)});
        MapBattle::ride(key, i);
    }
    for (int i = 0; i < 64; ++i) {
        ItemWork& it = battle.item(33, i % 24, i & 1, {float(i * 9 - 288), 0, float(i * 7 - 220)});
        MapBattle::spot(it);
    }
    int frame = 0;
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
        ++frame;
        for (int i = 0; i < 24; ++i) {
            const float a = 0.01f * float(frame) + float(i);
            battle.players.records[size_t(i)].pos = {400 * std::cos(a), 0, 400 * std::sin(a)};
            battle.players.records[size_t(i)].view_angles = {0, a, 0};
        }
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
    spr_queue_clear();
}
BENCHMARK(BM_MinimapFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
