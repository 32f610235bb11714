// The marker task ("SCMK"): the parameter table and its overrides, the work block, the
// record list, creating and refreshing a marker of a spawn point, and the task's
// update, exit and draw. The life of one marker is marker_life.cpp.
#include <algorithm>
#include <cmath>
#include <new>

#include "base/heap.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/task.h"
#include "base/task_open.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "field/field_targets.h"
#include "field/marker_internal.h"
#include "gamenet/net_session.h"
#include "netform/forms.h"
#include "player/player.h"

using namespace marker_detail;

namespace {

constexpr uint32_t kTag = make_tag("SCMK");
// When set, this block takes precedence over the registered task in marker_task_work(), so code
// that reaches the markers through work() sees it. marker_task_update also redirects it for the
// length of one update.
MarkerTaskWork* g_override = nullptr;

// The values are positional, so their order must follow the fields of MarkerParam.
// marker_param_row picks row 2 for kind 1, and otherwise row 1 in a coop battle or row 0 outside
// one. Rows 0 and 1 differ only in the fifth value, 30 against 120.
constexpr MarkerParam kDefaults[MARKER_PARAM_ROWS] = {
    {25000, 6000, 600, 30, 30, 0, 3, 4, 5, 15000, 30, 25000, 40, 120, 5, 5, 10, 120, 1.0f, 0.625f},
    {25000, 6000, 600, 30, 120, 0, 3, 4, 5, 15000, 30, 25000, 40, 120, 5, 5, 10, 120, 1.0f, 0.625f},
    {40000, 4000, 1600, 10, 30, 0, 3, 4, 5, 15000, 30, 25000, 40, 120, 5, 5, 10, 120, 1.0f, 0.625f},
};

}  // namespace

// The live copy of the defaults. Each marker keeps a pointer to its row from marker_init, so a
// later override is seen by existing markers wherever they read through that pointer.
MarkerParam marker_param_table[MARKER_PARAM_ROWS];
bool marker_params_ready = false;


// ---- helpers shared by the marker files --------------------------------------------------

namespace marker_detail {

// A network session decides the id when there is one. Without it the local player is used, and -1
// means that there is none, so callers have to accept a negative id.
int my_player() {
    if (net_get_task()) return net_get_my_player_id();
    return has_local_player() ? get_local_player_index() : -1;
}
bool here(int player) { return player_ok(player) && is_player_controlled_here(player); }
int team_of(int player) { return get_player_team(player); }
bool friendly_fire() {
    GameRuleRecord r{};
    get_game_rule(&r);
    return (r.flags & 1u) != 0;
}
bool coop_battle() { return is_coop_battle(); }
// A nominal rate of zero or less falls back to 60, so 2 seconds then give 120 frames.
float frames_of(float seconds) { return seconds * (nominal_fps > 0 ? nominal_fps : 60.0f); }
void send(AbstractNetForm& form, int player_id) {
    field_imports().queue_form(form, player_id);
}
void set_state(MarkerWork& m, int state) { m.state = std::clamp(state, 0, MARKER_STATES - 1); }
MarkerTaskWork* work() { return marker_task_work(); }

}  // namespace marker_detail

// ---- parameters ---------------------------------------------------------------------------

void marker_reset_params() {
    for (int i = 0; i < MARKER_PARAM_ROWS; ++i) marker_param_table[i] = kDefaults[i];
    marker_params_ready = true;
}

// Only a bad row returns false. An unknown code or a non-finite value is accepted and leaves the
// row as it was.
bool marker_set_param(int row, int code, float value) {
    if (row < 0 || row >= MARKER_PARAM_ROWS) return false;
    // The defaults have to be in place before the override is written. Otherwise the first
    // marker_param call would still find the table unready, load the defaults and wipe the
    // override.
    if (!marker_params_ready) marker_reset_params();
    if (!std::isfinite(value)) return true;  // a broken override changes nothing
    MarkerParam& p = marker_param_table[row];
    // Converting a float outside the int32 range is undefined, so the value is clamped first. The
    // fraction is cut off: 99.9 becomes 99.
    const auto as_int = [](float v) { return int32_t(std::clamp(v, -2.0e9f, 2.0e9f)); };
    switch (code) {
    case 54: p.vital = as_int(value); break;
    case 55: p.fire_delay = value; break;
    case 56: p.armed_damage = as_int(value); break;
    case 57: p.armed_radius = value; break;
    case 58: p.blast_power = as_int(value); break;
    case 59: p.blast_radius = value; break;
    case 60: p.carry_vital = as_int(value); break;
    default: break;
    }
    return true;
}

