// The tutorial's play area (collision body and edge guide) and the customise data swap of the
// play phase.
#include <cmath>
#include <cstring>

#include "attract/tutorial.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "customize/custom_data.h"
#include "effect/efc_scene.h"
#include "effect/effect_manager.h"
#include "effect/emitter.h"
#include "player/player.h"
#include "model/colworld.h"

const float tutorial_areas[TUTORIAL_AREAS][4] = {
    {-45.06f, -20.0f, -65.59f, 84.0f},
    {-21.82f, -20.0f, -323.46f, 160.0f},
    {-18.86f, -20.0f, 323.70f, 128.0f},
    {-62.60f, -20.0f, 101.40f, 90.0f},
};

namespace {

constexpr uint32_t kAreaOwner = 0x70000000u;
constexpr float kEdgeMargin = 1.2f;

void drop_effect(TutorialWork* w) {
    if (w->area_effect) effect_kill_ref(&w->area_effect);
    w->area_effect = 0;
}

}  // namespace

void tutorial_set_area(TutorialWork* w, int index) {
    if (w->area_body) colbody_destroy(&w->area_body);
    if (index < 0 || index == TUTORIAL_AREAS) {
        w->area = TUTORIAL_AREAS;
        return;
    }
    // Beyond the table the last area stands (the index kept is the row used, so the guide
    // never reads past the table).
    if (index > TUTORIAL_AREAS - 1) index = TUTORIAL_AREAS - 1;
    const float* a = tutorial_areas[index];
    // The area is a wall from inside: an outer sphere around the centre.
    colbody_add_outer_sphere(&w->area_body, Vec3{a[0], a[1], a[2]}, a[3], 768u);
    colbody_set_owner(&w->area_body, kAreaOwner);
    w->area = index;
}

void tutorial_area_guide(TutorialWork* w) {
    if (w->area < 0 || w->area >= TUTORIAL_AREAS) return drop_effect(w);
    Vec3 p{};
    if (!get_player_position(-2, p)) return drop_effect(w);
    const float* a = tutorial_areas[w->area];
    const float dx = p.x - a[0], dz = p.z - a[2];
    const float d = std::sqrt(dx * dx + dz * dz);
    if (!(a[3] < d + kEdgeMargin) || d < 1e-5f) return drop_effect(w);
    const float ux = dx / d, uz = dz / d;
    const Vec3 at{a[0] + (a[3] + 0.5f) * ux, p.y + 2.0f, a[2] + (a[3] + 0.5f) * uz};
    const Vec3 toward{p.x - at.x, 0.0f, p.z - at.z};
    if (!w->area_effect || !effect_from_id(w->area_effect)) {
        EfcTutArgs args;
        args.pos = at;
        args.dir = toward;
        w->area_effect = efc_spawn_tut(args);
        return;
    }
    const uint32_t emitter = efc_tut_emitter(w->area_effect);
    if (!emitter) return;
    const float pos[3] = {at.x, at.y, at.z}, dir[3] = {toward.x, toward.y, toward.z};
    emitter_move(&emitter, pos);
    emitter_set_direction(&emitter, dir);
}

void tutorial_area_free(TutorialWork* w) {
    if (w->area_body) colbody_destroy(&w->area_body);
    w->area = TUTORIAL_AREAS;
    drop_effect(w);
}

void tutorial_custom_swap_in(TutorialWork* w) {
    CustomData own;
    w->custom_saved = 0;
    if (!pdata_get_custom(own)) return;
    std::memcpy(w->saved_custom, own.b, sizeof w->saved_custom);
    w->custom_saved = 1;
    CustomData start;
    cstm_custom_data_init(&start);
    // The player keeps the own avatar, the four items after the arms sets and the byte four
    // places after them.
    std::memcpy(start.b + cdoff::AVATAR, own.b + cdoff::AVATAR, 12);
    std::memcpy(start.b + cdoff::CHIPS, own.b + cdoff::CHIPS, 8);
    start.b[cdoff::CHIPS + 8 + 4] = own.b[cdoff::CHIPS + 8 + 4];
    pdata_set_custom(start);
}

void tutorial_custom_restore(TutorialWork* w) {
    if (!w->custom_saved) return;
    CustomData own;
    std::memcpy(own.b, w->saved_custom, sizeof own.b);
    pdata_set_custom(own);
    w->custom_saved = 0;
}
