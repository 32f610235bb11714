// Arms sounds and the arms task's HUD feed.
#include "arms/arms_sound.h"

#include <initializer_list>

#include "arms/arms.h"
#include "arms/arms_imports.h"
#include "arms/arms_internal.h"
#include "arms/arms_kinds.h"
#include "arms/arms_shot.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "arms/arms_special.h"
#include "core/gameflow.h"
#include "player/player.h"
#include "render/camera/cmac_state.h"
#include "render/screen.h"
#include "sound/sound.h"
#include "model/fldcol.h"

namespace {

// The camera zoom factor read by the last arms_sight_update that had a current slot; a changed
// factor is what tells it the zoom is moving. It means nothing until g_zoom_seen is true, and
// arms_sight_reset clears that flag so that an old factor is not compared with a new one.
float g_last_zoom = 0;
bool g_zoom_seen = false;
bool g_alarm = false;

bool one_of(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (v == x) return true;
    return false;
}
// The owner's paired-arms switch timer: the player records run no such switch yet, so it
// never holds the sight.
float owner_switch_timer(int /*owner*/) { return 0.0f; }
// A cut-scene playing in the battle mutes the arms, as it mutes the bosses and the bullets.
bool muted() { return game_cutscene_playing(); }
// An id outside 0..ARMS_COUNT-1 reads record 0, so a caller that must tell "no arms" from a real
// group has to test the id first, as the roof test in arms_sight_update does.
int record_group(int id) { return get_arms_record(id >= 0 && id < ARMS_COUNT ? id : 0, false).group; }
bool level_scaled(const ArmsSlot& s) { return (s.flags & 0x8000000u) != 0; }
bool muzzle(const ArmsUnit& u, Vec3& out) { return u.current && arms_slot_muzzle_pos(out, *u.current); }
void once_at_muzzle(const ArmsUnit& u, int32_t cue) {
    Vec3 p{};
    if (cue >= 0 && muzzle(u, p)) play_arms_sound(cue, &p, false, 1.0f);
}

// The charge-hum rows (cues for variants 0, 1, 2).
const int32_t kChargeSounds[17][3] = {
    {66071, 66072, 66073}, {66044, 66045, 66046}, {66105, 66106, 66107}, {66080, 66081, 66082},
    {66174, 66175, 66176}, {66259, 66260, 66261}, {66450, 66451, 66452}, {66500, 66501, 66502},
    {66692, 66693, 66694}, {66705, 66706, 66707}, {67405, 67406, 67407}, {66751, 66751, 66751},
    {66663, 66664, 66665}, {66933, 66934, 66978}, {67115, 67115, 67116}, {67184, 67185, 67186},
    {67272, 67273, 67274}};

// The hum row of a weapon, -1 for none.
int charge_row(int group, int id) {
    switch (group) {
        case 42: return 0;
        case 40: return 1;
        case 44: return 3;
        case 34: return 4;
        case 13: return one_of(id, {550, 813}) ? 11 : 5;
        case 60: return 6;
        case 6: return one_of(id, {407, 408, 409, 598}) ? 7 : 2;
        case 46: return id == 603 ? 13 : 8;
        case 8: return id == 1001 ? 10 : 9;
        case 77: return 12;
        case 36: return one_of(id, {673, 674, 675, 676, 924}) ? 14 : -1;
        case 7: return one_of(id, {767, 768, 769, 770, 936}) ? 15 : -1;
        case 58: return one_of(id, {906, 907, 908, 909, 987}) ? 16 : -1;
        // A group not named above hums with row 2. Only groups 36, 7 and 58 can give -1, and they
        // do so for ids outside their lists.
        default: return 2;
    }
}

struct LevelFire {
    int id;
    int32_t cue[3];
};
// The size is written out and the 37 rows fill it. With a row taken out and the size left, the
// tail would be zero-filled and arms id 0 would match it with cue 0. Within a row, -1 leaves the
// record's own cue.
const LevelFire kLevelFire[37] = {
    {151, {-1, -1, 66100}},    {152, {-1, -1, 66102}},    {153, {-1, -1, 66104}},    {244, {-1, -1, 66102}},
    {755, {-1, -1, 67149}},    {202, {-1, 66198, 66199}}, {224, {-1, -1, 66254}},    {225, {-1, -1, 66254}},
    {226, {-1, -1, 66256}},    {227, {-1, -1, 66258}},    {407, {-1, 66492, 66493}}, {408, {-1, 66495, 66496}},
    {409, {-1, 66498, 66499}}, {598, {-1, 66905, 66906}}, {550, {-1, 66198, 66199}}, {813, {-1, 66198, 66199}},
    {471, {-1, -1, 66687}},    {472, {-1, -1, 66687}},    {473, {-1, -1, 66689}},    {474, {-1, -1, 66691}},
    {479, {-1, -1, 66700}},    {480, {-1, -1, 66700}},    {481, {-1, -1, 66702}},    {482, {-1, -1, 66704}},
    {885, {-1, -1, 66700}},    {727, {-1, -1, 66704}},    {1001, {-1, -1, 67404}},   {621, {-1, -1, 66843}},
    {603, {-1, 66930, 66931}}, {651, {67048, 67048, 67049}}, {652, {67048, 67048, 67049}},
    {653, {67050, 67050, 67051}}, {654, {67052, 67052, 67053}}, {767, {67177, 67177, 67178}},
    {768, {67177, 67177, 67178}}, {769, {67179, 67179, 67180}}, {770, {67181, 67181, 67182}}};

bool empty_group(int g) {
    return (g >= 0 && g <= 8) || (g >= 10 && g <= 13) || one_of(g, {15, 36, 37, 43, 45, 46, 47, 52, 58, 98, 99});
}

// Takes the pointer by reference and nulls it, so the holder can test it for "not playing" and a
// second call does nothing; the per-frame code relies on this and releases without asking.
void release(void*& node) {
    if (!node) return;
    SoundRequest* n = static_cast<SoundRequest*>(node);
    snd_handle_release(&n);
    node = nullptr;
}

}  // namespace


