// Navigation sets and objects: file forms and their refusals, passability, the route
// search against a plain Dijkstra, the position queries and the area graph.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <queue>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/bytes.h"
#include "bot/bot_points.h"
#include "bot/navi/navi.h"
#include "bot/navi/navi_area.h"
#include "bot/navi/navi_internal.h"
#include "bot/navi/navi_set.h"
#include "bot/navi/navi_write.h"
#include "bot_test_stage.h"
#include "stgobj/stgobj.h"

namespace {

struct Floor {
    int nx, nz;
    float step;
    std::set<std::pair<int, int>> holes;   // squares without floor
};
bool floor_fn(float x, float z, float* y, const void* user) {
    const Floor& f = *static_cast<const Floor*>(user);
    *y = 0;
    // A corner belongs to the floor unless every square around it is a hole; the square's
    // centre decides for the square itself.
    const float fx = x / f.step, fz = z / f.step;
    if (std::fabs(fx - std::round(fx)) > 0.01f || std::fabs(fz - std::round(fz)) > 0.01f)
        return !f.holes.count({int(std::floor(fx)), int(std::floor(fz))});
    return true;
}

NaviWriteSet grid(int nx, int nz, std::set<std::pair<int, int>> holes = {}, float step = 10) {
    Floor f{nx, nz, step, std::move(holes)};
    return navi_triangulate(0, 0, nx * step, nz * step, step, floor_fn, &f);
}

// Triangle of square (i, j) of a full grid: 0 lower-right half, 1 upper-left half.
int32_t tri(int nx, int i, int j, int half) { return 2 * (j * nx + i) + half; }

void load(const NaviWriteSet& w, BotNaviSet& s, bool mesh = true) {
    const std::vector<uint8_t> img = mesh ? navi_write_mesh(w) : navi_write_circle(w);
    std::string why;
    ASSERT_TRUE(bot_navi_set_parse(mesh ? NAVI_KIND_MESH : NAVI_KIND_CIRCLE, img.data(), img.size(), &s, &why)) << why;
}

std::unique_ptr<BotNavi> object(const BotNaviSet& s) {
    std::unique_ptr<BotNavi> n(bot_navi_create(s.kind));
    n->setup(&s);
    return n;
}

bool contiguous(const BotNaviSet& s, const BotNaviRoute& r) {
    for (size_t i = 1; i < r.cells.size(); ++i) {
        const auto& nb = s.links[size_t(r.cells[i - 1])].neighbours;
        if (std::find(nb.begin(), nb.end(), r.cells[i]) == nb.end()) return false;
    }
    return true;
}

TEST(NaviFile, FormsRoundTrip) {
    NaviWriteSet w = grid(3, 2);
    for (size_t i = 0; i < w.cells.size(); ++i) {
        w.cells[i].flags = i % 3 == 0 ? uint32_t(NAVI_CELL_COSTLY) : 0u;
        w.cells[i].danger.assign(41, float(i));
    }
    const std::string text = navi_write_text(w, true);
    struct Form {
        const char* what;
        std::vector<uint8_t> img;
        bool mesh;
    };
    const NaviWriteSet circles = navi_circles_of(w);
    const Form forms[] = {{"binary mesh", navi_write_mesh(w), true},
                          {"text mesh", std::vector<uint8_t>(text.begin(), text.end()), true},
                          {"binary circles", navi_write_circle(circles), false}};
    for (const Form& f : forms) {
        BotNaviSet s;
        std::string why;
        ASSERT_TRUE(bot_navi_set_parse(f.mesh ? NAVI_KIND_MESH : NAVI_KIND_CIRCLE, f.img.data(), f.img.size(), &s, &why))
            << f.what << ": " << why;
        const NaviWriteSet& src = f.mesh ? w : circles;
        ASSERT_EQ(s.cell_count, int32_t(src.cells.size())) << f.what;
        for (size_t i = 0; i < src.cells.size(); ++i) {
            const BotNaviCellData& c = s.cells[i];
            EXPECT_EQ(s.links[i].neighbours.size(), f.mesh ? 3u : src.cells[i].neighbours.size()) << f.what;
            for (size_t k = 0; k < src.cells[i].neighbours.size(); ++k)
                EXPECT_EQ(s.links[i].neighbours[k], src.cells[i].neighbours[k]) << f.what;
            for (int a = 0; a < 3; ++a) EXPECT_NEAR(c.centre[a], src.cells[i].centre[a], 1e-4) << f.what;
            if (f.mesh) {
                // Binary mesh cells cost 0, text cells their stored integer; both +10000 when costly.
                EXPECT_EQ(c.cost, (c.flags & NAVI_CELL_COSTLY) ? 10000.0f : 0.0f) << f.what;
                EXPECT_EQ(c.danger, float(i)) << f.what;
                EXPECT_EQ(c.linked_id[0], -1);
            } else {
                EXPECT_EQ(c.cost, 1.0f);
                EXPECT_NEAR(c.second[0], src.cells[i].second[0], 1e-4);
            }
        }
        if (f.mesh) {
            EXPECT_EQ(s.grid_x_count * s.grid_z_count, int32_t(s.grid.size()));
        }
    }
}

TEST(NaviFile, BadFilesLeaveTheSetEmpty) {
    const NaviWriteSet w = grid(2, 1);
    const std::vector<uint8_t> good = navi_write_mesh(w);
    auto patched = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        bytes::put_u32le(b.data() + at, v);
        return b;
    };
    const size_t cells_at = 8 + 8;                    // NVMC records
    const size_t links_at = cells_at + 4 * 17 * 4 + 8;   // NVML records
    std::vector<uint8_t> unknown = good;
    std::memcpy(unknown.data() + 8, "NVXX", 4);
    std::vector<uint8_t> nan = patched(cells_at + 8, 0x7FC00000u);
    std::vector<uint8_t> far = patched(cells_at + 8, bytes::f32_bits(1e9f));
    std::vector<uint8_t> repeated = good;
    repeated.erase(repeated.end() - 4, repeated.end());   // drop the end word, add a second NVML
    const std::vector<uint8_t> tail(good.begin() + long(links_at - 8), good.begin() + long(links_at + 4 * 12));
    repeated.insert(repeated.end(), tail.begin(), tail.end());
    repeated.insert(repeated.end(), 4, 0);
    struct Case {
        const char* what;
        std::vector<uint8_t> img;
        int kind;
    };
    const Case cases[] = {
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + 40), NAVI_KIND_MESH},
        {"no end word", std::vector<uint8_t>(good.begin(), good.end() - 4), NAVI_KIND_MESH},
        {"wrong magic (read as text, no cells)", patched(0, 0x12345678u), NAVI_KIND_MESH},
        {"neighbour past the count", patched(links_at, 99), NAVI_KIND_MESH},
        {"neighbour below -1", patched(links_at, uint32_t(-2)), NAVI_KIND_MESH},
        {"link count differs", patched(links_at - 4, 3), NAVI_KIND_MESH},
        {"cell count beyond the data", patched(cells_at - 4, 0x40000000u), NAVI_KIND_MESH},
        {"unknown chunk", unknown, NAVI_KIND_MESH},
        {"repeated chunk", repeated, NAVI_KIND_MESH},
        {"coordinate not a number", nan, NAVI_KIND_MESH},
        {"coordinate beyond the grid", far, NAVI_KIND_MESH},
        {"mesh file in a circle set", good, NAVI_KIND_CIRCLE},
        {"empty", {}, NAVI_KIND_MESH},
    };
    for (const Case& c : cases) {
        BotNaviSet s;
        std::string why;
        EXPECT_FALSE(bot_navi_set_parse(c.kind, c.img.data(), c.img.size(), &s, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_EQ(s.cell_count, 0) << c.what;
        EXPECT_TRUE(s.cells.empty() && s.grid.empty() && !s.area_graph) << c.what;
        auto n = object(s);   // an object over an empty set answers "nothing"
        BotNaviRoute r;
        EXPECT_FALSE(n->route(&r, 0, 1));
        int32_t cell = 7;
        const float p[3] = {1, 0, 1};
        EXPECT_FALSE(n->locate(p, 0, &cell));
        EXPECT_EQ(cell, 0);
        EXPECT_EQ(n->get_cell_weight(5), 0.0f);
        EXPECT_EQ(n->find_safe_cell(0, 10, nullptr, 0), -1);
    }

    // A danger chunk whose count differs is ignored, not a refusal.
    NaviWriteSet d = w;
    d.cells[0].danger.assign(41, 3.0f);
    std::vector<uint8_t> img = navi_write_mesh(d);   // only cell 0 has danger: no chunk
    BotNaviSet s;
    ASSERT_TRUE(bot_navi_set_parse(NAVI_KIND_MESH, img.data(), img.size(), &s, nullptr));
    EXPECT_EQ(s.cells[0].danger, 0.0f);
}

// Every field a parse fills, compared with a fresh parse of the same bytes.
void expect_same_set(const BotNaviSet& a, const BotNaviSet& b, const char* what) {
    ASSERT_EQ(a.cell_count, b.cell_count) << what;
    EXPECT_EQ(a.kind, b.kind) << what;
    for (size_t i = 0; i < a.cells.size(); ++i) {
        const BotNaviCellData &x = a.cells[i], &y = b.cells[i];
        EXPECT_EQ(std::tie(x.flags, x.cost, x.danger, x.platform, x.area, x.linked_id[0], x.linked_id[1]),
                  std::tie(y.flags, y.cost, y.danger, y.platform, y.area, y.linked_id[0], y.linked_id[1]))
            << what << " cell " << i;
        EXPECT_EQ(std::memcmp(x.vertex, y.vertex, sizeof x.vertex), 0) << what << " cell " << i;
        EXPECT_EQ(std::memcmp(x.centre, y.centre, sizeof x.centre), 0) << what << " cell " << i;
        EXPECT_EQ(std::memcmp(x.edge_normal, y.edge_normal, sizeof x.edge_normal), 0) << what << " cell " << i;
        EXPECT_EQ(std::memcmp(x.danger_table, y.danger_table, sizeof x.danger_table), 0) << what << " cell " << i;
        EXPECT_EQ(a.links[i].neighbours, b.links[i].neighbours) << what << " cell " << i;
    }
    EXPECT_EQ(a.grid, b.grid) << what;
    EXPECT_EQ(a.centre_grid, b.centre_grid) << what;
    EXPECT_EQ(std::tie(a.grid_x_count, a.grid_z_count, a.grid_x_origin, a.grid_z_origin),
              std::tie(b.grid_x_count, b.grid_z_count, b.grid_x_origin, b.grid_z_origin)) << what;
    ASSERT_EQ(a.area_graph != nullptr, b.area_graph != nullptr) << what;
    if (a.area_graph) {
        EXPECT_EQ(a.area_graph->pairs.size(), b.area_graph->pairs.size()) << what;
        EXPECT_EQ(a.area_graph->staged, b.area_graph->staged) << what;
    }
}

// A battle's start loads the same files again: a kept parse is a set of its own (its cells,
// area graph and serial), the same as a fresh parse, and a changed file is parsed again.
TEST(NaviFile, KeptParseIsAFreshCopyOfTheSameBytes) {
    NaviWriteSet w = grid(3, 2);
    w.area_pairs = {{0, 1}};
    const std::vector<uint8_t> img = navi_write_mesh(w);
    BotNaviSet fresh;
    ASSERT_TRUE(bot_navi_set_parse(NAVI_KIND_MESH, img.data(), img.size(), &fresh, nullptr));

    BotNaviSet first, second;
    std::string why;
    ASSERT_TRUE(bot_navi_set_parse_kept(NAVI_KIND_MESH, "kept/a.nav", img.data(), img.size(), &first, &why)) << why;
    expect_same_set(first, fresh, "first load");
    // What a battle does to its set (gate costs, the stage's area pairs) stays in that set.
    first.cells[0].cost = 77;
    first.links[0].neighbours[0] = -1;
    area_graph_stage_setup(&first);
    ASSERT_TRUE(bot_navi_set_parse_kept(NAVI_KIND_MESH, "kept/a.nav", img.data(), img.size(), &second, &why)) << why;
    expect_same_set(second, fresh, "second load");
    ASSERT_NE(second.area_graph, first.area_graph);
    EXPECT_EQ(second.area_graph->cells, second.cells.data());
    EXPECT_NE(second.serial, 0u);
    EXPECT_NE(second.serial, first.serial);
    EXPECT_NE(second.serial, fresh.serial);

    // The same size and key, other bytes: the new file's cells.
    NaviWriteSet moved = w;
    for (auto& v : moved.cells[1].vertex) v[1] += 2;
    const std::vector<uint8_t> img2 = navi_write_mesh(moved);
    ASSERT_EQ(img2.size(), img.size());
    BotNaviSet fresh2, third;
    ASSERT_TRUE(bot_navi_set_parse(NAVI_KIND_MESH, img2.data(), img2.size(), &fresh2, nullptr));
    ASSERT_TRUE(bot_navi_set_parse_kept(NAVI_KIND_MESH, "kept/a.nav", img2.data(), img2.size(), &third, &why)) << why;
    expect_same_set(third, fresh2, "changed file");

    // Other kind, the same bytes: refused each time with the reason, the set left empty.
    for (int round = 0; round < 2; ++round) {
        BotNaviSet circle;
        why.clear();
        EXPECT_FALSE(bot_navi_set_parse_kept(NAVI_KIND_CIRCLE, "kept/a.nav", img2.data(), img2.size(), &circle, &why));
        EXPECT_FALSE(why.empty()) << round;
        EXPECT_EQ(circle.cell_count, 0) << round;
        EXPECT_EQ(circle.kind, NAVI_KIND_CIRCLE) << round;
        EXPECT_EQ(circle.serial, 0u) << round;
    }
}

TEST(NaviFile, GridAndNames) {
    BotNaviSet s;
    NaviWriteSet w = grid(2, 2);
    for (auto& c : w.cells)
        for (auto& v : c.vertex) v[0] -= 60;   // x from -60 to -40
    load(w, s);
    // Truncation toward zero: -49.9 and 49.9 share a square number.
    EXPECT_EQ(bot_navi_grid_square(s, -49.9f, 5), bot_navi_grid_square(s, 49.9f, 5) >= 0 ? bot_navi_grid_square(s, 49.9f, 5) : bot_navi_grid_square(s, -0.5f, 5));
    EXPECT_EQ(bot_navi_grid_square(s, -49.9f, 5), bot_navi_grid_square(s, -0.1f, 5));
    EXPECT_EQ(bot_navi_grid_square(s, 1e6f, 5), -1);

    EXPECT_EQ(bot_navi_file_name(0, 12), "navi_mesh_ruin01.nav");
    EXPECT_EQ(bot_navi_file_name(3, 12), "navi_mesh_ruin01_bigdrone.nav");
    EXPECT_EQ(bot_navi_file_name(1, 12), "");
    EXPECT_EQ(bot_navi_file_name(0, 237), "");
    EXPECT_STREQ(bot_navi_stage_code(7), "dummy");
    EXPECT_STREQ(bot_navi_stage_code(11), "dummy");
    EXPECT_STREQ(bot_navi_stage_code(236), "toch_c_01");
}

TEST(NaviCells, Passability) {
    // One cell: enter/leave through each edge by its flags and the object's flags.
    struct Case {
        uint32_t flags, navi;
        int edge;
        bool enter, leave;
    };
    const Case cases[] = {
        {0, 0, 0, true, true},
        {NAVI_CELL_CLOSED, 0, 0, false, false},
        {NAVI_CELL_CLOSED, NAVI_ANY_CROSSING, 1, false, false},
        {1u << 0, 0, 0, true, false},       // in 0 -> out 1
        {1u << 0, 0, 1, false, true},
        {1u << 0, NAVI_ANY_CROSSING, 2, true, true},
        // One-way with crossing bit 4 only: reversed to bit 1 (in 1, out 2) for side 0...
        {NAVI_CELL_ONE_WAY | 1u << 4, 0, 1, true, false},
        {NAVI_CELL_ONE_WAY | 1u << 4, 0, 2, false, true},
        {NAVI_CELL_ONE_WAY | 1u << 4, 0, 0, false, false},
        // ...and every crossing for side 1.
        {NAVI_CELL_ONE_WAY | 1u << 4, NAVI_SIDE, 0, true, true},
        {NAVI_CELL_ONE_WAY | NAVI_CELL_ONE_WAY_SIDE | 1u << 0, 0, 0, false, false},
        {NAVI_CELL_ONE_WAY | NAVI_CELL_ONE_WAY_SIDE | 1u << 0, NAVI_SIDE, 0, true, false},
        {NAVI_CELL_CONNECTOR | 1u << 0, 0, 2, true, true},
    };
    NaviWriteSet w = grid(1, 1);
    for (const Case& c : cases) {
        w.cells[0].flags = c.flags;
        BotNaviSet s;
        load(w, s);
        NaviObject n(true);
        n.setup(&s);
        n.flags = c.navi;
        EXPECT_EQ(n.can_enter(n.cells[0], c.edge), c.enter) << std::hex << c.flags << " navi " << c.navi << " edge " << c.edge;
        EXPECT_EQ(n.can_leave(n.cells[0], c.edge), c.leave) << std::hex << c.flags << " navi " << c.navi << " edge " << c.edge;
    }
    // A second linked id closes the cell unless the object allows it.
    w.cells[0].flags = 0;
    BotNaviSet s;
    load(w, s);
    s.cells[0].linked_id[1] = 4;
    NaviObject n(true);
    n.setup(&s);
    EXPECT_FALSE(n.can_enter(n.cells[0], 0));
    n.flags = NAVI_LINKED_USABLE;
    EXPECT_TRUE(n.can_enter(n.cells[0], 0));
}

// Cell weights decay every update (a mesh object by 1, a grid object by the elapsed step)
// down to 0 and stay there; a weight set again later decays again; reset clears them.
TEST(NaviCells, WeightsDecayToNothingAndCanBeSetAgain) {
    for (const bool mesh : {true, false}) {
        BotNaviSet s;
        load(grid(3, 1), s, mesh);
        NaviObject n(mesh);
        n.setup(&s);
        const float step = mesh ? 1.0f : 2.0f;
        const int32_t cells = n.cell_count;
        ASSERT_GE(cells, 4);
        n.set_cell_weight(0, 3.0f);
        n.set_cell_weight(1, 0.5f);
        n.set_cell_weight(2, -1.0f);     // a negative weight is left as it is
        n.set_cell_weight(3, 5.0f);
        n.set_cell_weight(3, 4.0f);      // set twice: decays once a step
        n.set_cell_weight(cells, 9.0f);  // no such cell
        const float want[][4] = {{3, 0.5f, -1, 4}, {3 - step, 0, -1, 4 - step}, {3 - 2 * step, 0, -1, 4 - 2 * step}};
        for (int u = 0; u < 3; ++u) {
            for (int c = 0; c < 4; ++c)
                EXPECT_FLOAT_EQ(n.get_cell_weight(c), std::max(want[u][c], c == 2 ? -1.0f : 0.0f))
                    << (mesh ? "mesh" : "grid") << " update " << u << " cell " << c;
            n.update(2);
        }
        for (int u = 0; u < 4; ++u) n.update(2);
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(n.get_cell_weight(c), c == 2 ? -1.0f : 0.0f) << c;
        n.set_cell_weight(1, 2.5f);      // weighted again after it had decayed
        n.update(2);
        EXPECT_FLOAT_EQ(n.get_cell_weight(1), 2.5f - step);
        n.reset();
        n.update(2);
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(n.get_cell_weight(c), 0.0f) << c;
    }
}

// A bot sets its object up again at every start: the cells then match a fresh object's over
// the same set (search state gone, tables kept), and follow the set when it was read again in
// place with other cells.
TEST(NaviCells, SetUpAgainMatchesAFreshObject) {
    auto same_cells = [](const NaviObject& a, const NaviObject& b, const char* what) {
        ASSERT_EQ(a.cells.size(), b.cells.size()) << what;
        EXPECT_TRUE(a.open.empty() && a.weighted.empty()) << what;
        EXPECT_EQ(a.scratch, b.scratch) << what;
        for (size_t i = 0; i < a.cells.size(); ++i) {
            const BotNaviCell &x = a.cells[i], &y = b.cells[i];
            EXPECT_EQ(x.index, y.index) << what << " cell " << i;
            EXPECT_EQ(x.data, y.data) << what << " cell " << i;
            EXPECT_EQ(x.nb, y.nb) << what << " cell " << i;
            EXPECT_EQ(x.cross, y.cross) << what << " cell " << i;
            EXPECT_EQ(std::make_tuple(x.stamp, x.g, x.h, x.edge, x.penalty, x.extra, x.weighted, x.open, x.safety, x.heap_pos),
                      std::make_tuple(y.stamp, y.g, y.h, y.edge, y.penalty, y.extra, y.weighted, y.open, y.safety, y.heap_pos))
                << what << " cell " << i;
        }
    };
    for (const bool mesh : {true, false}) {
        BotNaviSet s;
        load(grid(3, 1), s, mesh);
        NaviObject n(mesh);
        n.setup(&s);
        BotNaviRoute r;
        ASSERT_TRUE(n.route(&r, 0, n.cell_count - 1));
        n.set_cell_weight(1, 3.0f);
        n.setup(&s);
        NaviObject fresh(mesh);
        fresh.setup(&s);
        same_cells(n, fresh, mesh ? "mesh, same set" : "circles, same set");
        BotNaviRoute a, b;
        ASSERT_TRUE(n.route(&a, 0, n.cell_count - 1));
        ASSERT_TRUE(fresh.route(&b, 0, fresh.cell_count - 1));
        EXPECT_EQ(a.cells, b.cells);
        EXPECT_EQ(n.cell_g(0), fresh.cell_g(0));

        // Read again in place: as many cells, other neighbours and places.
        load(grid(1, 3, {}, 7), s, mesh);
        ASSERT_EQ(int32_t(n.cells.size()), s.cell_count);
        n.setup(&s);
        NaviObject other(mesh);
        other.setup(&s);
        same_cells(n, other, mesh ? "mesh, set read again" : "circles, set read again");
    }
}

TEST(NaviRoute, HandMadeMeshes) {
    constexpr int W = 4, H = 3;
    struct Case {
        const char* what;
        std::set<std::pair<int, int>> holes;
        std::vector<int32_t> closed;   // cells given flag 16
        std::vector<int32_t> danger;   // cells with danger 100
        float danger_scale;
        int32_t from, to;
        bool found;
        std::vector<int32_t> avoid;    // cells the route must not hold
        std::vector<int32_t> hold;     // cells it must hold
    };
    const int32_t a = tri(W, 0, 1, 0), b = tri(W, 3, 1, 1);
    std::vector<int32_t> middle_row;
    for (int i = 1; i < 3; ++i) middle_row.insert(middle_row.end(), {tri(W, i, 1, 0), tri(W, i, 1, 1)});
    const Case cases[] = {
        {"reachable", {}, {}, {}, 1, a, b, true, {}, {}},
        {"start = goal", {}, {}, {}, 1, a, a, true, {}, {}},
        {"wall of holes", {{2, 0}, {2, 1}, {2, 2}}, {}, {}, 1, a, b, false, {}, {}},
        {"closed cells are never entered", {}, middle_row, {}, 1, a, b, true, middle_row, {}},
        {"closed column blocks", {}, [] {
             std::vector<int32_t> v;
             for (int j = 0; j < H; ++j) v.insert(v.end(), {tri(W, 2, j, 0), tri(W, 2, j, 1)});
             return v;
         }(), {}, 1, a, b, false, {}, {}},
        {"danger detours", {}, {}, middle_row, 1, a, b, true, middle_row, {}},
        {"danger scale 0 goes straight", {}, {}, middle_row, 0, a, b, true, {}, {tri(W, 1, 1, 0)}},
    };
    for (const Case& c : cases) {
        NaviWriteSet w = grid(W, H, c.holes);
        for (int32_t id : c.closed) w.cells[size_t(id)].flags |= NAVI_CELL_CLOSED;
        for (auto& cell : w.cells) cell.danger.assign(41, 0.0f);
        for (int32_t id : c.danger) w.cells[size_t(id)].danger[40] = 100;
        BotNaviSet s;
        load(w, s);
        auto n = object(s);
        n->danger_scale = c.danger_scale;
        // Hole squares shift the triangle numbers: locate the ends by position instead.
        auto at = [&](int32_t id) {
            if (c.holes.empty()) return id;
            const NaviWriteSet full = grid(W, H);
            int32_t cell = -1;
            n->locate(full.cells[size_t(id)].centre, 0, &cell);
            return cell;
        };
        const int32_t from = at(c.from), to = at(c.to);
        BotNaviRoute r;
        EXPECT_EQ(n->route(&r, from, to), c.found) << c.what;
        if (!c.found || from == to) {
            EXPECT_TRUE(r.cells.empty()) << c.what;
            continue;
        }
        ASSERT_FALSE(r.cells.empty()) << c.what;
        EXPECT_EQ(r.cells.front(), from) << c.what;
        EXPECT_EQ(r.cells.back(), to) << c.what;
        EXPECT_TRUE(contiguous(s, r)) << c.what;
        for (int32_t id : c.avoid) EXPECT_EQ(std::count(r.cells.begin(), r.cells.end(), at(id)), 0) << c.what;
        for (int32_t id : c.hold) EXPECT_EQ(std::count(r.cells.begin(), r.cells.end(), at(id)), 1) << c.what;
    }
}

TEST(NaviRoute, RelaxRules) {
    BotNaviSet s;
    load(grid(3, 1), s);
    NaviObject n(true);
    n.setup(&s);
    BotNaviRoute r;
    ASSERT_TRUE(n.route(&r, 0, 5));
    // Cells the search closed refuse every later offer, even a cheaper one.
    BotNaviCell& goal = n.cells[5];
    EXPECT_EQ(goal.stamp, n.search_stamp);
    EXPECT_FALSE(route_relax(goal, &n.cells[4], n, -100.0f));
    // An open cell offered the same cost keeps its first parent.
    route_open_reset(n, s.cells[0].centre, ++n.stamp_counter);
    n.search_stamp = n.stamp_counter;
    ASSERT_TRUE(route_relax(n.cells[2], nullptr, n, 0));
    ASSERT_TRUE(route_expand(n, n.cells[2]));
    BotNaviCell& c1 = n.cells[3];   // across square 1's diagonal from cell 2
    ASSERT_EQ(c1.stamp, n.search_stamp);
    const int32_t edge = c1.edge;
    EXPECT_EQ(c1.nb[size_t(edge)], 2);
    EXPECT_FALSE(route_relax(c1, &n.cells[0], n, c1.g));
    EXPECT_EQ(c1.edge, edge);
    EXPECT_TRUE(route_relax(c1, &n.cells[0], n, c1.g - 1));
    EXPECT_EQ(c1.nb[size_t(c1.edge)], 0);
    ASSERT_GE(c1.heap_pos, 0);
    EXPECT_EQ(n.open[size_t(c1.heap_pos)].cell, 3);   // the indexed heap still finds it

    // Costly cells: 10000 less when the object ignores the charge.
    NaviWriteSet w = grid(1, 1);
    w.cells[1].flags = NAVI_CELL_COSTLY;
    BotNaviSet s2;
    load(w, s2);
    NaviObject m(true);
    m.setup(&s2);
    ASSERT_TRUE(m.route(&r, 0, 1));
    const float charged = m.cell_g(0);
    m.flags = NAVI_NO_COSTLY_CHARGE;
    ASSERT_TRUE(m.route(&r, 0, 1));
    EXPECT_NEAR(charged - m.cell_g(0), 10000.0f, 1e-2);
}

// Random meshes with every centre at one point (the estimate is then 0): the search must
// find the costs a plain Dijkstra over the same rules finds.
TEST(NaviRoute, MatchesPlainDijkstra) {
    std::mt19937 rng(20261218);
    for (int round = 0; round < 200; ++round) {
        const int nx = 2 + int(rng() % 7), nz = 2 + int(rng() % 7);
        std::set<std::pair<int, int>> holes;
        for (int k = 0; k < nx * nz / 5; ++k) holes.insert({int(rng() % unsigned(nx)), int(rng() % unsigned(nz))});
        NaviWriteSet w = grid(nx, nz, holes, 5.0f + float(rng() % 10));
        if (w.cells.size() < 2) continue;
        for (auto& c : w.cells) {
            c.centre[0] = c.centre[1] = c.centre[2] = 0;
            c.danger.assign(41, 0.0f);
            c.danger[40] = float(rng() % 50);
            if (rng() % 10 == 0) c.flags |= NAVI_CELL_CLOSED;
        }
        BotNaviSet s;
        load(w, s);
        NaviObject n(true);
        n.setup(&s);
        const int32_t from = int32_t(rng() % w.cells.size()), to = int32_t(rng() % w.cells.size());
        if (from == to) continue;
        BotNaviRoute r;
        const bool found = n.route(&r, from, to);

        // The same label-setting search with a plain priority queue.
        const size_t N = s.cells.size();
        std::vector<float> g(N, INFINITY);
        std::vector<int> edge(N, 0);
        std::vector<bool> closed(N, false), seen(N, false);
        using Item = std::pair<float, int32_t>;
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> q;
        g[size_t(to)] = 0;
        seen[size_t(to)] = true;
        q.push({0, to});
        bool reached = false;
        while (!q.empty()) {
            auto [key, c] = q.top();
            q.pop();
            if (closed[size_t(c)] || key != g[size_t(c)]) continue;
            if (c == from) {
                reached = true;
                break;
            }
            closed[size_t(c)] = true;
            const BotNaviCell& cc = n.cells[size_t(c)];
            if (!seen[size_t(c)]) continue;
            BotNaviCell probe = cc;
            probe.edge = edge[size_t(c)];
            const float base = s.cells[size_t(c)].danger + s.cells[size_t(c)].cost + g[size_t(c)];
            for (size_t i = 0; i < cc.nb.size(); ++i) {
                const int32_t m = cc.nb[i];
                if (m < 0 || closed[size_t(m)] || !n.can_enter(probe, int(i))) continue;
                const float x = base + n.crossing_cost(probe, int(i));
                const BotNaviCell& mc = n.cells[size_t(m)];
                int back = -1;
                for (size_t j = 0; j < mc.nb.size(); ++j)
                    if (mc.nb[j] == c) {
                        back = int(j);
                        break;
                    }
                if (!seen[size_t(m)] && !n.can_leave(mc, back)) continue;
                if (x < g[size_t(m)]) {
                    g[size_t(m)] = x;
                    edge[size_t(m)] = back;
                    seen[size_t(m)] = true;
                    q.push({x, m});
                }
            }
        }
        ASSERT_EQ(found, reached) << "round " << round;
        if (found) {
            EXPECT_NEAR(n.cell_g(from), g[size_t(from)], 1e-2f * std::max(1.0f, g[size_t(from)])) << "round " << round;
        }
    }
}

TEST(NaviQuery, LocateCellsAtAndSmooth) {
    BotNaviSet s;
    load(grid(4, 1), s);
    auto n = object(s);
    int32_t cell = -1;
    const float inside[3] = {13, 0, 2};   // square 1, lower-right half
    EXPECT_TRUE(n->locate(inside, 0, &cell));
    EXPECT_EQ(cell, tri(4, 1, 0, 0));
    const float above[3] = {13, 5, 2};    // 5 units above the centre: not inside
    EXPECT_FALSE(n->locate(above, 0, &cell));
    std::vector<int32_t> under;
    n->cells_at(above, under);
    EXPECT_EQ(under, std::vector<int32_t>{tri(4, 1, 0, 0)});
    const float off[3] = {-30, 0, 5};
    EXPECT_FALSE(n->locate(off, 0, &cell));
    EXPECT_EQ(cell, tri(4, 0, 0, 1));   // the nearest candidate

    // Along a straight strip the mover heads for the end at once; a closed cell in the
    // way... is not crossed by the route, so the strip is split instead by a costly cell.
    BotNaviRoute r;
    const int32_t from = tri(4, 0, 0, 1), to = tri(4, 3, 0, 0);
    ASSERT_TRUE(n->route(&r, from, to));
    const float p[3] = {2, 0, 5}, goal[3] = {38, 0, 5};
    EXPECT_EQ(n->smooth(r, p, 0, goal), r.count());
    EXPECT_EQ(n->smooth(r, p, r.count() - 1, goal), r.count() - 1);   // nothing to walk
    n->set_cell_weight(r.cells[3], 5.0f);                           // a penalised cell ahead
    const int32_t stop = n->smooth(r, p, 0, goal);
    EXPECT_GE(stop, 0);
    EXPECT_LT(stop, 3);
}

// Far from every cell's grid square the look-up walks only the cells near the point by
// centre: the same answers as walking them all (the set without its centre grid), for
// points on, between and well off two islands of floor, at several heights.
TEST(NaviQuery, LocateFarFromTheGridMatchesTheWholeWalk) {
    std::set<std::pair<int, int>> holes;
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j)
            if (!((i < 6 && j < 6) || (i >= 22 && j >= 20))) holes.insert({i, j});
    const NaviWriteSet w = grid(30, 30, holes, 10);
    BotNaviSet fast, whole;
    load(w, fast);
    load(w, whole);
    ASSERT_FALSE(fast.centre_grid.empty());
    whole.centre_grid.clear();
    auto a = object(fast), b = object(whole);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> xz(-150.0f, 450.0f), y(-6.0f, 6.0f);
    int found = 0, far = 0;
    for (int k = 0; k < 3000; ++k) {
        const float p[3] = {xz(rng), y(rng), xz(rng)};
        int32_t ca = -7, cb = -7;
        const bool fa = a->locate(p, 0, &ca), fb = b->locate(p, 0, &cb);
        ASSERT_EQ(fa, fb) << p[0] << ' ' << p[1] << ' ' << p[2];
        ASSERT_EQ(ca, cb) << p[0] << ' ' << p[1] << ' ' << p[2];
        found += fa;
        far += bot_navi_grid_square(fast, p[0], p[2]) < 0;
    }
    EXPECT_GT(found, 50);   // the points do land on the floor, and off the grid, too
    EXPECT_GT(far, 300);
}

