// How a marker looks and sounds: its model and colouring, the marker and damage effects,
// the per-state sounds (loops start on entering a state and stop on leaving it or at
// release; one-shots play once on entry), the blast's end effects and the two notices
// of the marker task (the deploy countdown and "bunkerlost"). Nothing here sends a form.
#include <algorithm>
#include <cmath>

#include "effect/effect.h"
#include "field/field_targets.h"
#include "field/marker_internal.h"
#include "sound/sound.h"
#include "ui2d/aet_obj.h"

using namespace marker_detail;

namespace {

// One row per marker state, looked up through row_of: the model's motion, the state value written
// to the damage effect and the one written to the marker effect. States can share a row's values,
// so states 9 and 10 look alike, and 11 and 13 send the same effect mode 10.
struct PresentRow {
    int motion, damage_value, effect_mode;
};
constexpr PresentRow kPresent[MARKER_STATES] = {
    {1, 1, 0}, {1, 1, 1}, {1, 1, 2}, {1, 1, 3}, {1, 1, 4},  {1, 1, 5},  {1, 0, 6},  {1, 0, 7},
    {2, 1, 8}, {3, 1, 9}, {3, 1, 9}, {1, 1, 10}, {1, 1, 11}, {1, 1, 10}, {1, 1, 12},
};

// The per-state sound table: filled once, on the first sound update.
MarkerSoundEntry g_sounds[MARKER_STATES][3];
bool g_sounds_ready = false;

// The guard makes repeated calls cheap, so both readers of the table call this first instead of
// relying on a start-up step. Slots not assigned below keep the default entry. States 3 and 4 name
// the same loop in slot 0, which lets it run on unbroken from one state to the other.
void fill_sounds() {
    if (g_sounds_ready) return;
    for (auto& row : g_sounds)
        for (MarkerSoundEntry& e : row) e = MarkerSoundEntry{};
    g_sounds[2][0] = {1, 80, 66384};
    g_sounds[2][1] = {1, 80, 66385};
    g_sounds[3][0] = {1, 80, 66392};
    g_sounds[4][0] = {1, 80, 66392};
    g_sounds[6][2] = {0, 300, 66390};
    g_sounds[8][0] = {1, 150, 66393};
    g_sounds[8][2] = {0, 80, 66381};
    g_sounds[9][0] = {1, 300, 66394};
    g_sounds[9][1] = {1, 300, 66386};
    g_sounds_ready = true;
}

// Clamping keeps a state outside the tables from indexing past them: -1 reads row 0 and anything
// too large reads the last row.
int row_of(int state) { return std::clamp(state, 0, MARKER_STATES - 1); }
bool permitted() { return sounds_permitted(); }
// A neutral marker (-1) is not an own one even when the local player's team is also -1.
bool own_team(int team) { return team != -1 && team == team_of(my_player()); }

// Leaves the slot's cue alone; the callers set it afterwards, because the cue decides whether the
// next update starts a sound again.
void stop_slot(MarkerSound& s) {
    if (s.handle) snd_handle_release(&s.handle);  // stops it too
    s.handle = nullptr;
}

}  // namespace

const MarkerSoundEntry& marker_sound_entry(int state, int slot) {
    fill_sounds();
    return g_sounds[row_of(state)][std::clamp(slot, 0, 2)];
}

// The model comes first because both effects are given its id, as instance and as owner. Without
// effects the marker keeps just its model. A record without parameters gets radii of 30 and 40.
void marker_record_setup_presentation(MarkerWork& m) {
    m.model = model_create(m.kind == 1 ? 0x601C00u : 0x601500u);
    if (!efc_available()) return;
    EfcMarkerArgs a;
    a.instance = m.model;
    a.spawn_group = 2;
    a.radius_a = m.param ? m.param->armed_radius : 30.0f;
    a.radius_b = m.param ? m.param->blast_radius : 40.0f;
    a.motion_base = 10.0f;
    m.effect = efc_spawn_marker(a);
    EfcDamageArgs d;
    d.spawn_group = 2;
    d.owner_kind = 3;
    d.owner = int32_t(m.model);
    m.damage_effect = efc_spawn_damage(d);
}

// The ids are zeroed whether or not the effects could be killed, so a second call finds no model
// or effect left to release.
void marker_record_release(MarkerWork& m) {
    if (m.model) model_release(m.model);
    m.model = 0;
    if (efc_available()) {
        if (m.effect) effect_kill(m.effect);
        if (m.damage_effect) effect_kill(m.damage_effect);
    }
    m.effect = m.damage_effect = 0;
    marker_sounds_stop(m);
    field_target_clear(10, m.key);
}

