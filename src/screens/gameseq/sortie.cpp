// The sortie screen: type page, point page, the common frame and the commit.
#include "core/gamerule.h"
#include "screens/gameseq/sortie.h"
#include "screens/gameseq/gameseq_art.h"
#include "screens/screen_task.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/mtxstack.h"
#include "base/rand.h"
#include "base/task.h"
#include "card/custom_fields.h"
#include "card/pdata.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "customize/chip_table.h"
#include "customize/cstm_records.h"
#include "customize/cstm_table.h"
#include "customize/custom_loader.h"
#include "core/gameflow.h"
#include "field/marker.h"
#include "card/card_services.h"
#include "hud/map_hud.h"
#include "model/robmodel.h"
#include "render/render_core.h"
#include "render/screen.h"
#include "model/scnobj.h"
#include "input/input.h"
#include "objective/ctpt.h"
#include "objective/ctpt_query.h"
#include "cmac/cmac.h"
#include "player/pilot_robot.h"
#include "player/player.h"
#include "player/player_sortie.h"
#include "player/player_work.h"
#include "ui2d/txt.h"
#include "score/score.h"
#include "screens/screens_env.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "stage/scene.h"
#include "stage/scene_stage.h"
#include "stage/view_preset.h"
#include "stgobj/stgobj.h"
#include "ui2d/aet.h"
#include "render/spr.h"
#include "render/spr_queue.h"
#include "ui2d/touch.h"

