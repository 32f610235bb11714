// The lobby's and game-setting screens' services.
#include "battle/gs_screen_links.h"

#include <algorithm>
#include <cstring>

#include "base/bytes.h"
#include "card/card_services.h"
#include "card/custom_fields.h"
#include "card/pdata.h"
#include "battle/battle_imports.h"
#include "battle/gs_notice_popups.h"
#include "battle/gs_setting_art.h"
#include "hud/feed.h"
#include "hud/wipe.h"
#include "input/input.h"
#include "model/avatar.h"
#include "render/spr.h"
#include "render/spr_queue.h"
#include "render/spr_shapes.h"
#include "score/class_art.h"
#include "netform/forms.h"
#include "netservice/ntau.h"
#include "sound/movie_task.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"

namespace gsui {
int popup_open(int style, uint32_t flags, float seconds, float priority, const char* text) {
    return gs_notice_open(style, flags, seconds, priority, text);
}
bool popup_timed_out(int popup) { return gs_notice_timed_out(popup); }
int popup_result(int popup) { return gs_notice_result(popup); }
bool popup_closed(int popup) { return gs_notice_closed(popup); }
void popup_pick_default(int popup) { gs_notice_pick_default(popup); }
// Sets the caller's handle to -1, so a later question about it finds the popup closed and timed
// out and cannot reach another notice that reuses the slot.
void popup_close(int& popup) {
    gs_notice_close(popup);
    popup = -1;
}
void wipe_start(int kind) { ::wipe_start(kind); }
// Without the wipe task there is nothing to wait for: the screen counts as covered.
bool wipe_covered() { return !wipe_work() || wipe_is_covered(); }
bool wipe_running() { return wipe_is_active(); }
void cue(uint32_t id) { snd_se_request(int32_t(id), 1.0f, SND_MERGE, 0.0f, 0.0f); }
// Gives the voice's length for the caller to wait on, or 0 when the voice did not start.
float voice_alone(uint32_t voice) {
    if (!snd_play_voice_exclusive(int32_t(voice))) return 0.0f;
    return float(adx_get_voice_length(int32_t(voice)));
}
void voice_stop_all() { adx_stop_voices(); }
void music(int track) { snd_bgm_play(track); }
void movie_start(int movie, int layer) {
    // The movie task has to exist before a movie is given to it; movie_stop undoes this in the
    // opposite order.
    movie_task_create();
    movie_play(movie, true, true);
    movie_set_layer(float(layer));
}
void movie_stop() {
    ::movie_stop();
    movie_task_end();
}
void loading_hold() { battle_imports().loading_hold(); }
void loading_release() { battle_imports().loading_release(); }
void loading_handover() { battle_imports().loading_handover(); }
// The current player's clan id (0: no clan, and then no entry is marked as the own clan's).
uint32_t own_clan() { return pdata_team_word(); }
uint32_t input_edges() {
    const InputLayerState& s = input_state();
    // Two kinds of input in one mask: bits 0x30 from the edges and bit 0x100 from the trigger. An
    // edge of 0x31 with a trigger of 0x100 gives 0x130.
    return (s.edge & 0x30u) | (s.trigger & 0x100u);
}
constexpr size_t kStatsLevel = 652;  // the level (u16) in the stats block
void own_profile(NetForm_EnterLobbyExt& f) {
    // Zeroed first, so the bytes behind a short name go into the form as zeros.
    char name[32] = {};
    pdata_get_name(name, sizeof name);
    std::memcpy(f.name, name, sizeof f.name);
    CustomData cd;
    pdata_get_custom(cd);
    for (int i = 0; i < 6; ++i) f.avatar[i] = cd_avatar(cd, i);
    for (int i = 0; i < 2; ++i) f.nickname[i] = cd_u16(cd, cdoff::NAME + size_t(i) * 2);
    PlayerStats st;
    pdata_get_stats(st);
    f.rank = st.b[pdstats::RANK];
    f.scrm_rank = st.b[pdstats::SCRM_RANK];
    f.team_scrm_rank = st.b[pdstats::TEAM_SCRM_RANK];
    f.card_id = save_rec_u32(pdata_current().source, cardofs::CARD_ID);
    f.place_id = uint32_t(net_get_place_id_word());
    // The clan the title server gave the player (none: id 0 and no name), and the level.
    const PdataTeam& team = pdata_current().team;
    f.clan = team.clan_id;
    std::memset(f.clanname, 0, sizeof f.clanname);
    // At most one byte less than the field is copied over the zeros, so the clan name keeps its
    // terminator even when it fills the field.
    if (team.clan_id != 0) std::memcpy(f.clanname, team.clan_name, strnlen(team.clan_name, sizeof f.clanname - 1));
    f.level = bytes::get_u16le(st.b + kStatsLevel);
    // The player data holds no gold ribbons or aptitude values: those fields stay 0 and the
    // difficulty is the lowest.
    f.difficulty = 0;
}
namespace {
// Tests that the layout has the layer before anything is set up. If the name is null or unknown,
// the slot's old object is released, so the previous text or panel does not stay on screen under a
// failed setup.
bool named(uint32_t id, AetObj** slot, const char* name) {
    if (name && aet_find_comp_layer(id, name)) return true;
    aet_obj_release(slot);
    return false;
}
}  // namespace

// Returns false with nothing set up when the layer is missing; && keeps the set-up call from
// running then. The two segment versions work the same way.
bool setup_comp(uint32_t id, uint32_t flags, AetObj** slot, const char* name, float priority) {
    return named(id, slot, name) && aet_obj_setup_comp(id, flags, slot, name, priority);
}
bool setup_segment(uint32_t id, uint32_t flags, AetObj** slot, const char* name, const char* start, const char* end,
                   float priority) {
    return named(id, slot, name) && aet_obj_setup_segment(id, flags, slot, name, start, end, priority);
}
bool setup_segment_loop(uint32_t id, uint32_t flags, AetObj** slot, const char* name, const char* start,
                        const char* end, const char* queued_start, const char* queued_end, float priority) {
    return named(id, slot, name) &&
           aet_obj_setup_segment_loop(id, flags, slot, name, start, end, queued_start, queued_end, priority);
}

// Meant to be called on every update until it returns true. The wipe starts on the first call
// only, and the flag is the caller's, who has to clear it before using it for another wipe.
bool wipe_cover(bool& started, int kind) {
    if (!started) {
        started = true;
        wipe_start(kind);
    }
    return wipe_covered();
}

// The caller owns the avatar and gives it back through avatar_drop. Null means that none could be
// made, which draw_avatar and avatar_drop both accept.
AvatarInst* avatar_make(int32_t key, const uint16_t parts[6]) {
    AvatarInst* a = nullptr;
    if (!avatar_create_from_items_or_default(&a, key, parts)) return nullptr;
    return a;
}
void avatar_drop(AvatarInst*& avatar) {
    if (avatar) avatar_release(&avatar);
    // Cleared so that a second drop of the same handle does nothing.
    avatar = nullptr;
}

bool draw_avatar(SprDraw* sprite, const AvatarInst* avatar, float px) {
    if (sprite && avatar) hud_draw_avatar(sprite, avatar->key, px);
    return true;
}

namespace {
// A sprite at the node, its top left there, scaled by `scale`.
void sprite_at(const SprDraw* node, uint32_t id, float scale) {
    // Works on a copy, so the node's own draw data stays as it was. The texture and the chain to
    // the next sprite are cut, leaving just the one sprite to draw.
    SprDraw d = *node;
    d.sprite_id = id;
    d.texture = nullptr;
    d.next = nullptr;
    d.flags &= ~uint32_t(SPR_RECT_BOUND);  // the sprite's own rectangle
    // A node carries its size either in the matrix or in the scale pair, and the flag tells which
    // one to multiply.
    if (d.flags & SPR_USE_MATRIX) {
        for (int i = 0; i < 8; ++i) d.matrix[i] *= scale;
    } else {
        d.scale[0] *= scale;
        d.scale[1] *= scale;
    }
    spr_draw(&d);
}
}  // namespace

bool draw_rank(SprDraw* sprite, int rank, float px) {
    if (!sprite) return true;
    const uint32_t id = class_art_plate_id(rank);
    const float h = float(spr_get_height(id));
    // Shrinks the plate to px high but never enlarges it: a plate 80 high with px 40 is drawn at
    // 0.5, one 30 high at 1.0. The test of h avoids a division by zero for a sprite without a
    // height.
    sprite_at(sprite, id, h > 0 && px > 0 ? std::min(1.0f, px / h) : 1.0f);
    return true;
}
bool draw_rank_icon(SprDraw* sprite, int scramble_rank) {
    if (sprite) spr_draw_rank_icon(sprite, scramble_rank, false, false);
    return true;
}
bool draw_difficulty(SprDraw* sprite, int difficulty) {
    // The clamp keeps the sprite within the four difficulty pictures: a value of 7 shows the last,
    // a negative one the first.
    if (sprite) sprite_at(sprite, spr_make_id(79, uint32_t(GSET_ART_DIFFICULTY_FIRST + std::clamp(difficulty, 0, 3))), 1.0f);
    return true;
}
bool draw_digits(SprDraw* sprite, int value, const char* format) {
    if (!sprite) return true;
    uint32_t digits[11];
    for (int d = 0; d < 10; ++d) digits[d] = spr_make_id(79, uint32_t(GSET_ART_DIGIT_FIRST + d));
    digits[10] = digits[0];  // no sign: the screens' numbers are never negative
    // All digits advance by the width of the 0, so a number keeps its place on screen as its
    // digits change.
    spr_draw_number(sprite, value, format, float(spr_get_width(digits[0])), digits);
    return true;
}
}  // namespace gsui