void marker_model_update(MarkerWork& m) {
    const PresentRow& row = kPresent[row_of(m.state)];
    m.motion_index = row.motion;
    const bool present = (m.flags & MKF_PRESENT) != 0;
    int set = 2;
    float strength = 1.0f;
    // State 6 warns of the coming reset and overrides the team colours. With a reset_time of 20, a
    // timer of 12 leaves 8 seconds and gives white at strength 1; a timer of 16 leaves 4 and gives
    // white at strength 2. With 10 seconds or more left the set stays neutral, whatever the team.
    if (m.state == 6) {
        const float r = m.param->reset_time - m.timer;
        if (r < 5) set = 100, strength = 2.0f;
        else if (r < 10) set = 100;
    } else if (m.team != -1) {
        set = own_team(m.team) ? 0 : 1;
    }
    if (m.model) model_place(m.model, m.pos, m.rot, present, row.motion, set, strength);
    if (efc_available()) {
        if (m.effect) {
            EfcMarkerInput in;
            in.state = row.effect_mode;
            in.pos = m.pos;
            in.rot = m.rot;
            in.deploy = m.spawn_pos;
            // Share of the reset time gone, 5 of 20 seconds giving 0.25. A reset time near zero
            // would divide by nothing, so it yields 0.
            in.progress = m.param->reset_time < 0.00001f ? 0.0f : std::clamp(m.timer / m.param->reset_time, 0.0f, 1.0f);
            in.remaining = m.kind == 1 ? marker_time_left(m) : 0.0f;
            in.fade = m.guard_frames > 0;
            if (!present) in.events |= 2u;
            if (!objects_visible()) in.events |= 8u;
            efc_marker_write(m.effect, in);
        }
        if (m.damage_effect) {
            EfcDamageInput d;
            d.state = row.damage_value;
            d.life = m.vital_max < 0.00001f ? 0.0f : std::clamp(m.vital / m.vital_max, 0.0f, 1.0f);
            d.events = 0xC00u | (present ? 0u : 1u);
            efc_damage_write(m.damage_effect, d);
        }
    }
    {
        float frames = 0;
        // Seconds left until the marker returns, as frames at 60 a second: a drop_delay of 3 with
        // the timer at 1 gives 120. States 11 to 13 count against the quick or the normal respawn
        // delay, by flag.
        if (m.state == 1) frames = 60.0f * (m.drop_delay - m.timer);
        else if (m.state >= 11 && m.state <= 13)
            frames = 60.0f * (((m.flags & MKF_QUICK) ? m.quick_respawn_delay : m.respawn_delay) - m.timer);
        // Sent on every update, also as 0, so a countdown does not linger after the state has
        // moved on. The low 16 bits of the key are the spawn index, the same split
        // marker_key_from_index relies on.
        stage_countdown(int(m.key & 0xFFFFu), int(std::max(frames, 0.0f)));
    }
}

// Each slot remembers the cue of the loop it holds, and only a difference from the state's entry
// stops or starts anything. Needs prev_state to still hold the earlier state on the update in
// which the state changes, or one-shots stay silent.
void marker_sound_update(MarkerWork& m) {
    fill_sounds();
    const bool ok = permitted();
    for (int k = 0; k < 3; ++k) {
        MarkerSound& s = m.snd[k];
        const MarkerSoundEntry& e = g_sounds[row_of(m.state)][k];
        if (s.cue != e.cue) {
            stop_slot(s);
            // A loop starts even while sounds are not permitted; the volume set at the end of the
            // pass mutes it, so it becomes audible once permission returns.
            if (e.cue != -1 && e.loop) {
                s.handle = snd_se_play_at_held(e.cue, &m.pos, e.distance, 1.0f, 0.0f);
                s.cue = e.cue;
            } else if (e.cue != -1) {
                // The slot's cue stays -1 after a one-shot, so this branch is reached again on
                // each update of the state; the comparison with prev_state is what keeps the sound
                // from repeating. One that is not permitted on entry is lost, not postponed.
                if (m.state != m.prev_state && ok) snd_se_play_at(e.cue, &m.pos, e.distance, 1.0f, 0.0f, false);
                s.cue = -1;
            } else {
                s.cue = -1;
            }
        }
        if (s.handle) snd_handle_set_position(&m.pos, e.distance, s.handle, ok ? 1.0f : 0.0f, 0.0f);
    }
}

void marker_sounds_stop(MarkerWork& m) {
    for (MarkerSound& s : m.snd) {
        stop_slot(s);
        // Forgetting the cue lets a later sound update start the state's loops afresh.
        s.cue = -1;
    }
}