namespace {

// Runs the screen on which the pilot picks a robot type, then a launch point or marker, and stores
// the choice with the player. sortie_init fills one SortieWork with pilot, rule, points and
// markers; sortie_update steps the pages, map and common frame; sortie_exit releases what init
// made. The two page functions count their own page_step (set up, take input, play out) and tell
// sortie_update by their return value when to move on. Node callbacks receive a single value, so
// those that need the work reach it through g_open. The preview robot lives in globals and
// survives page changes until sortie_exit.
constexpr uint32_t kTag = make_tag("STSL");
constexpr int32_t kCueChange = 0x100BD, kCueDecide = 0x100CE, kCueBack = 0x100DB;
// A higher value lies in front: the type buttons use 18 so that the lock overlays at 19 cover
// them. The frame's 11 is also the layer sortie_map_place gives the map window.
constexpr float kPrioFrame = 11.0f, kPrioPage = 18.0f, kPrioTop = 19.0f;
constexpr uint32_t kStarSprite = 0x20290;

// Slots of the common frame.
enum {
    // Indices into SortieWork::slots. kSlotMap doubles as a loop bound: the pages clear slots 1 to
    // 40 or 1 to 41 when they leave and skip kSlotBase, so a page's own slots must stay below 41
    // and the frame's other slots above it.
    kSlotCover = 0, kSlotBase = 2, kSlotMap = 41, kSlotNavi = 42, kSlotTalk = 43, kSlotTouch = 44,
    kSlotNext = 45, kSlotToAct = 46, kSlotBack = 47, kSlotBlack = 48, kSlotCount = 49,
};

// The tables by type share one index, 0 to 3, which is also the bit number in the type masks.
// kTypeKey and kSlotKey are pieces of node names, put together with snprintf, so their spelling
// has to match the layout.
const char* const kTypeRegion[4] = {"t_hei_main", "t_hei_heavy", "t_hei_snipe", "t_hei_sup"};
const char* const kTypeButton[4] = {"btn_hei_main", "btn_hei_heavy", "btn_hei_snipe", "btn_hei_sup"};
const char* const kTypeKey[4] = {"main", "heavy", "snipe", "sup"};
const char* const kSlotKey[4] = {"main", "sub", "extra", "special"};
const char* const kTypeInfo[4] = {
    "強襲兵装：近距離での突破力に優れた兵装です。",
    "重火力兵装：高い火力で敵を制圧する兵装です。",
    "狙撃兵装：遠距離からの狙撃を得意とする兵装です。",
    "支援兵装：味方の回復と索敵を担う兵装です。",
};
const uint32_t kTypeNameSprite[4] = {0x210BD, 0x210BC, 0x210BE, 0x210BF};
const uint32_t kTeamIcon[3] = {0x2100D, 0x2100E, 0x2100F};

// The type page's slots: 1 and 3..28 (40: the weapon frame).
const char* const kTypePage[] = {
    "bg_base_heisou", "tit_hei",        "dm_main",         "dm_sub",          "dm_extra",
    "dm_special",     "custom_hikari2", "hei_lock_heavy",  "hei_lock_snipe",  "hei_lock_sup",
    "hei_lock2_main", "hei_lock2_heavy", "hei_lock2_snipe", "hei_lock2_sup",  "wep_extra_lock",
    "wep_special_lock", "wep_main_lock2", "wep_sub_lock2", "wep_extra_lock2", "wep_special_lock2",
};
constexpr int kTypePageCount = int(sizeof(kTypePage) / sizeof(kTypePage[0]));
// These fixed slots have to stay clear of the table's rows: its 20 rows end at type_slot(19) = 21,
// and the four buttons take 24 to 27.
enum { kSlotTypeFirst = 3, kSlotButtons = 24, kSlotRequested = 30, kSlotChips = 31, kSlotWeaponFrame = 40 };
// The slot of row i of the type page's table, and the rows by use.
constexpr int type_slot(int i) { return i == 0 ? 1 : kSlotTypeFirst + i - 1; }
constexpr int kRowWeapon = 2;  // + slot 0..3: "dm_main".."dm_special"
constexpr int kRowPlate = 6;   // "custom_hikari2"
// Type 1 gives row 7, "hei_lock_heavy". Type 0 would land on row 6, the plate, which is why
// sortie_page_type tests t > 0 before it hides a lock.
constexpr int kRowLock = 6;    // + type 1..3: "hei_lock_heavy".."hei_lock_sup"
constexpr int kRowLock2 = 10;  // + type 0..3
// Slot 2 gives row 14, "wep_extra_lock", and slot 3 row 15. Slots 0 and 1 would hit the type locks
// in rows 12 and 13, so users of this base must test s >= 2 first.
constexpr int kRowWepLock = 12;   // + slot 2..3
constexpr int kRowWepLock2 = 16;  // + slot 0..3
// The point page's slots.
const char* const kPointPage[] = {"bg_base_map", "tit_map", "map_core_info", "map_bottom", "map_top"};
// Slots 1 and 3 to 6 are shared with the type page, so each page hides its slots before it reports
// that it is finished.
enum { kSlotPointFirst = 3 };

SortieWork* g_open = nullptr;  // the live work, for the node callbacks
// The last committed choice per player index. It outlives the screen and is cleared only by
// sortie_records_reset.
SortieRecord g_records[24];

// ---- what the screen reads of the battle and the pilot

// This cabinet's pilot's robot: the card's, or without a card the starting set the battle
// loads for it (a cardless pilot's screen showed no robot and only its requested weapon).
bool pilot_robot(int player, CustomData* cd) {
    return pilot_custom_data(player, cd) || (player == get_local_player_index() && cstm_battle_loader_robot(cd));
}

// Returns false before touching p when there is no local player or no player work. The type mask
// is not read here, so it keeps the initial value of SortiePilot.
bool read_pilot(SortiePilot& p) {
    if (!has_local_player()) return false;
    const int i = std::clamp(get_local_player_index(), 0, 23);
    const PlayerWork* r = get_player_work(i);
    if (!r) return false;
    p.present = true;
    p.index = i;
    p.type = std::clamp(r->soldier, 0, 3);
    p.team = r->team;
    // The last choice lives with the player's record (cleared with it), not across battles.
    p.last_point = player_sortie_point(i);
    p.last_marker = player_sortie_marker(i);
    p.requested_arms = r->entry.req_arms;
    p.arms_slot_mask = get_player_arms_slot_mask(i) & 15u;
    // Weapons lie flat as type * 4 + slot: type 2, slot 1 is index 9. show_type and the preview
    // read them with the same layout.
    for (int t = 0; t < 4; ++t)
        for (int s = 0; s < 4; ++s) p.arms[t * 4 + s] = r->entry.arms[t][s];
    for (int k = 0; k < 16; ++k) p.chips[k] = r->entry.chip[k];
    // The weapons and chips the pilot's robot takes into the battle: its player data's (the
    // entry the game server echoes may not have come when the screen opens).
    CustomData cd;
    // Replaces the arms and chips copied above as a whole; the entry record's values stay only
    // when neither player data nor a starting set is available.
    if (pilot_robot(i, &cd)) {
        for (int t = 0; t < 4; ++t)
            for (int s = 0; s < 4; ++s) p.arms[t * 4 + s] = cd_arms(cd, t, s);
        for (int k = 0; k < 16; ++k) p.chips[k] = cd_chip(cd, k);
    }
    return true;
}

// Keeps the record even when the player has no work, in which case the type and launch point are
// not passed on. An index outside 0 to 23 is ignored.
void commit_record(int player, const SortieRecord& rec) {
    if (player < 0 || player > 23) return;
    g_records[player] = rec;
    PlayerWork* r = get_player_work(player);
    if (!r) return;
    r->soldier_last = rec.previous_type;
    r->soldier = rec.type;
    player_sortie_launch(player, rec.point, rec.marker);
}

// -1 stands for a point that does not exist.
int point_team(int n) {
    const ControlPointWork* p = ctpt_point(n);
    return p ? ctpt_entry_owner(*p) : -1;
}

// The upper clamp is what keeps loops over the points inside the arrays of SORTIE_MAX_POINTS
// entries. Gives 0 while the control point task has no work yet.
int point_count() {
    const ControlPointTaskWork* w = ctpt_work();
    return w ? std::clamp(w->point_count, 0, SORTIE_MAX_POINTS) : 0;
}

// A point the robot can be launched at: one with a spawn spot for this cabinet's team.
bool point_usable(int n) {
    // -2 asks for this cabinet's player. Without a record the team passed on is -1.
    const PlayerWork* r = get_player_work(-2);
    return ctpt_count_spawn_spots(n, r ? r->team : -1) > 0;
}

// A core's circle is the wide one.
bool point_wide(int n) { return (ctpt_get_flags(n) & CPF_CORE) != 0; }

// The team of the battle's core (the first core point), -1 without one.
int core_owner() {
    const int n = point_count();
    for (int i = 0; i < n; ++i)
        if (ctpt_is_core(i)) return ctpt_get_point_team(i);
    return -1;
}

// Collects the indices of the points that are both owned by the team and usable, then picks one
// evenly by remainder. Returns -1 when there is none.
int random_team_point(int team) {
    // One of the team's usable points.
    const int n = point_count();
    int usable[SORTIE_MAX_POINTS], k = 0;
    for (int i = 0; i < n; ++i)
        if (point_team(i) == team && point_usable(i)) usable[k++] = i;
    // Leaves before drawing a number, so a team without points does not advance the seeded
    // generator. This also avoids a remainder by zero below.
    if (k == 0) return -1;
    // The game's seeded generator: the pick places the robot, so a seed replays it.
    return usable[game_rand() % k];
}

// Adds to counts without clearing them, so the caller zeroes them first. The pilot's own slot and
// players who are not in the game are left out, as is a type outside 0 to 3.
void mate_types(int team, int self, int counts[4]) {
    for (int i = 0; i < 24; ++i) {
        if (i == self) continue;
        const PlayerWork* r = get_player_work(i);
        if (!r || r->team != team || !(r->flags & pflag::GAME_IN)) continue;
        if (r->soldier >= 0 && r->soldier <= 3) ++counts[r->soldier];
    }
}

constexpr float kPreviewColour = 47.0f;  // the render state's preview colour value
RobModel* g_preview_robot = nullptr;
uint32_t g_preview_parts[4] = {};

// The pilot's robot from the parts of the entry record, drawn through the preview camera
// (slot 4) once its weapons are on.
void preview_build(int type, const RobotPreviewView& view, const uint16_t* arms) {
    // The model and its parts are set up on the first call only. Later calls, one for each change
    // of type, reuse the robot and change just its stance, pose and weapons.
    if (!g_preview_robot) {
        g_preview_robot = rob_model_create();
        if (g_preview_robot) {
            // Preview mode: drawn through camera slot 4, not culled, shown once built.
            g_preview_robot->view_class = 1;
            g_preview_robot->flags &= ~(RM_DRAWN | RM_CULL);
            const float display[5] = {0.5f, 1.0f, 3.0f, 0.0f, 0.5f};
            std::memcpy(g_preview_robot->display, display, sizeof display);
            g_preview_robot->avatar_key = get_player_avatar_key(-2);
            // The player's customise data gives the parts; the entry record's (filled for
            // the network's forms) only where the data holds none. The entry record alone
            // left the preview without parts in a battle of this cabinet's own.
            uint16_t items[4][2] = {};
            CustomData cd{};
            bool any = false;
            // Only part numbers count for the fallback: a robot whose four parts are all 0 is
            // treated as having no data, whatever its colours hold.
            if (pilot_robot(get_local_player_index(), &cd))
                for (int i = 0; i < 4; ++i) {
                    items[i][0] = cd_part(cd, i);
                    items[i][1] = cd_colour(cd, i);
                    any = any || items[i][0] != 0;
                }
            const PlayerWork* r = get_player_work(-2);
            if (!any && r)
                for (int i = 0; i < 4; ++i) {
                    // The entry record holds pairs of part and colour: part 1 is at index 2 and
                    // its colour at index 3.
                    items[i][0] = r->entry.rob_parts[i * 2];
                    items[i][1] = r->entry.rob_parts[i * 2 + 1];
                }
            rob_model_setup_parts(g_preview_robot, items);
        }
    }
    if (!g_preview_robot) return;
    // The stance and the shown weapon slot come from view, so menu_robot_preview_setup must have
    // filled it before this call, as build_preview does.
    rob_model_set_pose(g_preview_robot, view.stance);
    menu_robot_preview_pose(g_preview_robot, type);
    sortie_preview_set_arms(g_preview_robot, arms, type, view.shown_slot, g_preview_parts);
    sortie_preview_set_level(arms, type, g_preview_parts);
    // Set on every call, so rebuilding the preview also shows a robot that preview_show had
    // hidden.
    g_preview_robot->flags |= RM_DRAWN;
}
void preview_show(bool shown) {
    if (!g_preview_robot) return;
    if (shown) g_preview_robot->flags |= RM_DRAWN;
    else g_preview_robot->flags &= ~RM_DRAWN;
}
// Works without a robot too. Clearing the pointer makes the next preview_build create a new model,
// and clearing the parts keeps no ids of weapons that are gone.
void preview_destroy() {
    if (g_preview_robot) rob_model_destroy(g_preview_robot);  // its weapon parts go with it
    g_preview_robot = nullptr;
    std::memset(g_preview_parts, 0, sizeof g_preview_parts);
}

// The marker task's markers: key, team, kind and, while the map window is open, their place
// on it (off the screen without one).
int read_markers(SortieMarker* out, int max) {
    int n = 0;
    MarkerRef m = nullptr;
    // Stops at max, so out needs room for max entries and markers beyond that are dropped. Returns
    // the number written.
    for (bool more = marker_first(m); more && n < max; more = marker_next(m)) {
        if (!m) continue;
        SortieMarker& s = out[n++];
        s.key = int32_t(m->key);
        s.team = marker_team_of(m);
        s.kind = m->kind;
        s.listed = true;
        // Off the screen by default, so a touch circle moved here cannot be hit by accident.
        s.map[0] = s.map[1] = -1000.0f;
        Vec3 p;
        const SortieWork* w = g_open;
        // Positions need the open work's map. During sortie_init the new work is not yet in
        // g_open, so init takes only key and team from the list, and sortie_page_point fills in
        // the places later.
        if (w && w->map && marker_get_position(m, &p, 0)) {
            const float world[3] = {p.x, p.y, p.z};
            float at[3];
            map_world_to_screen(world, w->map, at);
            // The projection may give infinities or NaN; such a marker stays off the screen.
            if (std::isfinite(at[0]) && std::isfinite(at[1])) {
                s.map[0] = at[0];
                s.map[1] = at[1];
            }
        }
    }
    return n;
}

// The caller owns the map and gives it back through destroy_map. Null when the map cannot be
// created, which the callers test for.
MapHud* create_map() {
    MapHud* m = nullptr;
    if (!map_create(&m) || !m) return nullptr;
    map_init(game_flow().stage_id, m);
    return m;
}

void destroy_map(MapHud* m) {
    if (!m) return;
    map_release(m);
    map_destroy(m);
}

// The battle's rule and the HUD's team (-1 when the pilot's record reports none).
int rule_kind() { return int(battle_setup().rule.battle_kind); }
uint32_t rule_flags() { return battle_setup().rule.flags; }
bool coop_play() { return game_flow().play_type == 7; }
// Only teams 0 and 1 are reported; anything else becomes -1, which sortie_init turns into column
// 2.
int hud_team() {
    const PlayerWork* r = get_player_work(-2);
    return r && (r->team == 0 || r->team == 1) ? r->team : -1;
}

// Switch edges: 0 previous type, 1 next type, 2 decide.
bool switch_edge(int which) {
    // The type steps look at the edge bits and the decision at the trigger bits, two separate
    // fields of the input state.
    const InputLayerState& in = input_state();
    return which == 0 ? (in.edge & 0x20u) != 0 : which == 1 ? (in.edge & 0x10u) != 0 : (in.trigger & 0x100u) != 0;
}

// A point that is open for capture takes no touch. The control points keep no such state for
// the sortie yet: every point takes touches.
bool point_open(int) { return false; }

// The camera control task's sortie view turns with the drag: the drag flag while the drag
// circle is held and moving (the amount is the pointer's horizontal step), the release flag
// when it lets go.
void camera_drag(bool release, bool dragging, float amount) {
    // Does nothing while the camera control task has no work. The amount is forced to 0 when not
    // dragging, so an old step cannot keep turning the view.
    CmacWork* c = cmac_work();
    if (!c) return;
    c->sortie.drag = dragging ? 1 : 0;
    c->sortie.release = release ? 1 : 0;
    c->sortie.drag_amount = dragging ? amount : 0.0f;
}

// ---- task helpers

TaskInfo* live_task() {
    // Finding the uid is not enough: the callers cast t->work to SortieWork, so the task must be a
    // tagged one and have its work.
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    if (!t || t->tid != TASK_TID_TAGGED || !t->work) return nullptr;
    return t;
}

void close_self() {
    TaskInfo* t = live_task();
    if (!t) return;
    // The protection is lifted together with the closing request. sortie_update calls this only
    // after commit, so the choice is stored before the task goes.
    t->flags &= ~TASK_PROTECTED;
    t->flags |= TASK_CLOSING;
}

bool pressed(const TouchRegion* r) { return r && scr_region_pressed(r); }

void play_slot(AetSlot& s, const char* comp, float prio) {
    // The same loop is given as first segment and as repeat, so the component goes straight into
    // its loop. The draw flag is set even if the object could not be made, and code that reads
    // s.obj tests it separately.
    aet_obj_setup_segment_loop(SORTIE_LAYOUT, 0, &s.obj, comp, "loop_st", "loop_end", "loop_st", "loop_end", prio);
    s.flags |= AET_SLOT_DRAW;
}
// Without the draw flag the slot is no longer advanced by sortie_update, and played_out counts it
// as finished.
void hide_slot(AetSlot& s) {
    if (s.obj) aet_obj_stop(&s.obj);
    s.flags &= ~AET_SLOT_DRAW;
}
void play_out(AetSlot& s) {
    // Slots that are hidden, empty or failed are skipped, so a page can call this over a whole
    // range of slots when it leaves.
    if (!s.obj || s.obj->failed || !(s.flags & AET_SLOT_DRAW)) return;
    // Moves on from the end of the loop to the end of the component; played_out then tells when
    // that tail is through.
    aet_obj_set_segment(&s.obj, "loop_end", nullptr);
}
// An object without its layout counts as played out, so the page still leaves.
bool played_out(AetSlot& s) {
    return !s.obj || s.obj->failed || !(s.flags & AET_SLOT_DRAW) || aet_obj_is_finished(&s.obj);
}

int team_column(const SortieWork* w) { return w->team; }
// The third navigator serves team column 2 and the co-operative and solo kinds whatever the team.
// Neither value changes after sortie_init, so the navigator stays the same while the screen is
// open.
bool navigator_c(const SortieWork* w) {
    return w->team == 2 || w->rule_kind == kBattleKindCoop || w->rule_kind == kBattleKindSolo;
}
bool kind56(const SortieWork* w) { return is_aether_battle_kind(w->rule_kind); }

// The types that can be picked now: the pilot's own mask without those the rule locks.
uint32_t usable_of(const SortieWork* w) { return sortie_usable_types(w->pilot.type_mask, w->rule_flags); }

bool point_is_own(const SortieWork* w, int point) {
    // The range test comes first, so -1 (no choice) and a remembered point that this battle does
    // not have both count as not own.
    return point >= 0 && point < w->point_count && point_team(point) == w->pilot.team;
}
bool marker_is_own(const SortieWork* w, int key) {
    // -1 also marks an empty region entry, so without this test a missing key would match the
    // first empty one.
    if (key == -1) return false;
    // Looks at the work's region list, not at the marker task, so the list must have been filled
    // before the question is asked.
    for (const SortieMarkerRegion& m : w->marker_regions)
        if (m.key == key) return m.team == w->pilot.team;
    return false;
}

// The order matters: the setup fills the view from the type and weapons, preview_build poses the
// robot from that view, and only then are the look and viewport set for it.
void build_preview(SortieWork* w) {
    uint32_t flags = 0;
    // Bit 3 of the mask stands for weapon slot 3; when the pilot does not hold it, the preview is
    // told so.
    if (!(w->pilot.arms_slot_mask & 0x8)) flags |= PREVIEW_NO_EXTRA;
    menu_robot_preview_setup(&w->view, w->type, w->pilot.arms, flags);
    preview_build(w->type, w->view, w->pilot.arms);
    sortie_preview_look(&w->view);
    sortie_preview_place();
}

// The type plate and the weapon plates of the chosen type.
void show_type(SortieWork* w) {
    AetSlot& plate = w->slots[type_slot(kRowPlate)];  // "custom_hikari2" carries the plate nodes
    if (plate.obj) {
        // The callback value is a pointer that is read when the node is drawn, so the text must
        // outlive this call. kTypeInfo is constant, and the counts below are printed into the work
        // for the same reason.
        aet_node_set_callback("type_info_DM", &plate.obj, aet_node_text_callback, uintptr_t(kTypeInfo[w->type]));
        aet_node_set_callback("type_name_DM", &plate.obj, [](SprDraw* s, uintptr_t id) {
            return spr_draw_with_id(s, uint32_t(id));
        }, uintptr_t(kTypeNameSprite[w->type]));
        for (int t = 0; t < 4; ++t) {
            std::snprintf(w->count_text[t], sizeof w->count_text[t], "%d", int(w->type_counts[t]));
            char node[32];
            std::snprintf(node, sizeof node, "hei_%s_all_DM", kTypeKey[t]);
            aet_node_set_callback(node, &plate.obj, aet_node_text_callback, uintptr_t(w->count_text[t]));
        }
    }
    for (int s = 0; s < 4; ++s) {
        const uint16_t item = w->pilot.arms[w->type * 4 + s];
        const int arms = robot_preview_arms_of(item);  // the item table's answer unless a test replaces it
        AetSlot& dm = w->slots[type_slot(kRowWeapon + s)];
        if (!dm.obj) continue;
        // Bit 0 of the arms flags selects the typeB base and caption instead of typeA. An item
        // with no arms index uses typeA.
        const bool b = arms >= 0 && (arms_info_flags(arms) & 0x1);
        char base[32], text[32];
        std::snprintf(base, sizeof base, "%s_base_%s", b ? "typeB" : "typeA", kSlotKey[s]);
        std::snprintf(text, sizeof text, "%s_txt_%s", b ? "typeB" : "typeA", kSlotKey[s]);
        aet_node_set_visible_by_name(base, &dm.obj, true);
        aet_node_set_visible_by_name(text, &dm.obj, true);
        // Without an arms index there is no star count, icon or name to look up, so the nodes keep
        // what they had.
        if (arms < 0) continue;
        aet_node_set_callback("star_DM", &dm.obj, sortie_cb_weapon_stars, uintptr_t(arms));
        aet_node_set_callback("buki_icon_DM", &dm.obj, sortie_cb_weapon_icon, uintptr_t(arms));
        aet_node_set_callback("buki_name_DM", &dm.obj, aet_node_text_callback, uintptr_t(get_arms_name(arms)));
    }
}

void set_page(SortieWork* w, int page) {
    // Setting the current page again does nothing, so page_step is reset only by a real change and
    // a running page is not set up twice.
    if (w->page == page) return;
    w->page = page;
    w->page_step = 0;
}

void navigator_voice(SortieWork* w) {
    const int32_t v = sortie_voice(w->page, team_column(w));
    // Pages without a line give 0. When there is none or voices are muted, the running voice and
    // talk_time are left as they are.
    if (v == 0 || scr_voice_muted()) return;
    adx_stop_voices();
    snd_play_voice_exclusive(v);
    w->voice = v;
    // The talk animation in sortie_frame_update runs while this is above 0; sortie_update counts
    // it down by the frame step.
    w->talk_time = float(adx_get_voice_length(v));
}

// The choice the task leaves: a random own point when nothing was chosen.
void commit(SortieWork* w) {
    // Covers both a timeout and a close from outside before anything was touched. It is the last
    // chance to fill the point, and it stays -1 when the team has no usable one.
    if (w->chosen_point < 0 && w->chosen_marker == -1) {
        const int p = random_team_point(w->pilot.team);
        w->chosen_point = (p >= 0 && p < w->point_count) ? p : -1;
    }
    SortieRecord r;
    r.point = w->chosen_point;
    r.marker = w->chosen_marker;
    // pilot.type is the type read when the screen opened, so the record carries both the old and
    // the new type even if they are equal.
    r.previous_type = w->pilot.type;
    r.type = w->type;
    log_print(14, "sortie: player %d chose point %d, marker %d, type %d (%s)\n", int(w->pilot.index), int(r.point),
              int(r.marker), int(r.type), w->exit_kind == SORTIE_EXIT_POINT ? "decided" : "closed");
    commit_record(w->pilot.index, r);
}

}  // namespace