// Three odd cells (a point, a sliver, a small triangle) put first in id order, so that they
// come before the floor's cells wherever they hold a point; the floor's links move up by three.
void prepend_odd_cells(NaviWriteSet& w, const float (&odd)[3][3][3]) {
    for (NaviWriteCell& c : w.cells)
        for (int32_t& nb : c.neighbours)
            if (nb >= 0) nb += 3;
    for (int k = 2; k >= 0; --k) {
        NaviWriteCell c;
        std::memcpy(c.vertex, odd[k], sizeof c.vertex);
        for (int i = 0; i < 3; ++i) c.centre[i] = (odd[k][0][i] + odd[k][1][i] + odd[k][2][i]) / 3;
        c.flags = 0x20000;
        c.neighbours = {-1, -1, -1};
        w.cells.insert(w.cells.begin(), c);
    }
}

// A crowded grid square looks for the cell holding a point among its cells near the point
// only: the same answers as the square's whole list (the set without its finer squares), with
// and without a mask, on the floor, over its holes, above it and around three malformed cells on
// it (all three corners at one point, a near-flat sliver across the floor, a clockwise one), the
// first cells of the set.
TEST(NaviQuery, LocateInACrowdedSquareMatchesTheWholeSquare) {
    std::set<std::pair<int, int>> holes;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j)
            if ((i * 7 + j * 3) % 11 == 0) holes.insert({i, j});
    NaviWriteSet w = grid(40, 40, holes, 3);   // 120 x 120 of floor in squares of 3
    for (size_t k = 0; k < w.cells.size(); k += 5) w.cells[k].flags |= 0x20000;
    const float odd[3][3][3] = {
        {{30, 1, 30}, {30, 1, 30}, {30, 1, 30}},
        {{5, 1, 70}, {115, 1, 70.01f}, {60, 1, 70.2f}},
        {{80, 1, 80}, {80, 1, 95}, {95, 1, 80}},
    };
    prepend_odd_cells(w, odd);
    BotNaviSet fast, whole;
    load(w, fast);
    load(w, whole);
    const float centre[3] = {60, 0, 60};
    const int32_t sq = bot_navi_grid_square(fast, centre[0], centre[2]);
    const std::vector<int32_t>* near = bot_navi_fine_cells(fast, sq, centre[0], centre[2]);
    ASSERT_NE(near, nullptr);
    EXPECT_LT(near->size() * 10, fast.grid[size_t(sq)].size());
    whole.fine.clear();
    auto a = object(fast), b = object(whole);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> xz(-20.0f, 140.0f), y(-6.0f, 6.0f);
    int found = 0, missed = 0, high = 0;
    for (int k = 0; k < 6000; ++k) {
        const float p[3] = {xz(rng), k % 4 == 3 ? 20 + y(rng) : y(rng), xz(rng)};
        for (uint32_t mask : {0u, 0x20000u}) {
            int32_t ca = -7, cb = -7;
            const bool fa = a->locate(p, mask, &ca), fb = b->locate(p, mask, &cb);
            ASSERT_EQ(fa, fb) << p[0] << ' ' << p[1] << ' ' << p[2] << " mask " << mask;
            ASSERT_EQ(ca, cb) << p[0] << ' ' << p[1] << ' ' << p[2] << " mask " << mask;
            found += fa;
            missed += !fa && p[0] > 0 && p[0] < 120 && p[2] > 0 && p[2] < 120;
            high += fa && ca < 3;
        }
    }
    EXPECT_GT(found, 2000);   // on the floor
    EXPECT_GT(missed, 300);   // over holes and off the floor's height
    EXPECT_GT(high, 50);      // the malformed cells answer where they did
}

