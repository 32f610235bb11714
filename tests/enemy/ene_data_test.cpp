// The enemy data file: the demo file through romtool and the loader, refused files, the
// stage-row and group lookups, group picks and route reading.
#include <gtest/gtest.h>
#include "support/test_paths.h"
#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/file.h"
#include "enemy/boss/ene_walker_steps.h"
#include "enemy/ene_data.h"

namespace {

std::vector<uint8_t> read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

EneGroup grp(int event_type, uint8_t weight, uint8_t size, uint8_t level = 0, uint8_t flags = 0, uint8_t side = 0,
             uint8_t mask = 0) {
    EneGroup g;
    g.event_type = event_type;
    g.weight = weight;
    g.size = size;
    g.level = level;
    g.flags = flags;
    g.side = side;
    g.subkind_mask = mask;
    g.members = {{1, 0, 0, 0}};
    return g;
}

EneStageRow row(int stage, int team, int mode) {
    EneStageRow r;
    r.stage = stage;
    r.enemy_team = team;
    r.stage_mode = mode;
    return r;
}

// A small data set: rows for the given stages, one group set.
EneData small(std::vector<EneStageRow> rows, int groups_level0 = 1) {
    EneData d;
    d.stages = std::move(rows);
    d.group_sets.resize(1);
    for (int i = 0; i < groups_level0; ++i) d.group_sets[0].levels[0].groups.push_back(grp(1, 1, 1));
    d.group_sets[0].levels[1].groups.push_back(grp(2, 1, 1));
    return d;
}

class EneDataTest : public ::testing::Test {
protected:
    void TearDown() override {
        ene_data_unload();
        ene_data_set_context_override(false, 0, 0);
    }
};

TEST_F(EneDataTest, DemoFileFromRomtoolLoadsAndWritesBackAlike) {
    char tmpl[] = "/tmp/qvd_enemy_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    fs_init(dir.c_str(), (dir + "/extend").c_str());
    const std::string cmd = test_romtool() + " enemy " + dir + "/opt/rom/enemy.bin";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::vector<uint8_t> img = read_all(dir + "/opt/rom/enemy.bin");
    ASSERT_TRUE(ene_load_enemy_data());
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);