// An index outside 0 to 23 gives a default record instead of reading past the table.
SortieRecord sortie_record(int player) { return player >= 0 && player < 24 ? g_records[player] : SortieRecord{}; }
void sortie_records_reset() {
    for (SortieRecord& r : g_records) r = SortieRecord{};
}

// ---- rules

int sortie_open_type(int current, uint32_t usable) {
    // Tries the current type first and then goes upward with wrap: current 2 with usable 0b0011
    // tests 2, 3 and 0 and returns 0. With nothing usable it returns 0.
    const int t = std::clamp(current, 0, 3);
    for (int i = 0; i < 4; ++i) {
        const int k = (t + i) & 3;
        if (usable & (1u << k)) return k;
    }
    return 0;
}

// Unlike sortie_open_type this does not wrap. From type 1 with dir +1 and usable 0b1011 it passes
// over 2 and returns 3; from 3 it stays at 3. dir must be +1 or -1, since 0 would never move k.
int sortie_step_type(int type, int dir, uint32_t usable) {
    const int t = std::clamp(type, 0, 3);
    for (int k = t + dir; k >= 0 && k <= 3; k += dir)
        if (usable & (1u << k)) return k;
    return t;
}

// Bits 23 to 26 of the rule flags lock types 0 to 3. With mask 15 and only bit 24 set, the shift
// leaves 0b0010 and the result is 13: types 0, 2 and 3.
uint32_t sortie_usable_types(uint32_t mask, uint32_t rule_flags) { return mask & ~(rule_flags >> 23) & 15u; }