// A held sound comes back as a handle that the caller keeps and must release. A one-shot gives
// null even when it plays, so null is no sign of failure there, and a negative cue gives null in
// both cases.
SoundRequest* play_arms_sound(int32_t cue, const Vec3* position, bool held, float level) {
    if (cue < 0) return nullptr;
    if (held) {
        if (muted()) level = 0.0f;
        SoundRequest* n = snd_se_request(cue, 1.0f, 0, 0.0f, 0.0f);
        if (!n) return nullptr;
        snd_handle_hold(n);
        if (position) snd_handle_set_position(position, ARMS_SOUND_DISTANCE, n, level, 0.0f);
        return n;
    }
    // Unlike a positioned held sound, which is still requested with level 0 so that its holder has
    // a handle, a one-shot in a cut-scene is dropped outright.
    if (muted()) return nullptr;
    if (position) snd_se_play_at(cue, position, ARMS_SOUND_DISTANCE, level, 0.0f, false);
    else snd_se_request(cue, level, SND_MERGE, 0.0f, 0.0f);
    return nullptr;
}

// -1 comes from a variant outside 0..2, an unlisted id or a -1 in the row. Arms id 202 gives -1
// for variant 0, 66198 for variant 1 and 66199 for variant 2.
int32_t arms_level_fire_sound(int arms_id, int variant) {
    if (variant < 0 || variant > 2) return -1;
    for (const LevelFire& r : kLevelFire)
        if (r.id == arms_id) return r.cue[variant];
    return -1;
}

void arms_play_fire_sound(ArmsUnit& u, int arms_id, const Vec3* position) {
    arms_unit_wake(u);
    const int level = u.current ? u.current->charge_level : 0;
    const ArmsRecord& rec = get_arms_record_for_level(level, arms_id);
    int32_t cue = rec.fire_sound;
    if (u.current && level_scaled(*u.current)) {
        const int32_t c = arms_level_fire_sound(arms_id, arms_level_variant(level));
        if (c != -1) cue = c;
    }
    if (cue < 0) return;
    // A change of cue must drop the old loop first, because a new sound starts below only while
    // loop_sound is null. With the same cue the loop runs on and just has its age reset.
    if (u.loop_sound && u.loop_cue != cue) {
        release(u.loop_sound);
        u.loop_cue = -1;
    }
    if (!u.loop_sound) {
        Vec3 p{};
        const Vec3* at = position;
        if (!at && muzzle(u, p)) at = &p;
        // For a record without fire_sound_held this returns null, so loop_sound stays empty and
        // the next shot plays a new one-shot.
        u.loop_sound = play_arms_sound(cue, at, rec.fire_sound_held != 0, 1.0f);
    }
    u.loop_cue = cue;
    u.loop_age = 0;
}