// Off the floor the nearest cell is looked for among many: the walk passes over cells too far
// by their reach to be nearer. The same answers as the walk taking every distance (the set
// without its reaches), with and without a mask, over holes, beside and far off two islands,
// above them and around malformed cells (a point cell, a sliver, a clockwise one).
TEST(NaviQuery, LocateNearestPassingOverFarCellsMatchesTheFullWalk) {
    std::set<std::pair<int, int>> holes;
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j)
            if (!((i < 8 && j < 8) || (i >= 20 && j >= 18)) || (i * 5 + j * 3) % 7 == 0) holes.insert({i, j});
    NaviWriteSet w = grid(30, 30, holes, 10);
    for (size_t k = 0; k < w.cells.size(); k += 3) w.cells[k].flags |= 0x20000;
    const float odd[3][3][3] = {
        {{150, 1, 150}, {150, 1, 150}, {150, 1, 150}},
        {{20, 1, 120}, {280, 1, 120.01f}, {150, 1, 120.2f}},
        {{100, 2, 200}, {100, 2, 215}, {115, 2, 200}},
    };
    prepend_odd_cells(w, odd);
    BotNaviSet pruned, full;
    load(w, pruned);
    load(w, full);
    ASSERT_EQ(pruned.cell_reach.size(), size_t(pruned.cell_count));
    full.cell_reach.clear();
    auto a = object(pruned), b = object(full);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> xz(-200.0f, 500.0f), y(-6.0f, 6.0f);
    int nearest = 0, odd_nearest = 0;
    for (int k = 0; k < 4000; ++k) {
        const float p[3] = {xz(rng), k % 5 == 4 ? 12 + y(rng) : y(rng), xz(rng)};
        for (uint32_t mask : {0u, 0x20000u}) {
            int32_t ca = -7, cb = -7;
            const bool fa = a->locate(p, mask, &ca), fb = b->locate(p, mask, &cb);
            ASSERT_EQ(fa, fb) << p[0] << ' ' << p[1] << ' ' << p[2] << " mask " << mask;
            ASSERT_EQ(ca, cb) << p[0] << ' ' << p[1] << ' ' << p[2] << " mask " << mask;
            nearest += !fa;
            odd_nearest += !fa && ca < 3;
        }
    }
    EXPECT_GT(nearest, 3000);     // most points take the nearest-cell walk
    EXPECT_GT(odd_nearest, 20);   // and the malformed cells are among the answers
}