int32_t sortie_voice(int page, int team) {
    // Rows are pages 1 and 2, columns the team column 0 to 2. Other pages have no line and give 0.
    static const int32_t k[2][3] = {{0x4101570B, 0x4102570B, 0x4401575B}, {0x41015715, 0x41025715, 0x44015765}};
    if (page != 1 && page != 2) return 0;
    return k[page - 1][std::clamp(team, 0, 2)];
}

// The returned literals keep their addresses, which sortie_frame_update relies on to see a change
// by comparing pointers.
const char* sortie_guide_text(int page) {
    if (page == 1) return "兵装を選択してください。";
    if (page == 2) return "拠点をタッチして出撃地点を選択してください。";
    return "";
}

const char* sortie_objective_text(int rule_kind, bool coop, bool core_is_own) {
    // Tested first, so with rule kind 2 an own core takes precedence over the co-operative text.
    // With an enemy core, kind 2 falls through to the last line unless the play is co-operative.
    if (rule_kind == 2 && core_is_own) return "作戦目的：味方コアを防衛";
    if (coop || rule_kind == 3) return "作戦目的：味方コアの死守";
    if (rule_kind == 5 || rule_kind == 6) return "作戦目的：エーテルの確保";
    return "作戦目的：敵ベースのコアを破壊";
}

uint32_t sortie_type_count_sprite(int count, uint32_t node_value) {
    const uint32_t c = uint32_t(std::clamp(count, 0, 9));
    // The low 16 bits of the node value choose between two rows of ten digits. A count of 3 gives
    // 0x21042 with a non-zero low half and 0x21038 with a zero one; counts above 9 show as 9.
    return (node_value & 0xFFFFu) ? 0x2103F + c : 0x21035 + c;
}

void sortie_count_text(float frames, char (&sec)[8], char (&hund)[8]) {
    // Turns frames at 60 per second into hundredths: 90 frames give 150, printed as ":1" and "50".
    // Negative input counts as 0, and the cap of 99999 keeps the seconds to three digits, which
    // fit the buffer.
    const int total = std::clamp(int(std::max(frames, 0.0f) * 100.0f / 60.0f), 0, 99999);
    const int s = total / 100;
    // Below ten seconds a colon stands in for the tens digit. draw_count draws nothing for it but
    // keeps its width, so the ones digit does not jump to the left.
    std::snprintf(sec, sizeof sec, s < 10 ? ":%d" : "%d", s);
    std::snprintf(hund, sizeof hund, "%02d", total % 100);
}

// ---- node drawing

bool spr_draw_with_id(const SprDraw* rec, uint32_t sprite_id) {
    if (!rec) return false;
    return aet_node_draw_sprite(nullptr, rec, sprite_id);
}

// Draws a sprite in place of the node's own with the right edge kept: if the node's sprite is 40
// wide and the new one 60, dx is 20 and the drawing moves 20 to the left along the node's own
// axis.
bool spr_draw_with_id_right(const SprDraw* rec, uint32_t sprite_id) {
    if (!rec) return false;
    SprDraw copy = *rec;
    copy.sprite_id = sprite_id;
    const float dx = float(spr_get_width(sprite_id) - spr_get_width(rec->sprite_id));
    Mat4 m;
    std::memcpy(m.m, rec->matrix, sizeof(m.m));
    // The matrix stack serves as scratch space, and what is pushed is popped again. If the push
    // fails, the sprite is drawn at the node's unshifted place.
    if (mtx_push_load(m)) {
        mtx_translate_vec(Vec3{-dx, 0.0f, 0.0f});
        Mat4 out;
        mtx_get_current(&out);
        std::memcpy(copy.matrix, out.m, sizeof(out.m));
        if (mtx_depth() > 0) mtx_pop();
    }
    return aet_node_draw_sprite(nullptr, &copy, sprite_id);
}

// Packs the chips to the front in their old order and leaves the rest 0, so the result is also the
// number of filled entries. Ids that are invalid or not chips are dropped; a null input gives 0
// with out cleared.
int sortie_equipped_chips(const uint16_t in[16], uint16_t out[16], const std::function<bool(uint32_t id)>& is_chip) {
    int n = 0;
    for (int k = 0; k < 16; ++k) out[k] = 0;
    if (!in) return 0;
    for (int k = 0; k < 16; ++k) {
        const uint32_t id = in[k];
        if (!cstm_id_valid(id)) continue;
        // An empty function falls back to the item table, which is what sortie_page_type uses by
        // passing nullptr.
        if (!(is_chip ? is_chip(id) : cstm_item_is_chip(id))) continue;
        out[n++] = uint16_t(id);
    }
    return n;
}

// Null for an id that is not a chip; the name callback then draws nothing. A chip without a table
// row or with an empty name there falls back to the item's display name.
const char* sortie_chip_name(uint32_t chip_id) {
    const uint32_t id = std::min<uint32_t>(chip_id, CSTM_ID_MAX);
    if (!cstm_item_is_chip(id)) return nullptr;
    // As customise names it: the chip table's row of the item's chip number.
    const CustomItem* it = cstm_get_item(id);
    CstmChipRow row;
    if (it && chip_table_row(int(std::min<uint32_t>(it->kind_value, CHIP_TABLE_ROWS)), &row) && row.name && *row.name)
        return row.name;
    return cstm_item_display_name(id);
}

bool sortie_cb_chip_name(SprDraw* rec, uintptr_t chip_id) {
    if (!rec) return true;
    const char* name = sortie_chip_name(uint32_t(std::min<uintptr_t>(chip_id, CSTM_ID_MAX)));
    return name ? aet_node_text_callback(rec, uintptr_t(name)) : true;
}

const char* sortie_chip_node(int k) {
    static const char* const kNodes[16] = {"chip_01_DM", "chip_02_DM", "chip_03_DM", "chip_04_DM", "chip_05_DM",
                                           "chip_06_DM", "chip_07_DM", "chip_08_DM", "chip_09_DM", "chip_10_DM",
                                           "chip_11_DM", "chip_12_DM", "chip_13_DM", "chip_14_DM", "chip_15_DM",
                                           "chip_16_DM"};
    // k counts from 0 while the node names count from 1: k = 0 is "chip_01_DM".
    return kNodes[std::clamp(k, 0, 15)];
}

bool sortie_cb_weapon_icon(SprDraw* rec, uintptr_t arms_index) {
    if (!rec) return true;
    // The value comes as an unsigned pointer-sized number, so clamping to 1010 also catches a
    // negative index that was cast and became huge.
    const int arms = int(std::min<uintptr_t>(arms_index, 1010));
    aet_node_draw_sprite(nullptr, rec, arms_info_icon(arms));
    return true;
}

bool sortie_cb_weapon_stars(SprDraw* rec, uintptr_t arms_index) {
    if (!rec) return true;
    const int arms = int(std::min<uintptr_t>(arms_index, 1010));
    // The clamp limits the row to ten stars, whatever the table holds.
    const int stars = std::clamp<int>(get_arms_record(arms, false).stars, 0, 10);
    const float gap = float(spr_get_width(kStarSprite));
    for (int i = 0; i < stars; ++i) {
        // Each star starts again from the node's own matrix and is moved by i widths, so offsets
        // do not add up: three stars stand at 0, 1 and 2 widths.
        SprDraw copy = *rec;
        copy.sprite_id = kStarSprite;
        Mat4 m;
        std::memcpy(m.m, rec->matrix, sizeof(m.m));
        if (mtx_push_load(m)) {
            mtx_translate_vec(Vec3{gap * float(i), 0.0f, 0.0f});
            Mat4 out;
            mtx_get_current(&out);
            std::memcpy(copy.matrix, out.m, sizeof(out.m));
            if (mtx_depth() > 0) mtx_pop();
        }
        aet_node_draw_sprite(nullptr, &copy, kStarSprite);
    }
    return true;
}

namespace {
// Digits from the countdown's sprite row (0x21029 + digit); ':' keeps a digit's room.
bool draw_count(SprDraw* rec, const char* text) {
    float x = 0.0f;
    const float step = float(spr_get_width(0x21029));
    for (const char* c = text; *c; ++c, x += step) {
        // Skips the drawing but not the step in the loop header, which is how a character that is
        // not a digit keeps its room.
        if (*c < '0' || *c > '9') continue;
        SprDraw copy = *rec;
        // Elements 12 and 13 are the translation and 0 and 1 the node's x axis on the screen, so
        // the digits follow the node's scale and rotation.
        copy.matrix[12] += x * copy.matrix[0];
        copy.matrix[13] += x * copy.matrix[1];
        aet_node_draw_sprite(nullptr, &copy, 0x21029u + uint32_t(*c - '0'));
    }
    return true;
}
bool cb_count(SprDraw* rec, uintptr_t hundredths) {
    // The callback can only show the timer of an open work; sortie_exit clears g_open.
    if (!rec || !g_open) return true;
    char s[8], h[8];
    // Both count nodes format the same timer and differ only in their value: 0 draws the seconds,
    // 1 the hundredths.
    sortie_count_text(g_open->sortie_timer, s, h);
    return draw_count(rec, hundredths ? h : s);
}
}  // namespace