void marker_end_effects(MarkerWork& m) {
    MarkerTaskWork* w = work();
    // The link between carrier and marker is held on both sides, and the player's entry must be
    // cleared while m.carrier still gives its index.
    if (w && player_ok(m.carrier)) w->carried[m.carrier] = -1;
    m.carrier = -1;
    const bool ok = permitted();
    uint32_t events = 0;
    int cue = -1;
    float dist = 300.0f;
    // States 11 and 13 get an end effect only when the vitality is used up; state 12 gets one
    // regardless, with another cue heard over a shorter distance. In other cases just the carrier
    // link is dropped.
    if ((m.state == 11 || m.state == 13) && m.vital < 0.00001f) events = 4u, cue = 66388;
    else if (m.state == 12) events = 4u, cue = 65809, dist = 80.0f;
    if (events && m.effect && efc_available()) {
        EfcMarkerInput in;
        in.state = kPresent[row_of(m.state)].effect_mode;
        in.events = events;
        in.pos = m.pos;
        in.rot = m.rot;
        efc_marker_write(m.effect, in);
    }
    if (cue != -1 && ok) snd_se_play_at(cue, &m.pos, dist, 1.0f, 0.0f, false);
}

// Seconds left of the hold, or 0 for a neutral marker. Once a deployer is set the count freezes at
// deploy_time. Taken at 1000 ms with a limit of 60000, at clock 31000 there are 30 seconds left.
// The unsigned sum and signed difference stay right when the clock wraps.
float marker_time_left(const MarkerWork& m) {
    if (m.team == -1) return 0.0f;
    const uint32_t t = m.deployer != -1 ? uint32_t(m.deploy_time) : marker_now();
    const int32_t left = int32_t(uint32_t(m.occupied_time) + uint32_t(m.hold_limit_ms) - t);
    return std::max(float(left) * 0.001f, 0.0f);
}

// ---- notices ----------------------------------------------------------------------------------

namespace {

// The notices' layout (the HUD's information layout) and depth.
constexpr uint32_t kNoticeLayout = 0x20003;
constexpr float kNoticeDepth = 20.0f;
constexpr float kCountdownSeconds = 10.0f;

// An inactive slot counts as done, so a layout that did not start cannot hold its notice in a
// phase.
bool slot_done(AetObj* const* slot) { return !aet_obj_is_active(slot) || aet_obj_is_finished(slot); }

void slot_stop(AetObj** slot) {
    aet_obj_stop(slot);
    aet_obj_release(slot);
}

// The deploy notice of the followed marker's team: this cabinet's team (0) or the other (1).
const char* deploy_comp(int which) { return which == 0 ? "ste_on_b" : "ste_on_r"; }
const char* countdown_comp(int which) { return which == 0 ? "count_down_steb" : "count_down_ster"; }

}  // namespace

// Takes over from whatever notice is running and starts at the intro. The record's address is kept
// and read on later updates, so the record has to stay in place while the notice runs.
bool marker_notify_deploy(MarkerWork& m) {
    MarkerTaskWork* w = work();
    if (!w) return false;
    w->notice_marker = &m;
    w->notice_phase = 1;
    return true;
}

