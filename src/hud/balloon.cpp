// Speech balloons and their list task.
#include "hud/balloon.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/task.h"
#include "base/task_open.h"
#include "hud/cmd_balloon.h"
#include "hud/feed.h"
#include "hud/feed_text.h"
#include "core/frame_clock.h"
#include "hud/overlay_env.h"
#include "hud/tgif.h"
#include "player/player.h"
#include "ui2d/txt.h"

namespace {
// Turns a message into a balloon whose plate is sized to the measured text, and passes it through
// two lists to the draw pass. speech_balloon_set_text stores the message and restarts its timers,
// speech_balloon_update picks a variant from the projected depth and enters the record in pending,
// and the list update moves pending to drawing and sorts it. Both lists hold bare pointers to
// records they do not own. A balloon that is not registered again drops out at the next list
// update.
int own_player() { return has_local_player() ? get_local_player_index() : -1; }

SpeechBalloonListWork* list_work() {
    TaskInfo* t = find_task(kBalloonTaskId);
    return t && t->work ? static_cast<SpeechBalloonListWork*>(t->work) : nullptr;
}

const char* text_node(int variant, int relation) {
    switch (variant) {
    case 0: return relation ? "txt_red_m_DM" : "txt_blue_m_DM";
    case 1: return relation ? "txt_red_s_DM" : "txt_blue_s_DM";
    case 2: return "txt_player_cnsl_pop_DM";
    default: return nullptr;
    }
}

float squared(const float a[3], const float b[3]) {
    float s = 0;
    for (int i = 0; i < 3; ++i) s += (a[i] - b[i]) * (a[i] - b[i]);
    return s;
}

// Lays out plate and flash for the variant. The frame number of the composition serves as its
// width: a text measured 83 wide gives 41.5 at half scale for variants 0 and 1, rounds to 42, and
// the object is set to frame 42, limited to its start and end frames. Variant 2 takes the full 83.
void set_up(SpeechBalloon* b, int variant) {
    const float layer = variant == 2 ? 12.0f : 8.0f;
    float w = speech_balloon_text_width(b->text);
    if (variant == 0 || variant == 1) w *= 0.5f;
    w = float(int(w + 0.5f));
    AetObj** slots[2] = {&b->balloon, &b->flash};
    for (int k = 0; k < 2; ++k) {
        const char* comp = speech_balloon_comp(variant, b->relation, k == 1);
        if (!comp || !aet_obj_setup_comp(BALLOON_LAYOUT, 0, slots[k], comp, layer)) continue;
        if (k == 0) {
            if (const char* n = text_node(variant, b->relation))
                aet_node_set_callback(n, slots[k], speech_balloon_cb_text, uintptr_t(b));
        }
        AetObj* o = *slots[k];
        o->flags |= 0x4000000u | 0x100000u;
        aet_obj_set_frame(slots[k], std::clamp(w, o->start, o->end));
    }
}
}  // namespace

float speech_balloon_text_width(const char* text) {
    // Measured on the current layer, whose font and cell size are put back.
    const int font = txt_get_font();
    float cw = 0, ch = 0;
    txt_get_size(&cw, &ch);
    txt_reset(10);
    txt_set_size(10.0f, 10.0f);
    int32_t rect[4] = {};
    txt_measure(rect, text ? text : "");
    txt_reset(font);
    txt_set_size(cw, ch);
    return float(rect[2] - rect[0]);
}

const char* speech_balloon_comp(int variant, int relation, bool flash) {
    switch (variant) {
    case 0: return flash ? (relation ? "hikari_m_red" : "hikari_m_blue") : (relation ? "red_m" : "blue_m");
    case 1: return flash ? (relation ? "hikari_s_red" : "hikari_s_blue") : (relation ? "red_s" : "blue_s");
    case 2: return flash ? "hikari_player_cnsl_pop" : "player_cnsl_pop";
    default: return nullptr;
    }
}