bool sortie_cb_type_count(SprDraw* rec, uintptr_t value) {
    if (!rec || !g_open) return true;
    const uint32_t v = uint32_t(value);
    // The node value holds the type in its upper half and the digit row in its lower half: 0x20001
    // is type 2 with the row for non-zero values.
    const int type = std::min<int>(int(v >> 16), 3);
    return spr_draw_with_id(rec, sortie_type_count_sprite(g_open->type_counts[type], v));
}

// ---- task

TaskInfo* sortie_task_create() {
    return screen_task_open(kTag, int(sizeof(SortieWork)), 6, sortie_init, sortie_update, sortie_exit, sortie_draw, "sortie");
}

void sortie_screen_open(int argument) {
    // A second request while the screen is open is dropped together with its argument.
    if (sortie_screen_is_open()) return;
    TaskInfo* t = sortie_task_create();
    if (!t) return;
    // The init runs at once so the argument lands in a ready work.
    task_init_now(t);
    static_cast<SortieWork*>(t->work)->open_argument = argument;
    log_print(14, "sortie: screen open (argument %d)\n", argument);
}

void sortie_screen_close() {
    // Only asks for the end: the next sortie_update commits the current choice and closes the
    // task. Without an open screen nothing happens.
    if (SortieWork* w = sortie_work()) w->done = 1;
}

bool sortie_screen_is_open() {
    TaskInfo* t = live_task();
    // A screen that waits for its init counts as open, one that is closing does not. sortie_work
    // makes no test for closing, so the work can still be reached then.
    return t && (t->flags & (TASK_ACTIVE | TASK_INIT_PENDING)) && !(t->flags & TASK_CLOSING);
}

void sortie_battle_view(bool on) {
    // Scene objects keep drawing however small while the pilot looks over the field.
    oso_set_default_cull(on ? 0.0f : 16.0f);
    // The cull size is set in any case, but the draw distances need a loaded stage.
    if (!scnstg_loaded()) return;
    ViewPreset p;
    get_view_preset(on ? 2 : 0, &p);
    scnstg_set_draw_distances(p.v);
}

void sortie_map_place(MapHud* map) {
    if (!map) return;
    // The window of the briefing map is the sprite's width times the zoom: the zoom that
    // fits the sprite into the layout's map rectangle, centred on it.
    const GameSeqArtRect r = sortie_art_px(SORTIE_ART_MAP_RECT);
    float side = std::max(map->width, map->height);
    // Written as a negated comparison so that a NaN size takes the fallback as well as 0.
    if (!(side > 0.0f)) {
        // No map sprite loaded: the stage row's offsets put the world's origin at the
        // sprite's centre, so the points still land where the sprite would show them.
        side = 2.0f * std::max(map->offset_x, map->offset_z);
        map->scroll_x = map->offset_x;
        map->scroll_z = map->offset_z;
    }
    // The shorter side of the rectangle has to hold the longer side of the map: a 400 x 300
    // rectangle and a map of 600 give 0.5. Without any size the zoom is 1.
    const float zoom = side > 0.0f ? std::min(r.w, r.h) / side : 1.0f;
    map->mode = 2;
    // Current, start and target values are all set alike, for the zoom here and the centre below,
    // so the map has no way left to move from an earlier view.
    map->zoom = map->zoom_from = map->zoom_target = zoom;
    map->centre_x = map->centre_from_x = map->centre_to_x = r.x + r.w * 0.5f;
    map->centre_y = map->centre_from_y = map->centre_to_y = r.y + r.h * 0.5f;
    map->flags |= MAP_OBJECTIVES;
    map->layer = 11.0f;
}

// Leaves out untouched when it returns false, so the caller has to supply its own place off the
// screen.
bool sortie_point_on_map(const SortieWork* w, int point, float out[2]) {
    if (!w || !w->map) return false;
    const ControlPointWork* p = ctpt_point(point);
    if (!p) return false;
    const float world[3] = {p->pos.x, p->pos.y, p->pos.z};
    float at[3];
    map_world_to_screen(world, w->map, at);
    if (!std::isfinite(at[0]) || !std::isfinite(at[1])) return false;
    out[0] = at[0];
    out[1] = at[1];
    return true;
}

ViewportOverride sortie_preview_viewport(float screen_h) {
    // The look's view is 640 x 480 at (-100, 0), made for a screen of that size: on ours the
    // robot stood under the panel left of the window. Its framing puts the robot's feet at
    // the view's middle, 1.8 % of the view's width right of it, and its head 0.21 of the
    // view's height above them; the view is made so that the robot stands three quarters of
    // the window's height, its feet on the window's foot in its middle.
    const GameSeqArtRect r = sortie_art_px(SORTIE_ART_ROBOT_RECT);
    constexpr float kRobot = 0.21f, kRight = 0.018f, kFoot = 12.0f, kAspect = 640.0f / 480.0f;
    // With a window 420 high, h is 315 / 0.21 = 1500 and w is 2000; the robot takes 0.21 of 1500 =
    // 315, three quarters of the window.
    const float h = 0.75f * r.h / kRobot, w = h * kAspect;
    // Moves the view's centre left by the robot's own shift, 36 in the example of w = 2000, so the
    // robot and not the view is centred in the window.
    const float cx = r.x + r.w / 2 - kRight * w, cy = r.y + r.h - kFoot;
    // The viewport's y counts from the bottom of the screen while the layout's counts from the
    // top, hence the subtraction from screen_h.
    return ViewportOverride{1, int32_t(cx - w / 2), int32_t(screen_h - cy - h / 2), int32_t(w), int32_t(h)};
}

void sortie_preview_place() { game_display.subview_viewport = sortie_preview_viewport(screen_height()); }

RobModel* sortie_preview_robot() { return g_preview_robot; }
const uint32_t* sortie_preview_parts() { return g_preview_parts; }

SortieWork* sortie_work() {
    TaskInfo* t = live_task();
    return t && (t->flags & (TASK_ACTIVE | TASK_INIT_PENDING)) ? static_cast<SortieWork*>(t->work) : nullptr;
}
// Either pointer may be null when the caller wants only one of the values. Both read -1 while no
// screen is open.
void sortie_screen_selection(int* point, int* marker) {
    if (point) *point = sortie_screen_point();
    if (marker) *marker = sortie_screen_marker();
}

int sortie_screen_point() {
    const SortieWork* w = sortie_work();
    return w ? w->chosen_point : -1;
}
int sortie_screen_marker() {
    const SortieWork* w = sortie_work();
    return w ? w->chosen_marker : -1;
}

void sortie_init(void* p) {
    SortieWork* w = static_cast<SortieWork*>(p);
    // The work starts as zero bytes, so object, region and text pointers are null and page and
    // page_step are 0. Values whose resting state is -1 have to be set one by one below.
    std::memset(static_cast<void*>(w), 0, sizeof *w);
    SortiePilot& pilot = w->pilot;
    // The clearing above also wiped the pilot's initial values; the assignment brings them back.
    // It is repeated when read_pilot fails.
    pilot = SortiePilot{};
    if (!read_pilot(pilot)) pilot = SortiePilot{};
    pilot.index = std::clamp(pilot.index, 0, 23);
    pilot.type_mask &= 15u;
    score_mark_sortied();
    w->rule_kind = rule_kind();
    w->rule_flags = rule_flags();
    const int team = hud_team();
    // Co-operative play takes column 2 whatever the team, and so does a pilot without a team of 0
    // or 1.
    w->team = coop_play() ? 2 : (team == 0 || team == 1 ? team : 2);

    // 1. The type: the current one when usable, else the next usable one.
    w->type = sortie_open_type(pilot.type, pilot.type_mask);
    w->tracked = -1;

    // 2. Points and markers.
    w->point_count = point_count();
    w->last_point = pilot.last_point;
    // point_is_own tests against w->point_count, so the count must be set first. A point that
    // changed hands since the last sortie is not taken over.
    w->chosen_point = point_is_own(w, pilot.last_point) ? pilot.last_point : -1;
    w->enemy_point = -1;
    w->markers_allowed = stgobj_has_sortie_markers();
    for (SortieMarkerRegion& m : w->marker_regions) m = SortieMarkerRegion{};
    w->enemy_marker = -1;
    w->chosen_marker = -1;
    if (w->markers_allowed) {
        SortieMarker list[SORTIE_MAX_MARKERS];
        const int n = std::clamp(read_markers(list, SORTIE_MAX_MARKERS), 0, SORTIE_MAX_MARKERS);
        for (int i = 0; i < n; ++i) {
            w->marker_regions[i].key = list[i].key;
            w->marker_regions[i].team = list[i].team;
        }
        w->chosen_marker = pilot.last_marker;
        if (w->chosen_marker != -1) {
            // Needs the region list that was filled just above. An own marker clears the point,
            // since at most one of the two choices is set at a time; a foreign or vanished marker
            // is dropped and the point stays.
            if (marker_is_own(w, w->chosen_marker))
                w->chosen_point = -1;
            else
                w->chosen_marker = -1;
        }
    }

    // 3.
    w->no_requested_weapon = !pilot.present || pilot.requested_arms == SORTIE_NO_ARMS;
    // Only the kinds of kind56 count down. In the others the timer stays 0, which is why the
    // timeout tests ask for the kind as well.
    w->sortie_timer = kind56(w) ? float(SORTIE_LIMIT_FRAMES) : 0.0f;

    // 4. Map window and regions.
    w->map = create_map();
    // Accepts a null map, so the screen still opens when the map could not be created.
    sortie_map_place(w->map);
    // The camera's drag circle first, kept behind every later region (a region made later
    // is hit first): on our layout it lies over the sortie button and part of the map.
    touch_region_create_circle(&w->drag_region, 265.0f, 285.0f, 100.0f);
    if (w->drag_region) w->drag_region->attr |= TOUCH_ATTR_NO_FRONT;
    for (int i = 0; i < 4; ++i) touch_region_create(&w->type_regions[i], SORTIE_LAYOUT, kTypeRegion[i]);
    // Circles about their origin, which follows the point on the map every frame (off the
    // screen until then).
    for (int i = 0; i < w->point_count; ++i) {
        // Points of the core type get a circle of 33, the others 30. sortie_page_point uses the
        // same sizes for points that arrive later.
        const float r = point_wide(i) ? 33.0f : 30.0f;
        touch_region_create_circle(&w->point_regions[i], 0.0f, 0.0f, r);
        touch_region_set_origin(&w->point_regions[i], -1000.0f, -1000.0f);
        w->point_usable[i] = point_usable(i);
    }
    if (w->markers_allowed)
        for (SortieMarkerRegion& m : w->marker_regions) {
            touch_region_create_circle(&m.region, 0.0f, 0.0f, 20.0f);
            touch_region_set_origin(&m.region, -1000.0f, -1000.0f);
        }

    // 5.
    const char* const buttons[3] = {"t_next", "t_back", "t_navi"};
    // The order is fixed by use: 0 is next or sortie, 1 back and 2 the navigator.
    for (int i = 0; i < 3; ++i) touch_region_create(&w->button_regions[i], SORTIE_LAYOUT, buttons[i]);
    aet_obj_create_array(w->slots, SORTIE_SLOTS);

    // 6. The preview robot and its camera.
    build_preview(w);
    sortie_viewport_set(&w->saved_view);
    sortie_preview_camera(&w->view, 614.0f / 360.0f);
    sortie_preview_place();
    menu_preview_mode(true, kPreviewColour);
    g_open = w;
    // No page has been shown yet: the negative value makes the first update run the step that
    // plays the navigator's line.
    w->shown_page = -1;
}

