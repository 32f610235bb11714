#include "customize/cstm_sub.h"

#include <cstring>
#include <new>

#include "base/heap.h"
#include "customize/cstm_sub_mode.h"
#include "ui2d/aet_obj.h"

namespace {
constexpr float kArtPriority = 5.0f;

void set_up_art(CustomizeSubImpl* s) {
    for (AetObj*& o : s->art) aet_obj_release(&o);
    const int mode = s->shared.mode_id;
    s->shown_mode = mode;
    if (s->mode) return;  // the sub mode draws its own picture
    uint32_t layouts[2] = {0, 0};
    if (mode == 0) layouts[0] = CSTM_LAYOUT_MENU;
    if (mode == 1 || mode == 2) {
        layouts[0] = CSTM_LAYOUT_ROBOT;
        layouts[1] = CSTM_LAYOUT_DECIDE;
    }
    if (mode >= 3 && mode <= 5) {
        static const uint32_t kByMode[3] = {0x90005, 0x90001, 0x9000a};  // paint, avatar, token
        layouts[0] = kByMode[mode - 3];
        layouts[1] = CSTM_LAYOUT_DECIDE;
    }
    for (int i = 0; i < 2; ++i)
        if (layouts[i]) aet_obj_setup_comp(layouts[i], 0x8000, &s->art[i], "art", kArtPriority);
}
void end_mode(CustomizeSubImpl* s) {
    if (!s->mode) return;
    s->mode->end(*s);
    delete s->mode;
    s->mode = nullptr;
}
}  // namespace

CustomizeSubImpl* customize_sub_create(const CustomizeShared& shared) {
    void* p = mem_alloc_tagged(sizeof(CustomizeSubImpl), make_tag("CSUB"));
    if (!p) return nullptr;
    std::memset(p, 0, sizeof(CustomizeSubImpl));
    auto* s = static_cast<CustomizeSubImpl*>(p);
    std::memcpy(static_cast<void*>(&s->shared), &shared, sizeof shared);
    s->list_flags[0] = s->list_flags[1] = s->list_flags[2] = 1;
    s->shown_mode = -2;
    s->last_mode_id = -1;
    return s;
}

void customize_sub_update(CustomizeSubImpl* s) {
    if (!s) return;
    s->mode_changed = 0;
    if (s->shared.mode_id != s->last_mode_id) {
        s->mode_changed = 1;
        end_mode(s);
        create_customize_sub_mode(s);
    }
    if (s->mode) s->mode->update(*s);
    if (s->shown_mode != s->shared.mode_id) set_up_art(s);
    for (AetObj* o : s->art)
        if (o) aet_obj_update(o);
    s->last_mode_id = s->shared.mode_id;
}

void customize_sub_draw(CustomizeSubImpl* s) {
    if (!s) return;
    if (s->mode) s->mode->draw(*s);
    for (AetObj* o : s->art)
        if (o && !o->failed) aet_obj_draw(o);
}

void customize_sub_exit(CustomizeSubImpl** slot) {
    if (!slot || !*slot) return;
    end_mode(*slot);
    for (AetObj*& o : (*slot)->art) aet_obj_release(&o);
    mem_free(*slot);
    *slot = nullptr;
}