bool speech_balloon_list_task_open() {
    TaskInfo* t = open_task_with(int(sizeof(SpeechBalloonListWork)), kBalloonTaskId, kBalloonTaskId, 6,
                                 {speech_balloon_list_init, speech_balloon_list_update, speech_balloon_list_exit,
                                  speech_balloon_list_draw});
    if (!t) return false;
    task_init_now(t);
    t->flags |= TASK_HOLDABLE;
    return true;
}

void speech_balloon_list_init(void* p) {
    auto* w = static_cast<SpeechBalloonListWork*>(p);
    w->pending = new std::vector<SpeechBalloon*>();
    w->drawing = new std::vector<SpeechBalloon*>();
}

void speech_balloon_list_exit(void* p) {
    auto* w = static_cast<SpeechBalloonListWork*>(p);
    delete w->pending;
    delete w->drawing;
    w->pending = w->drawing = nullptr;
}

void speech_balloon_list_update(void* p) {
    auto* w = static_cast<SpeechBalloonListWork*>(p);
    if (!w->pending || !w->drawing) return;
    w->drawing->assign(w->pending->begin(), w->pending->end());
    w->pending->clear();
    // The stable sort keeps registration order for balloons at equal distance.
    std::stable_sort(w->drawing->begin(), w->drawing->end(), speech_balloon_farther);
}

void speech_balloon_list_draw(void* p) {
    auto* w = static_cast<SpeechBalloonListWork*>(p);
    // Switching chat off stops the drawing alone; the timers still run down in
    // speech_balloon_update.
    if (!w->drawing || hud_chat_off()) return;
    for (SpeechBalloon* b : *w->drawing) speech_balloon_draw(b);
}

const std::vector<SpeechBalloon*>* speech_balloon_drawing() {
    SpeechBalloonListWork* w = list_work();
    return w ? w->drawing : nullptr;
}

bool speech_balloon_create(SpeechBalloon** out, int player) {
    if (!out) return false;
    auto* b = new SpeechBalloon();
    b->player = player;
    const int own = own_player();
    // The ids -4, -5 and -6 do not count as own, even without a local player; -2 does, and without
    // a local player so does any other id.
    if (player == -4 || player == -5 || player == -6)
        b->own = 0;
    else
        b->own = player == -2 || own < 0 || player == own;
    // An enemy needs two valid, different teams; without a local player, or with a team below 0,
    // the relation stays 0.
    if (own >= 0) {
        const int t = get_player_team(player), o = get_player_team(own);
        b->relation = t >= 0 && o >= 0 && t != o ? 1 : 0;
    }
    b->balloon = aet_obj_create();
    b->flash = aet_obj_create();
    *out = b;
    return true;
}

void speech_balloon_destroy(SpeechBalloon** record) {
    if (!record || !*record) return;
    SpeechBalloon* b = *record;
    // Both lists are purged before the delete, or the next sort or draw would follow a dangling
    // pointer.
    speech_balloon_unregister(b);
    aet_obj_release(&b->balloon);
    aet_obj_release(&b->flash);
    delete b;
    *record = nullptr;
}

bool speech_balloon_set_text(const char* text, SpeechBalloon* b, int addressee) {
    if (!b) return false;
    feed_clean_text(b->text, text ? text : "", int(sizeof b->text));
    b->timer = seconds_to_frames(3.0f);
    b->age = 0;
    b->addressee = addressee >= 0 && addressee < 24 ? addressee : -1;
    // Forces speech_balloon_update to lay the balloon out again, since the new text may need
    // another width even when the variant is the same.
    b->variant = -1;
    hud_cue(BALLOON_CUE, 2);
    return true;
}