// "No hum" is 0 here, not -1, and the caller tests cue <= 0. Group 42 at a level of variant 1
// reads row 0 and gives 66072; a record whose params[2] is 3 or more gets no hum whatever its
// group.
int32_t arms_charge_sound_id(int level, int arms_id) {
    const ArmsRecord& rec = get_arms_record_for_level(level, arms_id);
    if (int(rec.params[2]) >= 3) return 0;
    const int row = charge_row(rec.group, arms_id);
    if (row < 0) return 0;
    return kChargeSounds[row][arms_level_variant(level)];
}

// Meant to run each frame: it moves, ages and ends the loop left by arms_play_fire_sound and keeps
// the charge hum in loop_sound2. It compares charge_level with shown_level but changes neither, so
// it has to run before shown_level is brought up to the level, or the step sounds are lost.
void arms_unit_charge_sounds(ArmsUnit& u) {
    arms_unit_wake(u);
    if (!u.current) return;
    ArmsSlot& s = *u.current;
    // The muzzle is asked for only when a sound needs it: an idle unit plays none.
    Vec3 P{};
    int p_state = -1;  // -1 not asked yet, then 0 or 1
    auto muzzle = [&]() {
        if (p_state < 0) p_state = arms_slot_muzzle_pos(P, s) ? 1 : 0;
        return p_state == 1;
    };
    // The held fire sound follows the muzzle and ends ten frames after the last shot.
    if (u.loop_sound) {
        if (muzzle()) snd_handle_set_position(&P, ARMS_SOUND_DISTANCE, static_cast<SoundRequest*>(u.loop_sound), 1.0f, 0.0f);
        u.loop_age += arms_dt();
        if (u.loop_age > 10.0f) {
            release(u.loop_sound);
            u.loop_cue = -1;
        }
    }
    const int level = s.charge_level;
    const bool scaled = level_scaled(s);
    if ((u.flags & aflag::CHARGE_RELEASED) || !scaled || level == 0 || level == 4 ||
        arms_battle_suspended() || game_cutscene_playing()) {
        release(u.loop_sound2);
    } else {
        const int32_t cue = arms_charge_sound_id(level, s.arms_id);
        // The hum is replaced only if the higher level has another cue; levels with the same cue
        // let it run on. The click is left out when shown_level is 0, since charging has just
        // begun.
        if (s.shown_level < level && cue != arms_charge_sound_id(s.shown_level, s.arms_id)) {
            release(u.loop_sound2);
            if (s.shown_level != 0 && muzzle()) play_arms_sound(66177, &P, false, 1.0f);
        }
        if (cue <= 0) {
            release(u.loop_sound2);
        } else {
            if (!u.loop_sound2) u.loop_sound2 = play_arms_sound(cue, muzzle() ? &P : nullptr, true, 1.0f);
            if (u.loop_sound2 && muzzle())
                snd_handle_set_position(&P, ARMS_SOUND_DISTANCE, static_cast<SoundRequest*>(u.loop_sound2), 1.0f, 0.0f);
        }
    }
    // Stands outside the branch above because level 4 goes down its release side. The test against
    // shown_level keeps the sound from repeating once shown_level is 4.
    if (level == 4 && s.shown_level != 4 && scaled && muzzle()) {
        const int g = arms_slot_level_record(s).group;
        play_arms_sound(g == 40 ? 66047 : g == 42 ? 66074 : g == 44 ? 66083 : 66108, &P, false, 1.0f);
    }
}

void arms_play_reload_done_sound(ArmsUnit& u, int arms_id) {
    arms_unit_wake(u);
    const int level = u.current ? u.current->charge_level : 0;
    once_at_muzzle(u, get_arms_record_for_level(level, arms_id).reload_sound);
}

void arms_play_reload_sound(int arms_id, ArmsUnit& u) {
    arms_unit_wake(u);
    const int g = record_group(arms_id);
    if (g == 7 || g == 8 || (g == 15 && one_of(arms_id, {367, 375, 383, 391}))) once_at_muzzle(u, 65889);
}

void arms_play_overheat_sound(ArmsUnit& u, int arms_id) {
    arms_unit_wake(u);
    if (muted()) return;
    once_at_muzzle(u, arms_id == 557 ? 66778 : 65888);
}

int32_t arms_empty_sound_id(int arms_id) {
    if ((arms_id >= 741 && arms_id <= 743) || arms_id == 870 || arms_id == 972) return -1;
    int g = record_group(arms_id);
    // The clamp decides the odd groups: a negative one counts as 0, which clicks, and one above
    // 113 counts as 113, which does not.
    g = g < 0 ? 0 : g > 113 ? 113 : g;
    return empty_group(g) ? 65804 : -1;
}