// A file of hundreds of wide malformed cells (flat slivers across a thousand units) would put
// every one on every finer square: the set keeps no finer squares and still answers.
TEST(NaviQuery, WideMalformedCellsKeepNoFinerSquares) {
    NaviWriteSet w;
    for (int k = 0; k < 600; ++k) {
        NaviWriteCell c;
        const float z = float(k);
        const float v[3][3] = {{0, 0, z}, {1000, 0, z + 1000}, {500, 0, z + 500.001f}};
        std::memcpy(c.vertex, v, sizeof c.vertex);
        for (int i = 0; i < 3; ++i) c.centre[i] = (v[0][i] + v[1][i] + v[2][i]) / 3;
        c.neighbours = {-1, -1, -1};
        w.cells.push_back(c);
    }
    BotNaviSet s;
    load(w, s);
    EXPECT_TRUE(s.fine.empty());
    auto n = object(s);
    const float p[3] = {500, 0, 800};
    int32_t cell = -7;
    n->locate(p, 0, &cell);
    EXPECT_GE(cell, 0);
    EXPECT_LT(cell, 600);
}

TEST(NaviQuery, FloodAndSafeCell) {
    NaviWriteSet w = grid(3, 3);
    for (size_t i = 0; i < w.cells.size(); ++i) {
        w.cells[i].danger.assign(41, 0.0f);
        w.cells[i].danger[40] = 0.5f;
    }
    const int32_t centre = tri(3, 1, 1, 0);
    w.cells[size_t(tri(3, 1, 1, 1))].danger[40] = 0.1f;   // the least dangerous nearby
    BotNaviSet s;
    load(w, s);
    auto n = object(s);
    EXPECT_EQ(n->find_safe_cell(centre, 30.0f, nullptr, 0), tri(3, 1, 1, 1));
    EXPECT_NEAR(n->cell_safety(tri(3, 1, 1, 1)), 0.9f, 1e-5);
    EXPECT_GT(n->work_count, 3);
    EXPECT_LE(n->work_count, 99);

    // A threat straight above a cell (3 units up from its centre) keeps the previous angles.
    const float above[1][3] = {{s.cells[size_t(centre)].centre[0], s.cells[size_t(centre)].centre[1] + 3, s.cells[size_t(centre)].centre[2]}};
    const int32_t safe = n->find_safe_cell(centre, 30.0f, above, 1);
    EXPECT_GE(safe, 0);
    for (int32_t i = 0; i < n->work_count; ++i) {
        const float v = n->cell_safety(n->work[i]);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
}

// Three platforms: areas 1 (static ground, x 0..10), 2 (platform 7, x 10..20) and 3
// (platform 8, x 60..70 in the file), with pairs 1-2 and 2-3. The platforms are moving floors
// of the stage-object task, resting at the origin.
struct Platforms {
    StgObject* floor[2] = {};
    Platforms() {
        StgObjWork& w = BotTestStage::stage_objects();
        w.objects.resize(2);
        for (int i = 0; i < 2; ++i) {
            w.objects[size_t(i)] = StgObject{};
            w.objects[size_t(i)].kind = 5;
            w.objects[size_t(i)].owner_key = 7 + i;
        }
        floor[0] = &w.objects[0], floor[1] = &w.objects[1];
    }
    ~Platforms() { BotTestStage::uninstall(); }
    void at(int i, float x) { floor[i]->step_pos = Vec3{x, 0, 0}; }
};
TEST(NaviArea, ThreePlatforms) {
    NaviWriteSet w;
    const NaviWriteSet pieces[3] = {grid(1, 1), grid(1, 1), grid(1, 1)};
    for (int p = 0; p < 3; ++p)
        for (NaviWriteCell c : pieces[p].cells) {
            const float x = p == 2 ? 60.0f : float(p) * 10;
            for (auto& v : c.vertex) v[0] += x;
            c.centre[0] += x;
            for (auto& id : c.neighbours)
                if (id >= 0) id += 2 * p;
            c.area = uint32_t(p + 1);
            w.cells.push_back(c);
        }
    w.area_pairs = {{1, 2}, {2, 3}};
    BotNaviSet s;
    load(w, s);
    ASSERT_TRUE(area_graph_present(&s));
    BotNaviAreaGraph* g = s.area_graph;
    const int32_t platform_of[3] = {-1, 7, 8};
    for (int32_t i = 0; i < s.cell_count; ++i) {
        s.cells[size_t(i)].platform = platform_of[i / 2];
        area_graph_add_platform_area(s.cells[size_t(i)], g);
    }
    area_graph_build_cells(g);
    area_graph_build_links(g);
    ASSERT_EQ(g->links.size(), 2u);

    Platforms floors;
    floors.at(1, -20);   // platform 8 is 20 units out, its cells 30 units away
    area_graph_update(g);
    EXPECT_EQ(area_graph_link_state(g, 1, 2).usable, 1);   // touching now
    EXPECT_EQ(area_graph_link_state(g, 2, 1).cost, 0.0f);
    const BotNaviLinkState far = area_graph_link_state(g, 3, 2);
    EXPECT_EQ(far.usable, 1);   // the smallest gap between the areas' cells over the separation
    const float gap = std::sqrt((80.0f / 3) * (80.0f / 3) + (10.0f / 3) * (10.0f / 3));
    EXPECT_NEAR(far.cost, gap / 20.0f, 1e-4);
    floors.at(1, 20);                                      // moving apart: no candidate
    area_graph_update(g);
    EXPECT_EQ(area_graph_link_state(g, 2, 3).usable, 0);
    EXPECT_EQ(g->links[1].unreachable, 1);
    floors.at(1, -20);
    g->links[1].unreachable = 0;
    area_graph_update(g);
    EXPECT_EQ(area_graph_link_state(g, 1, 3).usable, 0);   // no pair
    EXPECT_TRUE(area_graph_cells_differ(g, 0, 2));
    EXPECT_FALSE(area_graph_cells_differ(g, 0, 1));

    // From the ground toward platform 8: through area 2 first.
    NaviObject n(true);
    n.setup(&s);
    const BotNaviHop hop = area_graph_next_hop(&s, 5, &n, 0);
    EXPECT_EQ(hop.area, 2);
    EXPECT_GE(hop.cell, 0);
    float exit[3];
    EXPECT_TRUE(n.area_exit(0, 2, exit));
    EXPECT_FALSE(n.area_exit(0, 3, exit));   // 12 and more units from every midpoint

    // Platforms momentarily at one place: an unreachable link keeps its state.
    floors.at(1, 0);
    floors.at(0, 0);
    g->links[1].unreachable = 1;
    g->links[1].usable = 0;
    area_graph_update(g);
    EXPECT_EQ(g->links[1].usable, 0);

    BotNaviSet plain;
    load(grid(1, 1), plain);
    const BotNaviHop none = area_graph_next_hop(&plain, 1, &n, 0);
    EXPECT_EQ(none.cell, 0);
    EXPECT_EQ(none.area, 0);
}

// Route searches on a generated 5,000-cell mesh: the indexed open list against a scan for
// the entry whose cost fell.
TEST(NaviBench, IndexedOpenListAgainstScan) {
    NaviWriteSet w = grid(50, 50, {}, 4.0f);   // 5,000 triangles
    std::mt19937 rng(5);
    for (auto& c : w.cells) {
        c.danger.assign(41, 0.0f);
        c.danger[40] = float(rng() % 20);
    }
    BotNaviSet s;
    load(w, s);
    NaviObject n(true);
    n.setup(&s);
    std::vector<std::pair<int32_t, int32_t>> ends;
    for (int i = 0; i < 40; ++i) ends.push_back({int32_t(rng() % 5000), int32_t(rng() % 5000)});
    auto run = [&](bool scan) {
        route_open_use_scan(scan);
        BotNaviRoute r;
        const auto t0 = std::chrono::steady_clock::now();
        float sum = 0;
        for (auto [a, b] : ends)
            if (n.route(&r, a, b)) sum += n.cell_g(a);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        route_open_use_scan(false);
        return std::make_pair(double(ends.size()) / ms, sum);
    };
    // Best of three alternating runs each, so that warming caches favours neither.
    std::pair<double, float> indexed{0, 0}, scan{0, 0};
    for (int k = 0; k < 3; ++k) {
        const auto a = run(true), b = run(false);
        scan = a.first > scan.first ? a : scan;
        indexed = b.first > indexed.first ? b : indexed;
    }
    EXPECT_FLOAT_EQ(indexed.second, scan.second);   // the same routes either way
    std::printf("route searches per ms on 5,000 cells: indexed %.2f, scan %.2f (x%.1f)\n", indexed.first, scan.first,
                indexed.first / scan.first);
}

}  // namespace