void sortie_update(void* p) {
    SortieWork* w = static_cast<SortieWork*>(p);
    g_open = w;
    // 1. Timers.
    if (w->hint_timer > 0) --w->hint_timer;
    // Held at 0 so that the countdown shows no negative time. The frame step is taken off rather
    // than 1, so the time does not depend on the frame rate.
    if (w->sortie_timer > 0) w->sortie_timer = std::max(0.0f, w->sortie_timer - float(frame_step_scale));
    if (w->talk_time > 0) w->talk_time -= float(frame_step_scale);
    const int type_before = w->type;

    // 2. Pages.
    const int page_before = w->page;
    switch (w->page) {
    case 0:
        // Argument 1 skips the type page and goes straight to the points, with the type that
        // sortie_init chose.
        if (w->open_argument == 1) {
            scr_touch_menu_input(true);
            set_page(w, 2);
        } else {
            set_page(w, 1);
        }
        break;
    case 1:
        if (sortie_page_type(w) > 0) set_page(w, 2);
        break;
    case 2: {
        const int r = sortie_page_point(w);
        if (r > 0)
            set_page(w, 3);
        else if (r < 0)
            set_page(w, 1);
        if (w->page == 2) sortie_battle_view(true);
        break;
    }
    // Page 3 is reached in the update in which the point page finishes, so the commit comes one
    // update later.
    default:
        w->done = 1;
        break;
    }

    // 3. The map window shows the choice.
    if (w->map) {
        // Copied before map_update so that the window shows this frame's choice and not the last
        // one.
        w->map->selections[0] = w->chosen_point;
        w->map->selections[1] = w->enemy_point;
        w->map->selections[2] = w->chosen_marker;
        w->map->selections[3] = w->enemy_marker;
        map_update(w->map);
    }

    // 4. Common frame, then every playing slot.
    sortie_frame_update(w);
    for (AetSlot& s : w->slots)
        if (s.obj && (s.flags & AET_SLOT_DRAW)) aet_obj_update(s.obj);

    // 5. A new page: the navigator's line.
    if (w->page != page_before || w->shown_page < 0) {
        w->voice_offset = w->slots[kSlotTalk].obj ? w->slots[kSlotTalk].obj->start : 0.0f;
        navigator_voice(w);
        w->shown_page = w->page;
    }

    // 6. A new type: the preview follows.
    if (w->type != type_before) {
        // Comparing with the type from the start of the update catches a change by switch or touch
        // alike and rebuilds the preview once, even if both came in one frame.
        build_preview(w);
        scr_se(kCueChange);
    }

    // 7. Done: commit and close.
    if (w->done) {
        commit(w);
        close_self();
    }
}

// Returns 1 when the page has played out and 0 until then. Step 0 sets the page up, step 1 takes
// input, and the last step waits for the buttons and clears the slots.
int sortie_page_type(SortieWork* w) {
    const uint32_t usable = usable_of(w);
    switch (w->page_step) {
    case 0: {
        for (int& c : w->type_counts) c = 0;
        if (w->rule_kind != kBattleKindSolo) mate_types(w->pilot.team, w->pilot.index, w->type_counts);
        // Starts every overlay, locks included; the loops below then hide those that do not apply.
        for (int i = 0; i < kTypePageCount; ++i) play_slot(w->slots[type_slot(i)], kTypePage[i], i < 2 ? kPrioPage : kPrioTop);
        // Locks: the pilot's mask (not the rule's) and the rule's own.
        const uint32_t rule_types = (w->rule_flags >> 23) & 15u, rule_slots = (w->rule_flags >> 27) & 15u;
        for (int t = 0; t < 4; ++t) {
            // The pilot's lock gives way to the rule's: when the rule locks a type as well, only
            // the second overlay stays.
            const bool own_lock = !(w->pilot.type_mask & (1u << t)) && !(rule_types & (1u << t));
            if (t > 0 && !own_lock) hide_slot(w->slots[type_slot(kRowLock + t)]);
            if (!(rule_types & (1u << t))) hide_slot(w->slots[type_slot(kRowLock2 + t)]);
        }
        for (int s = 0; s < 4; ++s) {
            if (s >= 2 && (w->pilot.arms_slot_mask & (1u << s))) hide_slot(w->slots[type_slot(kRowWepLock + s)]);
            if (!(rule_slots & (1u << s))) hide_slot(w->slots[type_slot(kRowWepLock2 + s)]);
        }
        for (int t = 0; t < 4; ++t) {
            AetSlot& b = w->slots[kSlotButtons + t];
            // Under the lock overlays, which share the top priority.
            aet_obj_setup_segment_loop(SORTIE_LAYOUT, 0, &b.obj, kTypeButton[t], "n_loop_st", "n_loop_end",
                                       "n_loop_st", "n_loop_end", kPrioPage);
            b.flags |= AET_SLOT_DRAW;
            char node[32];
            std::snprintf(node, sizeof node, "hei_%s_act_DM", kTypeKey[t]);
            // Both nodes of a button carry the type in the upper half of the value; the low bit
            // picks the digit row for the "act" node.
            aet_node_set_callback(node, &b.obj, sortie_cb_type_count, uintptr_t(uint32_t(t) << 16 | 1u));
            std::snprintf(node, sizeof node, "hei_%s_DM", kTypeKey[t]);
            aet_node_set_callback(node, &b.obj, sortie_cb_type_count, uintptr_t(uint32_t(t) << 16));
        }
        char frame[32];
        std::snprintf(frame, sizeof frame, "custom_waku%s%s", w->no_requested_weapon ? "" : "2",
                      kind56(w) ? "_scr" : "");
        play_slot(w->slots[kSlotWeaponFrame], frame, kPrioPage);
        if (!w->no_requested_weapon) {
            AetSlot& ba = w->slots[kSlotRequested];
            play_slot(ba, "dm_ba", kPrioTop);
            const int arms = w->pilot.requested_arms;
            // Tests the range here because the callbacks clamp: an index out of range would
            // otherwise show the arms of index 1010.
            if (ba.obj && arms >= 0 && arms <= 1010) {
                aet_node_set_callback("buki_icon05_DM", &ba.obj, sortie_cb_weapon_icon, uintptr_t(arms));
                aet_node_set_callback("star05_DM", &ba.obj, sortie_cb_weapon_stars, uintptr_t(arms));
                aet_node_set_callback("buki_name05_DM", &ba.obj, aet_node_text_callback, uintptr_t(get_arms_name(arms)));
            }
        }
        // The chip plate: one node per equipped chip, the rest left empty.
        w->chip_count = sortie_equipped_chips(w->pilot.chips, w->chips, nullptr);
        AetSlot& chips = w->slots[kSlotChips];
        play_slot(chips, "chip_plate", kPrioPage);
        if (chips.obj)
            for (int k = 0; k < 16; ++k) {
                if (k < w->chip_count)
                    aet_node_set_callback(sortie_chip_node(k), &chips.obj, sortie_cb_chip_name, uintptr_t(w->chips[k]));
                else
                    aet_node_set_visible_by_name(sortie_chip_node(k), &chips.obj, false);
            }
        // No type matches -1, so the step below binds the plates and button loops once even if the
        // type is unchanged, also after coming back from the point page.
        w->tracked = -1;
        w->page_step = 1;
        [[fallthrough]];
    }
    case 1: {
        // The switches are read first and the touches after them, so a touched type wins when both
        // come in one frame.
        if (switch_edge(0)) w->type = sortie_step_type(w->type, -1, usable);
        if (switch_edge(1)) w->type = sortie_step_type(w->type, +1, usable);
        for (int t = 0; t < 4; ++t) {
            if (!pressed(w->type_regions[t])) continue;
            if (usable & (1u << t)) w->type = t;
            break;  // a locked type stops the scan
        }
        const bool timed_out = kind56(w) && w->sortie_timer <= 0.0f;
        if (switch_edge(2) || pressed(w->button_regions[0]) || timed_out) {
            w->exit_kind = SORTIE_EXIT_TYPE;
            w->page_step = 2;
            scr_se(kCueDecide);
            for (AetSlot& s : w->slots) play_out(s);
        }
        if (w->type != w->tracked) {
            for (int t = 0; t < 4; ++t) {
                AetSlot& b = w->slots[kSlotButtons + t];
                if (!b.obj) continue;
                // The chosen button leaves its idle loop and goes on to the "loop_st" loop, while
                // the others are put back into the idle one. Doing this only on a change keeps the
                // loops from restarting each frame.
                if (t == w->type)
                    aet_obj_set_segment_loop(&b.obj, "n_loop_end", nullptr, "loop_st", "loop_end");
                else
                    aet_obj_set_segment_loop(&b.obj, "n_loop_st", "n_loop_end", "n_loop_st", "n_loop_end");
            }
            show_type(w);
            w->tracked = w->type;
        }
        return 0;
    }
    default: {
        bool out = true;
        for (int t = 0; t < 4; ++t) out = out && played_out(w->slots[kSlotButtons + t]);
        if (!out) return 0;
        // Clears the page's own slots but leaves the base at slot 2 and everything from the map
        // slot on to the frame.
        for (int i = 1; i < kSlotMap; ++i)
            if (i != kSlotBase) hide_slot(w->slots[i]);
        return 1;
    }
    }
}

