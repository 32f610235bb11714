/*
 * Builds and dismantles the surroundings of an objective test and captures what the objectives
 * send out. The sound and form hooks are captureless functions, so they reach the current test's
 * record through one file-wide pointer, which objective_record() also hands to the tests. SetUp
 * creates that record before it installs the hooks, and TearDown closes the tasks and restores the
 * earlier imports before deleting it. The remaining helpers open the control points, add movable
 * floors, feed in conquest forms and read back scores and form counts.
 */
#include "objective_fixture.h"

#include "base/bytes.h"
#include "objective/ctpt_data.h"
#include "hud/feed.h"
#include "hud/tgif.h"
#include "objective/objective_imports.h"
#include "objective/plant.h"
#include "score/score.h"
#include "score/score_env.h"
#include "stgobj/stgobj.h"

namespace {
// Non-null only between SetUp and TearDown; the hooks and objective_record() dereference it
// unchecked.
ObjectiveRecord* g_rec = nullptr;
}

ObjectiveRecord& objective_record() { return *g_rec; }

namespace {
// The queued forms, copied for the kinds the tests read back.
void record_form(AbstractNetForm& f, int player) {
    ObjectiveRecord::Form r{f.kind(), player, {}, nullptr};
    // The kind check is what makes each static_cast valid. A form of another kind is still
    // recorded, but its copy stays null, so it can be counted and not read.
    if (f.kind() == NetForm_DamageControlPoint::KIND)
        r.copy = std::make_unique<NetForm_DamageControlPoint>(static_cast<const NetForm_DamageControlPoint&>(f));
    else if (f.kind() == NetForm_DamagePlant::KIND)
        r.copy = std::make_unique<NetForm_DamagePlant>(static_cast<const NetForm_DamagePlant&>(f));
    else if (f.kind() == NetForm_RepairPlant::KIND)
        r.copy = std::make_unique<NetForm_RepairPlant>(static_cast<const NetForm_RepairPlant&>(f));
    else if (f.kind() == NetForm_UpdatePlant::KIND)
        r.copy = std::make_unique<NetForm_UpdatePlant>(static_cast<const NetForm_UpdatePlant&>(f));
    else if (f.kind() == NetForm_Query::KIND)
        r.copy = std::make_unique<NetForm_Query>(static_cast<const NetForm_Query&>(f));
    else if (f.kind() == NetForm_TeamAether::KIND)
        r.copy = std::make_unique<NetForm_TeamAether>(static_cast<const NetForm_TeamAether&>(f));
    g_rec->forms.push_back(std::move(r));
}
ObjectiveImports g_imports_before{};
}  // namespace

void objective_test_sounds() {
    ObjectiveImports& l = objective_imports();
    l.loop_start = [](int cue, const Vec3&, float, float) -> void* {
        if (g_rec->refused.count(cue)) return nullptr;
        // Handles are the integers 1, 2, 3 and so on cast to pointers: never null, which marks a
        // refusal, and not reused within a test.
        void* h = reinterpret_cast<void*>(uintptr_t(g_rec->next_handle++));
        g_rec->live_loops[h] = cue;
        g_rec->started.push_back(cue);
        return h;
    };
    l.loop_move = [](void* h, const Vec3&, float, float) {
        EXPECT_TRUE(g_rec->live_loops.count(h)) << "moved a stopped loop";
    };
    l.loop_stop = [](void* h) {
        // erase returns 1 for a live handle and 0 for one already stopped or never issued, so
        // either of those fails the test.
        EXPECT_EQ(g_rec->live_loops.erase(h), 1u) << "stopped a loop twice";
    };
    l.play_cue = [](int cue, const Vec3&) { g_rec->cues.push_back(cue); };
}

void ObjectiveFixture::SetUp() {
    g_rec = new ObjectiveRecord();
    task_system_init();
    tgif_task_open();  // the objects' target-info entries
    set_local_player(0);
    for (int i = 0; i < kPlayerCount; ++i) {
        PlayerWork& w = players.records[size_t(i)];
        w.id = i;
        w.team = i % 2 == 0 ? 0 : 1;
        w.flags |= pflag::ENTERED;
        w.state = 2;  // present, not yet in the battle; not on the field until placed
        w.pos = {1000, 0, 1000};
        if (i < 4) w.flags |= pflag::HERE;
    }
    // Has to precede the next two statements, which overwrite the hooks that TearDown puts back.
    g_imports_before = objective_imports();
    objective_test_sounds();
    objective_imports().queue_form = record_form;
    ctpt_data_install(ctpt_data_demo());
    // The real score task counts what the objectives score; the HUD's feed takes notices.
    score_env() = ScoreEnv();
    score_task_init();
    for (int i = 0; i < kPlayerCount; ++i) score_record_setup(i);
    hud_feed_reset();
}

void ObjectiveFixture::open_points() {
    stage_info_task_open();
    ctpt_task_open();
    ASSERT_NE(ctpt_work(), nullptr);
    ASSERT_EQ(ctpt_work()->point_count, 5);
}

StgObject& ObjectiveFixture::stage_floor(int32_t link, const Vec3& at) {
    if (!stgobj_work()) stgobj_task_create();
    StgObjWork* w = stgobj_work();
    // Growing a deque at its end leaves existing elements in place, so the layout pointers of
    // earlier floors stay valid.
    std::array<uint8_t, 48>& rec = floor_layouts.emplace_back();
    rec.fill(0);
    bytes::put_u32le(rec.data(), 5u);  // kind 5: a moving floor
    bytes::put_u32le(rec.data() + 40, uint32_t(link));
    StgObject o;
    // The size is read before the push, so keys differ: 0x7100 on an empty list, then 0x7101.
    o.owner_key = 0x7100 + int32_t(w->objects.size());
    o.layout = rec.data();
    o.kind = 5;
    static const StgTemplate kNoShapes;  // a floor without hit shapes
    o.tmpl = &kNoShapes;
    w->objects.push_back(o);
    // push_back stored a copy, so the matrix is set on the stored floor and not on the local one.
    move_floor(w->objects.back(), at);
    return w->objects.back();
}

void ObjectiveFixture::move_floor(StgObject& floor, const Vec3& at) {
    // Starting again from identity makes the position absolute; repeated moves don't add up.
    mat_identity(floor.floor_matrix);
    mat_translate(floor.floor_matrix, at.x, at.y, at.z);
}

void ObjectiveFixture::TearDown() {
    // Runs while the record and hooks still exist, since a closing task may stop a held loop
    // through them.
    close_all_tasks();
    score_task_exit();
    score_env() = ScoreEnv();
    hud_feed_reset();
    objective_imports() = g_imports_before;
    ctpt_data_clear();
    delete g_rec;
    g_rec = nullptr;
}

void ObjectiveFixture::conquest(int id, float gauge) {
    NetForm_ConquestObject f;
    f.conquest_id = int8_t(id);
    f.ratio = gauge_to_byte(gauge);
    stage_info_on_conquest_form(f);
}

float ObjectiveFixture::core_damage_scored(int player, int team) {
    const ScoreRecord* r = score_record(player);
    // Any team other than 1 reads slot 0, and a player without a score record gives 0, the same as
    // no damage.
    return r ? r->core_damage[team == 1 ? 1 : 0] : 0.0f;
}

int ObjectiveFixture::count_forms(int kind) {
    int n = 0;
    // Counts from SetUp onward, as nothing here empties the list during a test.
    for (const auto& f : g_rec->forms) n += f.kind == kind;
    return n;
}