void arms_play_empty_sound(int arms_id, ArmsUnit& u) {
    arms_unit_wake(u);
    int32_t cue = arms_empty_sound_id(arms_id);
    if (cue != -1 && u.current && level_scaled(*u.current))
        cue = one_of(arms_id, {673, 674, 675, 676, 924}) ? 65804 : 67114;
    once_at_muzzle(u, cue);
}

void arms_play_setup_sound(int arms_id, bool flag, ArmsUnit& u) {
    arms_unit_wake(u);
    if (one_of(arms_id, {120, 121, 122, 611, 796, 859, 868})) once_at_muzzle(u, flag ? 65939 : 65940);
    else if (one_of(arms_id, {533, 534, 535, 719, 754, 833})) once_at_muzzle(u, flag ? 66868 : 66867);
}

// Returns 0 and leaves both blocks as they were when there is no current slot. flag_bytes[0] to
// [2] are worked out anew in each call from the old value before it is overwritten, so the compare
// must stay ahead of the store.
int arms_sight_update(ArmsTaskWork& w, ArmsAimBlock& aim) {
    ArmsUnit* u = w.hud_unit;
    if (!u || !u->current) return 0;
    ArmsSlot& s = *u->current;
    // 1, 2. Arms and zoom changes.
    w.flag_bytes[0] = s.arms_id != w.arms_word ? 1 : 0;
    w.arms_word = s.arms_id;
    const uint32_t zoom = u->flags & aflag::ZOOM;
    w.flag_bytes[1] = zoom != (w.hud_flags & 0x30u) ? 1 : 0;
    if (w.flag_bytes[1]) {
        w.hud_flags = (w.hud_flags & ~0x30u) | zoom;
        if (!muted()) snd_se_request(zoom ? 65897 : 65896, 1.0f, SND_MERGE, 0.0f, 0.0f);
    }
    // 3. The requested arms type.
    const int byte = arms_owner_is_player(u->owner) ? get_player_ctrl_byte(u->owner) : 255;
    const bool requested = byte != 255 && byte != -1;
    // The old bit is read before the bit is rewritten, so flag_bytes[2] is 1 just in the call
    // where a request ends. 255 and -1 both mean no request.
    const bool was = (w.hud_flags & 0x80u) != 0;
    w.hud_flags = requested ? (w.hud_flags | 0x80u) : (w.hud_flags & ~0x80u);
    w.flag_bytes[2] = (was && !requested) ? 1 : 0;
    // 4. Zoom motor and alarm.
    const float z = cmac_zoom_factor();
    const bool motor = zoom && g_zoom_seen && z != g_last_zoom && !w.flag_bytes[1];
    g_last_zoom = z;
    g_zoom_seen = true;
    if (motor) {
        if (!aim.held_sounds[0]) aim.held_sounds[0] = play_arms_sound(65942, nullptr, true, 1.0f);
    } else {
        release(aim.held_sounds[0]);
    }
    if (g_alarm) {
        if (!aim.held_sounds[1]) aim.held_sounds[1] = play_arms_sound(66294, nullptr, true, 1.0f);
    } else {
        release(aim.held_sounds[1]);
    }
    // 5. Sight point in screen coordinates.
    float sp[2] = {0, 0};
    if (arms_set_sight(sp, false)) {
        // On a 1280 by 720 screen a sight offset of (100, 50) becomes pixel (740, 310). If
        // arms_set_sight fails, the last position stays.
        aim.sight_pos[0] = sp[0] + screen_width() * 0.5f;
        // The sight point is an offset from the screen centre with y upwards; the sight is
        // drawn where the aim ray goes, in the same pixels as the lock point.
        aim.sight_pos[1] = screen_height() * 0.5f - sp[1];
        aim.sight_pos[2] = 0.0f;
    }
    // 6. Display bits.
    const uint32_t rf = s.flags;
    const int g = arms_slot_level_record(s).group;
    const bool b8 = (rf & 0x1000u) || ((rf & 0x800u) && !zoom && g != 97 && !get_arms_info_bit9(s.arms_id));
    w.hud_flags = b8 ? (w.hud_flags | 0x8u) : (w.hud_flags & ~0x8u);
    const CmacWork* cam = cmac_work();
    const bool b40 = g == 73 && !(cam && cam->state == 8);
    w.hud_flags = b40 ? (w.hud_flags | 0x40u) : (w.hud_flags & ~0x40u);
    // 7. Readiness of the sight.
    // The sight is shown while the display draws it (display bit 1) as well as while the
    // flag word's bit says so: that bit is cleared every frame and only a repair signal
    // sets it, which would leave the lock point and the readiness stale all battle.
    if ((w.hud_flags & 0x2u) || (w.hud_bits & 0x2u)) {
        ArmsSightResult r{};
        arms_find_sight_target(*u, r);
        // The search's screen point is the lock marker's place; its hit is the sight target.
        aim.lock_pos[0] = r.x;
        aim.lock_pos[1] = r.y;
        aim.sight_handle = r.hit.handle;
        aim.sight_part = r.hit.part;
        aim.sight_see_through = r.hit.see_through;
        aim.point = r.hit.point;
        aim.normal = r.hit.normal;
        const ArmsRecord& lr = arms_slot_level_record(s);
        const int owner_byte = arms_owner_is_player(u->owner) ? get_player_ctrl_byte(u->owner) : -1;
        bool nr = s.overheat_timer > 0 || s.charge_lock > 0 || w.flag_bytes[3] || u->motion_blocked;
        // Class 0 arms skip the ammunition test. For the others, 0 rounds with 2 magazines left
        // and no reload running still counts as ready; both must be empty.
        if (s.arms_class != 0 && (s.reload_state == 1 || (s.rounds <= 0 && s.mags == 0))) nr = true;
        if (owner_byte != -1 && owner_byte != 255 && owner_byte != lr.type_ab && arms_in_id_list_a(lr.paired_arms))
            nr = true;
        if (owner_switch_timer(u->owner) > 0) nr = true;
        aim.not_ready = nr ? 1 : 0;
    }
    // 8. Roof above a designated strike.
    aim.roof_above = 0;
    // ARMS_NONE has to be ruled out before record_group, which would answer for record 0.
    // roof_above was cleared first, so any failed step leaves it 0.
    if (u->slot_count > 3 && u->slots[3].arms_id != ARMS_NONE && record_group(u->slots[3].arms_id) == 28) {
        Vec3 p{};
        if (arms_slot_muzzle_pos(p, u->slots[3])) {
            FldColQuery& q = fldcol_default_query();
            float h = 0;
            if (fldcol_ceiling_query_height(p, q, &h) && h - p.y <= 9999.0f) aim.roof_above = 1;
        }
    }
    return 1;
}

