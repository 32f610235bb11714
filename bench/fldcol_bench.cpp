// Field-collision queries per second, each kind through the mesh grid against a scan of
// every polygon of the same mesh, on the demo stage at 1x, 10x and 100x its polygon count
// (finer ground tiles). Prints the queries per second and the grid's gain at the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/rand.h"
#include "model/fldcol.h"
#include "model/fldcol_write.h"

namespace {

// Writes a generated stage to a temporary storage root, loads it through the collision module and
// times batches of 256 queries, with the grid or with brute force. The loaded scale, the body and
// the query points are globals that load_scale replaces when a benchmark asks for another scale.
// main registers a grid and a scan benchmark for each kind and scale, and the reporter collects
// their rates by name. The closing table pairs those rates, so the name format must agree between
// main and print.
constexpr int N = 256;
const int kTiles[3] = {10, 35, 110};  // about 122, 1250 and 12100 polygons
// The order must follow the case numbers in run, since the index selects both the label and the
// query.
const char* const kKinds[] = {"segment", "ground", "sphere_push", "sphere_hits", "swept_sphere", "thick_segment"};

std::string g_dir;
// -1 means that no stage is loaded; load_scale and main both use it to decide whether a shutdown
// is due.
int g_scale = -1;
uint32_t g_body = 0;
std::vector<Vec3> g_a, g_b;

// Maps a game_rand value of 0 to lo and 32767 to hi.
float rnd(float lo, float hi) { return lo + (hi - lo) * float(game_rand()) / 32767.0f; }

void load_scale(int scale) {
    // The grid and scan runs of a pair are registered next to each other, so the second normally
    // reuses the stage and points of the first.
    if (scale == g_scale) return;
    if (g_scale >= 0) fldcol_shutdown();
    // The directory and file system are set up once; later scales overwrite the same stage file.
    if (g_dir.empty()) {
        char tmpl[] = "/tmp/qvd_fldbench_XXXXXX";
        g_dir = mkdtemp(tmpl);
        std::filesystem::current_path(g_dir);
        fs_init(g_dir.c_str(), (g_dir + "/extend").c_str());
    }
    FldWriteMesh m;
    m.name = "field";
    m.cell_size = 16;
    fldw_add_ground(m, -100, -100, 100, 100, 0, kTiles[scale], 1);
    fldw_add_box(m, {10, 0, 10}, {20, 8, 20}, 1);
    fldw_add_box(m, {-30, 0, -10}, {-22, 4, -2}, 1);
    fldw_add_box(m, {40, 0, -40}, {44, 12, -36}, 1);
    fldw_add_ramp(m, -60, 20, -20, 40, 10, 1);
    const std::vector<uint8_t> bytes = fldcol_write_file({m});
    std::filesystem::create_directories(g_dir + "/opt/rom/fld");
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // flushed and closed before fldcol_init runs.
    std::ofstream(g_dir + "/opt/rom/fld/fld_test.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    fldcol_init();
    g_body = fldcol_body_create_part(2, 0, 0xFFFFFFFFu);
    g_scale = scale;
    // Reseeding before the points are drawn gives each scale the same query points, so only the
    // mesh differs.
    game_srand(7);
    g_a.clear();
    g_b.clear();
    for (int i = 0; i < N; ++i) {
        // Braced initialisers are evaluated left to right, which fixes the order of the random
        // draws. Start points stay 5 units inside the ground's edge at 100.
        const Vec3 a = {rnd(-95, 95), rnd(0.5f, 15), rnd(-95, 95)};
        g_a.push_back(a);
        // The end is up to 20 units lower than the start, so many segments cross the ground at
        // height 0: a start at 15 can end at -5.
        g_b.push_back({a.x + rnd(-20, 20), a.y - rnd(0, 20), a.z + rnd(-20, 20)});
    }
}

void run(benchmark::State& st, int kind, int scale, bool brute) {
    load_scale(scale);
    // The switch is global to the collision module, so it is turned off again after the loop.
    fldcol_set_brute_force(brute);
    FldColQuery q;
    uint32_t ids[FLDCOL_HIT_LIST_MAX];
    for (auto _ : st) {
        int hits = 0;
        for (int i = 0; i < N; ++i) {
            const Vec3& a = g_a[size_t(i)];
            const Vec3& b = g_b[size_t(i)];
            Vec3 out;
            float y;
            switch (kind) {
            case 0: hits += fldcol_segment_query_default(a, out, b); break;
            case 1: hits += fldcol_ground_height(a, &y); break;
            // Sphere centres are held at height 0.5 with radius 1, so each sphere spans -0.5 to
            // 1.5 and reaches through the ground plane. The query is reinitialised for each call,
            // a cost that both modes share.
            case 2: fldcol_query_init(q); hits += fldcol_sphere_query({a.x, 0.5f, a.z}, q, out, 1.0f, 0); break;
            case 3: fldcol_query_init(q); hits += fldcol_sphere_hits(q, {a.x, 0.5f, a.z}, 1.0f, ids, {0, 1, 0}); break;
            case 4: fldcol_query_init(q); hits += fldcol_body_swept_sphere(out, q, g_body, b, a, 0.5f); break;
            default: hits += fldcol_thick_segment_query(a, out, b, 0.5f); break;
            }
        }
        benchmark::DoNotOptimize(hits);
    }
    fldcol_set_brute_force(false);
    // One iteration is 256 queries, so the items_per_second counter that the reporter reads is
    // queries per second.
    st.SetItemsProcessed(st.iterations() * N);
}

class QpsReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> qps;
    std::set<std::string> median_seen;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // Keyed by the plain name: with repetitions the median stands for the runs.
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            auto it = r.counters.find("items_per_second");
            if (it == r.counters.end()) continue;
            const std::string name = r.run_name.str();
            // A median always overwrites the stored rate, while a single run is stored only if no
            // median has come for that name; without repetitions the plain run's figure stands.
            if (r.run_type == Run::RT_Aggregate || !median_seen.count(name)) qps[name] = it->second;
            if (r.run_type == Run::RT_Aggregate) median_seen.insert(name);
        }
    }
    void print() const {
        std::printf("\n%-14s %6s %14s %14s %8s\n", "query", "polys", "grid q/s", "scan q/s", "gain");
        for (int k = 0; k < 6; ++k)
            for (int s = 0; s < 3; ++s) {
                const std::string base = std::string("fldcol/") + kKinds[k] + "/" + std::to_string(s);
                auto g = qps.find(base + "/grid"), b = qps.find(base + "/scan");
                // A pair with either half missing, for example after a benchmark filter, gets no
                // row.
                if (g == qps.end() || b == qps.end()) continue;
                // The ground gives tiles squared and the boxes and ramp the other 22, so 10 tiles
                // make 122. Changing the shapes in load_scale means changing this number.
                const int polys = kTiles[s] * kTiles[s] + 22;
                std::printf("%-14s %6d %14.0f %14.0f %8.1f\n", kKinds[k], polys, g->second, b->second,
                            g->second / b->second);
            }
    }
};

}  // namespace

int main(int argc, char** argv) {
    for (int k = 0; k < 6; ++k)
        for (int s = 0; s < 3; ++s)
            for (int brute = 0; brute < 2; ++brute) {
                const std::string name = std::string("fldcol/") + kKinds[k] + "/" + std::to_string(s) +
                                         (brute ? "/scan" : "/grid");
                // Captured by value because the lambda runs after these loops have ended.
                benchmark::RegisterBenchmark(name.c_str(), [k, s, brute](benchmark::State& st) {
                    run(st, k, s, brute != 0);
                });
            }
    benchmark::Initialize(&argc, argv);
    QpsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print();
    benchmark::Shutdown();
    // A run that only lists benchmarks, or whose filter matches none, never loads a stage and has
    // nothing to shut down.
    if (g_scale >= 0) fldcol_shutdown();
    std::error_code ec;
    // With the error_code overload a failed removal does not throw.
    if (!g_dir.empty()) std::filesystem::remove_all(g_dir, ec);
    return 0;
}
