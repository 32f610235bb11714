#include "attract/force_view.h"

#include <cstring>

#include "base/bytes.h"
#include "core/frametiming.h"
#include "score/event_sched.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "ui2d/aet_obj.h"

namespace {

constexpr uint32_t kLayout = 0x70003;
uint32_t (*g_state_of)(uint16_t) = nullptr;

const char* const kBalloon[6] = {
    "現在、VOVA陣営が優勢です。\nZIV陣営の皆さんは、諦めずにがんばってください！",
    "現在、ZIV陣営が優勢です。\nVOVA陣営の皆さんは、諦めずにがんばってください！",
    "現在、両陣営の勢力値は拮抗しています。",
    "今回の勢力戦イベントでは、VOVA陣営が勝利しました。\nVOVA陣営の皆さん、おめでとうございます！",
    "今回の勢力戦イベントでは、ZIV陣営が勝利しました。\nZIV陣営の皆さん、おめでとうございます！",
    "今回の勢力戦イベントは、両陣営引き分けでした。",
};
const int32_t kResultVoice[6] = {0x44014B2B, 0x44014B2C, 0x44014B2A, 0x44014B35, 0x44014B36, 0x44014B34};

const char* const kFixed[FORCE_ENTRIES] = {
    "bg_rank", "logo_VOVA", "logo_ZIV", "op_VOVA", "op_ZIV", nullptr, nullptr, nullptr,
    "op_SYS", "op_SYS_voice", "fuki", "gau_under", "gau_VOVA", "gau_ZIV", "gau_VOVA_fla", "gau_ZIV_fla",
    "gau_fla_under", "gau_top", nullptr, "score", nullptr, nullptr, nullptr, nullptr,
};

int step_frames() { return frame_step_scale > 0 ? int(frame_step_scale) : 1; }

bool entry_done(AetObj* const* slot) { return !*slot || (*slot)->failed || aet_obj_is_finished(slot); }

void play_voice(ForceView* v, int32_t id) {
    snd_play_voice_exclusive(id);
    const int len = adx_get_voice_length(id);
    v->voice_time = len > 0 ? float(len) : 0.0f;
    ++v->voices_played;
}

}  // namespace

void force_view_set_state_source(uint32_t (*state_of)(uint16_t)) { g_state_of = state_of; }

const char* force_balloon_text(int final, int leader) {
    final = final < 0 ? 0 : final > 1 ? 1 : final;
    leader = leader < 0 ? 0 : leader > 2 ? 2 : leader;
    return kBalloon[final * 3 + leader];
}

void force_view_open(ForceView* v, uint16_t id) {
    *v = ForceView();
    v->event_id = id;
    const uint32_t st = g_state_of ? g_state_of(id) : event_sched_eval_id(id);
    v->final = !(st & 0x02) && (st & 0x40) ? 1 : 0;
    int32_t vova = 0, ziv = 0;
    if (gen_param_find_event(v->record, id) >= 0) {
        vova = int32_t(bytes::get_u32le(v->record + 864));
        ziv = int32_t(bytes::get_u32le(v->record + 868));
    }
    // The leader is decided on the stored values; the gauges show negative points as 0.
    v->leader = vova > ziv ? 0 : vova < ziv ? 1 : 2;
    v->vova_result = v->leader == 0 ? 0 : v->leader == 1 ? 2 : 1;
    v->ziv_result = v->leader == 1 ? 0 : v->leader == 0 ? 2 : 1;
    v->vova = vova < 0 ? 0 : vova;
    v->ziv = ziv < 0 ? 0 : ziv;
    v->result_voice = kResultVoice[v->final * 3 + v->leader];
    play_voice(v, v->final ? 0x44014B33 : 0x44014B29);
    v->gauge_length = v->gauge_timer = int(nominal_fps * 3.0f);
    force_view_gauge(v);
    for (int e = 0; e < FORCE_ENTRIES; ++e)
        if (kFixed[e]) aet_obj_setup_comp(kLayout, 0, &v->entries[e], kFixed[e], 7.0f);
    aet_obj_setup_segment(kLayout, 0, &v->entries[20], v->final ? "saishuu" : "tochuu", nullptr, "loop_st", 7.0f);
}

bool force_view_gauge(ForceView* v) {
    const float p = v->gauge_length > 0 ? float(v->gauge_length - v->gauge_timer) / float(v->gauge_length) : 1.0f;
    const float sum = float(v->vova) + float(v->ziv);
    const float s = sum > 0 ? float(v->vova) / sum : 0.5f;
    v->shown_vova = int(float(v->vova) * p);
    v->shown_ziv = int(float(v->ziv) * p);
    v->fill_vova = s * p;
    v->fill_ziv = (1.0f - s) * p;
    return v->gauge_timer <= 0;
}

bool force_view_step(ForceView* v) {
    const int f = step_frames();
    if (v->voice_time > 0) v->voice_time -= frame_time_factor();
    switch (v->state) {
    case 0: v->state = 1; break;
    case 1:
        if (entry_done(&v->entries[20])) v->state = 2;
        break;
    case 2:
        v->gauge_timer -= f;
        if (v->gauge_timer < 0) v->gauge_timer = 0;
        if (force_view_gauge(v)) {
            if (v->final) {
                aet_obj_setup_comp(kLayout, 0, &v->entries[18], "gau_fla_over", 7.0f);
                v->state = 3;
            } else {
                v->hold = int(nominal_fps);
                v->state = 5;
            }
        }
        break;
    case 3:
        if (entry_done(&v->entries[18])) {
            play_voice(v, v->result_voice);
            snd_se_request(0x101DE, 1.0f, 2, 0.0f, 0.0f);
            v->state = 4;
        }
        break;
    case 5:
        v->hold -= f;
        if (v->hold <= 0) {
            play_voice(v, v->result_voice);
            v->state = 6;
        }
        break;
    case 4:
    case 6:
        if (v->voice_time <= 0) {
            v->hold = int(nominal_fps * 5.0f);
            v->state = 7;
        }
        break;
    case 7:
        v->hold -= f;
        if (v->hold <= 0) v->state = 8;
        break;
    case 8: v->state = 9; return true;
    default: return true;
    }
    for (AetObj* e : v->entries)
        if (e) aet_obj_update(e);
    return false;
}

void force_view_draw(ForceView* v) {
    for (AetObj* e : v->entries)
        if (e && !e->failed) aet_obj_draw(e);
}

void force_view_close(ForceView* v) {
    for (AetObj*& e : v->entries) aet_obj_release(&e);
}
