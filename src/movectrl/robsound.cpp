// Robot movement sounds: held loops that run while a state lasts (engine, boost, liquid,
// weapon hums) and one-shot cues for events (landings, entering liquid, footsteps,
// attack phases, weapon switches), all at the robot's position through the sound layer.
#include <initializer_list>

#include "arms/arms.h"
#include "arms/armstable.h"
#include "movectrl/robctrl.h"
#include "movectrl/robmove.h"
#include "movectrl/seqmot.h"
#include "player/player.h"
#include "player/player_work.h"
#include "sound/sound.h"

namespace {

bool one_of(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (v == x) return true;
    return false;
}

constexpr float kMaxDistance = 80.f;

// One row of 25 cue ids per sound set. Sets 0, 3 and 4 share their row; the other sets'
// rows are sound data not named yet and use the same row.
const int32_t kSetRow[25] = {-1,      -1,      -1,      0x100b3, 0x100ba, 0x101b2, 0x100a8, 0x100b1, 0x101c2,
                             0x100a5, 0x1007e, 0x101ba, 0x10086, 0x1008f, 0x101ca, 0x10090, 0x1009e, 0x101cb,
                             0x1009b, 0x1009d, 0x101cc, 0x10097, 0x1009c, 0x101cd, 0x10082};

// Ten sound groups of three immersion variants, read as 3 * group + variant. Group 2 with variant
// 1 reads entry 7, 0x10284. A new group needs three more entries in all three tables.
const int32_t kL5[30] = {0x10076, 0x10077, 0x101b6, 0x101b3, 0x101b5, 0x101b4, 0x10282, 0x10284, 0x10283, 0x102dc,
                         0x102de, 0x102dd, 0x10324, 0x10326, 0x10325, 0x10685, 0x1068b, 0x1068a, 0x106fb, 0x1073d,
                         0x1073b, 0x106fa, 0x1073c, 0x1073a, 0x10274, 0x10276, 0x10275, 0x10274, 0x10276, 0x10275};
const int32_t kC5[30] = {0x10087, 0x10088, 0x101c6, 0x101c3, 0x101c5, 0x101c4, 0x10285, 0x10287, 0x10286, 0x102df,
                         0x102e1, 0x102e0, 0x10327, 0x10329, 0x10328, 0x1068c, 0x1068e, 0x1068d, 0x1073f, 0x10743,
                         0x10741, 0x1073e, 0x10742, 0x10740, 0x10277, 0x10279, 0x10278, 0x103ff, 0x10403, 0x10401};
const int32_t kB5[30] = {0x100a9, 0x100aa, 0x101be, 0x101bb, 0x101bd, 0x101bc, 0x10288, 0x1028a, 0x10289, 0x102e5,
                         0x102e7, 0x102e6, 0x1032a, 0x1032c, 0x1032b, 0x1068f, 0x10691, 0x10690, 0x10745, 0x10749,
                         0x10747, 0x10744, 0x10748, 0x10746, 0x1027a, 0x1027c, 0x1027b, 0x103ff, 0x10403, 0x10401};

// Action tables by the action index 0..11 (unlisted entries -1).
struct Row12 {
    // The index is m.index8 clamped to 0..11. An entry of -1 is silent, because Frame::once skips
    // negative cues.
    int32_t v[12];
};
// The silent half of a pair: kT3 and kT9 sound only in move classes 4 and 5.
constexpr Row12 kNone{{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}};
const Row12 kT1[2] = {{{0x1038b, 0x1038c, 0x10415, -1, -1, -1, -1, 0x1038b, -1, -1, -1, -1}},
                      {{0x10387, 0x10388, 0x1040b, -1, -1, -1, -1, -1, -1, -1, -1, -1}}};
const Row12 kT2[2] = {{{0x10384, 0x10385, 0x1040a, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
                      {{0x1038e, 0x1038f, 0x10416, -1, -1, -1, -1, -1, -1, -1, -1, -1}}};
const Row12 kT3[2] = {kNone, {{0x1040c, 0x1040d, 0x1040e, -1, -1, -1, 0x1040e, -1, -1, -1, -1, -1}}};
// Unlike the other pairs, this one is chosen by whether the unit in the hands has link unit 5, not
// by the move class.
const Row12 kT4[2] = {{{0x1040f, 0x10410, 0x10411, -1, -1, -1, 0x10411, -1, -1, -1, -1, -1}},
                      {{0x10412, 0x10413, 0x10414, -1, -1, -1, 0x10414, -1, -1, -1, -1, -1}}};
const Row12 kT5{{0x10434, 0x10435, 0x10436, -1, -1, -1, 0x10436, -1, -1, -1, -1, -1}};
const Row12 kT6{{0x104ec, 0x104ed, 0x104ee, -1, -1, -1, -1, -1, -1, -1, -1, -1}};
const Row12 kT7{{0x104f6, 0x104f7, 0x104f8, -1, -1, -1, 0x104f8, -1, -1, -1, -1, -1}};
const Row12 kT8{{0x104f1, 0x104f2, 0x104f3, -1, -1, -1, -1, -1, -1, -1, -1, -1}};
const Row12 kT9[2] = {kNone, {{0x10600, 0x10600, 0x10600, -1, -1, -1, -1, -1, -1, -1, -1, -1}}};
const Row12 kT10{{0x1054c, 0x1054d, 0x1054e, 0x10693, 0x10693, 0x10693, -1, -1, -1, -1, -1, -1}};
const Row12 kT11{{-1, -1, -1, 0x10694, 0x10694, 0x10694, -1, -1, -1, -1, -1, -1}};

// Footstep cues by foot event number 0..187: the known entries; the rest are sound data
// not named yet (none).
int32_t footstep(int e) {
    static const int32_t kHead[8] = {0x100b3, 0x1014e, 0x1014f, 0x103ec, 0x10149, 0x1014a, 0x1014b, 0x103ea};
    if (e >= 0 && e < 8) return kHead[e];
    if (e == 18) return 0x10071;
    if (e == 19) return 0x100a7;
    if (e == 20) return 0x100a6;
    return -1;
}

// The variants do not rise with depth: immersion 0 gives 0, 1 gives 2, and anything deeper gives
// 1. The cue tables are laid out in this order.
int variant_of(int immersion) { return immersion <= 0 ? 0 : immersion == 1 ? 2 : 1; }

int arms_group(int id) { return (id >= 0 && id < ARMS_COUNT) ? get_arms_record(id, false).group : -1; }

// The sound group of the weapon a glide test looks at (slot 3 of a unit with more than
// three slots, else its current slot).
int sound_group(const RobCtrl& c) {
    ArmsUnit* u = c.motion.main_unit;
    int id = ARMS_NONE;
    // Without a unit or a valid slot the id stays ARMS_NONE and ends in group 0, the default row.
    // Results must stay within 0 to 9 to fit the 30-entry tables.
    if (u) {
        const int slot = robmotion_slot_count(u) > 3 ? 3 : robmotion_current_slot(u);
        if (slot >= 0) id = robmotion_slot_arms_id(u, slot);
    }
    if (one_of(id, {132, 716, 823})) return 1;
    if (one_of(id, {206, 824})) return 2;
    if (id == 240) return 3;
    if (id == 283) return 4;
    if (id == 856) return 5;
    if (id == 967) return 6;
    if (id == 971) return 7;
    if (one_of(id, {217, 797})) return 8;
    if (one_of(id, {218, 789})) return 9;
    return 0;
}

// Binds the control and its volume for one update. The methods are const but still change the held
// handles and cues through the reference.
struct Frame {
    RobCtrl& c;
    float v;
    // Numbers outside the row give -1, which both once and held treat as silence.
    int32_t word(int n) const { return (n >= 0 && n < 25) ? kSetRow[n] : -1; }
    void once(int32_t cue, float vol) const {
        if (cue >= 0) snd_se_play_at(cue, &c.pos, kMaxDistance, vol, 0.f, false);
    }
    void once(int32_t cue) const { once(cue, v); }
    // A held slot: runs while cond holds, restarted when its cue changes.
    void held(int idx, int32_t cue, bool cond) const {
        SoundRequest** h = &c.sounds[idx];
        // Stopping happens only in this call, so a loop has to be passed here on every update,
        // also when its condition is false. A negative cue stops it too.
        if (!cond || cue < 0) {
            if (*h) robctrl_sound_stop_held(h);
            c.sound_cues[idx] = -1;
            return;
        }
        // The old loop must be released first, since robctrl_sound_play_held only moves a live
        // handle and would keep the old cue playing.
        if (*h && c.sound_cues[idx] != cue) robctrl_sound_stop_held(h);
        robctrl_sound_play_held(c, h, cue, v);
        // The cue is recorded only if a handle came back; after a failed start the slot stays
        // empty and the next update tries again.
        c.sound_cues[idx] = *h ? cue : -1;
    }
};

}  // namespace

// Starts the loop if the handle is empty, else refreshes its position and volume so that it
// follows the robot. A cue passed with a live handle is not compared with the one playing.
void robctrl_sound_play_held(const RobCtrl& c, SoundRequest** handle, int32_t cue, float volume) {
    if (!handle || cue < 0) return;
    if (*handle) {
        snd_handle_set_position(&c.pos, kMaxDistance, *handle, volume, 0.f);
        return;
    }
    *handle = snd_se_play_at_held(cue, &c.pos, kMaxDistance, volume, 0.f);
}

// The pointer is nulled after the release, so a second stop does nothing and the next play starts
// a new loop.
void robctrl_sound_stop_held(SoundRequest** handle) {
    if (handle && *handle) snd_handle_release(handle);
    if (handle) *handle = nullptr;
}

// Clears cues along with handles, so that the loops start afresh at the next update that wants
// them. The count must cover the highest held slot, 18.
void robctrl_sound_release_all(RobCtrl& c) {
    for (int i = 0; i < 19; ++i) {
        if (c.sounds[i]) snd_handle_release(&c.sounds[i]);
        c.sounds[i] = nullptr;
        c.sound_cues[i] = -1;
    }
}

// Finds events by comparing current values with the previous ones (was_on_ground, prev_immersion,
// prev_fall_clamp) and by reading the entered bits. It advances none of these, so the caller has
// to, or the same cues repeat. Only overheat and ramp_passed are cleared here.
void robctrl_update_sounds(RobCtrl& c) {
    RobMotion& m = c.motion;
    const MotionSeqInfo& low = robmotion_info(m, false);
    const int cls = low.move_class, P = low.posture, U = robmotion_action_type(m, true);
    // 1. (The game flow keeps no pending stage selection yet: only the first two hold.)
    if (!c.sounds_on || cls == 8) {
        robctrl_sound_release_all(c);
        return;
    }
    // 2.
    const Frame f{c, c.ctrl_kind == 0 ? 1.f : 0.8f};
    // Landings at immersion 1 are softened: 0.3 for control kind 0 and 0.24 for the others, whose
    // base volume is 0.8.
    const float landing_v = c.immersion == 1 ? f.v * 0.3f : f.v;
    const int iv = variant_of(c.immersion), piv = variant_of(c.prev_immersion);
    const int sg = sound_group(c);
    const bool kind3 = robctrl_is_kind3(c);
    const int held_id = robctrl_held_arms(c), held_group = arms_group(held_id);
    // Clamped because s indexes the 12-entry action rows directly.
    const int s = m.index8 < 0 ? 0 : m.index8 > 11 ? 11 : m.index8;
    const int a = (cls == 4 || cls == 5) ? 1 : 0;
    // 3.
    if (kind3) {
        const int32_t cue_a = (c.immersion != 0 || (c.on_ground && c.liquid_kind != 0)) ? f.word(1) : f.word(0);
        f.held(2, cue_a, c.fall_clamp == 0 && P != 1 && !(c.on_ground && cls == 2));
        f.held(3, f.word(3 + iv), c.on_ground && cls == 2);
    }
    // 4. Landing or the start of a fall clamp.
    if (!c.was_on_ground && c.on_ground) {
        // The jump stage picks the landing cue: entry 18 for stage 2, 21 for stages 3 and 4, 15
        // otherwise. A landing takes precedence over a fall clamp that starts in the same update.
        const int js = robmotion_jump_stage(m);
        f.once(js == 2 ? f.word(18) : (js == 3 || js == 4) ? f.word(21) : f.word(15), landing_v);
    } else if (c.fall_clamp != 0 && c.prev_fall_clamp == 0) {
        f.once(robctrl_motion_blocks_action(c) ? kC5[3 * sg + iv] : f.word(12 + iv));
    }
    // 5.
    const bool e_cond = (cls == 4 || cls == 5) && (P != 3 || one_of(U, {3, 7, 11, 13, 21}));
    // Gives way to the loop in slot 0, which runs on e_cond, so the two do not sound together.
    f.held(1, f.word(24), c.jump_phase == 4 && !e_cond);
    static const int32_t kD[3] = {0x10400, 0x10404, 0x10402};
    // Within the weapon test, bit 0x80 of motion_fx2 is enough alone, while bit 0x20 also needs
    // bit 0x200 of motion_fx.
    f.held(8, kD[iv],
           c.blocking_arms_motion && robctrl_holds_arms_218_789(c) &&
               ((c.motion_fx2 & 0x80) || ((c.motion_fx2 & 0x20) && (c.motion_fx & 0x200))));
    // 6. Entering liquid.
    if (iv != 0 && piv == 0) {
        // Reached only when immersion leaves 0, not when it deepens from 1 to 2. The harder impact
        // limit is tested first. As iv is 1 or 2 here, the cues are the second and third of each
        // triple; a hard entry at immersion 1 reads entry 23. The first of each triple serves
        // plain landings.
        const float i = robctrl_landing_impact(c);
        const RobParamCommon& pc = robparam_common();
        if (i >= float(pc.i(0x18))) f.once(f.word(21 + iv));
        else if (i >= float(pc.i(0x14))) f.once(f.word(18 + iv));
        else f.once(f.word(15 + iv));
    }
    // 7..9.
    if (m.state & RM_DASH3_ENTERED) f.once(cls == 5 ? kB5[3 * sg + iv] : f.word(6 + iv));
    const bool b27 = (m.state & RM_DASH6_ENTERED) != 0, b3 = (m.state2 & RM2_POSTURE4_ENTERED) != 0;
    if (b27 || b3) {
        // Played once even if both events come together; the extra cue depends on the assembly's
        // style for the event that happened.
        f.once(0x10382);
        const RobCtrlAssembly& as = robctrl_assembly(c);
        if ((b27 && as.boost_style == 1) || (b3 && as.boost_style2 == 1)) f.once(0x104ea);
    }
    if (m.state2 & RM2_DASH7_ENTERED) f.once(0x10550);
    // 10. Held slot E.
    if (c.sounds[0] && ((m.state & (RM_BOOST_ENTERED | RM_GUARD_ENTERED)) || iv != piv)) {
        // A new boost or guard, or a changed variant, must restart the loop from its beginning.
        // held would let it run on if the cue were the same.
        robctrl_sound_stop_held(&c.sounds[0]);
        c.sound_cues[0] = -1;
    }
    f.held(0, cls == 5 ? kL5[3 * sg + iv] : f.word(9 + iv), e_cond);
    // 11, 12.
    if (c.jump_air) f.once(0x1006f);
    if (held_group == 40 && (m.motion_events & (1u << 5))) f.once(0x101f5);
    // 13.
    f.held(6, 0x1024c, (c.ctl_flags & 2) != 0);
    f.held(5, 0x10224, m.alt_pose != 0);
    f.held(13, 0x10556, (c.ctl_flags & 0x20) != 0);
    f.held(7, 0x102c5, c.liquid_kind == 3 && (c.immersion >= 1 || (c.immersion == 0 && c.on_ground)));
    // Slots 10 and 11 take turns for group 79: this one pauses during phase 1 of upper action 1,
    // exactly when the next one may run.
    f.held(10, 0x104f9, held_group == 79 && !(U == 1 && m.upper_phase == 1) && U != 19);
    // Other weapons of the group get -1, which keeps slot 11 silent.
    const int32_t cue_l = held_id == 530 ? 0x10500 : held_id == 531 ? 0x10501 : (held_id == 532 || held_id == 875) ? 0x10502 : -1;
    f.held(11, cue_l, held_group == 79 && U == 1 && m.upper_phase == 1);
    f.held(12, 0x104e2, robctrl_holds_special_arms(c) && U != 19);
    const bool not_3_19 = U != 3 && U != 19;
    f.held(15, 0x1062f, held_id == 732 && not_3_19);
    f.held(16, 0x1070f, held_group == 104 && not_3_19);
    f.held(17, 0x10729, (held_id == 972 || held_id == 973) && not_3_19);
    f.held(18, 0x10736, held_id == 916 && not_3_19);
    // 14.
    if (const PlayerWork* w = get_player_work(m.owner_player))
        if (w->status_bits & (1u << 13)) f.once(0x10695);
    // 15. Footsteps.
    if (c.model) {
        const int second = c.model->foot_event(1);
        // The second foot event always uses the footstep table. The first one, below, follows the
        // immersion variant for event 0 and uses the table only for 18 to 20.
        if (second >= 0 && second <= 187) f.once(footstep(second));
        const int first = c.model->foot_event(0);
        if (first == 0) f.once(f.word(3 + iv));
        else if (first >= 18 && first <= 20) f.once(footstep(first));
    }
    // 16. Weapon switch events.
    if (m.switch_events & 1u) f.once(0x1010a);
    // The bits are tested independently, so bits 1 and 2 set together play the same cue twice.
    if (m.switch_events & 2u) f.once(0x1010a);
    if (m.switch_events & 4u) f.once(0x1007f);
    if (m.switch_events & 8u) f.once(0x100b2);
    // The cue number comes from the control itself; a negative value is silent.
    if (m.switch_events & 16u) f.once(c.hit_report);
    if (m.switch_events & 0x100u) f.once(0x104ba);
    if (m.motion_events & (1u << 24)) f.once(0x10349);
    if (m.switch_events & 0x80u) f.once(0x10348);
    // 17.
    if (c.overheat) {
        f.once(0x1009f);
        f.once(0x100a0);
        // The flag is consumed here so that the pair of cues sounds once for each time it is
        // raised.
        c.overheat = 0;
    }
    if (c.air_step_started) f.once(0x101ce);
    if (c.ramp_passed) {
        f.once(0x10603);
        c.ramp_passed = 0;
    }
    // 18. Action phases.
    if (m.state & RM_UPPER_TYPE7_ENTERED) f.once(kT1[a].v[s]);
    f.held(9, 0x1043b, U == 7 && m.upper_phase == 1 && m.index8 == 6);
    if (m.state & RM_UPPER_TYPE11_ENTERED) f.once(kT2[a].v[s]);
    if (m.state2 & RM2_UPPER_TYPE13_ENTERED) f.once(kT3[a].v[s]);
    if (m.state2 & RM2_UPPER_TYPE14_ENTERED) {
        // Posture 0 has one fixed cue whatever the action index; the other postures look at the
        // unit in the hands, which falls back to the main unit.
        if (P == 0) {
            f.once(0x100a6);
        } else {
            ArmsUnit* u = (m.cur_link >= 0 && m.cur_link <= 7 && m.links[m.cur_link].unit) ? m.links[m.cur_link].unit
                                                                                         : m.main_unit;
            f.once(kT4[(u && u->link_unit == 5) ? 1 : 0].v[s]);
        }
    }
    // A later cue of the same action, timed by motion event bit 0 instead of by the entry bit.
    if (U == 14 && (m.motion_events & 1u) && P != 0) f.once(kT5.v[s]);
    if (m.state & RM_LOWER_TYPE9_ENTERED) f.once(0x10389);
    if (m.state2 & RM2_UPPER_TYPE16_ENTERED) f.once(kT6.v[s]);
    if (m.state2 & RM2_UPPER_TYPE17_ENTERED) f.once(kT7.v[s]);
    if (m.state2 & RM2_UPPER_TYPE18_ENTERED) f.once(kT8.v[s]);
    if (U == 20 && (m.motion_events & 1u)) {
        int32_t cue = kT10.v[s];
        // Written as a negation so that a ratio that is not a number also counts as down.
        const bool down = !(get_player_life_ratio(m.owner_player) > 0.f);
        // With index 4, second_jump at 4 and no life left, 0x10693 is replaced by 0x10694. Indices
        // 0 to 2 have -1 in kT11 and keep their kT10 cue.
        if (kT11.v[s] != -1 && c.second_jump == 4 && down) cue = kT11.v[s];
        f.once(cue);
    }
    if (m.state2 & RM2_UPPER_TYPE21_ENTERED) f.once(kT9[a].v[s]);
}
