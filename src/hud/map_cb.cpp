// Node callbacks the map's layers attach to layout nodes, the player icon kinds and the
// map's sound cues.
#include <cstdio>

#include "base/mtxstack.h"
#include "hud/map_hud.h"
#include "hud/map_world.h"
#include "render/spr.h"
#include "render/spr_queue.h"
#include "render/spr_shapes.h"
#include "ui2d/spr_text.h"

namespace {
constexpr int kDefaultDigitSpacing = 16;

// Both values stay 0 until map_set_hud_params runs; their readers treat 0 as "not set" and fall
// back.
float g_strike_ref = 0.0f;
float g_digit_spacing = 0.0f;

// Draws sprite `id` in place of the node's own, keeping the centre where it was. A negative id
// draws nothing.
bool swap_centred(SprDraw* sprite, int32_t id) {
    if (!sprite || id < 0) return true;
    SprDraw r = *sprite;
    r.sprite_id = uint32_t(id);
    r.flags &= ~uint32_t(SPR_RECT_BOUND);  // the new sprite's own rectangle
    // Half the size difference: a 32 wide sprite replacing a 20 wide one gives dx = 6 and is moved
    // by -6, so both share a centre.
    const double dx = double(spr_get_width(uint32_t(id))) * 0.5 - double(spr_get_width(sprite->sprite_id)) * 0.5;
    const double dy = double(spr_get_height(uint32_t(id))) * 0.5 - double(spr_get_height(sprite->sprite_id)) * 0.5;
    Mat4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = sprite->matrix[i];
    // The matrix stack is shared, so the result is read before the pop and the pop must match this
    // push.
    mtx_push_load(m);
    mtx_translate_vec(Vec3{-float(dx), 0.0f, -float(dy)});
    Mat4 out;
    mtx_get_current(&out);
    mtx_pop();
    for (int i = 0; i < 16; ++i) r.matrix[i] = out.m[i];
    spr_draw(&r);
    return true;
}

void digits_from(uint32_t first, uint32_t out[11]) {
    for (int i = 0; i < 10; ++i) out[i] = first + uint32_t(i);
    out[10] = 0xFFFFFFFFu;  // no colon sprite: a minus sign draws nothing
}

// `user` is packed by map_count_value: relation in the low 16 bits, seconds above, both read back
// as signed. A relation other than 0 or 1 draws nothing.
bool draw_count(SprDraw* sprite, uintptr_t user, const uint32_t sets[3]) {
    if (!sprite) return true;
    const int16_t relation = int16_t(user & 0xFFFF);
    const int16_t seconds = int16_t((user >> 16) & 0xFFFF);
    if (relation != 0 && relation != 1) return true;
    // Under 30 seconds the first set wins for either relation; from 30 on, relation 0 takes the
    // second set and 1 the third.
    const uint32_t first = seconds < 30 ? sets[0] : relation == 0 ? sets[1] : sets[2];
    uint32_t digits[11];
    digits_from(first, digits);
    SprDraw r = *sprite;
    r.blend = 10;
    spr_draw_number(&r, seconds, "\x02%d", float(spr_get_width(first)), digits);
    return true;
}
}  // namespace

bool map_cb_stage_name(SprDraw* sprite, uintptr_t) {
    if (!sprite) return true;
    const int stage = mapw::stage_number();
    const bool known = stage >= 0 && stage < kMapStageCount;
    char text[256];
    // An unknown stage number gives two empty names, so only the separating space is drawn.
    std::snprintf(text, sizeof text, "%s %s", known ? mapw::stage_name(stage, 0) : "", known ? mapw::stage_name(stage, 1) : "");
    spr_draw_text(10, text, sprite, 10.0f, 0xFF000000u, 1u, 0);
    return true;
}

bool map_cb_point_id(SprDraw* sprite, uintptr_t user) {
    if (user >= 20) return true;
    // Values 0 to 9 map to consecutive sprites (3 gives 0x20C5C); 10 to 19 pass -1, which draws
    // nothing.
    return swap_centred(sprite, user < 10 ? int32_t(0x20C59 + user) : -1);
}

bool map_cb_object_id(SprDraw* sprite, uintptr_t user) {
    if (user >= 8) return true;
    return swap_centred(sprite, int32_t(0x20C50 + user));
}

uintptr_t map_count_value(int relation, int seconds) {
    // The 16-bit casts keep a negative relation from spilling into the seconds. Relation 1 with 25
    // seconds packs to 0x00190001.
    return uintptr_t((uint32_t(uint16_t(seconds)) << 16) | uint16_t(relation));
}

bool map_cb_count_a(SprDraw* sprite, uintptr_t user) {
    static const uint32_t kSets[3] = {0x20EA2, 0x20E8E, 0x20E98};
    return draw_count(sprite, user, kSets);
}

bool map_cb_count_b(SprDraw* sprite, uintptr_t user) {
    static const uint32_t kSets[3] = {0x2105D, 0x21049, 0x21053};
    return draw_count(sprite, user, kSets);
}

void map_set_hud_params(float strike_ref, float digit_spacing) {
    g_strike_ref = strike_ref;
    g_digit_spacing = digit_spacing;
}

float map_strike_reference() { return g_strike_ref; }

int map_time_digit_spacing() {
    // A spacing of 0 or less would stack every digit on one spot.
    const int s = int(g_digit_spacing);
    // The test follows truncation, so a spacing of 0.9 becomes 0 and also falls back to 16.
    return s > 0 ? s : kDefaultDigitSpacing;
}

bool map_cb_time(SprDraw* sprite, uintptr_t user) {
    if (!sprite) return true;
    uint32_t digits[11];
    digits_from(0x20E58, digits);
    SprDraw r = *sprite;
    r.blend = 10;
    // Here `user` is the whole signed number, not a packed pair as in the count callbacks.
    spr_draw_number(&r, int(intptr_t(user)), "\x02%d", float(map_time_digit_spacing()), digits);
    return true;
}

int map_player_icon_kind(int p) {
    const int own = mapw::own_player();
    if (p == -2) return 3;
    // Ids -4, -5 and -6 skip this exit and are judged by team even when there is no own player.
    if (p != -4 && p != -5 && p != -6 && (own < 0 || p == own)) return 3;
    MapPlayer me, them;
    const int own_team = own >= 0 && mapw::player(own, me) ? me.team : -1;
    if (!mapw::player(p, them)) them = MapPlayer{};  // no record: team -1, not computer-driven
    return map_player_icon_kind_of(p, own, own_team, them);
}

// Kinds: 3 own or no own player, 0 and 1 a human on the same or another team, 4 a computer-driven
// team mate, 5 to 7 computer-driven opponents.
int map_player_icon_kind_of(int p, int own, int own_team, const MapPlayer& them) {
    if (p == -2) return 3;
    if (p != -4 && p != -5 && p != -6 && (own < 0 || p == own)) return 3;
    const int t = them.team != own_team ? 1 : 0;
    if (!them.bot) return t;
    if (t == 0) return 4;
    const int e = them.enemy_id;
    const int code = mapw::enemy_display_code(e);
    // Tested before the special check, so a member that is both ready and special gets 6, not 7.
    if (mapw::enemy_member_ready(e) || code == 15 || code == 16 || code == 17) return 6;
    if (mapw::enemy_member_special(e)) return 7;
    return 5;
}

bool map_play_sound(int32_t cue) {
    if (!mapw::own_takes_part()) return false;
    return mapw::play_cue(cue);
}
