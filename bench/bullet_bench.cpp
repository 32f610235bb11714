// Bullets updated per millisecond: a full pool of 256 straight shots and grenades flying
// over the demo stage's field collision, each update sweeping its segment.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "arms/arms_shot.h"
#include "arms/armstable.h"
#include "arms/bullet.h"
#include "base/dbhd.h"
#include "base/file.h"
#include "base/rand.h"
#include "model/colworld.h"
#include "model/fldcol.h"
#include "model/fldcol_write.h"

namespace {

// Puts one file below root/opt, making the directories on the way; binary mode keeps the bytes as
// they are.
void write_bytes(const std::string& root, const std::string& rel, const std::vector<uint8_t>& b) {
    const std::filesystem::path p = root + "/opt/" + rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Tops the pool up from its live count. bullet_spawn takes no pool, so the one passed here must be
// the one attached.
void refill(BulletPool& pool) {
    for (int i = pool.live; i < BULLET_POOL_SIZE; ++i) {
        BulletDesc d;
        bullet_desc_init(d);
        // One index in four is kind 1, flying at 20 rather than 300; filling an empty pool of 256
        // gives 64 of them and 192 of kind 0.
        d.kind = (i % 4 == 0) ? 1 : 0;
        d.arms_id = 20;
        d.position = {arms_rand(-30, 30), 2.0f, arms_rand(-30, 30)};
        const float a = arms_rand(0.0f, 6.2831853f);
        d.direction = {std::cos(a), arms_rand(-0.2f, 0.2f), std::sin(a)};
        // The vertical part makes the vector longer than 1: at 0.2 it is about 1.02.
        vec3_normalize(d.direction);
        d.speed = d.kind == 0 ? 300.0f : 20.0f;
        d.max_distance = 120.0f;
        bullet_spawn(d);
    }
}

void BM_BulletUpdate(benchmark::State& state) {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/qvd_bullet_bench_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    fs_init(dir.c_str(), (dir + "/extend").c_str());
    std::ifstream in(std::string(QVD_SOURCE_DIR) + "/data/fld/test.txt");
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<FldWriteMesh> meshes;
    std::string err;
    fldcol_parse_text(text.str(), meshes, err);
    write_bytes(dir, "rom/fld/fld_test.bin", fldcol_write_file(meshes));
    DbhdEntries names;
    // The group number 2 goes in the high half and the mesh index in the low: mesh 3 becomes
    // 131075.
    for (size_t i = 0; i < meshes.size(); ++i) names.emplace_back(meshes[i].name, int32_t(2u << 16 | uint32_t(i)));
    write_bytes(dir, "rom/fld/flddb.bin", dbhd_write_hashed(names, 2));
    fldcol_init();
    ColWorld world;
    colworld_attach(&world);
    ColBody* field = nullptr;
    const ColShapeTag tag = {2, 0, 1, 0, 0, nullptr};
    colbody_add_mesh(&tag, &field, {0, 2, 0, 0, false});
    ArmsTableImage img;
    // Blank records everywhere but at 20, the arms_id refill gives each bullet.
    img.records.assign(ARMS_COUNT, arms_record_blank());
    img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
    img.records[20].range = 120.0f;
    img.records[20].params[0] = 2.0f;
    arms_table_install(img);
    std::unique_ptr<BulletPool> pool(new BulletPool());
    bullet_pool_reset(*pool);
    bullet_pool_attach(pool.get());
    // A fixed seed, so each run of this function starts from the same shots.
    game_srand(1);
    int64_t updated = 0;
    for (auto _ : state) {
        refill(*pool);
        // Counted after the refill and before the update, which may end some bullets. The refill
        // itself is inside the timed loop.
        updated += pool->live;
        bullet_task_update_pool(*pool);
    }
    // kIsRate divides by seconds, and the 1000 turns that into milliseconds: 5,120,000 updates in
    // 2 seconds read as 2560.
    state.counters["bullets_per_ms"] = benchmark::Counter(double(updated) / 1000.0, benchmark::Counter::kIsRate);
    bullet_pool_reset(*pool);
    // The pool and the world are locals, so both are detached before they go out of scope.
    bullet_pool_attach(nullptr);
    colbody_destroy(&field);
    colworld_attach(nullptr);
    fldcol_shutdown();
    // Leaves the temporary directory before deleting it.
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BulletUpdate);

}  // namespace

BENCHMARK_MAIN();