int sortie_page_point(SortieWork* w) {
    // The screen opens with the pilot's entry, which may come before the control points:
    // points that came since have their regions made now.
    const int points = point_count();
    for (int i = w->point_count; i < points; ++i) {
        const float r = point_wide(i) ? 33.0f : 30.0f;
        touch_region_create_circle(&w->point_regions[i], 0.0f, 0.0f, r);
        touch_region_set_origin(&w->point_regions[i], -1000.0f, -1000.0f);
        w->point_usable[i] = point_usable(i);
    }
    // The count never goes down, so a region made once keeps being moved and its index stays
    // valid.
    w->point_count = std::max(w->point_count, points);
    // Regions follow the map.
    for (int i = 0; i < w->point_count; ++i) {
        float at[2] = {-1000.0f, -1000.0f};
        if (!sortie_point_on_map(w, i, at)) at[0] = at[1] = -1000.0f;
        if (w->point_regions[i]) touch_region_set_origin(&w->point_regions[i], at[0], at[1]);
    }
    if (w->markers_allowed) {
        SortieMarker list[SORTIE_MAX_MARKERS];
        const int n = std::clamp(read_markers(list, SORTIE_MAX_MARKERS), 0, SORTIE_MAX_MARKERS);
        int k = 0;
        for (int i = 0; i < n && k < SORTIE_MAX_MARKERS; ++i) {
            // Only markers of kind 1 get a region here, so k runs behind i and the region index is
            // not the list index.
            if (list[i].kind != 1) continue;
            SortieMarkerRegion& m = w->marker_regions[k++];
            m.key = list[i].key;
            m.team = list[i].team;
            m.colour = list[i].team == w->pilot.team ? 128 : 32;
            m.shown = list[i].listed;
            if (m.region)
                touch_region_set_origin(&m.region, m.shown ? list[i].map[0] : -1000.0f,
                                        m.shown ? list[i].map[1] : -1000.0f);
        }
        // Entries without a marker keep their region for later use; the key of -1 and the place
        // off the screen take them out of the touch tests.
        for (; k < SORTIE_MAX_MARKERS; ++k) {
            w->marker_regions[k].key = -1;
            w->marker_regions[k].shown = false;
            if (w->marker_regions[k].region) touch_region_set_origin(&w->marker_regions[k].region, -1000.0f, -1000.0f);
        }
    }

    if (w->page_step == 0) {
        // The page's background lies with the frame, under the map window (layer 11).
        for (int i = 0; i < 5; ++i)
            play_slot(w->slots[i == 0 ? 1 : kSlotPointFirst + i - 1], kPointPage[i], i == 0 ? kPrioFrame : kPrioPage);
        play_slot(w->slots[kSlotMap], "map_no_image", kPrioPage);
        AetSlot& info = w->slots[kSlotPointFirst + 1];
        if (info.obj) {
            const bool core_own = core_owner() == w->pilot.team;
            aet_node_set_callback("mokuteki_DM", &info.obj, aet_node_text_callback,
                                  uintptr_t(sortie_objective_text(w->rule_kind, w->team == 2, core_own)));
            const int icon = (w->team == 2 || w->rule_kind == kBattleKindCoop || w->rule_kind == kBattleKindSolo) ? 2 : w->team;
            aet_node_set_callback("team_icon_DM", &info.obj, [](SprDraw* s, uintptr_t id) {
                return spr_draw_with_id(s, uint32_t(id));
            }, uintptr_t(kTeamIcon[icon]));
            const int stage = scn_current_stage();
            std::snprintf(w->stage_text, sizeof w->stage_text, "%s %s", scn_row(stage).name.c_str(), scn_stage_subtitle(stage));
            aet_node_set_callback("stage_name_DM", &info.obj, aet_node_text_callback, uintptr_t(w->stage_text));
            // Forces the panel's name to be bound again, since the info object has just been set
            // up anew.
            w->point_name = nullptr;
        }
        preview_show(false);
        menu_preview_mode(false, 0.0f);
        w->back_pressed = 0;
        w->page_step = 1;
    }
    // Stands before the touch handling, so nothing can be chosen while the page plays out. The
    // title in slot 3 serves as the measure for the whole page.
    if (w->page_step == 2) {
        if (!played_out(w->slots[kSlotPointFirst])) return 0;
        for (int i = 1; i <= kSlotMap; ++i)
            if (i != kSlotBase) hide_slot(w->slots[i]);
        if (w->exit_kind == SORTIE_EXIT_BACK) {
            // Undoes what step 0 did to the preview, since the type page shows the robot again. A
            // decided point goes on without this.
            preview_show(true);
            menu_preview_mode(true, kPreviewColour);
            return -1;
        }
        return 1;
    }

    // Touches: an own usable point or an own marker becomes the choice.
    const int point_before = w->chosen_point, marker_before = w->chosen_marker;
    w->enemy_marker = -1;
    for (int i = 0; i < w->point_count; ++i) {
        if (!pressed(w->point_regions[i]) || point_open(i)) continue;
        // A foreign point is only noted for the map, and the scan goes on in case an own point
        // lies under the same touch. An own usable point ends it.
        if (!point_is_own(w, i)) {
            w->enemy_point = i;
            continue;
        }
        if (w->point_usable[i]) {
            w->chosen_point = i;
            w->chosen_marker = -1;
            break;
        }
    }
    for (const SortieMarkerRegion& m : w->marker_regions) {
        if (m.key == -1 || !m.shown || !pressed(m.region)) continue;
        if (m.team == w->pilot.team) {
            w->chosen_marker = m.key;
            w->chosen_point = -1;
        } else {
            w->enemy_marker = m.key;
        }
    }
    // Ownership is asked again each frame, so a choice is dropped when the point is captured or
    // the marker disappears while the screen is open.
    if (!point_is_own(w, w->chosen_point)) w->chosen_point = -1;
    if (w->chosen_marker != -1 && !marker_is_own(w, w->chosen_marker)) w->chosen_marker = -1;
    // Sounds only for a new choice; one that was lost changes to -1 and stays silent.
    if ((w->chosen_point != point_before && w->chosen_point >= 0) ||
        (w->chosen_marker != marker_before && w->chosen_marker != -1))
        scr_se(kCueChange);
    // The panel names the choice: the point's name, or the marker's word.
    const char* name = w->chosen_marker != -1 ? "zodizozedR" : w->chosen_point >= 0 ? ctpt_get_point_name(w->chosen_point) : "";
    if (!name) name = "";
    AetSlot& info = w->slots[kSlotPointFirst + 1];
    // Compares addresses, not characters. The same text at another address costs no more than one
    // extra binding.
    if (info.obj && name != w->point_name) {
        aet_node_set_callback("plant_name_DM", &info.obj, aet_node_text_callback, uintptr_t(name));
        w->point_name = name;
    }

    // The camera follows the drag.
    if (w->drag_region) {
        const uint32_t st = w->drag_region->state;
        float m[3] = {0, 0, 0};
        // The motion is read only while the region is held; otherwise m stays 0 and the camera is
        // told that nothing is dragged.
        const bool moving = (st & TOUCH_HELD) && touch_region_get_motion(&w->drag_region, m);
        camera_drag((st & TOUCH_RELEASED) != 0, moving, m[0]);
    }

    bool decide = false;
    const bool chosen = w->chosen_point >= 0 || w->chosen_marker != -1;
    if (pressed(w->button_regions[0])) {
        if (chosen)
            decide = true;
        else
            w->hint_timer = SORTIE_HINT_FRAMES;
    }
    // At the end of the time the page closes even without a choice; commit then picks a random own
    // point.
    if (kind56(w) && w->sortie_timer <= 0.0f) decide = true;
    // Going back loses to a decision in the same frame, so the timeout cannot be put off by
    // holding the back button.
    if (!decide && pressed(w->button_regions[1])) {
        w->exit_kind = SORTIE_EXIT_BACK;
        w->page_step = 2;
        w->back_pressed = 1;
        scr_se(kCueBack);
        // Ends at the map slot, so the navigator and the buttons of the frame go on playing across
        // the change of page.
        for (int i = 1; i <= kSlotMap; ++i) play_out(w->slots[i]);
        return 0;
    }
    if (decide) {
        w->exit_kind = SORTIE_EXIT_POINT;
        w->page_step = 2;
        scr_se(kCueDecide);
        for (int i = 1; i <= kSlotMap; ++i) play_out(w->slots[i]);
    }
    return 0;
}