    const EneData* d = ene_data();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(ene_data_write(*d), img);   // nothing lost or changed on the way in
    ene_data_set_context_override(true, 0, 0);
    const EneStageRow* r = ene_find_stage_entry(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(ene_get_enemy_team(0), 1);
    EXPECT_EQ(r->routes.size(), 2u);
    EXPECT_EQ(r->floor.size(), 18u);
    ASSERT_NE(ene_stage_block_b(), nullptr);
    EXPECT_EQ(ene_stage_block_b()->count, 2);
    ASSERT_NE(ene_stage_block_c(), nullptr);
    EXPECT_EQ(ene_stage_block_d(), nullptr);   // no hopper appearance on the demo stage
    ASSERT_EQ(r->e.size(), 2u);
    EXPECT_EQ(r->e[1].steps.size(), 3u);
    // Route 0's walk: eight route steps, then resting steps from its four candidates.
    WalkerStepper walker;
    walker.route = &r->routes[0];
    ASSERT_TRUE(walker_load_steps(walker, &r->e[0]));
    ASSERT_GT(walker.step_count, 8);
    for (int i = 0; i < walker.step_count; ++i) EXPECT_EQ(walker.steps[size_t(i)].start < 1.0f, i < 8) << i;
    for (int lv = 0; lv < 4; ++lv) {
        const EneGroupTable* t = ene_get_group_table(0, lv);
        ASSERT_NE(t, nullptr);
        EXPECT_NE(ene_find_phase_group(t), nullptr);
        EnePickArgs a;
        a.event_type = 1;
        a.free_capacity = 8;
        a.level_min = 0;
        a.level_max = 3;
        for (uint32_t rnd = 0; rnd < 40; ++rnd) {
            const EneGroup* g = ene_pick_group(t, a, rnd);
            ASSERT_NE(g, nullptr);
            EXPECT_FALSE(g->flags & 2);   // the reserved group never comes at random
        }
    }
    // A named-robot appearance finds a named robot at every level range the spawner asks for
    // by the main phase's time left (and once the citadel has come); an object appearance none.
    struct Range {
        int min, max;
    };
    for (int lv = 0; lv < 4; ++lv)
        for (const Range range : {Range{1, 2}, Range{2, 4}, Range{4, 5}, Range{4, 6}})
            for (int sub : {1, 2}) {
                EnePickArgs a;
                a.event_type = 2;
                a.free_capacity = 30;
                a.level_min = range.min;
                a.level_max = range.max;
                a.flag_filter = true;
                a.flag_wanted = false;
                a.stage_mode = 0;
                a.sub_kind = sub;
                const EneGroup* g = ene_pick_group(ene_get_group_table(0, lv), a, 7);
                if (sub != 1) {
                    EXPECT_EQ(g, nullptr) << "level " << lv << ", sub-kind " << sub;
                    continue;
                }
                ASSERT_NE(g, nullptr) << "level " << lv << ", levels " << range.min << ".." << range.max;
                EXPECT_LE(int(g->size), 15);   // within a named-robot appearance's least capacity
                ASSERT_EQ(g->member_count(), 1);
                EXPECT_EQ(g->members[0].type, 0);
                EXPECT_GE(g->members[0].state, 1);
                EXPECT_LE(g->members[0].state, 6);
            }
    // The variant rule rewrites the plain robots of variant groups only.
    ene_data_set_context_override(true, 0, 1u << 22);
    ene_fill_robot_variants();
    const EneGroupTable* t = ene_get_group_table(0, 0);
    EXPECT_EQ(t->groups[0].members[0].variant, 2);
    EXPECT_EQ(t->groups[2].members[1].variant, 1);   // a zako keeps its own
}

TEST_F(EneDataTest, MissingFileLeavesNoData) {
    char tmpl[] = "/tmp/qvd_enemy_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    fs_init(dir.c_str(), (dir + "/extend").c_str());
    EXPECT_FALSE(ene_load_enemy_data());
    std::filesystem::current_path(old);
    EXPECT_FALSE(ene_data_loaded());
    EXPECT_EQ(ene_get_group_table(0, 0), nullptr);
    EXPECT_EQ(ene_find_stage_entry(5), nullptr);
    EXPECT_EQ(ene_get_enemy_team(-1), 0);
    std::filesystem::remove_all(dir);
}

// Bad images by table: each is refused whole, with a reason.
TEST_F(EneDataTest, BadFilesAreRefused) {
    EneData base = small({row(0, 1, 0)});
    base.stages[0].has_b = true;
    base.stages[0].b.entries.resize(2);
    base.stages[0].b.count = 2;
    const std::vector<uint8_t> good = ene_data_write(base);
    auto patch32 = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        bytes::put_u32le(&b[at], v);
        return b;
    };
    const uint32_t row0 = bytes::get_u32le(&good[8]);
    const uint32_t block_b = bytes::get_u32le(&good[row0 + 28]);
    struct Case {
        const char* name;
        std::vector<uint8_t> img;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 19)},
        {"rows cut", std::vector<uint8_t>(good.begin(), good.begin() + row0 + 40)},
        {"last byte cut", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"wrong magic", patch32(0, 0x16110614)},
        {"row offset 0", patch32(8, 0)},
        {"group-set offset 0", patch32(16, 0)},
        {"row count past end", patch32(4, 1000000)},
        {"row offset past end", patch32(8, uint32_t(good.size()))},
        {"block B past end", patch32(row0 + 28, uint32_t(good.size() - 4))},
        {"placements past end", patch32(block_b + 4, uint32_t(good.size() - 27))},
        {"placement count huge", patch32(block_b, 0x7fffffff)},
        {"group count 128", ene_data_write(small({row(0, 1, 0)}, 128))},
        {"group count 128 with no groups stored", [&] {
             std::vector<uint8_t> b = patch32(bytes::get_u32le(&good[16]) + 16, 128);  // set 0, level 2
             bytes::put_u32le(&b[bytes::get_u32le(&good[16]) + 20], 0);
             return b;
         }()},
    };
    for (const Case& c : cases) {
        EneData out = base;
        std::string why;
        EXPECT_FALSE(ene_data_parse(c.img.data(), c.img.size(), &out, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
        EXPECT_TRUE(out.stages.empty() && out.group_sets.empty()) << c.name;
    }
    const std::vector<uint8_t> ok127 = ene_data_write(small({row(0, 1, 0)}, 127));
    EneData out;
    EXPECT_TRUE(ene_data_parse(ok127.data(), ok127.size(), &out, nullptr));
    EXPECT_EQ(out.group_sets[0].levels[0].count(), 127);
    // The limit is group set 0's alone: a later set may hold the 128 groups a pick reads.
    EneData two = small({row(0, 1, 0)});
    two.group_sets.resize(2);
    for (int i = 0; i < 128; ++i) two.group_sets[1].levels[0].groups.push_back(grp(1, 1, 1));
    const std::vector<uint8_t> img = ene_data_write(two);
    ASSERT_TRUE(ene_data_parse(img.data(), img.size(), &out, nullptr));
    EXPECT_EQ(out.group_sets[1].levels[0].count(), 128);
}

// Shared offsets cannot make the reader do unbounded work: every row naming one long
// route list is refused once the bytes read pass the budget.
TEST_F(EneDataTest, SharedOffsetsAreBounded) {
    EneData d = small({});
    EneStageRow r = row(0, 0, 0);
    r.routes.resize(400);
    d.stages.assign(1, r);
    std::vector<uint8_t> img = ene_data_write(d);
    const uint32_t routes = bytes::get_u32le(&img[bytes::get_u32le(&img[8]) + 16]);
    // Append 4000 rows that all name the same 400 routes.
    const uint32_t rows_at = uint32_t(img.size());
    for (int i = 0; i < 4000; ++i) {
        std::vector<uint8_t> rowb(44, 0);
        bytes::put_u32le(&rowb[12], 400);
        bytes::put_u32le(&rowb[16], routes);
        img.insert(img.end(), rowb.begin(), rowb.end());
    }
    bytes::put_u32le(&img[4], 4000);
    bytes::put_u32le(&img[8], rows_at);
    EneData out;
    std::string why;
    EXPECT_FALSE(ene_data_parse(img.data(), img.size(), &out, &why));
    EXPECT_NE(why.find("shared"), std::string::npos) << why;
}

// The enemy team: the asked stage's row, else the current stage's row, else 0. Stages
// outside 0..236 (the battle's -1 among them) answer from the current stage's row even
// when stage 5 has a row.
TEST_F(EneDataTest, EnemyTeamByTable) {
    struct Case {
        int current;
        int asked;
        int expected;
    };
    const EneData d = small({row(5, 0, 0), row(7, 5, 2), row(9, 1, 1)});
    ene_data_install(&d);
    const Case cases[] = {
        {7, 7, 1},  {7, 5, 0},  {7, -1, 1}, {7, 237, 1}, {7, 1000, 1}, {9, -1, 1},  {5, -1, 0},
        {8, -1, 0}, {8, 8, 0},  {8, 9, 1},  {8, 237, 0}, {9, 8, 1},    {7, -5, 1},
    };
    for (const Case& c : cases) {
        ene_data_set_context_override(true, c.current, 0);
        EXPECT_EQ(ene_get_enemy_team(c.asked), c.expected) << "current " << c.current << " asked " << c.asked;
    }
    // The row lookup itself still maps stages outside 0..236 to stage 5.
    ASSERT_NE(ene_find_stage_entry(1000), nullptr);
    EXPECT_EQ(ene_find_stage_entry(-1)->stage, 5);
    // Stage mode: a stored 2 reads as 0; the battle mode adds 2 for the variant rule.
    ene_data_set_context_override(true, 7, 1u << 22);
    EXPECT_EQ(ene_get_stage_mode(7), 0);
    EXPECT_EQ(ene_get_battle_enemy_mode(), 2);
    ene_data_set_context_override(true, 9, 1u << 22);
    EXPECT_EQ(ene_get_battle_enemy_mode(), 3);
    EXPECT_TRUE(ene_is_stage_mode_1());
    ene_data_set_context_override(true, 9, 0);
    EXPECT_EQ(ene_get_battle_enemy_mode(), 1);
    // Level 7 reads level 0; set 3 of one set reads set 0.
    EXPECT_EQ(ene_get_group_table(0, 7), ene_get_group_table(0, 0));
    EXPECT_EQ(ene_get_group_table(3, 1), ene_get_group_table(0, 1));
}

// Group picks by table: one group that passes or fails each filter alone.
TEST_F(EneDataTest, GroupPickFilters) {
    struct Case {
        const char* name;
        EneGroup group;
        EnePickArgs args;
        bool picked;
    };
    EnePickArgs base;
    base.event_type = 1;
    base.free_capacity = 3;
    base.level_min = 0;
    base.level_max = 2;
    base.sub_kind = 3;
    auto with = [&](auto f) {
        EnePickArgs a = base;
        f(a);
        return a;
    };
    const Case cases[] = {
        {"plain", grp(1, 5, 2), base, true},
        {"size equals capacity", grp(1, 5, 3), base, true},
        {"size above capacity", grp(1, 5, 4), base, false},
        {"weight 0", grp(1, 0, 1), base, false},
        {"other event type", grp(2, 5, 1), base, false},
        {"level above range", grp(1, 5, 1, 3), base, false},
        {"level at range top", grp(1, 5, 1, 2), base, true},
        {"reserved", grp(1, 5, 1, 0, 2), base, false},
        {"filter wants variant, has it", grp(1, 5, 1, 0, 1), with([](EnePickArgs& a) { a.flag_filter = a.flag_wanted = true; }), true},
        {"filter wants variant, lacks it", grp(1, 5, 1), with([](EnePickArgs& a) { a.flag_filter = a.flag_wanted = true; }), false},
        {"filter wants none, has it", grp(1, 5, 1, 0, 1), with([](EnePickArgs& a) { a.flag_filter = true; }), false},
        {"side 1 on mode 1", grp(1, 5, 1, 0, 0, 1), with([](EnePickArgs& a) { a.stage_mode = 1; }), false},
        {"side 2 on mode 1", grp(1, 5, 1, 0, 0, 2), with([](EnePickArgs& a) { a.stage_mode = 1; }), true},
        {"side 2 with mode 5", grp(1, 5, 1, 0, 0, 2), with([](EnePickArgs& a) { a.stage_mode = 5; }), true},
        {"mask 4, sub-kind 3", grp(1, 5, 1, 0, 0, 0, 4), base, true},
        {"mask 4, sub-kind 2", grp(1, 5, 1, 0, 0, 0, 4), with([](EnePickArgs& a) { a.sub_kind = 2; }), false},
        {"mask 4, sub-kind 0", grp(1, 5, 1, 0, 0, 0, 4), with([](EnePickArgs& a) { a.sub_kind = 0; }), false},
        {"mask 0, sub-kind 0", grp(1, 5, 1), with([](EnePickArgs& a) { a.sub_kind = 0; }), true},
    };
    for (const Case& c : cases) {
        EneGroupTable t;
        t.groups = {c.group};
        for (uint32_t rnd : {0u, 1u, 4u, 0xffffffffu})
            EXPECT_EQ(ene_pick_group(&t, c.args, rnd) != nullptr, c.picked) << c.name << " r " << rnd;
    }
    // Weighted walk: weights 0, 2, 3 → r mod 5 in 0..1 picks the second, 2..4 the third.
    EneGroupTable t;
    t.groups = {grp(1, 0, 1), grp(1, 2, 1), grp(1, 3, 1)};
    for (uint32_t r = 0; r < 10; ++r) EXPECT_EQ(ene_pick_group(&t, base, r), &t.groups[(r % 5) < 2 ? 1 : 2]) << r;
    EXPECT_EQ(ene_pick_group(nullptr, base, 0), nullptr);
}

TEST_F(EneDataTest, RoutesAndPoints) {
    EneRoute r;
    r.length = 100;
    r.divisor = 2;
    r.has_curves = true;
    r.curves[0].keys = {{0, 0, 0, 0}, {50, 10, 0, 0}};
    r.curves[4].keys = {{0, 90, 0, 0}};
    r.windows = {{1, 10, 20}, {2, 0, 100}};
    Vec3 pos, rot;
    ASSERT_TRUE(ene_route_eval(&r, 2.f, &pos, &rot));   // t clamps to 1: time L/D = 50
    EXPECT_FLOAT_EQ(pos.x, 10.f);
    EXPECT_NEAR(rot.y, float(M_PI) / 2, 1e-5);
    Mat4 m;
    ASSERT_TRUE(ene_route_matrix(&r, 1.f, &m));
    EXPECT_FLOAT_EQ(m.m[3], 10.f);
    EXPECT_NEAR(m.m[2], 1.f, 1e-5);   // +Z axis turned a quarter about Y
    ASSERT_TRUE(ene_route_matrix_flipped(&r, 1.f, &m));
    EXPECT_NEAR(m.m[2], -1.f, 1e-5);
    EXPECT_TRUE(ene_window_contains(&r, 0.1f));
    EXPECT_FALSE(ene_window_contains(&r, 0.2f));   // end frame excluded; type 2 never counts
    EXPECT_FALSE(ene_window_contains(&r, NAN));
    r.divisor = 0;
    EXPECT_FALSE(ene_route_matrix(&r, 0.5f, &m));
    EXPECT_FLOAT_EQ(m.m[3], 0.f);
    EXPECT_FLOAT_EQ(m.m[0], 1.f);

    EnePlacementBlock b;
    b.entries.resize(1);
    b.entries[0].pos[0] = 3;
    b.entries[0].rot[1] = float(M_PI);
    ASSERT_TRUE(ene_point_matrix(0, &m, &b));
    EXPECT_FLOAT_EQ(m.m[3], 3.f);
    EXPECT_NEAR(m.m[0], -1.f, 1e-5);
    EXPECT_FALSE(ene_point_matrix(1, &m, &b));
    EXPECT_FALSE(ene_point_matrix(0, &m, nullptr));
}

TEST_F(EneDataTest, Parameters) {
    ene_param_init();
    EXPECT_FLOAT_EQ(ene_get_param(0), 8500000.f);
    EXPECT_FLOAT_EQ(ene_get_param(83), 0.45f);
    EXPECT_FLOAT_EQ(ene_get_param(102), 520.f);
    EXPECT_FLOAT_EQ(ene_get_param(110), 0.f);
    EXPECT_FLOAT_EQ(ene_get_param(-1), 0.f);
}

}  // namespace
