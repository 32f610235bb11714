// The stage-object set: templates, build, the shared per-frame work, the generic and break
// steps, the sound step and the release.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "base/log.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "model/scnobj.h"
#include "stage/scnobj_stage.h"
#include "effect/efc_damage.h"
#include "field/marker.h"
#include "field/item.h"
#include "objective/ctpt_query.h"
#include "objective/plant.h"
#include "sound/sound.h"
#include "model/colworld.h"
#include "stage/stage_imports.h"
#include "stgobj/stgobj_internal.h"
#include "ui2d/layout_file.h"

namespace {


// Templates point at these tables and packet_of passes the pointer on, so they must live as long
// as the program. The shape count in a template must not exceed the length of its table.
const StgHitShape kPropShapes[2] = {{{1, 0, 3.5f, 0, 3}}, {{1, 0, 6, 0, 3}}};
const StgHitShape kTurretShape[1] = {{{1, 0, 2, 0, 1.5f}}};
const StgHitShape kWallQuad[1] = {{{1, -5, 0, -3.5f, 5, 0, -3.5f, 5, 14.2f, -3.5f, -5, 14.2f, -3.5f}}};
const StgHitShape kFloorQuad[1] = {{{1, -23.5f, 0.5f, -23.5f, 23.5f, 0.5f, -23.5f, 23.5f, -3, 23.5f, -23.5f, -3, 23.5f}}};
const StgHitShape kNoShape[1] = {{{1, 0, 0, 0, 0}}};

// A template gives its model either as an id or as a name; the name is looked at only when the id
// is 0. A sound cue of -1 plays nothing.
const StgTemplate kKind0[] = {{0, 0x300500, nullptr, 0, 2, kPropShapes, -1, -1}};
const StgTemplate kKind1[] = {{0, 0x600a00, nullptr, 0, 1, kTurretShape, -1, -1},
                              {0, 0x602400, nullptr, 0, 1, kTurretShape, -1, -1},
                              {0, 0x602500, nullptr, 0, 1, kTurretShape, -1, -1}};
const StgTemplate kKind2[] = {{0, 0x301400, nullptr, 1, 1, kWallQuad, 0x1026e, 0x1026d},
                              {0, 0x601e00, nullptr, 0, 1, kNoShape, -1, -1}};
const StgTemplate kKind3[] = {{100000, 0, "BREAKFLOOR_A1", 1, 1, kFloorQuad, 0x10270, 0x1026f},
                              {0, 0, "BREAKFLOOR_B1", 1, 1, kFloorQuad, 0x10272, 0x10271},
                              {0, 0, "BREAKFLOOR_C1", 1, 1, kFloorQuad, 0x10272, 0x10271},
                              {0, 0, "BREAKFLOOR_D1", 1, 1, kFloorQuad, 0x10272, 0x10271},
                              {0, 0, "BREAKFLOOR_E1", 1, 1, kFloorQuad, 0x102c3, 0x102c2}};
const StgTemplate kKind4[] = {{0, 0, "DOOR_A", 0, 1, kNoShape, -1, -1},
                              {0, 0, "DOOR_B", 0, 1, kNoShape, -1, -1},
                              {0, 0, "SHATTER_A", 0, 1, kNoShape, -1, -1},
                              {0, 0x602100, nullptr, 0, 1, kNoShape, -1, -1},
                              {0, 0, "DOOR_C", 0, 1, kNoShape, -1, -1}};
const StgTemplate kKind5[] = {{0, 0, "ELEV_A", 0, 1, kNoShape, -1, -1}, {0, 0, "ELEV_B", 0, 1, kNoShape, -1, -1},
                              {0, 0, "ELEV_C", 0, 1, kNoShape, -1, -1}, {0, 0, "ELEV_D", 0, 1, kNoShape, -1, -1},
                              {0, 0, "ELEV_E", 0, 1, kNoShape, -1, -1}, {0, 0, "ELEV_F", 0, 1, kNoShape, -1, -1},
                              {0, 0, "ELEV_G", 0, 1, kNoShape, -1, -1}, {0, 0, "ELEV_H", 0, 1, kNoShape, -1, -1},
                              {0, 0, "ELEV_I", 0, 1, kNoShape, -1, -1}, {0, 0, "ELEV_J", 0, 1, kNoShape, -1, -1}};
const StgTemplate kSpare[] = {{0, 0, nullptr, 0, 1, kNoShape, -1, -1}};
const StgTemplate kEmptyTemplate{0, 0, nullptr, 0, 1, kNoShape, -1, -1};

struct KindTable {
    const StgTemplate* t;
    int n;
};
// The row is the kind, and n must equal the length of the table beside it, because stgobj_template
// checks the index against it. The last two rows share one spare template.
const KindTable kKinds[STGOBJ_KINDS] = {{kKind0, 1}, {kKind1, 3}, {kKind2, 2}, {kKind3, 5},
                                        {kKind4, 5}, {kKind5, 10}, {kSpare, 1}, {kSpare, 1}};
// Names are compared after the model's name is raised to capitals, so an entry in small letters
// would not match.
const StgNameEntry kFloorNames[] = {{"OSOLNCH01_ELEV_A", 1}, {"OSOLNCH01_ELEV_B", 2}, {"OSOEOSS01_ELEV_A", 3},
                                    {"OSOEOSS01_ELEV_B", 3}, {"OSOEOSS02_ELEV_A", 3}, {"OSOEOSS02_ELEV_B", 3}};
// Stands in for "not listed", so name_entry is set for each built object and the update can read
// its mode without a null check.
const StgNameEntry kNoName{};

// Copies the bytes because a record is a plain byte pointer with no promise of alignment.
int32_t rd_i32(const uint8_t* p, uint32_t at) {
    int32_t v;
    std::memcpy(&v, p + at, 4);
    return v;
}
float rd_f32(const uint8_t* p, uint32_t at) {
    float v;
    std::memcpy(&v, p + at, 4);
    return v;
}

std::string lower(std::string s) {
    // The cast matters: tolower is undefined for a negative char other than EOF.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A name is tried with the stage's own code first and then with the common prefix, so a stage can
// replace a shared model. DOOR_A is looked for as "oso" + code + "_door_a", then as
// "osocmn_door_a". 0 means that neither exists.
uint32_t resolve_model(const StgTemplate& t, int stage) {
    if (t.model_id) return t.model_id;
    if (!t.model_name) return 0;
    const char* code = oso_stage_file_code(stage);
    uint32_t id = code ? oso_object_id_by_name(lower(std::string("oso") + code + "_" + t.model_name).c_str()) : 0;
    if (!id) id = oso_object_id_by_name(lower(std::string("osocmn_") + t.model_name).c_str());
    return id;
}

// World pose of an object that rides on its parent: parent x translate x rotate (z, x, y).
void follow_parent(StgObject& o) {
    if (o.parent_owner < 0) return;
    Mat4 m;
    // No matrix means the parent is missing or is not a moving floor; the object then keeps the
    // pose it has.
    if (!stgobj_get_object_matrix(o.parent_owner, &m)) return;
    // For a linked object the record's position and angles are relative to the parent. They are
    // read afresh on every call, so no error builds up over the frames.
    const Vec3 lp{rd_f32(o.layout, 4), rd_f32(o.layout, 8), rd_f32(o.layout, 12)};
    const Vec3 lr{rd_f32(o.layout, 16), rd_f32(o.layout, 20), rd_f32(o.layout, 24)};
    mat_translate(m, lp.x, lp.y, lp.z);
    mat_rot_z(m, lr.z);
    mat_rot_x(m, lr.x);
    mat_rot_y(m, lr.y);
    o.pos = {m.m[3], m.m[7], m.m[11]};
    // With the order z, x, y this element is the sine of the x angle, and the other two angles
    // follow from the elements beside it.
    const float sx = m.m[9];
    if (std::fabs(sx) >= 0.99999f) {
        // With x at a right angle, y and z turn about the same axis and can't be told apart, so z
        // is set to 0 and y takes the whole turn.
        o.rot.x = sx > 0 ? float(M_PI / 2) : float(-M_PI / 2);
        o.rot.z = 0;
        o.rot.y = std::atan2(m.m[2], m.m[0]);
    } else {
        o.rot.x = std::asin(sx);
        o.rot.y = std::atan2(-m.m[8], m.m[10]);
        o.rot.z = std::atan2(-m.m[1], m.m[5]);
    }
    // The object is hidden along with its parent. This function only sets the flag and does not
    // clear it when the parent shows again.
    if (stgobj_get_object_state(o.parent_owner) > 0) o.flags |= STGO_HIDDEN;
}

// p may be used only when this returns true; callers keep the result as "has" and test it before
// each read.
bool plant(const StgObject& o, StgPlant* p) {
    return o.owner_key != -1 && plant_stage_view(o.owner_key, p);
}

void release_items(const StgObject& o) {
    stgobj_release_items(o);
    stage_imports().refresh_markers();
}

// Does nothing for an empty handle and leaves the handle null, so it can be called twice for the
// same sound.
void stop_sound(SoundRequest** h) {
    if (!*h) return;
    snd_handle_stop(h);
    snd_handle_release(h);
    *h = nullptr;
}

void play_at(int32_t cue, const Vec3& p) {
    if (cue != -1 && !stgobj_muted()) snd_se_play_at(cue, &p, 80.0f, 1.0f, 0.0f, false);
}

void start_ambient(StgObject& o) {
    // Keeps one request per object. It is made without a place; sound_step gives it position and
    // volume on each frame.
    if (o.loop_sound) return;
    o.loop_sound = snd_se_request(65890, 1.0f, 0, 0, 0);
}

void generic_step(StgObject& o) {
    // State 1 is the first step after the field object was found. An object that is already dead
    // then gets its motion paused and the bit 0x400, without the sound and the item release of a
    // real destruction.
    if (o.state == 1 && o.life_ratio <= 0) {
        oso_pause_motion(o.oso_handle);
        o.effect_level = 0;
        o.effect_bits |= 0x400;
    }
    // Undoes what destruction did: the motion runs again, the effect level returns to 1, the bit
    // 0x400 is dropped and kind 0 gets its ambient sound back.
    if (o.flags & STGO_REVIVED) {
        oso_resume_motion(o.oso_handle);
        oso_play_motion("default0", o.oso_handle, 1.0f);
        release_items(o);
        o.effect_level = 1;
        o.effect_bits &= ~0x400u;
        if (o.kind == 0) start_ambient(o);
    }
    // The flag lasts for one update, so the sound is played and the items are released once per
    // destruction.
    if (o.flags & STGO_DESTROYED) {
        oso_pause_motion(o.oso_handle);
        release_items(o);
        o.effect_level = 0;
        play_at(65556, o.pos);
        stop_sound(&o.loop_sound);
        stop_sound(&o.kind_sound[0]);
    }
}

const char* const kBreakMotions[5] = {"default0", "break0", "break1", "break2", "break3"};

// Splits the life into even steps, one per break motion. With 5 motions the limits are 1, 0.75,
// 0.5, 0.25 and 0: a ratio of 0.6 gives stage 1 and 0 gives stage 4.
int break_stage_of(const StgObject& o) {
    const int n = o.break_stage_count;
    if (n < 2) return 0;
    int stage = 0;
    // The last limit that still holds wins. The small tolerance keeps a ratio right on a limit,
    // such as 0.25, from missing it through rounding.
    for (int i = 0; i < n; ++i)
        if (o.life_ratio <= 1.0f - float(i) / float(n - 1) + 0.00001f) stage = i;
    return stage;
}

void break_step(StgObject& o) {
    // Must be saved before the new stage is worked out, or no change would be seen below.
    o.prev_break_stage = o.break_stage;
    o.break_stage = break_stage_of(o);
    // On the first step the object is put straight into the stage its life calls for, and the
    // return skips cue and item release, so one that joins damaged does not sound as if it had
    // just broken.
    if (o.state == 1) {
        oso_play_motion(kBreakMotions[o.break_stage], o.oso_handle, 1000.0f);
        return;
    }
    // Any change counts, also one back to an earlier stage after a repair.
    if (o.break_stage == o.prev_break_stage) return;
    oso_play_motion(kBreakMotions[o.break_stage], o.oso_handle, 1.0f);
    release_items(o);
    int32_t cue;
    // With 5 stages, 1 to 3 are steps on the way and 4 is the end, which also switches the damage
    // effect to level 0.
    if (o.break_stage < o.break_stage_count - 1) {
        o.effect_bits |= 0x100;
        cue = o.tmpl->sound_step;
    } else {
        o.effect_level = 0;
        cue = o.tmpl->sound_final;
    }
    play_at(cue, o.pos);
}

void sound_step(StgObject& o) {
    // Muted sounds stay alive at volume 0, so they are heard again as soon as the mute ends.
    const float vol = stgobj_muted() ? 0.0f : 1.0f;
    if (o.loop_sound) snd_handle_set_position(&o.pos, 80.0f, o.loop_sound, vol, 0.0f);
    // Needs prev_life_ratio from this update. Each frame in which life rises sets the timer back
    // to 60, so the repair sound runs on through short pauses and stops 60 time units after the
    // last rise.
    if (o.life_ratio > 0 && o.life_ratio > o.prev_life_ratio) {
        if (!o.repair_sound) o.repair_sound = snd_se_request(65891, 1.0f, 0, 0, 0);
        if (o.repair_sound) snd_handle_set_position(&o.pos, 80.0f, o.repair_sound, vol, 0.0f);
        o.repair_timer = 60.0f;
    } else if (o.repair_timer > 0) {
        o.repair_timer -= stgobj_frame_step();
        if (o.repair_timer <= 0) stop_sound(&o.repair_sound);
    }
}

void place_body(StgObject& o) {
    ColBody** slot = oso_get_collision_slot(o.oso_handle);
    if (slot && *slot) colbody_set_transform(&o.pos, slot, &o.rot, nullptr);
}

// Reads o.tmpl without a check; the build gives each object a template, if need be the empty one.
StgPollPacket packet_of(const StgObject& o) {
    StgPollPacket p;
    p.owner_key = o.owner_key;
    p.team = o.team;
    p.pos = o.pos;
    p.rot = o.rot;
    p.type = o.tmpl->hit_shape_type;
    p.count = o.tmpl->hit_shape_count;
    p.shapes = o.tmpl->hit_shapes;
    return p;
}

}  // namespace

void stgobj_release_items(const StgObject& o) {
    if (o.owner_key != -1) item_detach_all(uint32_t(o.owner_key));
}

bool stgobj_has_sortie_markers() {
    const StgObjWork* w = stgobj_work();
    return w && (w->flags & 2u);
}
bool stgobj_muted() { return stage_imports().muted(); }
bool stgobj_sounds_on() {
    const StgObjWork* w = stgobj_work();
    return w && (w->flags & 4);
}
float stgobj_frame_step() { return frame_time_factor(); }

// The kind is clamped and an unknown index gives the empty template, so callers get a valid
// reference. The empty template has neither id nor name, so the object is built without an
// instance.
const StgTemplate& stgobj_template(int kind, int index) {
    const KindTable& k = kKinds[std::clamp(kind, 0, STGOBJ_KINDS - 1)];
    return index >= 0 && index < k.n ? k.t[index] : kEmptyTemplate;
}
uint32_t stgobj_template_model(int kind, int index) { return stgobj_template(kind, index).model_id; }

// Answers only for templates with a fixed id; those that name their model give 0 here, as no stage
// is known for the lookup. The index is the raw one, since the turret rule is applied inside.
uint32_t stgobj_set_model(int kind, int index) {
    kind = std::clamp(kind, 0, STGOBJ_KINDS - 1);
    if (kind == 1) index = stgobj_turret_variant(index);
    return stgobj_template_model(kind, index);
}

// Turns a template index into a strength step, shifts the step by the game rule and turns it back.
// Index 0 is step 1 and stays 0 with no rule set; one step down gives 1 and one up gives 2. Pass
// only the raw index from the record: a second pass through the function would shift it again.
int stgobj_turret_variant(int template_index) {
    static const int kBase[10] = {1, 0, 2, 0, 0, 0, 0, 0, 0, 0};
    static const int kMap[3] = {1, 0, 2};
    // The game setting's two option words are the rule's flag words (bit 0 of the first is
    // the friendly-fire bit the damage code reads there too).
    GameRuleRecord rule{};
    get_game_rule(&rule);
    int base = kBase[std::clamp(template_index, 0, 9)];
    // The top bit of the first word wins when both options are set. A step past either end is
    // clamped, so the result is 0 to 2, each of which has a template in kKind1.
    if (rule.flags & 0x80000000u)
        --base;
    else if (rule.flags2 & 1u)
        ++base;
    return kMap[std::clamp(base, 0, 2)];
}

// Returns a pointer to a static entry and not null, whatever the input, so it may be kept for the
// life of the object.
const StgNameEntry* stgobj_name_entry(int kind, const char* model_name) {
    if (kind != 5 || !model_name) return &kNoName;
    const std::string up = upper(model_name);
    for (const StgNameEntry& e : kFloorNames)
        if (up == e.name) return &e;
    return &kNoName;
}

// Identity matrices give a defined pose to anything that reads a floor before its own step has
// written one.
StgObject::StgObject() {
    mat_identity(floor_matrix);
    mat_identity(floor_prev_matrix);
    mat_identity(step_home_matrix);
}

// Goes through the packet's matrix, so the object's matrix and that of its damage packets come
// from the same code.
void stgobj_object_matrix(const StgObject& o, Mat4& m) {
    StgPollPacket p;
    p.pos = o.pos;
    p.rot = o.rot;
    stgobj_packet_matrix(p, m);
}

namespace {
// The field object (plant) of every record; with announce the objective system tells the
// other cabinets. The key is the object's own even while the plant registry is absent.
void create_plants(StgObjWork& w, bool announce) {
    for (StgObject& o : w.objects) {
        const int32_t key = plant_set(o.kind, o.index, o.team, 0.0f, announce);
        // The made-up key comes from kind and index alone, so a later call that does register the
        // object can replace it here.
        o.owner_key = key != -1 ? key : plant_make_key(o.kind, o.index);
    }
}
}  // namespace

// Works in two passes. The first settles kind, template and team for all objects and registers
// them; only then do the owner keys exist that the second pass needs to resolve links, also to a
// parent further down the list.
void stgobj_set_build(StgObjWork& w) {
    const LayoutList l = layout_stage_list(w.stage_id, 12);
    if (l.count == 0 || l.entry_size < 48) return;
    // Sized once for all records. Pointers to objects, as stgobj_find_object returns them, hold
    // until the vector is changed again.
    w.objects.resize(l.count);
    for (uint32_t i = 0; i < l.count; ++i) {
        StgObject& o = w.objects[i];
        o.layout = l.entries + size_t(i) * l.entry_size;
        const int32_t raw_kind = rd_i32(o.layout, 0);
        // An unknown kind is taken as the nearest valid one and logged, so -1 is read as 0;
        // indexing kKinds with the raw value would go out of bounds.
        o.kind = std::clamp(raw_kind, 0, STGOBJ_KINDS - 1);
        if (o.kind != raw_kind) log_print(11, "stgobj: object %u of stage %d has kind %d (read as %d)\n", i, w.stage_id, raw_kind, o.kind);
        int index = rd_i32(o.layout, 32);
        if (o.kind == 1) index = stgobj_turret_variant(index);
        o.tmpl = &stgobj_template(o.kind, index);
        o.model_id = resolve_model(*o.tmpl, w.stage_id);
        // The name entry is matched against the name of the model that was found, so it can be
        // looked up only after resolve_model.
        const OsoDescription* d = o.model_id ? oso_description(o.model_id) : nullptr;
        o.name_entry = stgobj_name_entry(o.kind, d ? d->name.c_str() : nullptr);
        o.index = int32_t(i);
        const uint32_t f = uint32_t(rd_i32(o.layout, 28));
        // Bit 0 means team 0, bit 1 means team 1 and bit 0 wins when both are set; neither gives
        // -1, neutral.
        const int team = (f & 1) ? 0 : (f & 2) ? 1 : -1;
        o.colour_team = team;
        // A moving floor keeps its default team, though its colour still follows the record.
        if (o.kind != 5) o.team = team;
        if (o.kind == 5) o.tint = 0.25f;
    }
    create_plants(w, stgobj_master_announce(0x10, 0x20));
    for (StgObject& o : w.objects) {
        o.pos = {rd_f32(o.layout, 4), rd_f32(o.layout, 8), rd_f32(o.layout, 12)};
        o.rot = {rd_f32(o.layout, 16), rd_f32(o.layout, 20), rd_f32(o.layout, 24)};
        if (uint32_t(rd_i32(o.layout, 28)) & 8) o.flags |= STGO_HIDDEN;
        const int32_t parent_link = rd_i32(o.layout, 44);
        if (parent_link != 0) {
            // Resolves through the owner keys that create_plants gave out above; an unknown link
            // gives -1 and the object stands alone.
            o.parent_owner = stgobj_owner_by_link(parent_link);
            if (o.parent_owner == o.owner_key) o.parent_owner = -1;  // an object never rides on itself
            follow_parent(o);
        }
        // Comes after follow_parent, so the field object gets the world pose and not the one
        // relative to the parent.
        plant_set_pose(plant_find(o.owner_key), o.rot, o.pos);
        StgPlant p;
        const bool has = plant(o, &p);
        o.state = has && (p.flags & 0x400) ? 1 : 0;
        // Both ratios start equal, so the first frame sees neither damage nor repair. A missing
        // field object or a maximum life of 0 gives 0 and avoids the division.
        o.life_ratio = o.prev_life_ratio = has && p.max_life > 0 ? p.life / p.max_life : 0.0f;
        // Without a model the record is still an object with a key, a team and life; only its
        // instance is missing.
        if (o.model_id) {
            OsoDesc desc;
            desc.id = o.model_id;
            desc.pos = o.pos;
            desc.rot = o.rot;
            if (o.kind == 5) desc.flags |= 0x800;
            // The stage's placement record named like the model may give its draw value.
            bool has_value = false;
            const int32_t value = oso_stage_object_value(o.model_id, &has_value);
            if (has_value) desc.cull_size = float(value);
            o.oso_handle = oso_create_desc(desc);
            if (o.oso_handle) {
                oso_play_motion("default0", o.oso_handle, 0.0f);
                place_body(o);
                // The body carries the owner key, so a hit on it leads back to the object through
                // stgobj_find_object.
                if (ColBody** slot = oso_get_collision_slot(o.oso_handle))
                    if (*slot) colbody_set_owner(slot, uint32_t(o.owner_key));
            }
        }
        if (o.kind == 1) {
            oso_set_draw_value(o.oso_handle, 12.0f);
            // Gets the raw index from the record passed through the rule once, the same value that
            // chose the template above.
            stgobj_turret_build(o, stgobj_turret_variant(rd_i32(o.layout, 32)));
        }
        if (o.kind == 2 || o.kind == 3) {
            // Counts the motions the model has. Stage n plays entry n of kBreakMotions, so the
            // count serves as an index range and can't exceed 5. At least 1 is kept, for which
            // break_stage_of gives stage 0.
            o.break_stage_count = 0;
            for (const char* m : kBreakMotions)
                if (oso_has_motion(o.oso_handle, m)) ++o.break_stage_count;
            o.break_stage_count = std::max(o.break_stage_count, 1);
        }
        // Runs after the pose is set and the instance is created.
        if (o.kind == 5) stgobj_floor_setup(o);
        o.effect_level = 1;
        if (o.kind == 0) start_ambient(o);
    }
}

// For each object the order is pose, life and its change flags, the step of its kind, visibility,
// effect, damage polls, sound. Each part uses what the ones before it wrote in this frame.
void stgobj_set_update(StgObjWork& w) {
    if (stgobj_master_announce(0x10, 0x20)) create_plants(w, true);  // a late master
    const bool hidden_all = !game_cutscene_objects_visible();
    const int own = game_own_team();
    for (StgObject& o : w.objects) {
        StgPlant p;
        const bool has = plant(o, &p);
        if (o.parent_owner >= 0) {
            follow_parent(o);
            // A riding object has three copies of its pose to keep in line: the field object, the
            // instance and the collision body.
            plant_set_pose(plant_find(o.owner_key), o.rot, o.pos);
            oso_set_node_pos_rot(0, o.oso_handle, &o.pos, &o.rot);
            place_body(o);
        }
        o.prev_life_ratio = o.life_ratio;
        o.life_ratio = has && p.max_life > 0 ? p.life / p.max_life : 0.0f;
        // Both flags live from here to the next update, so whoever reads them must do so once per
        // frame.
        o.flags &= ~(STGO_REVIVED | STGO_DESTROYED);
        // State 0 waits for the field object's bit 0x400, 1 lasts for one pass and 2 is normal
        // running. An object that is late to be registered still gets its first step this way.
        if (o.state == 0 && has && (p.flags & 0x400)) o.state = 1;
        // Only a running object can be destroyed or revived. Otherwise life going from 0 to full
        // when the field object first appears would count as a revival.
        if (o.state == 2) {
            if (o.prev_life_ratio > 0 && o.life_ratio <= 0) o.flags |= STGO_DESTROYED;
            if (o.prev_life_ratio <= 0 && o.life_ratio > 0) o.flags |= STGO_REVIVED;
        }
        // Kinds 2, 3 and 5 do not go through generic_step, so the two change flags start none of
        // its sounds or releases for them.
        switch (o.kind) {
        case 1:
            generic_step(o);
            stgobj_turret_step(o);
            break;
        case 2:
        case 3:
            break_step(o);
            break;
        case 4:
            generic_step(o);
            stgobj_door_step(w, o);
            break;
        case 5:
            stgobj_floor_update(o);
            break;
        default:
            generic_step(o);
            break;
        }
        ColBody** slot = oso_get_collision_slot(o.oso_handle);
        if (OsoInstance* inst = oso_get_instance(o.oso_handle)) {
            // Objects of mode 3 stay visible while the others are hidden for a cutscene.
            const bool hide = hidden_all && o.name_entry->mode != 3;
            // Showing again re-enables only the bodies this step disabled, so a body switched
            // off by its kind (stgobj_set_collision_by_kind) stays off.
            if (hide) {
                if (OsoNode* root = oso_get_node(0, inst)) root->flags |= OSON_HIDDEN;
                if (slot && *slot && !((*slot)->flags & COL_DISABLED)) {
                    colbody_set_flags(slot, COL_DISABLED);
                    o.hid_body = 1;
                }
            } else {
                if (OsoNode* root = oso_get_node(0, inst)) root->flags &= ~uint32_t(OSON_HIDDEN);
                if (slot && *slot && o.hid_body) colbody_clear_flags(COL_DISABLED, slot);
                o.hid_body = 0;
            }
        }
        // Team colour: the other side's set unless the object is of this cabinet's team.
        if (o.oso_handle) oso_set_material_scale(o.oso_handle, (o.colour_team == -1 || o.colour_team != own) ? 1 : 0, o.tint);
        // Damage effect: its level follows the life ratio; hidden with the object. Reported every
        // frame: on (1) or destroyed (0), the level and the effect bits (0x1 hidden, 0x100 a
        // break stage before the last, 0x400 started destroyed, 0x40000 the field object's
        // bit 7 without its bit 5); released at exit.
        o.effect_bits = (o.effect_bits & ~0x40001u) | (hidden_all && o.name_entry->mode != 3 ? 0x1u : 0u) |
                        (has && (p.flags & 0x80) && !(p.flags & 0x20) ? 0x40000u : 0u);
        // The ratio is clamped because the life comes from the field object and is not limited
        // before this.
        efc_damage_report_by_key(o.owner_key, o.oso_handle, o.effect_level, std::clamp(o.life_ratio, 0.0f, 1.0f),
                                 o.effect_bits);
        // Built after the pose and the step of the kind, so damage is tested against where the
        // object stands in this frame.
        const StgPollPacket pk = packet_of(o);
        stgobj_poll_damage(pk);
        stgobj_poll_attacks(pk);
        stgobj_poll_repair(o);
        sound_step(o);
        // Moved on only at the end, so each step above sees state 1 in the same single pass.
        if (o.state == 1) o.state = 2;
    }
    // Runs after the loop, so it judges the objects of kind 0 by their life in this frame.
    stgobj_intruder_step(w);
}

namespace {
// The intruder step's field: the team whose side of the field a point is on (the control
// points' field side; -1 no ground), the markers in play and their reveal to every player.
int side_team(const Vec3& p) { return point_nearer_base_team(ctpt_field_side_at(p)); }

// Returns the number of entries written, at most max. A marker without a map state is left out and
// takes no entry.
int field_markers(StgFieldThing* out, int max) {
    MarkerRef it = nullptr;
    int n = 0;
    for (bool ok = marker_first(it) && it; ok && n < max; ok = marker_next(it)) {
        MarkerMapState st;
        if (!marker_map_state(it, st)) continue;
        out[n].id = int32_t(it->key & 0xFFFFu);  // the spawn index the reveal names
        out[n].team = st.owner;
        out[n].pos = st.pos;
        ++n;
    }
    return n;
}

// The field's items in play: their key, side (target bit 0: team 0), position, kind and arms.
int field_items(StgFieldThing* out, int max) {
    // Carries the output array through the untyped pointer of item_for_each, as the callback
    // captures nothing.
    struct Fill {
        StgFieldThing* out;
        int max, n;
    } fill{out, max, 0};
    item_for_each(
        [](ItemWork& item, void* u) {
            auto* f = static_cast<Fill*>(u);
            // Checked before the entry is taken, so a full array is not written past its end.
            if (f->n >= f->max) return false;
            StgFieldThing& t = f->out[f->n++];
            t.id = int32_t(item.key);
            t.team = (item.target_bits & 1u) ? 0 : 1;
            t.pos = item.pos;
            t.kind = item.kind;
            // An item without a definition gets -1 and so can't pass the test for arms 561.
            t.arms_id = item.def ? item.def->arms_id : -1;
            return true;
        },
        &fill);
    return fill.n;
}

void marker_reveal(int32_t index, float seconds) {
    const int32_t key = marker_key_from_index(index);
    if (key != -1) marker_set_player_view(-1, uint32_t(key), seconds);
}
}  // namespace

// Reveals the other team's markers and items that lie on the own side of the field. It works only
// for team 0 or 1 and only while that team has a living object of kind 0.
void stgobj_intruder_step(StgObjWork& w) {
    const int own = game_own_team();
    if ((own != 0 && own != 1) || !stgobj_list_contains(own)) return;
    // The reveal is asked for again on each frame with this full time.
    const float seconds = float(w.reveal_time);
    const int other = 1 - own;
    {
        StgFieldThing m[64];
        const int n = std::min(field_markers(m, 64), 64);
        for (int i = 0; i < n; ++i)
            if (m[i].team == other && side_team(m[i].pos) == own) marker_reveal(m[i].id, seconds);
    }
    {
        // The kinds an intruder's items are shown for (kind 4 only as arms 561).
        static constexpr int kKinds[] = {9, 4, 13, 7, 14, 19, 26, 27, 32};
        // Static because of its size, to keep it off the stack. It is filled again on each call,
        // and the function must not run twice at once.
        static StgFieldThing items[512];
        const int n = std::min(field_items(items, 512), 512);
        for (int kind : kKinds)
            for (int i = 0; i < n; ++i) {
                const StgFieldThing& t = items[i];
                // The plain comparisons come first, so the side of the field is worked out only
                // for items that could be shown.
                if (t.kind != kind || t.team != other || (kind == 4 && t.arms_id != 561)) continue;
                if (side_team(t.pos) == own) item_set_mark(uint32_t(t.id), -1, seconds);  // to every player
            }
    }
}

// The parts belonging to a kind are freed first, while the object's instance still exists. The
// vector is cleared last, as the loop needs the keys and handles in it.
void stgobj_set_free(StgObjWork& w) {
    for (StgObject& o : w.objects) {
        if (o.kind == 5) stgobj_floor_free(o);
        if (o.kind == 1) stgobj_turret_free(o);
        efc_damage_release_by_key(o.owner_key);
        stop_sound(&o.kind_sound[0]);
        stop_sound(&o.kind_sound[1]);
        if (o.oso_handle) oso_destroy(&o.oso_handle);
        stop_sound(&o.loop_sound);
        stop_sound(&o.repair_sound);
    }
    w.objects.clear();
    stgobj_damage_reset();
}

// -1 is refused at once, since it marks an object without a key and must not match one. The
// pointer holds only until the set is built or freed again.
StgObject* stgobj_find_object(int32_t key) {
    StgObjWork* w = stgobj_work();
    if (!w || key == -1) return nullptr;
    for (StgObject& o : w->objects)
        if (o.owner_key == key) return &o;
    return nullptr;
}

// A record has its own link at offset 40 and its parent's at 44; this searches the first for a
// value taken from the second. A link of 0 means none, and the first match wins.
int32_t stgobj_owner_by_link(int32_t link) {
    StgObjWork* w = stgobj_work();
    if (!w || link == 0) return -1;
    for (const StgObject& o : w->objects)
        if (o.layout && rd_i32(o.layout, 40) == link) return o.owner_key;
    return -1;
}

// Returns how many bodies it reached, including those that already were in the wanted state.
// Objects without a body are not counted.
int stgobj_set_collision_by_kind(int kind, bool disable) {
    StgObjWork* w = stgobj_work();
    if (!w) return 0;
    int n = 0;
    for (StgObject& o : w->objects) {
        if (o.kind != kind) continue;
        ColBody** slot = oso_get_collision_slot(o.oso_handle);
        if (!slot || !*slot) continue;
        if (disable)
            colbody_set_flags(slot, COL_DISABLED);
        else
            colbody_clear_flags(COL_DISABLED, slot);
        ++n;
    }
    return n;
}

// Saves only where nothing is saved yet, so a second call before the restore can't overwrite the
// first state with a changed one.
void stgobj_save_collision() {
    StgObjWork* w = stgobj_work();
    if (!w) return;
    for (StgObject& o : w->objects) {
        ColBody** slot = oso_get_collision_slot(o.oso_handle);
        if (slot && *slot && o.saved_collision == -1) o.saved_collision = ((*slot)->flags & COL_DISABLED) ? 1 : 0;
    }
}

// -1 restores all kinds. With one kind given, the others keep their saved state for a later call,
// and an object with nothing saved is passed over.
int stgobj_restore_collision(int kind) {
    StgObjWork* w = stgobj_work();
    if (!w) return 0;
    int n = 0;
    for (StgObject& o : w->objects) {
        if (kind != -1 && o.kind != kind) continue;
        ColBody** slot = oso_get_collision_slot(o.oso_handle);
        if (!slot || !*slot || o.saved_collision == -1) continue;
        if (o.saved_collision == 1)
            colbody_set_flags(slot, COL_DISABLED);
        else
            colbody_clear_flags(COL_DISABLED, slot);
        // Marks the state as used up, which lets the next stgobj_save_collision store a new one.
        o.saved_collision = -1;
        ++n;
    }
    return n;
}