void sortie_frame_update(SortieWork* w) {
    static const char* const navi[3] = {"navi_A", "navi_B", "navi_C"};
    static const char* const talk[3] = {"navi_A_talk", "navi_B_talk", "navi_C_talk"};
    static const char* const touch[3] = {"navi_A_touch", "navi_B_touch", "navi_C_touch"};
    static const char* const talk_node[3] = {"opeA_talk_DM", "opeB_talk_DM", "opeC_talk_DM"};
    const int n = navigator_c(w) ? 2 : std::clamp(w->team, 0, 1);
    // The cover's draw flag tells whether the frame has been started: play_slot sets it, and the
    // pages leave slot 0 alone, so this block runs once.
    if (!(w->slots[kSlotCover].flags & AET_SLOT_DRAW)) {
        play_slot(w->slots[kSlotCover], "bg_cover", kPrioFrame);
        play_slot(w->slots[kSlotBase], "bg_base", kPrioFrame);
        play_slot(w->slots[kSlotNavi], navi[n], kPrioTop);
        play_slot(w->slots[kSlotTalk], talk[n], kPrioTop);
        if (kind56(w)) {
            play_slot(w->slots[kSlotCount], "sortie_count", kPrioTop);
            if (w->slots[kSlotCount].obj) {
                aet_node_set_callback("count_DM", &w->slots[kSlotCount].obj, cb_count, 0);
                aet_node_set_callback("count_dp_DM", &w->slots[kSlotCount].obj, cb_count, 1);
            }
        }
    }
    AetSlot& cover = w->slots[kSlotCover];
    if (cover.obj) {
        if (w->page == 2)
            aet_obj_pause(&cover.obj);
        else
            aet_obj_resume(&cover.obj);
    }
    const char* guide = sortie_guide_text(w->page);
    // A pointer comparison is enough because the guide texts are literals. The work starts with a
    // null guide, so the first call always binds when the object exists.
    if (w->slots[kSlotNavi].obj && guide != w->guide) {
        aet_node_set_callback(talk_node[n], &w->slots[kSlotNavi].obj, aet_node_text_callback, uintptr_t(guide));
        w->guide = guide;
    }
    AetSlot& t = w->slots[kSlotTalk];
    // The talking animation lasts as long as the voice. It is paused and hidden afterwards instead
    // of being destroyed, so the next line can resume it.
    if (w->talk_time > 0) {
        if (t.obj) aet_obj_resume(&t.obj);
        t.flags |= AET_SLOT_DRAW;
    } else {
        if (t.obj) aet_obj_pause(&t.obj);
        t.flags &= ~AET_SLOT_DRAW;
    }
    AetSlot& tt = w->slots[kSlotTouch];
    // Plays once for a press; further presses are ignored until the animation has finished and the
    // slot is hidden.
    if (pressed(w->button_regions[2]) && !(tt.flags & AET_SLOT_DRAW)) {
        aet_obj_setup_segment(SORTIE_LAYOUT, 0, &tt.obj, touch[n], nullptr, nullptr, kPrioTop);
        tt.flags |= AET_SLOT_DRAW;
    } else if ((tt.flags & AET_SLOT_DRAW) && aet_obj_is_finished(&tt.obj)) {
        hide_slot(tt);
    }
    // The next button: "btn_next" on the type page, the sortie button on the point page.
    const char* next = w->page == 2 || w->open_argument == 1 ? (w->back_pressed ? "btn_syutugeki_back" : "btn_syutugeki")
                                                            : "btn_next";
    AetSlot& nb = w->slots[kSlotNext];
    // Starts the button again only when its component changes or it is hidden; otherwise the
    // animation would begin anew every frame.
    if ((w->page == 1 || w->page == 2) && (w->next_comp != next || !(nb.flags & AET_SLOT_DRAW))) {
        play_slot(nb, next, kPrioTop);
        w->next_comp = next;
    }
    // The range test guards the array access, since the chosen point can be -1.
    const bool usable_point = w->chosen_point >= 0 && w->chosen_point < w->point_count && w->point_usable[w->chosen_point];
    if (w->page == 2 && w->page_step == 1) {
        // The active and the black form of the sortie button exclude each other, so showing one
        // hides the other. The flag tests keep an animation that already plays from restarting.
        if (usable_point || w->chosen_marker != -1) {
            if (!(w->slots[kSlotToAct].flags & AET_SLOT_DRAW)) play_slot(w->slots[kSlotToAct], "btn_syutugeki_toact", kPrioTop);
            hide_slot(w->slots[kSlotBlack]);
        } else {
            hide_slot(w->slots[kSlotToAct]);
            if (!(w->slots[kSlotBlack].flags & AET_SLOT_DRAW)) play_slot(w->slots[kSlotBlack], "btn_syutugeki_black", kPrioTop);
        }
        if (!(w->slots[kSlotBack].flags & AET_SLOT_DRAW)) play_slot(w->slots[kSlotBack], "btn_back", kPrioTop);
    } else if (w->page != 2) {
        hide_slot(w->slots[kSlotToAct]);
        hide_slot(w->slots[kSlotBlack]);
        hide_slot(w->slots[kSlotBack]);
    }
}

void sortie_exit(void* p) {
    SortieWork* w = static_cast<SortieWork*>(p);
    // The view distances, preview mode and viewport belong to the battle, so they are put back
    // here, whichever page the screen was closed on.
    sortie_battle_view(false);
    menu_preview_mode(false, 0.0f);
    sortie_viewport_restore(w->saved_view);
    // The robot is a global and not part of the work, so the task's end would not free it.
    preview_destroy();
    destroy_map(w->map);
    w->map = nullptr;
    // Regions are tested one by one, since markers may have none and the points only as many as
    // the battle has.
    for (TouchRegion*& r : w->type_regions)
        if (r) touch_region_destroy(&r);
    for (TouchRegion*& r : w->point_regions)
        if (r) touch_region_destroy(&r);
    for (SortieMarkerRegion& m : w->marker_regions)
        if (m.region) touch_region_destroy(&m.region);
    for (TouchRegion*& r : w->button_regions)
        if (r) touch_region_destroy(&r);
    if (w->drag_region) touch_region_destroy(&w->drag_region);
    aet_obj_free_array(w->slots, SORTIE_SLOTS);
    adx_stop_voices();
    // Cleared only if it still points at this work, so a newer screen is not cut off from its
    // callbacks.
    if (g_open == w) g_open = nullptr;
}

void sortie_draw(void* p) {
    SortieWork* w = static_cast<SortieWork*>(p);
    // Only the drawing stops during a cutscene; sortie_update goes on, timer included.
    if (game_cutscene_playing()) return;
    if (w->hint_timer > 0) {
        txt_select_layer(1);
        txt_locate(640.0f, 400.0f);
        txt_set_flags(TXT_CENTRE);
        txt_print("SELECT CONTROL POINT");
    }
    // Draws slots 0 to 40, the page itself. The back button in slot 47 follows on its own, ahead
    // of the map, and is therefore left out of the ranges below.
    aet_obj_draw_array(w->slots, kSlotMap);
    aet_obj_draw_array(&w->slots[kSlotBack], 1);
    // Only while the point page takes input: before that its map slot is not started, and during
    // the play-out the window would stand over a page that is leaving.
    if (w->map && (w->slots[kSlotMap].flags & AET_SLOT_DRAW) && w->page_step == 1) map_draw(w->map);
    // Slots 41 to 46 here and 48 and 49 in the next call, so every slot from the map on is drawn
    // once.
    aet_obj_draw_array(&w->slots[kSlotMap], kSlotBack - kSlotMap);
    aet_obj_draw_array(&w->slots[kSlotBlack], 2);
}