void arms_hud_info_update(ArmsTaskWork& w) {
    ArmsUnit* u = w.hud_unit;
    if (!u || !u->current) return;
    arms_special_behaviour(ArmsBehaviour::HudInfoUpdate, *u);
    // Bit 0x80 survives this, because the next arms_sight_update needs it to notice that a type
    // request has ended.
    w.hud_flags &= ~0x7Fu;
    for (ArmsSlot& s : u->slots) s.refilled = 0;
}

void arms_sight_reset(ArmsAimBlock& aim) {
    // Both handles must go before the block is overwritten, or the held sounds would play on with
    // nobody able to release them.
    release(aim.held_sounds[0]);
    release(aim.held_sounds[1]);
    aim = ArmsAimBlock{};
    aim.sight_handle = OBJ_HANDLE_NONE;
    aim.scale = 1.0f;
    g_zoom_seen = false;
}

void arms_sight_request_alarm(bool on) { g_alarm = on; }

void arms_task_set_hud_pair(ArmsUnit* unit) {
    arms_unit_wake(unit);
    if (ArmsTaskWork* w = arms_task_work()) w->hud_unit = w->hud_unit2 = unit;
}
// arms_sight_update and arms_hud_info_update work from hud_unit alone, so the first unit is the
// one whose sight and guide are run.
void arms_task_assign_hud_units(ArmsUnit* first, ArmsUnit* second) {
    arms_unit_wake(first);
    arms_unit_wake(second);
    if (ArmsTaskWork* w = arms_task_work()) {
        w->hud_unit = first;
        w->hud_unit2 = second;
    }
}
void arms_task_set_hud_bit0(bool on) {
    if (ArmsTaskWork* w = arms_task_work()) w->hud_bits = on ? (w->hud_bits | 1u) : (w->hud_bits & ~1u);
}
void arms_task_set_hud_bit1(bool on) {
    if (ArmsTaskWork* w = arms_task_work()) w->hud_bits = on ? (w->hud_bits | 2u) : (w->hud_bits & ~2u);
}
void arms_task_set_hud_bit2(bool on) {
    if (ArmsTaskWork* w = arms_task_work()) w->hud_bits = on ? (w->hud_bits | 4u) : (w->hud_bits & ~4u);
}