int marker_param_row(int kind) {
    if (kind == 1) return 2;
    return coop_battle() ? 1 : 0;
}

const MarkerParam& marker_param(int row) {
    if (!marker_params_ready) marker_reset_params();
    return marker_param_table[row >= 0 && row < MARKER_PARAM_ROWS ? row : 0];
}

int marker_index_from_handle(uint32_t handle) {
    // The top four bits must be 12 and bits 23 to 27 must be clear; the low 16 bits are then the
    // index. 0xC0000005 gives 5, while 0xB0000005 gives -1.
    if ((handle >> 28) != 12u || (handle & 0x0F800000u) != 0) return -1;
    return int(handle & 0xFFFFu);
}

// ---- the task -------------------------------------------------------------------------------

void marker_set_work_override(MarkerTaskWork* w) { g_override = w; }

MarkerTaskWork* marker_task_work() {
    // An override without a list yields null and does not fall through to the registered task, so
    // the two are never mixed.
    if (g_override) return g_override->list ? g_override : nullptr;
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    if (!t || !(t->flags & 3u) || !t->work) return nullptr;
    auto* w = static_cast<MarkerTaskWork*>(t->work);
    return w->list ? w : nullptr;
}

void marker_task_open() {
    open_task_once(int(sizeof(MarkerTaskWork)), MARKER_TASK_ID, int32_t(kTag), MARKER_TASK_PRIORITY,
                   {marker_task_init, marker_task_update, marker_task_exit, marker_task_draw}, "marker");
}

void marker_task_init(void* block) {
    // This writes every row anew, so overrides made before the task starts are lost. They have to
    // be set after this point.
    marker_reset_params();
    // The block is raw memory from the task system, so the work is constructed in place.
    // marker_task_exit pairs with this by calling the destructor by hand and leaving the block
    // itself alone.
    auto* w = new (block) MarkerTaskWork();
    w->list = new MarkerList();
    for (int32_t& c : w->carried) c = -1;
    w->draw_flags = 3;
    if (net_get_task()) {
        NetForm_Query q;
        q.request = 64;
        net_queue_form(q, net_get_my_player_id());
    }
}

void marker_task_update(void* block) {
    auto* w = static_cast<MarkerTaskWork*>(block);
    if (!w || !w->list) return;
    const float step = frame_step_scale > 0 ? frame_step_scale : 1.0f;
    // Seconds covered by this update: a step scale of 2 at 60 fps gives 1/30.
    const float dt = step / (nominal_fps > 0 ? nominal_fps : 60.0f);
    MarkerTaskWork* saved = g_override;
    // Code called below finds its work through marker_task_work(), which prefers the override. If
    // that names another block, it is pointed at this one for the update and restored at the end,
    // so an early return added in between would have to restore it too.
    if (saved && saved != w) g_override = w;
    for (MarkerWork& m : w->list->records) marker_update(m, dt);
    auto& recs = w->list->records;
    // Removal is a second pass, so marker_update can flag a record without disturbing the loop
    // that is walking the list.
    for (auto i = recs.begin(); i != recs.end();) {
        if (i->flags & MKF_REMOVE) {
            if (i->flags & MKF_LIVE) marker_record_release(*i);
            // The notice holds the record's address, so it is cleared before the erase would leave
            // it dangling. This also means that the container must keep the addresses of the other
            // records stable.
            if (w->notice_marker == &*i) w->notice_marker = nullptr, w->notice_phase = 0;
            i = recs.erase(i);
            --w->count;
        } else {
            ++i;
        }
    }
    marker_lost_notice_step(*w);
    marker_deploy_notice_step(*w);
    g_override = saved;
}