// Phases: 0 looks for a marker, 1 starts the intro, 2 waits for it, 3 starts loop and countdown, 4
// counts, 5 waits for the play-out, 6 cleans up and returns to 0. Several steps can pass in one
// update.
void marker_deploy_notice_step(MarkerTaskWork& w) {
    float left = 0;
    int which = 0;
    if (w.notice_phase != 0 && w.notice_marker) {
        const MarkerWork& m = *w.notice_marker;
        left = float(int32_t(uint32_t(m.arm_time) - marker_now())) * 0.001f;
        which = own_team(m.team) ? 0 : 1;
        // A marker that is no longer in state 8 or 9 ends the notice at once: phase 6 is handled
        // further down in this same update.
        if (m.state != 8 && m.state != 9) w.notice_phase = 6;
    } else if (w.notice_phase != 0) {
        w.notice_phase = 6;
    }
    // Remembers the phase before the switch changes it, so the later steps can tell a phase just
    // reached from one that was already running.
    const int entered = w.notice_phase;
    switch (w.notice_phase) {
    case 0: {
        MarkerWork* best = nullptr;
        const uint32_t now = marker_now();
        // Among markers in state 8 whose arming is still ahead, the latest arm_time wins: of two
        // with 3 and 7 seconds left, the second is followed. It joins at phase 3, without the
        // intro. The wait for the next update matters because left and which were worked out above
        // without a marker.
        for (MarkerWork& m : w.list->records)
            if (m.state == 8 && int32_t(uint32_t(m.arm_time) - now) > 0 &&
                (!best || int32_t(uint32_t(m.arm_time) - uint32_t(best->arm_time)) > 0))
                best = &m;
        if (best) {
            w.notice_marker = best;
            w.notice_phase = 3;
        }
        break;
    }
    case 1:
        // Holds the intro back, without leaving phase 1, for as long as the marker carries this
        // flag.
        if (w.notice_marker && (w.notice_marker->flags & MKF_LOSING_PLACE)) break;
        if (aet_obj_setup_comp(kNoticeLayout, 0, &w.notice_layout, deploy_comp(which), kNoticeDepth))
            aet_obj_play_out(&w.notice_layout, "point", "loop_st");
        snd_se_request(which == 0 ? 66449 : 66448, 1.0f, 2, 0.0f, 0.0f);
        hud_event_flag(which == 0 ? 1 : 2);
        w.notice_phase = 2;
        break;
    default: break;
    }
    // Tests the phase on entry, so an intro started in this update is not checked for its end
    // before it has been advanced.
    if (entered == 2 && slot_done(&w.notice_layout)) w.notice_phase = 3;
    if (w.notice_phase == 3 && entered != 0) {
        // From "point" into the loop, the countdown's play head at the seconds gone of ten (a
        // marker found in phase 0 is taken up on the next update).
        if (aet_obj_setup_comp(kNoticeLayout, 0, &w.notice_layout, deploy_comp(which), kNoticeDepth))
            aet_obj_play_loop(&w.notice_layout, "point", "loop_st", "loop_st", "loop_end");
        // With 7.5 seconds left the play head goes to 2.5 * 60 = frame 150. More than ten seconds
        // left starts at frame 0.
        if (aet_obj_setup_comp(kNoticeLayout, 0, &w.notice_counter, countdown_comp(which), kNoticeDepth))
            aet_obj_set_frame(&w.notice_counter, (kCountdownSeconds - std::clamp(left, 0.0f, kCountdownSeconds)) * 60.0f);
        w.notice_phase = 4;
    } else if (w.notice_phase == 4) {
        // Ticks when the whole second changes, as from 6.02 to 5.98, so it depends on
        // notice_seconds being stored at the end of each update.
        if (std::floor(left) != std::floor(w.notice_seconds)) snd_se_request(66389, 1.0f, 2, 0.0f, 0.0f);
        if (left <= 1.0f) {
            aet_obj_play_out(&w.notice_layout, "loop_end");  // the loop dropped: it plays out
            w.notice_phase = 5;
        }
    } else if (w.notice_phase == 5 && slot_done(&w.notice_layout) && slot_done(&w.notice_counter)) {
        w.notice_phase = 6;
    }
    if (w.notice_phase == 6) {
        slot_stop(&w.notice_layout);
        slot_stop(&w.notice_counter);
        w.notice_marker = nullptr;
        w.notice_phase = 0;
    }
    if (w.notice_layout) aet_obj_update(w.notice_layout);
    if (w.notice_counter) aet_obj_update(w.notice_counter);
    w.notice_seconds = left;
}

// A request is consumed here and restarts the notice even if one is running. The return value
// tells whether the notice is still going after this step.
bool marker_lost_notice_step(MarkerTaskWork& w) {
    if (w.lost_request) {
        w.lost_phase = 1;
        w.lost_request = 0;
    }
    if (w.lost_phase == 1) {
        aet_obj_setup_comp(kNoticeLayout, 0, &w.lost_layout, "bunkerlost", kNoticeDepth);
        snd_se_request(66628, 1.0f, 2, 0.0f, 0.0f);
        w.lost_phase = 2;
    } else if (w.lost_phase == 2 && slot_done(&w.lost_layout)) {
        slot_stop(&w.lost_layout);
        w.lost_phase = 0;
    }
    // The layout advances only while this draw flag is set.
    if ((w.draw_flags & 2u) && w.lost_layout) aet_obj_update(w.lost_layout);
    return w.lost_phase != 0;
}

void marker_notices_draw(MarkerTaskWork& w) {
    for (AetObj* o : {w.notice_layout, w.notice_counter, w.lost_layout})
        if (o) aet_obj_draw(o);
}

// Frees the three layout slots only; phases and the followed marker are not touched.
void marker_notices_release(MarkerTaskWork& w) {
    slot_stop(&w.notice_layout);
    slot_stop(&w.notice_counter);
    slot_stop(&w.lost_layout);
}