namespace {

std::vector<uint8_t> read_rom(const std::string& name) {
    std::ifstream in(test_binary_dir() + "/rom/bot/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The demo stage's files from romtool: every form loads, the floor is crossable around the
// boxes, and a box's footprint holds no cell.
TEST(NaviDemo, StageFilesLoadAndRoute) {
    struct Form {
        const char* file;
        int kind;
    };
    const Form forms[] = {{"navi_mesh_jav.nav", NAVI_KIND_MESH},
                          {"navi_mesh_jav_bigdrone.nav", NAVI_KIND_MESH},
                          {"navi_circle_jav.nav", NAVI_KIND_CIRCLE}};
    for (const Form& f : forms) {
        const std::vector<uint8_t> img = read_rom(f.file);
        ASSERT_FALSE(img.empty()) << f.file;
        BotNaviSet s;
        std::string why;
        ASSERT_TRUE(bot_navi_set_parse(f.kind, img.data(), img.size(), &s, &why)) << f.file << ": " << why;
        EXPECT_GT(s.cell_count, 1000) << f.file;
        auto n = object(s);
        int32_t a = -1, b = -1;
        const float p0[3] = {-90, 0, -90}, p1[3] = {90, 0, 90};
        n->locate(p0, 0, &a);
        n->locate(p1, 0, &b);
        BotNaviRoute r;
        EXPECT_TRUE(n->route(&r, a, b)) << f.file;
        if (f.kind == NAVI_KIND_MESH) {
            EXPECT_TRUE(contiguous(s, r)) << f.file;
            const float in_box[3] = {15, 0, 15};   // the box 10..20 x 10..20
            std::vector<int32_t> under;
            n->cells_at(in_box, under);
            EXPECT_TRUE(under.empty()) << f.file;
        }
    }
    const std::vector<uint8_t> snipe = read_rom("snipe_data_jav.dat");
    EXPECT_EQ(bot_points_parse(BOT_POINTS_SNIPE, std::string(snipe.begin(), snipe.end())), 5);  // the corners, the deck
    const std::vector<uint8_t> bomb = read_rom("bomb_data_jav.dat");
    EXPECT_EQ(bot_points_parse(BOT_POINTS_BOMB, std::string(bomb.begin(), bomb.end())), 3);
}

}  // namespace