void speech_balloon_update(SpeechBalloon* b, const float anchor[3], bool show) {
    if (!b || b->timer <= 0) return;
    const int fe = std::max(1, frames_elapsed());
    b->timer -= fe;
    int variant;
    if (b->own) {
        b->screen[0] = 500, b->screen[1] = 280, b->screen[2] = -1;
        variant = 2;
    } else {
        if (anchor) std::memcpy(b->anchor, anchor, sizeof b->anchor);
        float s[3] = {0, 0, 1};
        if (!tgif_project(Vec3{b->anchor[0], b->anchor[1], b->anchor[2]}, s)) s[2] = 1;  // not on screen
        b->screen[0] = s[0];
        b->screen[1] = s[1] - 55.0f;
        b->screen[2] = s[2];
        const float d = s[2];
        // A visible depth is negative: -30 gives the near variant 0, -120 the small variant 1, and
        // -250 is too far to show. A depth of 0 or more, including the 1 set for a failed
        // projection, gives -1.
        variant = d < -200 ? -1 : d < -50 ? 1 : d < 0 ? 0 : -1;
    }
    // Coming back from -1 counts as a change too, so a balloon that was out of view is set up
    // again.
    if (variant != b->variant && variant != -1) set_up(b, variant);
    b->variant = variant;
    b->opacity = 1.0f;
    // The flash is full up to age 10 and gone at 25: at age 16 it is 1 - 6/15 = 0.6.
    b->flash_opacity = 1.0f - std::clamp(float(b->age - 10) / 15.0f, 0.0f, 1.0f);
    for (AetObj** o : {&b->balloon, &b->flash}) aet_obj_set_pos(o, float(int(b->screen[0])), float(int(b->screen[1])), 0);
    aet_obj_update(b->balloon);
    aet_obj_update(b->flash);
    b->age += fe;
    // The timer was lowered above, so it is tested again: a balloon that ran out in this update is
    // not registered.
    if (b->timer > 0 && b->screen[2] < 0 && b->variant != -1 && show) speech_balloon_register(b);
}

// Call once per list update: the list keeps duplicates, and a record entered twice would be drawn
// twice.
bool speech_balloon_register(SpeechBalloon* b) {
    SpeechBalloonListWork* w = list_work();
    if (!b || !w || !w->pending) return false;
    w->pending->push_back(b);
    return true;
}

bool speech_balloon_unregister(SpeechBalloon* b) {
    SpeechBalloonListWork* w = list_work();
    if (!b || !w) return false;
    for (std::vector<SpeechBalloon*>* l : {w->pending, w->drawing})
        if (l) l->erase(std::remove(l->begin(), l->end(), b), l->end());
    return true;
}

bool speech_balloon_farther(const SpeechBalloon* a, const SpeechBalloon* b) {
    // Without a local player the distance is taken from player 0.
    const int own = std::clamp(own_player(), 0, 23);
    Vec3 at{};
    get_player_position(own, at);
    const float pos[3] = {at.x, at.y, at.z};
    return squared(pos, a->anchor) > squared(pos, b->anchor);
}

void speech_balloon_draw(SpeechBalloon* b) {
    // The list holds pointers, so the record may have run out or left the view since it was
    // registered.
    if (!b || b->timer <= 0 || b->screen[2] >= 0 || b->variant == -1) return;
    const float alpha = hud_overlay_opacity();
    aet_obj_set_alpha(&b->balloon, std::clamp(alpha * b->opacity, 0.0f, 1.0f));
    aet_obj_set_alpha(&b->flash, std::clamp(alpha * b->flash_opacity, 0.0f, 1.0f));
    if (b->balloon && b->balloon->flags) aet_obj_draw(b->balloon);
    if (b->flash && b->flash->flags) aet_obj_draw(b->flash);
}

bool speech_balloon_cb_text(SprDraw* sprite, uintptr_t record) {
    const SpeechBalloon* b = reinterpret_cast<const SpeechBalloon*>(record);
    AetNode* node = aet_current_node();
    if (!b || !node) return false;
    AetNodeParams p = node->params;
    p.font = 10;
    p.size = 10.0f;
    p.shadow = 0;
    // An addressee takes precedence: such a message is yellow for friend and enemy alike.
    // Otherwise enemies are red and friends light blue.
    p.color = b->addressee >= 0 ? 0xFFFFFF00u : b->relation ? 0xFFFF4646u : 0xFF00DEFFu;
    p.align = b->relation == 1 && b->variant == 0 ? 2 : 0;
    return aet_node_draw_text(&p, b->text, sprite);
}