void marker_task_exit(void* block) {
    auto* w = static_cast<MarkerTaskWork*>(block);
    if (!w || !w->list) return;
    // The records are released while the list still holds them; deleting the list first would
    // leave nothing to release.
    for (MarkerWork& m : w->list->records) marker_record_release(m);
    delete w->list;
    w->list = nullptr;
    w->count = 0;
    marker_notices_release(*w);
    w->~MarkerTaskWork();
}

void marker_task_draw(void* block) {
    // Markers are drawn by their models; the task draws the notices.
    if (auto* w = static_cast<MarkerTaskWork*>(block)) marker_notices_draw(*w);
}

// ---- records ----------------------------------------------------------------------------------

MarkerWork* marker_lookup(MarkerTaskWork* w, uint32_t key) {
    if (!w || !w->list) return nullptr;
    for (MarkerWork& m : w->list->records)
        if (m.key == key) return &m;
    return nullptr;
}

void marker_init(MarkerWork& m, int kind) {
    m = MarkerWork{};
    // A placeholder until marker_set stores the key of the spawn point.
    m.key = 0xFFFFFFFFu;
    m.param_row = marker_param_row(kind);
    m.param = &marker_param(m.param_row);
    // The vital is copied here, so a later override of code 54 does not reach a marker through
    // these fields.
    m.vital = m.vital_max = m.vital_prev = float(m.param->vital);
    m.kind = kind;
    m.hold_limit_ms = m.param->hold_limit * 1000;
    marker_record_setup_presentation(m);
    marker_flight_reset(m);
    for (MarkerSound& s : m.snd) s = MarkerSound{};
    m.flags |= MKF_FRESH;
}

MarkerWork* marker_create(MarkerTaskWork* w, int kind) {
    if (!w || !w->list) return nullptr;
    // The limit is tested against count, not the container's size, so each insertion and erase has
    // to adjust count as well.
    if (w->count >= MARKER_LIST_MAX) {
        log_print(LOG_SEV_ERROR, "marker: list full, marker refused\n");
        return nullptr;
    }
    w->list->records.emplace_back();
    MarkerWork& m = w->list->records.back();
    marker_init(m, kind);
    m.flags |= MKF_LIVE;
    ++w->count;
    return &m;
}

int32_t marker_set(int spawn_index, const Vec3& pos, const Vec3& rot, float drop_delay, float respawn_delay, int kind,
                   int hold_limit_s) {
    MarkerTaskWork* w = work();
    if (!w) return -1;
    const uint32_t key = marker_key_of(spawn_index);
    // A spawn point owns at most one record through this path: a second call with the same index
    // refreshes the marker found by key instead of adding another.
    MarkerWork* m = marker_lookup(w, key);
    if (!m) m = marker_create(w, kind == 1 ? 1 : 0);
    if (!m) return -1;
    m->key = key;
    m->pos = m->spawn_pos = pos;
    m->rot = m->spawn_rot = rot;
    m->drop_delay = std::isfinite(drop_delay) ? drop_delay : 0.0f;
    m->respawn_delay = std::isfinite(respawn_delay) ? respawn_delay : 0.0f;
    // Sixty seconds less than the normal delay, but not below zero: 90 gives 30, and 45 gives 0.
    m->quick_respawn_delay = std::max(m->respawn_delay - 60.0f, 0.0f);
    m->kind = kind == 1 ? 1 : 0;
    // Zero or a negative limit keeps the present one, which for a new marker is the table's value
    // from marker_init.
    if (hold_limit_s > 0) m->hold_limit_ms = hold_limit_s * 1000;
    // Only the master announces the marker. The form is filled after all the fields above are set,
    // so that it carries the new values.
    if (marker_is_master()) {
        NetForm_SetMarker f;
        marker_fill_set_form(*m, f);
        send(f, my_player());
    }
    field_target_set(10, key, -1);
    return int32_t(key);
}
